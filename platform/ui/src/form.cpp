#include "ui/form.h"

#include <algorithm>

#include <QAbstractButton>
#include <QApplication>
#include <QCloseEvent>
#include <QEventLoop>
#include <QFontMetrics>
#include <QHash>
#include <QHideEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QTextEdit>
#include <QTimer>
#include <QToolButton>

#include "db/readings.h"
#include "rtl/exceptions.h"
#include "seam_internal.h"
#include "ui/dbgrid.h"
#include "ui/titlebar.h"

namespace ui {

// ---- key map -------------------------------------------------------------

void KeyMap::add(int key, Qt::KeyboardModifiers modifiers, std::function<void()> action) {
  entries_.push_back({key, modifiers, {}, std::move(action)});
}

void KeyMap::add(int key, Qt::KeyboardModifiers modifiers, Condition when, std::function<void()> action) {
  entries_.push_back({key, modifiers, std::move(when), std::move(action)});
}

namespace {
Qt::KeyboardModifiers significant(Qt::KeyboardModifiers m) {
  return m & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
}
}  // namespace

const KeyMap::Entry* KeyMap::find(int key, Qt::KeyboardModifiers modifiers) const {
  for (const auto& e : entries_)
    if (e.key == key && e.modifiers == significant(modifiers) && (!e.when || e.when())) return &e;
  return nullptr;
}

bool KeyMap::matches(int key, Qt::KeyboardModifiers modifiers) const {
  return find(key, modifiers) != nullptr;
}

bool KeyMap::dispatch(int key, Qt::KeyboardModifiers modifiers) const {
  const Entry* e = find(key, modifiers);
  if (!e) return false;
  auto action = e->action;  // the action may change the map
  if (action) action();
  return true;
}

// ---- exit handlers ---------------------------------------------------------

namespace {

// The handlers of one control, a child of it (they go with the control).
class ControlHooks : public QObject {
 public:
  explicit ControlHooks(QObject* parent) : QObject(parent) {}
  ExitHandler exit;
  EnterHandler enter;
  KeyDownHandler keyDown;
  KeyPressHandler keyPress;
};

ControlHooks* hooksOf(const QWidget* w) {
  if (!w) return nullptr;
  for (QObject* c : w->children())
    if (auto* h = dynamic_cast<ControlHooks*>(c)) return h;
  return nullptr;
}

ControlHooks& hooksFor(QWidget* w) {
  if (auto* h = hooksOf(w)) return *h;
  return *new ControlHooks(w);
}

bool hasExit(const QWidget* w) {
  auto* h = hooksOf(w);
  return h && h->exit;
}

// Eats the mouse press that is bringing the focus to a control whose
// predecessor refused to let it go (and its release): the click must not
// happen. Gone at once when no press follows (the focus came by key).
class ClickEater : public QObject {
 public:
  static void on(QWidget* w) {
    if (!w) return;
    auto* e = new ClickEater(w);
    w->installEventFilter(e);
    QTimer::singleShot(0, e, [e] {
      if (!e->pressed_) e->deleteLater();
    });
  }

 protected:
  bool eventFilter(QObject*, QEvent* e) override {
    switch (e->type()) {
      case QEvent::MouseButtonPress:
      case QEvent::MouseButtonDblClick:
        pressed_ = true;
        return true;
      case QEvent::MouseButtonRelease:
        if (!pressed_) return false;
        pressed_ = false;
        parent()->removeEventFilter(this);
        deleteLater();
        return true;
      case QEvent::MouseMove:
        return pressed_;
      default:
        return false;
    }
  }

