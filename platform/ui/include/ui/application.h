#pragma once
// The library's own application object: one per module (this static library is
// linked privately into each module). It owns the shared forms, creates forms
// into their global instance pointers, holds the exception handler that the
// hand-over installs, and processes pending events.
#include <QObject>
#include <QPointer>
#include <QWidget>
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

  using ExceptionHandler = std::function<void(const std::exception_ptr&)>;
  void setOnException(ExceptionHandler h) { onException_ = std::move(h); }
  bool hasExceptionHandler() const { return bool(onException_); }
  // The handler when installed; otherwise the error is written to the log
  // (the host's own handling). EAbort is ignored. Never throws.
  void handleException(const std::exception_ptr& e);

  // Creates a form into its global instance pointer: the pointer is set
  // before the form's creation handler (FormCreate) runs and cleared when the
  // form is destroyed. The form is owned by the application object.
  template <class T, class... Args>
  T* CreateForm(T*& instance, Args&&... args) {
    T* form = new T(handle(), std::forward<Args>(args)...);
    instance = form;
    trackInstance(form, reinterpret_cast<QObject**>(&instance));
    if constexpr (requires { form->FormCreate(); }) runGuarded([form] { form->FormCreate(); });
    return form;
  }

  // Runs f inside the event guard: EAbort is silent, anything else goes to
  // handleException. Returns false when f threw.
  bool runGuarded(const std::function<void()>& f);

  void ProcessMessages();

 private:
  Application() = default;
  void trackInstance(QObject* form, QObject** instance);
  QPointer<QWidget> handle_;
  ExceptionHandler onException_;
};

}  // namespace ui
