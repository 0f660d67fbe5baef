// Queries opened together in one round trip: each reads what it would have
// read alone, a failure is raised where its query is opened (the same
// error), nothing a batch runs is applied, and a reading that could be stale
// is not used.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include "support/dbsuite.h"

using db::EDatabaseError;
using db::Query;
using db::QueryBatch;

namespace {

class BatchTest : public DbSuite {
 protected:
  void SetUp() override {
    DbSuite::SetUp();
    tdb->exec(
        "DROP TABLE IF EXISTS bt_item; CREATE TABLE bt_item (id int PRIMARY KEY, nome varchar(20), peso numeric, "
        "quando timestamp);"
        "INSERT INTO bt_item VALUES (1, 'um', 1.5, '2026-01-02 03:04:05'), (2, NULL, NULL, NULL), "
        "(3, 'tres', 3.25, '2026-03-01 00:00:00')");
  }

  std::unique_ptr<Query> query(const QString& sql, const std::function<void(Query&)>& bind = {}) {
    auto q = std::make_unique<Query>(database);
    q->setSQL(sql);
    if (bind) bind(*q);
    return q;
  }

  static QString seenElsewhere() {
    return scalarElsewhere("SELECT coalesce(string_agg(id::text, ',' ORDER BY id), '') FROM bt_item");
  }

