#include "system/handlerwait.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QPointer>
#include <QtGlobal>
#include <deque>
#include <exception>

namespace sys {

namespace {

struct Held {
  QPointer<QObject> context;
  std::function<void()> f;
};

struct State {
  int waiting = 0;
  bool flushPosted = false;
  std::deque<Held> held;
};

State& state() {
  static State s;
  return s;
}

// Posted calls go to an object of this library: a call still queued when
// the library goes is dropped with it.
QObject& poster() {
  static QObject o;
  return o;
}

void flush();

void postFlush() {
  auto& s = state();
  if (s.flushPosted || s.held.empty() || !QCoreApplication::instance()) return;
  s.flushPosted = true;
  QMetaObject::invokeMethod(
      &poster(), [] { flush(); }, Qt::QueuedConnection);
}

void flush() {
  auto& s = state();
  s.flushPosted = false;
  // A held event that waits itself stops the flush; the end of its wait
  // posts the next one.
  while (s.waiting == 0 && !s.held.empty()) {
    Held h = std::move(s.held.front());
    s.held.pop_front();
    if (!h.context || !h.f) continue;
    try {
      h.f();
    } catch (const std::exception& e) {
      qWarning("device event failed: %s", e.what());
    } catch (...) {
      qWarning("device event failed");
    }
  }
}

}  // namespace

HandlerWait::HandlerWait() { ++state().waiting; }

HandlerWait::~HandlerWait() {
  if (--state().waiting == 0) postFlush();
}

bool handlerWaiting() { return state().waiting > 0; }

int heldBack() { return int(state().held.size()); }

void deliver(QObject* context, std::function<void()> f) {
  auto& s = state();
  if (s.waiting == 0 && s.held.empty()) {
    f();
    return;
  }
  s.held.push_back({QPointer<QObject>(context), std::move(f)});
  if (s.waiting == 0) postFlush();
}

}  // namespace sys
