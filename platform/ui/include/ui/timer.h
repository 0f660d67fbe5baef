#pragma once
// A timer as the screens use it: Enabled/Interval/OnTimer. Enabling a running
// timer does not restart it; changing the interval of a running timer does.
// OnTimer runs guarded. While a ui::seam::TestClock lives, every Timer runs
// on that clock instead of Qt's (it fires only when the test moves it).
#include <QObject>
#include <QTimer>
#include <functional>

namespace ui {

namespace seam {
class TestClock;
}

class Timer : public QObject {
  Q_OBJECT
 public:
  explicit Timer(QObject* owner = nullptr, int intervalMs = 1000);
  ~Timer() override;
  bool Enabled() const { return enabled_; }
  void setEnabled(bool on);
  int Interval() const { return interval_; }
  void setInterval(int ms);
  void setOnTimer(std::function<void()> h) {
    onTimer_ = std::move(h);
    update();
  }
  bool isRunning() const;

 Q_SIGNALS:
  void fired();

 private:
  friend class seam::TestClock;
  void update();
  void fire();
  // Moves a running timer between Qt's clock and the test clock (due: ms
  // on the test clock, -1 when it is not running there).
  void toTestClock(qint64 nowMs);
  void toRealClock();
  QTimer timer_;
  bool enabled_ = true;
  int interval_;
  qint64 due_ = -1;
  std::function<void()> onTimer_;
};

}  // namespace ui
