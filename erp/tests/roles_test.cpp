// Login roles, authentication and the rights of KOVAR_USER.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "support/pgsession.h"
#include "testsupport/testdb.h"

using erptest::PgSession;

namespace {

// Checks what a login role may see and do, against one database that the whole suite shares. Each
// test opens its own connections: as the administrator, to read the catalogs or create objects,
// and as ERPROLE1, to try the same rights from a login's side. Nothing is dropped between tests,
// so an object one test creates is still there for the catalog queries of a test that runs after
// it.
class Roles : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    db_ = std::make_unique<testsupport::TestDatabase>();
    db_->createLoginRole("ERPROLE1", "role-pw-1");
  }
  static void TearDownTestSuite() { db_.reset(); }
  static inline std::unique_ptr<testsupport::TestDatabase> db_;
};

TEST_F(Roles, UserIsUpperCaseAndOracleFunctionsResolve) {
  PgSession s(db_->params("ERPROLE1", "role-pw-1"));
  EXPECT_EQ(s.scalar("SELECT user FROM dual"), "ERPROLE1");
  // The cast gives the bare NULL a type; decode compares 1 with 1 and so returns 'a', not the
  // default 'b'.
  auto row = s.query("SELECT nvl(NULL::int, 3), decode(1, 1, 'a', 'b'), (SELECT dummy FROM dual)").at(0);
  EXPECT_EQ(row[0], "3");
  EXPECT_EQ(row[1], "a");
  EXPECT_EQ(row[2], "X");
}

TEST_F(Roles, AWrongOrMissingPasswordIsRefusedOverTcp) {
  auto wrong = db_->params("ERPROLE1", "not-the-password");
  const std::string msg = erptest::connectionError(wrong);
  EXPECT_NE(msg.find("password authentication failed"), std::string::npos) << msg;
  EXPECT_FALSE(erptest::connectionError(db_->params("ERPROLE1", "")).empty());
  EXPECT_FALSE(erptest::connectionError(db_->params("NOSUCHROLE", "role-pw-1")).empty());
  // The control case: the same helper gives an empty text when the login succeeds, so the refusals
  // above come from the credentials and not from an unreachable server.
  EXPECT_TRUE(erptest::connectionError(db_->params("ERPROLE1", "role-pw-1")).empty());
}

// Reading is open on the whole ERP; numbers, writes and routines only as the
// stations use them (grants_test, operator_rows_test).
TEST_F(Roles, KovarUserReadsEveryTableOfTheErpSchemasAndDrawsOnlyTheStationsSequences) {
  PgSession root(db_->adminParams());
  // Spliced into three WHERE clauses, each of which must call pg_namespace n. The parentheses keep
  // the OR together when more conditions follow, and the escaped underscore matches only a real
  // underscore.
  const char* erpSchemas =
      "(n.nspname LIKE 'kovar%' OR n.nspname LIKE 'pkg\\_%') AND n.nspname <> 'kovar_sessao'";
  // Lists what is lacking, so an empty result is the pass. Schemas are checked too, because SELECT
  // on a table is of no use without USAGE on its schema.
  auto missing = root.query(
      std::string("SELECT n.nspname || '.' || c.relname FROM pg_class c JOIN pg_namespace n ON n.oid = "
                  "c.relnamespace "
                  " WHERE ") +
      erpSchemas +
      " AND c.relkind IN ('r', 'v', 'p') "
      "   AND NOT has_table_privilege('KOVAR_USER', c.oid, 'SELECT') "
      "UNION ALL "
      "SELECT n.nspname FROM pg_namespace n WHERE " +
      erpSchemas + "   AND NOT has_schema_privilege('KOVAR_USER', n.oid, 'USAGE')");
  std::string names;
  for (const auto& r : missing) names += r[0].value_or("?") + " ";
  EXPECT_TRUE(missing.empty()) << names;
  // The CASE makes sure has_sequence_privilege is called for sequences only, as it raises an error
  // on other relations and AND promises no order. The list is exact: a sequence gained or lost
  // fails the test.
  EXPECT_EQ(
      root.scalar(
          std::string("SELECT string_agg(c.relname, ' ' ORDER BY c.relname) FROM pg_class c "
                      "JOIN pg_namespace n ON n.oid = c.relnamespace WHERE ") +
          erpSchemas +
          " AND CASE WHEN c.relkind = 'S' THEN has_sequence_privilege('KOVAR_USER', c.oid, 'USAGE') END"),
      "sq_arquivos_grf_impressao sq_controle_parada_producao sq_lote_entrada sq_lote_entrada_lote_abate "
      "sq_numero_caixa sq_pallet sq_producao_automatica sq_quarteio sq_segunda_via");
}

