// The toolkit's behaviours: key map and preview, Enter navigation, exit
// handlers, the event guard, the timer, the message dialog and its seam,
// sounds, synchronize.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QDir>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QFile>
#include <QThread>
#include <QImage>
#include <QLabel>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <atomic>
#include <thread>

#include "rtl/exceptions.h"
#include "testsupport/env_guard.h"
#include "ui/application.h"
#include "ui/cursor.h"
#include "ui/dbgrid.h"
#include "ui/form.h"
#include "ui/guard.h"
#include "ui/label.h"
#include "ui/messages.h"
#include "ui/seam.h"
#include "ui/sound.h"
#include "ui/style.h"
#include "ui/synchronize.h"
#include "ui/timer.h"

namespace {

struct Errors {
  QStringList seen;
  Errors() {
    ui::Application::instance().setOnException([this](const std::exception_ptr& e) {
      seen << rtl::exceptionMessage(e);
    });
  }
  ~Errors() { ui::Application::instance().setOnException(nullptr); }
};

class Screen : public ui::Form {
 public:
  explicit Screen(ui::Form::EnterStyle style = ui::Form::EnterStyle::Screen) : style_(style) {
    setKeyPreview(true);
    auto* l = new QVBoxLayout(this);
    for (auto** e : {&a, &b, &c}) {
      *e = new QLineEdit(this);
      l->addWidget(*e);
    }
    a->setObjectName(QStringLiteral("a"));
    b->setObjectName(QStringLiteral("b"));
    c->setObjectName(QStringLiteral("c"));
    memo = new QPlainTextEdit(this);
    memo->setObjectName(QStringLiteral("memo"));
    memo->hide();
    l->addWidget(memo);
  }
  QLineEdit *a, *b, *c;
  QPlainTextEdit* memo;
  int keyDowns = 0;

 protected:
  void FormKeyDown(QObject*, int& key, Qt::KeyboardModifiers) override {
    ++keyDowns;
    if (key == Qt::Key_F9) throw rtl::Exception(QStringLiteral("tecla F9"));
  }
  void FormKeyPress(QObject*, QChar& key) override { navigateOnEnter(key, style_); }

 private:
  ui::Form::EnterStyle style_;
};

void showActive(QWidget* w) {
  w->show();
  w->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(w));
}

void pressOnFocus(int key, Qt::KeyboardModifiers m = Qt::NoModifier) {
  QWidget* f = QApplication::focusWidget();
  ASSERT_NE(f, nullptr);
  QTest::keyClick(f, Qt::Key(key), m);
}

}  // namespace

TEST(EnterNavigation, MovesOnAndWrapsFromTheLastControlToTheFirst) {
  Screen s;
  showActive(&s);
  s.a->setFocus();
  pressOnFocus(Qt::Key_Return);
  EXPECT_EQ(QApplication::focusWidget(), s.b);
  pressOnFocus(Qt::Key_Enter);
  EXPECT_EQ(QApplication::focusWidget(), s.c);
  pressOnFocus(Qt::Key_Return);
  EXPECT_EQ(QApplication::focusWidget(), s.a);
  // Hidden and disabled controls are skipped.
  s.b->setEnabled(false);
  pressOnFocus(Qt::Key_Return);
  EXPECT_EQ(QApplication::focusWidget(), s.c);
}

TEST(EnterNavigation, MultiLineKeepsEnterOnScreensButMovesOnInDialogs) {
  for (auto style : {ui::Form::EnterStyle::Screen, ui::Form::EnterStyle::Dialog}) {
    Screen s(style);
    s.memo->show();
    showActive(&s);
    s.memo->setFocus();
    pressOnFocus(Qt::Key_Return);
    if (style == ui::Form::EnterStyle::Screen) {
      EXPECT_EQ(QApplication::focusWidget(), s.memo);
      EXPECT_EQ(s.memo->toPlainText(), QStringLiteral("\n"));
    } else {
      EXPECT_EQ(QApplication::focusWidget(), s.a);
      EXPECT_TRUE(s.memo->toPlainText().isEmpty());
    }
  }
}

