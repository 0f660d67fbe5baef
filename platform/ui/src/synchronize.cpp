#include "ui/synchronize.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QMetaObject>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <future>
#include <memory>
#include <mutex>
#include <vector>

#include "system/handlerwait.h"
#include "ui/application.h"

namespace ui {

namespace {

struct Job {
  std::function<void()> f;
  std::promise<void> done;
};

struct Queue {
  std::mutex m;
  std::condition_variable cv;
  std::deque<std::shared_ptr<Job>> jobs;
  unsigned wakes = 0;
};

Queue& queue() {
  static Queue q;
  return q;
}

bool onGuiThread() {
  auto* app = QCoreApplication::instance();
  return !app || QThread::currentThread() == app->thread();
}

// The waitFor loops running on the GUI thread, innermost last.
struct Waiter {
  const std::function<bool()>* finished;
  QEventLoop* loop;
};

std::vector<Waiter*>& waiters() {
  static std::vector<Waiter*> w;
  return w;
}

// Ends the waits whose condition holds now. GUI thread.
void checkWaiters() {
  for (Waiter* w : std::vector<Waiter*>(waiters()))
    if ((*w->finished)()) w->loop->quit();
}

void postCheck() {
  if (!QCoreApplication::instance()) return;
  QMetaObject::invokeMethod(
      &Application::instance(),
      [] {
        checkSynchronize();
        checkWaiters();
      },
      Qt::QueuedConnection);
}

// Without an event loop to run (no application, or not the GUI thread):
// serves the calls, blocking in between.
void blockingWait(const std::function<bool()>& finished) {
  auto& q = queue();
  for (;;) {
    checkSynchronize();
    if (finished()) return;
    std::unique_lock l(q.m);
    const unsigned seen = q.wakes;
    if (!q.jobs.empty()) continue;
    q.cv.wait_for(l, std::chrono::milliseconds(20), [&] { return q.wakes != seen || !q.jobs.empty(); });
  }
}

}  // namespace

void synchronize(const std::function<void()>& f) {
  if (onGuiThread()) {
    f();
    return;
  }
  auto job = std::make_shared<Job>();
  job->f = f;
  auto result = job->done.get_future();
  {
    auto& q = queue();
    std::lock_guard l(q.m);
    q.jobs.push_back(job);
    ++q.wakes;
  }
  queue().cv.notify_all();
  // The GUI thread's event loop serves it too (no waitFor running). Posted
  // to the library's application object: a call still queued when the
  // library goes is dropped with it instead of running unloaded code.
  postCheck();
  result.get();  // rethrows the function's exception here
}

bool synchronize(const QPointer<QObject>& form, const std::function<void()>& f) {
  bool ran = false;
  synchronize([&] {
    if (!form) return;
    ran = true;
    f();
  });
  return ran;
}

bool checkSynchronize() {
  bool ran = false;
  for (;;) {
    std::shared_ptr<Job> job;
    {
      auto& q = queue();
      std::lock_guard l(q.m);
      if (q.jobs.empty()) break;
      job = q.jobs.front();
      q.jobs.pop_front();
    }
    ran = true;
    try {
      job->f();
      job->done.set_value();
    } catch (...) {
      job->done.set_exception(std::current_exception());
    }
  }
  return ran;
}

void waitFor(const std::function<bool()>& finished) {
  checkSynchronize();
  if (finished()) return;
  if (!QCoreApplication::instance() || !onGuiThread()) {
    blockingWait(finished);
    return;
  }
  // On the event loop, never blocking it: the screen paints and its timers
  // run while the calls are served. The operator's keys and clicks wait for
  // the end of the wait, and device packets for the end of this handler.
  sys::HandlerWait held;
  QEventLoop loop;
  Waiter self{&finished, &loop};
  waiters().push_back(&self);
  QTimer poll;
  poll.setInterval(20);
  QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
    // Served here too: a call posted while the loop does not take posted
    // events (a wait inside a posted call) is not left waiting.
    checkSynchronize();
    if (finished()) loop.quit();
  });
  poll.start();
  try {
    while (!finished()) loop.exec(QEventLoop::ExcludeUserInputEvents);
  } catch (...) {
    std::erase(waiters(), &self);
    throw;
  }
  std::erase(waiters(), &self);
}

void waitFor(QThread* thread) {
  waitFor([thread] { return !thread || thread->isFinished(); });
}

void wakeWaiters() {
  {
    std::lock_guard l(queue().m);
    ++queue().wakes;
  }
  queue().cv.notify_all();
  postCheck();
}

}  // namespace ui
