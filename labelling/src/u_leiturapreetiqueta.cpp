/*
 * Reads a pre-label code, checks it against the database and ends the dialog with OK once a box
 * number and a piece count are held. Leaving the code field drives the work: the code is split,
 * looked up, checked for sample, order and earlier use, and only then kept in FProduto,
 * FNumeroCaixa and vID_PreEtiqueta. Depending on the label screen's settings, the dialog then
 * confirms itself or waits for the pieces. The label screen is also written to: its product edit,
 * its pre-weighing flag and, on cancel, its reading flags.
 */
#include "labelling/u_leiturapreetiqueta.h"

#include <QFormLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "db/database.h"
#include "frame/u_kovar.h"
#include "frame/u_mensagem_padrao.h"
#include "labelling/u_impressaoetiquetas.h"
#include "labelling/u_preetiqueta.h"
#include "rtl/exceptions.h"
#include "rtl/format.h"
#include "rtl/strings.h"
#include "ui/guard.h"
#include "ui/style.h"

namespace {

void Mensagem(const QString& texto) { MostrarMensagemPadrao(texto, 15, false); }

}  // namespace

TF_LeituraPreEtiqueta::TF_LeituraPreEtiqueta(QWidget* owner)
    : ui::Form(owner), Q_Aux(std::make_unique<db::Query>(BancoDaBiblioteca())) {
  setObjectName(QStringLiteral("F_LeituraPreEtiqueta"));
  setCaption(QStringLiteral("Leitura de Pré-Etiqueta"));
  setPosition(Position::ScreenCenter);
  setKeyPreview(true);
  auto* corpo = new QVBoxLayout(this);
  auto* campos = new QFormLayout;
  edtEtiqueta = new QLineEdit(this);
  edtEtiqueta->setObjectName(QStringLiteral("edtEtiqueta"));
  edtQtdePecas = new QLineEdit(this);
  edtQtdePecas->setObjectName(QStringLiteral("edtQtdePecas"));
  campos->addRow(QStringLiteral("Pré-Etiqueta"), edtEtiqueta);
  campos->addRow(QStringLiteral("Quantidade Peças"), edtQtdePecas);
  corpo->addLayout(campos);
  auto* botoes = new QHBoxLayout;
  btnConfirmar = new QPushButton(QStringLiteral("&Confirmar"), this);
  btnConfirmar->setObjectName(QStringLiteral("btnConfirmar"));
  // Stays off until HabilitaBotaoConfirmar finds a complete reading.
  btnConfirmar->setEnabled(false);
  btnCancelar = new QPushButton(QStringLiteral("Cancela&r"), this);
  btnCancelar->setObjectName(QStringLiteral("btnCancelar"));
  botoes->addStretch(1);
  botoes->addWidget(btnConfirmar);
  botoes->addWidget(btnCancelar);
  corpo->addLayout(botoes);
  ui::setCancel(btnCancelar);

  ui::setOnExit(edtEtiqueta, [this] {
    edtEtiquetaExit();
    return true;
  });
  ui::setOnExit(edtQtdePecas, [this] {
    edtQtdePecasExit();
    return true;
  });
  ui::on(btnConfirmar, &QPushButton::clicked, this, [this] { btnConfirmarClick(); });
  ui::on(btnCancelar, &QPushButton::clicked, this, [this] { btnCancelarClick(); });
}

// The exit hooks capture this form, while the edits are child widgets destroyed later, by the base
// class. Removing the hooks first keeps a late focus change from running handlers on a form
// already half destroyed.
TF_LeituraPreEtiqueta::~TF_LeituraPreEtiqueta() {
  ui::setOnExit(edtEtiqueta, {});
  ui::setOnExit(edtQtdePecas, {});
}

// Prefers the label screen that owns this dialog and falls back to the global one, which starts
// from no guarantee of being set, so callers test the result for null.
TF_ImpressaoEtiquetas* TF_LeituraPreEtiqueta::Tela() const {
  if (auto* t = qobject_cast<TF_ImpressaoEtiquetas*>(parentWidget())) return t;
  return F_ImpressaoEtiquetas;
}

// Without a label screen the value is 0, so settings read through here count as off.
double TF_LeituraPreEtiqueta::LinhaTela(const QString& coluna) const {
  TF_ImpressaoEtiquetas* t = Tela();
  return t ? TF_ImpressaoEtiquetas::NumeroDe(t->LinhaLogin(coluna)) : 0.0;
}

void TF_LeituraPreEtiqueta::FormShow() {
  if (edtEtiqueta->isEnabled()) edtEtiqueta->setFocus();
  const bool quantidade = LinhaTela(QStringLiteral("UTILIZA_PRE_ETQ_QUANTIDADE")) != 0;
  edtQtdePecas->setEnabled(quantidade);
  ui::setBackground(edtQtdePecas,
                    QGuiApplication::palette().color(quantidade ? QPalette::Base : QPalette::Button));
}

