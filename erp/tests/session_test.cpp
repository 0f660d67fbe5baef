// Session-private scratch tables: each session sees and deletes only its own
// rows, also when a later session reuses a dead session's backend pid.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "support/pgsession.h"
#include "testsupport/testdb.h"

using erptest::PgSession;

namespace {

// Exercises scratch tables that logins use through views, while the rows lie in kovar_sessao base
// tables under a session key in the sessao column. Ordinary connections write and read through the
// views, and an administrator's connection looks at the base tables to see which rows really
// remain. A session's first insert also clears away rows of ended sessions, and
// kovar.retoma_sessao lets a new connection take up the key of a lost one. The tests share one
// database, so they rely on separate sessions and mostly separate chave values to keep their
// counts apart.
class SessionTables : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    db_ = std::make_unique<testsupport::TestDatabase>();
    db_->createLoginRole("ERPSESS1", "sess-pw-1");
    // A second login, needed to show that a lost session's key does not pass to another user.
    db_->createLoginRole("ERPSESS2", "sess-pw-2");
  }
  static void TearDownTestSuite() { db_.reset(); }

  // Each call opens a new connection and so a new session; resetting the returned pointer ends it.
  static std::unique_ptr<PgSession> user() {
    return std::make_unique<PgSession>(db_->params("ERPSESS1", "sess-pw-1"));
  }
  static std::unique_ptr<PgSession> admin() { return std::make_unique<PgSession>(db_->adminParams()); }

  static inline std::unique_ptr<testsupport::TestDatabase> db_;
};

struct ScratchTable {
  const char* view;
  const char* base;
  const char* insert;  // one row; $1 tells the sessions' rows apart
  // The column that receives $1; the queries cast it to text, since its meaning differs from table
  // to table.
  const char* keyColumn;
};

const ScratchTable kTables[] = {
    {"kovar.clausula_in", "kovar_sessao.clausula_in",
     "INSERT INTO kovar.clausula_in (chave, numero) VALUES (7, $1)", "numero"},
    {"kovar.kovar_session", "kovar_sessao.kovar_session",
     "INSERT INTO kovar.kovar_session (name, n_value, c_value) VALUES ('*BDE*SERVER NAME', $1, 'srv')",
     "n_value"},
    {"kovar_fis.inconsistencia_contabilizacao", "kovar_sessao.inconsistencia_contabilizacao",
     "INSERT INTO kovar_fis.inconsistencia_contabilizacao (codigo_empresa, chave, descricao_erro) VALUES "
     "($1, 'k', 'e')",
     "codigo_empresa"},
};

TEST_F(SessionTables, TwoSessionsSeeAndDeleteOnlyTheirOwnRows) {
  for (const auto& t : kTables) {
    SCOPED_TRACE(t.view);
    auto a = user();
    auto b = user();
    a->exec(t.insert, {"1"});
    a->exec(t.insert, {"1"});
    b->exec(t.insert, {"2"});
    // No ORDER BY is needed, because all rows of one session hold the same value: 1 twice for a, 2
    // once for b.
    const std::string values =
        std::string("SELECT string_agg(") + t.keyColumn + "::text, ',') FROM " + t.view;
    EXPECT_EQ(a->scalar(values), "1,1");
    EXPECT_EQ(b->scalar(values), "2");

    // A delete of everything the view shows touches only the session's rows.
    a->exec(std::string("DELETE FROM ") + t.view);
    EXPECT_EQ(a->scalar(std::string("SELECT count(*) FROM ") + t.view), "0");
    EXPECT_EQ(b->scalar(values), "2");
    b->exec(std::string("DELETE FROM ") + t.view);
  }
}

