// The piece balance of an order item, apart from the label checks so that
// the weighing screens take it without them.
#include "db/database.h"
#include "peripherals/u_validacaoetiqueta.h"
#include "rtl/strings.h"
#include "u_validacaoetiqueta_comum.h"

namespace validacaoetiqueta {

// Binds null for an empty variant or blank text, so that "no id" is not mistaken for 0. A numeric
// 0 is bound as 0.
void numeroOuNulo(db::Param& p, const rtl::Variant& v) {
  if (v.isEmpty() || (v.type() == rtl::Variant::Type::Text && rtl::Trim(v.toString()).isEmpty()))
    p.clear();
  else
    p.setAsFloat(v.toDouble());
}

}  // namespace validacaoetiqueta

using validacaoetiqueta::numeroOuNulo;

// The carcasses counted as heads in: slaughtered on the order's date for its
// company, when a slaughter line ('M') works for the order (linhaAbate, over
// OP): those of the sales order's destination with a classification it
// accepts, or, without a sales order, once for every domestic destination.
QString SqlCarcacasEntradaRastreabilidade(const QString& linhaAbate) {
  // Returns a subquery in parentheses, not a full statement. It refers to the order item as I, so
  // the enclosing query must have ITEM_TABELA_PCP under that alias.
  QStringList q;
  q << QStringLiteral("(SELECT COUNT(*) FROM KOVAR_PEC.CARCACA_PESAGEM CP");
  q << QStringLiteral("       JOIN KOVAR_PEC.REGISTRO_ABATE R ON R.ID_CARCACA_PESAGEM = CP.ID_CARCACA_PESAGEM");
  q << QStringLiteral("       JOIN KOVAR_PEC.LOTE_ABATE LA ON LA.ID_LOTE_ABATE = R.ID_LOTE_ABATE");
  q << QStringLiteral("       JOIN KOVAR_PEC.ORDEM_COMPRA_GADO OCG ON OCG.ID_ORDEM_COMPRA_GADO = LA.ID_ORDEM_COMPRA_GADO");
  q << QStringLiteral("       JOIN KOVAR_PCP.TABELA_PCP T ON T.ID_TABELA_PCP = I.ID_TABELA_PCP");
  q << QStringLiteral("        AND OCG.DATA_ABATE = T.DATA_PROGRAMACAO AND OCG.CODIGO_EMPRESA = T.CODIGO_EMPRESA");
  q << QStringLiteral("       JOIN KOVAR_PEC.DESTINO_ABATE DA ON");
  // With a sales order, model 'N' takes the classifications 'EX' and 'NR', models 'S' and 'B' only
  // 'EX', and any other model counts nothing.
  q << QStringLiteral("            (I.ID_ORDEM_VENDA IS NOT NULL");
  q << QStringLiteral("             AND DA.ID_DESTINO_ABATE IN (SELECT OV.ID_DESTINO_ABATE FROM KOVAR_VEN.ORDEM_VENDA OV");
  q << QStringLiteral("                                          WHERE OV.ID_ORDEM_VENDA = I.ID_ORDEM_VENDA)");
  q << QStringLiteral("             AND ((DA.MODELO_RASTREABILIDADE = 'N' AND R.RESULTADO_CLASSIFICACAO IN ('EX', 'NR'))");
  q << QStringLiteral("               OR (DA.MODELO_RASTREABILIDADE IN ('S', 'B') AND R.RESULTADO_CLASSIFICACAO = 'EX')))");
  // Every matching destination pairs with every carcass: 100 carcasses and 3 domestic destinations
  // count as 300.
  q << QStringLiteral("         OR (I.ID_ORDEM_VENDA IS NULL AND DA.MERCADO_INTERNO = 1 AND DA.TIPO_DESTINO = 'D')");
  // EXISTS keeps the count unchanged when several slaughter lines work for the order; a join would
  // repeat each carcass per line.
  q << QStringLiteral("      WHERE EXISTS (SELECT 1 FROM KOVAR_PCP.ORDEM_PRODUCAO OP");
  q << QStringLiteral("                      JOIN KOVAR_PCP.LINHA_PRODUCAO LP ON LP.ID_LINHA_PRODUCAO = OP.ID_LINHA_PRODUCAO");
  // The condition goes into the text as SQL and is not bound as a value, so it must come from the
  // program. It may use OP, and also T from the outer part.
  q << QStringLiteral("                     WHERE ") + linhaAbate +
           QStringLiteral(" AND LP.TIPO_PROCESSO = 'M'))");
  return q.join(u'\n');
}

