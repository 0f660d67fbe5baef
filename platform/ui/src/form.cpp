#include "ui/form.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCloseEvent>
#include <QEventLoop>
#include <QHideEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTextEdit>

#include "rtl/exceptions.h"
#include "seam_internal.h"
#include "ui/dbgrid.h"

namespace ui {

// ---- key map -------------------------------------------------------------

void KeyMap::add(int key, Qt::KeyboardModifiers modifiers, std::function<void()> action) {
  entries_.push_back({key, modifiers, std::move(action)});
}

namespace {
Qt::KeyboardModifiers significant(Qt::KeyboardModifiers m) {
  return m & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
}
}  // namespace

bool KeyMap::matches(int key, Qt::KeyboardModifiers modifiers) const {
  for (const auto& e : entries_)
    if (e.key == key && e.modifiers == significant(modifiers)) return true;
  return false;
}

bool KeyMap::dispatch(int key, Qt::KeyboardModifiers modifiers) const {
  for (const auto& e : entries_) {
    if (e.key == key && e.modifiers == significant(modifiers)) {
      auto action = e.action;  // the action may change the map
      if (action) action();
      return true;
    }
  }
  return false;
}

// ---- exit handlers ---------------------------------------------------------

namespace {

class ExitHook : public QObject {
 public:
  ExitHook(QObject* parent, ExitHandler h) : QObject(parent), handler(std::move(h)) {}
  ExitHandler handler;
};

ExitHook* hookOf(const QWidget* w) {
  if (!w) return nullptr;
  for (QObject* c : w->children())
    if (auto* h = dynamic_cast<ExitHook*>(c)) return h;
  return nullptr;
}

// Runs exit handlers when the focus leaves a control by any other road
// (mouse, Tab); a refusal puts the focus back.
class FocusWatch : public QObject {
 public:
  static FocusWatch& get() {
    // Owned by the library's application object, not the host's: its code
    // goes away with the library.
    static QPointer<FocusWatch> w;
    if (!w) {
      w = new FocusWatch(&Application::instance());
      connect(qApp, &QApplication::focusChanged, w.data(), &FocusWatch::changed);
    }
    return *w;
  }
  int suppress = 0;

 private:
  explicit FocusWatch(QObject* parent) : QObject(parent) {}
  void changed(QWidget* old, QWidget* now) {
    if (suppress || restoring_ || !old || !hookOf(old)) return;
    // Focus leaving the window (another window activated) is no exit.
    if (!now || now->window() != old->window()) return;
    QPointer<QWidget> from = old;
    bool leave = false;
    Application::instance().runGuarded([&] { leave = runOnExit(from); });
    if (!leave && from) {
      restoring_ = true;
      from->setFocus(Qt::OtherFocusReason);
      restoring_ = false;
    }
  }
  bool restoring_ = false;
};

struct Suppress {
  Suppress() { ++FocusWatch::get().suppress; }
  ~Suppress() { --FocusWatch::get().suppress; }
};

}  // namespace

void setOnExit(QWidget* control, ExitHandler handler) {
  if (!control) return;
  FocusWatch::get();
  delete hookOf(control);
  if (handler) new ExitHook(control, std::move(handler));
}

bool hasOnExit(const QWidget* control) { return hookOf(control) != nullptr; }

bool runOnExit(QWidget* control) {
  auto* h = hookOf(control);
  if (!h || !h->handler) return true;
  auto handler = h->handler;
  return handler();
}

bool isMultiLine(const QWidget* w) {
  return qobject_cast<const QPlainTextEdit*>(w) || qobject_cast<const QTextEdit*>(w);
}

// ---- key preview -----------------------------------------------------------

class KeyFilter : public QObject {
 public:
  static void install() {
    // Library lifetime, as the focus watch; Qt drops a deleted filter.
    static QPointer<KeyFilter> f;
    if (!f) {
      f = new KeyFilter(&Application::instance());
      qApp->installEventFilter(f.data());
    }
  }

