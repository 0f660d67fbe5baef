/*
 * Reverses quartering weighings, chosen either as the user's last one or by box label.
 * TF_PesagemDetalheEstorno supplies the general handling, and this class fills in the queries, the
 * refusal rules and the texts. It works closely with the open F_QuarteioDetalhe screen, whose
 * queries, weighing flags and grids it uses through Tela(), so that screen must exist while a
 * reversal runs. idQuarteio holds the weighing shown, with zero meaning none.
 */
#include "weighing/u_quarteiodetalheestorno.h"

#include "db/database.h"
#include "frame/u_kovar.h"
#include "ui/dbgrid.h"
#include "weighing/u_pesagemdetalhe.h"
#include "weighing/u_quarteio.h"

TF_QuarteioDetalheEstorno* F_QuarteioDetalheEstorno = nullptr;

TF_QuarteioDetalheEstorno::TF_QuarteioDetalheEstorno(QWidget* owner) : TF_PesagemDetalheEstorno(owner) {
  setObjectName(QStringLiteral("F_QuarteioDetalheEstorno"));
  // The box of a stock product (no hook rack, no order item, not shipped),
  // or the weighing of a product moved without a stock box.
  Q_Etiqueta->setSQL(QStringLiteral(
      "SELECT to_char(p.codigo_produto, 'FM00000') codigo_produto, p.descricao, pl.numero_lote,\n"
      "       l.data_producao, l.quantidade, l.numero_caixa, l.peso + l.tara_total peso_bruto, "
      "l.tara_total,\n"
      "       l.peso peso_liquido, l.usuario_criacao,\n"
      "       (SELECT max(x.id_quarteio) FROM kovar_pcp.quarteio x\n"
      "         WHERE x.id_lote_entrada = l.id_lote_entrada) id_quarteio,\n"
      "       p.forma_movimentacao\n"
      "  FROM kovar_pcp.lote_entrada l\n"
      "  JOIN kovar_ven.produto p ON p.sequencial_produto = l.sequencial_produto\n"
      "  LEFT JOIN kovar_pcp.parametro_lote pl ON pl.id_parametro_lote = l.id_parametro_lote\n"
      " WHERE l.numero_caixa = :numero_caixa\n"
      "   AND coalesce(p.forma_movimentacao, ' ') <> 'S'\n"
      "   AND l.expedido = 0\n"
      "   AND l.id_gancheira IS NULL\n"
      "   AND l.id_item_pedido_lote IS NULL\n"
      "UNION ALL\n"
      "SELECT to_char(p.codigo_produto, 'FM00000'), p.descricao, NULL,\n"
      "       q.data_movimentacao, 1, NULL, q.peso + q.tara, q.tara,\n"
      "       q.peso, q.usuario_criacao, q.id_quarteio, p.forma_movimentacao\n"
      "  FROM kovar_pcp.quarteio q\n"
      "  JOIN kovar_ven.produto p ON p.sequencial_produto = q.sequencial_produto\n"
      " WHERE q.id_quarteio = :id_quarteio\n"
      "   AND q.data_estorno IS NULL\n"
      "   AND p.forma_movimentacao = 'S'"));
}

TF_QuarteioDetalhe* TF_QuarteioDetalheEstorno::Tela() const { return F_QuarteioDetalhe; }

TF_EntradaPesagem* TF_QuarteioDetalheEstorno::Entrada() const { return F_Quarteio; }

// The weighing screen's reader settings take precedence; this form's own serve only when that
// screen is not open.
const TParametrizacaoPeriferico& TF_QuarteioDetalheEstorno::ParametroLeitor() const {
  if (TF_QuarteioDetalhe* t = Tela()) return t->parametroPeriferico;
  return parametroPeriferico;
}

// Both parameters are set each time, since the box number drives one branch of the query and the
// weighing id the other.
void TF_QuarteioDetalheEstorno::AbreEtiqueta(const QString& numero_caixa, double id_quarteio) {
  Q_Etiqueta->Close();
  Q_Etiqueta->ParamByName(QStringLiteral("numero_caixa")).setAsString(numero_caixa);
  Q_Etiqueta->ParamByName(QStringLiteral("id_quarteio")).setAsFloat(id_quarteio);
  Q_Etiqueta->Open();
}

// The id is null when a box was found but no weighing refers to it, because max over no rows is
// null. Q_Etiqueta must be open.
bool TF_QuarteioDetalheEstorno::SemPesagem() const {
  return Q_Etiqueta->FieldByName(QStringLiteral("id_quarteio")).IsNull();
}

