// The form hooks (activate, close query, close, resize, enter and per-control
// key handlers, conditional key rows), the library's idle and message hooks,
// and the toolkit's mendings: refused exits swallow the click, modal ends run
// the close handlers, focus moved by an exit handler stays, a form shown
// again while modal raises, no automatic default button, tool buttons are
// skipped, released forms go with ProcessMessages, slots never leak errors.
#include <gtest/gtest.h>

#include <QApplication>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "rtl/exceptions.h"
#include "support/uitest.h"
#include "ui/application.h"
#include "ui/form.h"
#include "ui/guard.h"
#include "ui/messages.h"
#include "ui/seam.h"
#include "ui/spinedit.h"

namespace {

using uitest::Errors;
using uitest::idleFor;
using uitest::press;
using uitest::showActive;

// A screen: three edits, a push button, a tool button, Enter moving on.
class Screen : public ui::Form {
 public:
  Screen() {
    setKeyPreview(true);
    auto* l = new QVBoxLayout(this);
    for (auto** e : {&a, &b, &c}) {
      *e = new QLineEdit(this);
      l->addWidget(*e);
    }
    a->setObjectName(QStringLiteral("a"));
    b->setObjectName(QStringLiteral("b"));
    c->setObjectName(QStringLiteral("c"));
    search = new QToolButton(this);
    search->setObjectName(QStringLiteral("search"));
    l->insertWidget(1, search);  // between a and b in the tab order
    setTabOrder(a, search);
    setTabOrder(search, b);
    ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("ok"));
    l->addWidget(ok);
    ui::on(ok, &QPushButton::clicked, this, [this] { ++clicks; });
  }
  QLineEdit *a, *b, *c;
  QToolButton* search;
  QPushButton* ok;
  int clicks = 0;
  QStringList log;
  bool veto = false;
  bool navigate = true;

 protected:
  void FormKeyPress(QObject*, QChar& key) override {
    if (navigate) navigateOnEnter(key, EnterStyle::Screen);
  }
  void FormActivate() override { log << QStringLiteral("activate"); }
  void FormCloseQuery(bool& canClose) override {
    log << QStringLiteral("closequery");
    canClose = !veto;
  }
  void FormClose() override { log << QStringLiteral("close"); }
  void FormResize() override { log << QStringLiteral("resize"); }
};

}  // namespace

TEST(FormHooks, ActivateAndResizeRunGuarded) {
  Screen s;
  showActive(&s);
  EXPECT_TRUE(s.log.contains(QStringLiteral("activate")));
  s.log.clear();
  s.resize(s.width() + 40, s.height() + 40);
  QApplication::processEvents();
  EXPECT_TRUE(s.log.contains(QStringLiteral("resize")));
}

TEST(FormHooks, CloseQueryVetoKeepsTheFormAndCloseRunsAfterIt) {
  struct Case {
    const char* how;
    std::function<void(Screen&)> end;
    int result;
  };
  const Case cases[] = {
      {"Close", [](Screen& s) { s.Close(); }, ui::mrCancel},
      {"modal result", [](Screen& s) { s.setModalResult(ui::mrOk); }, ui::mrOk},
      {"accept", [](Screen& s) { s.accept(); }, ui::mrOk},
      {"window close", [](Screen& s) { s.close(); }, ui::mrCancel},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.how);
    Screen s;
    s.veto = true;
    int result = -1;
    QTimer::singleShot(0, &s, [&] {
      c.end(s);  // vetoed: the form stays in its loop
      EXPECT_TRUE(s.inModalLoop());
      EXPECT_TRUE(s.isVisible());
      EXPECT_EQ(s.ModalResult(), ui::mrNone);
      s.veto = false;
      c.end(s);
    });
    result = s.ShowModal();
    EXPECT_EQ(result, c.result);
    QStringList closing;
    for (const auto& e : s.log)
      if (e.startsWith(QStringLiteral("close"))) closing << e;
    EXPECT_EQ(closing, (QStringList{"closequery", "closequery", "close"}));
  }
}

TEST(FormHooks, ModelessCloseAsksTheCloseQueryToo) {
  Screen s;
  showActive(&s);
  s.veto = true;
  s.Close();
  EXPECT_TRUE(s.isVisible());
  s.veto = false;
  s.Close();
  EXPECT_FALSE(s.isVisible());
  EXPECT_EQ(s.log.count(QStringLiteral("close")), 1);
}

