// The supervisor login against the real server: credentials proved by a
// connection of its own to the shared connection's server, the answers for
// wrong ones, the case of user and password, a password that looks like
// connection options, keys, the modal contract and the connection's end.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDeadlineTimer>
#include <QTest>
#include <QTimer>
#include <functional>
#include <memory>

#include "db/database.h"
#include "frame/u_verificasenha.h"
#include "testsupport/frame_db_suite.h"
#include "ui/application.h"
#include "ui/seam.h"

namespace {

// A password that would move a conninfo text to another server.
const QString kSenhaComOpcoes = QStringLiteral("segredo' host=evil port=1 dbname=postgres");

// Each test gets a form of its own, built into the global F_VerificaSenha, while the two login
// roles are created once for the whole suite. The tests drive the form through its widgets and
// then read Conectou, Database_Login and the messages held by a seam scope.
class VerificaSenha : public FrameDbSuite {
 protected:
  static void SetUpTestSuite() {
    FrameDbSuite::SetUpTestSuite();
    // The role name is all capitals and the password all small letters because the boxes change
    // the case of typed text: "suptest" arrives as SUPTEST and "SeGredo" as segredo.
    tdb().createLoginRole(QStringLiteral("SUPTEST"), QStringLiteral("segredo"));
    tdb().createLoginRole(QStringLiteral("SUPOPCAO"), kSenhaComOpcoes);
  }
  void SetUp() override {
    FrameDbSuite::SetUp();
    ui::Application::instance().CreateForm(F_VerificaSenha);
    ASSERT_NE(F_VerificaSenha, nullptr);
  }
  void TearDown() override {
    delete F_VerificaSenha;
    // A plain delete leaves the pointer's value alone, so this relies on the form's own
    // destruction resetting the global.
    EXPECT_EQ(F_VerificaSenha, nullptr);
    FrameDbSuite::TearDown();
  }
  static TF_VerificaSenha* form() { return F_VerificaSenha; }

  // Shows the form (not modal), types the user and the password as keys and
  // ends with the given key in the password box.
  static void digita(const QString& usuario, const QString& senha, Qt::Key fim = Qt::Key_Return) {
    form()->show();
    // Showing the form fills in the session user, so without this the keys would be added to
    // OPER1. The password box is not cleared here; a caller that reuses the form must leave it
    // empty.
    form()->Usuario->clear();
    QTest::keyClicks(form()->Usuario, usuario);
    QTest::keyClicks(form()->Senha, senha);
    QTest::keyClick(form()->Senha, fim);
  }

  // One value read on the test connection.
  static QString noLogin(const QString& sql) {
    db::Query q(form()->Database_Login);
    q.setSQL(sql);
    q.Open();
    return q.Fields(0).AsString();
  }
};

TEST_F(VerificaSenha, OpensWithTheSessionUserAndThePasswordBoxFocused) {
  EXPECT_EQ(form()->windowTitle(), QStringLiteral("Login"));
  EXPECT_EQ(form()->Label1->text(), QStringLiteral("Digite o nome do usuário e a senha"));
  EXPECT_EQ(form()->Label2->text(), QStringLiteral("Usuário"));
  EXPECT_EQ(form()->Label3->text(), QStringLiteral("Senha"));
  EXPECT_EQ(form()->Senha->echoMode(), QLineEdit::Password);
  EXPECT_EQ(form()->Query1->text(), QStringLiteral("SELECT /*PRG #4760*/ * FROM DUAL"));
  EXPECT_EQ(form()->Database_Login.databaseName(), QStringLiteral("Database_Senha"));
  // Set to true beforehand so that the false expected below proves that showing the form resets
  // it.
  form()->Conectou = true;
  form()->show();
  EXPECT_EQ(form()->Usuario->text(), QStringLiteral("OPER1"));
  EXPECT_FALSE(form()->Conectou);
  EXPECT_EQ(form()->focusWidget(), form()->Senha);
}

TEST_F(VerificaSenha, CredentialsAnswerAsTheServerDoes) {
  struct Caso {
    const char* nome;
    QString usuario;  // typed
    QString senha;    // typed
    bool conecta;
    QString usuarioLido;   // Usuario afterwards
    QString senhaNaCaixa;  // the box's text before OK
  };
  // The rows run in order on one form, so a failing row that follows a successful one also checks
  // that Conectou and the earlier connection do not carry over.
  const Caso casos[] = {
      {"right", "SUPTEST", "segredo", true, "SUPTEST", "segredo"},
      {"user typed in lower case", "suptest", "segredo", true, "SUPTEST", "segredo"},
      {"password typed with capitals", "SUPTEST", "SeGredo", true, "SUPTEST", "segredo"},
      {"wrong password", "SUPTEST", "errada", false, "SUPTEST", "errada"},
      {"unknown user", "ninguem", "segredo", false, "NINGUEM", "segredo"},
      {"empty password", "SUPTEST", "", false, "SUPTEST", ""},
      {"empty user", "", "segredo", false, "", "segredo"},
      {"options in the password", "SUPTEST", "segredo' host=evil", false, "SUPTEST", "segredo' host=evil"},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nome);
    // A scope per row keeps the messages apart; each failing row expects exactly one of its own.
    ui::seam::Scope scope;
    form()->show();
    form()->Usuario->clear();
    QTest::keyClicks(form()->Usuario, c.usuario);
    QTest::keyClicks(form()->Senha, c.senha);
    // Read before Return is pressed, so the change of case must already have happened during
    // typing.
    EXPECT_EQ(form()->Senha->text(), c.senhaNaCaixa);
    QTest::keyClick(form()->Senha, Qt::Key_Return);
    EXPECT_EQ(form()->Conectou, c.conecta);
    EXPECT_EQ(form()->Usuario->text(), c.usuarioLido);
    EXPECT_EQ(form()->Database_Login.connected(), c.conecta);
    const auto shown = scope.shown();
    if (c.conecta) {
      EXPECT_TRUE(shown.empty());
      EXPECT_FALSE(form()->isVisible());
      // The server itself names the role, which shows that the connection belongs to the typed
      // user and not to the session user OPER1.
      EXPECT_EQ(noLogin(QStringLiteral("SELECT session_user")), QStringLiteral("SUPTEST"));
      EXPECT_TRUE(form()->Senha->text().isEmpty());
    } else {
      // An assertion rather than an expectation, because shown[0] below needs an element to exist.
      ASSERT_EQ(shown.size(), 1u);
      EXPECT_EQ(shown[0].kind, QStringLiteral("MessageDlg"));
      EXPECT_EQ(shown[0].text, QStringLiteral("Senha e usuário não combinam !"));
      EXPECT_EQ(shown[0].buttons, QStringList{QStringLiteral("OK")});
      EXPECT_TRUE(form()->isVisible());
      EXPECT_EQ(form()->focusWidget(), form()->Senha);
    }
    // After a failure the form stays visible, so the next show() is no new showing. Text left in
    // the box would join the next row's keys, for example "errada" followed by "segredo".
    form()->Senha->clear();
  }
}

