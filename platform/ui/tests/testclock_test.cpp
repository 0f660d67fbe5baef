// The test clock: Now(), the server's time and every ui::Timer move
// together when a test moves it, and only then.
#include "ui/testclock.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QStringList>
#include <QTest>
#include <QTimer>
#include <memory>

#include "rtl/datetime.h"
#include "system/handlerwait.h"
#include "ui/timer.h"
#include "ui/wait.h"

namespace {

using ui::seam::TestClock;

TEST(TestClock, ATwoMinuteTimerFiresWhenTheClockMovesTwoMinutes) {
  TestClock clock;
  ui::Timer timer(nullptr, 2 * 60 * 1000);
  int shots = 0;
  timer.setOnTimer([&] { ++shots; });
  EXPECT_TRUE(timer.isRunning());
  clock.advance(2 * 60 * 1000 - 1);
  EXPECT_EQ(shots, 0);
  clock.advance(1);
  EXPECT_EQ(shots, 1);
  // Nothing fires on its own while the clock stands.
  QTest::qWait(20);
  QCoreApplication::processEvents();
  EXPECT_EQ(shots, 1);
  clock.advance(3 * 2 * 60 * 1000);
  EXPECT_EQ(shots, 4);  // a periodic timer as often as it fell due
}

TEST(TestClock, NowAndTheServerShiftFollowTheClock) {
  const QDateTime start(QDate(2026, 3, 1), QTime(7, 59, 0));
  TestClock clock(start);
  EXPECT_EQ(rtl::toQDateTime(rtl::Now()), start);
  const qint64 before = rtl::serverShiftForTests();
  clock.advance(2 * 60 * 1000);
  EXPECT_EQ(rtl::toQDateTime(rtl::Now()), start.addSecs(120));
  EXPECT_EQ(rtl::serverShiftForTests() - before, 120 * 1000);  // the server moved as far
  clock.setServerSkew(-5000);
  EXPECT_EQ(rtl::serverShiftForTests() - before, 115 * 1000);
}

TEST(TestClock, TimersFireAtTheirMomentsInOrder) {
  TestClock clock;
  QStringList log;
  ui::Timer a(nullptr, 300), b(nullptr, 200), c(nullptr, 300);
  a.setOnTimer([&] { log << QStringLiteral("a@%1").arg(clock.elapsedMs()); });
  b.setOnTimer([&] { log << QStringLiteral("b@%1").arg(clock.elapsedMs()); });
  c.setOnTimer([&] { log << QStringLiteral("c@%1").arg(clock.elapsedMs()); });
  EXPECT_EQ(clock.advance(600), 7);
  EXPECT_EQ(log, (QStringList{"b@200", "a@300", "c@300", "b@400", "a@600", "b@600", "c@600"}));
  EXPECT_EQ(clock.elapsedMs(), 600);
}

TEST(TestClock, EnableIntervalAndHandlersAsOnTheRealClock) {
  TestClock clock;
  ui::Timer t(nullptr, 500);
  QStringList log;
  t.setEnabled(false);
  t.setOnTimer([&] { log << QStringLiteral("t@%1").arg(clock.elapsedMs()); });
  EXPECT_FALSE(t.isRunning());
  clock.advance(1000);
  EXPECT_TRUE(log.isEmpty());
  t.setEnabled(true);  // due 500 ms from now
  clock.advance(250);
  t.setEnabled(true);  // already running: not restarted
  clock.advance(250);
  EXPECT_EQ(log, QStringList{"t@1500"});
  t.setInterval(100);  // a new interval restarts it
  clock.advance(100);
  EXPECT_EQ(log, (QStringList{"t@1500", "t@1600"}));
  // A handler that stops its own timer and one that frees another timer.
  auto other = std::make_unique<ui::Timer>(nullptr, 100);
  int otherShots = 0;
  other->setOnTimer([&] { ++otherShots; });
  t.setOnTimer([&] {
    t.setEnabled(false);
    other.reset();
  });
  clock.advance(1000);
  EXPECT_FALSE(t.isRunning());
  EXPECT_EQ(otherShots, 0);  // t came first (created first), and freed it
}

TEST(TestClock, RunningTimersMoveOntoTheClockAndBack) {
  ui::Timer t(nullptr, 60 * 1000);
  int shots = 0;
  t.setOnTimer([&] { ++shots; });
  ASSERT_TRUE(t.isRunning());
  {
    TestClock clock;
    EXPECT_TRUE(t.isRunning());
    clock.advance(60 * 1000);
    EXPECT_EQ(shots, 1);
  }
  EXPECT_TRUE(t.isRunning());  // on Qt's clock again
  EXPECT_EQ(rtl::serverShiftForTests(), 0);
  const rtl::DateTime now = rtl::Now();
  EXPECT_LE(std::abs(rtl::toQDateTime(now).msecsTo(QDateTime::currentDateTime())), 60 * 1000);
}

TEST(TestClock, AWaitInsideAHandlerTakesItsTimeOnTheClock) {
  const QDateTime start(QDate(2026, 3, 1), QTime(8, 0, 0));
  TestClock clock(start);
  QStringList log;
  ui::Timer tick(nullptr, 1000);
  tick.setOnTimer([&] { log << QStringLiteral("tick@%1").arg(clock.elapsedMs()); });
  QObject reader;
  log << QStringLiteral("before");
  // A packet that comes during the wait still waits for the handler.
  QTimer::singleShot(0, &reader, [&] { sys::deliver(&reader, [&] { log << QStringLiteral("packet"); }); });
  ui::Sleep(3000);
  log << QStringLiteral("after");
  EXPECT_EQ(log, (QStringList{"before", "tick@1000", "tick@2000", "tick@3000", "after"}));
  EXPECT_EQ(clock.elapsedMs(), 3000);
  EXPECT_EQ(rtl::toQDateTime(rtl::Now()), start.addSecs(3));
  QCoreApplication::processEvents();
  EXPECT_EQ(log.last(), QStringLiteral("packet"));
  // A wait inside a timer's handler while the test moves the clock: the
  // clock never goes back, and the timers keep their moments.
  log.clear();
  ui::Timer slow(nullptr, 10000);
  slow.setOnTimer([&] {
    log << QStringLiteral("slow@%1").arg(clock.elapsedMs());
    ui::Sleep(2500);
  });
  clock.advance(10000);
  EXPECT_EQ(clock.elapsedMs(), 3000 + 10000 + 2500);
  EXPECT_TRUE(log.contains(QStringLiteral("slow@13000")));
  EXPECT_EQ(log.last(), QStringLiteral("tick@15000"));
}

TEST(TestClock, OnlyOneAtATime) {
  TestClock clock;
  EXPECT_THROW(TestClock second, std::logic_error);
  EXPECT_EQ(TestClock::current(), &clock);
}

}  // namespace
