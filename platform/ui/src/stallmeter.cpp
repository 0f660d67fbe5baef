#include "ui/stallmeter.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QMetaObject>
#include <QThread>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <thread>

namespace ui {

namespace {

// A watcher thread posts a beat to the GUI thread whenever the previous one
// was served; how long a beat waited is how long the GUI thread went without
// serving its event loop (to about a millisecond).
struct Meter {
  QElapsedTimer clock;
  std::unique_ptr<QObject> beat;  // lives on the GUI thread
  std::thread watcher;
  std::atomic<bool> stop{false};
  std::atomic<bool> outstanding{false};
  std::atomic<qint64> postedAt{0};
  std::mutex m;
  StallMeter::Report r;

  qint64 now() const { return clock.nsecsElapsed(); }

  void served() {
    const double ms = double(now() - postedAt.load()) / 1e6;
    {
      std::lock_guard l(m);
      r.longestMs = std::max(r.longestMs, ms);
      ++r.stalls;
    }
    outstanding = false;
  }

  void watch() {
    while (!stop.load()) {
      if (!outstanding.load()) {
        outstanding = true;
        postedAt = now();
        QMetaObject::invokeMethod(beat.get(), [this] { served(); }, Qt::QueuedConnection);
      }
      std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
  }

  void halt() {
    stop = true;
    if (watcher.joinable()) watcher.join();
    beat.reset();
  }
};

Meter& meter() {
  static Meter m;
  return m;
}

// Before the application goes: the watcher posts to it.
void haltAtExit() { meter().halt(); }

}  // namespace

void StallMeter::start() {
  auto& m = meter();
  auto* app = QCoreApplication::instance();
  if (!app || m.watcher.joinable()) return;
  if (!m.clock.isValid()) m.clock.start();
  m.beat = std::make_unique<QObject>();
  m.beat->moveToThread(app->thread());
  m.stop = false;
  m.outstanding = false;
  reset();
  qAddPostRoutine(haltAtExit);
  m.watcher = std::thread([&m] { m.watch(); });
}

bool StallMeter::running() { return meter().watcher.joinable(); }

void StallMeter::reset() {
  auto& m = meter();
  std::lock_guard l(m.m);
  m.r = Report{};
}

StallMeter::Report StallMeter::report() {
  auto& m = meter();
  std::lock_guard l(m.m);
  Report r = m.r;
  if (m.outstanding.load() && m.clock.isValid()) {
    // A beat waiting now counts too.
    r.longestMs = std::max(r.longestMs, double(m.now() - m.postedAt.load()) / 1e6);
  }
  return r;
}

void StallMeter::waitEnded(double ms) {
  auto& m = meter();
  std::lock_guard l(m.m);
  ++m.r.waits;
  m.r.waitedMs += ms;
  m.r.longestWaitMs = std::max(m.r.longestWaitMs, ms);
}

}  // namespace ui