void TF_LeituraPreEtiqueta::FormKeyPress(QObject*, QChar& Key) { navigateOnEnter(Key, EnterStyle::Dialog); }

// True means the product is pre-weighed: the piece count comes from the database, so the field
// turns read-only and grey.
void TF_LeituraPreEtiqueta::habilitaCamposPrePesagem(bool pHabilita) {
  edtQtdePecas->setReadOnly(pHabilita);
  ui::setBackground(edtQtdePecas,
                    QGuiApplication::palette().color(pHabilita ? QPalette::Button : QPalette::Base));
}

// Does not return: rtl::Abort leaves by exception, and edtEtiquetaExit relies on that to skip its
// remaining steps after a refusal. The state is cleared before the message, so the confirm button
// is already off while the text shows.
void TF_LeituraPreEtiqueta::Recusa(const QString& texto) {
  // A refused pre-label is never handed back, whatever is confirmed later.
  FProduto.clear();
  FNumeroCaixa.clear();
  vID_PreEtiqueta = 0;
  HabilitaBotaoConfirmar();
  Mensagem(texto);
  rtl::Abort();
}

void TF_LeituraPreEtiqueta::edtEtiquetaExit() {
  const QString codigo = rtl::Trim(edtEtiqueta->text());
  if (codigo.isEmpty()) return;
  // The previous reading is dropped before the new code is examined, so the silent return further
  // down for a code with blank parts cannot leave the older label confirmable.
  FProduto.clear();
  FNumeroCaixa.clear();
  vID_PreEtiqueta = 0;
  HabilitaBotaoConfirmar();
  TF_ImpressaoEtiquetas* tela = Tela();

  // Takes the untrimmed text because the parts are cut by position; removing a leading blank would
  // shift them.
  const labelling::CodigoPreEtiqueta lido = labelling::DecodificaPreEtiqueta(edtEtiqueta->text());
  QString produto = lido.produto;
  QString numeroCaixa = lido.numeroCaixa;
  db::Query& q = *Q_Aux;
  // When the setting is on, the alphanumeric id is tried first. A match replaces both product and
  // box number; without one, the parts cut from the code stay in use.
  if (LinhaTela(QStringLiteral("PRE_ETIQUETA_IDALFANUMERICO")) == 1 && !lido.idAlfa.isEmpty()) {
    q.Close();
    q.setSQL(
        QStringLiteral("SELECT P.CODIGO_PRODUTO, E.ID_PRE_ETIQUETA\n"
                       "  FROM KOVAR_PCP.PRE_ETIQUETA E JOIN KOVAR_VEN.PRODUTO P ON P.SEQUENCIAL_PRODUTO = "
                       "E.SEQUENCIAL_PRODUTO\n"
                       " WHERE E.ID_ALFA = :id_alfa"));
    q.ParamByName(QStringLiteral("id_alfa")).setAsString(lido.idAlfa);
    q.Open();
    if (!q.Eof()) {
      produto = q.FieldByName(QStringLiteral("CODIGO_PRODUTO")).AsString();
      numeroCaixa = q.FieldByName(QStringLiteral("ID_PRE_ETIQUETA")).AsString();
    }
  }
  if (rtl::Trim(produto).isEmpty() || rtl::Trim(numeroCaixa).isEmpty()) return;

  q.Close();
  q.setSQL(
      QStringLiteral("SELECT E.ID_PRE_ETIQUETA, E.ID_LINHA_PRODUCAO, E.PECAS, E.AMOSTRA, "
                     "E.DATA_COLETA_AMOSTRA, E.ID_TABELA_PCP,\n"
                     "       P.CODIGO_PRODUTO, P.UTILIZA_PRE_PESAGEM\n"
                     "  FROM KOVAR_PCP.PRE_ETIQUETA E JOIN KOVAR_VEN.PRODUTO P ON P.SEQUENCIAL_PRODUTO = "
                     "E.SEQUENCIAL_PRODUTO\n"
                     " WHERE E.ID_PRE_ETIQUETA = :id_pre_etiqueta\n"
                     "   AND P.CODIGO_PRODUTO = :codigo_produto"));
  // Both keys are bound as numbers, so leading zeros do not matter: "000000123" searches for 123.
  // A part with any other character searches for 0.
  q.ParamByName(QStringLiteral("id_pre_etiqueta")).setAsFloat(labelling::NumeroPreEtiqueta(numeroCaixa));
  q.ParamByName(QStringLiteral("codigo_produto")).setAsFloat(labelling::NumeroPreEtiqueta(produto));
  q.Open();
  if (q.Eof()) Recusa(TextoNaoGerado());

  // Refused only if all three hold: the setting is 1, the label is marked as a sample, and its
  // collection date is still null.
  if (tela &&
      TF_ImpressaoEtiquetas::NumeroDe(tela->ParametroTela(QStringLiteral("UTILIZA_COLETA_AMOSTRA_LOTE"))) ==
          1 &&
      q.FieldByName(QStringLiteral("AMOSTRA")).AsString() == QStringLiteral("S") &&
      q.FieldByName(QStringLiteral("DATA_COLETA_AMOSTRA")).IsNull())
    Recusa(TextoAmostra());

  // The row is copied into locals because the same query object is closed and reused below for the
  // check on earlier use.
  const bool prePesagem = q.FieldByName(QStringLiteral("UTILIZA_PRE_PESAGEM")).AsFloat() == 1;
  const double id = q.FieldByName(QStringLiteral("ID_PRE_ETIQUETA")).AsFloat();
  const QString pecas = q.FieldByName(QStringLiteral("PECAS")).AsString();
  const double ordem = q.FieldByName(QStringLiteral("ID_TABELA_PCP")).AsFloat();
  const QString codigoProduto = q.FieldByName(QStringLiteral("CODIGO_PRODUTO")).AsString();
  if (tela) tela->vUtilizaPrePesagem = prePesagem;
  habilitaCamposPrePesagem(prePesagem);
  if (tela) {
    tela->Edit2->setText(codigoProduto);
    // The product's own exit handling runs on the label screen before its current order is
    // compared. A pre-label with order 0 is tied to none and passes: 700 against 701 is refused, 0
    // against 701 is not.
    tela->Edit2Exit();
    if (ordem != 0 && ordem != tela->OrdemAtual()) Recusa(TextoOutraOrdem() + rtl::FloatToStr(ordem));
  }
  if (edtQtdePecas->isReadOnly()) edtQtdePecas->setText(pecas);

  // A pre-label counts as used once a production row for it carries an entry lot; a row with a
  // null lot does not block it.
  q.Close();
  q.setSQL(
      QStringLiteral("SELECT 1 FROM KOVAR_PCP.PRODUCAO_AUTOMATICA\n"
                     " WHERE ID_PRE_ETIQUETA = :id_pre_etiqueta AND ID_LOTE_ENTRADA IS NOT NULL"));
  q.ParamByName(QStringLiteral("id_pre_etiqueta")).setAsFloat(id);
  q.Open();
  const bool usada = !q.Eof();
  // Closed before the refusal, which leaves the method by exception.
  q.Close();
  if (usada) Recusa(TextoJaUtilizada());

  // Stored only now that the checks have passed; the confirm step and its button read these
  // fields, not the locals.
  FProduto = produto;
  FNumeroCaixa = numeroCaixa;
  vID_PreEtiqueta = id;
  // Without the quantity step there is nothing left to type, so the pieces are taken from the
  // field and the dialog confirms at once. FQtdePecas must be filled first, since
  // btnConfirmarClick refuses a blank one.
  if (LinhaTela(QStringLiteral("UTILIZA_PRE_ETQ_QUANTIDADE")) != 1) {
    FQtdePecas = edtQtdePecas->text();
    btnConfirmarClick();
    return;
  }
  if (edtQtdePecas->isEnabled() && edtQtdePecas->isVisible()) edtQtdePecas->setFocus();
  HabilitaBotaoConfirmar();
}