TEST(EnterNavigation, GridMovesToTheNextColumnWrapsAndKeepsTheFocus) {
  Screen s;
  auto* grid = new ui::DBGrid(&s);
  s.layout()->addWidget(grid);
  auto* model = new QStandardItemModel(2, 3, &s);
  grid->setModel(model);
  showActive(&s);
  grid->setFocus();
  grid->setCurrentIndex(model->index(1, 0));
  pressOnFocus(Qt::Key_Return);
  EXPECT_EQ(grid->SelectedIndex(), 1);
  pressOnFocus(Qt::Key_Return);
  EXPECT_EQ(grid->SelectedIndex(), 2);
  pressOnFocus(Qt::Key_Return);
  EXPECT_EQ(grid->SelectedIndex(), 0);
  EXPECT_EQ(grid->currentIndex().row(), 1);
  EXPECT_EQ(QApplication::focusWidget(), grid);
  // A hidden column is not visited.
  grid->setColumnHidden(1, true);
  pressOnFocus(Qt::Key_Return);
  EXPECT_EQ(grid->currentIndex().column(), 2);
  grid->setModel(nullptr);
}

TEST(ExitHandler, RefusalKeepsTheFocusOnEnterTabAndClear) {
  Errors errors;
  Screen s;
  showActive(&s);
  bool allow = false;
  int calls = 0;
  ui::setOnExit(s.a, [&] {
    ++calls;
    return allow;
  });
  s.a->setFocus();
  pressOnFocus(Qt::Key_Return);
  EXPECT_EQ(QApplication::focusWidget(), s.a);
  pressOnFocus(Qt::Key_Tab);
  EXPECT_EQ(QApplication::focusWidget(), s.a);
  EXPECT_FALSE(s.clearActiveControl());
  EXPECT_EQ(calls, 3);
  allow = true;
  pressOnFocus(Qt::Key_Return);
  EXPECT_EQ(QApplication::focusWidget(), s.b);
  EXPECT_EQ(calls, 4);  // once per leaving
  EXPECT_TRUE(errors.seen.isEmpty());
}

TEST(ExitHandler, ErrorOnEnterReachesTheHandlerOnScreensAndIsIgnoredInDialogs) {
  for (auto style : {ui::Form::EnterStyle::Screen, ui::Form::EnterStyle::Dialog}) {
    Errors errors;
    Screen s(style);
    showActive(&s);
    ui::setOnExit(s.a, []() -> bool { throw rtl::Exception(QStringLiteral("valor inválido")); });
    s.a->setFocus();
    pressOnFocus(Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), s.a);
    if (style == ui::Form::EnterStyle::Screen)
      EXPECT_EQ(errors.seen, QStringList{QStringLiteral("valor inválido")});
    else
      EXPECT_TRUE(errors.seen.isEmpty());
    EXPECT_THROW(s.clearActiveControl(), rtl::Exception);
  }
}

TEST(KeyMap, FirstMatchWinsWithExactModifiers) {
  ui::KeyMap map;
  QStringList ran;
  map.add(Qt::Key_F5, [&] { ran << "F5"; });
  map.add(Qt::Key_F5, [&] { ran << "F5 again"; });
  map.add(Qt::Key_F5, Qt::ShiftModifier, [&] { ran << "Shift+F5"; });
  EXPECT_TRUE(map.dispatch(Qt::Key_F5, Qt::NoModifier));
  EXPECT_TRUE(map.dispatch(Qt::Key_F5, Qt::ShiftModifier));
  EXPECT_FALSE(map.dispatch(Qt::Key_F5, Qt::ControlModifier));
  EXPECT_FALSE(map.dispatch(Qt::Key_F6, Qt::NoModifier));
  EXPECT_TRUE(map.dispatch(Qt::Key_F5, Qt::KeypadModifier));  // keypad is not a modifier here
  EXPECT_EQ(ran, (QStringList{"F5", "Shift+F5", "F5"}));
}

