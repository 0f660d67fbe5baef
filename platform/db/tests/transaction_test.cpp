/*
 * Checks, on a live PostgreSQL server, how transactions behave through db::Database, db::Query and
 * the handle they share. A test typically writes through the fixture's connection and then reads
 * the table on a second one, which sees only what was committed. The handle's counters show what
 * the work cost in statements and round trips, so they are reset just before the part that is
 * measured. The last tests end the server session on purpose, on a connection of their own.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "support/dbsuite.h"

using db::EDatabaseError;
using db::Query;

namespace {

class TransactionTest : public DbSuite {
 protected:
  void SetUp() override {
    DbSuite::SetUp();
    // The database lives as long as the suite, so the table is made anew for each test; rows left
    // by an earlier one would collide with the same ids.
    tdb->exec("DROP TABLE IF EXISTS tx_item; CREATE TABLE tx_item (id int PRIMARY KEY, nome varchar(20))");
  }

  // Runs on the fixture's database, so the row belongs to whatever transaction is open there. An
  // id already present throws EDatabaseError.
  void insert(int id, const QString& nome = QStringLiteral("x")) {
    Query q(database);
    q.setSQL("INSERT INTO tx_item (id, nome) VALUES (:id, :nome)");
    q.ParamByName("id").setAsInteger(id);
    q.ParamByName("nome").setAsString(nome);
    q.ExecSQL();
  }

  // The ids another connection sees, as "1,2,3".
  static QString seenElsewhere() {
    // string_agg over no rows gives NULL; coalesce turns that into "", which the tests compare
    // with for an empty table.
    return scalarElsewhere("SELECT coalesce(string_agg(id::text, ',' ORDER BY id), '') FROM tx_item");
  }
};

TEST_F(TransactionTest, OutsideATransactionEachStatementCommits) {
  EXPECT_FALSE(handle->inTransaction());
  insert(1);
  EXPECT_EQ(seenElsewhere(), "1");
  // A failure outside a transaction loses nothing else.
  EXPECT_THROW(insert(1), EDatabaseError);
  insert(2);
  EXPECT_EQ(seenElsewhere(), "1,2");
}

// A lock held elsewhere: under a bound the statement fails with the server's
// text instead of waiting, in a transaction only that statement is undone,
// and the session's own setting (which the handle's other threads share)
// is the same afterwards.
TEST_F(TransactionTest, ALockWaitBoundFailsOnlyTheStatementAndLeavesTheSessionAsItWas) {
  insert(1);
  insert(2);
  auto other = tdb->connectAdmin();
  db::Database holder;
  holder.setHandle(other.get());
  // The row lock lasts until this transaction ends, so holder stays open through both passes and
  // rolls back only after them.
  holder.startTransaction();
  Query lock(holder);
  lock.setSQL("SELECT id FROM tx_item WHERE id = 1 FOR UPDATE");
  lock.Open();
  auto setting = [&] {
    Query q(database);
    q.setSQL("SELECT current_setting('lock_timeout')");
    q.Open();
    return q.Fields(0).AsString();
  };
  const QString before = setting();
  for (bool inTx : {false, true}) {
    SCOPED_TRACE(inTx ? "in a transaction" : "autocommit");
    if (inTx) database.startTransaction();
    {
      db::LockWaitBound bound(100);
      EXPECT_EQ(db::LockWaitBound::current(), 100);
      // Starts at -1 so that the 0 can only come from the thread: the bound belongs to the thread
      // that set it.
      int elsewhere = -1;
      std::thread([&] { elsewhere = db::LockWaitBound::current(); }).join();
      EXPECT_EQ(elsewhere, 0);
      Query blocked(database);
      blocked.setSQL("UPDATE tx_item SET nome = 'y' WHERE id = 1");
      try {
        blocked.ExecSQL();
        ADD_FAILURE() << "the statement waited for the lock and ran";
      } catch (const EDatabaseError& e) {
        // 55P03 is PostgreSQL's lock_not_available.
        EXPECT_EQ(e.sqlState(), "55P03");
        EXPECT_TRUE(e.message().contains("lock timeout")) << e.message().toStdString();
      }
      // Row 2 is not locked, so this must run under the same bound; inside the transaction it also
      // shows that the failed UPDATE did not abort it.
      Query free(database);
      free.setSQL(inTx ? "UPDATE tx_item SET nome = 't' WHERE id = 2"
                       : "UPDATE tx_item SET nome = 'a' WHERE id = 2");
      free.ExecSQL();
      EXPECT_EQ(free.RowsAffected(), 1);
    }
    // Checked after the block, because leaving it is what ends the bound.
    EXPECT_EQ(db::LockWaitBound::current(), 0);
    EXPECT_EQ(setting(), before);
    if (inTx) {
      database.commit();
      // The passes write different letters: autocommit leaves "a" first, so reading "t" here
      // proves that this transaction's own update was committed.
      EXPECT_EQ(scalarElsewhere("SELECT nome FROM tx_item WHERE id = 2"), "t");
    } else {
      EXPECT_EQ(scalarElsewhere("SELECT nome FROM tx_item WHERE id = 2"), "a");
    }
  }
  holder.rollback();
  EXPECT_EQ(scalarElsewhere("SELECT nome FROM tx_item WHERE id = 1"), "x");
}

TEST_F(TransactionTest, AnExplicitTransactionIsSeenOnlyAfterCommit) {
  database.startTransaction();
  EXPECT_TRUE(database.inTransaction());
  // The refused second start leaves the first transaction open: the two inserts below stay unseen
  // until the commit.
  EXPECT_THROW(database.startTransaction(), EDatabaseError);
  insert(1);
  insert(2);
  EXPECT_EQ(seenElsewhere(), "");
  database.commit();
  EXPECT_FALSE(database.inTransaction());
  EXPECT_EQ(seenElsewhere(), "1,2");

  database.startTransaction();
  insert(3);
  database.rollback();
  EXPECT_FALSE(handle->inTransaction());
  EXPECT_EQ(seenElsewhere(), "1,2");
  // Commit and rollback outside a transaction do nothing.
  database.commit();
  database.rollback();
}

TEST_F(TransactionTest, CommitPendingKeepsTheConnectionInItsMode) {
  database.startTransaction();
  insert(1);
  // Commits row 1 and stays in transaction mode, so row 2 falls into a new transaction and the
  // rollback takes away row 2 alone.
  database.commitPending();
  EXPECT_EQ(seenElsewhere(), "1");
  EXPECT_TRUE(database.inTransaction());
  insert(2);
  EXPECT_EQ(seenElsewhere(), "1");
  database.rollback();
  EXPECT_EQ(seenElsewhere(), "1");

  // Outside a transaction it has nothing to do and stays in autocommit.
  handle->resetStats();
  database.commitPending();
  EXPECT_FALSE(database.inTransaction());
  EXPECT_EQ(handle->stats().roundTrips, 0u);
  insert(3);
  EXPECT_EQ(seenElsewhere(), "1,3");
}

TEST_F(TransactionTest, CommitAndRollbackStatementsActOnTheHandle) {
  database.startTransaction();
  insert(1);
  Query q(database);
  // The commit is given as statement text, with blanks and a comment around it. It acts like
  // commitPending: the work is committed and the handle stays in a transaction.
  q.setSQL("  commit; -- end of the block\n");
  q.ExecSQL();
  EXPECT_EQ(seenElsewhere(), "1");
  EXPECT_TRUE(handle->inTransaction());
  insert(2);
  q.setSQL("ROLLBACK");
  q.ExecSQL();
  EXPECT_TRUE(handle->inTransaction());
  EXPECT_EQ(seenElsewhere(), "1");
  // Belongs to the transaction that follows the ROLLBACK, hence "1,3" in the end, without row 2.
  insert(3);
  database.commit();
  EXPECT_EQ(seenElsewhere(), "1,3");
  // Outside a transaction they are harmless.
  q.setSQL("COMMIT WORK");
  q.ExecSQL();
  EXPECT_FALSE(handle->inTransaction());
}

TEST_F(TransactionTest, AFailedStatementUndoesOnlyItself) {
  database.startTransaction();
  insert(1, "um");
  insert(2, "dois");
  try {
    insert(1, "duplicado");
    FAIL() << "duplicate key accepted";
  } catch (const EDatabaseError& e) {
    EXPECT_EQ(e.message(), "duplicate key value violates unique constraint \"tx_item_pkey\"");
    EXPECT_EQ(e.sqlState(), "23505");
  }
  EXPECT_TRUE(database.inTransaction());
  // An UPDATE that fails half-way leaves no row of its own behind.
  Query bad(database);
  // Row 1 would become 'mudou', while row 2 gets 50 characters for a varchar(20) and fails the
  // statement. The names read at the end show that row 1 kept "um".
  bad.setSQL("UPDATE tx_item SET nome = CASE WHEN id = 2 THEN repeat('x', 50) ELSE 'mudou' END");
  EXPECT_THROW(bad.ExecSQL(), EDatabaseError);
  Query sel(database);
  sel.setSQL("SELECT 1 / 0");
  EXPECT_THROW(sel.Open(), EDatabaseError);
  insert(3, "tres");
  database.commit();
  EXPECT_EQ(seenElsewhere(), "1,2,3");
  EXPECT_EQ(scalarElsewhere("SELECT string_agg(nome, ',' ORDER BY id) FROM tx_item"), "um,dois,tres");
}

// PostgreSQL refuses further statements after an error until a rollback, to a savepoint or of the
// whole transaction. The first statement needs that protection too, although the transaction has
// only just begun.
TEST_F(TransactionTest, TheFirstFailingStatementOfATransactionKeepsItUsable) {
  database.startTransaction();
  Query bad(database);
  bad.setSQL("SELECT * FROM nao_existe");
  EXPECT_THROW(bad.Open(), EDatabaseError);
  insert(1);
  database.commit();
  EXPECT_EQ(seenElsewhere(), "1");
}

// roundTrips is what one query costs in that mode, counted after the transaction has begun.
struct TripCase {
  const char* label;
  bool transaction;
  bool fails;
  std::uint64_t roundTrips;
};

TEST_F(TransactionTest, CountsStatementsAndRoundTrips) {
  const TripCase cases[] = {
      {"autocommit", false, false, 1},
      {"autocommit failure", false, true, 1},
      {"in a transaction: savepoint pipelined", true, false, 1},
      {"in a transaction, failure undone", true, true, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    if (c.transaction) {
      database.startTransaction();
      insert(100);  // the BEGIN goes out with this one
    }
    Query q(database);
    q.setSQL(c.fails ? "SELECT 1 / :n" : "SELECT 1 + :n");
    // Zero serves both statements: 1 + 0 succeeds and 1 / 0 fails on the server.
    q.ParamByName("n").setAsInteger(0);
    // Reset after the insert above, so that the trip which carried the BEGIN is not counted.
    handle->resetStats();
    if (c.fails)
      EXPECT_THROW(q.Open(), EDatabaseError);
    else
      q.Open();
    EXPECT_EQ(handle->stats().statements, 1u);
    EXPECT_EQ(handle->stats().roundTrips, c.roundTrips);
    if (c.transaction) database.rollback();
  }

  handle->resetStats();
  database.startTransaction();
  database.commit();
  EXPECT_EQ(handle->stats().roundTrips, 0u) << "an empty transaction costs nothing";

  handle->resetStats();
  database.startTransaction();
  insert(1);
  insert(2);
  database.commit();
  EXPECT_EQ(handle->stats().statements, 2u);
  // One trip for each insert and one for the commit; the BEGIN travels with the first insert.
  // Neither BEGIN nor COMMIT counts as a statement.
  EXPECT_EQ(handle->stats().roundTrips, 3u);

  handle->resetStats();
  handle->execute("SET application_name = 'kovar-db-test'");
  EXPECT_EQ(handle->stats().statements, 1u);
  EXPECT_EQ(handle->stats().roundTrips, 1u);
}

TEST_F(TransactionTest, TwoThreadsShareOneHandle) {
  constexpr int kPerThread = 2000;
  std::atomic<int> wrong{0};
  std::atomic<int> failures{0};
  std::atomic<bool> stop{false};
  // Seeds the row that the failing inserts collide with. It comes before the reset, so it is
  // missing from the statement count but included in committed, which starts at 1.
  insert(0);
  handle->resetStats();
  // The "label thread": its own queries on the shared database.
  std::jthread reader([&] {
    Query q(database);
    q.setSQL("SELECT :a + :b AS soma, :s || '-' || :a AS texto");
    for (int i = 0; i < kPerThread; ++i) {
      q.ParamByName("a").setAsInteger(i);
      q.ParamByName("b").setAsInteger(1000);
      q.ParamByName("s").setAsString(QStringLiteral("r%1").arg(i));
      try {
        q.Open();
        // Both columns derive from i, so a result or parameter mixed up between the threads shows:
        // i = 7 must give 1007 and "r7-7".
        if (q.FieldByName("soma").AsInteger() != i + 1000 ||
            q.FieldByName("texto").AsString() != QStringLiteral("r%1-%1").arg(i))
          ++wrong;
      } catch (const EDatabaseError&) {
        ++failures;
      }
    }
    stop = true;
  });
  // The "GUI thread": writes, some inside transactions, some failing on purpose.
  int committed = 1;
  for (int i = 0; i < kPerThread; ++i) {
    // Transactions run in blocks of 50: started at 0, 50, 100 and so on, committed at 49, 99, 149
    // and so on.
    if (i % 50 == 0) database.startTransaction();
    if (i % 97 == 0) {
      // Multiples of 97 repeat id 0 and fail, 21 times from 0 to 1940. The rest of their block
      // must survive, so the table ends with 1 + 2000 - 21 = 1980 rows.
      EXPECT_THROW(insert(0), EDatabaseError) << i;
    } else {
      insert(i);
      ++committed;
    }
    if (i % 50 == 49) database.commit();
  }
  database.commit();
  // The reader must be finished before its counters and the handle's statistics are compared.
  reader.join();
  EXPECT_TRUE(stop);
  EXPECT_EQ(wrong, 0);
  EXPECT_EQ(failures, 0);
  EXPECT_EQ(scalarElsewhere("SELECT count(*) FROM tx_item"), QString::number(committed));
  // 2000 queries and 2000 inserts, the failed ones included.
  EXPECT_EQ(handle->stats().statements, static_cast<std::uint64_t>(2 * kPerThread));
}

}  // namespace

namespace {

// Takes over the fresh table and seenElsewhere(). The tests open their own connection to be
// killed, and the fixture's stays up.
class LostConnectionTest : public TransactionTest {};

TEST_F(LostConnectionTest, ALostTransactionIsNeverReportedCommitted) {
  auto h = tdb->connectAdmin();
  db::Database d;
  d.setHandle(h.get());
  Query pid(d);
  pid.setSQL("SELECT pg_backend_pid()");
  pid.Open();
  // Read while the session is alive; it names the backend to terminate.
  const QString backend = pid.Fields(0).AsString();
  d.startTransaction();
  Query ins(d);
  ins.setSQL("INSERT INTO tx_item (id) VALUES (1)");
  ins.ExecSQL();
  tdb->exec("SELECT pg_terminate_backend(" + backend + ")");
  EXPECT_THROW(ins.ExecSQL(), EDatabaseError);
  // The second failure matters: row 1 went with the session, so on a quietly renewed connection
  // this insert would succeed outside the lost transaction.
  EXPECT_THROW(ins.ExecSQL(), EDatabaseError);
  // Reports the loss, and still ends the transaction on this side.
  EXPECT_THROW(d.commit(), EDatabaseError);
  EXPECT_FALSE(d.inTransaction());
  EXPECT_EQ(seenElsewhere(), "");
}

// Outside a begun transaction nothing is lost with the session: a statement
// fails with a message only when it went out on the dead connection, and the
// next one runs on a new connection. Never a hang.
TEST_F(LostConnectionTest, AKilledSessionFailsWithAMessageNotAHangAndTheNextStatementConnectsAgain) {
  for (bool inTx : {false, true}) {
    SCOPED_TRACE(inTx ? "in a transaction" : "autocommit");
    auto h = tdb->connectAdmin();
    db::Database d;
    d.setHandle(h.get());
    Query pid(d);
    pid.setSQL("SELECT pg_backend_pid()");
    pid.Open();
    const QString backend = pid.Fields(0).AsString();
    // Nothing has been sent in this transaction when the session dies, so there is no work to lose
    // and a new connection may carry on.
    if (inTx) d.startTransaction();
    tdb->exec("SELECT pg_terminate_backend(" + backend + ")");
    Query q(d);
    q.setSQL("SELECT 1");
    try {
      q.Open();  // sent before the server's farewell arrived, or on a new connection
    } catch (const EDatabaseError& e) {
      EXPECT_FALSE(e.message().isEmpty());
      EXPECT_TRUE(e.connectionLost());
    }
    q.Open();
    EXPECT_EQ(q.Fields(0).AsInteger(), 1);
    // One reconnect whichever way the first Open() went: it either reconnected itself or failed
    // and left that to the second.
    EXPECT_EQ(h->stats().reconnects, 1u);
    d.rollback();
  }
}

}  // namespace
