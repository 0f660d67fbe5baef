#pragma once
// Small helpers of the toolkit's screen tests.
#include <gtest/gtest.h>

#include <QApplication>
#include <QEventLoop>
#include <QStringList>
#include <QTest>
#include <QTimer>
#include <atomic>
#include <ostream>
#include <thread>

#include "testsupport/errors.h"
#include "ui/application.h"
#include "ui/synchronize.h"

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace uitest {

using ::Errors;

inline void showActive(QWidget* w) {
  w->show();
  w->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(w));
}

// A key on the focused control.
inline void press(int key, Qt::KeyboardModifiers m = Qt::NoModifier) {
  QWidget* f = QApplication::focusWidget();
  ASSERT_NE(f, nullptr);
  QTest::keyClick(f, Qt::Key(key), m);
}

// Lets the event loop run out of events and wait, as the host's loop does.
inline void idleFor(int ms) {
  QEventLoop loop;
  QTimer::singleShot(ms, &loop, &QEventLoop::quit);
  loop.exec();
}

// Joins a worker that may still be in a synchronized call: the GUI thread
// serves it meanwhile.
inline void joinServing(std::thread& worker) {
  std::atomic<bool> ended{false};
  std::thread joiner([&] {
    worker.join();
    ended = true;
    ui::wakeWaiters();
  });
  ui::waitFor([&] { return ended.load(); });
  joiner.join();
}

}  // namespace uitest