TEST_F(SessionTables, RowsOutliveTheTransactionButNotTheSession) {
  auto a = user();
  a->exec("BEGIN");
  a->exec("INSERT INTO kovar.clausula_in (chave, caracter) VALUES (0, 'D')");
  a->exec("COMMIT");
  EXPECT_EQ(a->scalar("SELECT caracter FROM kovar.clausula_in WHERE chave = 0"), "D");
  a->exec("BEGIN");
  a->exec("INSERT INTO kovar.clausula_in (chave, caracter) VALUES (0, 'M')");
  a->exec("ROLLBACK");
  // Only the committed 'D' row is left; the 'M' row went with the rollback.
  EXPECT_EQ(a->scalar("SELECT count(*) FROM kovar.clausula_in WHERE chave = 0"), "1");
  a.reset();
  auto b = user();
  EXPECT_EQ(b->scalar("SELECT count(*) FROM kovar.clausula_in WHERE chave = 0"), "0");
}

TEST_F(SessionTables, ARowOfADeadSessionWithTheSamePidIsNeverSeenAndIsCleanedUp) {
  auto a = user();
  const std::string pid = std::to_string(a->backendPid());
  // What a dead session on this pid would have left: same pid, older start.
  auto root = admin();
  // Ordinary triggers do not fire in this mode, so the planted row stays until a's own insert
  // below.
  root->exec("SET session_replication_role = replica");  // no clean-up on this insert
  // For a backend with pid 1234 the planted key is '1234.1', which differs from a's key only after
  // the pid.
  root->exec("INSERT INTO kovar_sessao.clausula_in (sessao, chave, numero) VALUES ($1 || '.1', 5, 42)",
             {pid});
  EXPECT_EQ(a->scalar("SELECT count(*) FROM kovar.clausula_in WHERE chave = 5"), "0");
  a->exec("DELETE FROM kovar.clausula_in WHERE chave = 5");
  // Still there: neither the SELECT nor the DELETE through the view touched the row, and neither
  // started a clean-up.
  EXPECT_EQ(root->scalar("SELECT count(*) FROM kovar_sessao.clausula_in WHERE sessao = $1 || '.1'", {pid}),
            "1");

  // The session's first insert removes the rows of sessions that are gone.
  a->exec("INSERT INTO kovar.clausula_in (chave, numero) VALUES (5, 1)");
  EXPECT_EQ(root->scalar("SELECT count(*) FROM kovar_sessao.clausula_in WHERE sessao = $1 || '.1'", {pid}),
            "0");
  EXPECT_EQ(a->scalar("SELECT numero FROM kovar.clausula_in WHERE chave = 5"), "1");
}

TEST_F(SessionTables, ACleanUpInAnOpenTransactionNeverBlocksAnotherStation) {
  auto a = user();
  auto b = user();
  // A blocked insert would fail here instead of hanging the test.
  b->exec("SET statement_timeout = '60s'");
  a->exec("BEGIN");
  a->exec("INSERT INTO kovar.clausula_in (chave, numero) VALUES (8, 1)");  // cleans up, keeps its lock
  EXPECT_NO_THROW(b->exec("INSERT INTO kovar.clausula_in (chave, numero) VALUES (8, 2)"));
  EXPECT_NO_THROW(b->exec("DELETE FROM kovar.clausula_in WHERE chave = 8"));
  a->exec("COMMIT");
  // b's delete used the same chave, yet a's row is untouched.
  EXPECT_EQ(a->scalar("SELECT numero FROM kovar.clausula_in WHERE chave = 8"), "1");
}

