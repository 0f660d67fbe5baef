#include <gtest/gtest.h>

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
  explicit LocalizerFile(const QByteArray& content) {
    QFile f(TDataModule_Library::localizerFilePath());
    EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(content);
  }
  ~LocalizerFile() { QFile::remove(TDataModule_Library::localizerFilePath()); }
};

TEST(DataModuleLibrary, WithoutTheTextFileTheBuiltInTextsStay) {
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
  EXPECT_EQ(dm.cxLocalizer.LanguageIndex(), 1);
  EXPECT_EQ(dm.cxLocalizer.Languages(), (QStringList{"English", "Portugues (Brasil)", "Espanol"}));
  EXPECT_EQ(dm.cxLocalizer.text(QStringLiteral("sdxGridNoDataInfo"), QStringLiteral("x")),
            QStringLiteral("<Sem dados>"));
  EXPECT_EQ(dm.cxLocalizer.text(QStringLiteral("naoTem"), QStringLiteral("builtin")),
            QStringLiteral("builtin"));
}

TEST(DataModuleLibrary, ASingleLanguageIsClampedTo) {
  LocalizerFile file("[Portugues]\nsdxGridNoDataInfo=<Sem dados>\n");
  TDataModule_Library dm;
  dm.DataModuleCreate();
  EXPECT_TRUE(dm.cxLocalizer.Active());
  EXPECT_EQ(dm.cxLocalizer.LanguageIndex(), 0);
  EXPECT_EQ(dm.cxLocalizer.text(QStringLiteral("sdxGridNoDataInfo"), QStringLiteral("x")),
            QStringLiteral("<Sem dados>"));
}

TEST(DataModuleLibrary, AnUnreadableTextFileIsAnError) {
  TcxLocalizer l;
  EXPECT_THROW(l.setFileName(QStringLiteral("/nonexistent/dir/traducaodevexpress.ini")), rtl::Exception);
  EXPECT_FALSE(l.Active());
}

TEST(DataModuleLibrary, LanguageDispatcher) {
  TDataModule_Library dm;
  auto* d = dm.siLangDispatcher_Main;
  EXPECT_EQ(d->LangNames(), (QStringList{"Portuguese", "Spanish", "English"}));
  EXPECT_EQ(d->ActiveLanguage(), 1);
  QSignalSpy spy(d, &TsiLangDispatcher::languageChanged);
  d->setActiveLanguage(3);
  EXPECT_EQ(d->ActiveLanguage(), 3);
  d->setActiveLanguage(0);
  EXPECT_EQ(d->ActiveLanguage(), 1);
  EXPECT_EQ(spy.count(), 2);
  EXPECT_TRUE(dm.Database1.isNamed(QStringLiteral("DATA_BASE")));
  EXPECT_FALSE(dm.Database1.connected());
}

class DataModuleDb : public FrameDbSuite {};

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
    dm.Database1.setParams(c.params);
    dm.ConnectDatabase1(tdb().params(QStringLiteral("OPER1"), QStringLiteral("senha1")));
    ASSERT_TRUE(dm.Database1.connected());
    db::Query q(dm.Database1);
    q.setSQL(
        QStringLiteral("SELECT pkg_kovar.get_empresa() E, current_user R, session_user U, "
                       "current_setting('DateStyle') D FROM DUAL"));
    q.Open();
    EXPECT_EQ(q.FieldByName(QStringLiteral("E")).AsInteger(), c.empresa);
    EXPECT_EQ(q.FieldByName(QStringLiteral("R")).AsString(), QStringLiteral("KOVAR_USER"));
    EXPECT_EQ(q.FieldByName(QStringLiteral("U")).AsString(), QStringLiteral("OPER1"));
    EXPECT_EQ(q.FieldByName(QStringLiteral("D")).AsString(), QStringLiteral("ISO, DMY"));
  }
}

TEST_F(DataModuleDb, AFailingConnectHandlerDropsTheConnection) {
  tdb().createLoginRole(QStringLiteral("SEMPAPEL"), QStringLiteral("senha2"));
  tdb().exec(QStringLiteral("REVOKE \"KOVAR_USER\" FROM \"SEMPAPEL\""));
  TDataModule_Library dm;
  EXPECT_THROW(dm.ConnectDatabase1(tdb().params(QStringLiteral("SEMPAPEL"), QStringLiteral("senha2"))),
               db::EDatabaseError);
  EXPECT_FALSE(dm.Database1.connected());
}

TEST_F(DataModuleDb, TheHandOverRunsNoneOfTheConnectStatements) {
  db::Database hostBase(QStringLiteral("HOST"));
  hostBase.setHandle(handle());
  db::Query q(hostBase);
  q.setSQL(QStringLiteral("CALL pkg_kovar.set_empresa(9)"));
  q.ExecSQL();
  frame::DBSync(nullptr, handle(), nullptr);
  EXPECT_EQ(EmpresaAtual().toInt(), 9);
  EXPECT_EQ(valor(QStringLiteral("SELECT current_user FROM DUAL")), QStringLiteral("OPER1"));
  DataModule_Library->SetEmpresa(4);
  EXPECT_EQ(EmpresaAtual().toInt(), 4);
  hostBase.close();
}

}  // namespace
