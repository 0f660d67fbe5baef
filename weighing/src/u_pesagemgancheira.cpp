/*
 * Runs the entry window for gancheira weighing: it finds the line's active production order, opens
 * the matching weighing screen and supplies the SQL that totals the day's weighings. The line's
 * TIPO_PROCESSO decides both the kind of order sought by BuscaOrdemAtiva and the screen opened by
 * AbrePesagem, so the two must test it alike. Layout ids reach the GRF queries through rows in
 * CLAUSULA_IN, filled under a key before the query or dialog that needs them is opened. Two
 * buttons add pallet assembly and the loading of GRF files.
 */
#include "weighing/u_pesagemgancheira.h"

#include "db/database.h"
#include "frame/u_kovar.h"
#include "frame/u_mensagem_padrao.h"
#include "peripherals/u_impressaoetiquetainternagrf.h"
#include "ui/guard.h"
#include "weighing/u_consultaregras.h"
#include "weighing/u_telapesagem.h"

TF_PesagemGancheira* F_PesagemGancheira = nullptr;

TF_PesagemGancheira::TF_PesagemGancheira(QWidget* owner) : TF_EntradaPesagem(owner, true) {
  setObjectName(QStringLiteral("F_PesagemGancheira"));
  setWindowTitle(QStringLiteral("Pesagem Gancheira"));
  btnMontarGancheira = barra_.botao(QStringLiteral("btnMontarGancheira"), QStringLiteral("&Montar Gancheira"),
                                    QString(), B_Sair);
  btnCarregarGRF =
      barra_.botao(QStringLiteral("btnCarregarGRF"), QStringLiteral("&Carregar GRF"), QString(), B_Sair);
  qGrf_ = std::make_unique<db::Query>(BancoDaBiblioteca());
  Q_GRF = qGrf_.get();
  // The layouts are not parameters of this query: it reads them from CLAUSULA_IN under key 33,
  // which AbreGrf fills. The key is written in both places and must be changed in both.
  Q_GRF->setSQL(
      QStringLiteral("SELECT lg.id_layout_exp, lg.id_pacote_grf, pg.descricao\n"
                     "  FROM kovar_ven.layout_exp_grf lg\n"
                     "  JOIN kovar_pcp.pacote_grf pg ON pg.id_pacote_grf = lg.id_pacote_grf\n"
                     " WHERE lg.id_layout_exp IN (SELECT NUMERO FROM KOVAR.CLAUSULA_IN WHERE CHAVE = 33)"));
  MontaQueries();
  ui::on(btnCarregarGRF, &QToolButton::clicked, this, [this] { btnCarregarGRFClick(btnCarregarGRF); });
  ui::on(btnMontarGancheira, &QToolButton::clicked, this,
         [this] { btnMontarGancheiraClick(btnMontarGancheira); });
}

TF_PesagemGancheira::~TF_PesagemGancheira() = default;

// With desossa false and line "7" the text names a "Tendal" order for "linha 7"; with desossa true
// it names "Desossa".
QString TF_PesagemGancheira::TextoSemOrdem(bool desossa, const QString& idLinha) {
  return QStringLiteral("Não é possível iniciar a pesagem! \nNão existe Ordem de Produção ") +
         (desossa ? QStringLiteral("Desossa") : QStringLiteral("Tendal")) +
         QStringLiteral(" ativa  para a linha ") + idLinha + QStringLiteral(" !");
}

QString TF_PesagemGancheira::TextoEnderecoBloqueado(const QString& motivo) {
  return QStringLiteral("Endereço não pode ser utilizado porque ele está bloqueado pelo Motivo: \"") +
         motivo + QStringLiteral("\" !");
}