TEST(KeyPreview, FormSeesKeysFirstAndErrorsStayInsideTheGuard) {
  Errors errors;
  Screen s;
  int f3 = 0;
  s.keys().add(Qt::Key_F3, [&] { ++f3; });
  showActive(&s);
  s.b->setFocus();
  QTest::keyClicks(s.b, QStringLiteral("ab"));
  EXPECT_EQ(s.b->text(), QStringLiteral("ab"));
  EXPECT_EQ(s.keyDowns, 2);
  pressOnFocus(Qt::Key_F3);
  EXPECT_EQ(f3, 1);
  EXPECT_EQ(s.keyDowns, 2);  // a mapped key is consumed before the preview
  pressOnFocus(Qt::Key_F9);
  EXPECT_EQ(errors.seen, QStringList{QStringLiteral("tecla F9")});
  // The event loop goes on after the error.
  bool later = false;
  QTimer::singleShot(0, &s, [&] { later = true; });
  EXPECT_TRUE(QTest::qWaitFor([&] { return later; }, 5000));
  // Esc does not close a form by itself.
  pressOnFocus(Qt::Key_Escape);
  EXPECT_TRUE(s.isVisible());
}

TEST(Guard, SlotExceptionsReachTheHandlerAbortIsSilentLoopKeepsRunning) {
  Errors errors;
  QPushButton button;
  int clicks = 0;
  ui::on(&button, &QPushButton::clicked, &button, [&] {
    ++clicks;
    if (clicks == 1) throw rtl::Exception(QStringLiteral("falha no clique"));
    if (clicks == 2) rtl::Abort();
  });
  button.click();
  button.click();
  button.click();
  EXPECT_EQ(clicks, 3);
  EXPECT_EQ(errors.seen, QStringList{QStringLiteral("falha no clique")});
  // Queued calls and timers the same way.
  QTimer::singleShot(0, &button, ui::guarded([] { throw std::runtime_error("no temporizador"); }));
  EXPECT_TRUE(QTest::qWaitFor([&] { return errors.seen.size() == 2; }, 5000));
  EXPECT_EQ(errors.seen.last(), QStringLiteral("no temporizador"));
  // Handlers may take a leading part of the signal's arguments.
  QString got;
  QLineEdit edit;
  ui::on(&edit, &QLineEdit::textChanged, &edit, [&](const QString& t) { got = t; });
  edit.setText(QStringLiteral("x"));
  EXPECT_EQ(got, QStringLiteral("x"));
}

TEST(Timer, EnablingARunningTimerDoesNotRestartIt) {
  Errors errors;
  QObject owner;
  ui::Timer t(&owner, 100000);
  int fired = 0;
  t.setOnTimer([&] {
    ++fired;
    throw rtl::Exception(QStringLiteral("no timer"));
  });
  EXPECT_TRUE(t.isRunning());
  QTimer* inner = t.findChild<QTimer*>();
  ASSERT_NE(inner, nullptr);
  const int before = inner->remainingTime();
  QTest::qWait(30);
  t.setEnabled(true);
  EXPECT_LT(inner->remainingTime(), before);  // not restarted
  t.setEnabled(false);
  EXPECT_FALSE(t.isRunning());
  t.setInterval(1);
  EXPECT_FALSE(t.isRunning());
  t.setEnabled(true);
  EXPECT_TRUE(QTest::qWaitFor([&] { return fired >= 2; }, 5000));
  t.setEnabled(false);
  EXPECT_GE(errors.seen.size(), 2);
}