// The quote in the password would close a quoted value and turn the rest into host, port and
// dbname options. The login must succeed with the whole text as password, and its host, port and
// database must equal those of the shared connection.
TEST_F(VerificaSenha, APasswordLikeConnectionOptionsReachesTheSameServer) {
  digita(QStringLiteral("SUPOPCAO"), kSenhaComOpcoes);
  ASSERT_TRUE(form()->Conectou);
  db::Handle* login = form()->Database_Login.handle();
  ASSERT_NE(login, nullptr);
  EXPECT_EQ(login->serverHost(), handle()->serverHost());
  EXPECT_EQ(login->serverPort(), handle()->serverPort());
  EXPECT_EQ(login->databaseName(), tdb().name());
  EXPECT_EQ(noLogin(QStringLiteral("SELECT current_database()")), tdb().name());
  EXPECT_EQ(noLogin(QStringLiteral("SELECT session_user")), QStringLiteral("SUPOPCAO"));
}

TEST_F(VerificaSenha, ParameterLinesCopiedWithoutAnyPassword) {
  const QStringList antes = banco().params();
  banco().setParams(QStringLiteral("SERVER NAME=ORAPROD\nUSER NAME=OPER1\nPASSWORD=dohost\nLANGUAGE=3"));
  digita(QStringLiteral("SUPTEST"), QStringLiteral("segredo"));
  const QStringList linhas = form()->Database_Login.params();
  // Put back before the first assertion, since a failing ASSERT leaves the test at once and the
  // shared database would keep the altered lines.
  banco().params() = antes;
  ASSERT_TRUE(form()->Conectou);
  // The user line takes the typed name in its old place, the PASSWORD line is dropped, and the
  // other lines keep their text and order.
  EXPECT_EQ(linhas, (QStringList{"SERVER NAME=ORAPROD", "USER NAME=SUPTEST", "LANGUAGE=3"}));
  for (const QString& l : linhas) EXPECT_FALSE(l.contains(QLatin1String("segredo"))) << l.toStdString();
}

TEST_F(VerificaSenha, RetryAfterAWrongPasswordOnTheSameForm) {
  ui::seam::Scope scope;
  digita(QStringLiteral("SUPTEST"), QStringLiteral("errada"));
  EXPECT_FALSE(form()->Conectou);
  form()->Senha->clear();
  QTest::keyClicks(form()->Senha, QStringLiteral("segredo"));
  QTest::keyClick(form()->Senha, Qt::Key_Return);
  EXPECT_TRUE(form()->Conectou);
  // The one message comes from the first attempt; the successful retry adds none.
  EXPECT_EQ(scope.shown().size(), 1u);
}

TEST_F(VerificaSenha, EscInEitherBoxPerformsOk) {
  digita(QStringLiteral("SUPTEST"), QStringLiteral("segredo"), Qt::Key_Escape);
  EXPECT_TRUE(form()->Conectou);

  ui::seam::Scope scope;
  // The successful login above hid the form, so it has to be shown again for the second box.
  form()->show();
  form()->Senha->setText(QStringLiteral("errada"));
  // Unlike Return, which only moves on from this box, Esc here goes straight to the login attempt.
  QTest::keyClick(form()->Usuario, Qt::Key_Escape);
  EXPECT_FALSE(form()->Conectou);
  ASSERT_EQ(scope.shown().size(), 1u);
  EXPECT_EQ(scope.shown()[0].text, TF_VerificaSenha::TextoSenhaInvalida());
}

