// A statement that is applied (a sequence's next value) sent ahead of a
// batch's reads, in their round trip: it runs as it would alone (applied at
// once, its own error), its query's next open takes its outcome once whatever
// ran meanwhile, inside a transaction it waits for its open, and a lost
// connection leaves nothing taken that the server did not answer.
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "support/dbsuite.h"

using db::Query;
using db::QueryBatch;

namespace {

class BatchAppliedTest : public DbSuite {
 protected:
  void SetUp() override {
    DbSuite::SetUp();
    tdb->exec(
        "DROP TABLE IF EXISTS ba_item; DROP SEQUENCE IF EXISTS ba_seq; CREATE SEQUENCE ba_seq;"
        "CREATE TABLE ba_item (id int PRIMARY KEY); INSERT INTO ba_item VALUES (1), (2)");
  }

  std::unique_ptr<Query> query(const QString& sql) {
    auto q = std::make_unique<Query>(database);
    q->setSQL(sql);
    return q;
  }

  // The sequence's last value drawn, 0 for none, as another session sees it.
  static QString drawn() {
    return scalarElsewhere("SELECT CASE WHEN is_called THEN last_value ELSE 0 END FROM ba_seq");
  }
  static QString seenElsewhere() {
    return scalarElsewhere("SELECT string_agg(id::text, ',' ORDER BY id) FROM ba_item");
  }
  std::uint64_t trips() const { return handle->stats().roundTrips; }
};

TEST_F(BatchAppliedTest, ItGoesWithTheReadsAndItsOutcomeStandsOnceWhateverRanSince) {
  auto draw = query("SELECT nextval('ba_seq') id");
  auto read = query("SELECT count(*) n FROM ba_item");
  handle->resetStats();
  QueryBatch batch(database);
  batch.add(*read);
  batch.addApplied(*draw);
  batch.open();
  EXPECT_EQ(trips(), 1u);
  EXPECT_EQ(drawn(), "1") << "applied when the batch went";
  Query other(database);
  other.setSQL("UPDATE ba_item SET id = id WHERE id = 2");
  other.ExecSQL();
  handle->resetStats();
  EXPECT_EQ(rows(*draw), "ID=1");
  EXPECT_EQ(trips(), 0u) << "taken though a statement ran since";
  EXPECT_EQ(rows(*read), "N=2");
  EXPECT_EQ(trips(), 1u) << "the read, not kept, runs again";
  EXPECT_EQ(rows(*draw), "ID=2") << "taken once: opened again, it runs again";
  EXPECT_EQ(drawn(), "2");
}

TEST_F(BatchAppliedTest, ItRunsAsAloneAheadOfTheReadsAndFailsWithItsOwnError) {
  auto insert = query("INSERT INTO ba_item VALUES (7) RETURNING id");
  auto missing = query("SELECT nextval('ba_nada') id");
  const QString alone = rowsElsewhere(missing->text());
  ASSERT_TRUE(alone.startsWith("error 42P01: ")) << alone.toStdString();
  auto read = query("SELECT string_agg(id::text, ',' ORDER BY id) ids FROM ba_item");
  QueryBatch batch(database);
  batch.addApplied(*insert);
  batch.addApplied(*missing);
  batch.add(*read);
  batch.open();
  EXPECT_EQ(seenElsewhere(), "1,2,7") << "committed as alone, though the reads are rolled back";
  handle->resetStats();
  EXPECT_EQ(rows(*insert), "ID=7");
  EXPECT_EQ(rows(*missing), alone);
  EXPECT_EQ(rows(*read), "IDS=1,2,7") << "read after it, as alone";
  EXPECT_EQ(trips(), 0u);
}

TEST_F(BatchAppliedTest, InsideATransactionItWaitsForItsOpenThere) {
  database.startTransaction();
  auto insert = query("INSERT INTO ba_item VALUES (8) RETURNING id");
  auto read = query("SELECT count(*) n FROM ba_item");
  QueryBatch batch(database);
  batch.addApplied(*insert);
  batch.add(*read);
  batch.open();
  EXPECT_EQ(seenElsewhere(), "1,2");
  handle->resetStats();
  EXPECT_EQ(rows(*read), "N=2");
  EXPECT_EQ(trips(), 0u);
  EXPECT_EQ(rows(*insert), "ID=8");
  EXPECT_EQ(trips(), 1u);
  database.rollback();
  EXPECT_EQ(seenElsewhere(), "1,2") << "it went with the transaction";
}

TEST_F(BatchAppliedTest, ALostConnectionLeavesTakenOnlyWhatTheServerAnswered) {
  const QString cut = QStringLiteral("SELECT pg_terminate_backend(pg_backend_pid())");
  struct Lote {
    std::unique_ptr<Query> draw, lost, read;
  };
  const auto lote = [&] {
    return Lote{query("SELECT nextval('ba_seq') id"), query(cut), query("SELECT count(*) n FROM ba_item")};
  };
  // Lost among the applied statements: the one answered stands; the rest,
  // and every read, run alone.
  {
    Lote l = lote();
    QueryBatch batch(database);
    batch.addApplied(*l.draw);
    batch.addApplied(*l.lost);
    batch.add(*l.read);
    batch.open();
    EXPECT_EQ(handle->stats().losses, 1u);
    handle->resetStats();
    EXPECT_EQ(rows(*l.draw), "ID=1");
    EXPECT_EQ(rows(*l.read), "N=2");
    EXPECT_EQ(handle->stats().reconnects, 1u) << "the read ran alone, on the connection made again";
    EXPECT_TRUE(rows(*l.lost).startsWith("error 08006: Connection to the database lost: "));
  }
  // Lost among the reads: the applied statement answered stands, the read
  // that met the loss fails as alone, the next runs alone.
  {
    Lote l = lote();
    QueryBatch batch(database);
    batch.addApplied(*l.draw);
    batch.add(*l.lost);
    batch.add(*l.read);
    batch.open();
    EXPECT_EQ(rows(*l.draw), "ID=2");
    EXPECT_TRUE(rows(*l.lost).startsWith("error 08006: Connection to the database lost: "));
    EXPECT_EQ(rows(*l.read), "N=2");
  }
  EXPECT_EQ(drawn(), "2");
}

}  // namespace
