// The hand-over end to end in one process, as the host ERP does it: connect,
// write the session rows, dlopen a module, DBSync, a screen export, LibExit,
// dlclose. Both modules can be loaded at once.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QMap>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryFile>
#include <QTimer>
#include <QWidget>
#include <memory>

#include "db/database.h"
#include "host/host.h"
#include "host/mainwindow.h"
#include "testsupport/tcpproxy.h"
#include "testsupport/testdb.h"
#include "ui/titlebar.h"

namespace {

// Splits each line at its first equals sign only, so "params=PORT=5432|LANGUAGE=3" gives the key
// params and keeps the rest whole. A repeated key keeps its last value.
QMap<QString, QString> parse(const QString& info) {
  QMap<QString, QString> m;
  for (const QString& line : info.split(u'\n', Qt::SkipEmptyParts)) {
    const qsizetype eq = line.indexOf(u'=');
    m.insert(line.left(eq), line.mid(eq + 1));
  }
  return m;
}

// Hidden windows are found as well, so a null result shows that the screen was destroyed and not
// merely hidden.
QWidget* topLevel(const QString& name) {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->objectName() == name) return w;
  return nullptr;
}

// One database serves the whole suite, so what a test changes in it stays for the later ones. Each
// test opens its own Session as OPER1, the login role created here.
class HandOver : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    tdb_ = new testsupport::TestDatabase;
    tdb_->createLoginRole(QStringLiteral("OPER1"), QStringLiteral("senha1"));
    // What the weighing entry screens read when they open: the stock-control
    // version, a line of the operator's, the station's scale and the
    // weighing parameters.
    tdb_->exec(QStringLiteral(
        "INSERT INTO kovar.config_kovar (id_config_kovar, versao_controle_estoque) VALUES (1, 2);"
        "INSERT INTO kovar_fis.empresa (codigo_empresa, razao_social) VALUES (1, 'EMPRESA'), (7, 'SETE');"
        "INSERT INTO kovar.usuario_empresa (usuario, codigo_empresa) VALUES ('OPER1', 1), ('OPER1', 7);"
        "INSERT INTO kovar_pcp.linha_producao (id_linha_producao, descricao, codigo_empresa, tipo_processo, "
        "ativa) "
        "VALUES (1, 'QUARTEIO', 1, 'T', 1);"
        "INSERT INTO kovar_pcp.usuario_linha_producao (id_linha_producao, usuario) VALUES (1, 'OPER1');"
        "INSERT INTO kovar_pcp.parametro_balanca (id_parametro_balanca, codigo_empresa, estacao, balanca) "
        "VALUES (1, 1, 'HOSTTESTE', 'GENERICA');"
        "INSERT INTO kovar_pcp.parametros (id_parametros, codigo_empresa, layout_quarteio, layout_gancheira) "
        "VALUES (1, 1, 1, 1);"));
    // The same text as the station in the parametro_balanca row above, so the two must change
    // together.
    qputenv("ClientName", "HOSTTESTE");
  }
  static void TearDownTestSuite() {
    qunsetenv("ClientName");
    delete tdb_;
    tdb_ = nullptr;
  }
  // Only the language varies between tests; the timeouts keep their defaults unless a test sets
  // them.
  host::Settings settings(const QString& language = QStringLiteral("1")) const {
    host::Settings s;
    s.host = tdb_->host();
    s.port = tdb_->port();
    s.dbname = tdb_->name();
    s.user = QStringLiteral("OPER1");
    s.password = QStringLiteral("senha1");
    s.language = language;
    s.defaultCompany = QStringLiteral("1");
    return s;
  }
  // Counts through a second Database on the session's own handle, so the query runs on the very
  // connection that wrote the rows.
  static int sessionRows(host::Session& session) {
    db::Database base(QStringLiteral("CHECK"));
    base.setHandle(session.handle());
    db::Query q(base);
    q.setSQL(QStringLiteral("SELECT count(*) FROM KOVAR.KOVAR_SESSION"));
    q.Open();
    const int n = int(q.Fields(0).AsInteger());
    q.Close();
    return n;
  }
  static inline testsupport::TestDatabase* tdb_ = nullptr;
};

