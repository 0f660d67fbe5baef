// The label screen's order search against the database: the default and
// priority orders, the candidates under key 9, the closing of a finished
// item, the lots granted to the user and their rules, the summary and the
// products grid.
#include <gtest/gtest.h>

#include "db/database.h"
#include "frame/u_kovar.h"
#include "labelling/u_impressaoetiquetas_consultas.h"
#include "rtl/datetime.h"
#include "testsupport/frame_db_suite.h"

using namespace labelling;

// Runs the label screen's order, lot and balance queries against a database seeded with three
// orders and five items, and compares the rows and their order with literal lists. A test puts the
// SQL text into a query, binds its values with the matching Liga function, opens it and reads it
// through the fixture's helpers. Because the tests share the seeded rows, changes to boxes and to
// item and order status are reset after each test, while a test that alters another table puts it
// back itself.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace {

// The suite seeds once and the tests then work on the same rows. A new test that changes a table
// limpa() does not touch, such as parametros, linha_producao or the hours history, has to restore
// it before it ends, or later tests start from other data.
class ImpressaoEtiquetasOrdemSql : public FrameDbSuite {
 protected:
  static void SetUpTestSuite() {
    FrameDbSuite::SetUpTestSuite();
    // The values are picked to tell the rules apart. Priority runs opposite to the order ids (303
    // has 1, 301 has 3), so sorting by id gives a different list. Order 301 holds product 900
    // twice, as items 31 and 35, which shows whether a query returns one item per order or all of
    // them. The users OPER1 and OPERX1 differ by one letter for the lot grants.
    tdb().exec(QStringLiteral(R"SQL(
INSERT INTO kovar_fis.empresa (codigo_empresa, razao_social, sif) VALUES (1, 'EMPRESA 1', '4321');
INSERT INTO kovar.usuario_empresa (usuario, codigo_empresa) VALUES ('OPER1', 1);
INSERT INTO kovar_pcp.linha_producao (id_linha_producao, descricao, codigo_empresa, tipo_processo, ativa,
                                      permite_selecionar_op)
VALUES (21, 'DESOSSA', 1, 'D', 1, 0);
INSERT INTO kovar_ven.produto (sequencial_produto, codigo_produto, descricao, peso_liquido)
VALUES (900, 12345, 'PICANHA', 10), (901, 12346, 'ALCATRA', 5);
INSERT INTO kovar_pcp.parametros (id_parametros, codigo_empresa, utiliza_controle_producao)
VALUES (1, 1, 0);
-- 301 is generic, 302 programmed for 2026-03-09, 303 for the 10th.
INSERT INTO kovar_pcp.tabela_pcp (id_tabela_pcp, descricao, codigo_empresa, id_linha_producao, situacao, origem,
                                  prioridade, operacao, data_programacao)
VALUES (301, 'GENERICA', 1, 21, 'A', 'P', 3, 'P', NULL),
       (302, 'DIA 9', 1, 21, 'A', 'P', 2, 'P', '2026-03-09'),
       (303, 'DIA 10', 1, 21, 'A', 'P', 1, 'P', '2026-03-10');
INSERT INTO kovar_pcp.item_tabela_pcp (id_item_tabela_pcp, id_tabela_pcp, sequencial_produto, situacao,
                                       quantidade_produzir, prioridade_producao, tipo_unidade_medida)
VALUES (31, 301, 900, 'A', 100, 1, 'P'), (32, 302, 900, 'A', 100, 1, 'P'), (33, 303, 900, 'A', 100, 1, 'P'),
       (34, 301, 901, 'A', 2, 2, 'U'), (35, 301, 900, 'A', 50, 3, 'P');
INSERT INTO kovar_pcp.parametro_lote (id_parametro_lote, numero_lote, descricao, operacao, codigo_empresa, origem,
                                      valida_peso, valida_qtde_peca, sobra_producao)
VALUES (1, 10, 'PRODUCAO', 'PR', 1, 'P', 1, 1, 0), (2, 20, 'RECLASSIFICACAO', 'RC', 1, 'P', 0, 0, 1);
INSERT INTO kovar_pcp.parametro_lote_usuario (id_parametro_lote, usuario)
VALUES (1, 'OPERX1'), (1, 'OPER1'), (2, 'OPERX1');
)SQL"));
  }

  void SetUp() override {
    FrameDbSuite::SetUp();
    exec(QStringLiteral("CALL pkg_kovar.set_empresa(1)"));
  }
  void TearDown() override {
    limpa();
    FrameDbSuite::TearDown();
  }
  // Puts back what the tests change most: no boxes, and items and orders open again with no
  // closing date. It is also called in the middle of a test to start a second scenario from the
  // seeded state.
  static void limpa() {
    exec(QStringLiteral("DELETE FROM kovar_pcp.lote_entrada"));
    exec(QStringLiteral("UPDATE kovar_pcp.item_tabela_pcp SET situacao = 'A'"));
    exec(QStringLiteral("UPDATE kovar_pcp.tabela_pcp SET situacao = 'A', data_encerramento = NULL"));
  }

  // The (order, rank) pairs of a query.
  static QStringList linhas(db::Query& q, const char* segunda) {
    // Rewinds first, so the caller's cursor position does not matter, and leaves the query at its
    // end; a caller that reads fields afterwards must call First() or Last(). The ids are compared
    // as the query formats them: zero-padded "000000302" from some statements, plain "302" from
    // others.
    QStringList r;
    for (q.First(); !q.Eof(); q.Next())
      r << q.FieldByName(QStringLiteral("ID_TABELA_PCP")).AsString() + u'/' +
               q.FieldByName(QLatin1String(segunda)).AsString();
    return r;
  }

  // Records n boxes of the same weight for an item, so the produced total is n times peso:
  // caixas(35, 2, 10) gives 20 kg. QString::arg writes a double with six significant digits, so
  // longer item ids or weights would be rounded in the statement.
  static void caixas(double item, int n, double peso) {
    for (int i = 0; i < n; ++i)
      exec(QStringLiteral(
               "INSERT INTO kovar_pcp.lote_entrada (id_lote_entrada, id_item_tabela_pcp, producao, peso) "
               "VALUES (nextval('kovar_pcp.sq_lote_entrada'), %1, 1, %2)")
               .arg(item)
               .arg(peso));
  }
};

TEST_F(ImpressaoEtiquetasOrdemSql, OrdemDoDiaVemPrimeiroEDeNovoNoRanking2) {
  db::Query q(banco());
  q.setSQL(SqlOrdemProducaoDefault());
  LigaOrdemProducaoDefault(q, QStringLiteral("12345"), 21, 1, 0, rtl::EncodeDate(2026, 3, 9));
  q.Open();
  // On 9 March order 302 is the order of the day and leads with rank 1. It then comes again among
  // the rank 2 rows, which follow the priority: 303 (1), 302 (2), 301 (3). Order 301 fills two
  // rows because items 31 and 35 are both product 12345.
  EXPECT_EQ(linhas(q, "ORDEM"), (QStringList{QStringLiteral("000000302/1"), QStringLiteral("000000303/2"),
                                             QStringLiteral("000000302/2"), QStringLiteral("000000301/2"),
                                             QStringLiteral("000000301/2")}));
  q.First();
  EXPECT_DOUBLE_EQ(q.FieldByName(QStringLiteral("GENERICA")).AsFloat(), 0);
  q.Last();
  EXPECT_DOUBLE_EQ(q.FieldByName(QStringLiteral("GENERICA")).AsFloat(), 1);
  // "0": every product of the line.
  q.Close();
  // No order is programmed for 1 March, so none is listed twice, and the five rows are the five
  // seeded items, item 34 of the other product included.
  LigaOrdemProducaoDefault(q, QStringLiteral("0"), 21, 1, 0, rtl::EncodeDate(2026, 3, 1));
  q.Open();
  EXPECT_EQ(q.RecordCount(), 5);
}

TEST_F(ImpressaoEtiquetasOrdemSql, ControleDeProducaoPorHoras) {
  exec(QStringLiteral("UPDATE kovar_pcp.parametros SET utiliza_controle_producao = 1"));
  // Order 303 gets an hours row in situation 'A' and 302 one in 'P', while 301 has none. With the
  // control on, just 303 is returned.
  exec(QStringLiteral(
      "INSERT INTO kovar_pcp.historico_horas_tabela_pcp (id_historico_horas_tabela_pcp, "
      "id_tabela_pcp, situacao, data_inicio) VALUES (1, 303, 'A', now()), (2, 302, 'P', now())"));
  db::Query q(banco());
  q.setSQL(SqlPrioridadeOP());
  LigaPrioridadeOP(q, QStringLiteral("12345"), 21, 0);
  q.Open();
  EXPECT_EQ(linhas(q, "ID_ITEM_TABELA_PCP"), QStringList{QStringLiteral("000000303/33")});
  exec(QStringLiteral("UPDATE kovar_pcp.parametros SET utiliza_controle_producao = 0"));
  exec(QStringLiteral("DELETE FROM kovar_pcp.historico_horas_tabela_pcp"));
  // Closing and opening again without a new Liga call keeps the bound values, so the same search
  // runs on the changed tables. With the control off, all three orders return by priority, and 301
  // brings both its items.
  q.Close();
  q.Open();
  EXPECT_EQ(linhas(q, "ID_ITEM_TABELA_PCP"),
            (QStringList{QStringLiteral("000000303/33"), QStringLiteral("000000302/32"),
                         QStringLiteral("000000301/31"), QStringLiteral("000000301/35")}));
}

TEST_F(ImpressaoEtiquetasOrdemSql, CandidatasDaChave9) {
  // The candidate orders are handed over in the list under key 9, not as a parameter; the binding
  // takes just the product code. The list is emptied first so that no earlier ids join in, and
  // order 303, left out of it, must not appear.
  LimpaClausulaIn(9);
  for (double id : {301.0, 302.0}) InsereClausulaIn(9, rtl::Variant(id));
  db::Query q(banco());
  q.setSQL(SqlOrdemProducao());
  LigaOrdemProducao(q, QStringLiteral("12345"));
  q.Open();
  // One item per order unless the line lets the operator choose.
  EXPECT_EQ(linhas(q, "ID_ITEM_TABELA_PCP"),
            (QStringList{QStringLiteral("302/32"), QStringLiteral("301/31")}));
  q.First();
  EXPECT_EQ(q.FieldByName(QStringLiteral("DESCRICAO")).AsString(), QStringLiteral("302 - DIA 9"));
  EXPECT_EQ(q.FieldByName(QStringLiteral("UNIDADE_PRODUZIDA_PALLET")).AsString(), QStringLiteral("Kg"));
  exec(QStringLiteral("UPDATE kovar_pcp.linha_producao SET permite_selecionar_op = 1"));
  q.Close();
  q.Open();
  EXPECT_EQ(linhas(q, "ID_ITEM_TABELA_PCP"),
            (QStringList{QStringLiteral("302/32"), QStringLiteral("301/31"), QStringLiteral("301/35")}));
  exec(QStringLiteral("UPDATE kovar_pcp.linha_producao SET permite_selecionar_op = 0"));
  // limpa() does not empty this list, so the test does it.
  LimpaClausulaIn(9);
}

// The statements the closing runs (when the item counts as reached is the
// screen's, tested at the screen): the weight of the item's boxes, the item
// closed, the order package closing an order once its items are.
TEST_F(ImpressaoEtiquetasOrdemSql, ItemAtingidoEncerra) {
  const auto situacao = [](const char* sql) { return valor(QString::fromLatin1(sql)); };
  caixas(33, 1, 99.9);
  EXPECT_DOUBLE_EQ(QuantidadeProduzida(banco(), rtl::Variant(33.0), QStringLiteral("P")), 99.9);
  // Asking to close the order while item 33 is open leaves it at 'A'; the same call after
  // EncerraItem turns it to 'C'. The item must therefore be closed first.
  EncerraOrdemProducao(banco(), 303);  // its only item still open
  EXPECT_EQ(situacao("SELECT situacao FROM kovar_pcp.tabela_pcp WHERE id_tabela_pcp = 303"),
            QStringLiteral("A"));
  // EncerraItem does not compare quantities itself: the item closes with 99.9 kg produced of the
  // 100 planned.
  EncerraItem(banco(), rtl::Variant(33.0), rtl::Variant(900.0));
  EXPECT_EQ(situacao("SELECT situacao FROM kovar_pcp.item_tabela_pcp WHERE id_item_tabela_pcp = 33"),
            QStringLiteral("C"));
  EncerraOrdemProducao(banco(), 303);
  EXPECT_EQ(situacao("SELECT situacao FROM kovar_pcp.tabela_pcp WHERE id_tabela_pcp = 303"),
            QStringLiteral("C"));
  limpa();
  // Counted in boxes for a unit item.
  caixas(34, 2, 1);
  EXPECT_DOUBLE_EQ(QuantidadeProduzida(banco(), rtl::Variant(34.0), QStringLiteral("U")), 2);
}

TEST_F(ImpressaoEtiquetasOrdemSql, LoteConcedidoAoUsuarioExato) {
  db::Query q(banco());
  q.setSQL(SqlBuscaLote());
  LigaBuscaLote(q, 1, QStringLiteral("P"), QStringLiteral("OPER1"), QStringLiteral("PR"));
  q.Open();
  ASSERT_EQ(q.RecordCount(), 1);
  EXPECT_EQ(q.FieldByName(QStringLiteral("Número do Lote")).AsString(), QStringLiteral("10"));
  EXPECT_EQ(q.FieldByName(QStringLiteral("Operação")).AsString(), QStringLiteral("PR"));
  // "_" in a user name matches no other user's grant.
  q.Close();
  // Read as a LIKE pattern, "OPER_1" would match OPERX1, who holds a grant on lot 10, and a row
  // would come back. An empty result shows that the name is compared literally.
  LigaBuscaLote(q, 1, QStringLiteral("P"), QStringLiteral("OPER_1"), QStringLiteral("PR"));
  q.Open();
  EXPECT_TRUE(q.Eof());
  q.Close();
  // Lot 20 is the 'RC' lot and is granted to OPERX1 alone, so OPER1 finds nothing.
  LigaBuscaLote(q, 1, QStringLiteral("P"), QStringLiteral("OPER1"), QStringLiteral("RC"));
  q.Open();
  EXPECT_TRUE(q.Eof());
  // The order item's lot, granted the same way.
  exec(QStringLiteral(
      "UPDATE kovar_pcp.item_tabela_pcp SET id_parametro_lote = 2 WHERE id_item_tabela_pcp = 31"));
  db::Query op(banco());
  op.setSQL(SqlBuscaLoteOP());
  LigaBuscaLoteOP(op, 1, QStringLiteral("P"), QStringLiteral("OPERX1"), rtl::Variant(301.0),
                  rtl::Variant(31.0));
  op.Open();
  ASSERT_EQ(op.RecordCount(), 1);
  EXPECT_EQ(op.FieldByName(QStringLiteral("Número do Lote")).AsString(), QStringLiteral("20"));
  op.Close();
  LigaBuscaLoteOP(op, 1, QStringLiteral("P"), QStringLiteral("OPER_X1"), rtl::Variant(301.0),
                  rtl::Variant(31.0));
  op.Open();
  EXPECT_TRUE(op.Eof());
  exec(QStringLiteral("UPDATE kovar_pcp.item_tabela_pcp SET id_parametro_lote = NULL"));
}

TEST_F(ImpressaoEtiquetasOrdemSql, RegrasDoLote) {
  db::Query q(banco());
  q.setSQL(SqlParametroLote());
  // The lot is looked up by its number, 20, not by its id, which is 2. An unknown number such as
  // 21 gives an empty result, not an error.
  LigaParametroLote(q, 1, QStringLiteral("20"));
  q.Open();
  ASSERT_EQ(q.RecordCount(), 1);
  EXPECT_EQ(q.FieldByName(QStringLiteral("OPERACAO_LOTE")).AsString(), QStringLiteral("RC"));
  EXPECT_DOUBLE_EQ(q.FieldByName(QStringLiteral("SOBRA_PRODUCAO")).AsFloat(), 1);
  q.Close();
  LigaParametroLote(q, 1, QStringLiteral("21"));
  q.Open();
  EXPECT_TRUE(q.Eof());
}

TEST_F(ImpressaoEtiquetasOrdemSql, GradeDeProdutosOrdenada) {
  exec(
      QStringLiteral("INSERT INTO kovar_pcp.historico_horas_tabela_pcp (id_historico_horas_tabela_pcp, "
                     "id_tabela_pcp, situacao, data_inicio) VALUES (1, 301, 'A', now())"));
  caixas(34, 1, 3);
  caixas(35, 2, 10);
  db::Query q(banco());
  q.setSQL(SqlSaldoProducao());
  // Switches off all the ordering blocks before enabling the one asked for, so a sort left from
  // the previous call cannot stay active. The SQL text is changed with the query closed, and the
  // values are bound after that. Returns "code/weight produced" per row.
  const auto ordena = [&](const QString& bloco) {
    q.Close();
    AlternaBlocosSql(q, BlocosOrdenacaoSaldo(), false);
    AlternaBlocosSql(q, QStringList{bloco}, true);
    LigaSaldoProducao(q, 301, 0, 0, QStringLiteral("ESTACAO01"));
    q.Open();
    QStringList r;
    for (; !q.Eof(); q.Next())
      r << q.FieldByName(QStringLiteral("CODIGO_PRODUTO")).AsString() + u'/' +
               QString::number(q.FieldByName(QStringLiteral("PESO_PRODUZIDO")).AsFloat());
    return r;
  };
  // value() yields an empty string past the end of the list, so a short result fails the
  // comparison instead of reading out of range.
  EXPECT_EQ(ordena(QStringLiteral("DESCRICAO")).value(0), QStringLiteral("12346/3"));
  EXPECT_EQ(ordena(QStringLiteral("CODIGO_PRODUTO")).value(2), QStringLiteral("12346/3"));
  EXPECT_EQ(ordena(QStringLiteral("MAIS_PRODUZIDO")),
            (QStringList{QStringLiteral("12345/20"), QStringLiteral("12346/3"), QStringLiteral("12345/0")}));
  // ordena() left the cursor at the end. The first row under MAIS_PRODUZIDO is item 35: two boxes
  // of 10 kg are 20 of the 50 planned, hence 40 percent.
  q.First();
  EXPECT_DOUBLE_EQ(q.FieldByName(QStringLiteral("PERCENTUAL_PRODUZIDO")).AsFloat(), 40);
  EXPECT_EQ(q.FieldByName(QStringLiteral("DESCRICAO_PERCENTUAL")).AsString(),
            QStringLiteral("20.0 / 50.0 KG"));
  EXPECT_DOUBLE_EQ(q.FieldByName(QStringLiteral("CAIXAS")).AsFloat(), 2);
  // "Minha Estação": only the station's products.
  q.Close();
  // The fourth argument, now 1, turns on the station filter. The seed assigns no products to
  // ESTACAO01, so nothing is left.
  LigaSaldoProducao(q, 301, 0, 1, QStringLiteral("ESTACAO01"));
  q.Open();
  EXPECT_TRUE(q.Eof());
  exec(QStringLiteral("DELETE FROM kovar_pcp.historico_horas_tabela_pcp"));
}

}  // namespace
