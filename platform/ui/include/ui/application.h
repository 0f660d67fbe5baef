#pragma once
// The library's own application object: one per module (this static library is
// linked privately into each module). It owns the shared forms, creates forms
// into their global instance pointers, holds the exception handler that the
// hand-over installs, and processes pending events.
#include <QObject>
#include <QPointer>
#include <QWidget>
#include <deque>
#include <exception>
#include <functional>
#include <utility>

namespace ui {

class Application : public QObject {
  Q_OBJECT
 public:
  static Application& instance();  // of this library

  // The hidden owner window of the library's modal forms.
  void createHandle();
  QWidget* handle() const { return handle_.data(); }
  // Deletes the owner window and every form it owns (also on aboutToQuit).
  void destroyHandle();

  using ExceptionHandler = std::function<void(const std::exception_ptr&)>;
  void setOnException(ExceptionHandler h) { onException_ = std::move(h); }
  bool hasExceptionHandler() const { return bool(onException_); }
  // The handler when installed; otherwise the error is written to the log
  // (the host's own handling). EAbort is ignored. Never throws. An exception
  // raised while the handler runs (its form is up) is queued and handled after
  // it, never recursively. From another thread it is queued to the GUI thread.
  void handleException(const std::exception_ptr& e) noexcept;

  // Creates a form into its global instance pointer: the pointer is set
  // before the form's creation handler (FormCreate) runs and cleared when the
  // form is destroyed. The form is owned by the application object.
  template <class T, class... Args>
  T* CreateForm(T*& instance, Args&&... args) {
    createHandle();
    T* form = new T(handle(), std::forward<Args>(args)...);
    instance = form;
    trackInstance(form, reinterpret_cast<QObject**>(&instance));
    if constexpr (requires { form->FormCreate(); }) runGuarded([form] { form->FormCreate(); });
    return form;
  }

  // Runs f inside the event guard: EAbort is silent, anything else goes to
  // handleException. Returns false when f threw.
  bool runGuarded(const std::function<void()>& f) noexcept;

  void ProcessMessages();

 private:
  Application();
  ~Application() override;
  void trackInstance(QObject* form, QObject** instance);
  QPointer<QWidget> handle_;
  ExceptionHandler onException_;
  bool handling_ = false;
  std::deque<std::exception_ptr> pending_;
};

// Creates a form for a caller that keeps it itself (new + its creation
// handler, guarded as CreateForm does): FormCreate is virtual in the base
// forms, so it can only run once the whole object exists.
template <class T, class... Args>
T* create(Args&&... args) {
  T* form = new T(std::forward<Args>(args)...);
  if constexpr (requires { form->FormCreate(); }) Application::instance().runGuarded([form] { form->FormCreate(); });
  return form;
}

}  // namespace ui
