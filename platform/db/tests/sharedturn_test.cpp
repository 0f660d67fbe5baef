// Two threads on one handle, as the screens and the label thread share the
// station's connection: one thread's statement held at the server (on a
// lock another session holds, as a write waits on a synchronous standby
// that is gone), the other's statement waiting for the connection
// meanwhile. Under a ReplyWait the waiting one is told of the wait as of a
// slow reply, and ends within its bound: run once the connection is free,
// or given up unsent. A rollback is never given up.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "db/replywait.h"
#include "support/dbsuite.h"
#include "testsupport/backends.h"

namespace {

using Clock = std::chrono::steady_clock;

class SharedTurn : public DbSuite {
 protected:
  static void SetUpTestSuite() {
    DbSuite::SetUpTestSuite();
    tdb->exec("CREATE TABLE st_item (id int PRIMARY KEY)");
  }

  // Another session that holds the advisory lock the station's statement waits on.
  struct Segura {
    std::unique_ptr<db::Handle> handle = tdb->connectAdmin();
    db::Database d;
    Segura() {
      d.setHandle(handle.get());
      exec("SELECT pg_advisory_lock(7801)");
    }
    void exec(const QString& sql) {
      db::Query q(d);
      q.setSQL(sql);
      q.Open();
    }
    void solta() { exec("SELECT pg_advisory_unlock(7801)"); }
  };

  // The station's other thread: its statement waits on the lock, holding the connection.
  std::thread presa() {
    return std::thread([this] {
      db::Query q(database);
      q.setSQL("SELECT pg_advisory_xact_lock(7801)");
      q.Open();
    });
  }

  void esperaPresa() {
    auto vigia = tdb->connectAdmin();
    db::Database v;
    v.setHandle(vigia.get());
    ASSERT_FALSE(
        testsupport::backendAtWork(v, "kovar_admin", "SELECT pg_advisory_xact_lock(7801)").isEmpty());
  }

  QString conta(int id) {
    return scalarElsewhere(QStringLiteral("SELECT count(*) FROM st_item WHERE id = %1").arg(id));
  }
};

TEST_F(SharedTurn, AStatementWaitingForTheConnectionIsToldAndEndsWithinItsBound) {
  struct Caso {
    int seguraMs;  // how long the other thread's statement holds the connection
    int limiteMs;  // the waiting statement's bound
    bool roda;     // it runs once the connection is free; else it is given up unsent
  };
  // Given up past the bound and the 5 s a given-up statement's backend takes to end.
  const Caso casos[] = {{600, 3000, true}, {8000, 800, false}};
  int id = 0;
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.limiteMs);
    ++id;
    Segura segura;
    std::thread outra = presa();
    esperaPresa();
    std::thread soltar([&] {
      std::this_thread::sleep_for(std::chrono::milliseconds(c.seguraMs));
      segura.solta();
    });
    int avisos = 0, fins = 0;
    bool avisadoAntesDoFim = false;
    const auto inicio = Clock::now();
    QString erro, estado;
    try {
      const db::ReplyWait espera(
          c.limiteMs, 200, [&] { ++avisos; }, db::ReplyWait::Span::EachStatement,
          [&] {
            avisadoAntesDoFim = avisos == 1;
            ++fins;
          });
      db::Query ins(database);
      ins.setSQL(QStringLiteral("INSERT INTO st_item VALUES (%1)").arg(id));
      ins.ExecSQL();
    } catch (const db::EDatabaseError& e) {
      erro = e.message();
      estado = e.sqlState();
    }
    const auto duracao = Clock::now() - inicio;
    soltar.join();
    outra.join();
    // Told once, and told the wait was over, both on this thread.
    EXPECT_EQ(avisos, 1);
    EXPECT_EQ(fins, 1);
    EXPECT_TRUE(avisadoAntesDoFim);
    EXPECT_LT(duracao, std::chrono::milliseconds(c.limiteMs + 5000 + 1000));
    if (c.roda) {
      EXPECT_TRUE(erro.isEmpty()) << erro.toStdString();
      EXPECT_EQ(conta(id), "1");
    } else {
      // Nothing was sent: no row, not a lost connection, and the handle goes on.
      EXPECT_TRUE(erro.contains("busy")) << erro.toStdString();
      EXPECT_FALSE(db::EDatabaseError(erro, estado).connectionLost()) << estado.toStdString();
      EXPECT_EQ(conta(id), "0");
      EXPECT_EQ(handle->stats().losses, 0u);
      db::Query q(database);
      q.setSQL("SELECT 1");
      q.Open();
      EXPECT_EQ(q.Fields(0).AsString(), "1");
    }
  }
}

TEST_F(SharedTurn, ARollbackWaitsForTheConnectionPastTheBound) {
  database.startTransaction();
  {
    db::Query ins(database);
    ins.setSQL("INSERT INTO st_item VALUES (90)");
    ins.ExecSQL();
  }
  Segura segura;
  std::thread outra = presa();
  esperaPresa();
  // Held past the bound and the 5 s a given-up statement's backend takes to end.
  std::thread soltar([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(300 + 5000 + 1200));
    segura.solta();
  });
  int avisos = 0;
  {
    const db::ReplyWait espera(300, 100, [&] { ++avisos; });
    EXPECT_NO_THROW(database.rollback());
  }
  soltar.join();
  outra.join();
  EXPECT_EQ(avisos, 1);
  EXPECT_FALSE(database.inTransaction());
  EXPECT_EQ(conta(90), "0");
}

}  // namespace
