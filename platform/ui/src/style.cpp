#include "ui/style.h"

#include <QVBoxLayout>
#include <cmath>
#include "ui/label.h"

namespace ui {

QColor colorOf(std::uint32_t v) { return QColor(int(v & 0xFF), int((v >> 8) & 0xFF), int((v >> 16) & 0xFF)); }

namespace {
QFont make(const QString& family, int points, bool bold) {
  QFont f(family);
  f.setPointSize(points > 0 ? points : 8);
  f.setBold(bold);
  return f;
}
}  // namespace

QFont verdana(int pointSize, bool bold) { return make(QStringLiteral("Verdana"), pointSize, bold); }
QFont timesNewRoman(int pointSize, bool bold) { return make(QStringLiteral("Times New Roman"), pointSize, bold); }

int pixelsToPoints(int pixels) { return int(std::lround(pixels * 72.0 / 96.0)); }

void setFontSize(QWidget* w, int points) {
  if (!w || points <= 0) return;
  QFont f = w->font();
  f.setPointSize(points);
  w->setFont(f);
}

int fontSize(const QWidget* w) { return w ? w->font().pointSize() : 0; }

void setTextColor(QWidget* w, const QColor& c) {
  if (!w) return;
  QPalette p = w->palette();
  p.setColor(QPalette::WindowText, c);
  p.setColor(QPalette::ButtonText, c);
  p.setColor(QPalette::Text, c);
  w->setPalette(p);
}

void setBackground(QWidget* w, const QColor& c) {
  if (!w) return;
  QPalette p = w->palette();
  p.setColor(QPalette::Window, c);
  w->setPalette(p);
  w->setAutoFillBackground(true);
}

Panel::Panel(QWidget* parent) : QFrame(parent), label_(new Label(this)) {
  auto* l = new QVBoxLayout(this);
  l->setContentsMargins(4, 4, 4, 4);
  l->addWidget(label_);
  label_->setAlignment(Qt::AlignCenter);
  label_->setObjectName(QStringLiteral("caption"));
  setBevel(Bevel::Raised);
}

QString Panel::Caption() const { return label_->text(); }
void Panel::setCaption(const QString& text) { label_->setText(text); }

void Panel::setCaptionFont(const QFont& f) { setFont(f); }  // the caption inherits it

void Panel::setCaptionColor(const QColor& c) { setTextColor(label_, c); }

void Panel::setBevel(Bevel b) {
  switch (b) {
    case Bevel::None:
      setFrameStyle(QFrame::NoFrame);
      break;
    case Bevel::Lowered:
      setFrameStyle(QFrame::Panel | QFrame::Sunken);
      break;
    case Bevel::Raised:
      setFrameStyle(QFrame::Panel | QFrame::Raised);
      break;
  }
}

}  // namespace ui