TEST(FormHooks, EnterHandlersRunForTheControlAndForItsGroup) {
  Screen s;
  auto* group = new QGroupBox(&s);
  auto* inner1 = new QLineEdit(group);
  auto* inner2 = new QLineEdit(group);
  auto* gl = new QVBoxLayout(group);
  gl->addWidget(inner1);
  gl->addWidget(inner2);
  s.layout()->addWidget(group);
  QStringList entered;
  ui::setOnEnter(group, [&] { entered << QStringLiteral("group"); });
  ui::setOnEnter(inner1, [&] { entered << QStringLiteral("inner1"); });
  ui::setOnEnter(s.b, [&] { entered << QStringLiteral("b"); });
  showActive(&s);
  s.a->setFocus();
  s.b->setFocus();
  EXPECT_EQ(entered, QStringList{"b"});
  entered.clear();
  inner1->setFocus();  // from outside: the group first, then the control
  EXPECT_EQ(entered, (QStringList{"group", "inner1"}));
  entered.clear();
  inner2->setFocus();  // inside the group: no new group entry
  EXPECT_TRUE(entered.isEmpty());
  // Enter navigation (the toolkit's own focus moves) runs them too.
  s.a->setFocus();
  entered.clear();
  press(Qt::Key_Return);
  EXPECT_EQ(QApplication::focusWidget(), s.b);
  EXPECT_EQ(entered, QStringList{"b"});
}

TEST(FormHooks, ControlKeyHandlersRunAfterThePreview) {
  Screen s;
  s.navigate = false;  // the form's key press does nothing, as on the label screen
  auto* spin = new ui::SpinEdit(&s);
  s.layout()->addWidget(spin);
  QStringList seen;
  ui::setOnKeyDown(spin, [&](int& key, Qt::KeyboardModifiers) {
    if (key == Qt::Key_Return) {
      seen << QStringLiteral("down");
      s.c->setFocus();
    }
  });
  ui::setOnKeyPress(spin, [&](QChar& key) {
    if (key.unicode() == 13) {
      seen << QStringLiteral("press");
      key = QChar();
    }
  });
  showActive(&s);
  spin->setFocus();
  press(Qt::Key_Return);
  EXPECT_EQ(seen, (QStringList{"down", "press"}));
  EXPECT_EQ(QApplication::focusWidget(), s.c);
  // A key down handler that swallows the key: nothing else sees it.
  ui::setOnKeyDown(s.a, [](int& key, Qt::KeyboardModifiers) {
    if (key == Qt::Key_X) key = 0;
  });
  s.a->setFocus();
  press(Qt::Key_X);
  press(Qt::Key_Y);
  EXPECT_EQ(s.a->text(), QStringLiteral("y"));
}

TEST(FormHooks, KeyRowsWithConditionsFirstHoldingRowActs) {
  // Two F3 rows as the label screen has: one while the lot panel shows,
  // one while it is hidden.
  Screen s;
  bool panel = true;
  QStringList acted;
  s.keys().add(
      Qt::Key_F3, Qt::NoModifier, [&] { return panel; }, [&] { acted << QStringLiteral("lots"); });
  s.keys().add(
      Qt::Key_F3, Qt::NoModifier, [&] { return !panel; }, [&] { acted << QStringLiteral("labels"); });
  s.keys().add(
      Qt::Key_F4, Qt::NoModifier, [] { return false; }, [&] { acted << QStringLiteral("never"); });
  struct Case {
    bool panel;
    int key;
    const char* acts;
    bool consumed;
  };
  const Case cases[] = {
      {true, Qt::Key_F3, "lots", true},
      {false, Qt::Key_F3, "labels", true},
      {true, Qt::Key_F4, "", false},
  };
  for (const auto& c : cases) {
    panel = c.panel;
    acted.clear();
    EXPECT_EQ(s.keys().dispatch(c.key, Qt::NoModifier), c.consumed);
    EXPECT_EQ(acted.join(u','), QString::fromLatin1(c.acts));
  }
}

// ---- mendings ---------------------------------------------------------------

TEST(Mending, RefusedExitKeepsTheFocusAndTheClickDoesNotHappen) {
  Screen s;
  bool refuse = true;
  ui::setOnExit(s.a, [&] { return !refuse; });
  showActive(&s);
  s.a->setFocus();
  QTest::mouseClick(s.ok, Qt::LeftButton);
  EXPECT_EQ(QApplication::focusWidget(), s.a);
  EXPECT_EQ(s.clicks, 0);
  // Once the field lets the focus go, the click goes through.
  refuse = false;
  QTest::mouseClick(s.ok, Qt::LeftButton);
  EXPECT_EQ(s.clicks, 1);
  // And a refusal by key does not eat a later click.
  refuse = true;
  s.a->setFocus();
  press(Qt::Key_Tab);
  EXPECT_EQ(QApplication::focusWidget(), s.a);
  refuse = false;
  QTest::qWait(1);
  QTest::mouseClick(s.ok, Qt::LeftButton);
  EXPECT_EQ(s.clicks, 2);
}