// Walks through the whole life of one module and reads its state through info() after each stage.
// The session is declared first and so outlives the module that holds its handle.
TEST_F(HandOver, LoadSyncOpenReleaseUnload) {
  host::Session session(settings(QStringLiteral("3")));
  auto module = host::Module::load(QStringLiteral(KOVAR_PESAMOD_PATH));
  // The third known export belongs to the other library, so the probe has to leave it out.
  EXPECT_EQ(module->screenExports(), (QStringList{"Ex_F_Quarteio", "Ex_F_PesagemGancheira"}));
  auto loaded = parse(module->info());
  EXPECT_EQ(loaded["shared"], QStringLiteral("6"));  // the host's QApplication existed at load
  // Loading alone installs no handler and knows no connection; both come with DBSync.
  EXPECT_EQ(loaded["handler"], QStringLiteral("0"));
  EXPECT_EQ(loaded["handle"], QStringLiteral("0"));
  EXPECT_EQ(loaded["shortdate"], QStringLiteral("dd/mm/yyyy"));

  session.writeSessionRows();
  // One row for each setting the session writes. This has to hold before DBSync, or the zero count
  // after it would prove nothing.
  ASSERT_EQ(sessionRows(session), 6);
  module->DBSync(session.handle());
  auto synced = parse(module->info());
  EXPECT_EQ(synced["language"], QStringLiteral("3"));
  EXPECT_EQ(synced["handler"], QStringLiteral("1"));
  // The module reports the pointer in hexadecimal. Equal addresses show that it works on the
  // session's own handle and has not opened another connection.
  EXPECT_EQ(synced["handle"], QString::number(reinterpret_cast<quintptr>(session.handle()), 16));
  // The names appear without the "*BDE*" prefix of the stored rows and in n_value order. Language
  // 3 differs from the default of 1, so it must have travelled through the rows.
  EXPECT_EQ(synced["params"],
            QStringLiteral("SERVER NAME=%1|PORT=%2|DATABASE NAME=%3|USER NAME=OPER1|LANGUAGE=3|"
                           "DEFAULT COMPANY=1")
                .arg(tdb_->host(), tdb_->port(), tdb_->name()));
  EXPECT_FALSE(synced["params"].contains(QStringLiteral("senha1")));
  // DBSync uses the rows up, so a further hand-over needs them written again.
  EXPECT_EQ(sessionRows(session), 0);

  module->open(QStringLiteral("Ex_F_Quarteio"), false);
  QWidget* tela = topLevel(QStringLiteral("F_Quarteio"));
  ASSERT_NE(tela, nullptr);
  EXPECT_TRUE(tela->isVisible());
  EXPECT_EQ(tela->windowTitle(), QStringLiteral("Pesagem do Quarteio"));
  EXPECT_EQ(parse(module->info())["entryscreens"], QStringLiteral("1"));

  // The screen is left open on purpose: LibExit itself has to destroy it, as the entryscreens
  // count and the failed search below show.
  module->LibExit();
  auto released = parse(module->info());
  EXPECT_EQ(released["shared"], QStringLiteral("0"));
  EXPECT_EQ(released["entryscreens"], QStringLiteral("0"));
  EXPECT_EQ(released["handler"], QStringLiteral("0"));
  EXPECT_EQ(topLevel(QStringLiteral("F_Quarteio")), nullptr);
  // Both calls are refused by the released_ check in Module, before the library is reached.
  EXPECT_THROW(module->open(QStringLiteral("Ex_F_Quarteio"), false), std::runtime_error);
  EXPECT_THROW(module->DBSync(session.handle()), std::runtime_error);
  module.reset();  // dlclose
  // Really unloaded: nothing kept it mapped.
  EXPECT_EQ(dlopen(KOVAR_PESAMOD_PATH, RTLD_NOW | RTLD_NOLOAD), nullptr);
  // Runs what is still queued after the unload, so that an event left behind by the module would
  // show up here. An error window would carry the name looked for next.
  QApplication::processEvents();
  EXPECT_EQ(topLevel(QStringLiteral("F_Erro")), nullptr);
}

