// The demo loader builds a working demo database from the template. The demo
// roles are cluster-wide, so this runs on a cluster of its own and never
// touches the roles other tests create on the shared one.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <string>

#include "support/pgsession.h"

using erptest::PgSession;

namespace {

class DemoLoader : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir_ = qEnvironmentVariable("KOVAR_BINARY_DIR") + QStringLiteral("/pgcluster-demo-%1").arg(getpid());
    ASSERT_EQ(run({erp("cluster.sh"), "start", dir_}), 0);
    QFile port(dir_ + "/port");
    ASSERT_TRUE(port.open(QIODevice::ReadOnly));
    port_ = QString::fromUtf8(port.readAll()).trimmed();
  }
  static void TearDownTestSuite() {
    run({erp("cluster.sh"), "stop", dir_});
    QDir(dir_).removeRecursively();
  }

  static QString erp(const QString& file) { return qEnvironmentVariable("KOVAR_SOURCE_DIR") + "/erp/" + file; }

  static int run(const QStringList& args, const QString& demoPassword = {}) {
    QProcess p;
    auto env = QProcessEnvironment::systemEnvironment();
    if (!demoPassword.isEmpty()) env.insert("KOVAR_DEMO_PASSWORD", demoPassword);
    p.setProcessEnvironment(env);
    p.start("bash", args);
    if (!p.waitForFinished(180000)) return -1;
    if (p.exitCode() != 0) ADD_FAILURE() << p.readAllStandardError().toStdString();
    return p.exitCode();
  }

  static db::ConnParams params(const QString& user, const QString& password) {
    return {{"host", "127.0.0.1"}, {"port", port_}, {"dbname", "kovar_demo"}, {"user", user}, {"password", password}};
  }

  static inline QString dir_;
  static inline QString port_;
};

TEST_F(DemoLoader, CreatesTheDemoDatabaseWithItsUsersAndData) {
  const QString password = QStringLiteral("demo-test-%1").arg(getpid());
  ASSERT_EQ(run({erp("demo/load.sh"), dir_, "kovar_demo"}, password), 0);
  for (const char* user : {"OPER1", "OPER2", "SUPERV1"}) {
    SCOPED_TRACE(user);
    PgSession s(params(user, password));
    auto row = s.query("SELECT user, kovar.permissao_empresa(1), "
                       "       pkg_historico_horas_tabela_pcp.situacao_tabela_pcp(1), "
                       "       (SELECT count(*) FROM kovar.config_kovar), "
                       "       (SELECT count(*) FROM kovar_rh.funcionario WHERE username = user) "
                       "  FROM dual").at(0);
    EXPECT_EQ(row[0], user);
    EXPECT_EQ(row[1], "1");
    EXPECT_EQ(row[2], "Iniciada");
    EXPECT_EQ(row[3], "1");
    EXPECT_EQ(row[4], "1");
  }
  EXPECT_FALSE(erptest::connectionError(params("OPER1", "wrong")).empty());

  // Loading again replaces the demo database; the password follows the setting.
  ASSERT_EQ(run({erp("demo/load.sh"), dir_, "kovar_demo"}, password + "-2"), 0);
  EXPECT_FALSE(erptest::connectionError(params("OPER1", password)).empty());
  EXPECT_TRUE(erptest::connectionError(params("OPER1", password + "-2")).empty());
}

TEST_F(DemoLoader, RefusesToReplaceTheTemplate) {
  QProcess loader;
  loader.start("bash", {erp("demo/load.sh"), dir_, "kovar_template"});
  ASSERT_TRUE(loader.waitForFinished(60000));
  EXPECT_NE(loader.exitCode(), 0);
}

}  // namespace
