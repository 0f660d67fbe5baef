/*
 * Helpers for fonts, colours and contrast, and a framed panel with an optional caption. The
 * readable text setter ties the colour helpers together: it finds the background behind a widget,
 * measures the contrast and, if that is too low, changes the background and leaves the text colour
 * as asked.
 */
#include "ui/style.h"

#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QLineEdit>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include "ui/label.h"

namespace ui {

// Red sits in the lowest byte and the top byte is ignored: 0xFF8000 gives red 0, green 128, blue
// 255.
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
QFont timesNewRoman(int pointSize, bool bold) {
  return make(QStringLiteral("Times New Roman"), pointSize, bold);
}

// Assumes 96 pixels and 72 points to the inch: 11 pixels make 8.25, rounded to 8 points.
int pixelsToPoints(int pixels) { return int(std::lround(pixels * 72.0 / 96.0)); }

void setFontSize(QWidget* w, int points) {
  if (!w || points <= 0) return;
  QFont f = w->font();
  f.setPointSize(points);
  w->setFont(f);
}

int fontSize(const QWidget* w) { return w ? w->font().pointSize() : 0; }

namespace {
double luminance(const QColor& c) {
  const auto lin = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
  return 0.2126 * lin(c.redF()) + 0.7152 * lin(c.greenF()) + 0.0722 * lin(c.blueF());
}
}  // namespace

// The order of the colours does not matter. The result runs from 1 for equal luminance to 21 for
// black on white (1.05 / 0.05).
double contrastRatio(const QColor& a, const QColor& b) {
  const double la = luminance(a), lb = luminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// A pure red reaches only 4:1 on white.
double readableContrast(const QColor& text) {
  return text.red() > 150 && text.green() < 80 && text.blue() < 80 ? 3.0 : 4.5;
}

// A widget that does not fill its background shows its parent's, so the search climbs to the first
// one that fills or to the window. A null widget gets the application's default palette.
QColor backgroundOf(const QWidget* w) {
  for (const QWidget* p = w; p; p = p->parentWidget()) {
    if (p->autoFillBackground() || p->isWindow()) return p->palette().color(QPalette::Window);
  }
  return QPalette().color(QPalette::Window);
}

void setTextColor(QWidget* w, const QColor& c) {
  if (!w) return;
  QPalette p = w->palette();
  p.setColor(QPalette::WindowText, c);
  p.setColor(QPalette::ButtonText, c);
  p.setColor(QPalette::Text, c);
  w->setPalette(p);
}

void setTextColorReadable(QWidget* w, const QColor& c) {
  setTextColor(w, c);
  if (w && contrastRatio(c, backgroundOf(w)) < readableContrast(c)) {
    const QColor preto(Qt::black), branco(Qt::white);
    // The ratios to black and to white multiply to 21, so the better one is at least about 4.58
    // and passes both limits of readableContrast. Yellow text on white, for instance, gets black
    // behind it.
    setBackground(w, contrastRatio(c, preto) >= contrastRatio(c, branco) ? preto : branco);
  }
}

void setBackground(QWidget* w, const QColor& c) {
  if (!w) return;
  QPalette p = w->palette();
  p.setColor(QPalette::Window, c);
  // Edits paint their field with Base; a container keeps its children's.
  if (qobject_cast<QLineEdit*>(w) || qobject_cast<QAbstractSpinBox*>(w) || qobject_cast<QComboBox*>(w) ||
      qobject_cast<QAbstractScrollArea*>(w))
    p.setColor(QPalette::Base, c);
  w->setPalette(p);
  // Without this a child widget would not paint its Window colour, and backgroundOf would pass
  // over it to the parent.
  w->setAutoFillBackground(true);
}

Panel::Panel(QWidget* parent) : QFrame(parent), label_(new Label(this)) {
  auto* l = new QVBoxLayout(this);
  l->setContentsMargins(4, 4, 4, 4);
  l->addWidget(label_);
  label_->setAlignment(Qt::AlignCenter);
  label_->setObjectName(QStringLiteral("caption"));
  // Without a caption the panel's controls have its whole height.
  label_->hide();
  setBevel(Bevel::Raised);
}

QString Panel::Caption() const { return label_->text(); }
void Panel::setCaption(const QString& text) {
  label_->setText(text);
  label_->setVisible(!text.isEmpty());
}

void Panel::setCaptionFont(const QFont& f) { setFont(f); }  // the caption inherits it

// Set on the label alone, so the panel's other children keep their text colour.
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
