// The toolkit on the screens' hot paths, with the stall meter's reading:
// Enter navigation over a screen of edits with exit handlers, and a label
// thread's synchronized calls served while a key handler waits.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QThread>
#include <QVBoxLayout>
#include <atomic>
#include <memory>

#include "ui/form.h"
#include "ui/stallmeter.h"
#include "ui/synchronize.h"
#include "ui/wait.h"
#include "qt_bench_main.h"

namespace {

// Both benchmarks read one process-wide StallMeter: main starts it once the application exists,
// each benchmark resets it just before its loop, and report copies its reading into the counters.
// Screen gives the first a column of edits to walk with Enter. The second needs no window, only a
// worker that keeps calling ui::synchronize while this thread sits in ui::Sleep.
class Screen : public ui::Form {
 public:
  explicit Screen(int edits) {
    setKeyPreview(true);
    auto* l = new QVBoxLayout(this);
    for (int i = 0; i < edits; ++i) {
      auto* e = new QLineEdit(this);
      e->setObjectName(QStringLiteral("edt%1").arg(i));
      ui::setOnExit(e, [e] { return !e->objectName().isEmpty(); });
      l->addWidget(e);
    }
  }

 protected:
  void FormKeyPress(QObject*, QChar& key) override { navigateOnEnter(key, EnterStyle::Screen); }
};

void report(benchmark::State& state) {
  const auto r = ui::StallMeter::report();
  state.counters["longest_stall_ms"] = r.longestMs;
  state.counters["waits"] = r.waits;
  state.counters["waited_ms"] = r.waitedMs;
}

void BM_EnterNavigation(benchmark::State& state) {
  Screen s(int(state.range(0)));
  s.show();
  s.activateWindow();
  QCoreApplication::processEvents();
  // Needs at least one edit, since findChild returns null when there is no edt0; the registered
  // sizes are 10 and 60.
  s.findChild<QLineEdit*>(QStringLiteral("edt0"))->setFocus();
  ui::StallMeter::reset();
  for (auto _ : state) {
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    // The target is looked up on each pass, so every Enter starts from the edit where the previous
    // one left the focus.
    QCoreApplication::sendEvent(QApplication::focusWidget(), &enter);
    QCoreApplication::processEvents();
  }
  report(state);
}
BENCHMARK(BM_EnterNavigation)->Arg(10)->Arg(60);

void BM_WaitServingLabelThread(benchmark::State& state) {
  std::atomic<bool> stop{false};
  std::atomic<int> served{0};
  std::unique_ptr<QThread> labels(QThread::create([&] {
    while (!stop.load()) ui::synchronize([&] { ++served; });
  }));
  labels->start();
  ui::StallMeter::reset();
  for (auto _ : state) ui::Sleep(20);
  // Set before the wait, or the worker's loop would never end.
  stop = true;
  ui::waitFor(labels.get());  // serves its last call
  // A QThread must have finished before it is destroyed, and the count read below is then final.
  labels->wait();
  state.counters["served_calls"] = served.load();
  report(state);
}
// 20 passes of a 20 ms sleep make about 400 ms of serving, so served_calls tells more than the
// time per pass.
BENCHMARK(BM_WaitServingLabelThread)->Iterations(20);

}  // namespace

int main(int argc, char** argv) { return ExecutaBenchmarksQt(argc, argv, [] { ui::StallMeter::start(); }); }
