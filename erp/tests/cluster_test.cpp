// The cluster script on clusters of the test's own, in a folder only its
// owner may enter (as a home folder is): a kept cluster keeps its data and
// runs durable, the template is rebuilt only when its sources changed, a
// throwaway cluster runs fast and starts afresh, and a port taken between the
// check and the server's bind is passed over.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "support/pgsession.h"
#include "support/scripts.h"

using erptest::PgSession;

namespace {

class ClusterScript : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(home_.isValid());
    ASSERT_EQ(::chmod(QFile::encodeName(home_.path()).constData(), 0700), 0);
    // A copy of the script and the roles, with a template source of its own
    // that a test can change (the real template is the fixture cluster's).
    erp_ = home_.path() + "/erp";
    ASSERT_TRUE(erptest::copyFiles(erptest::erpSource(""), erp_, {"cluster.sh", "roles.sql"}));
    ASSERT_TRUE(QDir().mkpath(erp_ + "/sql"));
    writeSql("000_base.sql", "CREATE TABLE kovar_base (n integer);\n");
    dir_ = home_.path() + "/checkout/.kovar/pg";
  }
  void TearDown() override { cluster({"remove"}); }

  void writeSql(const QString& name, const QByteArray& text) {
    QFile f(erp_ + "/sql/" + name);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text);
  }
  erptest::ScriptRun cluster(QStringList args) {
    args.insert(1, dir_);
    args.prepend(erp_ + "/cluster.sh");
    return erptest::runScript(args);
  }
  void start(const QStringList& extra = {}) {
    auto r = cluster(QStringList{"start"} + extra);
    ASSERT_EQ(r.exitCode, 0) << r.err;
  }
  std::unique_ptr<PgSession> admin(const char* dbname = "postgres") {
    return std::make_unique<PgSession>(erptest::clusterAdmin(dir_, dbname));
  }
  std::string templateOid() {
    return admin()->scalar("SELECT oid::text FROM pg_database WHERE datname = 'kovar_template'").value_or("");
  }
  void expectSettings(const char* value) {
    auto s = admin();
    for (const char* setting : {"fsync", "synchronous_commit", "full_page_writes"}) {
      SCOPED_TRACE(setting);
      EXPECT_EQ(s->scalar(std::string("SHOW ") + setting), value);
    }
  }
  bool hasDatabase(const char* name) {
    return admin()->scalar("SELECT count(*) FROM pg_database WHERE datname = $1", {name}) == "1";
  }

  QTemporaryDir home_;
  QString erp_;
  QString dir_;
};

TEST_F(ClusterScript, AKeptClusterKeepsItsDataAndItsTemplate) {
  start({"--keep"});
  expectSettings("on");
  // Run as root, the server's files are where the postgres user can reach
  // them: the private folder is never opened to it.
  if (::geteuid() == 0) {
    EXPECT_FALSE(QFileInfo::exists(dir_ + "/data"));
  }
  EXPECT_EQ(QFileInfo(home_.path()).permissions() & ~(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                                      QFile::ReadUser | QFile::WriteUser | QFile::ExeUser),
            QFile::Permissions());
  admin()->exec("CREATE DATABASE boxes");
  const std::string oid = templateOid();
  ASSERT_FALSE(oid.empty());

  auto r = cluster({"stop"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_FALSE(erptest::connectionError(erptest::clusterAdmin(dir_, "postgres")).empty());
  start({"--keep"});
  EXPECT_TRUE(hasDatabase("boxes"));
  EXPECT_EQ(templateOid(), oid);  // same sources: not rebuilt

  // A changed source rebuilds the template; the other databases stay.
  writeSql("999_probe.sql", "CREATE TABLE kovar_probe (n integer);\n");
  start({"--keep"});
  EXPECT_NE(templateOid(), oid);
  EXPECT_EQ(admin("kovar_template")
                ->scalar("SELECT count(*) FROM pg_class WHERE relname IN ('kovar_base', 'kovar_probe')"),
            "2");
  EXPECT_TRUE(hasDatabase("boxes"));

  // A throwaway start never replaces a kept cluster.
  r = cluster({"start"});
  EXPECT_NE(r.exitCode, 0);
  EXPECT_NE(r.err.find("kept cluster"), std::string::npos) << r.err;
  EXPECT_TRUE(hasDatabase("boxes"));

  // Removed, it starts afresh.
  r = cluster({"remove"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  start({"--keep"});
  EXPECT_FALSE(hasDatabase("boxes"));
}

TEST_F(ClusterScript, AThrowawayClusterRunsFastAndStartsAfresh) {
  start();
  expectSettings("off");
  admin()->exec("CREATE DATABASE boxes");
  auto r = cluster({"stop"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  start();
  EXPECT_FALSE(hasDatabase("boxes"));
  EXPECT_FALSE(templateOid().empty());
}

TEST_F(ClusterScript, APortTakenAfterTheCheckIsPassedOver) {
  // Bound but not listening: a connection is refused, so the port looks
  // free, yet the server cannot bind it.
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  ASSERT_GE(fd, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
  socklen_t len = sizeof a;
  ASSERT_EQ(::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len), 0);
  const QString taken = QString::number(ntohs(a.sin_port));
  // The previous port is the first one tried.
  ASSERT_TRUE(QDir().mkpath(dir_));
  QFile port(dir_ + "/port");
  ASSERT_TRUE(port.open(QIODevice::WriteOnly));
  port.write(taken.toUtf8() + "\n");
  port.close();

  start();
  ASSERT_TRUE(port.open(QIODevice::ReadOnly));
  EXPECT_NE(QString::fromUtf8(port.readAll()).trimmed(), taken);
  EXPECT_EQ(admin()->scalar("SELECT 1"), "1");
  ::close(fd);
}

}  // namespace