  // The statements of the cases below: reads of several shapes, one that
  // fails in the middle (its error raised where it is opened), and reads
  // after it (each then runs alone).
  std::vector<std::unique_ptr<Query>> statements() {
    std::vector<std::unique_ptr<Query>> list;
    list.push_back(query("SELECT id, nome, peso, quando FROM bt_item ORDER BY id"));
    list.push_back(query("SELECT nome FROM bt_item WHERE id = :id", [](Query& q) { q.ParamByName("id").setAsInteger(3); }));
    list.push_back(query("SELECT count(*) n FROM bt_item WHERE nome = :nome", [](Query& q) { q.ParamByName("nome").setAsString(""); }));
    list.push_back(query("SELECT 1 / (id - 1) FROM bt_item WHERE id = 1"));
    list.push_back(query("SELECT peso * 2 dobro FROM bt_item WHERE peso > :p", [](Query& q) { q.ParamByName("p").setAsFloat(1.0); }));
    list.push_back(query("SELECT nome FROM bt_item WHERE id = 99"));
    return list;
  }
};

TEST_F(BatchTest, EachQueryReadsWhatItReadsAloneAndTheFailureIsTheSameError) {
  for (const bool inTransaction : {false, true}) {
    SCOPED_TRACE(inTransaction ? "in a transaction" : "autocommit");
    QStringList alone;
    {
      auto list = statements();
      if (inTransaction) database.startTransaction();
      for (auto& q : list) alone << rows(*q);
      if (inTransaction) database.rollback();
    }
    EXPECT_TRUE(alone[3].startsWith("error 22012: division by zero")) << alone[3].toStdString();

    auto list = statements();
    if (inTransaction) database.startTransaction();
    QueryBatch batch(database);
    for (auto& q : list) batch.add(*q);
    handle->resetStats();
    batch.open();
    EXPECT_EQ(handle->stats().roundTrips, 1u);
    QStringList together;
    for (auto& q : list) together << rows(*q);
    EXPECT_EQ(together, alone);
    // The failure skipped the two after it on the server: each ran alone.
    EXPECT_EQ(handle->stats().roundTrips, 3u);
    if (inTransaction) {
      // The failure undid only itself: the transaction goes on.
      Query ins(database);
      ins.setSQL("INSERT INTO bt_item (id) VALUES (4)");
      ins.ExecSQL();
      database.commit();
      EXPECT_EQ(seenElsewhere(), "1,2,3,4");
      tdb->exec("DELETE FROM bt_item WHERE id = 4");
    }
  }
}

TEST_F(BatchTest, NothingABatchRunsIsAppliedAndAWriteRunsWhereItIsOpened) {
  for (const bool inTransaction : {false, true}) {
    SCOPED_TRACE(inTransaction ? "in a transaction" : "autocommit");
    if (inTransaction) database.startTransaction();
    auto before = query("SELECT count(*) n FROM bt_item");
    auto write = query("INSERT INTO bt_item (id, nome) VALUES (5, 'cinco') RETURNING id");
    auto after = query("SELECT count(*) n FROM bt_item");
    auto never = query("DELETE FROM bt_item WHERE id = 1");
    QueryBatch batch(database);
    batch.add(*before);
    batch.add(*write);
    batch.add(*after);
    batch.add(*never);
    batch.open();
    EXPECT_EQ(seenElsewhere(), "1,2,3") << "the batch applied nothing";
    EXPECT_EQ(rows(*before), "N=3");
    EXPECT_EQ(rows(*write), "ID=5");
    EXPECT_EQ(rows(*after), "N=4") << "read after the write, as alone";
    if (inTransaction) database.commit();
    EXPECT_EQ(seenElsewhere(), "1,2,3,5") << "the delete never opened never ran";
    tdb->exec("DELETE FROM bt_item WHERE id = 5");
  }
}

TEST_F(BatchTest, AReadingThatCouldBeStaleIsNotUsed) {
  auto nome = query("SELECT nome FROM bt_item WHERE id = :id", [](Query& q) { q.ParamByName("id").setAsInteger(1); });
  auto kept = query("SELECT nome FROM bt_item WHERE id = 3");
  auto other = query("SELECT nome FROM bt_item WHERE id = :id", [](Query& q) { q.ParamByName("id").setAsInteger(1); });
  QueryBatch batch(database);
  batch.add(*nome);
  batch.add(*kept, QueryBatch::Validity::Kept);
  batch.add(*other);
  batch.open();
  // Another statement on the handle since: the reading may be stale.
  Query update(database);
  update.setSQL("UPDATE bt_item SET nome = 'UM' WHERE id = 1");
  update.ExecSQL();
  handle->resetStats();
  EXPECT_EQ(rows(*nome), "NOME=UM");
  EXPECT_EQ(rows(*kept), "NOME=tres") << "kept: the caller's word that the update changes nothing of it";
  // Binds changed since the batch: it is another statement.
  other->ParamByName("id").setAsInteger(3);
  EXPECT_EQ(rows(*other), "NOME=tres");
  EXPECT_EQ(handle->stats().roundTrips, 2u);
  // Taken once: opened again, it runs again.
  EXPECT_EQ(rows(*kept), "NOME=tres");
  EXPECT_EQ(handle->stats().roundTrips, 3u);
}

TEST_F(BatchTest, ALostConnectionFailsTheStatementItHitAndTheNextOnesMeetItAlone) {
  auto first = query("SELECT 1 um");
  auto cut = query("SELECT pg_terminate_backend(pg_backend_pid())");
  auto later = query("SELECT 3 tres");
  const QString alone = rowsElsewhere(cut->text());
  QueryBatch batch(database);
  batch.add(*first);
  batch.add(*cut);
  batch.add(*later);
  batch.open();
  EXPECT_EQ(rows(*first), "UM=1");
  EXPECT_EQ(rows(*cut), alone);
  EXPECT_TRUE(alone.startsWith("error 08006: Connection to the database lost: ")) << alone.toStdString();
  EXPECT_EQ(rows(*later), "TRES=3");
  EXPECT_EQ(handle->stats().losses, 1u);
  EXPECT_EQ(handle->stats().reconnects, 1u);

  // In a transaction the loss takes the transaction: later statements say
  // so until it is ended, as alone.
  database.startTransaction();
  Query ins(database);
  ins.setSQL("INSERT INTO bt_item (id) VALUES (6)");
  ins.ExecSQL();
  auto cut2 = query(cut->text());
  auto later2 = query(later->text());
  QueryBatch again(database);
  again.add(*cut2);
  again.add(*later2);
  again.open();
  EXPECT_TRUE(rows(*cut2).startsWith("error 08006: Connection to the database lost: "));
  EXPECT_EQ(rows(*later2),
            "error 08006: The connection to the database was lost: the open transaction was rolled back");
  database.rollback();
  EXPECT_EQ(rows(*later2), "TRES=3");
  EXPECT_EQ(seenElsewhere(), "1,2,3");
}

}  // namespace
