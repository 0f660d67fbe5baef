#pragma once
// A LED lamp: on or off, each with its colour (the armed lamp of the
// weighing screens is green when on; a port's connection lamp is green when
// open and red when closed). A disabled lamp is drawn dimmed and stays off.
#include <QColor>
#include <QWidget>

namespace ui {

class Led : public QWidget {
  Q_OBJECT
 public:
  explicit Led(QWidget* parent = nullptr, QColor on = QColor(0, 200, 0), QColor off = QColor(0, 70, 0));

  bool Active() const { return on_; }
  void setActive(bool on);
  // The colour it shows now.
  QColor Color() const;
  QColor ColorOn() const { return colorOn_; }
  QColor ColorOff() const { return colorOff_; }
  void setColorOn(const QColor& c);
  void setColorOff(const QColor& c);

  QSize sizeHint() const override { return {18, 18}; }

 protected:
  void paintEvent(QPaintEvent* e) override;
  void changeEvent(QEvent* e) override;

 private:
  bool on_ = false;
  QColor colorOn_, colorOff_;
};

}  // namespace ui
