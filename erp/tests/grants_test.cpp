// An operator at a psql prompt can do what a station does and nothing more:
// rights, parameters, products, orders and label layouts are read-only, boxes
// and their not-printed records cannot be deleted by hand, routines the
// stations never call cannot be called, and the session takes only a
// company the operator belongs to.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "support/pgsession.h"
#include "testsupport/testdb.h"

using erptest::PgSession;

namespace {

class OperatorGrants : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    db_ = std::make_unique<testsupport::TestDatabase>();
    db_->createLoginRole("ERPOPER1", "oper-pw-1");
    db_->exec(
        "INSERT INTO kovar_fis.empresa (codigo_empresa, razao_social) VALUES (1, 'UM'), (2, 'DOIS');"
        "INSERT INTO kovar.usuario_empresa (usuario, codigo_empresa) VALUES ('ERPOPER1', 1);"
        "INSERT INTO kovar_pcp.linha_producao (id_linha_producao, codigo_empresa) VALUES (1, 1);"
        "INSERT INTO kovar_ven.layout_exp (id_layout_exp, descricao, ativo, novo_layout, sql) "
        "VALUES (5, 'caixa', 1, 1, 'SELECT 1 FROM dual');"
        "INSERT INTO kovar_pcp.lote_entrada (id_lote_entrada, numero_caixa) VALUES (900, 'C900');");
  }
  static void TearDownTestSuite() { db_.reset(); }
  static std::unique_ptr<PgSession> operador() {
    return std::make_unique<PgSession>(db_->params("ERPOPER1", "oper-pw-1"));
  }
  static std::string refused(PgSession& s, const std::string& sql) {
    try {
      s.exec(sql);
    } catch (const std::exception& e) {
      return e.what();
    }
    return "";
  }
  static inline std::unique_ptr<testsupport::TestDatabase> db_;
};

TEST_F(OperatorGrants, WhatNoStationDoesIsRefused) {
  const char* abusos[] = {
      // The second-copy and reprint rights of the operator himself.
      "UPDATE kovar_rh.funcionario SET permite_impressao_2_via = 1, permite_reimpressao_etiquetas = 1",
      "INSERT INTO kovar_pcp.parametro_usuario_estorno DEFAULT VALUES",
      // The SQL every station runs for a layout.
      "UPDATE kovar_ven.layout_exp SET sql = 'SELECT 2 FROM dual'",
      "INSERT INTO kovar_ven.layout_exp DEFAULT VALUES",
      "UPDATE kovar_pcp.parametros SET layout_quarteio = 1",
      "UPDATE kovar_ven.produto SET descricao = 'x'",
      "UPDATE kovar_pcp.tabela_pcp SET situacao = 'A'",
      "UPDATE kovar_pcp.parametro_balanca SET estacao = 'OUTRA'",
      "DELETE FROM kovar_pcp.lote_entrada",
      "DELETE FROM kovar_pcp.lote_entrada_nao_impresso",
      "DELETE FROM kovar_pcp.item_tabela_pcp",
      "DELETE FROM kovar_pcp.quarteio",
      "TRUNCATE kovar_pcp.lote_entrada",
      "SELECT setval('kovar_pcp.sq_lote_entrada', 1)",
      // Routines the stations never call.
      "CALL pkg_lote_entrada.set_v_cancelando_impressao(1)",
      "CALL pkg_conta_corrente_lote.incluir(900, NULL, NULL, NULL, NULL, NULL, 1, 1, 'C900', NULL, 1, 900, "
      "1, "
      "'X', NULL, 'S', 0)",
      "SELECT kovar_sessao.chave(1, now())",
      // Another company.
      "CALL pkg_kovar.set_empresa(2)",
  };
  auto s = operador();
  for (const char* sql : abusos) {
    SCOPED_TRACE(sql);
    const std::string erro = refused(*s, sql);
    EXPECT_TRUE(erro.find("permission denied") != std::string::npos ||
                erro.find("sem permissão na empresa 2") != std::string::npos)
        << erro;
  }
  PgSession root(db_->adminParams());
  EXPECT_EQ(root.scalar("SELECT sql FROM kovar_ven.layout_exp WHERE id_layout_exp = 5"),
            "SELECT 1 FROM dual");
  EXPECT_EQ(root.scalar("SELECT count(*) FROM kovar_pcp.lote_entrada"), "1");
  EXPECT_EQ(s->scalar("SELECT coalesce(pkg_kovar.get_empresa()::text, '-')"), "-");
}