 private:
  explicit ClickEater(QObject* parent) : QObject(parent) {}
  bool pressed_ = false;
};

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
    if (restoring_) return;
    // Focus leaving the window (another window activated) is no exit.
    const bool sameWindow = old && now && now->window() == old->window();
    if (!suppress && sameWindow && hasExit(old)) {
      QPointer<QWidget> from = old;
      QPointer<QWidget> to = now;
      bool leave = false;
      Application::instance().runGuarded([&] { leave = runOnExit(from); });
      if (!leave && from) {
        // A click that brought the focus must not go through either.
        ClickEater::on(to);
        restoring_ = true;
        from->setFocus(Qt::OtherFocusReason);
        restoring_ = false;
        return;
      }
      if (!to || QApplication::focusWidget() != to) return;  // the handler moved it
    }
    if (!now) return;
    QWidget* window = now->window();
    // Back from another window is no entry.
    QWidget* before = sameWindow ? old : lastFocus_.value(window).data();
    if (lastFocus_.size() > 64) lastFocus_.removeIf([](auto it) { return it.value().isNull(); });
    lastFocus_[window] = now;
    if (before == now) return;
    std::vector<QPointer<QWidget>> entered;  // outermost first
    for (QWidget* w = now; w && w != window; w = w->parentWidget()) {
      auto* h = hooksOf(w);
      if (h && h->enter && !(before && (w == before || w->isAncestorOf(before))))
        entered.insert(entered.begin(), w);
    }
    for (auto& w : entered) {
      if (!w) continue;
      auto* h = hooksOf(w);
      if (!h || !h->enter) continue;
      auto handler = h->enter;
      Application::instance().runGuarded(handler);
    }
  }
  bool restoring_ = false;
  QHash<QWidget*, QPointer<QWidget>> lastFocus_;
};

struct Suppress {
  Suppress() { ++FocusWatch::get().suppress; }
  ~Suppress() { --FocusWatch::get().suppress; }
};

}  // namespace

void setOnExit(QWidget* control, ExitHandler handler) {
  if (!control) return;
  FocusWatch::get();
  hooksFor(control).exit = std::move(handler);
}

bool hasOnExit(const QWidget* control) { return hasExit(control); }

bool runOnExit(QWidget* control) {
  auto* h = hooksOf(control);
  if (!h || !h->exit) return true;
  auto handler = h->exit;
  return handler();
}

void setOnEnter(QWidget* control, EnterHandler handler) {
  if (!control) return;
  FocusWatch::get();
  hooksFor(control).enter = std::move(handler);
}

void setOnKeyDown(QWidget* control, KeyDownHandler handler) {
  if (control) hooksFor(control).keyDown = std::move(handler);
}

void setOnKeyPress(QWidget* control, KeyPressHandler handler) {
  if (control) hooksFor(control).keyPress = std::move(handler);
}

namespace {
const char* const defaultProperty = "kovarDefaultButton";
const char* const cancelProperty = "kovarCancelButton";
}  // namespace

void setDefault(QAbstractButton* button, bool on) {
  if (button) button->setProperty(defaultProperty, on);
}
void setCancel(QAbstractButton* button, bool on) {
  if (button) button->setProperty(cancelProperty, on);
}
bool isDefault(const QAbstractButton* button) {
  if (!button) return false;
  if (auto* pb = qobject_cast<const QPushButton*>(button); pb && pb->isDefault()) return true;
  return button->property(defaultProperty).toBool();
}
bool isCancel(const QAbstractButton* button) { return button && button->property(cancelProperty).toBool(); }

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
    // Each of the operator's actions reads the world afresh.
    if (e->type() == QEvent::KeyPress || e->type() == QEvent::MouseButtonPress) db::EndReadings();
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
    QPointer<QWidget> receptor = w;
    const bool consumed = form->previewKey(w, key);
    // A modal form the key opened saw keys of its own meanwhile: this is
    // still the event that travels up, and the form has seen it.
    if (receptor) {
      last_ = key;
      lastReceiver_ = receptor;
    }
    return consumed;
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