void TF_LeituraPreEtiqueta::edtQtdePecasExit() {
  const QString pecas = rtl::Trim(edtQtdePecas->text());
  // A read-only field skips this test because the operator could not correct it.
  if (!edtQtdePecas->isReadOnly() && (pecas.isEmpty() || pecas == QStringLiteral("0"))) {
    Mensagem(TextoPecasZero());
    rtl::Abort();
  }
  FQtdePecas = edtQtdePecas->text();
  HabilitaBotaoConfirmar();
  TF_ImpressaoEtiquetas* tela = Tela();
  // For a pre-weighed product, leaving the field is the confirmation; btnConfirmarClick still
  // refuses if no label was read.
  if (tela && tela->vUtilizaPrePesagem) btnConfirmarClick();
}

void TF_LeituraPreEtiqueta::HabilitaBotaoConfirmar() {
  btnConfirmar->setEnabled(labelling::PreEtiquetaConfirmavel(FNumeroCaixa, FProduto, rtl::Trim(FQtdePecas)));
}

void TF_LeituraPreEtiqueta::btnConfirmarClick() {
  if (rtl::Trim(FNumeroCaixa).isEmpty()) {
    Mensagem(TextoSemLeitura());
    rtl::Abort();
  }
  if (rtl::Trim(FQtdePecas).isEmpty()) {
    Mensagem(TextoSemPecas());
    rtl::Abort();
  }
  setModalResult(ui::mrOk);
}

void TF_LeituraPreEtiqueta::btnCancelarClick() {
  // Cancelling also switches off the label screen's automatic reading and sets its continue flag,
  // both before the modal result ends the dialog.
  if (TF_ImpressaoEtiquetas* tela = Tela()) {
    tela->vAumomatizarLeituraPreEtiquetaSaidaProducao = false;
    tela->vContinuar = true;
  }
  setModalResult(ui::mrCancel);
}
