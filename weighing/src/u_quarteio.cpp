/*
 * The quartering weighing screen, built on TF_EntradaPesagem. It supplies the parts that differ
 * from the base: the SQL for the day's totals, the company, the search for the line's active order
 * and the weighing screen to open. It also adds a button that opens the GRF dialog for the
 * quartering layout. Q_Parametros is shared with the base and provides that layout to both AbreGrf
 * and the button.
 */
#include "weighing/u_quarteio.h"

#include "db/database.h"
#include "frame/u_kovar.h"
#include "frame/u_mensagem_padrao.h"
#include "peripherals/u_impressaoetiquetainternagrf.h"
#include "ui/guard.h"
#include "weighing/u_telapesagem.h"

TF_Quarteio* F_Quarteio = nullptr;

TF_Quarteio::TF_Quarteio(QWidget* owner) : TF_EntradaPesagem(owner, false) {
  setObjectName(QStringLiteral("F_Quarteio"));
  setWindowTitle(QStringLiteral("Pesagem do Quarteio"));
  B_CarregarGRF =
      barra_.botao(QStringLiteral("B_CarregarGRF"), QStringLiteral("&Carregar GRF"), QString(), B_Sair);
  // qGrf_ owns the query; Q_Grf is only a borrowed pointer to it.
  qGrf_ = std::make_unique<db::Query>(BancoDaBiblioteca());
  Q_Grf = qGrf_.get();
  Q_Grf->setSQL(
      QStringLiteral("SELECT lg.id_layout_exp, lg.id_pacote_grf, pg.descricao\n"
                     "  FROM kovar_ven.layout_exp_grf lg\n"
                     "  JOIN kovar_pcp.pacote_grf pg ON pg.id_pacote_grf = lg.id_pacote_grf\n"
                     " WHERE lg.id_layout_exp = :ID_LAYOUT_EXP"));
  // Runs in this constructor because virtual calls now reach this class's overrides, which they
  // would not do during the base constructor.
  MontaQueries();
  ui::on(B_CarregarGRF, &QToolButton::clicked, this, [this] { B_CarregarGRFClick(B_CarregarGRF); });
}

TF_Quarteio::~TF_Quarteio() = default;

QString TF_Quarteio::TextoSemOrdem(const QString& idLinha, const QString& descricaoLinha) {
  return QStringLiteral(
             "Não é possível iniciar a pesagem! \nNão existe Ordem de Produção Tendal ativa  para a linha ") +
         idLinha + QStringLiteral(" - ") + descricaoLinha + QStringLiteral(" !");
}

// The day's quartering weighings of the line per product; a piece without a
// box counts one.
QString TF_Quarteio::SqlQuarteio() const {
  // The stored peso is net, so gross adds the tare: peso 20 and tara 2 show as 22 and 20. Reversed
  // weighings are left out. The movement date is truncated to the day, so the bound date must
  // carry no time of day.
  return QStringLiteral(
      "SELECT p.codigo_produto \"Produto\", p.descricao \"Descrição\",\n"
      "       sum(nvl(le.quantidade, 1)) \"Qtde. Peças\",\n"
      "       sum(q.peso + q.tara) \"Peso Bruto\", sum(q.peso) \"Peso Líquido\"\n"
      "  FROM kovar_pcp.quarteio q\n"
      "  JOIN kovar_ven.produto p ON p.sequencial_produto = q.sequencial_produto\n"
      "  JOIN kovar_mat.almoxarifado a ON a.codigo_almoxarifado = q.codigo_almoxarifado\n"
      "  LEFT JOIN kovar_pcp.lote_entrada le ON le.id_lote_entrada = q.id_lote_entrada\n"
      " WHERE q.origem = 'Q'\n"
      "   AND q.data_estorno IS NULL\n"
      "   AND a.codigo_empresa = :codigo_empresa\n"
      "   AND q.id_linha_producao = :id_linha_producao\n"
      "   AND trunc(q.data_movimentacao) = :Data_Movimentacao\n"
      " GROUP BY p.codigo_produto, p.descricao\n"
      "/* Clausula ORDER BY */\n"
      " ORDER BY p.descricao");
}

rtl::Variant TF_Quarteio::EmpresaParametrosShow() { return EmpresaAtual(); }

// Q_Parametros must already be open. Without a parameter row the layout is bound as null, and
// since a comparison with null is never true, the query opens empty.
void TF_Quarteio::AbreGrf() {
  Q_Grf->Close();
  Q_Grf->ParamByName(QStringLiteral("ID_LAYOUT_EXP"))
      .setValue(Q_Parametros->IsEmpty()
                    ? rtl::Variant::null()
                    : Q_Parametros->FieldByName(QStringLiteral("LAYOUT_QUARTEIO")).AsVariant());
  Q_Grf->Open();
}

// An order counts as active when it has an hours record in situation A with no end date. The query
// goes to CopiaOrdem with its parameter set but not opened here. If that finds nothing to copy,
// the operator is told which line lacks an order and the result is false.
bool TF_Quarteio::BuscaOrdemAtiva() {
  db::Query q(BancoDaBiblioteca());
  q.setSQL(
      QStringLiteral("SELECT DISTINCT t.id_tabela_pcp, t.id_familia, f.descricao, f.codigo_familia,\n") +
      SqlGrupos() +
      QStringLiteral("\n  FROM kovar_pcp.tabela_pcp t\n"
                     "  JOIN kovar_pcp.historico_horas_tabela_pcp h ON h.id_tabela_pcp = t.id_tabela_pcp\n"
                     "  JOIN kovar_pcp.familia f ON f.id_familia = t.id_familia\n"
                     " WHERE t.origem = 'T'\n"
                     "   AND t.id_linha_producao = :id_linha_producao\n"
                     "   AND h.situacao = 'A'\n"
                     "   AND h.data_fim IS NULL"));
  const rtl::Variant linha = Linha(QStringLiteral("ID_LINHA_PRODUCAO"));
  q.ParamByName(QStringLiteral("id_linha_producao")).setValue(linha);
  if (CopiaOrdem(q)) return true;
  MostrarMensagemPadrao(TextoSemOrdem(linha.toString(), Linha(QStringLiteral("DESCRICAO")).toString()), 27,
                        true);
  return false;
}

void TF_Quarteio::AbrePesagem() { AbreTelaPesagem(TelaPesagem::Quarteio, this, ativa); }

void TF_Quarteio::B_CarregarGRFClick(QObject*) {
  // The parameters are read again so that the dialog gets the current layout. List 99 is emptied
  // before the insert so that it holds this layout alone, and it is filled before the dialog is
  // created.
  AbreParametros(EmpresaAtual());
  LimpaClausulaIn(99);
  InsereClausulaIn(99, Q_Parametros->FieldByName(QStringLiteral("LAYOUT_QUARTEIO")).AsVariant());
  std::unique_ptr<TF_ImpressaoEtiquetaInternaGRF> dialogo(ui::create<TF_ImpressaoEtiquetaInternaGRF>(this));
  // The global points to the dialog only while it is open. It is reset before the unique_ptr
  // destroys the dialog on return, so it does not dangle.
  F_ImpressaoEtiquetaInternaGRF = dialogo.get();
  dialogo->ShowModal();
  F_ImpressaoEtiquetaInternaGRF = nullptr;
}
