#pragma once
// A timer as the screens use it: Enabled/Interval/OnTimer. Enabling a running
// timer does not restart it; changing the interval of a running timer does.
// OnTimer runs guarded.
#include <QObject>
#include <QTimer>
#include <functional>

namespace ui {

class Timer : public QObject {
  Q_OBJECT
 public:
  explicit Timer(QObject* owner = nullptr, int intervalMs = 1000);
  bool Enabled() const { return enabled_; }
  void setEnabled(bool on);
  int Interval() const { return interval_; }
  void setInterval(int ms);
  void setOnTimer(std::function<void()> h) { onTimer_ = std::move(h); update(); }
  bool isRunning() const { return timer_.isActive(); }

 Q_SIGNALS:
  void fired();

 private:
  void update();
  QTimer timer_;
  bool enabled_ = true;
  int interval_;
  std::function<void()> onTimer_;
};

}  // namespace ui
