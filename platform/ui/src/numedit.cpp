/*
 * An edit box for numbers that keeps its value only as text: Value() parses the text, setValue()
 * formats it. Typed keys, pastes, input method text and the middle-button paste all go through
 * typeChar(), which works out the new text and hands it to applyEdit(), or refuses the key. With
 * focus the plain text is edited; without it paintEvent() draws DisplayText() instead, so
 * separators added for display stay out of the text. On leaving, exitCheck() tests the range
 * before OnExit runs.
 */
#include "ui/numedit.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QFocusEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFrame>
#include <algorithm>
#include <cmath>

#include "rtl/format.h"
#include "ui/form.h"
#include "ui/guard.h"
#include "ui/sound.h"

namespace ui {

namespace {

// Right is the fallback for any other value too.
Qt::Alignment flagsOf(TAlignment a) {
  switch (a) {
    case TAlignment::taLeftJustify:
      return Qt::AlignLeft | Qt::AlignVCenter;
    case TAlignment::taCenter:
      return Qt::AlignHCenter | Qt::AlignVCenter;
    case TAlignment::taRightJustify:
      break;
  }
  return Qt::AlignRight | Qt::AlignVCenter;
}

// Only 0 to 9: QChar::isDigit() would also take digits of other scripts.
bool isDigit(QChar c) { return c >= u'0' && c <= u'9'; }

}  // namespace

TNumEdit::TNumEdit(QWidget* parent) : QLineEdit(parent) {
  applyAlignment();
  // Dropped text would bypass the key rules.
  setAcceptDrops(false);
  setText(rtl::FormatFixed(0, FDecimals));
  setOnExit(this, [this] { return exitCheck(); });
}

TNumEdit::~TNumEdit() = default;

// Reads a number out of any text and gives 0 where there is none. With a point as separator,
// "-12a.5.3" keeps "012.53" and returns -12.53: the letter and the second separator are skipped.
double TNumEdit::ParseNumber(const QString& text, const QString& placeholder) {
  if (!placeholder.isEmpty() && text == placeholder) return 0;
  const rtl::FormatSettings fs = rtl::formatSettings();
  // The digits and the first separator, in order, behind a leading "0".
  QString kept = QStringLiteral("0");
  bool separator = false;
  for (const QChar c : text) {
    if (isDigit(c)) {
      kept += c;
    } else if (c == fs.decimalSeparator && !separator) {
      kept += c;
      separator = true;
    }
  }
  // Only a minus at the very start counts, and only if something was kept behind the leading "0".
  const bool negative = text.startsWith(u'-') && kept.size() > 1;
  if (kept.endsWith(fs.decimalSeparator)) kept.chop(1);
  double v = 0;
  if (!rtl::TryStrToFloat(kept, v, fs)) v = 0;
  if (negative) v = -v;
  return v == 0 ? 0.0 : v;  // never a negative zero
}

// The widget's object name acts as the placeholder: a box whose text is its own name reads as 0.
double TNumEdit::Value() const { return ParseNumber(text(), objectName()); }

// Infinity and NaN become 0. Places beyond FDecimals are not kept anywhere, so Value() may return
// less than was set.
void TNumEdit::setValue(double v) {
  if (!std::isfinite(v)) v = 0;
  setText(rtl::FormatFixed(v, FDecimals));
  if (hasFocus()) selectAll();
  update();
}

void TNumEdit::setDecimals(int d) {
  // Read before FDecimals changes, then formatted anew. Going from 2 places to 0 and back does not
  // bring the old decimals back.
  const double v = Value();
  FDecimals = std::uint8_t(std::clamp(d, 0, 255));
  setValue(v);
}

void TNumEdit::applyAlignment() { QLineEdit::setAlignment(flagsOf(FAlignment)); }

void TNumEdit::setAlignment(TAlignment a) {
  FAlignment = a;
  applyAlignment();
  if (hasFocus()) selectAll();
  update();
}

void TNumEdit::setShowSeparator(bool on) {
  FShowSeparator = on;
  update();
}

bool TNumEdit::CheckRange() const {
  // Both limits at 0 mean no range. Otherwise both ends belong to it: from 0 to 100, 100 passes
  // and -1 does not.
  if (FMinValue == 0 && FMaxValue == 0) return true;
  const double v = Value();
  return FMinValue <= v && v <= FMaxValue;
}

QString TNumEdit::DisplayText() const { return rtl::FormatFixed(Value(), FDecimals, FShowSeparator); }

// OnExit runs only for a value in range, and its answer is then the result. OnOutOfRange takes the
// place of the beep.
bool TNumEdit::exitCheck() {
  if (!CheckRange()) {
    selectAll();
    if (OnOutOfRange)
      OnOutOfRange(this);
    else
      beep();
    return false;
  }
  update();
  return OnExit ? OnExit() : true;
}

// ---- editing ---------------------------------------------------------------

void TNumEdit::applyEdit(const QString& newText, int cursor, int selStart, int selLength) {
  if (newText != text()) {
    // As one edit of the operator's: textEdited and textChanged follow.
    selectAll();
    // Inserting over the full selection leaves the caret at the end, hence the placing below.
    // typeChar() has checked maxLength() for texts that grow.
    insert(newText);
  }
  if (selLength > 0)
    setSelection(selStart, selLength);
  else
    setCursorPosition(cursor);
}

// Applies one key to the text. False means refused, with text and caret untouched, and the callers
// beep; true means taken, even if nothing changed.
bool TNumEdit::typeChar(QChar key) {
  const QChar sep = rtl::formatSettings().decimalSeparator;
  // Comma and point both type the separator in force, whichever the keyboard has.
  if (key == u',' || key == u'.') key = sep;
  const bool backspace = key == QChar(8);
  if (!isDigit(key) && key != u'-' && key != sep && !backspace) return false;

  const QString t = text();
  const int cur = cursorPosition();
  const int selLength = int(selectedText().size());
  const int selStart = selLength > 0 ? selectionStart() : cur;
  // With everything selected, minus and separator skip their own branches and replace the text at
  // the end of this method: "12.50" becomes "-".
  const bool all = selLength == t.size();  // an empty text counts as selected

  // Nothing goes in front of the minus sign.
  if (t.startsWith(u'-') && cur == 0 && selLength == 0 && key != u'-') return false;
  if (key == sep && FDecimals == 0) return false;

  if (key == u'-' && !all) {
    // Toggles the sign; the caret (and selection) keep their place by the digits.
    int shift = 0;
    QString n = t;
    if (t.startsWith(u'-')) {
      n.remove(0, 1);
      shift = -1;
    } else if (ParseNumber(t) != 0) {
      n.prepend(u'-');
      shift = 1;
    }
    // A zero takes no minus; the key still counts as taken, so there is no beep.
    if (shift == 0) return true;
    if (shift > 0 && maxLength() > 0 && n.size() > maxLength()) return false;
    // "-12" with the caret at 3 becomes "12" with the caret at 2. The lower bound serves a caret
    // in front of the minus, which would land at -1.
    applyEdit(n, std::max(0, cur + shift), std::max(0, selStart + shift), selLength);
    return true;
  }

  const int sepPos = int(t.indexOf(sep));
  if (key == sep && !all) {
    if (sepPos >= 0) {
      // A second separator is not typed: in "12.50" the caret goes to 3, behind the existing one.
      setCursorPosition(sepPos + 1);
      return true;
    }
    QString n = t;
    n.remove(selStart, selLength);
    QString tail = n.mid(selStart);
    // The digits behind the caret become decimals and are cut to fit: "12345" with the caret at 1
    // and two places becomes "1.23".
    if (tail.size() > FDecimals) tail.truncate(FDecimals);
    n = n.left(selStart) + sep + tail;
    if (maxLength() > 0 && n.size() > maxLength()) return false;
    applyEdit(n, selStart + 1);
    return true;
  }

  if (backspace) {
    // Only ever removes: never needs room behind the separator.
    QString n = t;
    // At the start with nothing selected the text stays the same, and the key counts as taken.
    int c = cur;
    if (selLength > 0) {
      n.remove(selStart, selLength);
      c = selStart;
    } else if (cur > 0) {
      n.remove(cur - 1, 1);
      c = cur - 1;
    }
    applyEdit(n, c);
    return true;
  }

  QString n = t;
  if (sepPos >= 0 && selLength == 0 && cur > sepPos && n.size() - sepPos - 1 >= FDecimals) {
    // All places used: a digit inside the decimals replaces the last one.
    if (cur >= n.size()) return false;
    // With two places, typing 7 in "12.50" at caret 3 drops the 0 and gives "12.75". Behind the
    // last digit there is nothing to replace, so the key was refused above.
    n.chop(1);
  }
  n.remove(selStart, selLength);
  n.insert(selStart, key);
  if (maxLength() > 0 && n.size() > maxLength()) return false;
  applyEdit(n, selStart + 1);
  return true;
}

// Types the text character by character, so it obeys the same rules as keys. Refused ones are left
// out and the rest stay: "12a3" over a full selection gives "123", one beep and false.
bool TNumEdit::PasteText(const QString& pasted) {
  if (isReadOnly()) return false;
  bool refused = false;
  for (const QChar c : pasted) {
    // Without isPrint() a pasted character 8 would act as Backspace.
    if (!c.isPrint() || !typeChar(c)) refused = true;
  }
  if (refused) beep();
  return !refused;
}

void TNumEdit::keyPressEvent(QKeyEvent* e) {
  if (isReadOnly()) {
    QLineEdit::keyPressEvent(e);
    return;
  }
  if (e->matches(QKeySequence::Paste)) {
    e->accept();
    PasteText(QApplication::clipboard()->text());
    return;
  }
  // Handled before the Ctrl letters below, which would turn C and X into control codes.
  if (e->matches(QKeySequence::Copy) || e->matches(QKeySequence::Cut)) {
    QLineEdit::keyPressEvent(e);
    return;
  }
  const Qt::KeyboardModifiers mods = e->modifiers();
  // Ctrl with Alt goes on, since Windows reports AltGr that way.
  if ((mods & Qt::AltModifier) && !(mods & Qt::ControlModifier)) {
    e->ignore();  // menu accelerators: never typed
    return;
  }
  QChar key;
  if (e->key() == Qt::Key_Backspace) {
    key = QChar(8);
  } else if ((mods & Qt::ControlModifier) && e->key() >= Qt::Key_A && e->key() <= Qt::Key_Z) {
    // Ctrl+A gives 1 and Ctrl+Z 26; Ctrl+H gives 8, the same code as Backspace. OnKeyPress sees
    // these codes.
    key = QChar(e->key() - Qt::Key_A + 1);  // a control character: refused below
  } else {
    const QString t = e->text();
    if (t.isEmpty() || !t.at(0).isPrint()) {
      QLineEdit::keyPressEvent(e);  // caret movement, Delete, Enter, Esc ...
      return;
    }
    key = t.at(0);
  }
  e->accept();
  if (OnKeyPress) {
    OnKeyPress(this, key);
    // A null key ends here without a beep: that is how a handler swallows it. Pasted characters do
    // not pass through OnKeyPress.
    if (key.isNull()) return;
  }
  if (!typeChar(key)) beep();
}

void TNumEdit::inputMethodEvent(QInputMethodEvent* e) {
  // Committed text would otherwise be inserted by QLineEdit without the key rules.
  if (!e->commitString().isEmpty() && !isReadOnly()) {
    e->accept();
    PasteText(e->commitString());
    return;
  }
  QLineEdit::inputMethodEvent(e);
}

void TNumEdit::contextMenuEvent(QContextMenuEvent* e) {
  QMenu* menu = createStandardContextMenu();
  // popup() returns while the menu is still open, so the menu deletes itself on closing.
  menu->setAttribute(Qt::WA_DeleteOnClose);
  // The standard paste item, known by its shortcut text whatever the language.
  const QString pasteKeys = QKeySequence(QKeySequence::Paste).toString(QKeySequence::NativeText);
  for (QAction* a : menu->actions()) {
    const QString t = a->text();
    const qsizetype tab = t.indexOf(u'\t');
    if (a->objectName() != QLatin1String("edit-paste") && (tab < 0 || t.mid(tab + 1) != pasteKeys)) continue;
    a->setObjectName(QStringLiteral("edit-paste"));
    // The built-in paste must go first, or one click would insert the raw text as well.
    QObject::disconnect(a, &QAction::triggered, nullptr, nullptr);
    ui::on(a, &QAction::triggered, this, [this] { PasteText(QApplication::clipboard()->text()); });
  }
  menu->popup(e->globalPos());
}

// ---- focus, mouse, drawing ---------------------------------------------------

void TNumEdit::focusInEvent(QFocusEvent* e) {
  QLineEdit::focusInEvent(e);
  // Brings the text to FDecimals places, so "5" becomes "5.00" with two. It comes before
  // selectAll() because setText() drops the selection.
  setText(rtl::FormatFixed(Value(), FDecimals));
  selectAll();
  // The click that gave the focus would place the caret: it selects all too.
  selectOnClick_ = e->reason() == Qt::MouseFocusReason;
}

void TNumEdit::mousePressEvent(QMouseEvent* e) {
  QLineEdit::mousePressEvent(e);
  // The base class has just placed the caret, so the selection is made after it, once: the next
  // click places the caret as usual.
  if (selectOnClick_) selectAll();
  selectOnClick_ = false;
}

void TNumEdit::mouseReleaseEvent(QMouseEvent* e) {
  if (e->button() == Qt::MiddleButton && QApplication::clipboard()->supportsSelection()) {
    // The X11 selection paste, by the key rules too.
    e->accept();
    if (!isReadOnly()) {
      deselect();
      // The text goes in at the pointer, not at the old caret.
      setCursorPosition(cursorPositionAt(e->position().toPoint()));
      PasteText(QApplication::clipboard()->text(QClipboard::Selection));
    }
    return;
  }
  QLineEdit::mouseReleaseEvent(e);
}

void TNumEdit::paintEvent(QPaintEvent* e) {
  if (hasFocus()) {
    QLineEdit::paintEvent(e);
    return;
  }
  QPainter p(this);
  QStyleOptionFrame panel;
  initStyleOption(&panel);
  style()->drawPrimitive(QStyle::PE_PanelLineEdit, &panel, &p, this);
  QRect r = style()->subElementRect(QStyle::SE_LineEditContents, &panel, this);
  r = r.marginsRemoved(textMargins());
  r.adjust(2, 0, -2, 0);  // the edit box's own horizontal margin
  // Names the colour group outright, so an enabled box in an inactive window keeps the active text
  // colour.
  p.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::Text));
  p.setFont(font());
  p.drawText(r, int(flagsOf(FAlignment)), DisplayText());
}

}  // namespace ui
