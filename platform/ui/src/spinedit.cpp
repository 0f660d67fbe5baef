/*
 * Gives QSpinBox separate minimum and maximum setters and assignable OnChange and OnEnter
 * handlers, each copied before its call so that it may replace itself.
 */
#include "ui/spinedit.h"

#include <limits>

#include "ui/form.h"
#include "ui/guard.h"

namespace ui {

SpinEdit::SpinEdit(QWidget* parent) : QSpinBox(parent) {
  applyRange();
  // Keyboard tracking: every typed digit is a change, as the screens expect.
  setKeyboardTracking(true);
  ui::on(this, &QSpinBox::valueChanged, this, [this] {
    if (OnChange) {
      auto h = OnChange;
      h();
    }
  });
  setOnEnter(this, [this] {
    if (OnEnter) {
      auto h = OnEnter;
      h();
    }
  });
}

// Both limits at 0 mean no limit. A maximum below the minimum is lifted to it: minimum 5 with max_
// still 0 gives 5..5.
void SpinEdit::applyRange() {
  if (min_ == 0 && max_ == 0)
    setRange(std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
  else
    setRange(min_, std::max(min_, max_));
}

void SpinEdit::setValue(int v) { QSpinBox::setValue(v); }

void SpinEdit::setMinValue(int v) {
  min_ = v;
  applyRange();
}

void SpinEdit::setMaxValue(int v) {
  max_ = v;
  applyRange();
}

}  // namespace ui
