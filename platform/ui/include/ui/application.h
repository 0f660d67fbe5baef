#pragma once
// The library's own application object: one per module (this static library is
// linked privately into each module). It owns the shared forms, creates forms
// into their global instance pointers, holds the exception handler that the
// hand-over installs, and processes pending events.
#include <QObject>
#include <QPointer>
#include <QWidget>

class QEvent;
#include <deque>
#include <exception>
#include <functional>
#include <utility>
#include <vector>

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
  // What every guarded handler of this library runs inside (the library's
  // bound and notice for the database's waits): scope calls its argument
  // once, inside the guard. Empty: the handler runs alone.
  using HandlerScope = std::function<void(const std::function<void()>&)>;
  void setHandlerScope(HandlerScope scope) { handlerScope_ = std::move(scope); }

  // Serves pending events, the frees of released forms among them.
  void ProcessMessages();

  // Frees the form from the event loop (the next ProcessMessages or the loop
  // itself), as forms released with Release.
  void release(QObject* form);

  // The windows of this library (its forms and its owner window), as
  // opposed to the other module's and the host's.
  void addOwnWindow(QWidget* w);
  bool ownsWindow(const QWidget* w) const;

  // The library's idle and message hooks, each living as long as its owner.
  // Idle: called when the event loop runs out of events while a window of
  //   this library is the active one.
  // Message: sees key presses, mouse presses and posted user messages (and
  //   any other event) meant for this library's windows, before they arrive;
  //   handled = true swallows the event.
  using IdleHandler = std::function<void()>;
  using MessageHandler = std::function<void(QObject* receiver, QEvent* event, bool& handled)>;
  void addIdleHandler(QObject* owner, IdleHandler h);
  void addMessageHandler(QObject* owner, MessageHandler h);
  void removeHandlers(QObject* owner);
  int idleHandlerCount() const { return int(idle_.size()); }
  int messageHandlerCount() const { return int(messages_.size()); }
  // Runs the idle handlers once, as the event loop would.
  void runIdle();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  Application();
  ~Application() override;
  void trackInstance(QObject* form, QObject** instance);
  void freeReleased();
  void watchOwner(QObject* owner);
  void updateHooks();
  template <class H>
  struct Hook {
    QPointer<QObject> owner;
    H handler;
  };
  std::vector<Hook<IdleHandler>> idle_;
  std::vector<Hook<MessageHandler>> messages_;
  std::vector<QPointer<QObject>> released_;
  bool releasePosted_ = false;
  std::vector<QPointer<QWidget>> own_;
  QMetaObject::Connection idleConn_;
  bool filtering_ = false;
  QEvent* lastEvent_ = nullptr;
  QPointer<QObject> lastReceiver_;
  QPointer<QWidget> handle_;
  ExceptionHandler onException_;
  HandlerScope handlerScope_;
  bool handling_ = false;
  std::deque<std::exception_ptr> pending_;
};

// Creates a form for a caller that keeps it itself (new + its creation
// handler, guarded as CreateForm does): FormCreate is virtual in the base
// forms, so it can only run once the whole object exists.
template <class T, class... Args>
T* create(Args&&... args) {
  T* form = new T(std::forward<Args>(args)...);
  if constexpr (requires { form->FormCreate(); })
    Application::instance().runGuarded([form] { form->FormCreate(); });
  return form;
}

}  // namespace ui