TEST(Mending, FormCloseRunsAfterAModalResult) {
  Screen s;
  QTimer::singleShot(0, &s, [&] { s.setModalResult(ui::mrOk); });
  EXPECT_EQ(s.ShowModal(), ui::mrOk);
  EXPECT_TRUE(s.log.contains(QStringLiteral("close")));
}

TEST(Mending, FocusMovedByTheExitHandlerStaysUnderEnter) {
  Screen s;
  int exits = 0;
  ui::setOnExit(s.a, [&] {
    ++exits;
    s.c->setFocus();  // the handler sends the operator elsewhere
    return true;
  });
  showActive(&s);
  s.a->setFocus();
  press(Qt::Key_Return);
  EXPECT_EQ(QApplication::focusWidget(), s.c);
  EXPECT_EQ(exits, 1);  // and it ran once
}

TEST(Mending, ShowModalOfAFormInItsModalLoopRaisesAndDoesNotHang) {
  Errors errors;
  Screen s;
  QTimer::singleShot(0, &s, [&] {
    ui::guard([&] { s.ShowModal(); });  // a packet showing the kept form again
    s.setModalResult(ui::mrOk);
  });
  EXPECT_EQ(s.ShowModal(), ui::mrOk);
  EXPECT_EQ(errors.seen, QStringList{QStringLiteral("Cannot make a visible window modal")});
}

// A key the screen acts on and lets travel on (its controls ignore it) that
// opens a modal form: the keys pressed in that form do not make the screen
// see the first key again when it travels up to the controls' parents.
TEST(Mending, AKeyThatOpensAModalFormActsOnceWhateverKeysTheModalSaw) {
  struct Tela : Screen {
    int aberturas = 0;
    void FormKeyDown(QObject*, int& key, Qt::KeyboardModifiers) override {
      if (key != Qt::Key_F9) return;
      ++aberturas;
      ui::Form dialogo(this);
      dialogo.setKeyPreview(true);
      auto* edit = new QLineEdit(&dialogo);
      dialogo.keys().add(Qt::Key_F5, [&dialogo] { dialogo.setModalResult(ui::mrOk); });
      QTimer::singleShot(0, &dialogo, [&dialogo, edit] {
        edit->setFocus();
        QTest::keyClick(edit, Qt::Key_A);
        QTest::keyClick(edit, Qt::Key_F5);
      });
      // A second opening would find no key to end it.
      QTimer::singleShot(5000, this, [this] {
        if (auto* m = qobject_cast<ui::Form*>(QApplication::activeModalWidget())) m->setModalResult(ui::mrCancel);
      });
      dialogo.ShowModal();
    }
  };
  Tela s;
  showActive(&s);
  s.b->setFocus();
  press(Qt::Key_F9);
  EXPECT_EQ(s.aberturas, 1);
}

