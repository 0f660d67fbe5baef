// The outer-packaging tare's holder: the label screen writes the tare into
// its edit; nobody reads it back.
#include "labelling/u_impressaoetiquetastara.h"

#include "ui/guard.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include "ui/numedit.h"

TF_ImpressaoEtiquetasTara* F_ImpressaoEtiquetasTara = nullptr;

TF_ImpressaoEtiquetasTara::TF_ImpressaoEtiquetasTara(QWidget* owner) : ui::Form(owner) {
  setObjectName(QStringLiteral("F_ImpressaoEtiquetasTara"));
  setCaption(Caption());
  auto* layout = new QVBoxLayout(this);
  NumEdit2 = new ui::TNumEdit(this);
  NumEdit2->setObjectName(QStringLiteral("NumEdit2"));
  NumEdit2->setDecimals(3);
  layout->addWidget(NumEdit2);
  auto* botoes = new QHBoxLayout;
  BitBtn1 = new QPushButton(QStringLiteral("&OK"), this);
  BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
  BitBtn2 = new QPushButton(QStringLiteral("&Cancelar"), this);
  BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
  botoes->addWidget(BitBtn1);
  botoes->addWidget(BitBtn2);
  layout->addLayout(botoes);
  // Enter and Esc click OK and Cancel, which end the dialog with their result.
  ui::setDefault(BitBtn1);
  ui::setCancel(BitBtn2);
  ui::on(BitBtn1, &QPushButton::clicked, this, [this] { setModalResult(ui::mrOk); });
  ui::on(BitBtn2, &QPushButton::clicked, this, [this] { setModalResult(ui::mrCancel); });
}

TF_ImpressaoEtiquetasTara::~TF_ImpressaoEtiquetasTara() = default;