TEST_F(SessionTables, ASessionThatConnectsDuringAnotherTransactionKeepsItsRowsThroughItsCleanUp) {
  auto a = user();
  // The order matters: PostgreSQL keeps the first pg_stat_activity snapshot until the transaction
  // ends, so a's list lacks b. A clean-up relying on that list would take b for a dead session and
  // delete its row.
  a->exec("BEGIN");
  // The transaction's first look at the server's sessions, before b exists.
  EXPECT_TRUE(a->scalar("SELECT count(*) FROM pg_stat_activity"));
  auto b = user();
  b->exec("INSERT INTO kovar.clausula_in (chave, numero) VALUES (9, 2)");
  const auto keyOfB = b->scalar("SELECT kovar.session_key()");
  ASSERT_TRUE(keyOfB);
  a->exec("INSERT INTO kovar.clausula_in (chave, numero) VALUES (9, 1)");  // a's first clean-up
  a->exec("COMMIT");
  EXPECT_EQ(b->scalar("SELECT string_agg(numero::text, ',') FROM kovar.clausula_in WHERE chave = 9"), "2");
  auto root = admin();
  // Counted in the base table as well, under b's key, to show that the row itself survived.
  EXPECT_EQ(root->scalar("SELECT count(*) FROM kovar_sessao.clausula_in WHERE sessao = $1", {*keyOfB}), "1");
  b->exec("DELETE FROM kovar.clausula_in WHERE chave = 9");
  a->exec("DELETE FROM kovar.clausula_in WHERE chave = 9");
}

TEST_F(SessionTables, TheSessionKeyCannotBeBorrowedFromAnotherPid) {
  auto a = user();
  auto b = user();
  b->exec("INSERT INTO kovar.clausula_in (chave, numero) VALUES (3, 9)");
  const auto keyOfB = b->scalar("SELECT kovar.session_key()");
  ASSERT_TRUE(keyOfB);
  // The false makes the setting last for the session, not just for this transaction, so it is
  // still in force for the next statements.
  a->exec("SELECT set_config('kovar.session_key', $1, false)", {keyOfB});
  EXPECT_EQ(a->scalar("SELECT count(*) FROM kovar.clausula_in WHERE chave = 3"), "0");
  EXPECT_NE(a->scalar("SELECT kovar.session_key()"), keyOfB);
}

TEST_F(SessionTables, UsersReachOnlyTheViewsNotTheBaseTables) {
  auto a = user();
  for (const auto& t : kTables) {
    SCOPED_TRACE(t.base);
    EXPECT_THROW(a->query(std::string("SELECT count(*) FROM ") + t.base), std::runtime_error);
  }
  // Still usable after the data module's SET ROLE.
  a->exec("SET ROLE \"KOVAR_USER\"");
  // The changed role must reach the view and still find the row under the same session key.
  a->exec("INSERT INTO kovar.clausula_in (chave, numero) VALUES (1, 11)");
  EXPECT_EQ(a->scalar("SELECT numero FROM kovar.clausula_in WHERE chave = 1"), "11");
  a->exec("DELETE FROM kovar.clausula_in WHERE chave = 1");
}

TEST_F(SessionTables, InsertedTextsConvertToTheColumnTypes) {
  auto a = user();
  // Both values go in as text; 16 cannot be a month, so the date must be read day first. The next
  // insert uses the same chave, hence the IS NOT NULL filters below.
  a->exec("INSERT INTO kovar.clausula_in (chave, data) VALUES ($1, $2)", {"4", "16/12/2026"});
  a->exec("INSERT INTO kovar.clausula_in (chave, numero) VALUES ($1, $2)", {"4", "123"});
  EXPECT_EQ(
      a->scalar(
          "SELECT to_char(data, 'YYYY-MM-DD') FROM kovar.clausula_in WHERE chave = 4 AND data IS NOT NULL"),
      "2026-12-16");
  EXPECT_EQ(a->scalar("SELECT numero FROM kovar.clausula_in WHERE chave = 4 AND numero IS NOT NULL"), "123");
}

TEST_F(SessionTables, TheKeyFilterUsesTheIndex) {
  auto a = user();
  // This only discourages sequential scans: if the filter could not use the index, the plan would
  // still show one. EXPLAIN runs nothing, so chave 99 needs no row.
  a->exec("SET enable_seqscan = off");
  auto plan = a->query("EXPLAIN SELECT numero FROM kovar.clausula_in WHERE chave = 99");
  std::string text;
  for (const auto& r : plan) text += r[0].value_or("") + "\n";
  EXPECT_NE(text.find("clausula_in_sessao_ix"), std::string::npos) << text;
}

}  // namespace

