#include "ui/dateedit.h"

#include "rtl/exceptions.h"
#include "ui/form.h"
#include "ui/guard.h"

namespace ui {

DateEdit::DateEdit(QWidget* parent) : QLineEdit(parent) {
  // Digits optional, blanks shown as spaces: "  /  /    " when empty.
  setInputMask(QStringLiteral("99/99/9999; "));
  setText(QString());
  ui::on(this, &QLineEdit::textChanged, this, [this] {
    if (OnChange) {
      auto h = OnChange;
      h();
    }
  });
  setOnExit(this, [this] { return exitCheck(); });
}

QString DateEdit::emptyText() { return QStringLiteral("  /  /    "); }

// Over the mask the cursor stays where it was (the end, after a set) or where
// the click fell: the first digit typed would go nowhere or mid-date.
void DateEdit::startWhenEmpty() {
  if (IsEmpty() && !isReadOnly()) setCursorPosition(0);
}

void DateEdit::focusInEvent(QFocusEvent* e) {
  QLineEdit::focusInEvent(e);
  startWhenEmpty();
}

void DateEdit::mouseReleaseEvent(QMouseEvent* e) {
  QLineEdit::mouseReleaseEvent(e);
  if (!hasSelectedText()) startWhenEmpty();
}

bool DateEdit::IsEmpty() const { return text().remove(u'/').trimmed().isEmpty(); }

std::optional<rtl::DateTime> DateEdit::Date() const {
  const QString shown = displayText();
  if (IsEmpty()) return std::nullopt;
  const QStringList parts = shown.split(u'/');
  bool okD = false, okM = false, okY = false;
  int d = 0, m = 0, y = 0;
  if (parts.size() == 3) {
    d = parts[0].trimmed().toInt(&okD);
    m = parts[1].trimmed().toInt(&okM);
    y = parts[2].trimmed().toInt(&okY);
  }
  rtl::DateTime out{};
  // A year needs its four digits: "1/1/26" is not a date here.
  if (!okD || !okM || !okY || parts[2].trimmed().size() != 4 || !rtl::TryEncodeDate(y, m, d, out))
    throw rtl::EConvertError(QStringLiteral("'%1' is not a valid date").arg(shown));
  return out;
}

rtl::Variant DateEdit::Value() const {
  const auto d = Date();
  return d ? rtl::Variant(*d) : rtl::Variant::null();
}

void DateEdit::setDate(std::optional<rtl::DateTime> d) {
  if (!d) {
    setText(QString());
    return;
  }
  setText(rtl::toQDate(*d).toString(QStringLiteral("dd/MM/yyyy")));
}

bool DateEdit::exitCheck() {
  (void)Date();  // throws on a bad date: the focus stays
  if (!OnExit) return true;
  auto h = OnExit;
  return h();
}

}  // namespace ui
