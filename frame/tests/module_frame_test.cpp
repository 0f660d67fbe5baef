/*
 * Checks the life of the library inside a host program: StartUp creates the shared forms and the
 * data module, DBSync attaches them to the host's database handle, ExibeTelaEntrada opens entry
 * screens and LibExit takes everything down. The host passes its settings as "*BDE*" rows in
 * KOVAR_SESSION, which DBSync turns into connection parameters and a language before deleting
 * them. The fixture plays the host by writing those rows through a second Database on the same
 * handle. Most cases need DBSync or a live DataModule_Library first, and several call LibExit to
 * begin from an empty library.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QPointer>
#include <QStringList>

#include "frame/datamodule_library.h"
#include "frame/module_frame.h"
#include "frame/shared_forms.h"
#include "frame/u_kovar.h"
#include "rtl/datetime.h"
#include "rtl/exceptions.h"
#include "rtl/format.h"
#include "testsupport/frame_db_suite.h"
#include "ui/application.h"
#include "ui/form.h"
#include "ui/seam.h"

namespace {

// The smallest possible entry screen. Its object name matters: the seam finds the form by it when
// answering, and the recorded name is compared with it.
class TF_TelaTeste : public ui::Form {
 public:
  explicit TF_TelaTeste(QWidget* owner) : ui::Form(owner) { setObjectName(QStringLiteral("F_TelaTeste")); }
};
// ExibeTelaEntrada stores the form it creates here, and the tests rely on it being null again once
// the form is destroyed, whoever destroys it.
TF_TelaTeste* F_TelaTeste = nullptr;

class ModuleFrame : public FrameDbSuite {
 protected:
  void SetUp() override {
    FrameDbSuite::SetUp();
    host_ = std::make_unique<db::Database>(QStringLiteral("HOST"));
    host_->setHandle(handle());
    // Rows left from before would turn into parameters and upset the counts of sessionRows().
    hostExec(QStringLiteral("DELETE FROM KOVAR.KOVAR_SESSION"));
  }
  void TearDown() override {
    rtl::setClockForTests({});
    // A check that aborts the clock test midway leaves its transaction open. The pointer is tested
    // first because a test may end after LibExit, with no data module.
    if (DataModule_Library && banco().inTransaction()) banco().rollback();
    host_->close();
    FrameDbSuite::TearDown();
  }
  // The host's own writes on the shared connection.
  void hostExec(const QString& sql) {
    db::Query q(*host_);
    q.setSQL(sql);
    q.ExecSQL();
  }
  void row(const QString& name, double order, const QString& value) {
    db::Query q(*host_);
    q.setSQL(QStringLiteral("INSERT INTO KOVAR.KOVAR_SESSION (name, n_value, c_value) VALUES (:n, :o, :v)"));
    q.ParamByName(QStringLiteral("n")).setAsString(name);
    q.ParamByName(QStringLiteral("o")).setAsFloat(order);
    q.ParamByName(QStringLiteral("v")).setAsString(value);
    q.ExecSQL();
  }
  // Counts through host_ and not through the library's database, so the result does not depend on
  // the state DBSync left that one in.
  int sessionRows() {
    db::Query q(*host_);
    q.setSQL(QStringLiteral("SELECT count(*) FROM KOVAR.KOVAR_SESSION"));
    q.Open();
    return int(q.Fields(0).AsInteger());
  }
  std::unique_ptr<db::Database> host_;
};

TEST_F(ModuleFrame, StartUpCreatesTheSharedObjectsOwnedByTheApplicationObject) {
  // The fixture begins with the shared objects already in place, so they are removed to watch
  // StartUp create them.
  frame::LibExit();
  ASSERT_FALSE(frame::SharedObjectsExist());
  rtl::FormatSettings fs = rtl::formatSettings();
  // Any format other than the expected one will do: it proves that StartUp itself sets dd/mm/yyyy.
  fs.shortDateFormat = QStringLiteral("yyyy-mm-dd");
  rtl::setFormatSettings(fs);
  frame::StartUp();  // a QApplication exists: created at once
  ASSERT_TRUE(frame::SharedObjectsExist());
  EXPECT_EQ(rtl::formatSettings().shortDateFormat, QStringLiteral("dd/mm/yyyy"));
  QWidget* dono = ui::Application::instance().handle();
  ASSERT_NE(dono, nullptr);
  QStringList ordem;
  // Qt keeps children in the order they were added, so the list shows the creation order. Children
  // without a name are skipped.
  for (QObject* o : dono->children())
    if (!o->objectName().isEmpty()) ordem << o->objectName();
  EXPECT_EQ(ordem, (QStringList{"F_PesquisaGlobal", "F_PesquisaGlobal2", "F_PesquisaGlobal5",
                                "F_PesquisaGlobal5Report", "F_Erro", "DataModule_Library"}));
  EXPECT_FALSE(DataModule_Library->Database1.connected());
  EXPECT_TRUE(DataModule_Library->Database1.isNamed(QStringLiteral("data_base")));
  EXPECT_EQ(frame::IdiomaAtivo(), 1);
  // StartUp leaves the host's error handling alone; the handler is installed by DBSync.
  EXPECT_FALSE(ui::Application::instance().hasExceptionHandler());
}

TEST_F(ModuleFrame, DBSyncTakesTheHostParametersAndLanguage) {
  struct Case {
    const char* label;
    std::vector<std::pair<const char*, const char*>> rows;  // name, value (nullptr = null)
    QStringList params;
    int language;
  };
  // The parameters keep each value as written, while the language is taken only from a whole
  // number that names a known language. So "7", "2.5" and "ingles" remain in the list but give
  // language 1. The name is matched without regard to case, and of two LANGUAGE rows the one with
  // the lower n_value wins, here 3 over 2.
  const Case cases[] = {
      {"no rows", {}, {}, 1},
      {"English",
       {{"*BDE*SERVER NAME", "srv"}, {"*BDE*LANGUAGE", "3"}},
       {"SERVER NAME=srv", "LANGUAGE=3"},
       3},
      {"Spanish", {{"*BDE*LANGUAGE", "2"}}, {"LANGUAGE=2"}, 2},
      {"not an integer", {{"*BDE*LANGUAGE", "ingles"}}, {"LANGUAGE=ingles"}, 1},
      {"a fraction", {{"*BDE*LANGUAGE", "2.5"}}, {"LANGUAGE=2.5"}, 1},
      {"no such language", {{"*BDE*LANGUAGE", "7"}}, {"LANGUAGE=7"}, 1},
      {"lower-case name", {{"*BDE*language", "3"}}, {"language=3"}, 3},
      {"first of two wins",
       {{"*BDE*LANGUAGE", "3"}, {"*BDE*LANGUAGE", "2"}},
       {"LANGUAGE=3", "LANGUAGE=2"},
       3},
      {"null company", {{"*BDE*DEFAULT COMPANY", nullptr}}, {"DEFAULT COMPANY="}, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    // Starts each case from language 2, so a result of 1 must have been set by DBSync and cannot
    // be left over.
    DataModule_Library->siLangDispatcher_Main->setActiveLanguage(2);
    double n = 1;
    for (const auto& [name, value] : c.rows)
      row(QString::fromUtf8(name), n++, value ? QString::fromUtf8(value) : QString());
    // Comes first by n_value but lacks the prefix, so it must neither become a parameter nor be
    // deleted.
    row(QStringLiteral("OUTRA COISA"), 0, QStringLiteral("fica"));
    frame::DBSync(nullptr, handle(), nullptr);
    EXPECT_EQ(banco().params(), c.params);
    EXPECT_EQ(frame::IdiomaAtivo(), c.language);
    EXPECT_EQ(banco().handle(), handle());
    EXPECT_EQ(sessionRows(), 1);  // only the "*BDE*" rows are gone
    hostExec(QStringLiteral("DELETE FROM KOVAR.KOVAR_SESSION"));
  }
  EXPECT_TRUE(ui::Application::instance().hasExceptionHandler());
  EXPECT_NE(ui::Application::instance().handle(), nullptr);
}

TEST_F(ModuleFrame, DBSyncRowsComeInOrderOfNValue) {
  // Inserted as 2, 1, 3, so insertion order would give B before A.
  row(QStringLiteral("*BDE*B"), 2, QStringLiteral("2"));
  row(QStringLiteral("*BDE*A"), 1, QStringLiteral("1"));
  // The marker is removed at both places where it occurs, not just at the front, leaving "C".
  row(QStringLiteral("*BDE*C*BDE*"), 3, QStringLiteral("3"));
  frame::DBSync(nullptr, handle(), nullptr);
  EXPECT_EQ(banco().params(), (QStringList{"A=1", "B=2", "C=3"}));
}

TEST_F(ModuleFrame, SecondDBSyncClosesOpenDatasetsAndEmptiesTheParameters) {
  row(QStringLiteral("*BDE*LANGUAGE"), 1, QStringLiteral("3"));
  frame::DBSync(nullptr, handle(), nullptr);
  db::Query aberta(banco());  // a screen's open query
  aberta.setSQL(QStringLiteral("SELECT 1 X FROM DUAL"));
  aberta.Open();
  ASSERT_TRUE(aberta.Active());
  // The first call consumed the LANGUAGE row, so this one finds none: the list is emptied and the
  // language falls back to 1 instead of keeping 3.
  frame::DBSync(nullptr, handle(), nullptr);
  EXPECT_FALSE(aberta.Active());
  EXPECT_TRUE(banco().params().isEmpty());
  EXPECT_EQ(frame::IdiomaAtivo(), 1);
}

TEST_F(ModuleFrame, DBSyncFailureWhileReadingKeepsFormerParametersAndLanguage) {
  row(QStringLiteral("*BDE*LANGUAGE"), 1, QStringLiteral("3"));
  row(QStringLiteral("*BDE*SERVER NAME"), 2, QStringLiteral("srv"));
  frame::DBSync(nullptr, handle(), nullptr);
  ASSERT_EQ(frame::IdiomaAtivo(), 3);
  row(QStringLiteral("*BDE*LANGUAGE"), 1, QStringLiteral("2"));
  // DBSync can still read the new row but can no longer delete it, so it fails after the value 2
  // was within reach. Nothing of that attempt may be kept.
  tdb().exec(QStringLiteral("REVOKE DELETE ON kovar.kovar_session FROM \"KOVAR_USER\""));
  // EXPECT and not ASSERT, so the GRANT below runs even when this check fails. The DELETE in SetUp
  // goes through the same handle and needs the right back.
  EXPECT_THROW(frame::DBSync(nullptr, handle(), nullptr), db::EDatabaseError);
  tdb().exec(QStringLiteral("GRANT DELETE ON kovar.kovar_session TO \"KOVAR_USER\""));
  EXPECT_EQ(banco().params(), (QStringList{"LANGUAGE=3", "SERVER NAME=srv"}));
  EXPECT_EQ(frame::IdiomaAtivo(), 3);
  EXPECT_EQ(banco().handle(), handle());
  // The row is still there, so a later DBSync can pick it up.
  EXPECT_EQ(sessionRows(), 1);
}

TEST_F(ModuleFrame, DBSyncRefusesAMissingHandle) {
  EXPECT_THROW(frame::DBSync(nullptr, nullptr, nullptr), db::EDatabaseError);
  EXPECT_FALSE(banco().connected());
}

TEST_F(ModuleFrame, DBSyncCreatesTheSharedObjectsWhenStartUpCouldNot) {
  frame::LibExit();
  ASSERT_FALSE(frame::SharedObjectsExist());
  frame::DBSync(nullptr, handle(), nullptr);
  EXPECT_TRUE(frame::SharedObjectsExist());
  EXPECT_EQ(banco().handle(), handle());
}

TEST_F(ModuleFrame, AStartUpFailureIsRaisedByDBSync) {
  frame::LibExit();
  // A grid-text file that exists but cannot be read.
  const QString path = TDataModule_Library::localizerFilePath();
  // A directory at the file's path gives something that exists but cannot be opened as a file.
  ASSERT_TRUE(QDir().mkpath(path));
  // Does not throw: the failure only reaches the host through the DBSync call below.
  frame::StartUp();
  EXPECT_FALSE(frame::SharedObjectsExist());
  EXPECT_EQ(F_PesquisaGlobal, nullptr);  // nothing left behind
  EXPECT_THROW(frame::DBSync(nullptr, handle(), nullptr), rtl::Exception);
  QDir().rmdir(path);
  // With the obstacle gone the creation is tried again, so an earlier failure does not stick.
  frame::DBSync(nullptr, handle(), nullptr);
  EXPECT_TRUE(frame::SharedObjectsExist());
}

TEST_F(ModuleFrame, InstalledHandlerShowsTheErrorThroughF_Erro) {
  // Needed first, as this call is what installs the exception handler.
  frame::DBSync(nullptr, handle(), nullptr);
  ui::seam::Scope scope;
  ui::seam::answerNext(ui::mrOk);
  ui::Application::instance().handleException(
      std::make_exception_ptr(rtl::Exception(QStringLiteral("Falhou!"))));
  const auto shown = scope.shown();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_TRUE(shown[0].text.contains(QStringLiteral("Falhou!"))) << shown[0].text.toStdString();
}

// The server's clock is fixed inside a transaction, so the local clock can
// be set exactly relative to what ExibeFormulario reads.
TEST_F(ModuleFrame, ModalScreenIsShownOnlyWithinThreeHoursOfTheServer) {
  struct Case {
    const char* label;
    int offsetSeconds;
    bool shown;
  } cases[] = {
      {"same time", 0, true},
      {"exactly 3 h ahead", 3 * 3600, true},
      {"exactly 3 h behind", -3 * 3600, true},
      {"3 h 1 s ahead", 3 * 3600 + 1, false},
      {"3 h 1 s behind", -(3 * 3600 + 1), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    banco().startTransaction();
    const rtl::DateTime servidor = DataHoraServidor();
    // The local clock is the server's time plus the offset. For example 3 * 3600 + 1 is 10801
    // seconds, one past the limit of 10800, so the message appears instead of the screen.
    const QDateTime local = rtl::toQDateTime(servidor).addSecs(c.offsetSeconds);
    rtl::setClockForTests([local] { return rtl::fromQDateTime(local); });
    ui::seam::Scope scope;
    // Both answers are prepared because the case decides which window comes up: this one is for
    // the screen, the next for the message dialog.
    ui::seam::answerForm(QStringLiteral("F_TelaTeste"), ui::mrOk);
    ui::seam::answerNext(ui::mrOk);
    frame::ExibeTelaEntrada(F_TelaTeste, true);
    banco().rollback();
    const auto shown = scope.shown();
    ASSERT_EQ(shown.size(), 1u);
    if (c.shown) {
      EXPECT_EQ(shown[0].name, QStringLiteral("F_TelaTeste"));
    } else {
      EXPECT_EQ(shown[0].kind, QStringLiteral("MessageDlg"));
      EXPECT_EQ(shown[0].text,
                QStringLiteral("Data/hora do servidor é muito diferente do computador local."));
      EXPECT_EQ(shown[0].buttons, QStringList{QStringLiteral("OK")});
    }
    EXPECT_EQ(F_TelaTeste, nullptr);  // destroyed, global cleared
    EXPECT_EQ(frame::TelasEntradaAbertas(), 0);
    rtl::setClockForTests({});
  }
}

TEST_F(ModuleFrame, ModelessScreenIsShownWithoutTheClockCheckAndStays) {
  // A local date in 2001 is far more than three hours from the server's, so the modal road would
  // refuse to show the screen.
  rtl::setClockForTests([] { return rtl::DateTime{rtl::EncodeDate(2001, 1, 1).days}; });
  ui::seam::Scope scope;
  frame::ExibeTelaEntrada(F_TelaTeste, false);
  ASSERT_NE(F_TelaTeste, nullptr);
  EXPECT_TRUE(F_TelaTeste->isVisible());
  EXPECT_TRUE(scope.shown().empty());
  EXPECT_EQ(frame::TelasEntradaAbertas(), 1);
  delete F_TelaTeste;
  EXPECT_EQ(F_TelaTeste, nullptr);
}

TEST_F(ModuleFrame, ServerClockFailureIsRaisedAndTheScreenNeitherShownNorDestroyed) {
  // With the library's database closed, the server's time cannot be read.
  banco().close();
  ui::seam::Scope scope;
  EXPECT_THROW(frame::ExibeTelaEntrada(F_TelaTeste, true), db::EDatabaseError);
  // The screen is created before the clock is checked, so it exists although the call threw. It
  // stays hidden until LibExit frees it.
  ASSERT_NE(F_TelaTeste, nullptr);
  EXPECT_FALSE(F_TelaTeste->isVisible());
  EXPECT_TRUE(scope.shown().empty());
  frame::LibExit();  // releases it with the library
  EXPECT_EQ(F_TelaTeste, nullptr);
}

TEST_F(ModuleFrame, LibExitClosesOpenEntryScreensThenDestroysTheSharedObjectsInOrder) {
  frame::DBSync(nullptr, handle(), nullptr);
  frame::ExibeTelaEntrada(F_TelaTeste, false);
  // Watches the form itself, since F_TelaTeste is cleared on destruction and could not show
  // whether the object is gone.
  QPointer<TF_TelaTeste> tela(F_TelaTeste);
  ASSERT_TRUE(tela && tela->isVisible());
  QStringList destruidos;
  auto observa = [&](QObject* o) {
    // The name is copied while the object is whole, because destroyed is emitted from the QObject
    // destructor.
    QObject::connect(o, &QObject::destroyed, o,
                     [&destruidos, nome = o->objectName()] { destruidos << nome; });
  };
  observa(tela);
  observa(F_PesquisaGlobal);
  observa(F_PesquisaGlobal2);
  observa(F_PesquisaGlobal5);
  observa(F_PesquisaGlobal5Report);
  observa(F_Erro);
  observa(DataModule_Library);
  frame::LibExit();
  EXPECT_TRUE(tela.isNull());
  EXPECT_EQ(F_TelaTeste, nullptr);
  // The entry screen goes first, then the shared objects in the order they were created.
  // DataModule_Library comes last, so it outlives the forms.
  EXPECT_EQ(destruidos,
            (QStringList{"F_TelaTeste", "F_PesquisaGlobal", "F_PesquisaGlobal2", "F_PesquisaGlobal5",
                         "F_PesquisaGlobal5Report", "F_Erro", "DataModule_Library"}));
  EXPECT_EQ(F_Erro, nullptr);
  EXPECT_EQ(DataModule_Library, nullptr);
  EXPECT_FALSE(ui::Application::instance().hasExceptionHandler());
  EXPECT_EQ(ui::Application::instance().handle(), nullptr);
  EXPECT_EQ(frame::TelasEntradaAbertas(), 0);
}

TEST(RelogioAceito, BoundsAreInclusiveToTheMillisecond) {
  // Times are counted in days, so three hours are 3 / 24 = 0.125. The limit itself is accepted on
  // both sides, and one millisecond more is refused.
  const double s = rtl::EncodeDate(2026, 12, 16).days + rtl::EncodeTime(5, 0, 0, 0).days;
  const double ms = 1.0 / 86400000.0;
  EXPECT_TRUE(frame::RelogioAceito(s, s + 0.125));
  EXPECT_TRUE(frame::RelogioAceito(s, s - 0.125));
  EXPECT_FALSE(frame::RelogioAceito(s, s + 0.125 + ms));
  EXPECT_FALSE(frame::RelogioAceito(s, s - 0.125 - ms));
  EXPECT_TRUE(frame::RelogioAceito(s, s));
}

}  // namespace