// A modal open() blocks until the screen closes, so whatever closes it must be set up before the
// call.
TEST_F(HandOver, ModalExportReturnsWhenTheScreenClosesAndDestroysIt) {
  host::Session session(settings());
  auto module = host::Module::load(QStringLiteral(KOVAR_ETIQMOD_PATH));
  session.writeSessionRows();
  module->DBSync(session.handle());
  // The operator closes the screen once it is up.
  QString seen;
  QTimer closer;
  closer.setInterval(20);
  // Fires inside the modal screen's own event loop and tries every 20 ms until there is an active
  // modal widget. The name and title are read before close(), because the screen no longer exists
  // once open() returns.
  QObject::connect(&closer, &QTimer::timeout, &closer, [&] {
    if (QWidget* w = QApplication::activeModalWidget()) {
      seen = w->objectName() + u'|' + w->windowTitle();
      w->close();
    }
  });
  closer.start();
  module->open(QStringLiteral("Ex_F_ImpressaoEtiquetasLogin"), true);
  closer.stop();
  EXPECT_EQ(seen, QStringLiteral("F_ImpressaoEtiquetasLogin|Login"));
  EXPECT_EQ(parse(module->info())["entryscreens"], QStringLiteral("0"));
  EXPECT_EQ(topLevel(QStringLiteral("F_ImpressaoEtiquetasLogin")), nullptr);
  // Here the module is still in use: the exception comes from the missing export, not from the
  // released_ check.
  EXPECT_THROW(module->open(QStringLiteral("Ex_F_Quarteio"), false), std::runtime_error);
  module->LibExit();
}

// Both libraries sit in one process on one handle. What must differ is their own state, and what
// must match is the connection.
TEST_F(HandOver, BothModulesInOneHostKeepTheirOwnStateAndShareTheHandle) {
  host::Session session(settings(QStringLiteral("3")));
  auto pesamod = host::Module::load(QStringLiteral(KOVAR_PESAMOD_PATH));
  auto etiqmod = host::Module::load(QStringLiteral(KOVAR_ETIQMOD_PATH));
  session.writeSessionRows();
  pesamod->DBSync(session.handle());
  // The first DBSync used up the six rows, so this single row is what the second module finds.
  // That is why its params hold LANGUAGE=2 alone while the first module keeps language 3.
  session.writeRow(QStringLiteral("LANGUAGE"), 1, QStringLiteral("2"));
  etiqmod->DBSync(session.handle());

  auto p = parse(pesamod->info());
  auto e = parse(etiqmod->info());
  // Different values show that each library has its own instance of these objects, although both
  // export the same names.
  EXPECT_NE(p["application"], e["application"]);
  EXPECT_NE(p["erro"], e["erro"]);
  EXPECT_EQ(p["handle"], e["handle"]);  // one connection, one lock
  EXPECT_EQ(p["language"], QStringLiteral("3"));
  EXPECT_EQ(e["language"], QStringLiteral("2"));
  EXPECT_EQ(e["params"], QStringLiteral("LANGUAGE=2"));

  // A change of one library's format settings leaves the other's alone.
  EXPECT_EQ(parse(pesamod->info(QStringLiteral("decimal=.")))["decimal"], QStringLiteral("."));
  EXPECT_EQ(parse(etiqmod->info())["decimal"], QStringLiteral(","));

  // Releasing one leaves the other working on the shared connection.
  pesamod->open(QStringLiteral("Ex_F_Quarteio"), false);
  // Releases with a screen still open and then unloads, the harder case for the module that stays.
  pesamod->LibExit();
  pesamod.reset();
  // Read again after the unload: the six shared objects and the language of the remaining module
  // must be untouched.
  e = parse(etiqmod->info());
  EXPECT_EQ(e["shared"], QStringLiteral("6"));
  EXPECT_EQ(e["language"], QStringLiteral("2"));
  etiqmod->open(QStringLiteral("Ex_F_ImpressaoEtiquetasLogin"), false);
  EXPECT_NE(topLevel(QStringLiteral("F_ImpressaoEtiquetasLogin")), nullptr);
  etiqmod->LibExit();
  etiqmod.reset();
  EXPECT_EQ(topLevel(QStringLiteral("F_ImpressaoEtiquetasLogin")), nullptr);
}

