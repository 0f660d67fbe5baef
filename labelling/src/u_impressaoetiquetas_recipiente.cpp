// The label screen: the industrial container and rods tare.
#include <QLayout>
#include <QLabel>
#include <QLocale>

#include "db/database.h"
#include "frame/u_consulta.h"
#include "frame/u_kovar.h"
#include "labelling/u_impressaoetiquetas.h"
#include "labelling/u_impressaoetiquetas_consultastara.h"
#include "rtl/format.h"
#include "ui/form.h"
#include "ui/guard.h"

namespace {

// Works out the tare of an industrial container and the rods in it for the product being entered.
// ConfiguraRecipienteIndustrial decides whether the product uses a container,
// BuscaUltimoRecipiente proposes the last one used on the line, and CalculaTaraRecipiente adds up
// the weights and passes them on through Atualiza_Tara. The panel's visibility carries the
// decision: while it is hidden, the totals are zero.
const QString kFormatoTara = QStringLiteral("0.000");

}  // namespace

void TF_ImpressaoEtiquetas::PreparaRecipiente() {
  Q_RecipienteIndustrial->setSQL(labelling::SqlRecipienteIndustrial());
  cmbRecipienteIndustrial->setListSource(Q_RecipienteIndustrial, QStringLiteral("CODIGO"),
                                         QStringLiteral("DESCRICAO"));
  QLayout* painel = pnlTaraRecipienteIndustrial->layout();
  const auto rotulo = [this](const char* nome, const QString& texto) {
    auto* l = new QLabel(texto, pnlTaraRecipienteIndustrial);
    l->setObjectName(QLatin1String(nome));
    return l;
  };
  lblTaraRecipiente = rotulo("lblTaraRecipiente", kFormatoTara);
  lblTaraVara = rotulo("lblTaraVara", kFormatoTara);
  if (painel) {
    // Both fields are taken out of the layout first, so that adding them again puts each between
    // its caption and its tare.
    painel->removeWidget(cmbRecipienteIndustrial);
    painel->removeWidget(edtVaras);
    painel->addWidget(rotulo("lblRecipiente", QStringLiteral("Recipiente")));
    painel->addWidget(cmbRecipienteIndustrial);
    painel->addWidget(lblTaraRecipiente);
    painel->addWidget(rotulo("lblVara", QStringLiteral("Vara")));
    painel->addWidget(edtVaras);
    painel->addWidget(lblTaraVara);
  }
  ui::setOnEnter(edtVaras, [this] { CalculaTaraRecipiente(); });
  ui::setOnExit(edtVaras, [this] {
    CalculaTaraRecipiente();
    return true;
  });
  ui::setOnKeyPress(edtVaras, [this](QChar& key) {
    // Moving the focus on already recalculates through the exit handler; the direct call serves
    // when the focus cannot move.
    if (key == u'\r') {
      key = QChar();
      if (!Foca(cmbRecipienteIndustrial)) CalculaTaraRecipiente();
      return;
    }
    // Whole numbers only.
    if (!key.isDigit() && key != u'\b') key = QChar();
  });
  cmbRecipienteIndustrial->OnCloseUp = [this] { ui::guard([this] { CalculaTaraRecipiente(); }); };
}

// Undoes the grouping MostraVaras writes: "1.234" is read back as 1234. An empty or invalid text
// counts as 0 rods.
int TF_ImpressaoEtiquetas::Varas() const {
  QString texto = edtVaras->text();
  texto.remove(u'.').remove(u',').remove(u' ');
  return texto.toInt();
}

void TF_ImpressaoEtiquetas::MostraVaras(int varas) {
  edtVaras->setText(QLocale(QLocale::Portuguese, QLocale::Brazil).toString(varas));
}

void TF_ImpressaoEtiquetas::ConfiguraRecipienteIndustrial(const QString& codigoProduto) {
  const labelling::RecipienteProduto r =
      labelling::LeRecipienteProduto(Q_RecipienteIndustrial->database(), codigoProduto);
  // Without a container the rod tare is zeroed too, so none remains from the previous product.
  if (!r.utiliza) {
    pnlTaraRecipienteIndustrial->setVisible(false);
    vtaraVara = 0;
    GroupBox2->setFixedHeight(144);
    B_Tara->setEnabled(false);
    return;
  }
  pnlTaraRecipienteIndustrial->setVisible(true);
  Q_RecipienteIndustrial->Close();
  Q_RecipienteIndustrial->Open();
  vtaraVara = r.taraVara;
  GroupBox2->setFixedHeight(174);
  B_Tara->setEnabled(true);
}

void TF_ImpressaoEtiquetas::BuscaUltimoRecipiente() {
  // isVisibleTo ignores whether the form itself is on screen yet, so the test also holds before it
  // is shown.
  if (!pnlTaraRecipienteIndustrial->isVisibleTo(this)) return;
  const labelling::UltimoRecipiente u = labelling::LeUltimoRecipiente(
      Q_RecipienteIndustrial->database(), NumeroDe(LinhaLogin(QStringLiteral("ID_LINHA_PRODUCAO"))),
      DataHoraServidor(), Edit2->text().trimmed());
  if (u.encontrado && !u.idRecipiente.isEmpty()) {
    MostraVaras(static_cast<int>(u.qtdeVara));
    Q_RecipienteIndustrial->Locate(QStringLiteral("ID_RECIPIENTE_INDUSTRIAL"), u.idRecipiente);
  }
  // The box follows the query's current row, whether or not a last container was found.
  cmbRecipienteIndustrial->setKeyValue(CampoDe(Q_RecipienteIndustrial, QStringLiteral("CODIGO")));
}

void TF_ImpressaoEtiquetas::CalculaTaraRecipiente() {
  double recipiente = 0;
  int varas = 0;
  if (Q_RecipienteIndustrial->Active() && pnlTaraRecipienteIndustrial->isVisibleTo(this)) {
    varas = Varas();
    recipiente = NumeroDe(CampoDe(Q_RecipienteIndustrial, QStringLiteral("PESO")));
    // With 3 rods of 1.5 and a container of 20, the total is 24.5 and the rods' share 4.5. The
    // container's label shows 20 alone.
    vTaraTotalRecipiente = varas * vtaraVara + recipiente;
    vTaraTotalVara = varas * vtaraVara;
  } else {
    vTaraTotalRecipiente = 0;
    vTaraTotalVara = 0;
    MostraVaras(0);
  }
  lblTaraRecipiente->setText(rtl::FormatFloat(kFormatoTara, recipiente));
  lblTaraVara->setText(rtl::FormatFloat(kFormatoTara, varas * vtaraVara));
  Atualiza_Tara();
}