 protected:
  bool eventFilter(QObject* obj, QEvent* e) override {
    if (e->type() == QEvent::KeyRelease) last_ = nullptr;
    if (e->type() != QEvent::KeyPress) return false;
    auto* w = qobject_cast<QWidget*>(obj);
    if (!w) return false;
    auto* key = static_cast<QKeyEvent*>(e);
    // A key the focused control ignored travels up to its parents as the same
    // event: the form has seen it already.
    if (key == last_ && lastReceiver_ && w != lastReceiver_ && w->isAncestorOf(lastReceiver_)) {
      lastReceiver_ = w;
      return false;
    }
    last_ = key;
    lastReceiver_ = w;
    if (replaying_) return false;
    auto* form = qobject_cast<Form*>(w->window());
    if (!form) return false;
    return form->previewKey(w, key);
  }

 private:
  explicit KeyFilter(QObject* parent) : QObject(parent) {}
  QKeyEvent* last_ = nullptr;
  QPointer<QWidget> lastReceiver_;

 public:
  static inline bool replaying_ = false;
};

namespace {
QChar charOf(const QKeyEvent* e) {
  switch (e->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
      return QChar(13);
    case Qt::Key_Escape:
      return QChar(27);
    case Qt::Key_Backspace:
      return QChar(8);
    default:
      break;
  }
  const QString t = e->text();
  if (t.isEmpty() || !t.at(0).isPrint()) return QChar();
  return t.at(0);
}
}  // namespace

bool Form::previewKey(QObject* receiver, QKeyEvent* e) {
  QPointer<QObject> target = receiver;
  bool consumed = false;
  bool ok = Application::instance().runGuarded([&] {
    if (keys_.dispatch(e->key(), e->modifiers())) {
      consumed = true;
      return;
    }
    if (!keyPreview_) return;
    int k = e->key();
    FormKeyDown(receiver, k, e->modifiers());
    if (k == 0) {
      consumed = true;
      return;
    }
    QChar c = charOf(e);
    if (c.isNull()) return;
    const QChar original = c;
    FormKeyPress(receiver, c);
    if (c.isNull()) {
      consumed = true;
    } else if (c != original && target) {
      // The handler changed the character: the control gets the new one.
      consumed = true;
      int newKey = c.unicode() == 13 ? int(Qt::Key_Return) : c.unicode() == 27 ? int(Qt::Key_Escape) : int(c.toUpper().unicode());
      QKeyEvent replacement(QEvent::KeyPress, newKey, e->modifiers(), QString(c));
      KeyFilter::replaying_ = true;
      QCoreApplication::sendEvent(target, &replacement);
      KeyFilter::replaying_ = false;
    }
  });
  return consumed || !ok;
}

void Form::FormKeyDown(QObject*, int&, Qt::KeyboardModifiers) {}
void Form::FormKeyPress(QObject*, QChar&) {}

// ---- form ------------------------------------------------------------------

Form::Form(QWidget* owner) : QDialog(owner) {
  KeyFilter::install();
  FocusWatch::get();
}

Form::~Form() {
  if (loop_) loop_->exit();  // deleted while modal: the caller's loop ends
}

int Form::ShowModal() {
  // Our own modal loop (not QDialog::exec): a result set while the form is
  // still being shown (a timer run by a show handler's ProcessMessages) ends
  // it at once instead of leaving a loop nobody exits.
  QPointer<Form> self = this;
  modalResult_ = mrNone;
  inModal_ = true;
  const bool wasModal = testAttribute(Qt::WA_ShowModal);
  setAttribute(Qt::WA_ShowModal, true);
  seam::beforeModal(this);
  show();
  if (self && modalResult_ == mrNone && isVisible()) {
    QEventLoop loop;
    loop_ = &loop;
    loop.exec(QEventLoop::DialogExec);
    if (self) loop_ = nullptr;
  }
  if (!self) return mrCancel;  // deleted while up
  inModal_ = false;
  if (isVisible()) hide();
  setAttribute(Qt::WA_ShowModal, wasModal);
  if (modalResult_ == mrNone) modalResult_ = mrCancel;
  seam::afterModal(this, modalResult_);
  return modalResult_;
}

void Form::endModal() {
  if (loop_) loop_->exit();
  if (isVisible()) hide();
}

void Form::setModalResult(int r) {
  modalResult_ = r;
  if (r != mrNone && inModal_) endModal();
}

void Form::done(int r) {
  // QDialog's own accept/reject map to the toolkit's results.
  if (r == QDialog::Accepted && modalResult_ == mrNone) r = mrOk;
  if (r == QDialog::Rejected) r = mrCancel;
  modalResult_ = r;
  if (inModal_) {
    endModal();
    return;
  }
  QDialog::done(r);
}

void Form::hideEvent(QHideEvent* e) {
  QDialog::hideEvent(e);
  if (loop_ && !e->spontaneous()) loop_->exit();
}

void Form::Close() {
  if (inModal_)
    setModalResult(mrCancel);
  else
    close();
}

QWidget* Form::ActiveControl() const {
  QWidget* f = QApplication::focusWidget();
  if (f && isAncestorOf(f)) return f;
  f = focusWidget();
  return f && f != this ? f : nullptr;
}

bool Form::clearActiveControl() {
  QWidget* a = ActiveControl();
  if (!a) return true;
  if (!runOnExit(a)) return false;
  Suppress s;
  a->clearFocus();
  return true;
}

QWidget* Form::nextControl(QWidget* from, bool forward) const {
  QWidget* start = from ? from : const_cast<Form*>(this);
  QWidget* w = start;
  for (;;) {
    w = forward ? w->nextInFocusChain() : w->previousInFocusChain();
    if (!w || w == start) return nullptr;
    if (w != this && isAncestorOf(w) && (w->focusPolicy() & Qt::TabFocus) && w->isVisibleTo(this) &&
        w->isEnabled() && !w->focusProxy())
      return w;
  }
}

bool Form::SelectNext(QWidget* from, bool forward) {
  if (from && !runOnExit(from)) return false;
  QWidget* next = nextControl(from, forward);
  if (!next) return true;
  Suppress s;
  next->setFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
  return true;
}

void Form::navigateOnEnter(QChar& key, EnterStyle style) {
  if (key.unicode() != 13) return;
  QWidget* active = ActiveControl();
  if (!active) {
    if (style == EnterStyle::Dialog) return;
  }
  if (auto* grid = qobject_cast<DBGrid*>(active)) {
    grid->nextColumn();
    return;
  }
  if (style == EnterStyle::Screen) {
    if (isMultiLine(active)) return;
    key = QChar();
    SelectNext(active);
    return;
  }
  key = QChar();
  try {
    SelectNext(active);
  } catch (...) {
    // Errors while the focus moves are not this dialog's business.
  }
}

Form::MessageInfo Form::messageInfo() const {
  MessageInfo m;
  m.kind = QString::fromLatin1(metaObject()->className());
  m.caption = windowTitle();
  for (auto* b : findChildren<QAbstractButton*>())
    if (b->isVisibleTo(this)) m.buttons << b->text();
  return m;
}

void Form::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  if (!e->spontaneous()) Application::instance().runGuarded([this] { FormShow(); });
  seam::afterShow(this);
}

void Form::closeEvent(QCloseEvent* e) {
  Application::instance().runGuarded([this] { FormClose(); });
  if (inModal_ && modalResult_ == mrNone) modalResult_ = mrCancel;
  QDialog::closeEvent(e);
}

void Form::keyPressEvent(QKeyEvent* e) {
  if (e->key() == Qt::Key_Escape && e->modifiers() == Qt::NoModifier && !escCloses_) {
    e->accept();  // the standard dialogs do not close on Esc by themselves
    return;
  }
  QDialog::keyPressEvent(e);
}

}  // namespace ui
