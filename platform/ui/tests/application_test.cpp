/*
 * Exercises the application object that the whole process shares: forms made through a pointer,
 * errors sent to the exception handler or the log, pending events, and the objects the library
 * keeps for itself. Errors go in through runGuarded or handleException, and the tests read them
 * back from strings gathered by a handler or by a captured Qt message log. The exception handler
 * is state that outlasts a test, so tests that install one set it back to null before they end.
 */
#include "ui/application.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <QCoreApplication>
#include <QDialog>
#include <QTimer>
#include <string>
#include <vector>

#include "rtl/exceptions.h"
#include "ui/form.h"
#include "ui/sound.h"

namespace {

// Collects the text of handled errors. The handler captures this, so it must be removed before
// seen is gone, which the destructor does.
struct HandlerScope {
  std::vector<std::string> seen;
  HandlerScope() {
    ui::Application::instance().setOnException([this](const std::exception_ptr& e) {
      try {
        std::rethrow_exception(e);
      } catch (const std::exception& x) {
        seen.emplace_back(x.what());
      }
    });
  }
  ~HandlerScope() { ui::Application::instance().setOnException(nullptr); }
};

class TestForm : public QDialog {
 public:
  explicit TestForm(QWidget* owner, int tag = 0) : QDialog(owner), tag(tag) {}
  static inline TestForm* seenInCreate = nullptr;
  // Holds the address of the form variable, not its value, so FormCreate reads what the variable
  // contains at that very moment. It has to be set before CreateForm, as FormCreate dereferences
  // it unchecked.
  static inline TestForm** pointer = nullptr;
  void FormCreate() { seenInCreate = *pointer; }
  int tag;
};

TestForm* F_Test = nullptr;

// The warnings written while it lives (the log the host reads).
struct LogCapture {
  // Qt takes a plain function as message handler, so the lambda can capture nothing and finds the
  // vector through this static. One capture may live at a time: the end of an inner one would
  // leave the outer without lines.
  static inline std::vector<std::string>* lines = nullptr;
  std::vector<std::string> seen;
  QtMessageHandler previous;
  LogCapture() {
    lines = &seen;
    previous = qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& m) {
      if (lines) lines->push_back(m.toStdString());
    });
  }
  ~LogCapture() {
    qInstallMessageHandler(previous);
    lines = nullptr;
  }
};

}  // namespace

TEST(Application, CreateFormSetsThePointerBeforeFormCreateAndClearsItOnDestruction) {
  auto& app = ui::Application::instance();
  TestForm::pointer = &F_Test;
  TestForm* f = app.CreateForm(F_Test, 7);
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(F_Test, f);
  EXPECT_EQ(TestForm::seenInCreate, f);
  EXPECT_EQ(f->tag, 7);
  EXPECT_EQ(f->parentWidget(), app.handle());
  EXPECT_FALSE(app.handle()->isVisible());
  delete f;
  EXPECT_EQ(F_Test, nullptr);
}

TEST(Application, HandlerGetsErrorsAbortIsIgnored) {
  HandlerScope h;
  auto& app = ui::Application::instance();
  EXPECT_TRUE(app.runGuarded([] {}));
  EXPECT_FALSE(app.runGuarded([] { throw rtl::Exception(QStringLiteral("falhou")); }));
  EXPECT_FALSE(app.runGuarded([] { rtl::Abort(); }));
  app.handleException(std::make_exception_ptr(rtl::EAbort()));
  // Three errors went in, "falhou" and two aborts, and one came out at the handler.
  ASSERT_EQ(h.seen.size(), 1u);
  EXPECT_EQ(h.seen[0], "falhou");
}

TEST(Application, WithoutHandlerTheErrorIsOnlyLogged) {
  ui::Application::instance().setOnException(nullptr);
  LogCapture log;
  EXPECT_FALSE(ui::Application::instance().runGuarded([] { throw std::runtime_error("log only"); }));
  EXPECT_EQ(log.seen, std::vector<std::string>{"log only"});
  // The silent abort leaves nothing in the log either.
  EXPECT_FALSE(ui::Application::instance().runGuarded([] { rtl::Abort(); }));
  EXPECT_EQ(log.seen.size(), 1u);
}

