/*
 * Lets the operator undo a weighing, either the last one or the one behind a given label, by
 * stamping it with a reversal time and user. The radio buttons choose the mode, and loading a
 * label fills the details, sets idQuarteio and decides whether OK is enabled. OK checks the right
 * for that mode, asks for confirmation and hands over to Estorna, which tests the weighing again
 * and updates it. The rights are read from the entry form's query, which has to be open before the
 * dialog is used; if it is closed, the user counts as having none.
 */
#include "weighing/u_pesagemdetalheestorno.h"

#include <QBoxLayout>

#include "db/database.h"
#include "frame/u_kovar.h"
#include "frame/u_mensagem.h"
#include "rtl/exceptions.h"
#include "rtl/format.h"
#include "rtl/strings.h"
#include "ui/dbgrid.h"
#include "ui/guard.h"
#include "ui/messages.h"
#include "weighing/u_entradapesagem.h"

namespace {

const QString kAtencao = QStringLiteral("Atenção");

// A query that is closed or has no row reads as an empty text, so the caller can treat both as no
// value without testing first.
QString Campo(db::Query& q, const char* nome) {
  if (!q.Active() || q.Eof()) return {};
  return q.FieldByName(QString::fromLatin1(nome)).AsString();
}

}  // namespace

// Builds the choice and the detail lines, then clears them. The labels must exist before
// LimpaDetalhes runs, since it writes to each one.
TF_PesagemDetalheEstorno::TF_PesagemDetalheEstorno(QWidget* owner)
    : TF_DialogoLeitor(owner), Q_Etiqueta(std::make_unique<db::Query>(BancoDaBiblioteca())) {
  setCaption(QStringLiteral("Estorno Pesagem"));
  TeclasOkCancela();
  MontaConfigurar();
  ui::on(btnConfigurar, &QToolButton::clicked, this, [this] { btnConfigurarClick(); });

  // What to reverse, above the label number.
  auto* escolha = new QGroupBox(clientArea());
  auto* linha = new QHBoxLayout(escolha);
  rdbUltimaPesagem = new QRadioButton(QStringLiteral("<F2> Última Pesagem"), escolha);
  rdbUltimaPesagem->setObjectName(QStringLiteral("rdbUltimaPesagem"));
  rdbEtiqueta = new QRadioButton(QStringLiteral("<F3> Etiqueta"), escolha);
  rdbEtiqueta->setObjectName(QStringLiteral("rdbEtiqueta"));
  linha->addWidget(rdbUltimaPesagem);
  linha->addWidget(rdbEtiqueta);
  // The cast holds only while the client area uses a box layout; position 1 is what puts the
  // choice above the label number.
  static_cast<QBoxLayout*>(clientArea()->layout())->insertWidget(1, escolha);

  lblProduto = LinhaDetalhe(QStringLiteral("lblProduto"), QStringLiteral("Produto"));
  lblLote = LinhaDetalhe(QStringLiteral("lblLote"), QStringLiteral("Lote"));
  lblDataProducao = LinhaDetalhe(QStringLiteral("lblDataProducao"), QStringLiteral("Data Produção"));
  lblQuantidade = LinhaDetalhe(QStringLiteral("lblQuantidade"), QStringLiteral("Quantidade"));
  lblSerie = LinhaDetalhe(QStringLiteral("lblSerie"), QStringLiteral("Série"));
  lblPesoBruto = LinhaDetalhe(QStringLiteral("lblPesoBruto"), QStringLiteral("Peso Bruto"));
  lblTara = LinhaDetalhe(QStringLiteral("lblTara"), QStringLiteral("Tara"));
  lblPesoLiquido = LinhaDetalhe(QStringLiteral("lblPesoLiquido"), QStringLiteral("Peso Líquido"));
  lblUsuario = LinhaDetalhe(QStringLiteral("lblUsuario"), QStringLiteral("Usuário"));

  ui::on(rdbEntradaLeitor, &QRadioButton::clicked, this, [this] { rdbEntradaLeitorClick(); });
  ui::on(rdbEntradaManual, &QRadioButton::clicked, this, [this] { rdbEntradaManualClick(); });
  ui::on(rdbUltimaPesagem, &QRadioButton::clicked, this, [this] { rdbUltimaPesagemClick(); });
  ui::on(rdbEtiqueta, &QRadioButton::clicked, this, [this] { rdbEtiquetaClick(); });
  // The keys go through click(), which does nothing on a disabled button, so F2 and F3 are dead in
  // reader mode, where both choices are locked.
  keys().add(Qt::Key_F2, [this] { rdbUltimaPesagem->click(); });
  keys().add(Qt::Key_F3, [this] { rdbEtiqueta->click(); });
  LimpaDetalhes();
}