TEST_F(SessionTables, AConnectionMadeAgainTakesItsRowsBackButNoOneElses) {
  auto a = user();
  a->exec("INSERT INTO kovar.clausula_in (chave, numero) VALUES (4, 44)");
  const auto keyOfA = a->scalar("SELECT kovar.session_key()");
  ASSERT_TRUE(keyOfA);
  auto count = [](PgSession& s) {
    return s.scalar("SELECT count(*) FROM kovar.clausula_in WHERE chave = 4");
  };
  // The key of a live session is not taken: the caller keeps its own.
  auto thief = user();
  // The function returns the key the caller ends up with, so a refusal shows as a key other than
  // a's.
  EXPECT_NE(thief->scalar("SELECT kovar.retoma_sessao($1)", {keyOfA}), keyOfA);
  EXPECT_EQ(count(*thief), "0");

  // Read before the reset, as the connection is needed to ask for it.
  const std::string pid = std::to_string(a->backendPid());
  a.reset();  // the station's connection is lost
  auto root = admin();
  // The backend may outlive the closed connection for a moment, and a live session's key is not
  // given away. Polls up to 500 times with 10 ms pauses, about 5 seconds in all.
  for (int i = 0; i < 500 && root->scalar("SELECT count(*) FROM pg_stat_activity WHERE pid = " + pid) != "0";
       ++i)
    root->exec("SELECT pg_sleep(0.01)");

  // Another user's session does not take it.
  PgSession other(db_->params("ERPSESS2", "sess-pw-2"));
  EXPECT_NE(other.scalar("SELECT kovar.retoma_sessao($1)", {keyOfA}), keyOfA);
  EXPECT_EQ(count(other), "0");

  // The same user's new connection does, and keeps it through a clean-up.
  // Its commit waits for no synchronous standby: the row is the session's own.
  auto again = user();
  const auto durabilidade = again->scalar("SELECT current_setting('synchronous_commit')");
  // The explicit transaction makes the changed synchronous_commit visible: it reads 'local' until
  // the commit and then returns to the value saved above.
  again->exec("BEGIN");
  EXPECT_EQ(again->scalar("SELECT kovar.retoma_sessao($1)", {keyOfA}), keyOfA);
  EXPECT_EQ(again->scalar("SELECT current_setting('synchronous_commit')"), "local");
  again->exec("COMMIT");
  EXPECT_EQ(again->scalar("SELECT current_setting('synchronous_commit')"), durabilidade);
  EXPECT_EQ(again->scalar("SELECT kovar.session_key()"), keyOfA);
  EXPECT_EQ(again->scalar("SELECT numero FROM kovar.clausula_in WHERE chave = 4"), "44");
  auto cleaner = user();
  // The adopted key names a backend that is gone, so this clean-up would remove row 44 if it
  // looked only at the key's own pid.
  cleaner->exec("INSERT INTO kovar.clausula_in (chave, numero) VALUES (4, 1)");  // cleans up
  again->exec("INSERT INTO kovar.clausula_in (chave, numero) VALUES (4, 45)");
  // Rows 44 and 45; the cleaner's row has the same chave but belongs to another session.
  EXPECT_EQ(count(*again), "2");

  // Set by hand, neither setting lends the key to another session.
  const auto ownOfThief = thief->scalar("SELECT kovar.session_key()");
  // The key's new holder is still connected here, so this tries to borrow from a live session,
  // with the thief's own key given as the second setting.
  thief->exec("SELECT set_config('kovar.session_key', $1, false), set_config('kovar.session_own', $2, false)",
              {keyOfA, ownOfThief});
  EXPECT_EQ(count(*thief), "0");
  again.reset();
}
