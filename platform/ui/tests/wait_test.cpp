// The event-loop wait inside handlers (the screen keeps serving the label
// thread and its timers; the handler's later steps keep their order; device
// packets arriving meanwhile run after the handler), the stall meter, and
// synchronized calls bound to their form.
#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QVBoxLayout>
#include <atomic>
#include <thread>

#include "support/uitest.h"
#include "system/handlerwait.h"
#include "ui/form.h"
#include "ui/guard.h"
#include "ui/stallmeter.h"
#include "ui/synchronize.h"
#include "ui/timer.h"
#include "ui/wait.h"

namespace {

using uitest::idleFor;
using uitest::showActive;

// Runs waits on the GUI thread and checks, through logs and counters, what happens during them and
// what only comes after. Synchronized calls from worker threads and timer shots must land inside
// the wait, while work handed to sys::deliver stays queued until the waiting handler has ended.
// Screen gives the tests a real key handler to wait in: F5 runs whatever the test stored in onF5.
// Workers call back into the GUI thread, so each test keeps the event loop served until its worker
// is done.
class Screen : public ui::Form {
 public:
  Screen() {
    setKeyPreview(true);
    auto* l = new QVBoxLayout(this);
    edit = new QLineEdit(this);
    l->addWidget(edit);
  }
  QLineEdit* edit;
  std::function<void()> onF5;

 protected:
  void FormKeyDown(QObject*, int& key, Qt::KeyboardModifiers) override {
    // The check on onF5 matters because calling an empty std::function throws.
    if (key == Qt::Key_F5 && onF5) {
      key = 0;
      onF5();
    }
  }
};

// Spins without returning to the event loop, so nothing else on this thread runs for ms
// milliseconds.
void busy(int ms) {
  QElapsedTimer t;
  t.start();
  while (t.elapsed() < ms) {
  }
}

}  // namespace

