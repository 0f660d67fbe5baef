#include "ui/stallmeter.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QPointer>
#include <algorithm>
#include <memory>

namespace ui {

namespace {

// The GUI thread serves its loop whenever it delivers an event or the
// dispatcher wakes or is about to sleep. The stretch between two such visits
// is a stall, unless the loop slept through it (idle).
struct Meter {
  QElapsedTimer clock;
  qint64 last = 0;
  bool sleeping = false;
  StallMeter::Report r;
  QPointer<QObject> watcher;

  void visit() {
    const qint64 t = clock.nsecsElapsed();
    if (!sleeping) r.longestMs = std::max(r.longestMs, double(t - last) / 1e6);
    ++r.stalls;
    sleeping = false;
    last = t;
  }
};

Meter& meter() {
  static Meter m;
  return m;
}

class Watcher : public QObject {
 protected:
  bool eventFilter(QObject*, QEvent*) override {
    meter().visit();
    return false;
  }
};

}  // namespace

void StallMeter::start() {
  auto& m = meter();
  auto* app = QCoreApplication::instance();
  if (!app || m.watcher) return;
  auto* d = QAbstractEventDispatcher::instance(app->thread());
  if (!d) return;
  if (!m.clock.isValid()) m.clock.start();
  // A child of the application: it goes with it (and its filter with it).
  auto* w = new Watcher;
  w->setParent(app);
  m.watcher = w;
  app->installEventFilter(w);
  QObject::connect(
      d, &QAbstractEventDispatcher::awake, w, [] { meter().visit(); }, Qt::DirectConnection);
  QObject::connect(
      d, &QAbstractEventDispatcher::aboutToBlock, w,
      [] {
        auto& m = meter();
        m.visit();
        m.sleeping = true;
      },
      Qt::DirectConnection);
  reset();
}

bool StallMeter::running() { return bool(meter().watcher); }

void StallMeter::reset() {
  auto& m = meter();
  m.r = Report{};
  if (m.clock.isValid()) m.last = m.clock.nsecsElapsed();
}

StallMeter::Report StallMeter::report() {
  auto& m = meter();
  Report r = m.r;
  // The stretch running now (the caller's own) counts too.
  if (m.watcher && !m.sleeping)
    r.longestMs = std::max(r.longestMs, double(m.clock.nsecsElapsed() - m.last) / 1e6);
  return r;
}

void StallMeter::waitEnded(double ms) {
  auto& m = meter();
  ++m.r.waits;
  m.r.waitedMs += ms;
  m.r.longestWaitMs = std::max(m.r.longestWaitMs, ms);
}

}  // namespace ui
