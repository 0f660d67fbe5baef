/*
 * Adapts the reversal dialog to the two hook weighing screens, which share it and are told apart
 * by origin "G" or "C". PreparaShow must run before a lookup, because it sets the origin and
 * copies the open screen's queries. The user then picks either the last weighing, which fixes
 * idQuarteio, or a box label, which leaves it at 0. AbreUltimoPeso and AbreVerificaEtiqueta pass
 * that choice to the copied queries, and AtualizaTela refreshes the screen afterwards.
 */
#include "weighing/u_pesagemgancheiradetalheestorno.h"

#include "db/database.h"
#include "frame/u_kovar.h"
#include "ui/dbgrid.h"
#include "weighing/u_pesagemdetalhe.h"
#include "weighing/u_pesagemgancheira.h"

TF_PesagemGancheiraDetalheEstorno* F_PesagemGancheiraDetalheEstorno = nullptr;

// The line starts at 0 and has to be set before a label is looked up, since the label query
// compares it exactly. If a box has several standing weighings, ORDER BY id_quarteio DESC puts the
// newest first.
TF_PesagemGancheiraDetalheEstorno::TF_PesagemGancheiraDetalheEstorno(QWidget* owner)
    : TF_PesagemDetalheEstorno(owner),
      Q_UltimoPeso(std::make_unique<db::Query>(BancoDaBiblioteca())),
      Q_VerificaEtiqueta(std::make_unique<db::Query>(BancoDaBiblioteca())) {
  setObjectName(QStringLiteral("F_PesagemGancheiraDetalheEstorno"));
  id_linha_producao = 0;
  // A stock box with a standing weighing of the dialog's screen on its line.
  Q_Etiqueta->setSQL(QStringLiteral(
      "SELECT to_char(p.codigo_produto, 'FM00000') codigo_produto, p.descricao, pl.numero_lote,\n"
      "       l.data_producao, l.quantidade, l.numero_caixa, l.peso + l.tara_total peso_bruto, "
      "l.tara_total,\n"
      "       l.peso peso_liquido, l.usuario_criacao, q.id_quarteio\n"
      "  FROM kovar_pcp.lote_entrada l\n"
      "  JOIN kovar_pcp.quarteio q ON q.id_lote_entrada = l.id_lote_entrada\n"
      "  JOIN kovar_ven.produto p ON p.sequencial_produto = l.sequencial_produto\n"
      "  LEFT JOIN kovar_pcp.parametro_lote pl ON pl.id_parametro_lote = l.id_parametro_lote\n"
      " WHERE l.numero_caixa = :numero_caixa\n"
      "   AND q.data_estorno IS NULL\n"
      "   AND q.origem = :origem\n"
      "   AND q.id_linha_producao = :id_linha\n"
      "   AND l.expedido = 0\n"
      "   AND l.id_gancheira IS NULL\n"
      "   AND l.id_item_pedido_lote IS NULL\n"
      " ORDER BY q.id_quarteio DESC"));
}

TF_PesagemGancheiraDetalheEstorno::~TF_PesagemGancheiraDetalheEstorno() = default;

// The first screen wins if both pointers are set. The result is null when neither is, and
// PreparaShow uses it unchecked, so one of the screens must be open by then.
TF_PesagemDetalhe* TF_PesagemGancheiraDetalheEstorno::Tela() const {
  if (F_PesagemGancheiraDetalhe) return F_PesagemGancheiraDetalhe;
  return F_PesagemGancheiraDetalheCorteMenor;
}

TF_EntradaPesagem* TF_PesagemGancheiraDetalheEstorno::Entrada() const { return F_PesagemGancheira; }

void TF_PesagemGancheiraDetalheEstorno::PreparaShow() {
  TF_PesagemDetalhe* tela = Tela();
  // Tests the same pointer as Tela, so the origin always belongs to the screen whose queries are
  // copied below.
  Origem = F_PesagemGancheiraDetalhe ? QStringLiteral("G") : QStringLiteral("C");
  parametroPeriferico = tela->parametroPeriferico;
  Q_UltimoPeso->Close();
  // Taking the text from the screen makes the reversal select its weighing by the same SQL as the
  // screen. The dialog still runs it on its own query object, so the screen's open rows are
  // untouched.
  Q_UltimoPeso->setSQL(tela->Q_UltimoPeso->text());
  Q_VerificaEtiqueta->Close();
  Q_VerificaEtiqueta->setSQL(tela->Q_VerificaEtiqueta->text());
  confirmaEstorno = false;
}

// The last argument is not used. A box weighed with origin "C" is not found while Origem is "G".
// Here a line of 0 is compared as it stands, whereas in rdbUltimaPesagemClick it switches the line
// filter off.
void TF_PesagemGancheiraDetalheEstorno::AbreEtiqueta(const QString& numero_caixa, double) {
  Q_Etiqueta->Close();
  Q_Etiqueta->ParamByName(QStringLiteral("numero_caixa")).setAsString(numero_caixa);
  Q_Etiqueta->ParamByName(QStringLiteral("origem")).setAsString(Origem);
  Q_Etiqueta->ParamByName(QStringLiteral("id_linha")).setAsFloat(id_linha_producao);
  Q_Etiqueta->Open();
}

