/*
 * Draws a round lamp in its on or off colour, or in a darkened off colour while it is disabled.
 * Setters and enable changes only ask for a repaint; paintEvent() then picks the colour through
 * Color().
 */
#include "ui/led.h"

#include <QEvent>
#include <QPainter>
#include <algorithm>

namespace ui {

Led::Led(QWidget* parent, QColor on, QColor off) : QWidget(parent), colorOn_(on), colorOff_(off) {
  setFocusPolicy(Qt::NoFocus);
}

void Led::setActive(bool on) {
  if (on_ == on) return;
  on_ = on;
  update();
}

QColor Led::Color() const {
  if (!isEnabled()) return colorOff_.darker(150);
  return on_ ? colorOn_ : colorOff_;
}

void Led::setColorOn(const QColor& c) {
  colorOn_ = c;
  update();
}

void Led::setColorOff(const QColor& c) {
  colorOff_ = c;
  update();
}

void Led::changeEvent(QEvent* e) {
  if (e->type() == QEvent::EnabledChange) update();
  QWidget::changeEvent(e);
}

void Led::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  // In a 20 by 30 widget d is 18 and the circle starts at (1, 6).
  const int d = std::min(width(), height()) - 2;
  const QRectF r((width() - d) / 2.0, (height() - d) / 2.0, d, d);
  p.setPen(QPen(Qt::black, 1));
  p.setBrush(Color());
  p.drawEllipse(r);
}

}  // namespace ui
