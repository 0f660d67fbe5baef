#include "ui/label.h"

namespace ui {

QString displayText(const QString& text) {
  if (!text.contains(u'\r')) return text;
  QString r = text;
  r.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  r.replace(u'\r', u'\n');
  return r;
}

Label::Label(QWidget* parent) : QLabel(parent) { setTextFormat(Qt::PlainText); }

Label::Label(const QString& text, QWidget* parent) : QLabel(parent) {
  setTextFormat(Qt::PlainText);
  setText(text);
}

void Label::setText(const QString& text) {
  set_ = text;
  shown_ = displayText(text);
  QLabel::setText(shown_);
}

// Set through QLabel (clear, a base pointer): that text is the one.
QString Label::text() const {
  const QString t = QLabel::text();
  return t == shown_ ? set_ : t;
}

}  // namespace ui
