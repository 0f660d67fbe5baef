#include "ui/timer.h"

#include "ui/guard.h"

namespace ui {

Timer::Timer(QObject* owner, int intervalMs) : QObject(owner), timer_(this), interval_(intervalMs) {
  ui::on(&timer_, &QTimer::timeout, this, [this] {
    Q_EMIT fired();
    if (onTimer_) {
      auto h = onTimer_;  // the handler may replace itself
      h();
    }
  });
}

void Timer::setEnabled(bool on) {
  if (on == enabled_ && (!on || timer_.isActive())) return;
  enabled_ = on;
  update();
}

void Timer::setInterval(int ms) {
  if (ms == interval_) return;
  interval_ = ms;
  if (timer_.isActive()) timer_.stop();
  update();
}

void Timer::update() {
  const bool run = enabled_ && interval_ > 0;
  if (!run) {
    timer_.stop();
    return;
  }
  if (!timer_.isActive()) timer_.start(interval_);
}

}  // namespace ui