TEST_F(Roles, TablesCreatedLaterByTheAdminAreReadableButNotWritableNorTheirNumbersDrawnByLoginRoles) {
  PgSession root(db_->adminParams());
  root.exec("CREATE TABLE kovar_pcp.erp_roles_test_later (id numeric)");
  root.exec("CREATE SEQUENCE kovar_ven.sq_erp_roles_test_later");
  root.exec("INSERT INTO kovar_pcp.erp_roles_test_later VALUES (1)");
  PgSession s(db_->params("ERPROLE1", "role-pw-1"));
  // No GRANT was issued after the CREATE, so the right to read must come with the table itself.
  EXPECT_EQ(s.scalar("SELECT id FROM kovar_pcp.erp_roles_test_later"), "1");
  // No transaction is open here; inside one, the first refusal would make the later statements
  // fail whatever their rights.
  EXPECT_THROW(s.exec("SELECT nextval('kovar_ven.sq_erp_roles_test_later')"), std::runtime_error);
  EXPECT_THROW(s.exec("INSERT INTO kovar_pcp.erp_roles_test_later VALUES (2)"), std::runtime_error);
  EXPECT_THROW(s.exec("UPDATE kovar_pcp.erp_roles_test_later SET id = 2"), std::runtime_error);
  EXPECT_THROW(s.exec("DELETE FROM kovar_pcp.erp_roles_test_later"), std::runtime_error);
}

TEST_F(Roles, KovarUserCannotChangeTheOracleCompatibilityObjects) {
  PgSession s(db_->params("ERPROLE1", "role-pw-1"));
  EXPECT_THROW(s.exec("DELETE FROM dual"), std::runtime_error);
}

}  // namespace

namespace {

// Who wrote a row is the login, as Oracle's USER is: a column default that
// records a user records session_user, which an operator's SET ROLE (or a
// routine's owner) does not change; current_user (the SQL "user") would.
TEST_F(Roles, EveryRecordedUserDefaultIsTheLogin) {
  PgSession root(db_->adminParams());
  auto porUsuarioAtual = root.query(
      "SELECT n.nspname || '.' || c.relname || '.' || a.attname FROM pg_attrdef d "
      "  JOIN pg_class c ON c.oid = d.adrelid JOIN pg_namespace n ON n.oid = c.relnamespace "
      "  JOIN pg_attribute a ON a.attrelid = d.adrelid AND a.attnum = d.adnum "
      " WHERE pg_get_expr(d.adbin, d.adrelid) ~* '(current_user|current_role)' ORDER BY 1");
  std::string lista;
  for (const auto& r : porUsuarioAtual) lista += r.at(0).value_or("") + " ";
  EXPECT_EQ(lista, "");
  // The ones the stations write, with and without the role set by hand.
  struct Caso {
    const char* tabela;
    const char* coluna;
  } casos[] = {{"kovar_pcp.lote_entrada", "usuario_criacao"}, {"kovar_pcp.segunda_via", "usuario_criacao"}};
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.tabela);
    // The search above also passes for a column with no default; this one demands that the default
    // exists and is session_user.
    EXPECT_EQ(root.scalar(
                  std::string("SELECT pg_get_expr(d.adbin, d.adrelid) FROM pg_attrdef d JOIN pg_attribute a "
                              "ON a.attrelid = d.adrelid AND a.attnum = d.adnum WHERE d.adrelid = '") +
                  c.tabela + "'::regclass AND a.attname = '" + c.coluna + "'"),
              "SESSION_USER");
  }
  PgSession s(db_->params("ERPROLE1", "role-pw-1"));
  EXPECT_EQ(s.scalar("SELECT session_user || '|' || user FROM dual"), "ERPROLE1|ERPROLE1");
  // The quotes keep the role name in upper case. Afterwards user gives KOVAR_USER while
  // session_user stays ERPROLE1.
  s.exec("SET ROLE \"KOVAR_USER\"");
  EXPECT_EQ(s.scalar("SELECT session_user || '|' || user FROM dual"), "ERPROLE1|KOVAR_USER");
}

}  // namespace
