/*
 * Supplies the SQL behind a label-printing screen on a production floor: product details,
 * production orders, lots, shelves, printed totals and production balance. Much of it comes in
 * pairs, one function returning the statement text and a companion filling its named parameters,
 * so a parameter renamed in one must be renamed in the other. The remaining functions build a
 * query on the given database, and most of these run it at once and return a small result or
 * change the order's state. Process, item and product codes carry special values (empty, zero or
 * negative) that switch filters off or select rows without a process, and the meaning differs from
 * query to query. The SQL is PostgreSQL with Oracle-style functions such as NVL, which replaces a
 * NULL by its second argument.
 */
#include "labelling/u_impressaoetiquetas_consultas.h"

#include "db/database.h"
#include "frame/u_consulta.h"
#include "rtl/format.h"

namespace labelling {

using frame::BindCodigo;
using frame::Consulta;

namespace {

// Turns an id into the text that SqlPesquisaProduto splices into its statement, which has no
// parameters to bind.
QString Numero(double v) { return rtl::FloatToStr(v); }

// Whether a production-hours controlled order may be produced now: the
// company's switch off, or the order started and running or resumed.
const char* kControleProducao =
    "(COALESCE(PA.UTILIZA_CONTROLE_PRODUCAO, 0) = 0\n"
    "       OR (PA.UTILIZA_CONTROLE_PRODUCAO = 1\n"
    "           AND PKG_HISTORICO_HORAS_TABELA_PCP.SITUACAO_TABELA_PCP(T.ID_TABELA_PCP) = 'Iniciada'\n"
    "           AND PKG_HISTORICO_HORAS_TABELA_PCP.SITUACAO_HISTORICO(T.ID_TABELA_PCP) IN ('S', 'A')))";

}  // namespace

// --- product

QString SqlDetalhesProduto() {
  // The order sits in a derived table with its filters inside, so the LEFT JOIN keeps the product
  // when no order item matches; the OP columns are then NULL and the origin comes from the product
  // line. QUANTIDADE_PRODUZIR includes the tolerance: 200 with 5 percent gives 210. LIMITE_PESO
  // tests its cases in order. For a gross weight of 20, origin 'T' gives 20 - 18 = 2, an order
  // item gives its own minimum or, with a 10 percent variation, 18, and anything else gives 20 -
  // 14 = 6. A zero gross weight gives 0.
  return QStringLiteral(
      "SELECT DISTINCT P.SEQUENCIAL_PRODUTO, P.CODIGO_PRODUTO, P.DESCRICAO, P.CODIGO_BARRA, P.ID_EMBALAGEM,\n"
      "       P.PERMITE_PESO_PADRAO, P.TIPO_PESO_PADRAO, P.ESPECIE_VOLUME, P.TIPO_CLASSIFICACAO,\n"
      "       P.UTILIZA_GANCHEIRA, P.TARA_GANCHEIRA, P.TARA_CARRETILHA, P.VALIDA_PRODUCAO_PESO_PADRAO,\n"
      "       P.VARIACAO_PESO_PADRAO_MINIMO, P.VARIACAO_PESO_PADRAO_MAXIMO,\n"
      "       NVL(P.QUANTIDADE_EMBALAGEM, 0) QUANTIDADE_EMBALAGEM,\n"
      "       NVL(P.EMBALAGEM_INDIVIDUAL, 0) EMBALAGEM_INDIVIDUAL,\n"
      "       NVL(P.EMBALAGEM_COLETIVA, 0) EMBALAGEM_COLETIVA,\n"
      "       NVL(P.PESO_LIQUIDO, 0) PESO_LIQUIDO,\n"
      "       NVL(P.PESO_BRUTO, 0) PESO_BRUTO,\n"
      "       M.ID_LAYOUT_EXP, LE.ATIVO, NVL(OP.ID_IDIOMA, LE.ID_IDIOMA) ID_IDIOMA, L.ORIGEM,\n"
      "       OP.ID_TABELA_PCP, OP.ID_ITEM_TABELA_PCP, OP.DATA_PRODUCAO, OP.OPERACAO, OP.ID_PARAMETRO_LOTE,\n"
      "       OP.DATA_ETIQUETA, OP.TARA_EMBALAGEM TARA_EMBALAGEM_ORDEM, OP.DATA_ABATE, "
      "OP.DIAS_CONGELAMENTO,\n"
      "       OP.SEXO, OP.NUMERO_LOTE, OP.OPERACAO_LOTE, OP.ID_ORDEM_VENDA,\n"
      "       NVL(OP.QTD_MINIMA_PECAS, 0) QTD_MINIMA_PECAS, NVL(OP.QTD_MAXIMA_PECAS, 0) QTD_MAXIMA_PECAS,\n"
      "       NVL(OP.LIMITE_MINIMO_PESO, 0) LIMITE_MINIMO_PESO, NVL(OP.LIMITE_MAXIMO_PESO, 0) "
      "LIMITE_MAXIMO_PESO,\n"
      "       NVL(OP.TARA_ORDEM_PRODUCAO, 0) TARA_ORDEM_PRODUCAO,\n"
      "       OP.QUANTIDADE_PRODUZIR + OP.QUANTIDADE_PRODUZIR * NVL(OP.TOLERANCIA, 0) / 100 "
      "QUANTIDADE_PRODUZIR,\n"
      "       NVL(OP.DIAS_VALIDADE, P.DIAS_VALIDADE) DIAS_VALIDADE,\n"
      "       NVL(OP.TIPO_UNIDADE_MEDIDA, 'U') TIPO_UNIDADE_MEDIDA,\n"
      "       CASE WHEN NVL(P.CALCULA_VALIDADE_SOBRE, 'E') = 'E'\n"
      "            THEN OP.DATA_ETIQUETA + NVL(OP.DIAS_VALIDADE, P.DIAS_VALIDADE) * INTERVAL '1 day'\n"
      "            ELSE OP.DATA_ABATE + NVL(OP.DIAS_VALIDADE, P.DIAS_VALIDADE) * INTERVAL '1 day' END "
      "DATA_VALIDADE,\n"
      "       NVL(OP.IMPRIME_VALIDADE, 1) IMPRIME_VALIDADE,\n"
      "       CASE WHEN NVL(P.PESO_BRUTO, 0) = 0 THEN "
      "0\n"
      "            WHEN L.ORIGEM = 'T'\n"
      "            THEN NVL(P.PESO_BRUTO, 0)\n"
      "                 - NVL(P.PESO_BRUTO, 0) * 0.9\n"
      "            WHEN OP.ID_ITEM_TABELA_PCP IS NOT NULL\n"
      "            THEN NVL(OP.LIMITE_MINIMO_PESO,\n"
      "                     NVL(P.PESO_BRUTO, 0)\n"
      "                     - NVL(P.PESO_BRUTO, 0)\n"
      "                       * NVL(OP.PERCENTUAL_VARIACAO_EMBALAGEM, 0) / 100)\n"
      "            ELSE NVL(P.PESO_BRUTO, 0)\n"
      "                 - NVL(P.PESO_BRUTO, 0) * 0.7 END "
      "LIMITE_PESO,\n"
      "       NVL(OP.LOTE_ABATE_ETIQUETA, 0) LOTE_ABATE_ETIQUETA,\n"
      "       CASE WHEN OP.OPERACAO = 'P' AND (P.EXIGE_ETIQUETA_INTERNA = 1 OR OP.EXIGE_ETIQUETA_DESTINO = "
      "1)\n"
      "            THEN 1 ELSE 0 END EXIGE_ETIQUETA_INTERNA,\n"
      "       (SELECT NVL(MAX(NVL(R.RETORNO_MP_ETIQUETA_POR_PECA, 0)), 0)\n"
      "          FROM KOVAR_PCP.PARAMETROS_PRODUTO_RETORNO R, KOVAR_PCP.PARAMETROS PR\n"
      "         WHERE PR.ID_PARAMETROS = R.ID_PARAMETROS\n"
      "           AND PR.CODIGO_EMPRESA = OP.CODIGO_EMPRESA\n"
      "           AND R.SEQUENCIAL_PRODUTO = P.SEQUENCIAL_PRODUTO) RETORNO_MP_ETIQUETA_POR_PECA\n"
      "  FROM KOVAR_VEN.PRODUTO P\n"
      "  LEFT JOIN KOVAR_VEN.LINHA L ON L.ID_LINHA = P.ID_LINHA\n"
      "  LEFT JOIN KOVAR_MAT.MATERIAL M ON M.CODIGO_MATERIAL = P.CODIGO_MATERIAL\n"
      "  LEFT JOIN KOVAR_VEN.LAYOUT_EXP LE ON LE.ID_LAYOUT_EXP = M.ID_LAYOUT_EXP\n"
      "  LEFT JOIN (SELECT I.ID_TABELA_PCP, I.ID_ITEM_TABELA_PCP, I.SEQUENCIAL_PRODUTO, I.ID_IDIOMA,\n"
      "                    I.DATA_PRODUCAO, T.OPERACAO, T.ORIGEM ORIGEM_ORDEM, T.CODIGO_EMPRESA,\n"
      "                    I.ID_PARAMETRO_LOTE, I.DATA_ETIQUETA, I.TARA_EMBALAGEM, I.DATA_ABATE,\n"
      "                    I.DIAS_CONGELAMENTO, I.SEXO, PL.NUMERO_LOTE, PL.OPERACAO OPERACAO_LOTE,\n"
      "                    NVL(T.ID_ORDEM_VENDA, I.ID_ORDEM_VENDA) ID_ORDEM_VENDA, I.QTD_MINIMA_PECAS,\n"
      "                    I.QTD_MAXIMA_PECAS, I.LIMITE_MINIMO_PESO, I.LIMITE_MAXIMO_PESO, "
      "I.TARA_ORDEM_PRODUCAO,\n"
      "                    I.QUANTIDADE_PRODUZIR, I.TOLERANCIA, I.DIAS_VALIDADE, I.TIPO_UNIDADE_MEDIDA,\n"
      "                    I.IMPRIME_VALIDADE, I.PERCENTUAL_VARIACAO_EMBALAGEM, T.LOTE_ABATE_ETIQUETA,\n"
      "                    DA.EXIGE_ETIQUETA_INTERNA EXIGE_ETIQUETA_DESTINO\n"
      "               FROM KOVAR_PCP.ITEM_TABELA_PCP I\n"
      "               LEFT JOIN KOVAR_PCP.TABELA_PCP T ON T.ID_TABELA_PCP = I.ID_TABELA_PCP\n"
      "               LEFT JOIN KOVAR_PCP.PARAMETRO_LOTE PL ON PL.ID_PARAMETRO_LOTE = I.ID_PARAMETRO_LOTE\n"
      "               LEFT JOIN KOVAR_VEN.ORDEM_VENDA OV ON OV.ID_ORDEM_VENDA = NVL(T.ID_ORDEM_VENDA, "
      "I.ID_ORDEM_VENDA)\n"
      "               LEFT JOIN KOVAR_PEC.DESTINO_ABATE DA ON DA.ID_DESTINO_ABATE = OV.ID_DESTINO_ABATE\n"
      "              WHERE T.ID_TABELA_PCP = :ordem_producao\n"
      "                AND I.ID_ITEM_TABELA_PCP = :id_item_tabela_pcp) OP\n"
      "    ON OP.SEQUENCIAL_PRODUTO = P.SEQUENCIAL_PRODUTO\n"
      " WHERE P.CODIGO_PRODUTO = :codigo_produto\n"
      "   AND NVL(OP.ORIGEM_ORDEM, L.ORIGEM) = :origem");
}

// Fills the parameters of SqlDetalhesProduto. The order and item only decide whether order data is
// joined, while the product code and origin decide whether a row comes back.
void LigaDetalhesProduto(db::Query& q, double ordemProducao, const rtl::Variant& idItemTabelaPcp,
                         const QString& codigoProduto, const QString& origem) {
  q.ParamByName(QStringLiteral("ordem_producao")).setAsFloat(ordemProducao);
  // An empty or blank item is bound as NULL. An equality with NULL is never true in SQL, so the
  // derived order table comes out empty and the product is returned with its own defaults, even if
  // ordemProducao names a real order.
  if (idItemTabelaPcp.isEmpty() || idItemTabelaPcp.toString().trimmed().isEmpty())
    q.ParamByName(QStringLiteral("id_item_tabela_pcp")).clear();
  else
    BindCodigo(q.ParamByName(QStringLiteral("id_item_tabela_pcp")), idItemTabelaPcp.toString());
  BindCodigo(q.ParamByName(QStringLiteral("codigo_produto")), codigoProduto);
  // Compared with the order's origin when an order was joined, and otherwise with the origin of
  // the product's line.
  q.ParamByName(QStringLiteral("origem")).setAsString(origem);
}

// The inner join to PRODUTO_EAN means that existe is true only for a product with at least one EAN
// row; a registered product without one reads as not existing. With several EAN rows the first is
// enough, since the selected columns come from the product itself.
ProdutoEan LeProdutoEan(db::Database& banco, const QString& codigoProduto) {
  Consulta c(banco, QStringLiteral("SELECT P.CODIGO_PRODUTO, P.UTILIZA_PRE_PESAGEM\n"
                                   "  FROM KOVAR_VEN.PRODUTO P, KOVAR_VEN.PRODUTO_EAN PE\n"
                                   " WHERE PE.SEQUENCIAL_PRODUTO = P.SEQUENCIAL_PRODUTO\n"
                                   "   AND P.CODIGO_PRODUTO = :codigo_produto"));
  BindCodigo(c[QStringLiteral("codigo_produto")], codigoProduto);
  c.q.Open();
  ProdutoEan r;
  r.existe = !c.q.Eof();
  // Testing existe first keeps the field from being read when the result has no row.
  r.utilizaPrePesagem = r.existe && c.numero("UTILIZA_PRE_PESAGEM") == 1;
  return r;
}

// The newest entry in the block history decides, so a product blocked with 'B' and later given an
// entry of another type counts as free. Undated entries sort last, and the higher id wins between
// equal dates. A product with no history is not blocked. SqlPesquisaProduto applies the same rule
// inside its own statement, so a change here belongs there too.
bool ProdutoBloqueado(db::Database& banco, const QString& codigoProduto) {
  Consulta c(banco, QStringLiteral(
                        "SELECT H.TIPO\n"
                        "  FROM KOVAR_VEN.PRODUTO P, KOVAR_MAT.HISTORICO_BLOQUEIO_MATERIAL H\n"
                        " WHERE H.CODIGO_MATERIAL = P.CODIGO_MATERIAL\n"
                        "   AND P.CODIGO_PRODUTO = :codigo_produto\n"
                        " ORDER BY H.DATA_BLOQUEIO DESC NULLS LAST, H.ID_HISTORICO_BLOQUEIO_MATERIAL DESC\n"
                        " LIMIT 1"));
  BindCodigo(c[QStringLiteral("codigo_produto")], codigoProduto);
  c.q.Open();
  return !c.q.Eof() && c.texto("TIPO") == QLatin1String("B");
}

// Reads the rule from the destination of the sales order when one is given, and otherwise from the
// domestic destination of type 'D' with the lowest id. A given order without a destination does
// not fall back to the domestic one: the inner join yields no row.
RegraDestino LeRegraDestino(db::Database& banco, const rtl::Variant& idOrdemVenda) {
  const bool daOrdem = !idOrdemVenda.isEmpty();
  Consulta c(banco, daOrdem ? QStringLiteral("SELECT D.UTILIZA_CONTROLE_PECA, D.DATA_PRODUCAO_DATA_ABATE\n"
                                             "  FROM KOVAR_VEN.ORDEM_VENDA OV, KOVAR_PEC.DESTINO_ABATE D\n"
                                             " WHERE D.ID_DESTINO_ABATE = OV.ID_DESTINO_ABATE\n"
                                             "   AND OV.ID_ORDEM_VENDA = :id_ordem_venda")
                            : QStringLiteral("SELECT D.UTILIZA_CONTROLE_PECA, D.DATA_PRODUCAO_DATA_ABATE\n"
                                             "  FROM KOVAR_PEC.DESTINO_ABATE D\n"
                                             " WHERE D.MERCADO_INTERNO = 1 AND D.TIPO_DESTINO = 'D'\n"
                                             " ORDER BY D.ID_DESTINO_ABATE"));
  // Only the sales-order statement contains this parameter, so it is bound under the same
  // condition that chose the text.
  if (daOrdem) c[QStringLiteral("id_ordem_venda")].setAsFloat(idOrdemVenda.toDouble());
  c.q.Open();
  RegraDestino r;
  // With no row the result goes back as constructed, and encontrado is set only past this point,
  // so callers can tell a missing destination from one with both switches off.
  if (c.q.Eof()) return r;
  r.encontrado = true;
  r.utilizaControlePeca = c.numero("UTILIZA_CONTROLE_PECA") == 1;
  r.dataProducaoDataAbate = c.numero("DATA_PRODUCAO_DATA_ABATE") == 1;
  return r;
}

// Builds the product search list from two sources: the order set as current in the company's
// PARAMETROS row, and the open orders of the given production line. The ids are written into the
// text, so the statement can be opened without binding anything.
QString SqlPesquisaProduto(double codigoEmpresa, double idLinhaProducao, double idProcesso) {
  const QString empresa = Numero(codigoEmpresa);
  const QString linha = Numero(idLinhaProducao);
  // A negative process leaves the filter out altogether. Zero is a real filter here: through NVL
  // it selects the items that have no process.
  const QString processo =
      idProcesso < 0 ? QString()
                     : QStringLiteral("   AND NVL(I.ID_PROCESSO, 0) = ") + Numero(idProcesso) + u'\n';
  // Takes the newest history entry, as ProdutoBloqueado does. A product without history is read as
  // 'D' and stays in the list; without the NVL the comparison would be NULL and the product would
  // drop out.
  const QString bloqueio = QStringLiteral(
      "   AND NVL((SELECT H.TIPO FROM KOVAR_MAT.HISTORICO_BLOQUEIO_MATERIAL H\n"
      "             WHERE H.CODIGO_MATERIAL = P.CODIGO_MATERIAL\n"
      "             ORDER BY H.DATA_BLOQUEIO DESC NULLS LAST, H.ID_HISTORICO_BLOQUEIO_MATERIAL DESC LIMIT "
      "1), 'D')"
      " <> 'B'\n");
  // The part shared by both sources: active items of active orders, with one row per EAN of the
  // company. The company appears twice because the barcode and the parameters are each restricted
  // to it. Products without an EAN for that company are not listed.
  const QString colunas =
      QStringLiteral(
          "SELECT P.CODIGO_PRODUTO \"Código\", P.DESCRICAO \"Descrição\", PE.CODIGO_EAN \"Código de "
          "Barra\",\n"
          "       I.PRIORIDADE_PRODUCAO \"Prioridade Produção\"\n"
          "  FROM KOVAR_PCP.TABELA_PCP T, KOVAR_PCP.ITEM_TABELA_PCP I, KOVAR_VEN.PRODUTO P,\n"
          "       KOVAR_VEN.PRODUTO_EAN PE, KOVAR_PCP.PARAMETROS PA\n"
          " WHERE I.ID_TABELA_PCP = T.ID_TABELA_PCP\n"
          "   AND P.SEQUENCIAL_PRODUTO = I.SEQUENCIAL_PRODUTO\n"
          "   AND PE.SEQUENCIAL_PRODUTO = P.SEQUENCIAL_PRODUTO\n"
          "   AND PE.CODIGO_EMPRESA = ") +
      empresa +
      QStringLiteral(
          "\n"
          "   AND PA.CODIGO_EMPRESA = ") +
      empresa +
      QStringLiteral(
          "\n"
          "   AND I.SITUACAO = 'A' AND I.SITUACAO NOT IN ('C', 'P')\n"
          "   AND T.SITUACAO = 'A'\n");
  // First source: the order that PARAMETROS points to, whatever line it belongs to. When
  // production control is on, the order must also be 'Iniciada'.
  const QString padrao =
      colunas + QStringLiteral("   AND T.ID_TABELA_PCP = PA.ID_TABELA_PCP\n") + processo + bloqueio +
      QStringLiteral(
          "   AND (PA.UTILIZA_CONTROLE_PRODUCAO = 0\n"
          "        OR (PA.UTILIZA_CONTROLE_PRODUCAO = 1\n"
          "            AND PKG_HISTORICO_HORAS_TABELA_PCP.SITUACAO_TABELA_PCP(T.ID_TABELA_PCP) "
          "= 'Iniciada'))\n");
  // Second source: orders of the chosen line. The last condition stands outside the OR, so the
  // history must be 'A' or 'S' even for a company with production control off.
  const QString daLinha =
      colunas + QStringLiteral("   AND T.ID_LINHA_PRODUCAO = ") + linha + u'\n' + processo + bloqueio +
      QStringLiteral(
          "   AND (NVL(PA.UTILIZA_CONTROLE_PRODUCAO, 0) = 0\n"
          "        OR (PA.UTILIZA_CONTROLE_PRODUCAO = 1\n"
          "            AND PKG_HISTORICO_HORAS_TABELA_PCP.SITUACAO_TABELA_PCP(T.ID_TABELA_PCP) = "
          "'Iniciada'))\n"
          "   AND PKG_HISTORICO_HORAS_TABELA_PCP.SITUACAO_HISTORICO(T.ID_TABELA_PCP) IN ('A', 'S')\n");
  // UNION without ALL removes the repeated rows that appear when the current order also belongs to
  // the line. Sorting happens outside the union, so both sources are merged by production
  // priority.
  return QStringLiteral("SELECT * FROM (\n") + padrao + QStringLiteral(" UNION\n") + daLinha +
         QStringLiteral(") X ORDER BY \"Prioridade Produção\"");
}

QString SqlBuscaOP() {
  // Two branches of which :tipo lets only one return rows. For any type but 'OP', a NULL included,
  // the order's own uncancelled products for the process are listed. For 'OP', the item is
  // followed through its production output and weighing back to the order that supplied it, and
  // the oldest output wins. POSSUI_PROCESSO_AGRUPADO counts the line's processes sharing the
  // item's AGRUPAR value, itself included: two processes in one group give 2. The second branch is
  // wrapped in X so that its ORDER BY and LIMIT do not apply to the whole union.
  return QStringLiteral(
      "SELECT P.CODIGO_PRODUTO, I.ID_PROCESSO, T.ID_TABELA_PCP, 0 POSSUI_PROCESSO_AGRUPADO\n"
      "  FROM KOVAR_PCP.TABELA_PCP T, KOVAR_PCP.ITEM_TABELA_PCP I, KOVAR_VEN.PRODUTO P\n"
      " WHERE I.ID_TABELA_PCP = T.ID_TABELA_PCP\n"
      "   AND P.SEQUENCIAL_PRODUTO = I.SEQUENCIAL_PRODUTO\n"
      "   AND T.ID_TABELA_PCP = :id_tabela_pcp\n"
      "   AND NVL(I.ID_PROCESSO, 0) = COALESCE(:id_processo, 0)\n"
      "   AND NVL(I.SITUACAO, 'A') <> 'C'\n"
      "   AND COALESCE(:tipo, ' ') <> 'OP'\n"
      "UNION ALL\n"
      "SELECT * FROM (\n"
      "SELECT PD.CODIGO_PRODUTO, ID.ID_PROCESSO, OPD.ID_TABELA_PCP,\n"
      "       (SELECT COUNT(*) FROM KOVAR_PCP.LINHA_PRODUCAO_PROCESSO LP, KOVAR_PCP.LINHA_PRODUCAO_PROCESSO "
      "LPI\n"
      "         WHERE LP.ID_LINHA_PRODUCAO = TD.ID_LINHA_PRODUCAO\n"
      "           AND LPI.ID_LINHA_PRODUCAO = TD.ID_LINHA_PRODUCAO\n"
      "           AND LPI.ID_PROCESSO = ID.ID_PROCESSO\n"
      "           AND LP.AGRUPAR = LPI.AGRUPAR) POSSUI_PROCESSO_AGRUPADO\n"
      "  FROM KOVAR_PCP.ITEM_TABELA_PCP IO, KOVAR_VEN.PRODUTO PO, KOVAR_PCP.SAIDA_PRODUCAO_PROCESSOS S,\n"
      "       KOVAR_PEC.PESAGEM_DESOSSA PS, KOVAR_PCP.ORDEM_PRODUCAO OPD, KOVAR_PCP.ITEM_TABELA_PCP ID,\n"
      "       KOVAR_PCP.TABELA_PCP TD, KOVAR_VEN.PRODUTO PD, KOVAR_VEN.PRODUTO PP\n"
      " WHERE IO.ID_TABELA_PCP = :id_tabela_pcp\n"
      "   AND PO.SEQUENCIAL_PRODUTO = IO.SEQUENCIAL_PRODUTO\n"
      "   AND PO.CODIGO_PRODUTO = :codigo_produto\n"
      "   AND S.ID_ITEM_TABELA_PCP = IO.ID_ITEM_TABELA_PCP\n"
      "   AND PS.ID_PESAGEM_DESOSSA = S.ID_PESAGEM_DESOSSA\n"
      "   AND OPD.ID_ORDEM_PRODUCAO = PS.ID_ORDEM_PRODUCAO\n"
      "   AND ID.ID_ITEM_TABELA_PCP = OPD.ID_ITEM_TABELA_PCP\n"
      "   AND TD.ID_TABELA_PCP = ID.ID_TABELA_PCP\n"
      "   AND PD.SEQUENCIAL_PRODUTO = ID.SEQUENCIAL_PRODUTO\n"
      "   AND PP.SEQUENCIAL_PRODUTO = PS.SEQUENCIAL_PRODUTO\n"
      "   AND EXISTS (SELECT 1 FROM KOVAR_PCP.FICHA_TECNICA_ITEM F\n"
      "                WHERE F.CODIGO_MATERIAL = PP.CODIGO_MATERIAL AND F.ESPECIE = 'M')\n"
      "   AND :tipo = 'OP'\n"
      " ORDER BY S.ID_SAIDA_PRODUCAO_PROCESSOS\n"
      " LIMIT 1) X");
}

// Fills SqlBuscaOP. Both branches are part of one statement, so every parameter is bound for
// either type, although the process is used just by the first branch and the product code just by
// the 'OP' branch.
void LigaBuscaOP(db::Query& q, double idTabelaPcp, const rtl::Variant& idProcesso, const QString& tipo,
                 const QString& codigoProduto) {
  q.ParamByName(QStringLiteral("id_tabela_pcp")).setAsFloat(idTabelaPcp);
  // An empty process becomes NULL, which the SQL turns into 0 and matches with items that have no
  // process. It does not mean every process.
  if (idProcesso.isEmpty())
    q.ParamByName(QStringLiteral("id_processo")).clear();
  else
    q.ParamByName(QStringLiteral("id_processo")).setAsFloat(idProcesso.toDouble());
  q.ParamByName(QStringLiteral("tipo")).setAsString(tipo);
  BindCodigo(q.ParamByName(QStringLiteral("codigo_produto")), codigoProduto);
}

// Walks the technical sheets upwards: from the product to its material, to sheet lines of kind 'M'
// using that material, and to the product owning the sheet. If several products consume it, the
// sheet line with the lowest id decides. An empty string means that none does.
QString ProdutoQueConsome(db::Database& banco, const QString& codigoProduto) {
  Consulta c(banco, QStringLiteral(
                        "SELECT PF.CODIGO_PRODUTO\n"
                        "  FROM KOVAR_VEN.PRODUTO P, KOVAR_PCP.FICHA_TECNICA_ITEM F, KOVAR_VEN.PRODUTO PF\n"
                        " WHERE P.CODIGO_PRODUTO = :codigo_produto\n"
                        "   AND F.CODIGO_MATERIAL = P.CODIGO_MATERIAL\n"
                        "   AND F.ESPECIE = 'M'\n"
                        "   AND PF.SEQUENCIAL_PRODUTO = F.SEQUENCIAL_PRODUTO\n"
                        " ORDER BY F.ID_FICHA_TECNICA_ITEM\n"
                        " LIMIT 1"));
  BindCodigo(c[QStringLiteral("codigo_produto")], codigoProduto);
  c.q.Open();
  return c.q.Eof() ? QString() : c.texto("CODIGO_PRODUTO");
}

QString SqlCodigoBarra() {
  // Expects the caller to bind codigo_ean. Nothing limits the result to one row, so a code
  // registered for more than one product, or more than once, returns several.
  return QStringLiteral(
      "SELECT P.CODIGO_PRODUTO FROM KOVAR_VEN.PRODUTO P, KOVAR_VEN.PRODUTO_EAN PE\n"
      " WHERE PE.SEQUENCIAL_PRODUTO = P.SEQUENCIAL_PRODUTO\n"
      "   AND PE.CODIGO_EAN = :codigo_ean");
}

// --- order

QString SqlOrdemProducaoDefault() {
  // Shared body of the two branches below; %1 receives the extra tables that each one needs. A
  // product code or process of 0 switches its filter off, while any other process value must equal
  // the item's, with a missing process counting as 0.
  const QString itens = QStringLiteral(
      "  FROM KOVAR_PCP.TABELA_PCP T, KOVAR_PCP.ITEM_TABELA_PCP I, KOVAR_VEN.PRODUTO P, %1\n"
      " WHERE I.ID_TABELA_PCP = T.ID_TABELA_PCP\n"
      "   AND P.SEQUENCIAL_PRODUTO = I.SEQUENCIAL_PRODUTO\n"
      "   AND T.ID_LINHA_PRODUCAO = :id_linha_producao\n"
      "   AND T.SITUACAO = 'A' AND I.SITUACAO = 'A' AND I.SITUACAO NOT IN ('C', 'P')\n"
      "   AND (:codigo_produto = 0 OR P.CODIGO_PRODUTO = :codigo_produto)\n"
      "   AND (:id_processo = 0 OR NVL(I.ID_PROCESSO, 0) = :id_processo)\n");
  // %1 is the branch's rank in the final sort. The order number is padded to nine digits as text,
  // so 1234 is returned as '000001234'. GENERICA is 1 for an order without a programming date.
  const QString colunas = QStringLiteral(
      "SELECT LPAD(T.ID_TABELA_PCP::text, 9, '0') ID_TABELA_PCP, I.ID_ITEM_TABELA_PCP,\n"
      "       CASE WHEN T.DATA_PROGRAMACAO IS NULL THEN 1 ELSE 0 END GENERICA, T.ID_LINHA_PRODUCAO,\n"
      "       I.DATA_ETIQUETA, T.PRIORIDADE, I.PRIORIDADE_PRODUCAO, %1 ORDEM\n");
  const QString controle = QString::fromLatin1(kControleProducao);
  // The first branch has rank 2 and takes any open order of the line, dated or not, with the
  // company given by parameter. The second has rank 1 and takes orders programmed for :data,
  // finding the company through the line. An order for that day therefore appears twice under
  // UNION ALL, and the rank 1 copy sorts ahead of the others. A caller taking the first row gets
  // the day's order if there is one, and otherwise the open order with the best priority.
  return colunas.arg(2) + itens.arg(QStringLiteral("KOVAR_PCP.PARAMETROS PA")) +
         QStringLiteral(
             "   AND PA.CODIGO_EMPRESA = :codigo_empresa\n"
             "   AND (PA.UTILIZA_CONTROLE_PRODUCAO = 0\n"
             "        OR (PA.UTILIZA_CONTROLE_PRODUCAO = 1\n"
             "            AND PKG_HISTORICO_HORAS_TABELA_PCP.SITUACAO_TABELA_PCP(T.ID_TABELA_PCP) = "
             "'Iniciada'\n"
             "            AND PKG_HISTORICO_HORAS_TABELA_PCP.SITUACAO_HISTORICO(T.ID_TABELA_PCP) IN "
             "('S', 'A')))\n") +
         QStringLiteral("UNION ALL\n") + colunas.arg(1) +
         itens.arg(QStringLiteral("KOVAR_PCP.LINHA_PRODUCAO LP, KOVAR_PCP.PARAMETROS PA")) +
         QStringLiteral(
             "   AND LP.ID_LINHA_PRODUCAO = T.ID_LINHA_PRODUCAO\n"
             "   AND PA.CODIGO_EMPRESA = LP.CODIGO_EMPRESA\n"
             "   AND T.DATA_PROGRAMACAO = :data\n"
             "   AND ") +
         controle + QStringLiteral("\n ORDER BY ORDEM, PRIORIDADE, PRIORIDADE_PRODUCAO");
}

// Fills SqlOrdemProducaoDefault. Pass 0 as product code or process to leave that filter out.
void LigaOrdemProducaoDefault(db::Query& q, const QString& codigoProduto, double idLinhaProducao,
                              double codigoEmpresa, double idProcesso, rtl::DateTime data) {
  BindCodigo(q.ParamByName(QStringLiteral("codigo_produto")), codigoProduto);
  q.ParamByName(QStringLiteral("id_linha_producao")).setAsFloat(idLinhaProducao);
  q.ParamByName(QStringLiteral("codigo_empresa")).setAsFloat(codigoEmpresa);
  q.ParamByName(QStringLiteral("id_processo")).setAsFloat(idProcesso);
  // The SQL compares this value with DATA_PROGRAMACAO by equality and nothing here trims it, so
  // its time part has to agree with the stored one for the rank 1 branch to match.
  q.ParamByName(QStringLiteral("data")).setAsDateTime(data);
}

QString SqlPrioridadeOP() {
  // Lists the line's open orders for one product in order of priority. The 3 in the ORDER BY is
  // the position of DATA in the select list, so a column inserted before it would silently change
  // the sort. DATA is the label day, or today when the item has none, while DATA_ETIQUETA keeps
  // the raw value. A NULL from VISUALIZAOPTURNO is taken as 1, which keeps the order visible.
  return QStringLiteral(
             "SELECT LPAD(T.ID_TABELA_PCP::text, 9, '0') ID_TABELA_PCP, T.PRIORIDADE,\n"
             "       NVL(TRUNC(I.DATA_ETIQUETA), TRUNC(LOCALTIMESTAMP(0))) DATA, I.ID_ITEM_TABELA_PCP,\n"
             "       CASE WHEN T.DATA_PROGRAMACAO IS NULL THEN 1 ELSE 0 END GENERICA, I.DATA_ETIQUETA,\n"
             "       T.DESCRICAO\n"
             "  FROM KOVAR_PCP.TABELA_PCP T, KOVAR_PCP.ITEM_TABELA_PCP I, KOVAR_VEN.PRODUTO P,\n"
             "       KOVAR_PCP.LINHA_PRODUCAO LP, KOVAR_PCP.PARAMETROS PA\n"
             " WHERE I.ID_TABELA_PCP = T.ID_TABELA_PCP\n"
             "   AND P.SEQUENCIAL_PRODUTO = I.SEQUENCIAL_PRODUTO\n"
             "   AND LP.ID_LINHA_PRODUCAO = T.ID_LINHA_PRODUCAO\n"
             "   AND PA.CODIGO_EMPRESA = LP.CODIGO_EMPRESA\n"
             "   AND T.ID_LINHA_PRODUCAO = :id_linha_producao\n"
             "   AND T.SITUACAO = 'A' AND I.SITUACAO = 'A'\n"
             "   AND P.CODIGO_PRODUTO = :codigo_produto\n"
             "   AND (:id_processo = 0 OR NVL(I.ID_PROCESSO, 0) = :id_processo)\n"
             "   AND NVL(PKG_LINHA_PRODUCAO.VISUALIZAOPTURNO(T.ID_TABELA_PCP, T.ID_LINHA_PRODUCAO, 'I'), 1) "
             "= 1\n"
             "   AND ") +
         QString::fromLatin1(kControleProducao) +
         QStringLiteral("\n ORDER BY T.PRIORIDADE, I.PRIORIDADE_PRODUCAO, 3");
}

// Fills SqlPrioridadeOP. Here the product code is compulsory, since 0 has no special meaning for
// it, unlike in SqlOrdemProducaoDefault.
void LigaPrioridadeOP(db::Query& q, const QString& codigoProduto, double idLinhaProducao, double idProcesso) {
  BindCodigo(q.ParamByName(QStringLiteral("codigo_produto")), codigoProduto);
  q.ParamByName(QStringLiteral("id_linha_producao")).setAsFloat(idLinhaProducao);
  // Zero removes the process filter.
  q.ParamByName(QStringLiteral("id_processo")).setAsFloat(idProcesso);
}

// The candidate orders are those listed in CLAUSULA_IN under key 9, so that list must be filled
// before the query is opened. LEFT JOIN LATERAL ... ON TRUE keeps an order that has no uncancelled
// item for the product, with its item columns NULL. The LIMIT inside it depends on the line: where
// PERMITE_SELECIONAR_OP is 1 it becomes NULL, meaning no limit, and every matching item gives a
// row. Otherwise an order with three matching items gives one row, the item with the best
// priority.
QString SqlOrdemProducao() {
  // A generic order (no programming date) is a candidate on any day.
  return QStringLiteral(
      "SELECT T.ID_TABELA_PCP, T.ID_TABELA_PCP || ' - ' || T.DESCRICAO DESCRICAO, T.OPERACAO,\n"
      "       I.ID_ITEM_TABELA_PCP, I.SITUACAO, I.CODIGO_PRODUTO, I.PRIORIDADE_PRODUCAO, "
      "I.CODIGO_ALMOXARIFADO,\n"
      "       I.IMPRIME_ETIQUETA_PALLET, I.ID_LAYOUT_ETIQUETA_PALLET, I.QUANTIDADE_PRODUZIDA_PALLET,\n"
      "       I.UNIDADE_PRODUZIDA_PALLET, I.ENDERECAR_AUTOMATICAMENTE, I.ID_ENDERECO_ALMOXARIFADO,\n"
      "       I.PALLET_DISTINTO, I.EXIGE_ETIQUETA_INTERNA\n"
      "  FROM KOVAR_PCP.TABELA_PCP T\n"
      "  LEFT JOIN LATERAL (\n"
      "    SELECT IT.ID_ITEM_TABELA_PCP, IT.SITUACAO, P.CODIGO_PRODUTO, IT.PRIORIDADE_PRODUCAO,\n"
      "           M.CODIGO_ALMOXARIFADO, IT.IMPRIME_ETIQUETA_PALLET, IT.ID_LAYOUT_ETIQUETA_PALLET,\n"
      "           IT.QUANTIDADE_PRODUZIDA_PALLET,\n"
      "           CASE WHEN IT.UNIDADE_PRODUZIDA_PALLET = 'C' THEN 'Cx' ELSE 'Kg' END "
      "UNIDADE_PRODUZIDA_PALLET,\n"
      "           NVL(IT.ENDERECAR_AUTOMATICAMENTE, 0) ENDERECAR_AUTOMATICAMENTE, "
      "IT.ID_ENDERECO_ALMOXARIFADO,\n"
      "           IT.PALLET_DISTINTO, DA.EXIGE_ETIQUETA_INTERNA\n"
      "      FROM KOVAR_PCP.ITEM_TABELA_PCP IT\n"
      "      JOIN KOVAR_VEN.PRODUTO P ON P.SEQUENCIAL_PRODUTO = IT.SEQUENCIAL_PRODUTO\n"
      "      LEFT JOIN KOVAR_MAT.MATERIAL M ON M.CODIGO_MATERIAL = P.CODIGO_MATERIAL\n"
      "      LEFT JOIN KOVAR_VEN.ORDEM_VENDA OV ON OV.ID_ORDEM_VENDA = NVL(T.ID_ORDEM_VENDA, "
      "IT.ID_ORDEM_VENDA)\n"
      "      LEFT JOIN KOVAR_PEC.DESTINO_ABATE DA ON DA.ID_DESTINO_ABATE = OV.ID_DESTINO_ABATE\n"
      "     WHERE IT.ID_TABELA_PCP = T.ID_TABELA_PCP\n"
      "       AND P.CODIGO_PRODUTO = :codigo_produto\n"
      "       AND NVL(IT.SITUACAO, 'A') <> 'C'\n"
      "     ORDER BY IT.PRIORIDADE_PRODUCAO, IT.ID_ITEM_TABELA_PCP\n"
      "     LIMIT CASE WHEN NVL((SELECT LP.PERMITE_SELECIONAR_OP FROM KOVAR_PCP.LINHA_PRODUCAO LP\n"
      "                           WHERE LP.ID_LINHA_PRODUCAO = T.ID_LINHA_PRODUCAO), 0) = 1\n"
      "                THEN NULL ELSE 1 END) I ON TRUE\n"
      " WHERE T.ID_TABELA_PCP IN (SELECT C.NUMERO FROM KOVAR.CLAUSULA_IN C WHERE C.CHAVE = 9)\n"
      "   AND (T.DATA_PROGRAMACAO IS NULL OR T.DATA_PROGRAMACAO <= LOCALTIMESTAMP(0))\n"
      "   AND NVL(PKG_LINHA_PRODUCAO.VISUALIZAOPTURNO(T.ID_TABELA_PCP, T.ID_LINHA_PRODUCAO, 'I'), 1) = 1\n"
      " ORDER BY T.PRIORIDADE, I.PRIORIDADE_PRODUCAO, T.ID_TABELA_PCP");
}

// Only the product is a parameter, because SqlOrdemProducao reads the order ids from CLAUSULA_IN.
void LigaOrdemProducao(db::Query& q, const QString& codigoProduto) {
  BindCodigo(q.ParamByName(QStringLiteral("codigo_produto")), codigoProduto);
}

// Reads the order's state together with the product's first item by priority. The product is
// matched in the ON clause and not in the WHERE, so an order that lacks the product is still
// found; its slaughter date is then the current time and its reprint switch 0.
SituacaoOrdem LeSituacaoOrdem(db::Database& banco, double idTabelaPcp, const QString& codigoProduto) {
  Consulta c(
      banco,
      QStringLiteral("SELECT T.SITUACAO, T.OPERACAO, NVL(I.DATA_ABATE, LOCALTIMESTAMP(0)) DATA_ABATE,\n"
                     "       NVL(I.IMPRIMIR_DATA_ABATE_REPROCESSO, 0) IMPRIMIR_DATA_ABATE_REPROCESSO\n"
                     "  FROM KOVAR_PCP.TABELA_PCP T\n"
                     "  LEFT JOIN KOVAR_PCP.ITEM_TABELA_PCP I ON I.ID_TABELA_PCP = T.ID_TABELA_PCP\n"
                     "   AND I.SEQUENCIAL_PRODUTO = (SELECT P.SEQUENCIAL_PRODUTO FROM KOVAR_VEN.PRODUTO P\n"
                     "                                WHERE P.CODIGO_PRODUTO = :codigo_produto)\n"
                     " WHERE T.ID_TABELA_PCP = :id_tabela_pcp\n"
                     " ORDER BY I.PRIORIDADE_PRODUCAO, I.ID_ITEM_TABELA_PCP\n"
                     " LIMIT 1"));
  c[QStringLiteral("id_tabela_pcp")].setAsFloat(idTabelaPcp);
  BindCodigo(c[QStringLiteral("codigo_produto")], codigoProduto);
  c.q.Open();
  SituacaoOrdem s;
  // encontrada speaks for the order alone. It stays as constructed only when the order number
  // itself does not exist.
  if (c.q.Eof()) return s;
  s.encontrada = true;
  s.situacao = c.texto("SITUACAO");
  s.operacao = c.texto("OPERACAO");
  // The SQL replaces a missing date by the current time, so this value alone cannot show whether
  // the item had a slaughter date.
  s.dataAbate = c.q.FieldByName(QStringLiteral("DATA_ABATE")).AsDateTime();
  s.imprimirDataAbateReprocesso = c.numero("IMPRIMIR_DATA_ABATE_REPROCESSO");
  return s;
}

// Measures what has been produced for an item in the unit its target uses: 'U' counts the entries
// and any other unit adds up their weight. Three entries of 10.5, 10 and 9.5 give 3 for 'U' and 30
// otherwise. Only entries marked PRODUCAO = 1 count, and an item without entries gives 0.
double QuantidadeProduzida(db::Database& banco, const rtl::Variant& idItemTabelaPcp,
                           const QString& tipoUnidade) {
  Consulta c(banco,
             tipoUnidade == QLatin1String("U")
                 ? QStringLiteral("SELECT COUNT(*) QUANTIDADE FROM KOVAR_PCP.LOTE_ENTRADA L\n"
                                  " WHERE L.ID_ITEM_TABELA_PCP = :id_item_tabela_pcp AND L.PRODUCAO = 1")
                 : QStringLiteral("SELECT NVL(SUM(L.PESO), 0) QUANTIDADE FROM KOVAR_PCP.LOTE_ENTRADA L\n"
                                  " WHERE L.ID_ITEM_TABELA_PCP = :id_item_tabela_pcp AND L.PRODUCAO = 1"));
  c[QStringLiteral("id_item_tabela_pcp")].setValue(idItemTabelaPcp);
  c.q.Open();
  return c.numero("QUANTIDADE");
}

// Sets the item to 'C', after which SqlBuscaOP and SqlOrdemProducao skip it and SqlSaldoProducao
// shows it as 100 percent. Both the item id and the product must match. If they don't, no row
// changes and the caller is not told.
void EncerraItem(db::Database& banco, const rtl::Variant& idItemTabelaPcp,
                 const rtl::Variant& sequencialProduto) {
  Consulta c(banco, QStringLiteral("UPDATE KOVAR_PCP.ITEM_TABELA_PCP SET SITUACAO = 'C'\n"
                                   " WHERE ID_ITEM_TABELA_PCP = :id_item_tabela_pcp\n"
                                   "   AND SEQUENCIAL_PRODUTO = :sequencial_produto"));
  c[QStringLiteral("id_item_tabela_pcp")].setValue(idItemTabelaPcp);
  c[QStringLiteral("sequencial_produto")].setValue(sequencialProduto);
  // Nothing is committed here. Within an open transaction the change waits for the caller, or for
  // EncerraOrdemProducao on the same connection.
  c.q.ExecSQL();
}

// Leaves the closing of the order to the database procedure and then makes the result permanent.
void EncerraOrdemProducao(db::Database& banco, double idTabelaPcp) {
  Consulta c(banco, QStringLiteral("CALL PKG_TABELA_PCP.ENCERRA_ORDEM_PRODUCAO(:id_tabela_pcp)"));
  c[QStringLiteral("id_tabela_pcp")].setAsFloat(idTabelaPcp);
  c.q.ExecSQL();
  // The commit covers whatever is pending in the connection's transaction, an earlier EncerraItem
  // included, so call this only when that work may be made final. Without an open transaction
  // there is nothing to commit.
  if (banco.inTransaction()) banco.commit();
}

// The grant names the user exactly: a pattern would let "_" or "%" in a
// user name match other users' grants.
QString SqlBuscaLoteOP() {
  // Returns the lot set on one specific order item, and only if the user holds a grant for it and
  // the company and origin agree. The quoted aliases are the names under which the columns are
  // returned, accents included, so code reading them by name depends on this spelling.
  return QStringLiteral(
      "SELECT T.NUMERO_LOTE \"Número do Lote\", T.DESCRICAO \"Descrição\", T.OPERACAO \"Operação\"\n"
      "  FROM KOVAR_PCP.PARAMETRO_LOTE T, KOVAR_PCP.PARAMETRO_LOTE_USUARIO U, KOVAR_PCP.ITEM_TABELA_PCP I\n"
      " WHERE U.ID_PARAMETRO_LOTE = T.ID_PARAMETRO_LOTE\n"
      "   AND I.ID_PARAMETRO_LOTE = T.ID_PARAMETRO_LOTE\n"
      "   AND I.ID_TABELA_PCP = :id_tabela_pcp\n"
      "   AND I.ID_ITEM_TABELA_PCP = :id_item_tabela_pcp\n"
      "   AND T.CODIGO_EMPRESA = :codigo_empresa\n"
      "   AND T.ORIGEM = :origem\n"
      "   AND U.USUARIO = :usuario");
}

// The search without an order: any lot of the company, origin and operation that is granted to the
// user, sorted by number. It also returns ID_PARAMETRO_LOTE, which SqlBuscaLoteOP does not.
QString SqlBuscaLote() {
  return QStringLiteral(
      "SELECT T.NUMERO_LOTE \"Número do Lote\", T.DESCRICAO \"Descrição\", T.OPERACAO \"Operação\",\n"
      "       T.ID_PARAMETRO_LOTE\n"
      "  FROM KOVAR_PCP.PARAMETRO_LOTE T, KOVAR_PCP.PARAMETRO_LOTE_USUARIO U\n"
      " WHERE U.ID_PARAMETRO_LOTE = T.ID_PARAMETRO_LOTE\n"
      "   AND T.CODIGO_EMPRESA = :codigo_empresa\n"
      "   AND T.ORIGEM = :origem\n"
      "   AND T.OPERACAO = :operacao\n"
      "   AND U.USUARIO = :usuario\n"
      " ORDER BY T.NUMERO_LOTE");
}

// Fills SqlBuscaLoteOP. The order and the item must both be given: a NULL in either one matches
// nothing and gives an empty list.
void LigaBuscaLoteOP(db::Query& q, double codigoEmpresa, const QString& origem, const QString& usuario,
                     const rtl::Variant& idTabelaPcp, const rtl::Variant& idItemTabelaPcp) {
  q.ParamByName(QStringLiteral("codigo_empresa")).setAsFloat(codigoEmpresa);
  q.ParamByName(QStringLiteral("origem")).setAsString(origem);
  q.ParamByName(QStringLiteral("usuario")).setAsString(usuario);
  q.ParamByName(QStringLiteral("id_tabela_pcp")).setValue(idTabelaPcp);
  q.ParamByName(QStringLiteral("id_item_tabela_pcp")).setValue(idItemTabelaPcp);
}

// Fills SqlBuscaLote, where the operation takes the place of the order and item used by
// LigaBuscaLoteOP.
void LigaBuscaLote(db::Query& q, double codigoEmpresa, const QString& origem, const QString& usuario,
                   const QString& operacao) {
  q.ParamByName(QStringLiteral("codigo_empresa")).setAsFloat(codigoEmpresa);
  q.ParamByName(QStringLiteral("origem")).setAsString(origem);
  q.ParamByName(QStringLiteral("usuario")).setAsString(usuario);
  q.ParamByName(QStringLiteral("operacao")).setAsString(operacao);
}

QString SqlParametroLote() {
  // Looks a lot up by its number within the company and returns its validation switches. A switch
  // that was never set reads as 0, that is, off. The operation is returned as OPERACAO_LOTE, the
  // same name it has in SqlDetalhesProduto.
  return QStringLiteral(
      "SELECT T.ID_PARAMETRO_LOTE, NVL(T.VALIDA_QTDE_PECA, 0) VALIDA_QTDE_PECA, NVL(T.VALIDA_PESO, 0) "
      "VALIDA_PESO,\n"
      "       T.OPERACAO OPERACAO_LOTE, T.DESCRICAO, NVL(T.SOBRA_PRODUCAO, 0) SOBRA_PRODUCAO\n"
      "  FROM KOVAR_PCP.PARAMETRO_LOTE T\n"
      " WHERE T.CODIGO_EMPRESA = :codigo_empresa\n"
      "   AND T.NUMERO_LOTE = :numero_lote");
}

// Fills SqlParametroLote. The lot number goes through BindCodigo, like the product codes, and not
// through a plain string.
void LigaParametroLote(db::Query& q, double codigoEmpresa, const QString& numeroLote) {
  q.ParamByName(QStringLiteral("codigo_empresa")).setAsFloat(codigoEmpresa);
  BindCodigo(q.ParamByName(QStringLiteral("numero_lote")), numeroLote);
}

QString SqlVerificaPrateleira() {
  // Lists the product's shelf positions, occupied or not, by corridor, shelf, level and place. A
  // shelf without positions does not show up because of the inner join. The caller binds
  // sequencial_produto.
  return QStringLiteral(
      "SELECT P.ID_PRATELEIRA, P.CORREDOR, P.NUMERO_PRATELEIRA, P.NIVEL, I.ID_ITEM_PRATELEIRA, I.ORDEM\n"
      "  FROM KOVAR_PCP.PRATELEIRA P, KOVAR_PCP.ITEM_PRATELEIRA I\n"
      " WHERE I.ID_PRATELEIRA = P.ID_PRATELEIRA\n"
      "   AND P.SEQUENCIAL_PRODUTO = :sequencial_produto\n"
      " ORDER BY P.CORREDOR, P.NUMERO_PRATELEIRA, P.NIVEL, I.ORDEM");
}

QString SqlPrateleiraProduto() {
  // Narrows the positions of SqlVerificaPrateleira to the free ones, those with no lot entry on
  // them. No sort is given, so which free position comes first is not defined. An empty result
  // means either that the product has no shelf or that its shelves are full.
  return QStringLiteral(
      "SELECT I.ID_ITEM_PRATELEIRA\n"
      "  FROM KOVAR_PCP.PRATELEIRA P, KOVAR_PCP.ITEM_PRATELEIRA I\n"
      " WHERE I.ID_PRATELEIRA = P.ID_PRATELEIRA\n"
      "   AND P.SEQUENCIAL_PRODUTO = :sequencial_produto\n"
      "   AND I.ID_LOTE_ENTRADA IS NULL");
}

QString SqlResumo() {
  // Lists the entries made for an order at one terminal, newest first. HORA shows only hours and
  // minutes, so the sort uses the full date, and the id separates entries with the same time.
  return QStringLiteral(
      "SELECT L.NUMERO_CAIXA, L.PESO, TO_CHAR(L.DATA_ETIQUETA, 'HH24:MI') HORA, P.CODIGO_PRODUTO,\n"
      "       L.ID_LOTE_ENTRADA\n"
      "  FROM KOVAR_PCP.LOTE_ENTRADA L, KOVAR_VEN.PRODUTO P\n"
      " WHERE P.SEQUENCIAL_PRODUTO = L.SEQUENCIAL_PRODUTO\n"
      "   AND L.ID_TABELA_PCP = :id_tabela_pcp\n"
      "   AND L.NOME_TERMINAL = :nome_terminal\n"
      "   AND (:filtra_processo = 0 OR L.ID_PROCESSO = :id_processo)\n"
      " ORDER BY L.DATA_ETIQUETA DESC, L.ID_LOTE_ENTRADA DESC");
}

// Fills SqlResumo. The separate flag is what switches the process filter off; an empty process
// does not.
void LigaResumo(db::Query& q, double idTabelaPcp, const QString& nomeTerminal, bool filtraProcesso,
                const rtl::Variant& idProcesso) {
  q.ParamByName(QStringLiteral("id_tabela_pcp")).setAsFloat(idTabelaPcp);
  q.ParamByName(QStringLiteral("nome_terminal")).setAsString(nomeTerminal);
  q.ParamByName(QStringLiteral("filtra_processo")).setAsInteger(filtraProcesso ? 1 : 0);
  // With the filter on, a NULL process matches no entry, because the SQL compares it directly and
  // without NVL. With the filter off the value has no effect, but the parameter is still part of
  // the statement.
  q.ParamByName(QStringLiteral("id_processo")).setValue(idProcesso);
}

// Compares produced and planned weight for each item of a started order. For 50 units with a gross
// weight of 20, PESO_PRODUZIR is 1000 and PECAS_PRODUZIR 50; with 250 produced the percentage is
// 25. For unit 'P' the quantity is already a weight, so 1000 stays 1000 and is divided by 20 to
// give 50 pieces. A gross weight of 0 gives 0 pieces, which avoids the division. A zero target
// weight is divided as 1, so the percentage can go far above 100. Items in 'C' show 100 whatever
// was produced.
QString SqlSaldoProducao() {
  return QStringLiteral(
      "SELECT X.*,\n"
      "       CASE WHEN X.SITUACAO = 'C' THEN 100\n"
      "            ELSE ROUND(X.PESO_PRODUZIDO / CASE WHEN X.PESO_PRODUZIR = 0 THEN 1 ELSE X.PESO_PRODUZIR "
      "END\n"
      "                       * 100, 2) END PERCENTUAL_PRODUZIDO,\n"
      "       TRIM(TO_CHAR(X.PESO_PRODUZIDO, 'FM999G990D0')) || ' / ' || TRIM(TO_CHAR(X.PESO_PRODUZIR, "
      "'FM999G990D0'))\n"
      "       || ' KG' DESCRICAO_PERCENTUAL\n"
      "  FROM (SELECT I.ID_ITEM_TABELA_PCP, I.SITUACAO, P.CODIGO_PRODUTO, P.DESCRICAO,\n"
      "               NVL(I.TIPO_UNIDADE_MEDIDA, 'U') TIPO_UNIDADE_MEDIDA, NVL(I.QUANTIDADE_PRODUZIR, 0) "
      "QUANTIDADE_PRODUZIR,\n"
      "               (SELECT NVL(SUM(L.PESO), 0) FROM KOVAR_PCP.LOTE_ENTRADA L\n"
      "                 WHERE L.ID_ITEM_TABELA_PCP = I.ID_ITEM_TABELA_PCP) PESO_PRODUZIDO,\n"
      "               (SELECT COUNT(*) FROM KOVAR_PCP.LOTE_ENTRADA L\n"
      "                 WHERE L.ID_ITEM_TABELA_PCP = I.ID_ITEM_TABELA_PCP) CAIXAS,\n"
      "               CASE WHEN I.TIPO_UNIDADE_MEDIDA = 'P' THEN NVL(I.QUANTIDADE_PRODUZIR, 0)\n"
      "                    ELSE ROUND(NVL(I.QUANTIDADE_PRODUZIR, 0)\n"
      "                               * NVL(KOVAR_VEN.PESO_BRUTO_PRODUTO(P.SEQUENCIAL_PRODUTO, "
      "P.PESO_LIQUIDO), 0))\n"
      "                    END PESO_PRODUZIR,\n"
      "               CASE WHEN NVL(KOVAR_VEN.PESO_BRUTO_PRODUTO(P.SEQUENCIAL_PRODUTO, P.PESO_LIQUIDO), 0) = "
      "0 THEN 0\n"
      "                    WHEN NVL(I.TIPO_UNIDADE_MEDIDA, 'U') = 'U' THEN NVL(I.QUANTIDADE_PRODUZIR, 0)\n"
      "                    ELSE ROUND(NVL(I.QUANTIDADE_PRODUZIR, 0)\n"
      "                               / KOVAR_VEN.PESO_BRUTO_PRODUTO(P.SEQUENCIAL_PRODUTO, P.PESO_LIQUIDO))\n"
      "                    END PECAS_PRODUZIR\n"
      "          FROM KOVAR_PCP.TABELA_PCP T, KOVAR_PCP.ITEM_TABELA_PCP I, KOVAR_VEN.PRODUTO P\n"
      "         WHERE I.ID_TABELA_PCP = T.ID_TABELA_PCP\n"
      "           AND P.SEQUENCIAL_PRODUTO = I.SEQUENCIAL_PRODUTO\n"
      "           AND T.SITUACAO = 'A'\n"
      "           AND T.ID_TABELA_PCP = :ID_TABELA_PCP\n"
      "           AND NVL(I.ID_PROCESSO, 0) = :ID_PROCESSO\n"
      "           AND PKG_HISTORICO_HORAS_TABELA_PCP.SITUACAO_TABELA_PCP(T.ID_TABELA_PCP) = 'Iniciada'\n"
      "           AND PKG_HISTORICO_HORAS_TABELA_PCP.SITUACAO_HISTORICO(T.ID_TABELA_PCP) IN ('A', 'S')\n"
      "           AND (:FILTRO_MINHA_ESTACAO = 0\n"
      "                OR EXISTS (SELECT 1\n"
      "                             FROM KOVAR_PCP.LINHA_PROC_TERMINAL_PRODUTO TP,\n"
      "                                  KOVAR_PCP.LINHA_PRODUCAO_PROC_TERMINAL PT,\n"
      "                                  KOVAR_PCP.PARAMETRO_BALANCA PB\n"
      "                            WHERE PT.ID_LINHA_PRODUCAO_PROC_TERMINAL = "
      "TP.ID_LINHA_PRODUCAO_PROC_TERMINAL\n"
      "                              AND PB.ID_PARAMETRO_BALANCA = PT.ID_PARAMETRO_BALANCA\n"
      "                              AND PT.TIPO = 'S'\n"
      "                              AND PB.ESTACAO = :NOME_COMPUTADOR\n"
      "                              AND TP.SEQUENCIAL_PRODUTO = P.SEQUENCIAL_PRODUTO))) X\n"
      " ORDER BY /*DESCRICAO(I)*/ X.DESCRICAO /*DESCRICAO(F)*/\n"
      "          /*CODIGO_PRODUTO(R) X.CODIGO_PRODUTO CODIGO_PRODUTO(R)*/\n"
      "          /*MAIS_PRODUZIDO(R) X.PESO_PRODUZIDO DESC MAIS_PRODUZIDO(R)*/");
}

// Names the sort choices marked in the ORDER BY of SqlSaldoProducao. There DESCRICAO is the active
// one, between its (I) and (F) marks, while the other two are held inside comments marked (R). The
// names and the marks must be spelled alike, so a new sort needs both an entry here and a block in
// the SQL.
const QStringList& BlocosOrdenacaoSaldo() {
  static const QStringList blocos{QStringLiteral("DESCRICAO"), QStringLiteral("CODIGO_PRODUTO"),
                                  QStringLiteral("MAIS_PRODUZIDO")};
  // The list is built on the first call and lives until the program ends, so the returned
  // reference stays valid.
  return blocos;
}

// Fills SqlSaldoProducao, whose parameter names are in capitals, unlike those of the other
// statements here.
void LigaSaldoProducao(db::Query& q, double idTabelaPcp, double idProcesso, double filtroMinhaEstacao,
                       const QString& nomeComputador) {
  q.ParamByName(QStringLiteral("ID_TABELA_PCP")).setAsFloat(idTabelaPcp);
  // Zero selects the items that have no process. Unlike in SqlPrioridadeOP, it does not lift the
  // filter.
  q.ParamByName(QStringLiteral("ID_PROCESSO")).setAsFloat(idProcesso);
  // Zero shows the order's products regardless of station. Any other value keeps only those
  // assigned to a terminal of type 'S' whose scale settings name this computer as the station.
  q.ParamByName(QStringLiteral("FILTRO_MINHA_ESTACAO")).setAsFloat(filtroMinhaEstacao);
  q.ParamByName(QStringLiteral("NOME_COMPUTADOR")).setAsString(nomeComputador);
}

// Returns the query bound but not opened; the caller owns it and must open it before reading. The
// NVL covers only an unset column: a company without a PARAMETROS row gives an empty result and
// not a 0, so check for the end of the data first.
std::unique_ptr<db::Query> ConsultaDiasLimite(db::Database& banco, const rtl::Variant& codigoEmpresa) {
  auto q = std::make_unique<db::Query>(banco);
  q->setSQL(
      QStringLiteral("SELECT NVL(DIAS_LIMITE_PRODUCAO, 0) DIAS_LIMITE_PRODUCAO FROM KOVAR_PCP.PARAMETROS\n"
                     " WHERE CODIGO_EMPRESA = :codigo_empresa"));
  q->ParamByName(QStringLiteral("codigo_empresa")).setValue(codigoEmpresa);
  return q;
}

// Follows the same contract as ConsultaDiasLimite: the caller owns the query and opens it. An
// unknown product gives no row, and an unset switch is returned as NULL, since no NVL is applied.
std::unique_ptr<db::Query> ConsultaImprimeProduto(db::Database& banco, const QString& codigoProduto) {
  auto q = std::make_unique<db::Query>(banco);
  q->setSQL(QStringLiteral(
      "SELECT IMPRIMIR_ETIQUETA_PRODUCAO FROM KOVAR_VEN.PRODUTO WHERE CODIGO_PRODUTO = :codigo_produto"));
  // Spaces around the code are removed here, so the caller can pass text as it was typed.
  BindCodigo(q->ParamByName(QStringLiteral("codigo_produto")), codigoProduto.trimmed());
  return q;
}

}  // namespace labelling