TF_PesagemDetalheEstorno::~TF_PesagemDetalheEstorno() = default;

QString TF_PesagemDetalheEstorno::TextoSemPermissaoUltima() {
  return QStringLiteral(
      "ATENÇÃO: Usuário sem Permissão para Estornar Última Etiqueta! Verificar Permissões no cadastro de "
      "Parâmetros Módulo Produção -> Aba Permissões -> Aba Estorno Produção.");
}

QString TF_PesagemDetalheEstorno::TextoSemPermissaoEtiquetas() {
  return QStringLiteral(
      "ATENÇÃO: Usuário sem Permissão para Estornar Etiquetas! Verificar Permissões no cadastro de "
      "Parâmetros Módulo Produção -> Aba Permissões -> Aba Estorno Produção.");
}

// Shared with the last label button of the weighing screen, so both show the same text. The limit
// arrives already formatted: \"5\" gives a limit of 5 seconds in the message.
QString TF_PesagemDetalheEstorno::TextoLimite(const QString& limite, const QString& dataEtiqueta) {
  return QStringLiteral("ATENÇÃO: Não foi possível estornar a útlima etiqueta produzida.") +
         QLatin1Char('\r') + QStringLiteral("A mesma ultrapassou o limite de ") + limite +
         QStringLiteral(" segundos parametrizados. Data Produção Etiqueta: ") + dataEtiqueta +
         QLatin1Char('!');
}

// setChecked does not emit clicked, and the handlers are wired only to clicked, so the matching
// one is called by hand.
void TF_PesagemDetalheEstorno::Seleciona(QRadioButton* r) {
  r->setChecked(true);
  if (r == rdbEntradaLeitor)
    rdbEntradaLeitorClick();
  else if (r == rdbEntradaManual)
    rdbEntradaManualClick();
  else if (r == rdbUltimaPesagem)
    rdbUltimaPesagemClick();
  else if (r == rdbEtiqueta)
    rdbEtiquetaClick();
}

// Without an entry form the order is 0, and OutraOrdem then compares the label's order with 0.
int TF_PesagemDetalheEstorno::OrdemEntrada() const {
  TF_EntradaPesagem* e = Entrada();
  return e ? e->id_tabela_pcp : 0;
}

void TF_PesagemDetalheEstorno::FormShow() {
  PreparaShow();
  MostraEntrada();
}

void TF_PesagemDetalheEstorno::LimpaDetalhes() {
  for (QLabel* l : {lblProduto, lblLote, lblDataProducao, lblQuantidade, lblSerie, lblUsuario}) l->clear();
  for (QLabel* l : {lblPesoBruto, lblTara, lblPesoLiquido}) l->setText(QStringLiteral("0.0"));
}

// Reader mode offers only the last weighing.
void TF_PesagemDetalheEstorno::rdbEntradaLeitorClick() {
  edtEtiqueta->clear();
  TravaEdicao(edtEtiqueta, true, false);
  LimpaDetalhes();
  SpeedButton2->setEnabled(false);
  rdbUltimaPesagem->setEnabled(false);
  rdbEtiqueta->setEnabled(false);
  if (Gancheira()) btnConfigurar->setEnabled(true);
  // The last weighing is the mode OK acts in: its right and its time limit.
  rdbUltimaPesagem->setChecked(true);
  rdbUltimaPesagemClick();
}

void TF_PesagemDetalheEstorno::rdbEntradaManualClick() {
  TravaEdicao(edtEtiqueta, false, false);
  LimpaDetalhes();
  SpeedButton2->setEnabled(false);
  rdbUltimaPesagem->setEnabled(true);
  rdbEtiqueta->setEnabled(true);
  if (Gancheira()) btnConfigurar->setEnabled(false);
  // Manual mode also starts on the last weighing; a label can be chosen from there because both
  // buttons are enabled again.
  Seleciona(rdbUltimaPesagem);
}

// A scanned code lands here too: it acts only in manual mode.
void TF_PesagemDetalheEstorno::edtEtiquetaExit() {
  if (!rdbEntradaManual->isChecked()) return;
  LimpaDetalhes();
  const QString texto = edtEtiqueta->text();
  // The 0 means that no weighing is named, so the label number alone drives the search.
  if (!texto.isEmpty()) CarregaEtiquetaEstorno(texto, 0);
}

