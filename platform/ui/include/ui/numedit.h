#pragma once
// TNumEdit: the numeric edit box of the screens. Focused, it shows the plain
// number in fixed notation and lets only a valid number be typed (or pasted:
// pasted text goes through the very rules of typed keys, one character at a
// time). Unfocused, it draws the value with Decimals decimals and, with
// ShowSeparator, thousands separators; text() stays the plain number. On
// leaving it checks MinValue..MaxValue (both 0: no check) and keeps the
// focus while the value is outside.
//
// Screens set their exit handler in OnExit, never with ui::setOnExit on the
// control (that would replace the range check); OnExit runs after the range
// check passed, and returning false keeps the focus as usual.
#include <QLineEdit>
#include <QString>
#include <cstdint>
#include <functional>

namespace ui {

enum class TAlignment { taLeftJustify, taRightJustify, taCenter };

class TNumEdit : public QLineEdit {
  Q_OBJECT
 public:
  explicit TNumEdit(QWidget* parent = nullptr);
  ~TNumEdit() override;

  // The number of the text: 0 when the text is the control's name, empty, or
  // only "-".
  double Value() const;
  // Fixed notation with Decimals decimals; all selected when focused.
  void setValue(double v);

  int Decimals() const { return FDecimals; }
  void setDecimals(int d);  // 0..255; rewrites the current value
  TAlignment Alignment() const { return FAlignment; }
  void setAlignment(TAlignment a);
  double MaxValue() const { return FMaxValue; }
  void setMaxValue(double v) { FMaxValue = v; }
  double MinValue() const { return FMinValue; }
  void setMinValue(double v) { FMinValue = v; }
  bool ShowSeparator() const { return FShowSeparator; }
  void setShowSeparator(bool on);

  // Called with the control when the value is out of range on exit; without
  // a handler the default beep sounds.
  std::function<void(QObject* Sender)> OnOutOfRange;
  // The control's own key handler: runs before the number rules; setting the
  // key to a null character drops it.
  std::function<void(QObject* Sender, QChar& Key)> OnKeyPress;
  // The screen's exit handler (see above).
  std::function<bool()> OnExit;

  // MinValue <= Value <= MaxValue, or both bounds 0.
  bool CheckRange() const;
  // The text drawn without the focus.
  QString DisplayText() const;
  // Pastes text as if its characters were typed; false when any was refused
  // (one beep then).
  bool PasteText(const QString& text);

  // The number of a text under the library's decimal separator.
  static double ParseNumber(const QString& text, const QString& placeholder = QString());

 protected:
  void keyPressEvent(QKeyEvent* e) override;
  void focusInEvent(QFocusEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;
  void contextMenuEvent(QContextMenuEvent* e) override;
  void inputMethodEvent(QInputMethodEvent* e) override;
  void paintEvent(QPaintEvent* e) override;

 private:
  // Applies one typed character (after "," / "." became the separator);
  // false when it is refused.
  bool typeChar(QChar key);
  void applyEdit(const QString& text, int cursor, int selStart = -1, int selLength = 0);
  bool exitCheck();
  void applyAlignment();

  TAlignment FAlignment = TAlignment::taRightJustify;
  std::uint8_t FDecimals = 2;
  double FMaxValue = 0;
  double FMinValue = 0;
  bool FShowSeparator = true;
  bool selectOnClick_ = false;
};

}  // namespace ui

using ui::TNumEdit;
