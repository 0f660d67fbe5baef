#include "weighing/u_telapesagem.h"

#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

#include "frame/u_kovar.h"
#include "ui/form.h"

QString NomeTelaPesagem(TelaPesagem tela) {
  switch (tela) {
    case TelaPesagem::Quarteio:
      return QStringLiteral("F_QuarteioDetalhe");
    case TelaPesagem::Gancheira:
      return QStringLiteral("F_PesagemGancheiraDetalhe");
    case TelaPesagem::CorteMenor:
      return QStringLiteral("F_PesagemGancheiraDetalheCorteMenor");
  }
  return QString();
}

namespace {
// Until the screens exist a stand-in of the same form name takes their
// place, with the same life: created, shown modally, freed.
void abreSubstituta(const QString& nome, const QString& titulo, QWidget* dono, const bool* ativa) {
  QPointer<ui::Form> form = new ui::Form(dono);
  form->setObjectName(nome);
  form->setWindowTitle(titulo);
  auto* corpo = new QVBoxLayout(form);
  auto* aviso = new QLabel(form);
  aviso->setObjectName(QStringLiteral("lblMensagem"));
  aviso->setTextFormat(Qt::PlainText);
  corpo->addWidget(aviso);
  if (ativa) HabilitaControles(form, *ativa);
  form->ShowModal();
  delete form.data();
}
}  // namespace

void AbreTelaPesagem(TelaPesagem tela, QWidget* dono, bool ativa) {
  abreSubstituta(NomeTelaPesagem(tela),
                 tela == TelaPesagem::Quarteio ? QStringLiteral("Pesagem do Quarteio")
                                               : QStringLiteral("Pesagem Gancheira"),
                 dono, &ativa);
}

void AbreMontagemPallet(QWidget* dono) {
  abreSubstituta(QStringLiteral("F_PesagemGancheiraMontagemPallet"), QStringLiteral("Montagem Pallet"), dono,
                 nullptr);
}
