/*
 * Runs tables of SQL statements through parseSql, which needs no database. One table checks the
 * rewritten text and the list of parameter names, the other whether the whole statement counts as
 * a commit or a rollback. SCOPED_TRACE puts the statement in a failure's output, so a new case
 * needs only a new row.
 */
#include <gtest/gtest.h>

#include "sqlparse.h"

using db::detail::Control;
using db::detail::parseSql;

namespace {

// names holds each parameter once, in order of first use and with the spelling of that use: ":Id
// ... :ID" gives $1 twice and the single name "Id".
struct ParseCase {
  const char* sql;
  const char* sent;
  std::vector<const char*> names;
};

// A colon inside quotes, comments or dollar-quoted bodies stays as it is, and so do "::", ":=" and
// a colon with no name after it.
TEST(SqlParse, MarkersBecomePositionalParameters) {
  const ParseCase cases[] = {
      {"SELECT * FROM t WHERE a = :a AND b = :B", "SELECT * FROM t WHERE a = $1 AND b = $2", {"a", "B"}},
      {"WHERE a = :Id OR b = :ID", "WHERE a = $1 OR b = $1", {"Id"}},
      {"SELECT x::int, :v::numeric(10,2)", "SELECT x::int, $1::numeric(10,2)", {"v"}},
      {"SELECT ':a', \":b\", :c", "SELECT ':a', \":b\", $1", {"c"}},
      {"SELECT 'it''s :a' || :b", "SELECT 'it''s :a' || $1", {"b"}},
      {"SELECT 1 -- :a\n, :b", "SELECT 1 -- :a\n, $1", {"b"}},
      {"SELECT /* :a /* :b */ :c */ :d", "SELECT /* :a /* :b */ :c */ $1", {"d"}},
      {"/*PRG#7794*/ SELECT :1", "/*PRG#7794*/ SELECT $1", {"1"}},
      {"DO $$ BEGIN x := :a; END $$", "DO $$ BEGIN x := :a; END $$", {}},
      {"SELECT $q$ :a $q$, $1, :b", "SELECT $q$ :a $q$, $1, $1", {"b"}},
      {"SELECT E'\\' :a', :b", "SELECT E'\\' :a', $1", {"b"}},
      {"SELECT a$b, :c", "SELECT a$b, $1", {"c"}},
      {"SELECT :ação", "SELECT $1", {"ação"}},
      {"x := 1; y :=:z", "x := 1; y :=$1", {"z"}},
      {"SELECT 'unterminated :a", "SELECT 'unterminated :a", {}},
      {"SELECT :", "SELECT :", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.sql);
    const auto parsed = parseSql(QString::fromUtf8(c.sql));
    EXPECT_EQ(parsed.text, c.sent);
    // ASSERT, not EXPECT: a wrong count must stop here, before the loop indexes past the end of
    // parsed.names.
    ASSERT_EQ(parsed.names.size(), c.names.size());
    for (size_t i = 0; i < c.names.size(); ++i) EXPECT_EQ(parsed.names[i], QString::fromUtf8(c.names[i]));
    EXPECT_EQ(parsed.control, Control::None);
  }
}

// Case, blanks, comments and a closing semicolon do not matter, but a commit after another
// statement gives None, as does a rollback to a savepoint.
TEST(SqlParse, RecognisesAWholeCommitOrRollback) {
  const std::pair<const char*, Control> cases[] = {
      {"commit", Control::Commit},
      {"  COMMIT;  ", Control::Commit},
      {"commit work", Control::Commit},
      {"/* fim */ commit; -- ok", Control::Commit},
      {"Rollback", Control::Rollback},
      {"ROLLBACK TRANSACTION;", Control::Rollback},
      {"ROLLBACK TO SAVEPOINT a", Control::None},
      {"commit_log", Control::None},
      {"SELECT 'commit'", Control::None},
      {"UPDATE t SET x = 1; COMMIT", Control::None},
  };
  for (const auto& [sql, expected] : cases) {
    SCOPED_TRACE(sql);
    EXPECT_EQ(parseSql(QString::fromUtf8(sql)).control, expected);
  }
}

}  // namespace
