#pragma once
// A clock a test moves by hand. While it lives, rtl::Now() reads it, the
// server-time routine moves with it (the server and the station stay as far
// apart as they were, unless the test skews them), and every ui::Timer runs
// on it: timers fire inside advance(), each at its due moment, in order,
// never on their own. One at a time; GUI thread only.
//
//   ui::seam::TestClock clock;              // starts at the real time
//   clock.advance(2 * 60 * 1000);           // two minutes later, no waiting
#include <QDateTime>
#include <atomic>

namespace ui::seam {

class TestClock {
 public:
  // start: the clock's first moment; none: the real time now.
  explicit TestClock(const QDateTime& start = QDateTime());
  ~TestClock();
  TestClock(const TestClock&) = delete;
  TestClock& operator=(const TestClock&) = delete;

  static TestClock* current();  // the clock in use, or null

  // Moves the clock ms ahead, firing every timer that falls due on the way
  // (a periodic timer as often as it falls due); returns the shots fired.
  int advance(qint64 ms);
  QDateTime now() const;
  qint64 elapsedMs() const { return elapsed_.load(); }
  // The server's clock ms ahead of the station's (behind when negative).
  void setServerSkew(qint64 ms);

 private:
  void updateServerShift();
  QDateTime start_;
  QDateTime realStart_;
  std::atomic<qint64> elapsed_{0};
  qint64 skew_ = 0;
};

}  // namespace ui::seam