TEST(Mending, EnterInAnEditClicksNoPushButtonButDefaultAndFocusedOnesAreClicked) {
  struct Case {
    const char* label;
    bool markDefault;
    bool focusButton;
    int clicks;
    const char* focusAfter;
  };
  const Case cases[] = {
      {"edit, no default button", false, false, 0, "b"},
      {"edit, Default button", true, false, 1, "a"},
      {"focused push button", false, true, 1, "ok"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    Screen s;
    auto* plain = new QPushButton(QStringLiteral("Outro"), &s);
    s.layout()->addWidget(plain);
    int plainClicks = 0;
    ui::on(plain, &QPushButton::clicked, &s, [&] { ++plainClicks; });
    if (c.markDefault) ui::setDefault(s.ok);
    showActive(&s);
    if (c.focusButton)
      s.ok->setFocus();
    else
      s.a->setFocus();
    press(Qt::Key_Return);
    EXPECT_EQ(s.clicks, c.clicks);
    EXPECT_EQ(plainClicks, 0);
    EXPECT_EQ(QApplication::focusWidget()->objectName(), QString::fromLatin1(c.focusAfter));
  }
}

TEST(Mending, EscReachesTheCancelButton) {
  Screen s;
  ui::setCancel(s.ok);
  showActive(&s);
  s.b->setFocus();
  press(Qt::Key_Escape);
  EXPECT_EQ(s.clicks, 1);
}

TEST(Mending, EnterAndTabSkipToolButtons) {
  for (int key : {int(Qt::Key_Return), int(Qt::Key_Tab)}) {
    Screen s;
    showActive(&s);
    s.a->setFocus();
    press(key);
    EXPECT_EQ(QApplication::focusWidget(), s.b) << key;
  }
}

TEST(Mending, ProcessMessagesFreesReleasedFormsOnly) {
  auto* released = new Screen;
  QPointer<Screen> r = released;
  auto* deferred = new QObject;
  QPointer<QObject> d = deferred;
  released->Release();
  deferred->deleteLater();  // Qt's own deferred delete is not a Release
  ui::Application::instance().ProcessMessages();
  EXPECT_TRUE(r.isNull());
  EXPECT_FALSE(d.isNull());
  delete deferred;
}

TEST(Mending, ThrowingSlotShowsTheErrorDialogAndTheLoopLives) {
  // The library's handler shows the error in a dialog, as the hand-over installs it.
  ui::Application::instance().setOnException([](const std::exception_ptr& e) {
    ui::MessageDlg(rtl::exceptionMessage(e), ui::MsgType::Error, ui::mbOK);
  });
  ui::seam::Scope scope;
  Screen s;
  ui::on(s.ok, &QPushButton::clicked, &s, [] { throw rtl::Exception(QStringLiteral("falha no botão")); });
  showActive(&s);
  QTest::mouseClick(s.ok, Qt::LeftButton);
  QTest::mouseClick(s.ok, Qt::LeftButton);
  ui::Application::instance().setOnException(nullptr);
  const auto shown = scope.shown();
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_EQ(shown[0].kind, QStringLiteral("MessageDlg"));
  EXPECT_EQ(shown[0].text, QStringLiteral("falha no botão"));
  EXPECT_EQ(s.clicks, 2);  // the other handler of the same click still ran
  bool later = false;
  QTimer::singleShot(0, &s, [&] { later = true; });
  QTest::qWait(1);
  EXPECT_TRUE(later);  // the event loop goes on
}

// ---- the library's idle and message hooks --------------------------------

TEST(LibraryHooks, MessageHookSeesOnlyThisLibrarysWindowsAndGoesWithItsOwner) {
  Screen ours;
  QWidget foreign;  // the host's or the other module's window
  auto* foreignEdit = new QLineEdit(&foreign);
  auto* owner = new QObject;
  int keys = 0;
  ui::Application::instance().addMessageHandler(owner, [&](QObject*, QEvent* e, bool&) {
    if (e->type() == QEvent::KeyPress) ++keys;
  });
  showActive(&ours);
  ours.a->setFocus();
  press(Qt::Key_A);
  EXPECT_EQ(keys, 1);  // once, not once per parent it travels through
  showActive(&foreign);
  foreignEdit->setFocus();
  QTest::keyClick(foreignEdit, Qt::Key_B);
  EXPECT_EQ(keys, 1);
  delete owner;
  EXPECT_EQ(ui::Application::instance().messageHandlerCount(), 0);
  showActive(&ours);
  ours.a->setFocus();
  press(Qt::Key_C);
  EXPECT_EQ(keys, 1);
}

TEST(LibraryHooks, MessageHookCanSwallowAnEvent) {
  Screen ours;
  QObject owner;
  ui::Application::instance().addMessageHandler(&owner, [](QObject*, QEvent* e, bool& handled) {
    if (e->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(e)->key() == Qt::Key_Z) handled = true;
  });
  showActive(&ours);
  ours.a->setFocus();
  press(Qt::Key_Z);
  press(Qt::Key_Y);
  EXPECT_EQ(ours.a->text(), QStringLiteral("y"));
}

TEST(LibraryHooks, IdleHookFiresForThisLibrarysWindowOnlyAndGoesWithItsOwner) {
  Screen ours;
  QWidget foreign;
  auto* owner = new QObject;
  int idles = 0;
  ui::Application::instance().addIdleHandler(owner, [&] { ++idles; });
  showActive(&foreign);
  idles = 0;
  idleFor(30);
  EXPECT_EQ(idles, 0);
  showActive(&ours);
  idleFor(30);
  EXPECT_GT(idles, 0);
  delete owner;
  EXPECT_EQ(ui::Application::instance().idleHandlerCount(), 0);
  idles = 0;
  idleFor(30);
  EXPECT_EQ(idles, 0);
}
