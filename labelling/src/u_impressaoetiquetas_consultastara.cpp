/*
 * Builds, binds and reads the queries behind a weighed box's labels: tare, employee rights, batch
 * checks, label layouts, industrial containers, GTIN lookup and traceability counts. Statements
 * that callers run themselves come as a text function, mostly paired with a function that fills
 * its parameters, so the names in the two must agree. The Le functions and the GTIN lookup open
 * the query themselves and hand back plain values, with a default result when no row matches.
 * Product codes are trimmed before binding, and optional ones go through a helper that binds null
 * when they are empty. Nothing is kept between calls.
 */
#include "labelling/u_impressaoetiquetas_consultastara.h"

#include <QStringList>

#include "db/database.h"
#include "frame/u_consulta.h"
#include "peripherals/u_validacaoetiqueta.h"
#include "rtl/datetime.h"

namespace labelling {

using frame::BindCodigo;
using frame::Consulta;

namespace {

// An empty value becomes a null parameter rather than an empty code. An equality test against null
// is never true in SQL, so a filter on it finds no row, while a left join on it keeps the main row
// and leaves the joined columns null.
void CodigoOuNulo(db::Param& p, const rtl::Variant& v) {
  if (v.isEmpty())
    p.clear();
  else
    BindCodigo(p, v.toString().trimmed());
}

}  // namespace

// The item's order tare replaces the packaging weight when it is neither null nor zero: with an
// order tare of 0.5 and a packaging weight of 0.8, PESO_EMBALAGEM is 0.5. TARA_EMBALAGEM takes the
// item's own tare first, and a stored 0 counts because NVL replaces only null. Failing that, it is
// the gross weight function's result less that same PESO_EMBALAGEM. Item data hangs on a left
// join, so a product outside the production table still returns its row, with zeros for the item's
// share.
QString SqlTara() {
  return QStringLiteral(
      "SELECT NVL(EMB.UTILIZA_EMBALAGEM_PLASTICA, 0) UTILIZA_EMBALAGEM_PLASTICA,\n"
      "       NVL(EMB.PESO_EMBALAGEM_PLASTICA, 0) PESO_EMBALAGEM_PLASTICA,\n"
      "       NVL(CASE WHEN NVL(I.TARA_ORDEM_PRODUCAO, 0) <> 0 THEN I.TARA_ORDEM_PRODUCAO ELSE EMB.PESO END, 0)\n"
      "         PESO_EMBALAGEM,\n"
      "       NVL(P.QUANTIDADE_EMBALAGEM, 0) QUANTIDADE_EMBALAGEM,\n"
      "       NVL(P.EMBALAGEM_INDIVIDUAL, 0) EMBALAGEM_INDIVIDUAL,\n"
      "       NVL(P.EMBALAGEM_COLETIVA, 0) EMBALAGEM_COLETIVA,\n"
      "       NVL(I.TARA_EMBALAGEM, 0) + NVL(I.TARA_ORDEM_PRODUCAO, 0) TARA_EMBALAGEM_PRG,\n"
      "       NVL(I.TARA_EMBALAGEM,\n"
      "           KOVAR_VEN.PESO_BRUTO_PRODUTO(P.SEQUENCIAL_PRODUTO, 0, :p_qtd_pc, 1, I.TARA_ORDEM_PRODUCAO)\n"
      "           - NVL(CASE WHEN NVL(I.TARA_ORDEM_PRODUCAO, 0) <> 0 THEN I.TARA_ORDEM_PRODUCAO ELSE EMB.PESO END, 0))\n"
      "         TARA_EMBALAGEM,\n"
      "       KOVAR_VEN.PESO_BRUTO_PRODUTO(P.SEQUENCIAL_PRODUTO, 0, :p_qtd_pc, 1, 0) TARA_TOTAL\n"
      "  FROM KOVAR_VEN.PRODUTO P\n"
      "  LEFT JOIN KOVAR_VEN.EMBALAGEM EMB ON EMB.ID_EMBALAGEM = P.ID_EMBALAGEM\n"
      "  LEFT JOIN KOVAR_PCP.ITEM_TABELA_PCP I\n"
      "    ON I.SEQUENCIAL_PRODUTO = P.SEQUENCIAL_PRODUTO AND I.ID_ITEM_TABELA_PCP = :id_item_tabela_pcp\n"
      " WHERE P.CODIGO_PRODUTO = :codigo_produto");
}

// The piece count appears twice in the tare text under one name and is set here by that name.
// Without a count the parameter is left untouched, so a query that is reused keeps whatever it
// held before.
void LigaTara(db::Query& q, std::optional<int> pecas, const rtl::Variant& idItemTabelaPcp,
              const QString& codigoProduto) {
  if (pecas) q.ParamByName(QStringLiteral("p_qtd_pc")).setAsFloat(*pecas);
  // An empty item id is allowed: the join then matches no item and the tare comes from the product
  // and its packaging alone.
  CodigoOuNulo(q.ParamByName(QStringLiteral("id_item_tabela_pcp")), idItemTabelaPcp);
  BindCodigo(q.ParamByName(QStringLiteral("codigo_produto")), codigoProduto.trimmed());
}

// Returns the query prepared but not opened, and the caller owns it. The user name matches
// whatever its case, and a right that is null in the table reads as 0, so an unset permission is
// the same as a refused one.
std::unique_ptr<db::Query> ConsultaDireitosFuncionario(db::Database& banco, const QString& usuario) {
  auto q = std::make_unique<db::Query>(banco);
  q->setSQL(
      QStringLiteral("SELECT NVL(UTILIZA_PESO_PADRAO, 0) UTILIZA_PESO_PADRAO,\n"
                     "       NVL(PERMITE_ALTERAR_DATA_IMPRESSA, 0) PERMITE_ALTERAR_DATA_IMPRESSA,\n"
                     "       NVL(PERMITE_REIMPRESSAO_ETIQUETAS, 0) PERMITE_REIMPRESSAO_ETIQUETAS,\n"
                     "       NVL(PERMITE_ALTERAR_LOTE_IMP_EQTA, 0) PERMITE_ALTERAR_LOTE_IMP_EQTA,\n"
                     "       NVL(SOLICITA_SENHA_ALTERA_LOTE, 0) SOLICITA_SENHA_ALTERA_LOTE\n"
                     "  FROM KOVAR_RH.FUNCIONARIO\n"
                     " WHERE UPPER(USERNAME) = UPPER(:usuario)"));
  q->ParamByName(QStringLiteral("usuario")).setAsString(usuario);
  return q;
}

DireitosFuncionario LeDireitosFuncionario(db::Database& banco, const QString& usuario) {
  // Read once in a box's read scope: its steps ask for them more than once.
  const std::unique_ptr<db::Query> q = ConsultaDireitosFuncionario(banco, usuario);
  q->OpenKept();
  DireitosFuncionario d;
  // An unknown user gets the struct as constructed, without existe being set below. Callers can
  // thus tell a missing employee from one whose rights are all 0.
  if (q->Eof()) return d;
  const auto numero = [&q](const char* coluna) { return q->FieldByName(QLatin1String(coluna)).AsFloat(); };
  d.existe = true;
  d.utilizaPesoPadrao = numero("UTILIZA_PESO_PADRAO");
  d.permiteAlterarDataImpressa = numero("PERMITE_ALTERAR_DATA_IMPRESSA");
  d.permiteReimpressaoEtiquetas = numero("PERMITE_REIMPRESSAO_ETIQUETAS");
  d.permiteAlterarLote = numero("PERMITE_ALTERAR_LOTE_IMP_EQTA");
  d.solicitaSenhaAlteraLote = numero("SOLICITA_SENHA_ALTERA_LOTE");
  return d;
}

// A missing product and a product with a null net weight both give nullopt, while a stored zero
// comes back as 0. Callers that divide by the weight or compare with it must handle the two cases
// apart.
std::optional<double> LePesoLiquidoProduto(db::Database& banco, const QString& codigoProduto) {
  Consulta c(banco, QStringLiteral("SELECT PESO_LIQUIDO FROM KOVAR_VEN.PRODUTO WHERE CODIGO_PRODUTO = :codigo_produto"));
  BindCodigo(c[QStringLiteral("codigo_produto")], codigoProduto.trimmed());
  c.q.Open();
  if (c.q.Eof() || c.q.Fields(0).IsNull()) return std::nullopt;
  return c.q.Fields(0).AsFloat();
}

// Works as a membership test: a row comes back only if this user is linked to this batch
// parameter, and the selected id merely repeats the one passed in. The user is compared as
// written, whereas the employee query folds case.
QString SqlValidaLote() {
  return QStringLiteral(
      "SELECT PLU.ID_PARAMETRO_LOTE\n"
      "  FROM KOVAR_PCP.PARAMETRO_LOTE_USUARIO PLU\n"
      " WHERE PLU.ID_PARAMETRO_LOTE = :parametro_lote\n"
      "   AND PLU.USUARIO = :usuario");
}

void LigaValidaLote(db::Query& q, double idParametroLote, const QString& usuario) {
  q.ParamByName(QStringLiteral("parametro_lote")).setAsFloat(idParametroLote);
  q.ParamByName(QStringLiteral("usuario")).setAsString(usuario);
}

// Stores the batch parameter on the item found by production table and product, not by item id, so
// each item row that shares the pair is changed. It does not report how many rows were hit, and a
// pair that matches none passes silently. No transaction is opened or committed here.
void LoteDefinitivoNoItem(db::Database& banco, double idTabelaPcp, const rtl::Variant& sequencialProduto,
                          double idParametroLote) {
  Consulta c(banco, QStringLiteral("UPDATE KOVAR_PCP.ITEM_TABELA_PCP SET ID_PARAMETRO_LOTE = :parametro_lote\n"
                                   " WHERE ID_TABELA_PCP = :id_tabela_pcp\n"
                                   "   AND SEQUENCIAL_PRODUTO = :sequencial_produto"));
  c[QStringLiteral("parametro_lote")].setAsFloat(idParametroLote);
  c[QStringLiteral("id_tabela_pcp")].setAsFloat(idTabelaPcp);
  c[QStringLiteral("sequencial_produto")].setValue(sequencialProduto);
  c.q.ExecSQL();
}

// Picks the item's reprocessing layout or its normal one and never falls back from one to the
// other. The outer filter drops an item whose chosen layout is null, so an empty result means that
// the order sets no layout of that kind. The left join keeps a layout id that has no row in
// LAYOUT_EXP, with ATIVO null. The language comes from the item, not from the layout.
QString SqlLayoutOrdem() {
  return QStringLiteral(
      "SELECT X.ID_LAYOUT_EXP, LE.ATIVO, X.ID_IDIOMA\n"
      "  FROM (SELECT CASE WHEN :layout_reprocesso = 'S' THEN I.ID_LAYOUT_EXP_REPROCESSO ELSE I.ID_LAYOUT_EXP END\n"
      "                 ID_LAYOUT_EXP, I.ID_IDIOMA\n"
      "          FROM KOVAR_PCP.ITEM_TABELA_PCP I\n"
      "          JOIN KOVAR_VEN.PRODUTO P ON P.SEQUENCIAL_PRODUTO = I.SEQUENCIAL_PRODUTO\n"
      "         WHERE I.ID_TABELA_PCP = :id_tabela_pcp\n"
      "           AND P.CODIGO_PRODUTO = :codigo_produto) X\n"
      "  LEFT JOIN KOVAR_VEN.LAYOUT_EXP LE ON LE.ID_LAYOUT_EXP = X.ID_LAYOUT_EXP\n"
      " WHERE X.ID_LAYOUT_EXP IS NOT NULL");
}

void LigaLayoutOrdem(db::Query& q, bool reprocesso, const rtl::Variant& codigoProduto,
                     const rtl::Variant& idTabelaPcp) {
  // The SQL compares this with the letter 'S', so the flag has to travel as text; another value
  // would select the normal layout.
  q.ParamByName(QStringLiteral("layout_reprocesso")).setAsString(reprocesso ? QStringLiteral("S") : QStringLiteral("N"));
  CodigoOuNulo(q.ParamByName(QStringLiteral("codigo_produto")), codigoProduto);
  CodigoOuNulo(q.ParamByName(QStringLiteral("id_tabela_pcp")), idTabelaPcp);
}

// The layout reached through the product's material, with the language taken from the layout
// itself. Unlike the order's query it does not filter nulls: a material without a layout still
// returns a row, with ID_LAYOUT_EXP null, so finding a row is not proof of having a layout.
QString SqlLayout() {
  return QStringLiteral(
      "SELECT M.ID_LAYOUT_EXP, LE.ID_IDIOMA, LE.ATIVO\n"
      "  FROM KOVAR_VEN.PRODUTO P\n"
      "  JOIN KOVAR_MAT.MATERIAL M ON M.CODIGO_MATERIAL = P.CODIGO_MATERIAL\n"
      "  LEFT JOIN KOVAR_VEN.LAYOUT_EXP LE ON LE.ID_LAYOUT_EXP = M.ID_LAYOUT_EXP\n"
      " WHERE P.CODIGO_PRODUTO = :codigo_produto");
}

void LigaLayout(db::Query& q, const rtl::Variant& codigoProduto) {
  CodigoOuNulo(q.ParamByName(QStringLiteral("codigo_produto")), codigoProduto);
}

// --- industrial container and rods

QString SqlRecipienteIndustrial() {
  return QStringLiteral(
      "SELECT CODIGO, DESCRICAO, PESO, ID_RECIPIENTE_INDUSTRIAL\n"
      "  FROM KOVAR_PCP.RECIPIENTE_INDUSTRIAL\n"
      " ORDER BY CODIGO");
}

// A product that is not found gives the default struct. The container counts as used only when the
// column is exactly 1.
RecipienteProduto LeRecipienteProduto(db::Database& banco, const QString& codigoProduto) {
  Consulta c(banco, QStringLiteral("SELECT UTILIZA_RECIPIENTE_INDUSTRIAL, TARA_VARA\n"
                                   "  FROM KOVAR_VEN.PRODUTO\n"
                                   " WHERE CODIGO_PRODUTO = :codigo_produto"));
  BindCodigo(c[QStringLiteral("codigo_produto")], codigoProduto.trimmed());
  c.q.Open();
  RecipienteProduto r;
  if (c.q.Eof()) return r;
  r.utiliza = c.numero("UTILIZA_RECIPIENTE_INDUSTRIAL") == 1;
  r.taraVara = c.numero("TARA_VARA");
  return r;
}

// Finds the container and rod count of the latest entry for this product on this production line
// today, latest meaning the highest ID_LOTE_ENTRADA and not the latest time. If there is none,
// encontrado is not set and the other fields keep their defaults.
UltimoRecipiente LeUltimoRecipiente(db::Database& banco, double idLinhaProducao, rtl::DateTime hoje,
                                    const QString& codigoProduto) {
  Consulta c(banco, QStringLiteral(
                        "SELECT LE.ID_RECIPIENTE_INDUSTRIAL, LE.QTDE_VARA\n"
                        "  FROM KOVAR_PCP.LOTE_ENTRADA LE, KOVAR_PCP.TABELA_PCP T, KOVAR_VEN.PRODUTO PR\n"
                        " WHERE LE.ID_TABELA_PCP = T.ID_TABELA_PCP\n"
                        "   AND T.ID_LINHA_PRODUCAO = :id_linha_producao\n"
                        "   AND LE.DATA_PRODUCAO >= :hoje AND LE.DATA_PRODUCAO < :hoje + INTERVAL '1 day'\n"
                        "   AND LE.SEQUENCIAL_PRODUTO = PR.SEQUENCIAL_PRODUTO\n"
                        "   AND PR.CODIGO_PRODUTO = :codigo_produto\n"
                        " ORDER BY LE.ID_LOTE_ENTRADA DESC\n"
                        " LIMIT 1"));
  c[QStringLiteral("id_linha_producao")].setAsFloat(idLinhaProducao);
  // The time of day is cut off so that the range covers the whole day: 45000.6 becomes 45000, and
  // entries from that midnight up to, but not including, the next one qualify. With the time left
  // in, entries made earlier today would be missed.
  c[QStringLiteral("hoje")].setAsDateTime(rtl::DateTime{rtl::Trunc(hoje.days)});
  BindCodigo(c[QStringLiteral("codigo_produto")], codigoProduto.trimmed());
  c.q.Open();
  UltimoRecipiente u;
  if (c.q.Eof()) return u;
  u.encontrado = true;
  // Kept as a variant, so an entry without a container stays null instead of turning into id 0.
  u.idRecipiente = c.q.FieldByName(QStringLiteral("ID_RECIPIENTE_INDUSTRIAL")).AsVariant();
  u.qtdeVara = c.numero("QTDE_VARA");
  return u;
}

// --- product by GTIN-13

QString ProdutoDoGtin(db::Database& banco, double codigoEmpresa, const QString& ean) {
  // Only codes registered under standard '13' for the given company count, so the same digits
  // under another company or standard are not found. An empty string means no match.
  Consulta c(banco, QStringLiteral("SELECT P.CODIGO_PRODUTO\n"
                                   "  FROM KOVAR_VEN.PRODUTO P\n"
                                   "  JOIN KOVAR_VEN.PRODUTO_EAN PE ON PE.SEQUENCIAL_PRODUTO = P.SEQUENCIAL_PRODUTO\n"
                                   " WHERE PE.CODIGO_EMPRESA = :codigo_empresa\n"
                                   "   AND PE.PADRAO = '13'\n"
                                   "   AND PE.CODIGO_EAN = :codigo_ean"));
  c[QStringLiteral("codigo_empresa")].setAsFloat(codigoEmpresa);
  c[QStringLiteral("codigo_ean")].setAsString(ean);
  c.q.Open();
  return c.q.Eof() ? QString() : c.texto("CODIGO_PRODUTO");
}

// One row for one item, nested in two levels: the inner select works out entrada, saida_produto,
// saida_grupo and composicao, and the outer one combines them by name. The aliases I, P and F are
// shared by the subqueries, so renaming one means changing them all. Both the product code and the
// item id must match, or no row comes back.
QString SqlRastreabilidadeTela() {
  // F is the item's factor (a missing or zero one leaves the counts
  // undivided); "rounded up" is x + 0.49999 to a whole number.
  QStringList q;
  q << QStringLiteral("SELECT x.saida_produto QUANTIDADE_PC_SAIDA_PRODUTO,");
  // This column already contains the composition count, which is also shown alone. The remainder
  // therefore subtracts the inner names: with 20 in, 3 of the product, 5 of the group and 4 of
  // composition, this column is 9 and the remainder is 20 - 12 = 8. Subtracting the composition
  // again from the displayed columns would count it twice.
  q << QStringLiteral("       x.saida_grupo + x.composicao QUANTIDADE_PC_SAIDA_GRUPO,");
  q << QStringLiteral("       x.composicao QUANTIDADE_PC_COMPOSICAO, x.entrada QUANTIDADE_CABECA_ENTRADA,");
  q << QStringLiteral("       ROUND(x.entrada, 2) QUANTIDADE_PC_ENTRADA_CONV,");
  q << QStringLiteral(
      "       ROUND(x.entrada - (x.saida_produto + x.saida_grupo + x.composicao), 2) QUANTIDADE_PC_RESTANTE");
  q << QStringLiteral("  FROM (SELECT");
  // Heads in: the boning weighings of the order whose product is a raw
  // material of P's group, and the carcasses of the item's slaughter lines.
  q << QStringLiteral("  (SELECT COUNT(*) FROM KOVAR_PEC.PESAGEM_DESOSSA PD");
  q << QStringLiteral("     JOIN KOVAR_PCP.ORDEM_PRODUCAO OP ON OP.ID_ORDEM_PRODUCAO = PD.ID_ORDEM_PRODUCAO");
  q << QStringLiteral("     JOIN KOVAR_PCP.LINHA_PRODUCAO LP ON LP.ID_LINHA_PRODUCAO = OP.ID_LINHA_PRODUCAO");
  q << QStringLiteral("    WHERE OP.ID_TABELA_PCP = I.ID_TABELA_PCP AND LP.TIPO_PROCESSO = 'D'");
  q << QStringLiteral(
      "      AND PD.SEQUENCIAL_PRODUTO IN (SELECT G.SEQUENCIAL_PRODUTO FROM KOVAR_PCP.GRUPO_MATERIA_PRIMA G");
  q << QStringLiteral("                                     WHERE G.ID_GRUPO = P.ID_GRUPO))");
  // The condition refers to OP, which has to be an alias inside the fragment, since the OP of the
  // subquery above is out of scope here. The fragment must also be a complete scalar expression,
  // because it is added to the boning count.
  q << QStringLiteral("  + ") +
           SqlCarcacasEntradaRastreabilidade(QStringLiteral("OP.ID_ITEM_TABELA_PCP = I.ID_ITEM_TABELA_PCP")) +
           QStringLiteral(" entrada,");
  q << QStringLiteral("  ROUND(nvl((SELECT SUM(L.QUANTIDADE) FROM KOVAR_PCP.LOTE_ENTRADA L");
  q << QStringLiteral(
      "              WHERE L.ID_TABELA_PCP = I.ID_TABELA_PCP AND L.SEQUENCIAL_PRODUTO = "
      "P.SEQUENCIAL_PRODUTO");
  // Entries of this product count only with PRODUCAO = 1. For instance, 9 pieces at factor 4 give
  // 2.25 + 0.49999 = 2.74999, rounded to 3, while 8 pieces give 2.49999 and stay at 2.
  q << QStringLiteral("                AND L.PRODUCAO = 1), 0) / F.F + 0.49999) saida_produto,");
  // Other products of the group are divided by their own item's factor, not by F, and only the sum
  // is rounded up. So 3 pieces at factor 2 and 5 at factor 4 give 1.5 + 1.25 = 2.75, which becomes
  // 3; rounding each one first would give 4.
  q << QStringLiteral(
      "  ROUND(ROUND(nvl((SELECT SUM(CASE WHEN nvl(I2.FATOR_RASTREABILIDADE_DESOSSA, 0) = 0 THEN "
      "L.QUANTIDADE");
  q << QStringLiteral(
      "                                 ELSE L.QUANTIDADE / I2.FATOR_RASTREABILIDADE_DESOSSA END)");
  q << QStringLiteral("                    FROM KOVAR_PCP.LOTE_ENTRADA L");
  q << QStringLiteral(
      "                    JOIN KOVAR_VEN.PRODUTO P2 ON P2.SEQUENCIAL_PRODUTO = L.SEQUENCIAL_PRODUTO");
  q << QStringLiteral(
      "                    JOIN KOVAR_PCP.ITEM_TABELA_PCP I2 ON I2.ID_ITEM_TABELA_PCP = "
      "L.ID_ITEM_TABELA_PCP");
  q << QStringLiteral("                     AND I2.ID_TABELA_PCP = I.ID_TABELA_PCP");
  q << QStringLiteral(
      "                   WHERE L.ID_TABELA_PCP = I.ID_TABELA_PCP AND P2.ID_GRUPO = P.ID_GRUPO");
  q << QStringLiteral(
      "                     AND P2.SEQUENCIAL_PRODUTO <> P.SEQUENCIAL_PRODUTO), 0) + 0.49999), 2) "
      "saida_grupo,");
  // The first part totals each product of the groups that make up this one and keeps only the
  // largest total. The second adds up all entries of products that this product's group goes into.
  // Totals of 6 and 10 with a second part of 5 give 15, and at factor 4 that is 3.75, rounded up
  // to 4.
  q << QStringLiteral(
      "  ROUND((nvl((SELECT MAX(c.s) FROM (SELECT SUM(L.QUANTIDADE) s FROM KOVAR_PCP.LOTE_ENTRADA L");
  q << QStringLiteral(
      "                JOIN KOVAR_VEN.PRODUTO P3 ON P3.SEQUENCIAL_PRODUTO = L.SEQUENCIAL_PRODUTO");
  q << QStringLiteral("               WHERE L.ID_TABELA_PCP = I.ID_TABELA_PCP");
  q << QStringLiteral(
      "                 AND P3.ID_GRUPO IN (SELECT FC.ID_GRUPO FROM KOVAR_PCP.FAMILIA_COMPOSICAO_PRODUTO FC");
  q << QStringLiteral(
      "                                      WHERE FC.SEQUENCIAL_PRODUTO = P.SEQUENCIAL_PRODUTO)");
  q << QStringLiteral("               GROUP BY L.SEQUENCIAL_PRODUTO) c), 0)");
  q << QStringLiteral("        + nvl((SELECT SUM(L.QUANTIDADE) FROM KOVAR_PCP.LOTE_ENTRADA L");
  q << QStringLiteral("               WHERE L.ID_TABELA_PCP = I.ID_TABELA_PCP");
  q << QStringLiteral("                 AND L.SEQUENCIAL_PRODUTO IN (SELECT FC.SEQUENCIAL_PRODUTO");
  q << QStringLiteral(
      "                                                FROM KOVAR_PCP.FAMILIA_COMPOSICAO_PRODUTO FC");
  q << QStringLiteral(
      "                                               WHERE FC.ID_GRUPO = P.ID_GRUPO)), 0)) / F.F + 0.49999) "
      "composicao");
  q << QStringLiteral("   FROM KOVAR_PCP.ITEM_TABELA_PCP I");
  q << QStringLiteral("   JOIN KOVAR_VEN.PRODUTO P ON P.SEQUENCIAL_PRODUTO = I.SEQUENCIAL_PRODUTO");
  // Works out the divisor once per item, with 1 in place of null or zero, so the divisions above
  // cannot fail on it.
  q << QStringLiteral(
      "   CROSS JOIN LATERAL (SELECT CASE WHEN nvl(I.FATOR_RASTREABILIDADE_DESOSSA, 0) = 0 THEN 1");
  q << QStringLiteral("                              ELSE I.FATOR_RASTREABILIDADE_DESOSSA END F) F");
  q << QStringLiteral(
      "  WHERE P.CODIGO_PRODUTO = :CODIGO_PRODUTO AND I.ID_ITEM_TABELA_PCP = :ID_ITEM_TABELA_PCP) x");
  return q.join(u'\n');
}

}  // namespace labelling
