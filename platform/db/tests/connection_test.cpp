/*
 * Checks a connection handle against a live PostgreSQL server: the session settings it imposes,
 * how it makes a lost connection again, what happens to a transaction open at the loss, and how
 * long it waits on a silent server. Sessions are ended at the server by their pid, and a proxy
 * stands in for a line gone quiet. The pid has to be read before the cut, since a statement on the
 * tested handle afterwards may itself connect again. What the server holds is mostly read through
 * scalarElsewhere, apart from the tested handle.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <atomic>
#include <chrono>
#include <thread>

#include "rtl/datetime.h"
#include "support/dbsuite.h"
#include "testsupport/tcpproxy.h"

using db::EDatabaseError;
using db::Query;

namespace {

class ConnectionTest : public DbSuite {
 protected:
  // Runs on the given database's own handle, so after a cut this call is itself the statement that
  // makes the connection again.
  static QString scalar(db::Database& d, const QString& sql) {
    Query q(d);
    q.setSQL(sql);
    q.Open();
    return q.Fields(0).AsString();
  }

  // Ends the handle's server session, as a restart or an administrator
  // would, and waits until the server has let it go.
  void cutSession(db::Database& d) { cutSession(scalar(d, "SELECT pg_backend_pid()")); }
  // Takes the pid for callers that must read it earlier, such as before a transaction starts.
  // pg_terminate_backend only signals the backend, so the loop polls until it is gone, sleeping at
  // most 500 times 10 ms.
  void cutSession(const QString& pid) {
    tdb->exec("SELECT pg_terminate_backend(" + pid + ")");
    for (int i = 0;
         i < 500 && scalarElsewhere("SELECT count(*) FROM pg_stat_activity WHERE pid = " + pid) != "0"; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }

  // string_agg over no rows is NULL, which coalesce turns into empty text; the ORDER BY makes the
  // text independent of row order, so rows 3 and 1 read "1,3".
  static QString seen() {
    return scalarElsewhere("SELECT coalesce(string_agg(id::text, ',' ORDER BY id), '') FROM cx_item");
  }

  // *lost is written only when an EDatabaseError is caught, so callers set it beforehand. Other
  // exceptions pass through and fail the test.
  static QString failure(const std::function<void()>& f, bool* lost = nullptr) {
    try {
      f();
    } catch (const EDatabaseError& e) {
      if (lost) *lost = e.connectionLost();
      return e.message();
    }
    return "no error";
  }
};

rtl::DateTime at(int y, int mo, int d, int h = 0, int mi = 0, int s = 0) {
  return rtl::DateTime{rtl::EncodeDate(y, mo, d).days + rtl::EncodeTime(h, mi, s, 0).days};
}

TEST_F(ConnectionTest, DatesAndFloatsReadRightWhateverTheServersSettings) {
  // ALTER DATABASE ... SET reaches only sessions that start later, hence the new handle below
  // instead of the fixture's.
  tdb->exec("ALTER DATABASE " + tdb->name() +
            " SET datestyle = 'SQL, DMY';"
            "ALTER DATABASE " +
            tdb->name() + " SET extra_float_digits = 0");
  auto h = tdb->connectAdmin();
  db::Database d;
  d.setHandle(h.get());
  struct Case {
    const char* expr;
    rtl::DateTime expected;
  };
  const Case cases[] = {
      {"timestamp '2024-03-05 10:11:12'", at(2024, 3, 5, 10, 11, 12)},
      {"date '2024-03-05'", at(2024, 3, 5)},
      {"'05/03/2024'::date", at(2024, 3, 5)},  // the server's day/month order stays
      {"LOCALTIMESTAMP(0)::date", rtl::Date()},
  };
  auto readAll = [&](const char* when) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(when) + ": " + c.expr);
      Query q(d);
      q.setSQL(QStringLiteral("SELECT %1 AS d").arg(QLatin1String(c.expr)));
      q.Open();
      // The tolerance of 1e-9 day is about 0.09 ms, enough for rounding in the day fraction but
      // far below a second.
      EXPECT_NEAR(q.FieldByName("D").AsDateTime().days, c.expected.days, 1e-9);
    }
  };
  readAll("connected");
  EXPECT_EQ(scalar(d, "SELECT current_setting('DateStyle')"), "ISO, DMY");
  Query f(d);
  // With extra_float_digits at 0 the server would write 0.3, while the sum is 0.30000000000000004;
  // exact equality needs the full digits.
  f.setSQL("SELECT 0.1::float8 + 0.2::float8 AS x");
  f.Open();
  EXPECT_EQ(f.FieldByName("X").AsFloat(), 0.1 + 0.2);  // to its last digit
  // A statement that changes the style gets it set back.
  Query set(d);
  set.setSQL("SET DateStyle = 'SQL, DMY'");
  set.ExecSQL();
  readAll("after a SET");
  // Sessions opened later on this database would otherwise inherit both settings.
  tdb->exec("ALTER DATABASE " + tdb->name() +
            " RESET datestyle;"
            "ALTER DATABASE " +
            tdb->name() + " RESET extra_float_digits");
}

TEST_F(ConnectionTest, ALostConnectionIsMadeAgainWithItsSessionBeforeTheNextStatement) {
  // The false makes set_config last for the session, so the value dies with the backend; reading
  // it on a new one shows that the step was run again.
  handle->runSessionStep("marca", "SELECT set_config('kovar_teste.marca', $1, false)", {"azul"});
  // A null QString goes as NULL, which coalesce turns into 'nulo'. An empty string would come back
  // empty, so the replay must keep the difference.
  handle->runSessionStep("nula", "SELECT set_config('kovar_teste.nula', coalesce($1, 'nulo'), false)",
                         {QString()});
  const QString before = scalar(database, "SELECT pg_backend_pid()");
  EXPECT_EQ(handle->sessionSteps(), QStringList({"marca", "nula"}));
  handle->resetStats();
  cutSession(database);
  Query q(database);
  q.setSQL(
      "SELECT current_setting('kovar_teste.marca') M, current_setting('kovar_teste.nula') N, "
      "pg_backend_pid()::text P, current_setting('DateStyle') D");
  q.Open();  // nothing lost: it had not been sent
  EXPECT_EQ(q.FieldByName("M").AsString(), "azul");
  EXPECT_EQ(q.FieldByName("N").AsString(), "nulo");
  EXPECT_NE(q.FieldByName("P").AsString(), before);
  EXPECT_TRUE(q.FieldByName("D").AsString().startsWith("ISO"));
  EXPECT_EQ(handle->stats().losses, 1u);
  EXPECT_EQ(handle->stats().reconnects, 1u);
  // A step kept again under its name replaces the old one.
  handle->runSessionStep("marca", "SELECT set_config('kovar_teste.marca', $1, false)", {"verde"});
  cutSession(database);
  EXPECT_EQ(scalar(database, "SELECT current_setting('kovar_teste.marca')"), "verde");
  // The replaced step keeps its place: "marca" is still first, not moved behind "nula".
  EXPECT_EQ(handle->sessionSteps(), QStringList({"marca", "nula"}));
}

TEST_F(ConnectionTest, ATransactionOpenAtTheLossFailsClearlyUntilItEnds) {
  tdb->exec("DROP TABLE IF EXISTS cx_item; CREATE TABLE cx_item (id int)");
  auto insert = [&](int id) {
    Query q(database);
    q.setSQL("INSERT INTO cx_item VALUES (:id)");
    q.ParamByName("id").setAsInteger(id);
    q.ExecSQL();
  };
  const QString gone = "The connection to the database was lost: the open transaction was rolled back";
  struct Case {
    const char* name;
    bool statementBefore;  // the transaction had begun on the server
    bool commit;           // how the caller ends it
  };
  const Case cases[] = {
      {"begun, commit", true, true}, {"begun, rollback", true, false}, {"not begun", false, true}};
  int id = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    tdb->exec("DELETE FROM cx_item");
    // Read before startTransaction: inside the transaction this SELECT would begin it on the
    // server, and the "not begun" case could not arise.
    const QString pid = scalar(database, "SELECT pg_backend_pid()");
    database.startTransaction();
    if (c.statementBefore) insert(++id);
    cutSession(pid);
    if (c.statementBefore) {
      bool lost = false;
      EXPECT_EQ(failure([&] { insert(++id); }, &lost), gone);
      EXPECT_TRUE(lost);
      EXPECT_EQ(failure([&] { insert(++id); }), gone);  // still, until it ends
      // A commit must raise, or the caller would take its work as saved; a rollback already has
      // what it asked for and ends quietly.
      EXPECT_EQ(failure([&] { c.commit ? database.commit() : database.rollback(); }),
                c.commit ? gone : QString("no error"));
      EXPECT_FALSE(database.inTransaction());
      EXPECT_EQ(seen(), "");
      insert(100);  // the next statement outside a transaction connects again
      EXPECT_EQ(seen(), "100");
    } else {
      // startTransaction alone sends nothing, so the loss took no work with it and the transaction
      // can begin on the new session.
      insert(++id);  // nothing had gone out: connected again inside the transaction
      database.commit();
      EXPECT_EQ(seen(), QString::number(id));
    }
  }
}

// Only a FATAL or PANIC between statements is the server going away: a
// notice or warning a routine raises leaves the session and its transaction.
TEST_F(ConnectionTest, ANoticeOrWarningIsNotTheServersFarewell) {
  tdb->exec("DROP TABLE IF EXISTS cx_item; CREATE TABLE cx_item (id int)");
  const QString pid = scalar(database, "SELECT pg_backend_pid()");
  handle->resetStats();
  database.startTransaction();
  Query q(database);
  q.setSQL("DO $$ BEGIN RAISE NOTICE 'aviso'; RAISE WARNING 'alerta'; END $$");
  q.ExecSQL();
  q.setSQL("INSERT INTO cx_item VALUES (7)");
  q.ExecSQL();
  database.commit();
  EXPECT_EQ(seen(), "7");
  // The same pid shows that the session was kept, not quietly replaced by a new one.
  EXPECT_EQ(scalar(database, "SELECT pg_backend_pid()"), pid);
  EXPECT_EQ(handle->stats().losses, 0u);
}

TEST_F(ConnectionTest, ASessionThatCannotBePreparedAgainRunsNoStatement) {
  tdb->exec("DROP TABLE IF EXISTS cx_nada; CREATE TABLE cx_nada (id int)");
  // keepSessionStep records the step without running it; run here, it would already raise a
  // division by zero. It fails first when the connection is made again.
  handle->keepSessionStep("falha", "SELECT 1 / $1::int", {"0"});
  cutSession(database);
  bool lost = false;
  const QString text = failure(
      [&] {
        Query q(database);
        q.setSQL("INSERT INTO cx_nada VALUES (1)");
        q.ExecSQL();
      },
      &lost);
  EXPECT_TRUE(text.startsWith(
      "The connection to the database was made again, but its session could not be prepared: "))
      << text.toStdString();
  EXPECT_TRUE(lost);
  EXPECT_EQ(scalarElsewhere("SELECT count(*) FROM cx_nada"), "0");
  // While the step is kept, each new connection would stop at it; once dropped, the next statement
  // goes through.
  handle->dropSessionStep("falha");
  EXPECT_EQ(scalar(database, "SELECT 7"), "7");
}

TEST_F(ConnectionTest, ASilentServerFailsTheStatementWithinTheReplyTimeout) {
  testsupport::TcpProxy proxy(tdb->port().toInt());
  db::ConnParams params = tdb->adminParams();
  for (auto& [k, v] : params)
    if (k == "port") v = QString::number(proxy.port());
  params.push_back({"connect_timeout", "2"});
  auto h = db::Handle::connect(params);
  h->setReplyTimeout(1000);
  db::Database d;
  d.setHandle(h.get());
  EXPECT_EQ(scalar(d, "SELECT 1"), "1");
  // Switched on only after a statement has gone through, so the wait tested is for a reply on an
  // established connection, not for the connecting.
  proxy.setDropping(true);

  // A worker's statement hangs on the silent line while the GUI thread goes on.
  std::atomic<bool> done{false};
  bool lost = false;
  QString text;
  QElapsedTimer clock;
  clock.start();
  // The worker writes text and lost before it sets done, and they are read only after join.
  // Meanwhile this thread keeps processing events, so the ticks show it was not blocked.
  std::thread worker([&] {
    text = failure([&] { scalar(d, "SELECT 2"); }, &lost);
    done = true;
  });
  int ticks = 0;
  QTimer timer;
  QObject::connect(&timer, &QTimer::timeout, &timer, [&] { ++ticks; });
  timer.start(10);
  while (!done) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  worker.join();
  EXPECT_LT(clock.elapsed(), 20000) << "bounded by the reply timeout, not by the network";
  EXPECT_GT(ticks, 0);
  EXPECT_TRUE(lost);
  EXPECT_TRUE(text.startsWith("The database did not answer within 1000 ms")) << text.toStdString();

  // The next statement tries a new connection, bounded by connect_timeout.
  lost = false;
  failure([&] { scalar(d, "SELECT 3"); }, &lost);
  EXPECT_TRUE(lost);
  proxy.setDropping(false);
  EXPECT_EQ(scalar(d, "SELECT 4"), "4");
  // Only the connection that succeeded counts: the attempt made for SELECT 3 failed and adds
  // nothing.
  EXPECT_EQ(h->stats().reconnects, 1u);
}

}  // namespace