// Drives the window as a user would, with the module already synced. The inner block destroys the
// window before LibExit, since the window holds a reference to the module.
TEST_F(HandOver, MainWindowOffersTheModuleExports) {
  host::Session session(settings());
  auto module = host::Module::load(QStringLiteral(KOVAR_PESAMOD_PATH));
  session.writeSessionRows();
  module->DBSync(session.handle());
  {
    host::HostWindow window(*module);
    window.show();
    // Its caption whole in the title bar, beside the icon and the buttons.
    EXPECT_GE(window.width(), ui::titleBarWidth(window.windowTitle()));
    // Buttons are found by object name, which HostWindow sets to the export's name.
    auto* quarteio = window.findChild<QPushButton*>(QStringLiteral("Ex_F_Quarteio"));
    ASSERT_NE(quarteio, nullptr);
    EXPECT_NE(window.findChild<QPushButton*>(QStringLiteral("Ex_F_PesagemGancheira")), nullptr);
    EXPECT_EQ(window.findChild<QPushButton*>(QStringLiteral("Ex_F_ImpressaoEtiquetasLogin")), nullptr);
    EXPECT_FALSE(window.modalBox()->isChecked());
    // click() runs the connected slot before it returns, so the screen can be looked for at once.
    quarteio->click();
    QWidget* tela = topLevel(QStringLiteral("F_Quarteio"));
    ASSERT_NE(tela, nullptr);
    EXPECT_TRUE(tela->isVisible());
    // Modal: the export returns once the screen is closed.
    window.modalBox()->setChecked(true);
    QTimer closer;
    closer.setInterval(20);
    // Closes whichever modal widget is active. Without it the next click would not return, as the
    // modal screen would wait for a user.
    QObject::connect(&closer, &QTimer::timeout, &closer, [] {
      if (QWidget* w = QApplication::activeModalWidget()) w->close();
    });
    closer.start();
    window.findChild<QPushButton*>(QStringLiteral("Ex_F_PesagemGancheira"))->click();
    closer.stop();
    EXPECT_EQ(topLevel(QStringLiteral("F_PesagemGancheira")), nullptr);
    // The modal screen is gone from the count; the one left is the Quarteio screen opened modeless
    // above.
    EXPECT_EQ(parse(module->info())["entryscreens"], QStringLiteral("1"));  // the modeless one
  }
  module->LibExit();
  EXPECT_EQ(topLevel(QStringLiteral("F_Quarteio")), nullptr);
}

// An exception thrown inside the library must arrive in the host as a std::exception. After the
// refused hand-over LibExit still has to work, so the module can be let go in the usual way.
TEST_F(HandOver, DBSyncErrorsReachTheHost) {
  auto module = host::Module::load(QStringLiteral(KOVAR_PESAMOD_PATH));
  EXPECT_THROW(module->DBSync(nullptr), std::exception);
  module->LibExit();
  EXPECT_THROW(host::Module::load(QStringLiteral("/nonexistent/libnada.so")), std::runtime_error);
}

