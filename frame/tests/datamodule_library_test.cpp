/*
 * Tests a data module that holds the application's texts, its language choice and its database
 * connection. The first tests need no server: they write or remove the localizer's file and look
 * at what DataModuleCreate picks from it. The DataModuleDb tests connect as OPER1 and ask the
 * server itself for the session's user, company and date style, since those are set by statements
 * run on connecting. They also cover a refused login, a connection handed over by a host, and a
 * session that the server ends and the next query must rebuild.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include <QFile>
#include <QSignalSpy>

#include "frame/datamodule_library.h"
#include "frame/u_kovar.h"
#include "rtl/exceptions.h"
#include "testsupport/frame_db_suite.h"

namespace {

// The localizer's file in the folder of this (host) executable.
class LocalizerFile {
 public:
  // The file is written in full by the end of the constructor, because the local QFile closes
  // there; DataModuleCreate can then read it.
  explicit LocalizerFile(const QByteArray& content) {
    QFile f(TDataModule_Library::localizerFilePath());
    EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(content);
  }
  // Other tests use the same path and would pick up a file left behind.
  ~LocalizerFile() { QFile::remove(TDataModule_Library::localizerFilePath()); }
};

TEST(DataModuleLibrary, WithoutTheTextFileTheBuiltInTextsStay) {
  // A file left by an interrupted run would make the localizer active.
  QFile::remove(TDataModule_Library::localizerFilePath());
  TDataModule_Library dm;
  dm.DataModuleCreate();
  EXPECT_FALSE(dm.cxLocalizer.Active());
  EXPECT_EQ(dm.cxLocalizer.text(QStringLiteral("sdxGridNoDataInfo"), QStringLiteral("<No data>")),
            QStringLiteral("<No data>"));
  EXPECT_TRUE(TDataModule_Library::localizerFilePath().endsWith(QStringLiteral("/traducaodevexpress.ini")));
}

TEST(DataModuleLibrary, TheSecondLanguageOfTheFileIsSelected) {
  LocalizerFile file(
      "[English]\nsdxGridNoDataInfo=<No data>\n[Portugues (Brasil)]\nsdxGridNoDataInfo=<Sem dados>\n"
      "[Espanol]\nsdxGridNoDataInfo=<Sin datos>\n");
  TDataModule_Library dm;
  dm.DataModuleCreate();
  EXPECT_TRUE(dm.cxLocalizer.Active());
  // The index counts from zero: English is 0, Portugues (Brasil) is 1.
  EXPECT_EQ(dm.cxLocalizer.LanguageIndex(), 1);
  EXPECT_EQ(dm.cxLocalizer.Languages(), (QStringList{"English", "Portugues (Brasil)", "Espanol"}));
  EXPECT_EQ(dm.cxLocalizer.text(QStringLiteral("sdxGridNoDataInfo"), QStringLiteral("x")),
            QStringLiteral("<Sem dados>"));
  // A key that the chosen language lacks gives the caller's built-in text.
  EXPECT_EQ(dm.cxLocalizer.text(QStringLiteral("naoTem"), QStringLiteral("builtin")),
            QStringLiteral("builtin"));
}

TEST(DataModuleLibrary, ASingleLanguageIsClampedTo) {
  LocalizerFile file("[Portugues]\nsdxGridNoDataInfo=<Sem dados>\n");
  TDataModule_Library dm;
  dm.DataModuleCreate();
  EXPECT_TRUE(dm.cxLocalizer.Active());
  // The second language would be index 1; with one section in the file, 0 is the highest there is.
  EXPECT_EQ(dm.cxLocalizer.LanguageIndex(), 0);
  EXPECT_EQ(dm.cxLocalizer.text(QStringLiteral("sdxGridNoDataInfo"), QStringLiteral("x")),
            QStringLiteral("<Sem dados>"));
}

TEST(DataModuleLibrary, AnUnreadableTextFileIsAnError) {
  TcxLocalizer l;
  // DataModuleCreate tolerates a missing file, as the first test shows, but naming one directly
  // that cannot be read throws.
  EXPECT_THROW(l.setFileName(QStringLiteral("/nonexistent/dir/traducaodevexpress.ini")), rtl::Exception);
  EXPECT_FALSE(l.Active());
}

TEST(DataModuleLibrary, LanguageDispatcher) {
  TDataModule_Library dm;
  auto* d = dm.siLangDispatcher_Main;
  EXPECT_EQ(d->LangNames(), (QStringList{"Portuguese", "Spanish", "English"}));
  // Languages count from 1 here, unlike the localizer's index: 1 is Portuguese and 3 is English.
  EXPECT_EQ(d->ActiveLanguage(), 1);
  QSignalSpy spy(d, &TsiLangDispatcher::languageChanged);
  d->setActiveLanguage(3);
  EXPECT_EQ(d->ActiveLanguage(), 3);
  // Zero names no language and falls back to 1. The two signals counted below are for 1 to 3 and 3
  // to 1.
  d->setActiveLanguage(0);
  EXPECT_EQ(d->ActiveLanguage(), 1);
  EXPECT_EQ(spy.count(), 2);
  EXPECT_TRUE(dm.Database1.isNamed(QStringLiteral("DATA_BASE")));
  EXPECT_FALSE(dm.Database1.connected());
}

// The operator belongs to the companies its sessions take.
class DataModuleDb : public FrameDbSuite {
 protected:
  static void SetUpTestSuite() {
    // The base suite goes first, since it prepares the test database that the inserts below use.
    FrameDbSuite::SetUpTestSuite();
    // OPER1 is tied to all five companies, so each set_empresa in these tests names one it belongs
    // to; the count of 5 is checked later.
    tdb().exec(
        QStringLiteral("INSERT INTO kovar_fis.empresa (codigo_empresa, razao_social) VALUES (1, 'UM'), (4, "
                       "'QUATRO'), (5, 'CINCO'), (6, 'SEIS'), (9, 'NOVE');"
                       "INSERT INTO kovar.usuario_empresa (usuario, codigo_empresa) VALUES ('OPER1', 1), "
                       "('OPER1', 4), ('OPER1', 5), ('OPER1', 6), ('OPER1', 9)"));
  }
};

// The login stays the session's user (USER, current_user) and has the
// rights of KOVAR_USER through its membership.
TEST_F(DataModuleDb, OwnConnectionSetsRoleNlsAndCompany) {
  struct Case {
    const char* label;
    QString params;
    int empresa;
  } cases[] = {
      {"no DEFAULT COMPANY", QStringLiteral("SERVER NAME=x\n"), 1},
      {"DEFAULT COMPANY", QStringLiteral("DEFAULT COMPANY=5\n"), 5},
      {"not a number", QStringLiteral("DEFAULT COMPANY=abc\n"), 1},
      {"empty", QStringLiteral("DEFAULT COMPANY=\n"), 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    TDataModule_Library dm;
    // The parameters come before the connection because the company is chosen from them while
    // connecting.
    dm.Database1.setParams(c.params);
    dm.ConnectDatabase1(tdb().params(QStringLiteral("OPER1"), QStringLiteral("senha1")));
    ASSERT_TRUE(dm.Database1.connected());
    db::Query q(dm.Database1);
    // Asking the server, not the data module, shows what the session is. R and U both being OPER1
    // means that no SET ROLE took place.
    q.setSQL(QStringLiteral(
        "SELECT pkg_kovar.get_empresa() E, current_user R, session_user U, user S, "
        "current_setting('DateStyle') D, (SELECT count(*) FROM kovar_fis.empresa) N FROM DUAL"));
    q.Open();
    EXPECT_EQ(q.FieldByName(QStringLiteral("E")).AsInteger(), c.empresa);
    EXPECT_EQ(q.FieldByName(QStringLiteral("R")).AsString(), QStringLiteral("OPER1"));
    EXPECT_EQ(q.FieldByName(QStringLiteral("U")).AsString(), QStringLiteral("OPER1"));
    EXPECT_EQ(q.FieldByName(QStringLiteral("S")).AsString(), QStringLiteral("OPER1"));
    // Reading the five companies shows that the rights arrive through membership, without a change
    // of role.
    EXPECT_EQ(q.FieldByName(QStringLiteral("N")).AsInteger(), 5);
    EXPECT_EQ(q.FieldByName(QStringLiteral("D")).AsString(), QStringLiteral("ISO, DMY"));
  }
}

// A login that does not hold KOVAR_USER's rights (not a member, or a member
// that does not inherit them) is refused by the server, as a role not
// granted is, and the connection is dropped.
TEST_F(DataModuleDb, AFailingConnectHandlerDropsTheConnection) {
  struct Caso {
    const char* nome;
    const char* login;
    // Statement that takes the new login's rights away, run after the role is created and before
    // it connects.
    const char* preparo;
  } casos[] = {
      {"not a member", "SEMPAPEL", "REVOKE \"KOVAR_USER\" FROM \"SEMPAPEL\""},
      {"a member that does not inherit", "SEMHERANCA", "ALTER ROLE \"SEMHERANCA\" NOINHERIT"},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nome);
    tdb().createLoginRole(QString::fromLatin1(c.login), QStringLiteral("senha2"));
    tdb().exec(QString::fromLatin1(c.preparo));
    TDataModule_Library dm;
    try {
      dm.ConnectDatabase1(tdb().params(QString::fromLatin1(c.login), QStringLiteral("senha2")));
      // Reached only if the login was accepted; it records the failure without throwing, so the
      // handler below is not entered.
      ADD_FAILURE() << "connected";
    } catch (const db::EDatabaseError& e) {
      EXPECT_TRUE(e.message().contains(
          QStringLiteral("Papel KOVAR_USER não concedido ao usuário %1 ou inexistente!").arg(c.login)))
          << e.message().toStdString();
      // SQLSTATE 42501 is PostgreSQL's insufficient_privilege.
      EXPECT_EQ(e.sqlState(), QStringLiteral("42501"));
    }
    EXPECT_FALSE(dm.Database1.connected());
  }
}

TEST_F(DataModuleDb, TheHandOverRunsNoneOfTheConnectStatements) {
  db::Database hostBase(QStringLiteral("HOST"));
  hostBase.setHandle(handle());
  db::Query q(hostBase);
  // Company 9 is set on the session before the hand-over. The connect statements would have put
  // the default there, so finding 9 after DBSync shows they did not run.
  q.setSQL(QStringLiteral("CALL pkg_kovar.set_empresa(9)"));
  q.ExecSQL();
  frame::DBSync(nullptr, handle(), nullptr);
  EXPECT_EQ(EmpresaAtual().toInt(), 9);
  EXPECT_EQ(valor(QStringLiteral("SELECT current_user FROM DUAL")), QStringLiteral("OPER1"));
  // Changing the company still works on a connection that was handed over.
  DataModule_Library->SetEmpresa(4);
  EXPECT_EQ(EmpresaAtual().toInt(), 4);
  hostBase.close();
}

// Ends a connection's server session, as a database restart would, and
// waits until the server has let it go.
void cortaSessao(testsupport::TestDatabase& tdb, db::Database& banco) {
  db::Query q(banco);
  // The process number is asked over the connection that is to die, since each PostgreSQL session
  // has its own.
  q.setSQL(QStringLiteral("SELECT pg_backend_pid()::text"));
  q.Open();
  const QString pid = q.Fields(0).AsString();
  q.Close();
  tdb.exec(QStringLiteral("SELECT pg_terminate_backend(%1)").arg(pid));
  // The watching is done over a separate connection, as the one being ended cannot report on
  // itself.
  auto admin = tdb.connectAdmin();
  db::Database d;
  d.setHandle(admin.get());
  db::Query vivo(d);
  vivo.setSQL(QStringLiteral("SELECT count(*) FROM pg_stat_activity WHERE pid = ") + pid);
  // At most 500 checks, 10 ms apart, so about five seconds of pauses; after that it goes on
  // without reporting a failure.
  for (int i = 0; i < 500; ++i) {
    vivo.Open();
    if (vivo.Fields(0).AsInteger() == 0) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

// What the session was, it is again on the connection made after a loss:
// its user (the login; the host's role when the host set one), NLS settings
// and company (the last SetEmpresa), and the rows of its private tables.
TEST_F(DataModuleDb, AConnectionMadeAgainIsTheSessionItWas) {
  struct Caso {
    const char* nome;
    bool propria;  // the data module's own connection, else the host's after DBSync
  };
  for (const Caso c : {Caso{"own connection", true}, Caso{"host's connection", false}}) {
    SCOPED_TRACE(c.nome);
    TDataModule_Library dm;
    // Declared after dm and therefore destroyed before it, so the loop closes Database1 at its end
    // while the handle still lives.
    std::unique_ptr<db::Handle> doHost;
    if (c.propria) {
      dm.Database1.setParams(QStringLiteral("DEFAULT COMPANY=5\n"));
      dm.ConnectDatabase1(tdb().params(QStringLiteral("OPER1"), QStringLiteral("senha1")));
    } else {
      doHost = tdb().connect(QStringLiteral("OPER1"), QStringLiteral("senha1"));
      // The host changes role, so current_user is KOVAR_USER in this case and must be so again
      // after the loss.
      doHost->execute(QStringLiteral("SET ROLE \"KOVAR_USER\""));
      doHost->execute(QStringLiteral("CALL pkg_kovar.set_empresa(5)"));
      dm.Database1.setHandle(doHost.get());
      // No connect handler ran on this handle, so the state the host gave the session is taken
      // over here.
      dm.GuardaSessao();
    }
    // Differs from the 5 both cases start with, so getting 6 back proves that the last choice is
    // restored and not the initial one.
    dm.SetEmpresa(6);
    db::Query in(dm.Database1);
    // The row is private to the session and disappears with it on the server; finding it later
    // means it was carried across.
    in.setSQL(QStringLiteral("INSERT INTO KOVAR.CLAUSULA_IN (CHAVE, NUMERO) VALUES (77, 1)"));
    in.ExecSQL();
    cortaSessao(tdb(), dm.Database1);
    db::Query q(dm.Database1);
    q.setSQL(
        QStringLiteral("SELECT pkg_kovar.get_empresa() E, current_user R, current_setting('DateStyle') D, "
                       "(SELECT count(*) FROM KOVAR.CLAUSULA_IN WHERE CHAVE = 77) N FROM DUAL"));
    // The first statement after the cut: the loss is met and repaired inside this call, with no
    // exception reaching the test.
    q.Open();
    EXPECT_EQ(q.FieldByName(QStringLiteral("E")).AsInteger(), 6);
    EXPECT_EQ(q.FieldByName(QStringLiteral("R")).AsString(),
              c.propria ? QStringLiteral("OPER1") : QStringLiteral("KOVAR_USER"));
    EXPECT_EQ(q.FieldByName(QStringLiteral("D")).AsString(), QStringLiteral("ISO, DMY"));
    EXPECT_EQ(q.FieldByName(QStringLiteral("N")).AsInteger(), 1);
    if (c.propria) {
      // The names come in the order the steps run: role, date settings, company, then the
      // session's own contents.
      EXPECT_EQ(dm.Database1.requireHandle().sessionSteps(),
                (QStringList{"papel", "nls", "empresa", "sessao"}));
    }
    // Exactly one reconnection, so the restored state was not reached through repeated attempts.
    EXPECT_EQ(dm.Database1.requireHandle().stats().reconnects, 1u);
    q.Close();
    dm.Database1.close();
  }
}

}  // namespace