// The day's rack and boning weighings of the line per order and product, in
// two parts: racks allocated on the date, and racks not yet allocated (or
// pieces without a rack) weighed on the date. A piece without a box counts
// nothing.
QString TF_PesagemGancheira::SqlQuarteio() const {
  // Shared by both halves of the UNION ALL, and ends inside the WHERE clause so that each half can
  // append its own date test. data_alocacao is either null or not, so a weighing falls in one half
  // only and is not summed twice. A piece weighed on the 5th whose rack is allocated on the 6th
  // counts on the 6th. A weighing without a lote_entrada row adds 0 pieces, but its weights still
  // enter the sums.
  const QString parte = QStringLiteral(
      "  SELECT le.id_tabela_pcp op, p.codigo_produto, p.descricao, nvl(le.quantidade, 0) pecas,\n"
      "         q.peso + q.tara bruto, q.peso liquido\n"
      "    FROM kovar_pcp.quarteio q\n"
      "    JOIN kovar_ven.produto p ON p.sequencial_produto = q.sequencial_produto\n"
      "    JOIN kovar_mat.almoxarifado a ON a.codigo_almoxarifado = q.codigo_almoxarifado\n"
      "    LEFT JOIN kovar_pcp.lote_entrada le ON le.id_lote_entrada = q.id_lote_entrada\n"
      "    LEFT JOIN kovar_pcp.pallet pa ON pa.id_pallet = q.id_pallet\n"
      "   WHERE q.origem IN ('G', 'C')\n"
      "     AND q.data_estorno IS NULL\n"
      "     AND a.codigo_empresa = :codigo_empresa\n"
      "     AND q.id_linha_producao = :id_linha_producao\n");
  return QStringLiteral(
             "SELECT x.op \"OP\", x.codigo_produto \"Produto\", x.descricao \"Descrição\",\n"
             "       sum(x.pecas) \"Qtde. Peças\", sum(x.bruto) \"Peso Bruto\", sum(x.liquido) \"Peso "
             "Líquido\"\n"
             "  FROM (\n") +
         parte +
         QStringLiteral(
             "     AND pa.data_alocacao IS NOT NULL\n"
             "     AND trunc(pa.data_alocacao) = :Data_Movimentacao\n"
             "  UNION ALL\n") +
         parte +
         QStringLiteral(
             "     AND pa.data_alocacao IS NULL\n"
             "     AND trunc(q.data_movimentacao) = :Data_Movimentacao\n"
             "  ) x\n"
             " GROUP BY x.op, x.codigo_produto, x.descricao\n"
             "/* Clausula ORDER BY */\n"
             " ORDER BY x.op, x.descricao");
}

rtl::Variant TF_PesagemGancheira::EmpresaParametrosShow() { return Linha(QStringLiteral("CODIGO_EMPRESA")); }

// Q_Parametros must already hold the company's row, since both layouts come from it. The old rows
// of key 33 are removed before the new ones go in; otherwise layouts from an earlier call would
// still match. Q_GRF is opened last so that it sees the new pair.
void TF_PesagemGancheira::AbreGrf() {
  Q_GRF->Close();
  LimpaClausulaIn(33);
  InsereClausulaIn(33, Q_Parametros->FieldByName(QStringLiteral("LAYOUT_QUARTEIO")).AsVariant());
  InsereClausulaIn(33, Q_Parametros->FieldByName(QStringLiteral("LAYOUT_GANCHEIRA")).AsVariant());
  Q_GRF->Open();
}