// A server that stops answering never holds the host's connection for good:
// neither a statement (the reply timeout) nor connecting again (connect_timeout).
TEST_F(HandOver, TheHostsConnectionFailsInBoundedTimeOnASilentServer) {
  // The session connects through this proxy, which can stop passing data without closing the
  // connection. To the client that looks like a server gone silent.
  testsupport::TcpProxy proxy(tdb_->port().toInt());
  host::Settings s = settings();
  s.port = QString::number(proxy.port());
  // One second each keeps the test short. Company 7 is neither the default nor the fallback, both
  // 1, so reading 7 back proves that the session's own step set it.
  s.replyTimeoutSeconds = 1;
  s.connectTimeoutSeconds = 1;
  s.defaultCompany = QStringLiteral("7");
  host::Session session(s);
  db::Database base(QStringLiteral("CHECK"));
  base.setHandle(session.handle());
  auto run = [&](const QString& sql) {
    db::Query q(base);
    q.setSQL(sql);
    q.Open();
    return q.Fields(0).AsString();
  };
  // Checks the route and the company before the silence starts, so a later failure can be put down
  // to the proxy.
  EXPECT_EQ(run(QStringLiteral("SELECT pkg_kovar.get_empresa()::text")), QStringLiteral("7"));
  proxy.setDropping(true);
  QElapsedTimer clock;
  clock.start();
  for (int attempt = 0; attempt < 2; ++attempt) {  // the statement, then a new connection
    SCOPED_TRACE(attempt);
    bool lost = false;
    try {
      run(QStringLiteral("SELECT 1"));
    } catch (const db::EDatabaseError& e) {
      // An error of another kind leaves the flag false and fails the check: both attempts must be
      // reported as a lost connection, not as a plain statement error.
      lost = e.connectionLost();
    }
    EXPECT_TRUE(lost);
  }
  // Generous next to limits of one second for each attempt, yet well under the default reply
  // timeout of 120 seconds.
  EXPECT_LT(clock.elapsed(), 20000);
  proxy.setDropping(false);
  // Back, with the host's own preparation of its session.
  EXPECT_EQ(run(QStringLiteral("SELECT pkg_kovar.get_empresa()::text || current_setting('DateStyle')")),
            QStringLiteral("7ISO, DMY"));
  base.close();
}

TEST(HostOptions, ParsesTheCommandLineAndRefusesAPasswordOnIt) {
  // The runner's own environment could hold a password, and the empty-password check below would
  // then fail.
  qunsetenv("KOVAR_PGPASSWORD");
  auto o =
      host::parseOptions({"--module", "pesamod", "--user", "OPER1", "--open", "Ex_F_Quarteio", "--modal",
                          "--host", "127.0.0.1", "--port", "5433", "--dbname", "kovar", "--language", "3"});
  EXPECT_TRUE(o.error.isEmpty()) << o.error.toStdString();
  EXPECT_EQ(o.module, QStringLiteral("pesamod"));
  EXPECT_EQ(o.open, QStringLiteral("Ex_F_Quarteio"));
  EXPECT_TRUE(o.modal);
  EXPECT_EQ(o.settings.port, QStringLiteral("5433"));
  EXPECT_EQ(o.settings.language, QStringLiteral("3"));
  EXPECT_TRUE(o.settings.password.isEmpty());

  // In order: a password on the command line, a path as module, no user, an unknown export, an
  // unknown argument, an option without its value and a password file that cannot be read. Only
  // the presence of an error is checked, not its wording.
  struct Bad {
    QStringList args;
  } bad[] = {
      {{"--module", "pesamod", "--user", "U", "--password", "x"}},
      {{"--module", "/tmp/evil", "--user", "U"}},
      {{"--module", "pesamod"}},
      {{"--module", "pesamod", "--user", "U", "--open", "rm"}},
      {{"--module", "pesamod", "--user", "U", "--bogus"}},
      {{"--module"}},
      {{"--module", "pesamod", "--user", "U", "--password-file", "/nonexistent/pw"}},
  };
  for (const auto& b : bad)
    EXPECT_FALSE(host::parseOptions(b.args).error.isEmpty()) << b.args.join(' ').toStdString();

  // With both variables set, a command line without --user is complete, which also shows that the
  // user check comes after the environment is read.
  qputenv("KOVAR_PGPASSWORD", "segredo");
  qputenv("KOVAR_PGUSER", "OPER2");
  o = host::parseOptions({"--module", "etiqmod", "--smoke"});
  EXPECT_TRUE(o.error.isEmpty());
  EXPECT_EQ(o.settings.password, QStringLiteral("segredo"));
  EXPECT_EQ(o.settings.user, QStringLiteral("OPER2"));
  EXPECT_TRUE(o.smoke);
  qunsetenv("KOVAR_PGPASSWORD");
  qunsetenv("KOVAR_PGUSER");
}

