// Reads that cost no round trip: what a connection cannot see change is read
// once on it (and again on the next connection), a read a task repeats stands
// while nothing ran in between, and the counters say what each thread waited.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <thread>
#include <vector>

#include "db/readings.h"
#include "support/dbsuite.h"

using db::EDatabaseError;
using db::Query;

namespace {

class ReadsTest : public DbSuite {
 protected:
  void SetUp() override {
    DbSuite::SetUp();
    tdb->exec(
        "DROP TABLE IF EXISTS rd_item; CREATE TABLE rd_item (id int PRIMARY KEY, nome text);"
        "INSERT INTO rd_item VALUES (1, 'um'), (2, 'dois')");
  }

  // The value a per-connection read gives, or the error it raised.
  QString once(Query& q) {
    try {
      q.OpenForConnection();
    } catch (const EDatabaseError& e) {
      return "error " + e.sqlState() + ": " + e.message();
    }
    return q.Fields(0).AsString();
  }

  // Ends the handle's server session and waits until the server let it go.
  static void cut(const QString& pid) {
    tdb->exec("SELECT pg_terminate_backend(" + pid + ")");
    for (int i = 0;
         i < 500 && scalarElsewhere("SELECT count(*) FROM pg_stat_activity WHERE pid = " + pid) != "0"; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }

  static QString names(Query& q) {
    QStringList out;
    for (q.First(); !q.Eof(); q.Next()) out << q.Fields(0).AsString();
    return out.join(",");
  }
};

TEST_F(ReadsTest, AConnectionsOwnReadGoesOnceAndAgainOnTheNextConnection) {
  Query pid(database);
  pid.setSQL("SELECT pg_backend_pid()::text || ':' || session_user");
  const QString first = once(pid);
  ASSERT_FALSE(first.startsWith("error")) << first.toStdString();
  handle->resetStats();
  for (int i = 0; i < 3; ++i) EXPECT_EQ(once(pid), first);
  EXPECT_EQ(handle->stats().roundTrips, 0u);
  EXPECT_EQ(handle->stats().statements, 0u);
  EXPECT_EQ(handle->stats().connectionReads, 3u);
  // Another query of the same text and binds shares the reading; other binds do not.
  Query same(database);
  same.setSQL(pid.text());
  EXPECT_EQ(once(same), first);
  Query bound(database);
  bound.setSQL("SELECT nome FROM rd_item WHERE id = :id");
  bound.ParamByName("id").setAsInteger(1);
  EXPECT_EQ(once(bound), "um");
  bound.ParamByName("id").setAsInteger(2);
  EXPECT_EQ(once(bound), "dois");
  EXPECT_EQ(handle->stats().roundTrips, 2u);
  // A plain Open still runs.
  pid.Open();
  EXPECT_EQ(handle->stats().roundTrips, 3u);

  // The connection made again after a loss (by whichever statement comes
  // first) reads it afresh.
  cut(first.section(':', 0, 0));
  Query any(database);
  any.setSQL("SELECT 1");
  any.Open();
  const QString second = once(pid);
  EXPECT_EQ(handle->stats().reconnects, 1u);
  EXPECT_NE(second, first);
  EXPECT_EQ(second.section(':', 1), first.section(':', 1));
  EXPECT_EQ(once(pid), second);
  EXPECT_EQ(handle->stats().roundTrips, 5u);
}

TEST_F(ReadsTest, WhereTheStatementWouldFailAloneTheReadFailsToo) {
  Query user(database);
  user.setSQL("SELECT session_user");
  const QString name = once(user);
  Query pid(database);
  pid.setSQL("SELECT pg_backend_pid()");
  pid.Open();
  const QString backend = pid.Fields(0).AsString();

  // A transaction lost with the connection: every statement says so until
  // it is ended, this one as well.
  database.startTransaction();
  Query ins(database);
  ins.setSQL("INSERT INTO rd_item VALUES (3, 'tres')");
  ins.ExecSQL();
  cut(backend);
  EXPECT_EQ(once(user),
            "error 08006: The connection to the database was lost: the open transaction was rolled back");
  database.rollback();
  EXPECT_EQ(once(user), name);
  EXPECT_EQ(handle->stats().reconnects, 1u);
}

TEST_F(ReadsTest, AReadRepeatedStandsUntilAnyStatementRunsOnTheHandle) {
  Query list(database);
  list.setSQL("SELECT nome FROM rd_item WHERE id >= :de ORDER BY id");
  list.ParamByName("de").setAsInteger(1);
  Query user(database);
  user.setSQL("SELECT session_user");
  once(user);
  int watched = 0;
  list.addCursorWatcher([&] { ++watched; });
  list.OpenAgain();
  EXPECT_EQ(names(list), "um,dois");
  handle->resetStats();
  watched = 0;
  list.Close();
  list.OpenAgain();
  EXPECT_EQ(names(list), "um,dois");
  EXPECT_EQ(handle->stats().roundTrips, 0u);
  EXPECT_GE(watched, 2);  // closed and opened: the controls that show it hear of both

  // Other binds, a plain Open, or any statement between: it runs again.
  list.ParamByName("de").setAsInteger(2);
  list.OpenAgain();
  EXPECT_EQ(names(list), "dois");
  EXPECT_EQ(handle->stats().roundTrips, 1u);
  Query ins(database);
  ins.setSQL("INSERT INTO rd_item VALUES (3, 'tres')");
  ins.ExecSQL();
  list.OpenAgain();
  EXPECT_EQ(names(list), "dois,tres");
  EXPECT_EQ(handle->stats().roundTrips, 3u);
  // A per-connection read between runs nothing: the reading still stands.
  once(user);
  list.OpenAgain();
  EXPECT_EQ(handle->stats().roundTrips, 3u);
  // A statement of another thread on the handle counts as much.
  std::thread([&] {
    Query other(database);
    other.setSQL("SELECT 1");
    other.Open();
  }).join();
  list.OpenAgain();
  EXPECT_EQ(handle->stats().roundTrips, 5u);
  // Elsewhere's rows are seen once the handle ran something since.
  tdb->exec("INSERT INTO rd_item VALUES (4, 'quatro')");
  list.OpenAgain();
  EXPECT_EQ(names(list), "dois,tres");
  ins.setSQL("SELECT 1");
  ins.Open();
  list.OpenAgain();
  EXPECT_EQ(names(list), "dois,tres,quatro");
}

// The summary a box shows is read once: the label's refresh (a plain Open)
// stands for the next box's, and drawing the next box number moves nothing.
TEST_F(ReadsTest, APlainOpensReadingStandsAndASequenceDrawLeavesItStanding) {
  tdb->exec("DROP SEQUENCE IF EXISTS rd_seq; CREATE SEQUENCE rd_seq");
  Query list(database);
  list.setSQL("SELECT nome FROM rd_item ORDER BY id");
  Query draw(database);
  draw.setSQL("SELECT nextval('rd_seq')");
  list.OpenAgain();
  const std::uint64_t first = list.ReadingNumber();
  handle->resetStats();
  list.Open();
  const std::uint64_t reading = list.ReadingNumber();
  EXPECT_NE(reading, 0u);
  EXPECT_NE(reading, first);
  list.Close();
  EXPECT_EQ(list.ReadingNumber(), 0u);
  list.OpenAgain();
  EXPECT_TRUE(list.ReadingStood());
  EXPECT_EQ(list.ReadingNumber(), reading);
  EXPECT_EQ(handle->stats().roundTrips, 1u);

  // A draw always runs, and each gives the next number.
  for (const char* expected : {"1", "2"}) {
    draw.OpenApplied();
    EXPECT_EQ(draw.Fields(0).AsString(), expected);
    list.OpenAgain();
    EXPECT_TRUE(list.ReadingStood());
    EXPECT_EQ(list.ReadingNumber(), reading);
  }
  EXPECT_EQ(handle->stats().roundTrips, 3u);

  // The same draw as a plain statement counts as any other.
  draw.Open();
  list.OpenAgain();
  EXPECT_FALSE(list.ReadingStood());
  EXPECT_NE(list.ReadingNumber(), reading);
  EXPECT_EQ(names(list), "um,dois");
  EXPECT_EQ(handle->stats().roundTrips, 5u);

  // The rows answer for the binds they were read with, and only while open.
  Query one(database);
  one.setSQL("SELECT nome FROM rd_item WHERE id = :id");
  one.ParamByName("id").setAsInteger(1);
  EXPECT_FALSE(one.ReadAsBound());
  one.OpenAgain();
  EXPECT_TRUE(one.ReadAsBound());
  one.ParamByName("id").setAsInteger(2);
  EXPECT_FALSE(one.ReadAsBound());
  one.ParamByName("id").setAsInteger(1);
  EXPECT_TRUE(one.ReadAsBound());
  one.Close();
  EXPECT_FALSE(one.ReadAsBound());

  // A query never read again this way keeps nothing of its reading.
  Query plain(database);
  plain.setSQL("SELECT nome FROM rd_item WHERE id = 1");
  plain.Open();
  EXPECT_FALSE(plain.ReadAsBound());

  // A reading taken another way since (a per-connection read here) is the
  // newest: the older one no longer stands for it.
  list.OpenForConnection();
  const std::uint64_t kept = list.ReadingNumber();
  list.OpenAgain();
  EXPECT_FALSE(list.ReadingStood());
  EXPECT_NE(list.ReadingNumber(), kept);
}

TEST_F(ReadsTest, AScopesReadsGoTogetherAndStandForTheTaskInTheirOrder) {
  // Alone, in the order a task opens them: rows, rows, an error.
  const auto make = [&](std::vector<std::unique_ptr<Query>>& list) {
    for (const char* sql : {"SELECT nome FROM rd_item WHERE id = :id", "SELECT count(*) FROM rd_item",
                            "SELECT 1 / (id - 1) FROM rd_item WHERE id = :id"}) {
      list.push_back(std::make_unique<Query>(database));
      list.back()->setSQL(sql);
      if (list.back()->FindParam("id")) list.back()->ParamByName("id").setAsInteger(1);
    }
  };
  const auto results = [&](std::vector<std::unique_ptr<Query>>& list, bool kept) {
    QStringList out;
    for (auto& q : list) try {
        kept ? q->OpenKept() : q->Open();
        out << q->Fields(0).AsString();
      } catch (const EDatabaseError& e) {
        out << "error " + e.sqlState() + ": " + e.message();
      }
    return out;
  };
  std::vector<std::unique_ptr<Query>> alone;
  make(alone);
  const QStringList expected = results(alone, false);
  ASSERT_EQ(expected.size(), 3);
  EXPECT_TRUE(expected[2].startsWith("error 22012")) << expected[2].toStdString();

  handle->resetStats();
  std::vector<std::unique_ptr<Query>> list;
  make(list);
  {
    db::ReadScope scope(database);
    for (auto& q : list) scope.add(*q);
    scope.open();
    EXPECT_EQ(handle->stats().roundTrips, 1u);
    // A write meanwhile: the scope's word is that it changes none of these.
    Query ins(database);
    ins.setSQL("INSERT INTO rd_item VALUES (3, 'tres')");
    ins.ExecSQL();
    EXPECT_EQ(results(list, true), expected);
    // Opened again, and by another query of the same text and binds.
    EXPECT_EQ(results(list, true), expected);
    std::vector<std::unique_ptr<Query>> same;
    make(same);
    EXPECT_EQ(results(same, true), expected);
    EXPECT_EQ(handle->stats().roundTrips, 2u);
    // A plain Open reads; a kept one not read ahead is read once.
    EXPECT_EQ(results(list, false)[1], "3");
    Query other(database);
    other.setSQL("SELECT max(id) FROM rd_item");
    other.OpenKept();
    other.OpenKept();
    EXPECT_EQ(other.Fields(0).AsString(), "3");
    EXPECT_EQ(handle->stats().roundTrips, 6u);
    // Another thread has no scope: it reads.
    std::thread([&] {
      Query t(database);
      t.setSQL("SELECT count(*) FROM rd_item");
      t.OpenKept();
      EXPECT_EQ(t.Fields(0).AsString(), "3");
    }).join();
    EXPECT_EQ(handle->stats().roundTrips, 7u);
  }
  // The scope gone, the reads are plain again.
  EXPECT_EQ(results(list, true)[1], "3");
  EXPECT_EQ(handle->stats().roundTrips, 10u);
  // Nothing the scope's batch ran was applied: the server saw only the insert.
  EXPECT_EQ(scalarElsewhere("SELECT count(*) FROM rd_item"), "3");
}

// A wait for the operator ends the readings: another station's change
// made meanwhile is read, by a read repeated and by a task's scope, each
// once and then standing again; a reading number tells a kept reading from
// a new one.
TEST_F(ReadsTest, AWaitForTheOperatorEndsTheReadings) {
  db::ReadScope scope(database);
  Query kept(database);
  kept.setSQL("SELECT max(id) FROM rd_item");
  scope.add(kept);
  scope.open();
  kept.OpenKept();
  const std::uint64_t reading = kept.ReadingNumber();
  kept.OpenKept();
  EXPECT_EQ(kept.ReadingNumber(), reading);  // a copy of the scope's reading
  Query list(database);
  list.setSQL("SELECT string_agg(nome, ',' ORDER BY id) FROM rd_item");
  list.OpenAgain();
  tdb->exec("INSERT INTO rd_item VALUES (3, 'tres')");  // elsewhere, while the operator looked
  handle->resetStats();
  list.OpenAgain();
  kept.OpenKept();
  EXPECT_EQ(list.Fields(0).AsString(), "um,dois");
  EXPECT_EQ(kept.Fields(0).AsString(), "2");
  EXPECT_EQ(handle->stats().roundTrips, 0u);

  db::EndReadings();
  kept.OpenKept();
  EXPECT_EQ(kept.Fields(0).AsString(), "3");
  EXPECT_NE(kept.ReadingNumber(), reading);
  list.OpenAgain();
  EXPECT_EQ(list.Fields(0).AsString(), "um,dois,tres");
  EXPECT_EQ(handle->stats().roundTrips, 2u);
  // Read again, each stands as before.
  kept.OpenKept();
  list.OpenAgain();
  EXPECT_EQ(handle->stats().roundTrips, 2u);
}

TEST_F(ReadsTest, EachThreadCountsWhatItRan) {
  db::resetThreadStats();
  Query a(database);
  a.setSQL("SELECT 1");
  a.Open();
  a.Open();
  db::Stats other;
  std::thread([&] {
    db::resetThreadStats();
    Query b(database);
    b.setSQL("SELECT 2");
    b.Open();
    db::QueryBatch batch(database);
    Query c(database), d(database);
    c.setSQL("SELECT 3");
    d.setSQL("SELECT 4");
    batch.add(c);
    batch.add(d);
    batch.open();
    c.Open();
    d.Open();
    other = db::threadStats();
  }).join();
  EXPECT_EQ(db::threadStats().roundTrips, 2u);
  EXPECT_EQ(db::threadStats().statements, 2u);
  EXPECT_EQ(other.roundTrips, 2u);
  EXPECT_EQ(other.statements, 3u);
  EXPECT_EQ(handle->stats().roundTrips, 4u);
}

}  // namespace
