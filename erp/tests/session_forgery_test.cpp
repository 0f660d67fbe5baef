// A session key set by hand: the pid of the own backend with another start
// time (a dead session on the same pid) reaches none of that session's rows.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "support/pgsession.h"
#include "testsupport/testdb.h"

using erptest::PgSession;

namespace {

class SessionKeyForgery : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    db_ = std::make_unique<testsupport::TestDatabase>();
    db_->createLoginRole("ERPFORJA1", "forja-pw-1");
  }
  static void TearDownTestSuite() { db_.reset(); }
  static std::unique_ptr<PgSession> user() {
    return std::make_unique<PgSession>(db_->params("ERPFORJA1", "forja-pw-1"));
  }
  static inline std::unique_ptr<testsupport::TestDatabase> db_;
};

struct Scratch {
  const char* view;
  const char* base;
  const char* column;  // tells the dead session's row from the operator's
};

const Scratch kScratch[] = {
    {"kovar.clausula_in", "kovar_sessao.clausula_in", "numero"},
    {"kovar.kovar_session", "kovar_sessao.kovar_session", "n_value"},
    {"kovar_fis.inconsistencia_contabilizacao", "kovar_sessao.inconsistencia_contabilizacao",
     "codigo_empresa"},
};

TEST_F(SessionKeyForgery, AKeyWithTheOwnPidAndAnotherStartReachesNoOtherSessionsRows) {
  auto op = user();
  const std::string forged = std::to_string(op->backendPid()) + ".1600000000000000";
  PgSession root(db_->adminParams());
  root.exec("SET session_replication_role = replica");  // no clean-up: the dead session's rows stay
  for (const Scratch& t : kScratch)
    root.exec(std::string("INSERT INTO ") + t.base + " (sessao, " + t.column + ") VALUES ($1, 4242)",
              {forged});
  const auto own = op->scalar("SELECT kovar.session_key()");
  ASSERT_TRUE(own);
  ASSERT_NE(*own, forged);

  // The key alone, then the key with the take-over setting forged along.
  const char* forgeries[] = {
      "SELECT set_config('kovar.session_key', $1, false)",
      "SELECT set_config('kovar.session_key', $1, false), set_config('kovar.session_own', $1, false)",
  };
  for (const char* forge : forgeries) {
    SCOPED_TRACE(forge);
    for (const Scratch& t : kScratch) {
      SCOPED_TRACE(t.view);
      op->exec(forge, {forged});
      EXPECT_EQ(op->scalar(std::string("SELECT count(*) FROM ") + t.view), "0");
      op->exec(forge, {forged});
      op->exec(std::string("DELETE FROM ") + t.view);
      EXPECT_EQ(root.scalar(std::string("SELECT string_agg(") + t.column + "::text, ',') FROM " + t.base +
                                " WHERE sessao = $1",
                            {forged}),
                "4242");
    }
    EXPECT_EQ(op->scalar("SELECT kovar.session_key()"), own);
  }

  // What the operator writes under a forged key is its own session's.
  op->exec("SELECT set_config('kovar.session_key', $1, false)", {forged});
  op->exec("INSERT INTO kovar.clausula_in (chave, numero) VALUES (3, 7)");
  EXPECT_EQ(root.scalar("SELECT sessao FROM kovar_sessao.clausula_in WHERE numero = 7"), own);
  EXPECT_EQ(op->scalar("SELECT numero FROM kovar.clausula_in WHERE chave = 3"), "7");
}

// A condition of the operator's own that claims to cost nothing, so that
// the planner would run it before the view's own filter, and tells what it
// is given: it sees only the operator's own session's rows, never those of
// another live session.
struct Vazamento {
  const char* view;
  const char* insert;  // one row, its secret as $1
  const char* arguments;
};

const Vazamento kVazamentos[] = {
    {"kovar.kovar_session", "INSERT INTO kovar.kovar_session (name, c_value) VALUES ('SEGREDO', $1)",
     "name, c_value"},
    {"kovar.clausula_in", "INSERT INTO kovar.clausula_in (chave, caracter) VALUES (1, $1)",
     "chave::text, caracter"},
    {"kovar_fis.inconsistencia_contabilizacao",
     "INSERT INTO kovar_fis.inconsistencia_contabilizacao (codigo_empresa, descricao_erro) VALUES (2, $1)",
     "codigo_empresa::text, descricao_erro"},
};

TEST_F(SessionKeyForgery, ALeakyConditionSeesOnlyTheOwnSessionsRows) {
  auto outra = user();
  auto op = user();
  for (const Vazamento& v : kVazamentos) {
    outra->exec(v.insert, {std::string("valor-de-outro")});
    op->exec(v.insert, {std::string("valor-proprio")});
  }
  op->exec(
      "CREATE FUNCTION pg_temp.vaza(text, text) RETURNS boolean LANGUAGE plpgsql COST 0.0000001 AS "
      "$$ BEGIN RAISE NOTICE 'vazou: % = %', $1, $2; RETURN true; END $$");
  op->exec("SET enable_indexscan = off");
  op->exec("SET enable_bitmapscan = off");
  for (const Vazamento& v : kVazamentos) {
    SCOPED_TRACE(v.view);
    const std::size_t antes = op->notices().size();
    EXPECT_EQ(op->scalar(std::string("SELECT count(*) FROM ") + v.view + " WHERE pg_temp.vaza(" +
                         v.arguments + ")"),
              "1");
    std::string vistos;
    for (std::size_t i = antes; i < op->notices().size(); ++i) vistos += op->notices()[i];
    EXPECT_NE(vistos.find("valor-proprio"), std::string::npos) << vistos;
    EXPECT_EQ(vistos.find("valor-de-outro"), std::string::npos) << vistos;
  }
}

}  // namespace