bool Form::clickForKey(QWidget* receiver, QKeyEvent* e, bool enter) {
  if ((e->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier) return false;
  if (enter) {
    auto* focused = qobject_cast<QPushButton*>(receiver);
    if (focused && focused->isEnabled()) {
      focused->click();
      return true;
    }
  }
  for (auto* b : findChildren<QAbstractButton*>()) {
    if (b->window() != this || !b->isVisibleTo(this) || !b->isEnabled()) continue;
    if (enter ? isDefault(b) : isCancel(b)) {
      b->click();
      return true;
    }
  }
  return false;
}

bool Form::previewKey(QObject* receiver, QKeyEvent* e) {
  QPointer<QObject> target = receiver;
  auto* control = qobject_cast<QWidget*>(receiver);
  bool consumed = false;
  bool ok = Application::instance().runGuarded([&] {
    const bool enter = e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter;
    if (enter && clickForKey(control, e, true)) {
      consumed = true;
      return;
    }
    if (keys_.dispatch(e->key(), e->modifiers())) {
      consumed = true;
      return;
    }
    int k = e->key();
    if (keyPreview_) FormKeyDown(receiver, k, e->modifiers());
    if (k != 0 && target) {
      if (auto* h = hooksOf(control); h && h->keyDown) {
        auto handler = h->keyDown;
        handler(k, e->modifiers());
      }
    }
    if (k == 0) {
      consumed = true;
      return;
    }
    QChar c = charOf(e);
    if (c.isNull()) return;
    const QChar original = c;
    if (keyPreview_) FormKeyPress(receiver, c);
    if (!c.isNull() && target) {
      if (auto* h = hooksOf(control); h && h->keyPress) {
        auto handler = h->keyPress;
        handler(c);
      }
    }
    if (c.isNull()) {
      consumed = true;
    } else if (c.unicode() == 27 && clickForKey(control, e, false)) {
      consumed = true;
    } else if (c != original && target) {
      // The handler changed the character: the control gets the new one.
      consumed = true;
      int newKey = c.unicode() == 13   ? int(Qt::Key_Return)
                   : c.unicode() == 27 ? int(Qt::Key_Escape)
                                       : int(c.toUpper().unicode());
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
  Application::instance().addOwnWindow(this);
}

Form::~Form() {
  if (loop_) loop_->exit();  // deleted while modal: the caller's loop ends
}

int Form::ShowModal() {
  // Our own modal loop (not QDialog::exec): a result set while the form is
  // still being shown (a timer run by a show handler's ProcessMessages) ends
  // it at once instead of leaving a loop nobody exits.
  // Shown again while up (a kept message form and a device packet): the
  // outer loop would never end.
  if (inModal_) throw rtl::Exception(QStringLiteral("Cannot make a visible window modal"));
  QPointer<Form> self = this;
  modalResult_ = mrNone;
  inModal_ = true;
  // A wait for the operator: nothing read before it holds after it.
  db::EndReadings();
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
  db::EndReadings();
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
  if (r == mrNone || !inModal_ || closingNow_) {
    modalResult_ = r;
    return;
  }
  finishModal(r);
}

bool Form::closing() {
  QPointer<Form> self = this;
  bool canClose = true;
  closingNow_ = true;
  const bool ok = Application::instance().runGuarded([&] { FormCloseQuery(canClose); });
  if (!self) return false;
  if (!ok || !canClose) {
    closingNow_ = false;
    return false;
  }
  Application::instance().runGuarded([this] { FormClose(); });
  if (!self) return false;
  closingNow_ = false;
  return true;
}

void Form::finishModal(int r) {
  modalResult_ = r;
  QPointer<Form> self = this;
  if (!closing()) {
    if (self) modalResult_ = mrNone;  // vetoed: the form stays up
    return;
  }
  endModal();
}

void Form::done(int r) {
  // QDialog's own accept/reject map to the toolkit's results.
  if (r == QDialog::Accepted && modalResult_ == mrNone) r = mrOk;
  if (r == QDialog::Rejected) r = mrCancel;
  if (inModal_) {
    setModalResult(r);
    return;
  }
  modalResult_ = r;
  QDialog::done(r);
}

void Form::Release() { Application::instance().release(this); }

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

namespace {
// move() places the frame's corner as the window system knows the frame,
// which may be less than the frame counted here.
void moveFrameTo(QWidget* window, const QPoint& canto) {
  const QMargins m = windowFrame(window);
  const QPoint cliente = canto + QPoint(m.left(), m.top());
  window->move(cliente - (window->geometry().topLeft() - window->frameGeometry().topLeft()));
}

QRect freeArea(const QWidget* window) {
  const QScreen* tela = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
  return tela ? tela->availableGeometry() : QRect();
}

// The corner of a frame of that size with its middle on the point, within
// the area (its top-left corner on it when it is larger).
QPoint cornerCentredOn(const QRect& area, const QSize& frame, const QPoint& meio) {
  QRect g(QPoint(), frame);
  g.moveCenter(meio);
  if (g.right() > area.right()) g.moveRight(area.right());
  if (g.bottom() > area.bottom()) g.moveBottom(area.bottom());
  if (g.top() < area.top()) g.moveTop(area.top());
  if (g.left() < area.left()) g.moveLeft(area.left());
  return g.topLeft();
}

// The frame where centring would put it, give or take what the window
// manager shifts when it adds its own frame.
bool standsCentred(const QWidget* window, const QRect& frame) {
  const QRect area = freeArea(window);
  return (frame.topLeft() - cornerCentredOn(area, frame.size(), area.center())).manhattanLength() <= 4;
}

// The windows of this library the operator worked in, the latest last.
std::vector<QPointer<QWidget>>& activeWindows() {
  static std::vector<QPointer<QWidget>> janelas;
  return janelas;
}

void noteActive(QWidget* window) {
  auto& janelas = activeWindows();
  std::erase_if(janelas, [window](const QPointer<QWidget>& w) { return !w || w == window; });
  janelas.emplace_back(window);
}

}  // namespace

// Also the window a form opens over when its owner is not on the screen
// (the library's hidden owner window).
QWidget* windowInUse(const QWidget* form) {
  const auto naTela = [form](const QWidget* w) {
    return w && w != form && w->isVisible() && !w->testAttribute(Qt::WA_DontShowOnScreen);
  };
  if (QWidget* a = QApplication::activeWindow(); naTela(a)) return a;
  const auto& janelas = activeWindows();
  for (auto i = janelas.rbegin(); i != janelas.rend(); ++i)
    if (naTela(i->data())) return i->data();
  return nullptr;
}

bool Form::event(QEvent* e) {
  const bool r = QDialog::event(e);
  if (e->type() == QEvent::WindowActivate) {
    noteActive(this);
    Application::instance().runGuarded([this] { FormActivate(); });
  }
  // A panel shown, a font grown: the window grows with what it holds.
  if (e->type() == QEvent::LayoutRequest && isVisible()) fitToContents(this);
  return r;
}

void Form::resizeEvent(QResizeEvent* e) {
  QDialog::resizeEvent(e);
  // A centred form that settles its size once shown stays centred, unless
  // it was moved from the middle. Read from its frame, at its old size or
  // already grown about its centre, as the window manager may have shifted
  // the window when it added its frame.
  if (centrado_ && isVisible()) {
    const QRect agora = frameRect(this);
    const QRect antes(agora.topLeft(),
                      e->oldSize().isValid() ? e->oldSize().grownBy(windowFrame(this)) : agora.size());
    if (standsCentred(this, antes) || standsCentred(this, agora))
      centreOnScreen(this);
    else
      centrado_ = false;
  }
  Application::instance().runGuarded([this] { FormResize(); });
}

bool Form::focusNextPrevChild(bool next) {
  // Tab goes where Enter goes: tool buttons are skipped.
  QWidget* from = QApplication::focusWidget();
  if (from && !isAncestorOf(from)) from = nullptr;
  QWidget* to = nextControl(from, next);
  if (!to) return QDialog::focusNextPrevChild(next);
  to->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
  return true;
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
  {
    Suppress s;  // a focus move of the handler is no second exit
    if (!runOnExit(a)) return false;
  }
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
        w->isEnabled() && !w->focusProxy() && !qobject_cast<QToolButton*>(w))
      return w;
  }
}

bool Form::SelectNext(QWidget* from, bool forward) {
  if (from) {
    QWidget* before = QApplication::focusWidget();
    {
      Suppress s;  // a focus move of the handler is no second exit
      if (!runOnExit(from)) return false;
    }
    // The exit handler put the focus somewhere itself: it stays there.
    QWidget* after = QApplication::focusWidget();
    if (after != before && after && isAncestorOf(after)) return true;
  }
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

// A caption's "&" marks its accelerator and "&&" is one "&", as on the
// buttons; a label does so only with a buddy: one without gets the control
// that follows it (else its parent), so the letter is underlined and
// Alt+letter goes there.
void giveMnemonicsBuddies(QWidget* window) {
  for (QLabel* l : window->findChildren<QLabel*>()) {
    if (l->buddy() || l->wordWrap() || l->textFormat() == Qt::RichText || !l->text().contains(u'&')) continue;
    QWidget* buddy = nullptr;
    for (QWidget* w = l->nextInFocusChain(); w && w != l && w != window; w = w->nextInFocusChain()) {
      if (window->isAncestorOf(w) && (w->focusPolicy() & Qt::TabFocus) && !qobject_cast<QLabel*>(w)) {
        buddy = w;
        break;
      }
    }
    l->setBuddy(buddy ? buddy : l->parentWidget());
  }
}

QMargins windowFrame(const QWidget* window) {
  if (window->windowFlags() & Qt::FramelessWindowHint) return {};
  const QRect f = window->frameGeometry(), g = window->geometry();
  const QMargins sistema(g.left() - f.left(), g.top() - f.top(), f.right() - g.right(), f.bottom() - g.bottom());
  // A title bar of 20 pixels with a 5-pixel bottom edge, as the stations'
  // window manager draws it.
  const QMargins minimo(1, 20, 1, 5);
  return QMargins(std::max(sistema.left(), minimo.left()), std::max(sistema.top(), minimo.top()),
                  std::max(sistema.right(), minimo.right()), std::max(sistema.bottom(), minimo.bottom()));
}

QRect frameRect(const QWidget* window) { return window->geometry().marginsAdded(windowFrame(window)); }

// The window grows to what its layout needs at its width (wrapped texts,
// wrapped tool bars), and stays within its screen.
void fitToContents(QWidget* window) {
  const bool fixedWidth = window->minimumWidth() == window->maximumWidth();
  int w = window->width();
  // The title bar shows the whole caption beside its icon and buttons.
  if (!(window->windowFlags() & Qt::FramelessWindowHint) && !window->windowTitle().isEmpty()) {
    const int titulo = titleBarWidth(window->windowTitle(), windowFrame(window).top());
    if (titulo > w) {
      if (fixedWidth) window->setFixedWidth(titulo);
      w = titulo;
    }
  }
  int h = window->height();
  if (QLayout* l = window->layout()) {
    l->activate();
    const QSize least = l->totalMinimumSize();
    if (!fixedWidth) w = std::max(w, least.width());
    h = std::max(l->hasHeightForWidth() ? l->totalHeightForWidth(w) : 0, least.height());
  }
  if (w > window->width() || h > window->height()) {
    const QRect antes = window->geometry();
    const QPoint lugar = window->pos();
    if (window->maximumHeight() < h) window->setMaximumHeight(h);
    if (window->minimumHeight() == antes.height() && window->maximumHeight() == h)
      window->setMinimumHeight(h);
    window->resize(w, std::max(h, antes.height()));
    // Grown about its centre, as it was placed: by half of what it grew, so
    // that a window that cannot grow (as tall as the screen) never creeps.
    // (move() places the frame, as pos() reads it.)
    const QSize mais = window->size() - antes.size();
    window->move(lugar - QPoint(mais.width() / 2, mais.height() / 2));
  }
  if (QScreen* tela = window->screen()) {
    const QRect area = tela->availableGeometry();
    const QMargins moldura = windowFrame(window);
    // Taller or wider than the screen with its frame: only what fits, where
    // the form's own size is not fixed.
    const QSize cabe = area.size().shrunkBy(moldura);
    const bool larguraFixa = window->minimumWidth() == window->maximumWidth();
    const bool alturaFixa = window->minimumHeight() == window->maximumHeight();
    const int largura = larguraFixa ? window->width() : std::min(window->width(), cabe.width());
    const int altura = alturaFixa ? window->height() : std::min(window->height(), cabe.height());
    if (largura != window->width() || altura != window->height()) {
      window->setMinimumSize(std::min(window->minimumWidth(), largura), std::min(window->minimumHeight(), altura));
      window->resize(largura, altura);
    }
    QRect g = frameRect(window);
    if (g.right() > area.right()) g.moveRight(area.right());
    if (g.bottom() > area.bottom()) g.moveBottom(area.bottom());
    if (g.left() < area.left()) g.moveLeft(area.left());
    if (g.top() < area.top()) g.moveTop(area.top());
    if (g.topLeft() != frameRect(window).topLeft()) moveFrameTo(window, g.topLeft());
  }
}

void centreOnScreen(QWidget* window) {
  const QRect area = freeArea(window);
  if (area.isEmpty()) return;
  moveFrameTo(window, cornerCentredOn(area, frameRect(window).size(), area.center()));
}

void Form::showEvent(QShowEvent* e) {
  // Before the dialog picks its first push button as the default one.
  for (auto* b : findChildren<QPushButton*>()) b->setAutoDefault(false);
  QDialog::showEvent(e);
  if (!e->spontaneous()) {
    Application::instance().runGuarded([this] { FormShow(); });
    // Placed by its code, its show handler among it (or where it was left
    // last time).
    const bool posta = testAttribute(Qt::WA_Moved);
    // What the show handler showed or hid is in; the window is not on the
    // screen yet.
    giveMnemonicsBuddies(this);
    fitToContents(this);
    centrado_ = position_ == Position::ScreenCenter;
    if (centrado_) {
      centreOnScreen(this);
    } else if (QWidget* dono = parentWidget() ? parentWidget()->window() : nullptr;
               !posta && dono && (!dono->isVisible() || dono->testAttribute(Qt::WA_DontShowOnScreen))) {
      // Its owner is not on the screen: over the window in use, else in the
      // middle of the screen.
      const QRect area = freeArea(this);
      const QWidget* sobre = windowInUse(this);
      const QPoint meio = sobre ? frameRect(sobre).center() : area.center();
      if (!area.isEmpty()) moveFrameTo(this, cornerCentredOn(area, frameRect(this).size(), meio));
    }
  }
  seam::afterShow(this);
}

void Form::closeEvent(QCloseEvent* e) {
  if (closingNow_) {
    e->ignore();
    return;
  }
  if (inModal_) {
    // The window's close: the modal loop ends as by Close.
    e->ignore();
    finishModal(mrCancel);
    return;
  }
  if (!closing()) {
    e->ignore();
    return;
  }
  QDialog::closeEvent(e);
}

void Form::keyPressEvent(QKeyEvent* e) {
  if (e->key() == Qt::Key_Escape && e->modifiers() == Qt::NoModifier && !escCloses_) {
    e->accept();  // the standard dialogs do not close on Esc by themselves
    return;
  }
  if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
    // No automatic default button: the Default button was clicked before
    // the key handlers, if the form has one.
    e->accept();
    return;
  }
  QDialog::keyPressEvent(e);
}

}  // namespace ui
