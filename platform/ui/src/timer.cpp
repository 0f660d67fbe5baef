#include "ui/timer.h"

#include <QCoreApplication>
#include <QList>
#include <algorithm>
#include <stdexcept>

#include "rtl/datetime.h"
#include "ui/guard.h"
#include "ui/testclock.h"

namespace ui {

namespace {
// Every live Timer, in creation order (the GUI thread's only): the test
// clock fires the ones due at the same moment in this order.
QList<Timer*>& liveTimers() {
  static QList<Timer*> timers;
  return timers;
}
}  // namespace

Timer::Timer(QObject* owner, int intervalMs) : QObject(owner), timer_(this), interval_(intervalMs) {
  liveTimers().append(this);
  ui::on(&timer_, &QTimer::timeout, this, [this] { fire(); });
}

Timer::~Timer() { liveTimers().removeOne(this); }

void Timer::fire() {
  Q_EMIT fired();
  if (onTimer_) {
    auto h = onTimer_;  // the handler may replace itself
    h();
  }
}

bool Timer::isRunning() const { return seam::TestClock::current() ? due_ >= 0 : timer_.isActive(); }

void Timer::setEnabled(bool on) {
  if (on == enabled_ && (!on || isRunning())) return;
  enabled_ = on;
  update();
}

void Timer::setInterval(int ms) {
  if (ms == interval_) return;
  interval_ = ms;
  timer_.stop();
  due_ = -1;
  update();
}

void Timer::update() {
  const bool run = enabled_ && interval_ > 0;
  if (const seam::TestClock* clock = seam::TestClock::current()) {
    if (!run)
      due_ = -1;
    else if (due_ < 0)
      due_ = clock->elapsedMs() + interval_;
    return;
  }
  if (!run) {
    timer_.stop();
    return;
  }
  if (!timer_.isActive()) timer_.start(interval_);
}

void Timer::toTestClock(qint64 nowMs) {
  if (!timer_.isActive()) return;
  const int left = timer_.remainingTime();
  timer_.stop();
  due_ = nowMs + ((left < 0 || left > interval_) ? interval_ : left);  // coarse timers may report more
}

void Timer::toRealClock() {
  if (due_ < 0) return;
  due_ = -1;
  timer_.start(interval_);  // a full interval again from now
}

namespace seam {

namespace {
TestClock* installed = nullptr;
}

TestClock::TestClock(const QDateTime& start) : start_(start), realStart_(QDateTime::currentDateTime()) {
  if (!start_.isValid()) start_ = realStart_;
  if (installed) throw std::logic_error("a test clock is already running");
  installed = this;
  rtl::setClockForTests([this] { return rtl::fromQDateTime(start_.addMSecs(elapsed_.load())); });
  updateServerShift();
  for (Timer* t : std::as_const(liveTimers())) t->toTestClock(0);
}

TestClock::~TestClock() {
  installed = nullptr;
  for (Timer* t : std::as_const(liveTimers())) t->toRealClock();
  rtl::setClockForTests({});
  rtl::setServerShiftForTests(0);
}

TestClock* TestClock::current() { return installed; }

QDateTime TestClock::now() const { return start_.addMSecs(elapsed_.load()); }

void TestClock::setServerSkew(qint64 ms) {
  skew_ = ms;
  updateServerShift();
}

void TestClock::updateServerShift() {
  rtl::setServerShiftForTests(realStart_.msecsTo(start_) + elapsed_.load() + skew_);
}

int TestClock::advance(qint64 ms) {
  const qint64 target = elapsed_.load() + (ms < 0 ? 0 : ms);
  int fired = 0;
  for (;;) {
    // The first timer due by the target (creation order among equals); the
    // list is read again after each shot, since handlers create and free timers.
    Timer* next = nullptr;
    for (Timer* t : std::as_const(liveTimers()))
      if (t->due_ >= 0 && t->due_ <= target && (!next || t->due_ < next->due_)) next = t;
    if (!next) break;
    // A handler that waits (ui::Sleep) moves the clock itself: never back.
    elapsed_ = std::max(elapsed_.load(), next->due_);
    updateServerShift();
    next->due_ += next->interval_;
    ui::guard([next] { next->fire(); });
    ++fired;
    // What the shot posted (queued calls) runs before the next moment, as
    // the event loop would run it.
    QCoreApplication::sendPostedEvents();
  }
  elapsed_ = std::max(elapsed_.load(), target);
  updateServerShift();
  return fired;
}

}  // namespace seam

}  // namespace ui
