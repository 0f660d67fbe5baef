#include "ui/application.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>
#include <QtGlobal>

#include "rtl/exceptions.h"

namespace ui {

namespace {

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
  while (current) {
    try {
      if (onException_)
        onException_(current);
      else
        qWarning("%s", qUtf8Printable(describe(current)));
    } catch (...) {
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

bool Application::runGuarded(const std::function<void()>& f) noexcept {
  try {
    if (f) f();
    return true;
  } catch (const rtl::EAbort&) {
    return false;
  } catch (...) {
    handleException(std::current_exception());
    return false;
  }
}

void Application::ProcessMessages() { QCoreApplication::processEvents(QEventLoop::AllEvents); }

void Application::trackInstance(QObject* form, QObject** instance) {
  // Only clears the pointer while it still names this form.
  connect(form, &QObject::destroyed, this, [form, instance] {
    if (*instance == form) *instance = nullptr;
  });
}

}  // namespace ui