// Shows the label's data and settles what OK may act on. SpeedButton2 is enabled only at the very
// end, after the label was found and, in label mode, has a weighing of its own.
void TF_PesagemDetalheEstorno::CarregaEtiquetaEstorno(const QString& numero_caixa, double id_quarteio) {
  AbreEtiqueta(rtl::Trim(numero_caixa), id_quarteio);
  db::Query& q = *Q_Etiqueta;
  if (q.Eof()) {
    MostraMensagemEtiqueta(TextoInexistente());
    SpeedButton2->setEnabled(false);
    return;
  }
  const auto campo = [&q](const char* nome) { return q.FieldByName(QString::fromLatin1(nome)).AsString(); };
  // Dates and quantities as the grids show them, weights with three decimals.
  const auto mostra = [&q](const char* nome) { return ui::displayText(q.FieldByName(QString::fromLatin1(nome))); };
  const auto peso = [&q](const char* nome) { return ui::weightText(q.FieldByName(QString::fromLatin1(nome))); };
  lblProduto->setText(campo("codigo_produto") + QStringLiteral(" - ") + campo("descricao"));
  lblLote->setText(campo("numero_lote"));
  lblDataProducao->setText(mostra("data_producao"));
  lblQuantidade->setText(mostra("quantidade"));
  lblSerie->setText(campo("numero_caixa"));
  lblPesoBruto->setText(peso("peso_bruto"));
  lblTara->setText(peso("tara_total"));
  lblPesoLiquido->setText(peso("peso_liquido"));
  lblUsuario->setText(campo("usuario_criacao"));
  const bool etiqueta = rdbEtiqueta->isChecked();
  // Only label mode keeps the weighing's id. In the other mode it stays 0, which asks for the last
  // weighing instead of a particular one.
  idQuarteio = etiqueta ? q.FieldByName(QStringLiteral("id_quarteio")).AsFloat() : 0;
  // A box with no weighing of its own has nothing to reverse: never another one.
  if (etiqueta && SemPesagem()) {
    idQuarteio = 0;
    MostraMensagemEtiqueta(TextoSemPesagem());
    SpeedButton2->setEnabled(false);
    return;
  }
  SpeedButton2->setEnabled(true);
}

void TF_PesagemDetalheEstorno::Mensagem(const QString& texto, int tamanho, bool linhas) {
  MostrarMensagemTela(this, texto, tamanho, linhas);
}

// A label with no order counts as belonging to another one, so it is refused rather than let
// through.
bool TF_PesagemDetalheEstorno::OutraOrdem(db::Query& verifica) const {
  const db::Field f = verifica.FieldByName(QStringLiteral("ID_TABELA_PCP"));
  return f.IsNull() || f.AsFloat() != OrdemEntrada();
}

// Checks the right, asks, reverses and closes. Answering no skips Estorna but still goes on to the
// base handler, just as a finished reversal does; only a false from Estorna stops before it.
void TF_PesagemDetalheEstorno::SpeedButton2Click(QObject* Sender) {
  const bool ultima = rdbUltimaPesagem->isChecked();
  TF_EntradaPesagem* e = Entrada();
  const QString permissao = e ? Campo(*e->Q_DireitosUsuarioEstorno, "tipo_permissao_estorno") : QString();
  // The last weighing needs any right that is not blank, while a given label needs exactly \"T\".
  // A user with another value can therefore undo only the last weighing.
  if (ultima ? rtl::Trim(permissao).isEmpty() : permissao != QStringLiteral("T")) {
    ui::MessageBox(ultima ? TextoSemPermissaoUltima() : TextoSemPermissaoEtiquetas(), kAtencao,
                   ui::MB_ICONWARNING);
    return;
  }
  InicioEstorno();
  try {
    const QString pergunta =
        QStringLiteral("Confirma o estorno da ") +
        (ultima ? QStringLiteral("Última Pesagem") : QStringLiteral("Etiqueta Informada")) + QLatin1Char('?');
    if (ui::MessageDlg(pergunta, ui::MsgType::Confirmation, ui::mbYesNo) == ui::mrYes && !Estorna(ultima)) {
      // Estorna has already called FimEstorno on this path, so that call must bear being repeated.
      FimEstorno();
      return;
    }
  } catch (...) {
    FimEstorno();
    throw;
  }
  FimEstorno();
  TF_DialogoLeitor::SpeedButton2Click(Sender);
}

