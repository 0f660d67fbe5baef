/*
 * Runs the handlers of the screens under guard and serves as the GUI thread's one meeting point
 * for failures, late deletions and event hooks. An exception caught by runGuarded goes to
 * handleException, which moves it to the GUI thread and passes it to onException_, one at a time.
 * Idle and message handlers run through runGuarded too, and just for windows that ownsWindow
 * accepts. Forms given to release are deleted from a queued call, once the handler that released
 * them has returned to the event loop.
 */
#include "ui/application.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>
#include <QtGlobal>

#include "rtl/exceptions.h"

namespace ui {

namespace {

// An exception_ptr shows its type only when rethrown. It must not be null here, so handleException
// tests that first.
bool isAbort(const std::exception_ptr& e) {
  try {
    std::rethrow_exception(e);
  } catch (const rtl::EAbort&) {
    return true;
  } catch (...) {
    return false;
  }
}

QString describe(const std::exception_ptr& e) { return rtl::exceptionMessage(e); }

bool onGuiThread() {
  auto* app = QCoreApplication::instance();
  return app && QThread::currentThread() == app->thread();
}

}  // namespace

Application& Application::instance() {
  static Application app;
  return app;
}

Application::Application() {
  // Made on first use, maybe by a worker thread: it serves the GUI thread
  // (posted calls, the objects it owns).
  if (auto* app = QCoreApplication::instance(); app && app->thread() != thread()) moveToThread(app->thread());
}

Application::~Application() = default;

// The widget must be gone before the application object is, hence the deletion at aboutToQuit. A
// second call keeps the existing widget.
void Application::createHandle() {
  if (handle_) return;
  auto* w = new QWidget(nullptr);
  w->setObjectName(QStringLiteral("Application"));
  w->setAttribute(Qt::WA_DontShowOnScreen);
  handle_ = w;
  if (auto* app = QCoreApplication::instance())
    connect(app, &QCoreApplication::aboutToQuit, this, &Application::destroyHandle);
}

void Application::destroyHandle() {
  delete handle_.data();
  handle_.clear();
}

void Application::handleException(const std::exception_ptr& e) noexcept {
  if (!e || isAbort(e)) return;
  if (!onGuiThread()) {
    // The handler shows forms: it only ever runs on the GUI thread.
    if (QCoreApplication::instance()) {
      // The lambda holds its own copy of e, which keeps the exception alive until the GUI thread
      // takes it.
      QMetaObject::invokeMethod(
          this, [this, e] { handleException(e); }, Qt::QueuedConnection);
      return;
    }
    qWarning("%s", qUtf8Printable(describe(e)));
    return;
  }
  if (handling_) {
    // Raised while the handler's own form is up: handled after it, in order.
    pending_.push_back(e);
    return;
  }
  handling_ = true;
  std::exception_ptr current = e;
  // Serves the first exception, then those queued meanwhile: if B and C arrive while A's form is
  // open, the order is A, B, C. A loop instead of recursion keeps one handler form up at a time.
  while (current) {
    try {
      if (onException_)
        onException_(current);
      else
        qWarning("%s", qUtf8Printable(describe(current)));
    } catch (...) {
      // Describing the failure can throw as well, and anything leaving a noexcept function would
      // end the program.
      try {
        qWarning("Exception handler failed: %s", qUtf8Printable(describe(std::current_exception())));
      } catch (...) {
      }
    }
    current = nullptr;
    while (!pending_.empty() && !current) {
      current = pending_.front();
      pending_.pop_front();
      if (isAbort(current)) current = nullptr;
    }
  }
  handling_ = false;
}

// True means f ran to its end or was empty. False means it threw: an EAbort is dropped silently,
// anything else has gone to handleException, which off the GUI thread has merely queued it by
// then.
bool Application::runGuarded(const std::function<void()>& f) noexcept {
  try {
    if (f && handlerScope_)
      handlerScope_(f);
    else if (f)
      f();
    return true;
  } catch (const rtl::EAbort&) {
    return false;
  } catch (...) {
    handleException(std::current_exception());
    return false;
  }
}

void Application::ProcessMessages() { QCoreApplication::processEvents(QEventLoop::AllEvents); }

void Application::release(QObject* form) {
  if (!form) return;
  released_.emplace_back(form);
  // One queued call frees all the forms released before it runs, so further ones just join the
  // list.
  if (releasePosted_) return;
  releasePosted_ = true;
  QMetaObject::invokeMethod(
      this, [this] { freeReleased(); }, Qt::QueuedConnection);
}

void Application::freeReleased() {
  // The flag is cleared and the list moved away before deleting, because a form's destructor may
  // release another form: that one then posts a new call and leaves this loop's list alone.
  releasePosted_ = false;
  auto forms = std::move(released_);
  released_.clear();
  for (auto& f : forms) delete f.data();
}

void Application::addOwnWindow(QWidget* w) {
  if (!w) return;
  std::erase_if(own_, [](const QPointer<QWidget>& p) { return !p; });
  own_.emplace_back(w);
}

bool Application::ownsWindow(const QWidget* w) const {
  if (!w) return false;
  const QWidget* top = w->window();
  if (top == handle_.data()) return true;
  for (const auto& p : own_)
    if (p.data() == top) return true;
  return false;
}

// Call this before adding the handler: an owner already listed counts as connected, so the reverse
// order would leave it without its cleanup.
void Application::watchOwner(QObject* owner) {
  // One connection per owner: its hooks go when it goes.
  for (const auto& h : idle_)
    if (h.owner == owner) return;
  for (const auto& h : messages_)
    if (h.owner == owner) return;
  connect(owner, &QObject::destroyed, this, [this, owner] { removeHandlers(owner); });
}

void Application::addIdleHandler(QObject* owner, IdleHandler h) {
  if (!owner || !h) return;
  watchOwner(owner);
  idle_.push_back({owner, std::move(h)});
  updateHooks();
}

void Application::addMessageHandler(QObject* owner, MessageHandler h) {
  if (!owner || !h) return;
  watchOwner(owner);
  messages_.push_back({owner, std::move(h)});
  updateHooks();
}

void Application::removeHandlers(QObject* owner) {
  // Entries whose owner already reads null go too, as happens when this runs from the owner's
  // destroyed signal.
  std::erase_if(idle_, [owner](const auto& h) { return !h.owner || h.owner == owner; });
  std::erase_if(messages_, [owner](const auto& h) { return !h.owner || h.owner == owner; });
  disconnect(owner, &QObject::destroyed, this, nullptr);
  updateHooks();
}

void Application::runIdle() {
  auto handlers = idle_;  // a handler may add or remove hooks
  for (auto& h : handlers)
    if (h.owner) runGuarded(h.handler);
}

// The idle connection and the application-wide filter exist only while there are handlers for
// them, so call this after every change of either list.
void Application::updateHooks() {
  auto* app = QCoreApplication::instance();
  if (!app) return;
  if (!idle_.empty() && !idleConn_) {
    if (auto* d = QAbstractEventDispatcher::instance(app->thread()))
      idleConn_ = connect(d, &QAbstractEventDispatcher::aboutToBlock, this, [this] {
        // Idle while one of this library's windows is in front, as its own
        // loop would see it; the other module's and the host's idle is not ours.
        QWidget* active = QApplication::activeModalWidget();
        if (!active) active = QApplication::activeWindow();
        if (ownsWindow(active)) runIdle();
      });
  } else if (idle_.empty() && idleConn_) {
    disconnect(idleConn_);
    idleConn_ = {};
  }
  if (!messages_.empty() && !filtering_) {
    app->installEventFilter(this);
    filtering_ = true;
  } else if (messages_.empty() && filtering_) {
    app->removeEventFilter(this);
    filtering_ = false;
  }
}

bool Application::eventFilter(QObject* watched, QEvent* event) {
  if (messages_.empty()) return false;
  auto* w = qobject_cast<QWidget*>(watched);
  if (!w || !ownsWindow(w)) return false;
  // A key or click a control ignored travels up to its parents as the same
  // event: seen once.
  switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel: {
      auto* last = qobject_cast<QWidget*>(lastReceiver_.data());
      if (event == lastEvent_ && last && w != last && w->isAncestorOf(last)) return false;
      // Set only for events let through, so lastReceiver_ stays the innermost widget. A key
      // ignored by an edit and then by its panel is still recognised when it reaches the form,
      // since the form is an ancestor of the edit as well.
      lastEvent_ = event;
      lastReceiver_ = watched;
      break;
    }
    default:
      break;
  }
  bool handled = false;
  auto handlers = messages_;
  for (auto& h : handlers) {
    if (!h.owner) continue;
    runGuarded([&] { h.handler(watched, event, handled); });
    if (handled) break;
  }
  return handled;
}

// The variable behind instance is written when the form dies, so it must outlive the form.
void Application::trackInstance(QObject* form, QObject** instance) {
  // Only clears the pointer while it still names this form.
  connect(form, &QObject::destroyed, this, [form, instance] {
    if (*instance == form) *instance = nullptr;
  });
}

}  // namespace ui