TEST_F(OperatorGrants, WhatAStationDoesStillWorks) {
  auto s = operador();
  s->exec("CALL pkg_kovar.set_empresa(1)");
  EXPECT_EQ(s->scalar("SELECT pkg_kovar.get_empresa()::text"), "1");
  s->exec("CALL kovar.set_nls_parameters()");
  // The layout's use mark, through its routine only.
  s->exec("CALL pkg_layout_exp.setar_data_utilizacao(5)");
  PgSession root(db_->adminParams());
  EXPECT_EQ(root.scalar("SELECT count(*) FROM kovar_ven.layout_exp WHERE data_utilizacao IS NOT NULL"), "1");
  // A box, its second copy mark and the printer port of the station.
  s->exec(
      "INSERT INTO kovar_pcp.lote_entrada (id_lote_entrada, numero_caixa, id_linha_producao) "
      "VALUES (nextval('kovar_pcp.sq_lote_entrada'), 'C901', 1)");
  s->exec("UPDATE kovar_pcp.lote_entrada SET segunda_via = 1 WHERE numero_caixa = 'C901'");
  s->exec(
      "UPDATE kovar_pcp.parametro_balanca SET porta_impressora_1 = 'ZEBRA' WHERE id_parametro_balanca = 0");
  s->exec("UPDATE kovar_pcp.item_tabela_pcp SET situacao = 'C' WHERE id_item_tabela_pcp = 0");
  // A failed label's undo deletes its box, with the routine's rights.
  s->exec(
      "INSERT INTO kovar_pcp.lote_entrada (id_lote_entrada, numero_caixa, id_linha_producao) "
      "VALUES (nextval('kovar_pcp.sq_lote_entrada'), 'C902', 1)");
  s->exec(
      "SELECT pkg_lote_entrada.desfazer_etiqueta(0, 1, id_lote_entrada, '05-teste', NULL, NULL) "
      "FROM kovar_pcp.lote_entrada WHERE numero_caixa = 'C902'");
  EXPECT_EQ(root.scalar("SELECT count(*) FROM kovar_pcp.lote_entrada WHERE numero_caixa = 'C902'"), "0");
  EXPECT_EQ(root.scalar("SELECT usuario_criacao FROM kovar_pcp.lote_entrada_nao_impresso "
                        "WHERE numero_caixa = 'C902'"),
            "ERPOPER1");
}

// Their owner is a role of their own, neither a superuser nor able to log
// in, and no caller's temporary object comes before theirs.
TEST_F(OperatorGrants, RoutinesWithTheOwnersRightsHaveAFixedSearchPathAndAnOwnerOfTheirOwn) {
  PgSession root(db_->adminParams());
  auto rows = root.query(
      "SELECT n.nspname || '.' || p.proname, coalesce(array_to_string(p.proconfig, ','), ''), o.rolname, "
      "       o.rolsuper OR o.rolcanlogin "
      "  FROM pg_proc p JOIN pg_namespace n ON n.oid = p.pronamespace JOIN pg_roles o ON o.oid = p.proowner "
      " WHERE p.prosecdef AND (n.nspname LIKE 'kovar%' OR n.nspname LIKE 'pkg\\_%') ORDER BY 1");
  std::string definers;
  for (const auto& r : rows) {
    const std::string nome = r[0].value_or("?");
    definers += nome + " ";
    const std::string config = r[1].value_or("");
    EXPECT_EQ(config.rfind("search_path=", 0), 0u) << nome;
    EXPECT_EQ(config.substr(config.size() >= 7 ? config.size() - 7 : 0), "pg_temp") << nome << ": " << config;
    EXPECT_EQ(r[2].value_or(""), "KOVAR_ROTINAS") << nome;
    EXPECT_EQ(r[3].value_or(""), "f") << nome;
  }
  for (const char* f : {"pkg_layout_exp.setar_data_utilizacao", "pkg_lote_entrada.desfazer_etiqueta",
                        "pkg_lote_entrada.estorna_lote_entrada", "pkg_lote_entrada.cancela_lote_reprocessado",
                        "pkg_tabela_pcp.encerra_ordem_producao",
                        "pkg_parametro_balanca_item.setar_porta_serial_balanca", "kovar.session_key"})
    EXPECT_NE(definers.find(f), std::string::npos) << f << " in " << definers;
  // The owner holds no right of an operator's it does not use.
  EXPECT_EQ(root.scalar("SELECT has_table_privilege('KOVAR_ROTINAS', 'kovar_rh.funcionario', 'SELECT') "
                        "OR has_table_privilege('KOVAR_ROTINAS', 'kovar_pcp.lote_entrada', 'INSERT') "
                        "OR pg_has_role('KOVAR_ROTINAS', 'KOVAR_USER', 'MEMBER')"),
            "f");
}

// Every column an operator may write, as the catalog's rights say, with the
// number of classes it is in (anything but one is listed).
const char* const kColunasSemClasse = R"SQL(
WITH escrita AS (
  SELECT c.oid, n.nspname || '.' || c.relname tabela, a.attname coluna
    FROM pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace
    JOIN pg_attribute a ON a.attrelid = c.oid AND a.attnum > 0 AND NOT a.attisdropped
   WHERE c.relkind IN ('r', 'v', 'p', 'f') AND n.nspname NOT IN ('pg_catalog', 'information_schema')
     AND (has_column_privilege('KOVAR_USER', c.oid, a.attnum, 'INSERT')
          OR has_column_privilege('KOVAR_USER', c.oid, a.attnum, 'UPDATE')))
