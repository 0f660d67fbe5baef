// A COMMIT whose reply never comes back: the connection is cut by a proxy
// once the COMMIT went out (after the server's answer, or before the server
// saw it). Either way the client cannot know the outcome and says so; a
// transaction lost before its COMMIT went out is reported as rolled back.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "support/dbsuite.h"
#include "testsupport/tcpproxy.h"

namespace {

using testsupport::TcpProxy;

class CommitDuvida : public DbSuite {
 protected:
  static void SetUpTestSuite() {
    DbSuite::SetUpTestSuite();
    tdb->exec("CREATE TABLE cd_item (id int)");
  }
  void SetUp() override {
    DbSuite::SetUp();
    tdb->exec("DELETE FROM cd_item");
  }

  static std::unique_ptr<db::Handle> through(const TcpProxy& proxy) {
    return db::Handle::connect(proxy.route(tdb->adminParams()));
  }

  static void insert(db::Database& d, int id) {
    db::Query q(d);
    q.setSQL("INSERT INTO cd_item VALUES (:id)");
    q.ParamByName("id").setAsInteger(id);
    q.ExecSQL();
  }
};

const std::string kCommit = TcpProxy::simpleQuery("COMMIT");

TEST_F(CommitDuvida, ACommitCutOffAfterItWentOutIsInDoubtNotRolledBack) {
  struct Caso {
    TcpProxy::Cut corte;
    const char* gravado;  // what the server holds afterwards
  };
  const Caso casos[] = {{TcpProxy::Cut::AfterReply, "1"}, {TcpProxy::Cut::BeforeRequest, "0"}};
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.gravado);
    tdb->exec("DELETE FROM cd_item");
    TcpProxy proxy(tdb->port().toInt());
    auto h = through(proxy);
    db::Database d;
    d.setHandle(h.get());
    d.startTransaction();
    insert(d, 7);
    proxy.cutAt(kCommit, c.corte);
    try {
      d.commit();
      ADD_FAILURE() << "the commit reported success";
    } catch (const db::EDatabaseError& e) {
      EXPECT_EQ(e.sqlState(), "08007") << e.message().toStdString();
      EXPECT_TRUE(e.connectionLost());
      EXPECT_TRUE(e.message().contains("may or may not have been committed")) << e.message().toStdString();
      EXPECT_FALSE(e.message().contains("rolled back")) << e.message().toStdString();
    }
    EXPECT_TRUE(proxy.cutDone());
    EXPECT_FALSE(d.inTransaction());
    // The next statement makes the connection again and finds the outcome.
    db::Query q(d);
    q.setSQL("SELECT count(*) FROM cd_item WHERE id = 7");
    q.Open();
    EXPECT_EQ(q.Fields(0).AsString(), c.gravado);
    q.Close();
    EXPECT_EQ(h->stats().reconnects, 1u);
    d.close();
  }
}

TEST_F(CommitDuvida, ATransactionLostBeforeItsCommitIsReportedRolledBack) {
  TcpProxy proxy(tdb->port().toInt());
  auto h = through(proxy);
  db::Database d;
  d.setHandle(h.get());
  d.startTransaction();
  insert(d, 8);
  // The session ends before the COMMIT: it never goes out.
  {
    db::Query pid(d);
    pid.setSQL("SELECT pg_backend_pid()");
    pid.Open();
    tdb->exec("SELECT pg_terminate_backend(" + pid.Fields(0).AsString() + ")");
  }
  for (int i = 0; i < 500 && scalarElsewhere("SELECT count(*) FROM pg_stat_activity WHERE application_name = "
                                             "'kovar-test' AND state = 'idle in transaction'") != "0";
       ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  try {
    d.commit();
    ADD_FAILURE() << "the commit reported success";
  } catch (const db::EDatabaseError& e) {
    EXPECT_EQ(e.sqlState(), "08006") << e.message().toStdString();
    EXPECT_TRUE(e.message().contains("rolled back")) << e.message().toStdString();
  }
  EXPECT_EQ(scalarElsewhere("SELECT count(*) FROM cd_item"), "0");
  d.close();
}

}  // namespace