// Needs a process of its own, because this one already has its QApplication. The helper's exit
// code names the step that failed: 10 after the load, 11 after DBSync, 12 after LibExit.
TEST_F(HandOver, AModuleLoadedBeforeTheQApplicationCreatesItsObjectsAtDBSync) {
  QProcess p;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("KOVAR_PGHOST"), tdb_->host());
  env.insert(QStringLiteral("KOVAR_PGPORT"), tdb_->port());
  env.insert(QStringLiteral("KOVAR_PGDATABASE"), tdb_->name());
  env.insert(QStringLiteral("KOVAR_PGUSER"), QStringLiteral("OPER1"));
  env.insert(QStringLiteral("KOVAR_PGPASSWORD"), QStringLiteral("senha1"));
  // Lets the child create its QApplication without a display.
  env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
  p.setProcessEnvironment(env);
  p.start(QStringLiteral(KOVAR_EARLY_LOAD_PATH), {QStringLiteral(KOVAR_PESAMOD_PATH)});
  ASSERT_TRUE(p.waitForFinished(120000));
  EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
}

// Runs the real program once for each module, since exit code 0 from --smoke needs the connection,
// the load, DBSync and LibExit to succeed.
TEST_F(HandOver, TheHostProgramSmokeRun) {
  QTemporaryFile pwFile;
  ASSERT_TRUE(pwFile.open());
  // The newline is part of the test: the host must trim it, or the login fails.
  pwFile.write("senha1\n");
  // The child opens the file by name, so the bytes have to leave this process's buffer first.
  pwFile.flush();
  for (const char* module : {"pesamod", "etiqmod"}) {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Keeps a password from the runner's environment out, so the etiqmod run can only take it from
    // the file.
    env.remove(QStringLiteral("KOVAR_PGPASSWORD"));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    p.setProcessEnvironment(env);
    QStringList args{"--module",   module,     "--smoke",    "--host", tdb_->host(), "--port",
                     tdb_->port(), "--dbname", tdb_->name(), "--user", "OPER1"};
    // One with the password in the environment, one with a password file.
    if (QLatin1String(module) == QLatin1String("pesamod")) {
      env.insert(QStringLiteral("KOVAR_PGPASSWORD"), QStringLiteral("senha1"));
      // The process holds a copy of the environment, so the variable inserted after the first call
      // has to be handed over again.
      p.setProcessEnvironment(env);
    } else {
      args << "--password-file" << pwFile.fileName();
    }
    p.start(QStringLiteral(KOVAR_HOST_PATH), args);
    ASSERT_TRUE(p.waitForFinished(120000));
    EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
  }
  QProcess wrong;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("KOVAR_PGPASSWORD"), QStringLiteral("errada"));
  env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
  wrong.setProcessEnvironment(env);
  wrong.start(QStringLiteral(KOVAR_HOST_PATH),
              {"--module", "pesamod", "--smoke", "--host", tdb_->host(), "--port", tdb_->port(), "--dbname",
               tdb_->name(), "--user", "OPER1"});
  ASSERT_TRUE(wrong.waitForFinished(120000));
  // 1 is the code for an exception in main, here the refused login; wrong arguments would give 2.
  // The error text must not repeat the password.
  EXPECT_EQ(wrong.exitCode(), 1);
  EXPECT_FALSE(wrong.readAllStandardError().contains("errada"));
}

}  // namespace
