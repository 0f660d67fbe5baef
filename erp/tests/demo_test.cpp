// The demo loader builds a working demo database from the template. The demo
// roles are cluster-wide, so this runs on a cluster of its own and never
// touches the roles other tests create on the shared one.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <memory>
#include <string>

#include "support/pgsession.h"
#include "support/scripts.h"

using erptest::PgSession;

namespace {

class DemoLoader : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir_ = qEnvironmentVariable("KOVAR_BINARY_DIR") + QStringLiteral("/pgcluster-demo-%1").arg(getpid());
    ASSERT_EQ(run({erp("cluster.sh"), "start", dir_}), 0);
    port_ = erptest::clusterAdmin(dir_, {}).at(1).second;
  }
  static void TearDownTestSuite() {
    run({erp("cluster.sh"), "stop", dir_});
    QDir(dir_).removeRecursively();
  }

  static QString erp(const QString& file) { return erptest::erpSource(file); }

  static erptest::ScriptRun load(const QStringList& args, const QString& demoPassword = {}) {
    auto env = QProcessEnvironment::systemEnvironment();
    if (!demoPassword.isEmpty()) env.insert("KOVAR_DEMO_PASSWORD", demoPassword);
    return erptest::runScript(args, env);
  }
  static int run(const QStringList& args, const QString& demoPassword = {}) {
    auto r = load(args, demoPassword);
    if (r.exitCode != 0) ADD_FAILURE() << r.err;
    return r.exitCode;
  }

  static db::ConnParams params(const QString& user, const QString& password,
                               const QString& dbname = "kovar_demo") {
    return {
        {"host", "127.0.0.1"}, {"port", port_}, {"dbname", dbname}, {"user", user}, {"password", password}};
  }
  static std::unique_ptr<PgSession> admin(const QString& dbname) {
    return std::make_unique<PgSession>(erptest::clusterAdmin(dir_, dbname));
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
    auto row = s.query(
                    "SELECT user, kovar.permissao_empresa(1), "
                    "       pkg_historico_horas_tabela_pcp.situacao_tabela_pcp(1), "
                    "       (SELECT count(*) FROM kovar.config_kovar), "
                    "       (SELECT count(*) FROM kovar_rh.funcionario WHERE username = user) "
                    "  FROM dual")
                   .at(0);
    EXPECT_EQ(row[0], user);
    EXPECT_EQ(row[1], "1");
    EXPECT_EQ(row[2], "Iniciada");
    EXPECT_EQ(row[3], "1");
    EXPECT_EQ(row[4], "1");
  }
  EXPECT_FALSE(erptest::connectionError(params("OPER1", "wrong")).empty());
  // The demo's boxes are printed boxes: none is a failed label to take back,
  // not even by the operator who recorded it.
  {
    PgSession s(params("OPER1", password));
    std::string erro;
    try {
      s.exec("SELECT pkg_lote_entrada.desfazer_etiqueta(0, 1, 5, 'x', NULL, NULL)");
    } catch (const std::exception& e) {
      erro = e.what();
    }
    EXPECT_NE(erro.find("já foi impressa"), std::string::npos) << erro;
    EXPECT_EQ(
        admin("kovar_demo")->scalar("SELECT count(*) FROM kovar_pcp.lote_entrada WHERE id_lote_entrada = 5"),
        "1");
  }

  // Loading again replaces the demo database; the password follows the setting.
  ASSERT_EQ(run({erp("demo/load.sh"), dir_, "kovar_demo"}, password + "-2"), 0);
  EXPECT_FALSE(erptest::connectionError(params("OPER1", password)).empty());
  EXPECT_TRUE(erptest::connectionError(params("OPER1", password + "-2")).empty());
}

TEST_F(DemoLoader, AKeptDemoDatabaseIsRebuiltOnlyWhenItsSourcesChanged) {
  // A copy of the demo's files, so the test can change them.
  QTemporaryDir copy;
  ASSERT_TRUE(copy.isValid());
  ASSERT_TRUE(erptest::copyFiles(erp("demo"), copy.path(), {"*.sql", "*.sh", "*.env"}));
  const QStringList keep{copy.path() + "/load.sh", dir_, "kovar_demo", "--keep"};
  const QString password = QStringLiteral("demo-keep-%1").arg(getpid());
  ASSERT_EQ(run({copy.path() + "/load.sh", dir_, "kovar_demo"}, password), 0);
  {
    auto s = admin("kovar_demo");
    s->exec("CREATE TABLE recorded_box (n integer)");
    s->exec("INSERT INTO recorded_box VALUES (7)");
  }

  // Same sources: kept, and the password follows the setting.
  auto r = load(keep, password + "-2");
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_NE(r.out.find("kept"), std::string::npos) << r.out;
  EXPECT_EQ(admin("kovar_demo")->scalar("SELECT n FROM recorded_box"), "7");
  EXPECT_TRUE(erptest::connectionError(params("OPER1", password + "-2")).empty());

  // A changed source: said, rebuilt, and the old database kept aside.
  QFile extra(copy.path() + "/999_probe.sql");
  ASSERT_TRUE(extra.open(QIODevice::WriteOnly));
  extra.write("CREATE TABLE demo_probe (n integer);\n");
  extra.close();
  r = load(keep, password);
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_NE(r.out.find("changed"), std::string::npos) << r.out;
  auto rebuilt = admin("kovar_demo");
  EXPECT_EQ(rebuilt->scalar("SELECT to_regclass('recorded_box') IS NULL"), "t");
  EXPECT_EQ(rebuilt->scalar("SELECT to_regclass('demo_probe') IS NOT NULL"), "t");
  EXPECT_EQ(admin("kovar_demo_previous")->scalar("SELECT n FROM recorded_box"), "7");
  EXPECT_TRUE(erptest::connectionError(params("OPER1", password)).empty());

  // And kept again at the next start.
  r = load(keep, password);
  EXPECT_NE(r.out.find("kept"), std::string::npos) << r.out;
}

TEST_F(DemoLoader, RefusesToReplaceTheTemplate) {
  QProcess loader;
  loader.start("bash", {erp("demo/load.sh"), dir_, "kovar_template"});
  ASSERT_TRUE(loader.waitForFinished(60000));
  EXPECT_NE(loader.exitCode(), 0);
}

}  // namespace