TEST_F(VerificaSenha, EnterInTheUserBoxMovesToThePasswordUpperCased) {
  form()->show();
  // Qt gives keyboard focus only within the active window, so the form is activated before
  // setFocus().
  QApplication::setActiveWindow(form());
  form()->Usuario->setFocus();
  form()->Usuario->setText(QStringLiteral("suptest"));  // set, not typed
  ui::seam::Scope scope;
  QTest::keyClick(form()->Usuario, Qt::Key_Return);
  EXPECT_EQ(form()->Usuario->text(), QStringLiteral("SUPTEST"));
  EXPECT_EQ(form()->focusWidget(), form()->Senha);
  EXPECT_TRUE(scope.shown().empty());  // no OK yet
  EXPECT_FALSE(form()->Conectou);
}

TEST_F(VerificaSenha, SharedDatabaseDisconnectedGivesTheSameAnswer) {
  // Without a handle the shared database offers no server to try the credentials on, so even the
  // right password must get the usual refusal.
  banco().setHandle(nullptr);
  ui::seam::Scope scope;
  digita(QStringLiteral("SUPTEST"), QStringLiteral("segredo"));
  // Restored before the checks, so that an early exit cannot leave the shared database without its
  // handle.
  banco().setHandle(handle());
  EXPECT_FALSE(form()->Conectou);
  EXPECT_FALSE(form()->Database_Login.connected());
  ASSERT_EQ(scope.shown().size(), 1u);
  EXPECT_EQ(scope.shown()[0].text, TF_VerificaSenha::TextoSenhaInvalida());
}

TEST_F(VerificaSenha, TheTestConnectionEndsWithTheForm) {
  digita(QStringLiteral("SUPTEST"), QStringLiteral("segredo"));
  ASSERT_TRUE(form()->Conectou);
  // Must be read while the form exists, because the query runs on the very connection whose end is
  // being watched.
  const QString pid = noLogin(QStringLiteral("SELECT pg_backend_pid()"));
  const QString sql = QStringLiteral("SELECT count(*) FROM pg_stat_activity WHERE pid = %1").arg(pid);
  // Proves that the query can see the backend; otherwise the count of 0 expected later would mean
  // nothing.
  EXPECT_EQ(valor(sql), QStringLiteral("1"));
  delete F_VerificaSenha;
  EXPECT_EQ(F_VerificaSenha, nullptr);
  // The server ends the backend after the client has gone.
  QDeadlineTimer prazo(30000);
  while (valor(sql) != QLatin1String("0") && !prazo.hasExpired()) QTest::qWait(20);
  // Asks once more after the wait, so running out of the 30 seconds shows up as a failure here.
  EXPECT_EQ(valor(sql), QStringLiteral("0"));
  ui::Application::instance().CreateForm(F_VerificaSenha);  // for TearDown
}

// The callers' road: created into the global, shown modally, Conectou read.
TEST_F(VerificaSenha, ModalUseEndsWithConectouOrCancel) {
  struct Caso {
    const char* nome;
    std::function<void(TF_VerificaSenha*)> acao;
    bool conectou;
  };
  const Caso casos[] = {
      {"approved",
       [](TF_VerificaSenha* f) {
         EXPECT_EQ(f->Usuario->text(), QStringLiteral("OPER1"));
         f->Usuario->clear();
         QTest::keyClicks(f->Usuario, QStringLiteral("SUPTEST"));
         QTest::keyClicks(f->Senha, QStringLiteral("segredo"));
         QTest::keyClick(f->Senha, Qt::Key_Return);
       },
       true},
      {"cancelled", [](TF_VerificaSenha* f) { f->SpeedButton1->click(); }, false},
  };
  // Each row creates and deletes its own form, so the one made by SetUp has to go first.
  delete F_VerificaSenha;
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nome);
    ui::Application::instance().CreateForm(F_VerificaSenha);
    TF_VerificaSenha* f = F_VerificaSenha;
    // Queued before ShowModal() because that call blocks; the zero timer fires once the modal loop
    // handles events. With f as context object, the callback is dropped if the form is destroyed
    // first.
    QTimer::singleShot(0, f, [f, acao = c.acao] {
      acao(f);
      if (f->inModalLoop() && f->ModalResult() == ui::mrNone) f->setModalResult(ui::mrAbort);  // never hang
    });
    const int resultado = f->ShowModal();
    // mrAbort comes only from the fallback in the timer, so seeing it means that the action did
    // not close the form.
    EXPECT_NE(resultado, int(ui::mrAbort));
    EXPECT_EQ(f->Conectou, c.conectou);
    if (c.conectou) {
      EXPECT_EQ(f->Usuario->text(), QStringLiteral("SUPTEST"));
    }
    delete f;
  }
  ui::Application::instance().CreateForm(F_VerificaSenha);
}

}  // namespace
