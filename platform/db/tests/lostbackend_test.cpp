// A statement (or a COMMIT) the client gives up on while its backend is
// still at work at the server: the statement waits on a row another
// session holds, past the reply timeout. Whenever the other session lets go,
// before or after the client asks again, what the client reads on its new
// connection is final: the lost connection's backend is ended and gone
// from the server's list before anything runs there. The client logs in as
// an ordinary role, which may end only its own backends.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "db/replywait.h"
#include "support/dbsuite.h"
#include "testsupport/backends.h"

namespace {

const QString kRole = QStringLiteral("LBESTACAO");
const QString kSenha = QStringLiteral("senha-lb");

// Another session: one holds the row, another watches the server (a
// transaction reads the server's list of backends once).
class Outra {
 public:
  explicit Outra(const testsupport::TestDatabase& tdb) : handle_(tdb.connectAdmin()) { d_.setHandle(handle_.get()); }
  void exec(const QString& sql) {
    db::Query q(d_);
    q.setSQL(sql);
    q.ExecSQL();
  }
  QString value(const QString& sql) {
    db::Query q(d_);
    q.setSQL(sql);
    q.Open();
    return q.Eof() ? QString() : q.Fields(0).AsString();
  }
  db::Database& database() { return d_; }

 private:
  std::unique_ptr<db::Handle> handle_;
  db::Database d_;
};

class LostBackend : public DbSuite {
 protected:
  static void SetUpTestSuite() {
    DbSuite::SetUpTestSuite();
    tdb->createLoginRole(kRole, kSenha);
    tdb->exec(
        "CREATE TABLE lb_item (id int PRIMARY KEY);"
        "GRANT SELECT, INSERT ON lb_item TO \"LBESTACAO\";"
        // A COMMIT held at the server: the deferred check waits on a lock.
        "CREATE FUNCTION lb_espera() RETURNS trigger LANGUAGE plpgsql AS $$"
        " BEGIN PERFORM pg_advisory_xact_lock(6901); RETURN NULL; END $$;"
        "CREATE TABLE lb_pesagem (id int PRIMARY KEY);"
        "GRANT SELECT, INSERT ON lb_pesagem TO \"LBESTACAO\";"
        "CREATE CONSTRAINT TRIGGER lb_pesagem_espera AFTER INSERT ON lb_pesagem"
        " DEFERRABLE INITIALLY DEFERRED FOR EACH ROW EXECUTE FUNCTION lb_espera();");
  }

  static QString count(db::Database& d, const char* table, int id) {
    db::Query q(d);
    q.setSQL(QStringLiteral("SELECT count(*) FROM %1 WHERE id = %2").arg(QLatin1String(table)).arg(id));
    q.Open();
    return q.Fields(0).AsString();
  }
};

TEST_F(LostBackend, AStatementGivenUpIsFinalOnceTheNextOneRuns) {
  auto h = tdb->connect(kRole, kSenha);
  h->setReplyTimeout(300);
  db::Database d;
  d.setHandle(h.get());
  Outra outra(*tdb), vigia(*tdb);
  int encontradas = 0, ausentes = 0;
  constexpr int kRodadas = 20;
  for (int rodada = 0; rodada < kRodadas; ++rodada) {
    SCOPED_TRACE(rodada);
    outra.database().startTransaction();
    outra.exec(QStringLiteral("INSERT INTO lb_item VALUES (%1)").arg(rodada));
    // The other session lets go at a moment that moves across the rounds:
    // while the client still waits, as it gives up, while it asks again, after.
    QString velho;
    std::thread soltar([&] {
      velho = testsupport::backendAtWork(vigia.database(), kRole, "INSERT INTO lb_item%");
      std::this_thread::sleep_for(std::chrono::milliseconds(250 + rodada * 25));
      outra.database().rollback();
    });
    db::Query ins(d);
    ins.setSQL(QStringLiteral("INSERT INTO lb_item VALUES (%1)").arg(rodada));
    bool perdida = false;
    try {
      ins.ExecSQL();
    } catch (const db::EDatabaseError& e) {
      EXPECT_TRUE(e.connectionLost()) << e.message().toStdString();
      perdida = true;
    }
    // What the new connection reads first.
    const QString lida = count(d, "lb_item", rodada);
    soltar.join();
    ASSERT_FALSE(velho.isEmpty());
    if (perdida) {
      EXPECT_FALSE(testsupport::backendListed(vigia.database(), velho)) << "the given-up backend still runs";
      EXPECT_GT(h->stats().reconnects, 0u);
    }
    // Nothing of the old backend lands after the reading: it stays what it was.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(vigia.value(QStringLiteral("SELECT count(*) FROM lb_item WHERE id = %1").arg(rodada)), lida);
    (lida == "1" ? encontradas : ausentes)++;
  }
  std::printf("rounds: %d, insert found %d, ended before it landed %d\n", kRodadas, encontradas, ausentes);
  EXPECT_EQ(encontradas + ausentes, kRodadas);
  EXPECT_GT(ausentes, 0);
}

TEST_F(LostBackend, ACommitPastItsBoundIsShownAndEndedBeforeTheAnswer) {
  auto h = tdb->connect(kRole, kSenha);
  h->setReplyTimeout(60000);  // far longer than the caller stands
  db::Database d;
  d.setHandle(h.get());
  Outra outra(*tdb), vigia(*tdb);
  outra.database().startTransaction();
  outra.value("SELECT pg_advisory_xact_lock(6901)");
  d.startTransaction();
  db::Query ins(d);
  ins.setSQL(QStringLiteral("INSERT INTO lb_pesagem VALUES (1)"));
  ins.ExecSQL();
  int avisos = 0;
  const auto inicio = std::chrono::steady_clock::now();
  try {
    const db::ReplyWait espera(400, 100, [&] { ++avisos; });
    d.commit();
    ADD_FAILURE() << "the held COMMIT reported success";
  } catch (const db::EDatabaseError& e) {
    EXPECT_EQ(e.sqlState(), "08007") << e.message().toStdString();
  }
  EXPECT_LT(std::chrono::steady_clock::now() - inicio, std::chrono::seconds(5));
  EXPECT_EQ(avisos, 1);
  const QString velho = testsupport::backendAtWork(vigia.database(), kRole, "COMMIT", 0);
  ASSERT_FALSE(velho.isEmpty()) << "the COMMIT still runs at the server";
  // The answer comes once the COMMIT's backend ended: it was not committed,
  // and letting the lock go now changes nothing.
  EXPECT_EQ(count(d, "lb_pesagem", 1), "0");
  EXPECT_FALSE(testsupport::backendListed(vigia.database(), velho));
  outra.database().rollback();
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_EQ(vigia.value("SELECT count(*) FROM lb_pesagem"), "0");
  // Outside the scope the handle's own timeout holds again: no notice.
  d.startTransaction();
  ins.ExecSQL();
  const db::ReplyWait semAviso(0);
  d.commit();
  EXPECT_EQ(count(d, "lb_pesagem", 1), "1");
}

}  // namespace
