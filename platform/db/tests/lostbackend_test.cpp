// A statement (or a COMMIT) the client gives up on while its backend is
// still at work at the server: the statement waits on a row another
// session holds, past the reply timeout. Whenever the other session lets go,
// before or after the client asks again, what the client reads on its new
// connection is final: the lost connection's backend is ended and gone
// from the server's list before anything runs there. The client logs in as
// an ordinary role, which may end only its own backends.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <optional>
#include <thread>

#include "db/replywait.h"
#include "handle_impl.h"
#include "support/dbsuite.h"
#include "testsupport/backends.h"
#include "testsupport/privatecluster.h"

namespace {

const QString kRole = QStringLiteral("LBESTACAO");
const QString kSenha = QStringLiteral("senha-lb");
const QString kOutroRole = QStringLiteral("LBOUTRO");
const QString kOutraSenha = QStringLiteral("senha-lbo");

// Another session: one holds the row, another watches the server (a
// transaction reads the server's list of backends once).
class Outra {
 public:
  explicit Outra(const testsupport::TestDatabase& tdb) : handle_(tdb.connectAdmin()) {
    d_.setHandle(handle_.get());
  }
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
    tdb->createLoginRole(kOutroRole, kOutraSenha);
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

// The station's backend ended by the server (as a dropped connection): the
// next statement makes the connection again.
void perdeConexao(Outra& admin, db::Handle& h) {
  int pid = 0;
  {
    std::lock_guard lock(h.impl()->mutex);
    pid = h.impl()->backend.pid;
  }
  admin.exec(QStringLiteral("SELECT pg_terminate_backend(%1)").arg(pid));
  for (int i = 0;
       i < 500 &&
       !admin.value(QStringLiteral("SELECT 1 FROM pg_stat_activity WHERE pid = %1").arg(pid)).isEmpty();
       ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
}

// A connection made again whose session step waits at the server (on a lock
// another session holds, as a write waits on a synchronous standby that is
// gone) is given up in bounded time, with no reply timeout set: within the
// connecting bound and the lost backend's end, or within the caller's whole
// scope when shorter. The step's backend is ended by the next connection,
// which goes on once the step can run.
TEST_F(LostBackend, AConnectionMadeAgainIsBoundedWithItsSessionSteps) {
  struct Caso {
    int escopoMs;  // a whole ReplyWait scope around the statement (0: none)
    int limiteMs;  // what the statement may take at most, generously
  };
  const Caso casos[] = {{0, 2000 + 5000 + 4000}, {1500, 1500 + 2500}};
  Outra admin(*tdb), segura(*tdb);
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.escopoMs);
    db::ConnParams params = tdb->params(kRole, kSenha);
    params.push_back({QStringLiteral("connect_timeout"), QStringLiteral("2")});
    auto h = db::Handle::connect(params);
    ASSERT_EQ(h->replyTimeout(), 0);
    db::Database d;
    d.setHandle(h.get());
    h->keepSessionStep(QStringLiteral("espera"), QStringLiteral("SELECT pg_advisory_xact_lock_shared(6903)"));
    segura.database().startTransaction();
    segura.value(QStringLiteral("SELECT pg_advisory_xact_lock(6903)"));
    perdeConexao(admin, *h);
    // Let go once the statement gave up, or at last, should the bound not hold.
    std::atomic<bool> desistiu{false};
    std::thread soltar([&] {
      const auto ate = std::chrono::steady_clock::now() + std::chrono::seconds(25);
      while (!desistiu && std::chrono::steady_clock::now() < ate)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
      segura.database().rollback();
    });
    db::Query q(d);
    q.setSQL(QStringLiteral("SELECT 1"));
    const auto inicio = std::chrono::steady_clock::now();
    try {
      std::optional<db::ReplyWait> escopo;
      if (c.escopoMs > 0) escopo.emplace(c.escopoMs, 0, std::function<void()>{}, db::ReplyWait::Span::Whole);
      q.Open();
      ADD_FAILURE() << "the held session step reported success";
    } catch (const db::EDatabaseError& e) {
      EXPECT_TRUE(e.connectionLost()) << e.message().toStdString();
      EXPECT_FALSE(e.message().trimmed().isEmpty());
    }
    const auto duracao = std::chrono::steady_clock::now() - inicio;
    desistiu = true;
    soltar.join();
    EXPECT_LT(duracao, std::chrono::milliseconds(c.limiteMs));
    // The next statement ends the held step's backend and goes on.
    q.Close();
    q.Open();
    EXPECT_EQ(q.Fields(0).AsString(), "1");
    EXPECT_GT(h->stats().reconnects, 0u);
  }
}

// The lost connection's pid given again by the server to another session,
// of another login or of the same one, which lives on: the new connection
// neither waits for it nor ends it, and goes on.
TEST_F(LostBackend, ALostBackendsPidNowOfAnotherSessionIsNotWaitedFor) {
  struct Caso {
    QString role, senha;
  };
  const Caso casos[] = {{kOutroRole, kOutraSenha}, {kRole, kSenha}};
  Outra admin(*tdb);
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.role.toStdString());
    auto h = tdb->connect(kRole, kSenha);
    db::Database d;
    d.setHandle(h.get());
    auto outraHandle = tdb->connect(c.role, c.senha);
    db::Database outra;
    outra.setHandle(outraHandle.get());
    int pidOutra = 0;
    {
      std::lock_guard lock(outraHandle->impl()->mutex);
      pidOutra = outraHandle->impl()->backend.pid;
    }
    db::Backend perdido;
    {
      std::lock_guard lock(h->impl()->mutex);
      perdido = h->impl()->backend;
    }
    ASSERT_FALSE(perdido.start.empty());
    perdeConexao(admin, *h);
    {
      // As the server would list it had it given the ended backend's pid
      // to the other session: the pid and login recorded, the start of the
      // session that ended.
      std::lock_guard lock(h->impl()->mutex);
      h->impl()->broken = true;
      h->impl()->keptReads.clear();
      h->impl()->savepointsPrepared = false;
      h->impl()->lostBackend = db::Backend{pidOutra, perdido.start, perdido.user};
    }
    const auto inicio = std::chrono::steady_clock::now();
    db::Query q(d);
    q.setSQL(QStringLiteral("SELECT 1"));
    EXPECT_NO_THROW(q.Open());
    EXPECT_LT(std::chrono::steady_clock::now() - inicio, std::chrono::seconds(4));
    EXPECT_EQ(h->stats().reconnects, 1u);
    // The other session lives on.
    db::Query viva(outra);
    viva.setSQL(QStringLiteral("SELECT pg_backend_pid()"));
    EXPECT_NO_THROW(viva.Open());
    EXPECT_EQ(viva.Fields(0).AsInteger(), pidOutra);
    EXPECT_EQ(outraHandle->stats().reconnects, 0u);
  }
}