TEST(EventLoopWait, KeyHandlerWaitsWhileLabelThreadAndTimerAreServedThenGoesOnInOrder) {
  Screen s;
  QStringList steps;
  std::atomic<int> served{0};
  std::atomic<bool> stop{false};
  // The label thread: synchronized calls into the screen, one after another.
  std::thread labels([&] {
    while (!stop.load()) {
      ui::synchronize([&] {
        ++served;
        s.edit->setText(QStringLiteral("etiqueta %1").arg(served.load()));
      });
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  });
  ui::Timer timer(&s, 50);
  int ticks = 0;
  timer.setOnTimer([&] { ++ticks; });
  int servedInWait = 0;
  int ticksInWait = 0;
  s.onF5 = [&] {
    steps << QStringLiteral("before");
    // Counts from before the wait are subtracted, so only work done inside Sleep can satisfy the
    // checks: 3 calls before and 40 after give 37.
    const int servedBefore = served.load();
    const int ticksBefore = ticks;
    ui::Sleep(500);
    servedInWait = served.load() - servedBefore;
    ticksInWait = ticks - ticksBefore;
    steps << QStringLiteral("after");
  };
  showActive(&s);
  s.edit->setFocus();
  // keyClick delivers the key synchronously and returns only once onF5 has finished, so the next
  // step is logged last.
  QTest::keyClick(s.edit, Qt::Key_F5);
  steps << QStringLiteral("handler returned");
  stop = true;
  // The worker may be inside synchronize, waiting for this thread; a plain join here could leave
  // both waiting for each other.
  uitest::joinServing(labels);
  EXPECT_EQ(steps, (QStringList{"before", "after", "handler returned"}));
  EXPECT_GT(servedInWait, 0);
  EXPECT_GT(ticksInWait, 0);
}

TEST(EventLoopWait, PacketDuringAWaitRunsAfterTheWaitingHandlerInArrivalOrder) {
  QObject reader;
  QStringList log;
  auto packet = [&](const QString& p) {
    // p is captured by copy because a held packet runs after this call's argument is gone.
    sys::deliver(&reader, [&log, p] { log << QStringLiteral("packet ") + p; });
  };
  QTimer::singleShot(0, &reader, ui::guarded([&] {
                       log << QStringLiteral("handler start");
                       // Both shots, at 10 and 20 ms, fall inside the 100 ms wait below.
                       QTimer::singleShot(10, &reader, [&] { packet(QStringLiteral("1")); });
                       QTimer::singleShot(20, &reader, [&] { packet(QStringLiteral("2")); });
                       ui::Sleep(100);
                       log << QStringLiteral("handler after wait");
                       packet(QStringLiteral("3"));  // still inside the handler: behind 1 and 2
                       log << QStringLiteral("handler end");
                     }));
  idleFor(200);
  EXPECT_EQ(log, (QStringList{"handler start", "handler after wait", "handler end", "packet 1", "packet 2",
                              "packet 3"}));
  EXPECT_EQ(sys::heldBack(), 0);
  // With nothing waiting a packet runs at once.
  packet(QStringLiteral("4"));
  EXPECT_EQ(log.last(), QStringLiteral("packet 4"));
}

TEST(EventLoopWait, HeldPacketOfAReaderThatIsGoneIsDropped) {
  auto* reader = new QObject;
  int ran = 0;
  {
    sys::HandlerWait waiting;
    sys::deliver(reader, [&] { ++ran; });
    EXPECT_EQ(sys::heldBack(), 1);
    // The reader goes while its packet is still held, before the end of the scope ends the wait.
    delete reader;
  }
  // Gives the loop a chance to run the packet, so that a count of zero means it was dropped and
  // not merely late.
  idleFor(10);
  EXPECT_EQ(ran, 0);
  EXPECT_EQ(sys::heldBack(), 0);
}

TEST(WaitFor, ServesTheEventLoopWhileItWaitsAndHoldsPacketsBackUntilTheHandlerEnds) {
  // The worker ends only when a timer of the screen has run: a wait that
  // blocked the GUI thread would never see it.
  std::atomic<bool> released{false};
  std::atomic<int> served{0};
  std::thread worker([&] {
    while (!released.load()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ui::synchronize([&] { ++served; });
  });
  QObject screen;
  QStringList log;
  QTimer::singleShot(0, &screen, ui::guarded([&] {
                       log << QStringLiteral("handler waits");
                       QTimer::singleShot(1, &screen, [&] {
                         log << QStringLiteral("timer");
                         sys::deliver(&screen, [&] { log << QStringLiteral("packet"); });
                         // Set after the packet is delivered, so the worker cannot end the wait
                         // before there is a packet to hold back.
                         released = true;
                       });
                       uitest::joinServing(worker);
                       log << QStringLiteral("handler ends");
                     }));
  ASSERT_TRUE(QTest::qWaitFor([&] { return log.contains(QStringLiteral("packet")); }, 10000));
  EXPECT_EQ(log, (QStringList{"handler waits", "timer", "handler ends", "packet"}));
  EXPECT_EQ(served.load(), 1);
}

TEST(StallMeter, ReportsTheLongestStretchWithoutTheLoopAndTheWaitsApart) {
  ui::StallMeter::start();
  ASSERT_TRUE(ui::StallMeter::running());
  idleFor(10);
  ui::StallMeter::reset();
  QObject ctx;
  QTimer::singleShot(0, &ctx, [] { busy(60); });
  // Due at 5 ms but delayed by the busy shot to about 60 ms; its 300 ms then end near 360, within
  // the 400 ms idle.
  QTimer::singleShot(5, &ctx, [] { ui::Sleep(300); });
  idleFor(400);
  const auto r = ui::StallMeter::report();
  EXPECT_GE(r.longestMs, 59.0);
  EXPECT_LT(r.longestMs, 300.0);  // the wait served the loop: it is no stall
  EXPECT_EQ(r.waits, 1);
  EXPECT_GE(r.waitedMs, 300.0);
  EXPECT_GT(r.stalls, 0);
  // An idle loop is no stall either.
  ui::StallMeter::reset();
  // Longer than the 150 ms limit, so idle time counted as a stall would fail the check.
  idleFor(200);
  EXPECT_LT(ui::StallMeter::report().longestMs, 150.0);
}

TEST(Synchronize, CallBoundToAFormIsDroppedWhenTheFormIsGone) {
  auto* form = new Screen;
  QPointer<QObject> bound = form;
  std::atomic<int> ran{0};
  // -1 means the worker has no answer yet, 0 that the call was dropped, 1 that it ran.
  std::atomic<int> result{-1};
  std::atomic<bool> go{false};
  std::thread worker([&] {
    while (!go.load()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    result = ui::synchronize(bound, [&] { ++ran; }) ? 1 : 0;
  });
  // Deleted before go is set, so the worker's call always finds the form gone.
  delete form;
  go = true;
  ui::waitFor([&] { return result.load() != -1; });
  worker.join();
  EXPECT_EQ(result.load(), 0);
  EXPECT_EQ(ran.load(), 0);
  // While the form lives the call runs.
  Screen alive;
  QPointer<QObject> p = &alive;
  std::atomic<int> r2{-1};
  std::thread w2([&] { r2 = ui::synchronize(p, [&] { ++ran; }) ? 1 : 0; });
  ui::waitFor([&] { return r2.load() != -1; });
  w2.join();
  EXPECT_EQ(r2.load(), 1);
  // One in total over both calls: the dropped one added nothing.
  EXPECT_EQ(ran.load(), 1);
}