// The inner query gathers the factor and the four quantities, and the outer one converts heads to
// pieces and takes the outputs off. With 100 heads, factor 2 and outputs of 50, 30 and 20, the
// converted input is 200 and 100 pieces remain. The remainder is not held at zero: it turns
// negative when more went out than came in.
QString SqlRastreabilidadePecas() {
  QStringList q;
  q << QStringLiteral("/*PRG# 8214*/ SELECT x.saida_produto QUANTIDADE_PC_SAIDA_PRODUTO,");
  q << QStringLiteral("       x.saida_grupo QUANTIDADE_PC_SAIDA_GRUPO, x.composicao QUANTIDADE_PC_COMPOSICAO,");
  q << QStringLiteral(
      "       x.entrada QUANTIDADE_CABECA_ENTRADA, ROUND(x.entrada * x.fator, 2) "
      "QUANTIDADE_PC_ENTRADA_CONV,");
  q << QStringLiteral(
      "       ROUND(x.entrada * x.fator - (x.saida_produto + x.saida_grupo + x.composicao), 2)");
  q << QStringLiteral("       QUANTIDADE_PC_RESTANTE FROM (");
  // Only a null factor becomes 1; a stored 0 stays 0 and makes the converted input 0.
  q << QStringLiteral(" SELECT nvl(I.FATOR_RASTREABILIDADE_DESOSSA, 1) fator,");
  // Heads in: the boning weighings of the order's boning lines.
  q << QStringLiteral("  (SELECT COUNT(*) FROM KOVAR_PEC.PESAGEM_DESOSSA PD");
  q << QStringLiteral("     JOIN KOVAR_PCP.ORDEM_PRODUCAO OP ON OP.ID_ORDEM_PRODUCAO = PD.ID_ORDEM_PRODUCAO");
  q << QStringLiteral("     JOIN KOVAR_PCP.TABELA_PCP T ON T.ID_TABELA_PCP = OP.ID_TABELA_PCP");
  q << QStringLiteral("     JOIN KOVAR_PCP.LINHA_PRODUCAO LP ON LP.ID_LINHA_PRODUCAO = OP.ID_LINHA_PRODUCAO");
  q << QStringLiteral("    WHERE T.ID_TABELA_PCP = I.ID_TABELA_PCP AND LP.TIPO_PROCESSO = 'D')");
  // Plus the carcasses, when the order runs on a slaughter line.
  q << QStringLiteral("  + ") +
           SqlCarcacasEntradaRastreabilidade(QStringLiteral("OP.ID_TABELA_PCP = T.ID_TABELA_PCP")) +
           QStringLiteral(" entrada,");
  // SUM over no rows is null, and one null would make the whole remainder null, hence the nvl
  // around each sum.
  q << QStringLiteral("  nvl((SELECT SUM(L.QUANTIDADE) FROM KOVAR_PCP.LOTE_ENTRADA L");
  q << QStringLiteral("        WHERE L.ID_TABELA_PCP = I.ID_TABELA_PCP AND L.SEQUENCIAL_PRODUTO = P.SEQUENCIAL_PRODUTO), 0) saida_produto,");
  // The other products of the group, each box divided by its own item's
  // factor, times the item's factor: rounded once, at the end.
  q << QStringLiteral("  ROUND(nvl(I.FATOR_RASTREABILIDADE_DESOSSA, 1) * nvl((SELECT SUM(CASE WHEN I2.FATOR_RASTREABILIDADE_DESOSSA IS NULL THEN L.QUANTIDADE");
  // A factor of 0 leaves the quantity undivided, which avoids a division by zero. Example: 10
  // pieces of a product with factor 4 are 2.5 heads, and with factor 2 on this item they count as
  // 5.
  q << QStringLiteral("                   WHEN I2.FATOR_RASTREABILIDADE_DESOSSA = 0 THEN L.QUANTIDADE");
  q << QStringLiteral("                   ELSE L.QUANTIDADE / I2.FATOR_RASTREABILIDADE_DESOSSA END)");
  q << QStringLiteral("        FROM KOVAR_PCP.LOTE_ENTRADA L");
  q << QStringLiteral("        JOIN KOVAR_VEN.PRODUTO P2 ON P2.SEQUENCIAL_PRODUTO = L.SEQUENCIAL_PRODUTO");
  // The outer join keeps entries without an order item; their factor is null, so their quantity is
  // taken as it is.
  q << QStringLiteral("        LEFT JOIN KOVAR_PCP.ITEM_TABELA_PCP I2 ON I2.ID_ITEM_TABELA_PCP = L.ID_ITEM_TABELA_PCP");
  q << QStringLiteral("       WHERE L.ID_TABELA_PCP = I.ID_TABELA_PCP AND P2.ID_GRUPO = P.ID_GRUPO");
  // The product itself is left out because saida_produto already holds it.
  q << QStringLiteral("         AND P2.SEQUENCIAL_PRODUTO <> P.SEQUENCIAL_PRODUTO), 0), 2) saida_grupo,");
  // For the groups this product is composed of, the pieces are summed per product and only the
  // largest sum counts: 40 of one and 25 of another give 40, not 65.
  q << QStringLiteral("  nvl((SELECT MAX(c.s) FROM (SELECT SUM(L.QUANTIDADE) s FROM KOVAR_PCP.LOTE_ENTRADA L");
  q << QStringLiteral("          JOIN KOVAR_VEN.PRODUTO P3 ON P3.SEQUENCIAL_PRODUTO = L.SEQUENCIAL_PRODUTO");
  q << QStringLiteral("         WHERE L.ID_TABELA_PCP = I.ID_TABELA_PCP");
  q << QStringLiteral("           AND P3.ID_GRUPO IN (SELECT FC.ID_GRUPO FROM KOVAR_PCP.FAMILIA_COMPOSICAO_PRODUTO FC");
  q << QStringLiteral("                                WHERE FC.SEQUENCIAL_PRODUTO = P.SEQUENCIAL_PRODUTO)");
  q << QStringLiteral("         GROUP BY L.SEQUENCIAL_PRODUTO) c), 0)");
  // The other direction: products composed of this product's group. Here all quantities are added
  // together.
  q << QStringLiteral("  + nvl((SELECT SUM(L.QUANTIDADE) FROM KOVAR_PCP.LOTE_ENTRADA L");
  q << QStringLiteral("         WHERE L.ID_TABELA_PCP = I.ID_TABELA_PCP");
  q << QStringLiteral("           AND L.SEQUENCIAL_PRODUTO IN (SELECT FC.SEQUENCIAL_PRODUTO FROM KOVAR_PCP.FAMILIA_COMPOSICAO_PRODUTO FC");
  q << QStringLiteral("                                         WHERE FC.ID_GRUPO = P.ID_GRUPO)), 0) composicao");
  q << QStringLiteral("   FROM KOVAR_PCP.ITEM_TABELA_PCP I");
  q << QStringLiteral("   JOIN KOVAR_VEN.PRODUTO P ON P.SEQUENCIAL_PRODUTO = I.SEQUENCIAL_PRODUTO");
  // Both conditions must hold for the same item, so a product code that does not belong to the
  // order item yields no row rather than a row of zeros.
  q << QStringLiteral("  WHERE P.CODIGO_PRODUTO = :CODIGO_PRODUTO AND I.ID_ITEM_TABELA_PCP = :ID_ITEM_TABELA_PCP) x");
  return q.join(u'\n');
}

// Binds both parameters of SqlRastreabilidadePecas and must run before the query is opened. A code
// that is not a number becomes 0. A blank item id becomes null, which equals nothing in SQL, so
// the query returns no row.
void LigaRastreabilidadePecas(db::Query& q, const QString& codigoProduto, const rtl::Variant& idItemTabelaPcp) {
  q.ParamByName(QStringLiteral("CODIGO_PRODUTO")).setAsFloat(rtl::Trim(codigoProduto).toDouble());
  numeroOuNulo(q.ParamByName(QStringLiteral("ID_ITEM_TABELA_PCP")), idItemTabelaPcp);
}

