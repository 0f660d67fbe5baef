#pragma once
// The forms of the toolkit: a QDialog with the behaviours the screens rely on
// and Qt lacks: key preview, a function-key map, Enter moving to the next
// control, exit handlers that can keep the focus, modal results and guarded
// show/close handlers.
#include <QDialog>
#include <QKeySequence>
#include <QMargins>
#include <QPointer>
#include <QRect>
#include <QString>
#include <functional>
#include <optional>
#include <vector>

#include "ui/guard.h"

class QAbstractButton;
class QKeyEvent;
class QEventLoop;

namespace ui {

// Modal results (the values of the standard dialogs).
enum ModalResult : int {
  mrNone = 0,
  mrOk = 1,
  mrCancel = 2,
  mrAbort = 3,
  mrRetry = 4,
  mrIgnore = 5,
  mrYes = 6,
  mrNo = 7,
};

// Keys bound to actions; the first entry whose key and exact modifiers match,
// and whose condition holds, wins (a key may have several rows, each with its
// condition). No row acting leaves the key to the controls.
class KeyMap {
 public:
  using Condition = std::function<bool()>;
  void add(int key, Qt::KeyboardModifiers modifiers, std::function<void()> action);
  void add(int key, std::function<void()> action) { add(key, Qt::NoModifier, std::move(action)); }
  void add(int key, Qt::KeyboardModifiers modifiers, Condition when, std::function<void()> action);
  // Runs the matching action (guarded by the caller); false when none matches.
  bool dispatch(int key, Qt::KeyboardModifiers modifiers) const;
  bool matches(int key, Qt::KeyboardModifiers modifiers) const;
  void clear() { entries_.clear(); }

 private:
  struct Entry {
    int key;
    Qt::KeyboardModifiers modifiers;
    Condition when;
    std::function<void()> action;
  };
  const Entry* find(int key, Qt::KeyboardModifiers modifiers) const;
  std::vector<Entry> entries_;
};

// Exit handler of a control: runs when the focus leaves it (or the form's
// active control is cleared). Returning false, or throwing, keeps the focus in
// the control.
using ExitHandler = std::function<bool()>;
void setOnExit(QWidget* control, ExitHandler handler);  // empty handler removes it
bool hasOnExit(const QWidget* control);
// Runs the control's exit handler now: true when the focus may leave. An
// exception of the handler reaches the caller.
bool runOnExit(QWidget* control);

// Enter handler of a control: runs when the focus arrives in it, or in any
// control inside it (a group), from outside. Runs guarded.
using EnterHandler = std::function<void()>;
void setOnEnter(QWidget* control, EnterHandler handler);  // empty handler removes it

// Key handlers of one control, after the form's key preview: key down (set
// key to 0 to swallow it) and key press (set key to a null character to
// swallow it, or change it). Run guarded, only on forms of this library.
using KeyDownHandler = std::function<void(int& key, Qt::KeyboardModifiers shift)>;
using KeyPressHandler = std::function<void(QChar& key)>;
void setOnKeyDown(QWidget* control, KeyDownHandler handler);
void setOnKeyPress(QWidget* control, KeyPressHandler handler);

// Buttons that keys click: Enter clicks the form's Default button (and a
// focused push button clicks itself) before the key handlers; Esc, when no
// handler took it, clicks the Cancel button. Push buttons are never default
// by themselves.
void setDefault(QAbstractButton* button, bool on = true);
void setCancel(QAbstractButton* button, bool on = true);
bool isDefault(const QAbstractButton* button);
bool isCancel(const QAbstractButton* button);

// Multi-line text controls: Enter makes a new line there.
bool isMultiLine(const QWidget* w);

class DBGrid;

// What a form does to itself when it shows (after its show handler), for
// the windows that are not forms: captions' "&" become accelerators of the
// control that follows; the window grows to what its layout needs at its
// width and stays within its screen.
void giveMnemonicsBuddies(QWidget* window);
void fitToContents(QWidget* window);
// The window the operator is at: the active one, else the latest form of
// this library that was active and is still shown (a question just
// answered leaves none active for a while); never `except`.
QWidget* windowInUse(const QWidget* except = nullptr);
// The frame a window manager puts around a window with a title bar: what the
// window system reports once it is mapped, and before that (or when it
// reports less) at least a title bar and thin borders.
QMargins windowFrame(const QWidget* window);
// The window with its frame, where it is or would be.
QRect frameRect(const QWidget* window);
// Places the window, with its frame, in the middle of its screen's free area.
void centreOnScreen(QWidget* window);

class Form : public QDialog {
  Q_OBJECT
 public:
  explicit Form(QWidget* owner = nullptr);
  ~Form() override;