SELECT coalesce(string_agg(format('%s.%s: %s', e.tabela, e.coluna, e.classes), '; ' ORDER BY e.tabela, e.coluna), '')
  FROM (SELECT e.tabela, e.coluna, count(o.classe) classes
          FROM escrita e LEFT JOIN kovar.coluna_operador o ON to_regclass(o.tabela) = e.oid AND o.coluna = e.coluna
         GROUP BY e.tabela, e.coluna) e
 WHERE e.classes <> 1
)SQL";

// Each column is in exactly one class: a reference checked by the row rules,
// a who or when the server writes, or a plain value with its reason; and the
// list names only columns an operator writes, or that give a row it writes
// its company.
TEST_F(OperatorGrants, EveryColumnAnOperatorMayWriteIsInExactlyOneClass) {
  PgSession root(db_->adminParams());
  EXPECT_EQ(root.scalar(kColunasSemClasse), "");
  EXPECT_EQ(root.scalar(R"SQL(
SELECT coalesce(string_agg(o.tabela || '.' || o.coluna, '; '), '') FROM kovar.coluna_operador o
  JOIN pg_attribute a ON a.attrelid = to_regclass(o.tabela) AND a.attname = o.coluna
 WHERE NOT has_column_privilege('KOVAR_USER', a.attrelid, a.attnum, 'INSERT')
   AND NOT has_column_privilege('KOVAR_USER', a.attrelid, a.attnum, 'UPDATE')
   AND (o.classe <> 'referencia'
        OR NOT EXISTS (SELECT 1 FROM pg_attribute w WHERE w.attrelid = a.attrelid AND w.attnum > 0
                          AND has_column_privilege('KOVAR_USER', w.attrelid, w.attnum, 'UPDATE'))))SQL"),
            "");
  // Each class is what the server applies: a reference in the trigger that
  // judges the rows a statement writes and finds and, for a box or a
  // pallet, the rows again at the commit; a who or when in the trigger
  // that writes it.
  EXPECT_EQ(root.scalar(R"SQL(
SELECT coalesce(string_agg(o.tabela || '.' || o.coluna, '; ' ORDER BY o.tabela, o.coluna), '')
  FROM kovar.coluna_operador o
 WHERE CASE o.classe
         WHEN 'referencia' THEN
           NOT EXISTS (SELECT 1 FROM pg_trigger g WHERE g.tgrelid = to_regclass(o.tabela)
                          AND g.tgname = 'confere_referencias'
                          AND strpos(pg_get_triggerdef(g.oid), format('%L, %L', o.tipo, o.coluna)) > 0)
           OR (o.tipo IN ('caixa', 'pallet')
               AND NOT EXISTS (SELECT 1 FROM pg_trigger g WHERE g.tgrelid = to_regclass(o.tabela)
                                  AND g.tgname = 'confere_referencias_no_fim' AND g.tginitdeferred
                                  AND strpos(pg_get_triggerdef(g.oid), format('%L, %L', o.tipo, o.coluna)) > 0))
         WHEN 'autoria' THEN
           NOT EXISTS (SELECT 1 FROM pg_trigger g WHERE g.tgrelid = to_regclass(o.tabela)
                          AND CASE WHEN o.tipo = 'estorno' THEN g.tgname = 'marca_so_se_liga'
                                   ELSE g.tgname = 'grava_autoria'
                                        AND strpos(pg_get_triggerdef(g.oid), quote_literal(o.coluna || '=' || o.tipo)) > 0
                              END)
         ELSE coalesce(o.tipo, '') = ''
       END)SQL"),
            "");
  // A column granted later, that nobody classed, is found.
  root.exec("BEGIN");
  root.exec("GRANT UPDATE (expedido) ON kovar_pcp.lote_entrada TO \"KOVAR_USER\"");
  EXPECT_EQ(root.scalar(kColunasSemClasse), "kovar_pcp.lote_entrada.expedido: 0");
  root.exec("ROLLBACK");
}

// A view an operator reads is a security barrier: a condition of the
// operator's own never runs before the view's filter.
TEST_F(OperatorGrants, EveryViewAnOperatorReadsIsASecurityBarrier) {
  PgSession root(db_->adminParams());
  const auto vistas = root.query(R"SQL(
SELECT n.nspname || '.' || c.relname, coalesce('security_barrier=true' = ANY (c.reloptions), false)
  FROM pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace
 WHERE c.relkind = 'v' AND (n.nspname LIKE 'kovar%' OR n.nspname LIKE 'pkg\_%')
   AND has_table_privilege('KOVAR_USER', c.oid, 'SELECT')
 ORDER BY 1)SQL");
  EXPECT_GE(vistas.size(), 3u);
  for (const auto& v : vistas) EXPECT_EQ(v[1].value_or(""), "t") << v[0].value_or("?");
}

}  // namespace
