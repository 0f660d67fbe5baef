#include "ui/wait.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QThread>
#include <QTimer>
#include <chrono>
#include <thread>

#include "system/handlerwait.h"
#include "ui/stallmeter.h"
#include "ui/testclock.h"

namespace ui {

void Sleep(int ms) {
  if (ms <= 0) return;
  auto* app = QCoreApplication::instance();
  if (!app || QThread::currentThread() != app->thread()) {
    // A worker has no screen to serve: it just sleeps.
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    return;
  }
  sys::HandlerWait held;  // device packets wait for this handler
  if (seam::TestClock* clock = seam::TestClock::current()) {
    // The wait takes its time on the test clock, as the timers do: those
    // falling due meanwhile fire, and nothing waits for real.
    QCoreApplication::processEvents();
    clock->advance(ms);
    QCoreApplication::processEvents();
    StallMeter::waitEnded(double(ms));
    return;
  }
  QElapsedTimer clock;
  clock.start();
  QEventLoop loop;
  QTimer end;
  end.setSingleShot(true);
  end.setTimerType(Qt::PreciseTimer);
  QObject::connect(&end, &QTimer::timeout, &loop, &QEventLoop::quit);
  // Never shorter than asked: a timer may end a little early.
  for (qint64 left = ms; left > 0; left = ms - clock.elapsed()) {
    end.start(int(left));
    loop.exec();
  }
  StallMeter::waitEnded(double(clock.nsecsElapsed()) / 1e6);
}

}  // namespace ui