// Looks for an open, uncancelled order of the line that has a running hours record, lowest
// prioridade first. Returns true when CopiaOrdem accepts the result; otherwise it tells the user
// which kind of order is lacking on which line and returns false.
bool TF_PesagemGancheira::BuscaOrdemAtiva() {
  const bool tendal = Linha(QStringLiteral("TIPO_PROCESSO")).toString() == QStringLiteral("T");
  db::Query q(BancoDaBiblioteca());
  q.setSQL(
      QStringLiteral("SELECT t.id_tabela_pcp, t.id_familia, f.descricao, f.codigo_familia,\n") + SqlGrupos() +
      QStringLiteral(",\n       t.prioridade\n"
                     "  FROM kovar_pcp.tabela_pcp t\n"
                     "  JOIN kovar_pcp.historico_horas_tabela_pcp h ON h.id_tabela_pcp = t.id_tabela_pcp\n"
                     "  JOIN kovar_pcp.familia f ON f.id_familia = t.id_familia\n"
                     " WHERE t.origem = :origem\n"
                     "   AND t.id_linha_producao = :id_linha_producao\n"
                     "   AND t.situacao <> 'C'\n"
                     "   AND t.data_encerramento IS NULL\n"
                     "   AND t.codigo_empresa = :codigo_empresa\n"
                     "   AND h.situacao = 'A'\n"
                     "   AND h.data_fim IS NULL\n"
                     "   AND (:id_tabela_pcp = 0 OR t.id_tabela_pcp = :id_tabela_pcp)\n"
                     " ORDER BY t.prioridade"));
  // Any process type other than "T" is searched as origin "P", and the message below then speaks
  // of a Desossa order.
  q.ParamByName(QStringLiteral("origem")).setAsString(tendal ? QStringLiteral("T") : QStringLiteral("P"));
  q.ParamByName(QStringLiteral("id_linha_producao")).setValue(Linha(QStringLiteral("ID_LINHA_PRODUCAO")));
  q.ParamByName(QStringLiteral("codigo_empresa")).setValue(Linha(QStringLiteral("CODIGO_EMPRESA")));
  // Zero switches off the order filter in the SQL (:id_tabela_pcp = 0 OR ...), so every order of
  // the line is a candidate.
  q.ParamByName(QStringLiteral("id_tabela_pcp")).setAsInteger(0);
  if (CopiaOrdem(q)) return true;
  MostrarMensagemPadrao(TextoSemOrdem(!tendal, Linha(QStringLiteral("ID_LINHA_PRODUCAO")).toString()), 27,
                        true);
  return false;
}

void TF_PesagemGancheira::AbrePesagem() {
  // A line without an active order opens nothing.
  if (id_tabela_pcp <= 0) return;
  // "T" opens the Gancheira screen and every other type the CorteMenor screen, the same split that
  // BuscaOrdemAtiva uses for the order's origin.
  const bool tendal = Linha(QStringLiteral("TIPO_PROCESSO")).toString() == QStringLiteral("T");
  AbreTelaPesagem(tendal ? TelaPesagem::Gancheira : TelaPesagem::CorteMenor, this, ativa);
}

void TF_PesagemGancheira::btnMontarGancheiraClick(QObject*) {
  // There is no return after the refusal: only an exception from RecusaSemData keeps the pallet
  // assembly below from opening without a date.
  if (edtDataMovimento->IsEmpty()) RecusaSemData(QStringLiteral("Não é possível Montar Gancheira! "));
  AbreMontagemPallet(this);
}

void TF_PesagemGancheira::btnCarregarGRFClick(QObject*) {
  // Must come first, because the two layouts inserted below are read from Q_Parametros.
  AbreParametros(Linha(QStringLiteral("CODIGO_EMPRESA")));
  // Created without an owner, so the unique_ptr deletes the dialog when this method returns. The
  // global pointer is set before ShowModal so that it is valid while the dialog runs.
  std::unique_ptr<TF_ImpressaoEtiquetaInternaGRF> dialogo(
      ui::create<TF_ImpressaoEtiquetaInternaGRF>(nullptr));
  F_ImpressaoEtiquetaInternaGRF = dialogo.get();
  // Key 99 keeps this list apart from key 33, so filling it does not disturb the rows Q_GRF
  // depends on.
  LimpaClausulaIn(99);
  InsereClausulaIn(99, Q_Parametros->FieldByName(QStringLiteral("LAYOUT_QUARTEIO")).AsVariant());
  InsereClausulaIn(99, Q_Parametros->FieldByName(QStringLiteral("LAYOUT_GANCHEIRA")).AsVariant());
  dialogo->ShowModal();
}

// Despite its name, true means that the address may be used; false means that it is blocked and
// the user has been told why.
bool TF_PesagemGancheira::F_ValidaEnderecamentoBloqueado(double P_id_endereco_almoxarifado) {
  return EnderecoDesbloqueado(P_id_endereco_almoxarifado);
}

bool TF_PesagemGancheira::EnderecoDesbloqueado(double P_id_endereco_almoxarifado) {
  // The result tests false when the address has no block. Otherwise it holds the reason, which is
  // quoted in the message.
  const auto motivo = weighing::MotivoBloqueioEndereco(BancoDaBiblioteca(), P_id_endereco_almoxarifado);
  if (!motivo) return true;
  MostrarMensagemPadrao(TextoEnderecoBloqueado(*motivo), 20, true);
  return false;
}