TEST(Application, ErrorRaisedWhileTheHandlerRunsIsHandledAfterIt) {
  auto& app = ui::Application::instance();
  std::vector<std::string> order;
  int depth = 0;
  app.setOnException([&](const std::exception_ptr& e) {
    ++depth;
    // A nested error handled on the spot would enter the handler a second time and make depth 2.
    EXPECT_EQ(depth, 1);
    try {
      std::rethrow_exception(e);
    } catch (const std::exception& x) {
      order.emplace_back(std::string("begin ") + x.what());
    }
    // True in the first run alone: in the second, order already holds three entries, so no third
    // error is raised.
    if (order.size() == 1) app.runGuarded([] { throw std::runtime_error("second"); });
    try {
      // The first exception must still be readable after another was raised and queued.
      std::rethrow_exception(e);
    } catch (const std::exception& x) {
      order.emplace_back(std::string("end ") + x.what());
    }
    --depth;
  });
  app.runGuarded([] { throw std::runtime_error("first"); });
  app.setOnException(nullptr);
  EXPECT_EQ(order, (std::vector<std::string>{"begin first", "end first", "begin second", "end second"}));
}

TEST(Application, HandlerThatThrowsDoesNotEscape) {
  auto& app = ui::Application::instance();
  std::vector<std::string> handled;
  app.setOnException([&](const std::exception_ptr& e) {
    try {
      std::rethrow_exception(e);
    } catch (const std::exception& x) {
      handled.emplace_back(x.what());
    }
    // Holds for "first" only. When "queued" arrives handled has two entries, so the handler
    // returns normally.
    if (handled.size() == 1) {
      // An error raised while the handler runs waits for it, also when the
      // handler itself then fails.
      app.handleException(std::make_exception_ptr(std::runtime_error("queued")));
      throw std::runtime_error("handler broke");
    }
  });
  LogCapture log;
  // The guard returns (the event loop goes on) and the failure is logged.
  EXPECT_FALSE(app.runGuarded([] { throw std::runtime_error("first"); }));
  EXPECT_EQ(handled, (std::vector<std::string>{"first", "queued"}));
  EXPECT_EQ(log.seen, std::vector<std::string>{"Exception handler failed: handler broke"});
  // The handler is still in charge of the next error.
  EXPECT_FALSE(app.runGuarded([] { throw std::runtime_error("next"); }));
  EXPECT_EQ(handled.back(), "next");
  app.setOnException(nullptr);
}

TEST(Application, ProcessMessagesRunsPendingEvents) {
  bool ran = false;
  QObject ctx;
  QTimer::singleShot(0, &ctx, [&] { ran = true; });
  ui::Application::instance().ProcessMessages();
  EXPECT_TRUE(ran);
  ui::Application::instance().destroyHandle();
  EXPECT_EQ(ui::Application::instance().handle(), nullptr);
}

// A module's code goes away when the host unloads it: nothing of the library
// may be left with the host's QApplication (key filter, focus watch, sound
// players); they live with the library's own application object.
TEST(Application, TheLibraryObjectsLiveWithItsOwnApplicationObject) {
  {
    // The form is destroyed at the end of the block, so whatever is counted below does not depend
    // on a living form.
    ui::Form form(nullptr);
    ui::setOnExit(&form, [] { return true; });
  }
  ui::playWave(QStringLiteral("C:\\Work\\NaoExiste.wav"));
  Dl_info self{};
  ASSERT_NE(dladdr(reinterpret_cast<void*>(&ui::playWave), &self), 0);
  auto daBiblioteca = [&](const QObject* o) {
    Dl_info dono{};
    // Reads the vtable pointer at the start of the object. dladdr tells which loaded module holds
    // that vtable, and an equal base address means the class comes from the same module as
    // playWave.
    const void* vptr = *reinterpret_cast<void* const*>(o);
    return dladdr(vptr, &dono) && dono.dli_fbase == self.dli_fbase;
  };
  for (const QObject* o : QCoreApplication::instance()->children())
    EXPECT_FALSE(daBiblioteca(o)) << o->metaObject()->className();
  int proprios = 0;
  for (const QObject* o : ui::Application::instance().children())
    if (daBiblioteca(o)) ++proprios;
  EXPECT_GE(proprios, 3);  // key filter, focus watch, the player
}

