// Readings a task takes on its own thread while another thread (the screen)
// shares its handle: another thread's statements do not drop them, the
// task's own next statement does, and they are taken on its thread only.
#include <gtest/gtest.h>

#include <memory>
#include <thread>

#include "support/dbsuite.h"

using db::Query;
using db::QueryBatch;

namespace {

constexpr auto kDaTarefa = QueryBatch::Validity::UntilThisThreadsNextStatement;

class BatchThreadTest : public DbSuite {
 protected:
  void SetUp() override {
    DbSuite::SetUp();
    tdb->exec(
        "DROP TABLE IF EXISTS bth_item; CREATE TABLE bth_item (id int PRIMARY KEY, nome varchar(20));"
        "INSERT INTO bth_item VALUES (1, 'um')");
  }

  std::unique_ptr<Query> nome() {
    auto q = std::make_unique<Query>(database);
    q->setSQL("SELECT nome FROM bth_item WHERE id = 1");
    return q;
  }

  // What a statement run on another thread of the same handle leaves.
  void elsewhere(const char* sql) {
    std::thread([&] {
      Query q(database);
      q.setSQL(QString::fromLatin1(sql));
      q.ExecSQL();
    }).join();
  }

  static QString read(Query& q) {
    q.Open();
    return q.Fields(0).AsString();
  }
  std::uint64_t trips() const { return handle->stats().roundTrips; }
};

TEST_F(BatchThreadTest, AnotherThreadsStatementLeavesThemTheTasksOwnDropsThem) {
  auto kept = nome();
  auto plain = nome();
  QueryBatch batch(database);
  batch.add(*kept, kDaTarefa);
  batch.add(*plain);
  batch.open();
  elsewhere("UPDATE bth_item SET nome = 'UM' WHERE id = 1");
  handle->resetStats();
  EXPECT_EQ(read(*kept), "um") << "as if the other thread's update came after it";
  EXPECT_EQ(trips(), 0u);
  EXPECT_EQ(read(*plain), "UM") << "dropped by any statement on the handle";
  EXPECT_EQ(trips(), 1u);

  // The task's own statement since: read again.
  auto again = nome();
  QueryBatch second(database);
  second.add(*again, kDaTarefa);
  second.open();
  Query own(database);
  own.setSQL("UPDATE bth_item SET nome = 'Um' WHERE id = 1");
  own.ExecSQL();
  handle->resetStats();
  EXPECT_EQ(read(*again), "Um");
  EXPECT_EQ(trips(), 1u);
}

TEST_F(BatchThreadTest, TakenOnTheThreadThatReadThemOnly) {
  auto kept = nome();
  QueryBatch batch(database);
  batch.add(*kept, kDaTarefa);
  batch.open();
  tdb->exec("UPDATE bth_item SET nome = 'outro' WHERE id = 1");
  QString lido;
  handle->resetStats();
  std::thread([&] { lido = read(*kept); }).join();
  EXPECT_EQ(lido, "outro");
  EXPECT_EQ(trips(), 1u);
}

}  // namespace
