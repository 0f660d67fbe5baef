#include "ui/synchronize.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <future>
#include <memory>
#include <mutex>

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
  QMetaObject::invokeMethod(
      &Application::instance(), [] { checkSynchronize(); }, Qt::QueuedConnection);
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

void waitFor(QThread* thread) {
  waitFor([thread] { return !thread || thread->isFinished(); });
}

void wakeWaiters() {
  {
    std::lock_guard l(queue().m);
    ++queue().wakes;
  }
  queue().cv.notify_all();
}

}  // namespace ui