void TF_QuarteioDetalheEstorno::rdbUltimaPesagemClick() {
  TravaEdicao(edtEtiqueta, true, true);
  btnPesquisar->setEnabled(false);
  // Cleared before the search, so an error on the way does not leave the previous weighing
  // selected.
  idQuarteio = 0;
  db::Query q(BancoDaBiblioteca());
  // Takes the highest id among the session user's own weighings that are not reversed and not of
  // origin D or G. The LEFT JOIN keeps a weighing without a box, so the box number can be empty
  // while the id is valid.
  q.setSQL(
      QStringLiteral("SELECT l.numero_caixa, q.id_quarteio\n"
                     "  FROM kovar_pcp.quarteio q\n"
                     "  LEFT JOIN kovar_pcp.lote_entrada l ON l.id_lote_entrada = q.id_lote_entrada\n"
                     " WHERE q.id_quarteio = (SELECT max(x.id_quarteio) FROM kovar_pcp.quarteio x\n"
                     "                         WHERE x.usuario_criacao = btrim(session_user)\n"
                     "                           AND x.data_estorno IS NULL\n"
                     "                           AND x.origem NOT IN ('D', 'G'))"));
  q.Open();
  // With no weighing found, max is null and no row comes back; the load then gets an empty box and
  // id 0.
  const QString caixa = q.Eof() ? QString() : q.FieldByName(QStringLiteral("NUMERO_CAIXA")).AsString();
  const double id = q.Eof() ? 0 : q.FieldByName(QStringLiteral("ID_QUARTEIO")).AsFloat();
  CarregaEtiquetaEstorno(caixa, id);
  // Set only after the load, so a load that throws leaves it at zero.
  idQuarteio = id;
}

void TF_QuarteioDetalheEstorno::rdbEtiquetaClick() {
  edtEtiqueta->clear();
  // Clearing the text in code does not move the focus, so the exit handling is called by hand to
  // react to the empty label.
  edtEtiquetaExit();
  // Nothing is shown: the last weighing's id must not stay behind.
  idQuarteio = 0;
  SpeedButton2->setEnabled(false);
  // With the reader chosen, typing and searching are locked; otherwise both are opened for manual
  // entry.
  if (rdbEntradaLeitor->isChecked()) {
    TravaEdicao(edtEtiqueta, true, true);
    btnPesquisar->setEnabled(false);
  } else {
    TravaEdicao(edtEtiqueta, false, false);
    btnPesquisar->setEnabled(true);
  }
  edtEtiqueta->setFocus();
}

// Reopens the weighing screen's own query on idQuarteio, so the caller gets a borrowed reference
// and the screen sees the same rows. Tela() must not be null.
db::Query& TF_QuarteioDetalheEstorno::AbreUltimoPeso() {
  db::Query& q = *Tela()->Q_UltimoPeso;
  q.Close();
  q.ParamByName(QStringLiteral("ID_QUARTEIO")).setAsFloat(idQuarteio);
  q.Open();
  return q;
}

// Expects the query returned by AbreUltimoPeso, still open. If it has no row, a null id is bound
// rather than reading a field that has no record.
db::Query& TF_QuarteioDetalheEstorno::AbreVerificaEtiqueta(db::Query& ultimoPeso) {
  db::Query& q = *Tela()->Q_VerificaEtiqueta;
  q.Close();
  q.ParamByName(QStringLiteral("id_quarteio"))
      .setValue(ultimoPeso.Eof() ? rtl::Variant::null()
                                 : ultimoPeso.FieldByName(QStringLiteral("id_quarteio")).AsVariant());
  q.Open();
  return q;
}

// Turns weighing off on the screen for the reversal. FimEstorno must follow on failure as well, or
// Pesando stays false.
void TF_QuarteioDetalheEstorno::InicioEstorno() {
  Tela()->Estorno = true;
  Tela()->Pesando = false;
}

void TF_QuarteioDetalheEstorno::FimEstorno() {
  Tela()->Estorno = false;
  Tela()->Pesando = true;
}

// Weighings of origin G are refused here, the same origin that the last-weighing search skips.
bool TF_QuarteioDetalheEstorno::RecusaGancheira(db::Query& verifica) {
  return verifica.FieldByName(QStringLiteral("origem_quarteio")).AsString() == QStringLiteral("G");
}

// A product moved without a stock box is reversed whatever its order.
bool TF_QuarteioDetalheEstorno::OutraOrdem(db::Query& verifica) const {
  // The state of the query is tested first, so the field is read only when there is a row. Without
  // one, the inherited order check decides.
  if (Q_Etiqueta->Active() && !Q_Etiqueta->Eof() &&
      Q_Etiqueta->FieldByName(QStringLiteral("FORMA_MOVIMENTACAO")).AsString() == QStringLiteral("S"))
    return false;
  return TF_PesagemDetalheEstorno::OutraOrdem(verifica);
}

QString TF_QuarteioDetalheEstorno::TextoOutraOrdem(int op, db::Query& verifica) const {
  return QStringLiteral("Não é possível estornar! Etiqueta não foi produzida na OP ") + QString::number(op) +
         QStringLiteral(", pertence a OP ") +
         verifica.FieldByName(QStringLiteral("ID_TABELA_PCP")).AsString() + QStringLiteral(" do dia ") +
         ui::displayText(verifica.FieldByName(QStringLiteral("DATA_PRODUCAO")));
}

void TF_QuarteioDetalheEstorno::AtualizaTela() { Tela()->Atualiza_Grids(); }