// A synchronous standby named that is not there: every commit waits for
// it at the server. A COMMIT given up there is committed once its backend
// is ended (the wait ends, the commit stays); finding that out, the new
// connection takes its private rows' key over with a write that waits for
// no standby, so the look-up answers within the caller's whole scope.
TEST(LostBackendStandby, ACommitHeldByAStandbyThatIsGoneIsFoundWithinTheBound) {
  testsupport::PrivateCluster cluster;
  testsupport::TestDatabase tdb(cluster.dir());
  tdb.createLoginRole(kRole, kSenha);
  tdb.exec(
      "CREATE TABLE lb_pesagem (id int PRIMARY KEY);"
      "GRANT SELECT, INSERT ON lb_pesagem TO \"LBESTACAO\";");
  auto h = tdb.connect(kRole, kSenha);
  db::Database d;
  d.setHandle(h.get());
  const QString chave = [&] {
    db::Query q(d);
    q.setSQL(QStringLiteral("SELECT kovar.session_key()"));
    q.Open();
    return q.Fields(0).AsString();
  }();
  h->keepSessionStep(QStringLiteral("sessao"), QStringLiteral("SELECT kovar.retoma_sessao($1)"), {chave});
  // The test clusters commit without waiting: this one as a plant's would.
  testsupport::synchronousStandbyGone(tdb, true);
  // The standby's name goes before the database and the cluster do: their
  // end writes too.
  struct SemStandby {
    const testsupport::TestDatabase& tdb;
    ~SemStandby() {
      try {
        testsupport::synchronousStandbyGone(tdb, false);
      } catch (...) {
      }
    }
  } semStandby{tdb};
  ASSERT_EQ(tdb.value("SHOW synchronous_standby_names"), "fantasma");

  constexpr int kRodadas = 3;
  for (int rodada = 1; rodada <= kRodadas; ++rodada) {
    SCOPED_TRACE(rodada);
    d.startTransaction();
    db::Query ins(d);
    ins.setSQL(QStringLiteral("INSERT INTO lb_pesagem VALUES (%1)").arg(rodada));
    ins.ExecSQL();
    try {
      const db::ReplyWait espera(500);
      d.commit();
      ADD_FAILURE() << "the COMMIT did not wait for the standby";
    } catch (const db::EDatabaseError& e) {
      EXPECT_EQ(e.sqlState(), "08007") << e.message().toStdString();
    }
    const auto inicio = std::chrono::steady_clock::now();
    QString achada;
    try {
      const db::ReplyWait decisao(3000, 0, {}, db::ReplyWait::Span::Whole);
      db::Query q(d);
      q.setSQL(QStringLiteral("SELECT count(*) FROM lb_pesagem WHERE id = %1").arg(rodada));
      q.Open();
      achada = q.Fields(0).AsString();
    } catch (const db::EDatabaseError& e) {
      ADD_FAILURE() << e.message().toStdString();
    }
    EXPECT_LT(std::chrono::steady_clock::now() - inicio, std::chrono::milliseconds(3000 + 2000));
    EXPECT_EQ(achada, "1");
    // The station's private rows' key is still the first session's.
    db::Query k(d);
    k.setSQL(QStringLiteral("SELECT kovar.session_key()"));
    k.Open();
    EXPECT_EQ(k.Fields(0).AsString(), chave);
  }
  EXPECT_EQ(h->stats().reconnects, std::uint64_t(kRodadas));
}

}  // namespace