TEST(HourGlass, RestoredAlsoOnError) {
  EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
  try {
    ui::HourGlass wait;
    EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
    throw std::runtime_error("x");
  } catch (const std::exception&) {
  }
  EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

TEST(Style, ColourValuesAndFonts) {
  EXPECT_EQ(ui::colorOf(ui::clDarkRed), QColor(191, 0, 0));
  EXPECT_EQ(ui::colorOf(0xFF0000), QColor(0, 0, 255));
  EXPECT_EQ(ui::verdana(14, true).family(), QStringLiteral("Verdana"));
  EXPECT_TRUE(ui::verdana(14, true).bold());
  EXPECT_EQ(ui::timesNewRoman(20).pointSize(), 20);
  ui::Panel p;
  p.setCaption(QStringLiteral("texto"));
  ui::setFontSize(&p, 24);
  EXPECT_EQ(p.captionLabel()->font().pointSize(), 24);
}

TEST(MessageDialog, SeamAnswersAndRecordsEveryMessage) {
  ui::seam::Scope scope;
  ui::seam::answerNext(QStringLiteral("No"));
  ui::seam::answerNext(ui::mrYes);
  EXPECT_EQ(ui::MessageDlg(QStringLiteral("Confirma?"), ui::MsgType::Confirmation, ui::mbYesNo), ui::mrNo);
  EXPECT_EQ(ui::MessageBox(QStringLiteral("Sem direito"), QStringLiteral("Atenção"), ui::MB_YESNO | ui::MB_ICONWARNING),
            ui::mrYes);
  // Unanswered: recorded and ended with Cancel so nothing hangs.
  EXPECT_EQ(ui::MessageBox(QStringLiteral("Aviso final"), QStringLiteral("Atenção"), ui::MB_ICONWARNING), ui::mrCancel);
  const auto shown = scope.shown();
  ASSERT_EQ(shown.size(), 3u);
  EXPECT_EQ(shown[0].kind, QStringLiteral("MessageDlg"));
  EXPECT_EQ(shown[0].caption, QStringLiteral("Confirmação"));
  EXPECT_EQ(shown[0].text, QStringLiteral("Confirma?"));
  EXPECT_EQ(shown[0].buttons, (QStringList{"&Sim", "&Não"}));
  EXPECT_EQ(shown[0].result, ui::mrNo);
  EXPECT_TRUE(shown[0].answered);
  EXPECT_EQ(shown[1].caption, QStringLiteral("Atenção"));
  EXPECT_EQ(shown[2].buttons, QStringList{"OK"});
  EXPECT_FALSE(shown[2].answered);
  EXPECT_EQ(scope.pendingAnswers(), 0);
}

TEST(MessageDialog, SeamActsOnANamedFormFromItsModalLoop) {
  ui::seam::Scope scope;
  Screen s;
  s.setObjectName(QStringLiteral("F_Tela"));
  // The action types and answers a message of its own; the form stays up
  // only until the action ends.
  bool shownWhileActing = false;
  ui::seam::answerForm(QStringLiteral("F_Tela"), [&](ui::Form& f) {
    shownWhileActing = f.isVisible();
    static_cast<Screen&>(f).a->setText(QStringLiteral("digitado"));
    ui::seam::answerNext(ui::mrYes);
    if (ui::MessageDlg(QStringLiteral("Grava?"), ui::MsgType::Confirmation, ui::mbYesNo) == ui::mrYes)
      f.setModalResult(ui::mrOk);
  });
  EXPECT_EQ(s.ShowModal(), ui::mrOk);
  EXPECT_TRUE(shownWhileActing);
  EXPECT_EQ(s.a->text(), QStringLiteral("digitado"));

  // An action that leaves the form up: ended with Cancel, never a hang.
  ui::seam::answerForm(QStringLiteral("F_Tela"), [](ui::Form&) {});
  EXPECT_EQ(s.ShowModal(), ui::mrCancel);
  const auto shown = scope.shown();
  ASSERT_EQ(shown.size(), 3u);
  EXPECT_EQ(shown[0].name, QStringLiteral("F_Tela"));
  EXPECT_TRUE(shown[0].answered);
  EXPECT_EQ(shown[0].result, ui::mrOk);
  EXPECT_EQ(shown[1].text, QStringLiteral("Grava?"));
  EXPECT_EQ(shown[2].result, ui::mrCancel);
  EXPECT_EQ(scope.pendingAnswers(), 0);
}

TEST(MessageDialog, KeysOfTheRealDialog) {
  struct Case {
    ui::MsgButtons buttons;
    int key;
    int result;
  };
  const Case cases[] = {
      {ui::mbOK, Qt::Key_Return, ui::mrOk},        {ui::mbOK, Qt::Key_Escape, ui::mrOk},
      {ui::mbYesNo, Qt::Key_Escape, ui::mrNo},     {ui::mbYesNo, Qt::Key_Return, ui::mrYes},
      {ui::mbOKCancel, Qt::Key_Escape, ui::mrCancel},
  };
  for (const auto& c : cases) {
    ui::MessageForm f(nullptr, QStringLiteral("t"), ui::MsgType::Warning, c.buttons, QString());
    QTimer::singleShot(0, &f, [&f, key = c.key] {
      f.activateWindow();
      QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : &f;
      QTest::keyClick(target, Qt::Key(key));
    });
    EXPECT_EQ(f.ShowModal(), c.result) << c.buttons << " " << c.key;
  }
}

// Operator, scanned and database texts are shown as written: markup in them
// neither formats nor loads anything.
TEST(PlainText, MarkupInLabelsPanelsAndMessagesIsShownAsWritten) {
  QTemporaryDir dir;
  QImage grande(400, 400, QImage::Format_RGB32);
  grande.fill(Qt::red);
  const QString imagem = dir.filePath(QStringLiteral("grande.png"));
  ASSERT_TRUE(grande.save(imagem));
  const QString texto = QStringLiteral("Etiqueta <b>R123</b> <img src=\"%1\">").arg(imagem);
  // The probe: Qt's automatic detection would render it, image and all.
  QLabel detectado(texto);
  ASSERT_GE(detectado.sizeHint().height(), 400);

  ui::Label label(texto);
  ui::Label depois;
  depois.setText(texto);
  ui::Panel panel;
  panel.setCaption(texto);
  ui::MessageForm mensagem(nullptr, texto, ui::MsgType::Warning, ui::mbOK, QString());
  const std::pair<const char*, QLabel*> rotulos[] = {{"label", &label},
                                                     {"label set later", &depois},
                                                     {"panel", panel.captionLabel()},
                                                     {"message", mensagem.Message()}};
  for (const auto& [nome, l] : rotulos) {
    EXPECT_EQ(l->text(), texto) << nome;
    EXPECT_EQ(l->textFormat(), Qt::PlainText) << nome;
    EXPECT_LT(l->sizeHint().height(), 400) << nome;  // no image came in
  }
  EXPECT_EQ(mensagem.messageInfo().text, texto);
}

TEST(Sound, MissingFileBeepsExistingFilePlaysThroughTheSeam) {
  QTemporaryDir station;
  ASSERT_TRUE(station.isValid());
  EnvGuard estacao("KOVAR_STATION_DIR", station.path().toUtf8());
  ui::seam::Scope scope;
  ui::WavePlayer missing(nullptr, QStringLiteral("C:\\Work\\Erro.wav"));
  missing.play();
  EXPECT_FALSE(missing.Enabled());
  ASSERT_TRUE(QDir(station.path()).mkpath(QStringLiteral("C/Work")));
  QFile wav(station.path() + QStringLiteral("/C/Work/Erro.wav"));
  ASSERT_TRUE(wav.open(QIODevice::WriteOnly));
  wav.write("RIFF");
  wav.close();
  // The spellings of the system reach the same file.
  for (const auto* name : {"C:\\Work\\Erro.wav", "c:\\work\\Erro.wav"}) {
    ui::WavePlayer present(nullptr, QString::fromLatin1(name));
    present.play();
    EXPECT_TRUE(present.Enabled()) << name;
  }
  EXPECT_EQ(scope.sounds(), (QStringList{"beep", "wave:" + wav.fileName(), "wave:" + wav.fileName()}));
}

TEST(Synchronize, WorkerCallsRunOnTheGuiThreadWhileItWaits) {
  std::atomic<bool> done{false};
  std::vector<bool> onGui;
  const auto gui = QThread::currentThread();
  QString error;
  std::thread worker([&] {
    for (int i = 0; i < 20; ++i) ui::synchronize([&] { onGui.push_back(QThread::currentThread() == gui); });
    try {
      ui::synchronize([] { throw rtl::Exception(QStringLiteral("na GUI")); });
    } catch (const rtl::Exception& e) {
      error = e.message();
    }
    done = true;
    ui::wakeWaiters();
  });
  ui::waitFor([&] { return done.load(); });
  worker.join();
  EXPECT_EQ(onGui.size(), 20u);
  EXPECT_TRUE(std::all_of(onGui.begin(), onGui.end(), [](bool b) { return b; }));
  EXPECT_EQ(error, QStringLiteral("na GUI"));
  // On the GUI thread it runs at once.
  bool ran = false;
  ui::synchronize([&] { ran = true; });
  EXPECT_TRUE(ran);
}

TEST(Synchronize, ServedByTheEventLoopToo) {
  std::atomic<bool> done{false};
  bool ran = false;
  std::thread worker([&] {
    ui::synchronize([&] { ran = true; });
    done = true;
  });
  EXPECT_TRUE(QTest::qWaitFor([&] { return done.load(); }, 10000));
  worker.join();
  EXPECT_TRUE(ran);
}

TEST(SortRewrite, MarkerLinesAndQuoting) {
  QStringList sql{QStringLiteral("SELECT * FROM T")};
  ui::setOrderBy(sql, QStringLiteral("NOME"));
  EXPECT_EQ(sql, (QStringList{"SELECT * FROM T", "/* Clausula WHERE */", "/* Clausula ORDER BY */", "ORDER BY \"NOME\""}));
  ui::setOrderBy(sql, QStringLiteral("A\"B"));
  EXPECT_EQ(sql, (QStringList{"SELECT * FROM T", "/* Clausula WHERE */", "/* Clausula ORDER BY */", "ORDER BY \"A\"\"B\""}));
  // The last marker line counts.
  QStringList two{"x /* Clausula ORDER BY */", "y", "/* Clausula ORDER BY */", "ORDER BY \"Z\"", "extra"};
  ui::setOrderBy(two, QStringLiteral("K"));
  EXPECT_EQ(two, (QStringList{"x /* Clausula ORDER BY */", "y", "/* Clausula ORDER BY */", "ORDER BY \"K\""}));
}

// A form of no set position opens over its owner window, as the toolkit
// places a dialog; one marked for the screen's middle opens there.
TEST(Position, AFormOpensOverItsOwnerOrInTheMiddleOfTheScreen) {
  QWidget dono;
  dono.setGeometry(40, 60, 600, 400);
  dono.show();
  QApplication::processEvents();
  for (bool centrada : {false, true}) {
    SCOPED_TRACE(centrada);
    ui::Form f(&dono);
    if (centrada) f.setPosition(ui::Form::Position::ScreenCenter);
    f.resize(200, 100);
    f.show();
    QApplication::processEvents();
    const QPoint meio = ui::frameRect(&f).center();
    const QPoint esperado =
        centrada ? f.screen()->availableGeometry().center() : ui::frameRect(&dono).center();
    EXPECT_LE((meio - esperado).manhattanLength(), 20)
        << meio.x() << "," << meio.y() << " against " << esperado.x() << "," << esperado.y();
    f.hide();
  }
}

// A centred form whose size settles once it shows (a value filled in, a
// panel shown) is centred again, also when the window manager shifted it a
// pixel as it added its frame; one the operator moved away stays where he
// put it.
TEST(Position, ACentredFormStaysCentredAsItsSizeSettles) {
  struct Caso {
    const char* nome;
    QPoint desvio;  // moved after it showed
    bool noMeio;
  };
  const Caso casos[] = {
      {"as the toolkit put it", {0, 0}, true},
      {"shifted by the window manager's frame", {1, 1}, true},
      {"moved away by the operator", {-150, -90}, false},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nome);
    ui::Form f;
    f.setWindowTitle(QStringLiteral("Saldo"));
    f.setPosition(ui::Form::Position::ScreenCenter);
    auto* valor = new QLabel(QStringLiteral("0"), &f);
    (new QVBoxLayout(&f))->addWidget(valor);
    f.show();
    QApplication::processEvents();
    const QPoint meioDaTela = f.screen()->availableGeometry().center();
    ASSERT_LE((ui::frameRect(&f).center() - meioDaTela).manhattanLength(), 2);
    f.move(f.pos() + c.desvio);
    const QPoint canto = ui::frameRect(&f).topLeft();
    const int largura = f.width();
    valor->setText(QStringLiteral("1.234.567,000 kg produzidos do contrato 42 - CLIENTE DE EXPORTACAO"));
    for (int i = 0; i < 4; ++i) {
      QApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
      QApplication::processEvents();
    }
    ASSERT_GT(f.width(), largura + 100);
    const QPoint depois = c.noMeio ? ui::frameRect(&f).center() : ui::frameRect(&f).topLeft();
    const QPoint esperado = c.noMeio ? meioDaTela : canto;
    EXPECT_LE((depois - esperado).manhattanLength(), 2)
        << depois.x() << "," << depois.y() << " against " << esperado.x() << "," << esperado.y();
  }
}

