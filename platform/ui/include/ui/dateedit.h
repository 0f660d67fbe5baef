#pragma once
// A date edit that can be empty: "dd/mm/yyyy" typed over a mask, shown as
// "  /  /    " when empty. It reads and sets a date or nothing; leaving it
// with a partly typed or impossible date raises an error and keeps the focus
// (the text stays for the operator to mend). Tab and Enter leave it as any
// edit. An empty one takes the digits from its first position, however the
// focus or the click arrived.
#include <QLineEdit>
#include <functional>
#include <optional>

#include "rtl/datetime.h"

namespace ui {

class DateEdit : public QLineEdit {
  Q_OBJECT
 public:
  explicit DateEdit(QWidget* parent = nullptr);

  // The text as shown, "  /  /    " when empty.
  QString Text() const { return displayText(); }
  bool IsEmpty() const;
  // The date of the text (its day, no time); nothing when empty. Throws
  // rtl::EConvertError on a partly typed or impossible date.
  std::optional<rtl::DateTime> Date() const;
  // The date as a Variant: Null when empty.
  rtl::Variant Value() const;
  // Sets the date (its day); nothing empties the edit.
  void setDate(std::optional<rtl::DateTime> d);
  void Clear() { setDate(std::nullopt); }

  // The text changed (typed or set).
  std::function<void()> OnChange;
  // The screen's exit handler, after the date check passed.
  std::function<bool()> OnExit;

  static QString emptyText();

 protected:
  void focusInEvent(QFocusEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;

 private:
  void startWhenEmpty();
  bool exitCheck();
};

}  // namespace ui