  // Where the form opens: where the window system puts it (over its owner),
  // or in the middle of the screen.
  enum class Position { Default, ScreenCenter };
  Position position() const { return position_; }
  void setPosition(Position p) { position_ = p; }
  // Caption of the window.
  QString Caption() const { return windowTitle(); }
  void setCaption(const QString& c) { setWindowTitle(c); }

  // The form sees every key before the focused control.
  bool KeyPreview() const { return keyPreview_; }
  void setKeyPreview(bool on) { keyPreview_ = on; }
  // Shortcuts of the form (menu items, function keys): tried before the key
  // preview handlers, whatever KeyPreview says.
  KeyMap& keys() { return keys_; }

  // Modal use: exec() with the toolkit's test seam; returns the modal result.
  // A form already in its modal loop raises an error instead.
  int ShowModal();
  int ModalResult() const { return modalResult_; }
  // Sets the result; a form in its modal loop ends it: its close query runs
  // first (a veto keeps it up with no result), then its close handler.
  void setModalResult(int r);
  bool inModalLoop() const { return inModal_; }
  // Closes the form: a modal form ends its loop with mrCancel. Either way the
  // close query may veto and the close handler runs.
  void Close();
  // Frees the form from the event loop: the next ProcessMessages or the
  // loop itself (Release).
  void Release();

  QWidget* ActiveControl() const;
  // Clears the active control: its exit handler runs first. False when the
  // handler kept the focus; exceptions of the handler reach the caller.
  bool clearActiveControl();
  // Moves the focus from the given control to the next one in tab order,
  // wrapping to the first (SelectNext). The exit handler of the control runs
  // first; false when it kept the focus; its exceptions reach the caller.
  bool SelectNext(QWidget* from, bool forward = true);
  QWidget* nextControl(QWidget* from, bool forward = true) const;

  // Enter navigation for a FormKeyPress handler, Enter (13) only:
  // a grid moves to its next column (wrapping to the first) and keeps the key;
  // elsewhere the key is swallowed and the focus moves on (wrapping).
  // Screen style: a multi-line text control keeps the key, the exit handler's
  //   errors reach the caller.
  // Dialog style: without an active control the key is passed on; a
  //   multi-line control moves on too; errors while the focus moves are ignored.
  enum class EnterStyle { Screen, Dialog };
  void navigateOnEnter(QChar& key, EnterStyle style);

  // What the test seam records of a shown form; message forms override it.
  struct MessageInfo {
    QString kind;         // class of the form
    QString caption;      // window caption
    QString text;         // the message
    int fontSize = 0;     // points of the message text
    QStringList buttons;  // captions of the visible buttons
  };
  virtual MessageInfo messageInfo() const;
  // Message forms are answered by the seam's plain answers.
  virtual bool isMessageForm() const { return false; }

 protected:
  // Key preview handlers (only with KeyPreview): set key to 0 to swallow it.
  virtual void FormKeyDown(QObject* sender, int& key, Qt::KeyboardModifiers shift);
  // The character of a key: Enter is 13, Esc 27, Backspace 8.
  virtual void FormKeyPress(QObject* sender, QChar& key);
  // Show, activation, close and resize handlers, run guarded. FormCloseQuery
  // setting canClose to false (or throwing) keeps the form open.
  virtual void FormShow() {}
  virtual void FormActivate() {}
  virtual void FormCloseQuery(bool& canClose) { (void)canClose; }
  virtual void FormClose() {}
  virtual void FormResize() {}
  // Esc without a handler does nothing (the standard dialogs do not close on it).
  bool EscCloses() const { return escCloses_; }
  void setEscCloses(bool on) { escCloses_ = on; }

  void showEvent(QShowEvent* e) override;
  void closeEvent(QCloseEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;
  void done(int r) override;
  void hideEvent(QHideEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;
  bool event(QEvent* e) override;
  bool focusNextPrevChild(bool next) override;

 private:
  friend class KeyFilter;
  // True when the key was consumed.
  bool previewKey(QObject* receiver, QKeyEvent* e);
  bool clickForKey(QWidget* receiver, QKeyEvent* e, bool enter);
  // Close query then close handler; false when vetoed.
  bool closing();
  void finishModal(int r);
  void endModal();
  QEventLoop* loop_ = nullptr;
  bool keyPreview_ = false;
  bool escCloses_ = false;
  bool inModal_ = false;
  bool closingNow_ = false;
  Position position_ = Position::Default;
  bool centrado_ = false;  // a centred form not moved from the middle since it showed
  int modalResult_ = mrNone;
  KeyMap keys_;
};

}  // namespace ui