// A form owned by the library's hidden window (the forms it creates, a
// message with no active window) opens over the window the operator works
// in, also right after a question over it was answered; with no window
// shown, in the middle of the screen.
TEST(Position, AFormOfTheHiddenOwnerOpensOverTheWindowInUse) {
  ui::Application::instance().createHandle();
  ui::Form tela;
  tela.setWindowTitle(QStringLiteral("Montagem Pallet"));
  tela.setGeometry(20, 30, 360, 260);
  struct Caso {
    const char* nome;
    bool telaAberta;
    bool pergunta;  // a question over the screen answered just before
  };
  const Caso casos[] = {
      {"the screen active", true, false},
      {"a question just answered", true, true},
      {"no window shown", false, false},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nome);
    if (c.telaAberta) {
      tela.show();
      tela.activateWindow();
      ASSERT_TRUE(QTest::qWaitForWindowActive(&tela));
    } else {
      tela.hide();
      QApplication::processEvents();
    }
    if (c.pergunta) {
      ui::Form pergunta(&tela);
      pergunta.resize(200, 80);
      pergunta.show();
      pergunta.activateWindow();
      ASSERT_TRUE(QTest::qWaitForWindowActive(&pergunta));
      pergunta.hide();
      // As under a window manager: no window active until it gives the
      // focus back.
      QApplication::setActiveWindow(nullptr);
      ASSERT_EQ(QApplication::activeWindow(), nullptr);
    }
    ui::Form f(ui::Application::instance().handle());
    f.setWindowTitle(QStringLiteral(".:: Informação ::."));
    f.resize(220, 90);
    f.show();
    QApplication::processEvents();
    const QPoint meio = ui::frameRect(&f).center();
    const QPoint esperado =
        c.telaAberta ? ui::frameRect(&tela).center() : f.screen()->availableGeometry().center();
    EXPECT_LE((meio - esperado).manhattanLength(), 4)
        << meio.x() << "," << meio.y() << " against " << esperado.x() << "," << esperado.y();
    f.hide();
  }
}

// The title bar's room for its caption: openbox (Clearlooks, the station's
// 1024x768 display at 100 dpi) cut "KOVAR - libpesamod.so" to
// "KOVAR - li... esamod.so" in a window narrower than 258 pixels.
TEST(TitleBar, AFormIsWideEnoughForItsWholeCaption) {
  ui::Form f;
  f.setWindowTitle(QStringLiteral("KOVAR - libpesamod.so"));
  (new QVBoxLayout(&f))->addWidget(new QLabel(QStringLiteral("x"), &f));
  f.show();
  QApplication::processEvents();
  EXPECT_GE(f.width(), 258);
}