// True means the dialog is done, even when the reversal was refused with a message; false is kept
// for a last weighing past its time limit. The checks all come before the update, so a refusal
// changes nothing in the database.
bool TF_PesagemDetalheEstorno::Estorna(bool ultima) {
  // Label mode with no weighing of the label's own: the last weighing of
  // the user must not be taken instead.
  if (!ultima && idQuarteio == 0) {
    Mensagem(TextoSemPesagem(), 20);
    return true;
  }
  db::Query& ultimoPeso = AbreUltimoPeso();
  // The check is opened from the weighing just found, so the order of these two lines matters.
  db::Query& verifica = AbreVerificaEtiqueta(ultimoPeso);
  // Reversed meanwhile (another station) or gone: nothing to do here.
  if (ultimoPeso.Eof() || verifica.Eof()) {
    Mensagem(TextoJaEstornada(), 20);
    return true;
  }
  if (ultima) {
    TF_EntradaPesagem* e = Entrada();
    const db::Query* parametros = e ? e->Q_Parametros : nullptr;
    // The limit is 5 seconds unless the parameter holds a value; a null keeps 5, but a stored 0 is
    // used as 0. Only the last weighing is timed, since label mode already required the wider
    // right.
    double limite = 5;
    if (parametros && parametros->Active() && !parametros->Eof()) {
      const db::Field f = parametros->FieldByName(QStringLiteral("LIMITE_TEMPO_ESTORNO_ETIQUETA"));
      if (!f.IsNull()) limite = f.AsFloat();
    }
    // A label of no known moment is past any limit.
    const db::Field segundos = verifica.FieldByName(QStringLiteral("limite_segundos_etiqueta"));
    // The limit itself is still allowed: with 5, an age of 5 seconds passes and 6 is refused.
    if (segundos.IsNull() || segundos.AsFloat() > limite) {
      // Ended before the message box, so what InicioEstorno began does not last while the operator
      // reads it.
      FimEstorno();
      ui::MessageBox(TextoLimite(rtl::FloatToStr(limite),
                                 ui::displayText(verifica.FieldByName(QStringLiteral("DATA_ETIQUETA")))),
                     kAtencao, ui::MB_ICONWARNING);
      return false;
    }
  }
  // From here on the weighing must belong to this screen: origins E and R are sent back to the
  // place that made them, before cancellation and order are looked at.
  const QString origem = ultimoPeso.FieldByName(QStringLiteral("ORIGEM")).AsString();
  if (origem == QStringLiteral("E")) {
    Mensagem(QStringLiteral("Etiqueta gerada pela Expedição. Efetue o estorno pela Expedição!!"), 20);
    return true;
  }
  if (origem == QStringLiteral("R")) {
    Mensagem(QStringLiteral("Etiqueta gerada pela Recepção Produto. Efetue o estorno pela Recepção!!"), 14);
    return true;
  }
  if (RecusaGancheira(verifica)) {
    Mensagem(QStringLiteral("Etiqueta gerada na Gancheira. Efetue o estorno na Tela de Pesagem Gancheira!"),
             14);
    return true;
  }
  if (verifica.FieldByName(QStringLiteral("CANCELADO")).AsFloat() == 1) {
    Mensagem(QStringLiteral("Esta etiqueta está cancelada no sistema!"), 24);
    return true;
  }
  if (OutraOrdem(verifica)) {
    Mensagem(TextoOutraOrdem(OrdemEntrada(), verifica), 18, true);
    return true;
  }

  // Set ahead of the update and taken back below if no weighing was changed.
  Confirmado(true);
  db::Database& banco = BancoDaBiblioteca();
  db::Query q(banco);
  // Only a weighing still standing: two stations reversing the same one
  // leave one reversal, and the other is told.
  q.setSQL(
      QStringLiteral("UPDATE kovar_pcp.quarteio\n"
                     "   SET data_estorno = :data_estorno, usuario_estorno = :usuario_estorno\n"
                     " WHERE id_quarteio = :id_quarteio\n"
                     "   AND data_estorno IS NULL"));
  q.ParamByName(QStringLiteral("data_estorno")).setAsDateTime(DataHoraServidor());
  q.ParamByName(QStringLiteral("usuario_estorno")).setAsString(UsuarioAtual());
  q.ParamByName(QStringLiteral("id_quarteio"))
      .setValue(ultimoPeso.FieldByName(QStringLiteral("id_quarteio")).AsVariant());
  q.ExecSQL();
  // The count is read before the commit and decides the outcome. If two stations reverse weighing
  // 812 together, the first changes 1 row; the second finds data_estorno filled, changes 0 and is
  // told it was already reversed.
  const std::int64_t alteradas = q.RowsAffected();
  banco.commitPending();
  if (alteradas != 1) {
    Confirmado(false);
    Mensagem(TextoJaEstornada(), 20);
    return true;
  }
  Mensagem(TextoSucesso(), 20);
  AtualizaTela();
  return true;
}