// The weighing shown is the one reversed: the screen's own last weighing may
// be another (the other hook screen's, or one recorded since).
void TF_PesagemGancheiraDetalheEstorno::rdbUltimaPesagemClick() {
  TravaEdicao(edtEtiqueta, true, true);
  btnPesquisar->setEnabled(false);
  // Cleared before the search, so an exception on the way cannot leave an earlier weighing's id in
  // place.
  idQuarteio = 0;
  db::Query q(BancoDaBiblioteca());
  q.setSQL(QStringLiteral(
      "SELECT l.numero_caixa, q.id_quarteio\n"
      "  FROM kovar_pcp.quarteio q\n"
      "  JOIN kovar_pcp.lote_entrada l ON l.id_lote_entrada = q.id_lote_entrada\n"
      " WHERE q.id_quarteio = (SELECT max(x.id_quarteio)\n"
      "                          FROM kovar_pcp.quarteio x\n"
      "                          JOIN kovar_pcp.lote_entrada le ON le.id_lote_entrada = x.id_lote_entrada\n"
      "                         WHERE x.data_estorno IS NULL\n"
      "                           AND x.origem = :origem\n"
      "                           AND (:op::numeric <= 0 OR le.id_tabela_pcp = :op::numeric)\n"
      "                           AND (:linha::numeric <= 0 OR x.id_linha_producao = :linha::numeric))\n"
      "   AND (:op::numeric <= 0 OR l.id_tabela_pcp = :op::numeric)"));
  q.ParamByName(QStringLiteral("origem")).setAsString(Origem);
  q.ParamByName(QStringLiteral("op")).setAsFloat(OrdemEntrada());
  q.ParamByName(QStringLiteral("linha")).setAsFloat(id_linha_producao);
  q.Open();
  // With no weighing found, the box number is empty and the id 0, and both still go through the
  // normal loading below.
  const QString caixa = q.Eof() ? QString() : q.FieldByName(QStringLiteral("NUMERO_CAIXA")).AsString();
  const double id = q.Eof() ? 0 : q.FieldByName(QStringLiteral("ID_QUARTEIO")).AsFloat();
  CarregaEtiquetaEstorno(caixa);
  // CarregaEtiquetaEstorno reports back only through the button. The id is kept if the button
  // ended up enabled; otherwise it stays 0 and points to no weighing.
  idQuarteio = SpeedButton2->isEnabled() ? id : 0;
}

void TF_PesagemGancheiraDetalheEstorno::rdbEtiquetaClick() {
  TravaEdicao(edtEtiqueta, false, false);
  btnPesquisar->setEnabled(true);
  LimpaDetalhes();
  // Nothing is shown: the last weighing's id must not stay behind.
  idQuarteio = 0;
  SpeedButton2->setEnabled(false);
}

// The copied SQL must have these three parameters. idQuarteio is 0 when a label was chosen. The
// reference returned is to the member query, so the next call closes and reuses the same rows.
db::Query& TF_PesagemGancheiraDetalheEstorno::AbreUltimoPeso() {
  db::Query& q = *Q_UltimoPeso;
  q.Close();
  q.ParamByName(QStringLiteral("id_quarteio")).setAsFloat(idQuarteio);
  q.ParamByName(QStringLiteral("id_linha")).setAsFloat(id_linha_producao);
  q.ParamByName(QStringLiteral("id_tabela_pcp")).setAsFloat(OrdemEntrada());
  q.Open();
  return q;
}

db::Query& TF_PesagemGancheiraDetalheEstorno::AbreVerificaEtiqueta(db::Query& ultimoPeso) {
  db::Query& q = *Q_VerificaEtiqueta;
  q.Close();
  // If the last weighing returned no row there is no box id to read, so null is passed instead.
  q.ParamByName(QStringLiteral("id_lote_entrada"))
      .setValue(ultimoPeso.Eof() ? rtl::Variant::null()
                                 : ultimoPeso.FieldByName(QStringLiteral("id_lote_entrada")).AsVariant());
  q.Open();
  return q;
}

// With op 15 and a label of order 18, the text says that the label was not produced in OP 15 and,
// after the carriage return, that it belongs to OP 18, with its production date.
QString TF_PesagemGancheiraDetalheEstorno::TextoOutraOrdem(int op, db::Query& verifica) const {
  return QStringLiteral("Não foi possível estornar! Etiqueta não foi produzida na OP ") +
         QString::number(op) + QStringLiteral(", ") + QLatin1Char('\r') + QStringLiteral("pertence a OP ") +
         verifica.FieldByName(QStringLiteral("ID_TABELA_PCP")).AsString() + QStringLiteral(" do dia ") +
         ui::displayText(verifica.FieldByName(QStringLiteral("DATA_PRODUCAO")));
}

// Checks the screens in the same order as Tela, and does nothing if neither is open.
void TF_PesagemGancheiraDetalheEstorno::AtualizaTela() {
  if (F_PesagemGancheiraDetalhe)
    F_PesagemGancheiraDetalhe->AtualizaGrid();
  else if (F_PesagemGancheiraDetalheCorteMenor)
    F_PesagemGancheiraDetalheCorteMenor->Atualiza_Grids();
}
