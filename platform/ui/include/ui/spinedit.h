#pragma once
// A whole-number spin edit (the piece count): its change event runs after
// every change of the value, typed, stepped or set; its enter event when the
// focus arrives. The screens hook Enter itself with the per-control key
// handlers of the form (ui::setOnKeyDown / setOnKeyPress).
#include <QSpinBox>
#include <functional>

namespace ui {

class SpinEdit : public QSpinBox {
  Q_OBJECT
 public:
  explicit SpinEdit(QWidget* parent = nullptr);

  int Value() const { return value(); }
  // Values outside MinValue..MaxValue are brought inside; both 0: no limit.
  void setValue(int v);
  int MinValue() const { return min_; }
  int MaxValue() const { return max_; }
  void setMinValue(int v);
  void setMaxValue(int v);
  // The text typed (empty while the operator cleared it).
  QString Text() const { return cleanText(); }

  std::function<void()> OnChange;
  std::function<void()> OnEnter;

 private:
  void applyRange();
  int min_ = 0;
  int max_ = 0;
};

}  // namespace ui
