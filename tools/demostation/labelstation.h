#pragma once
// The label station's operator road for one box, through the windows the
// module opened: the line and the password at the login, F1, the scale
// chosen, the product's GTIN scanned, the pieces confirmed, a box settling
// on the scale, the confirm button and its label at the printer. The demo
// walks it headless; the end-to-end test proves it. The hands that reach
// the devices (the reader, the scale, the printer) are the caller's.
#include <QString>
#include <functional>

class QComboBox;
class QWidget;

namespace demostation {

// The widget of that objectName in the visible windows (the active modal
// one and the active window first); null when none.
QWidget* findVisible(const QString& objectName);

// Opens the combo's drop-down, goes down to the row of that text and takes
// it with Enter; true when the combo shows it.
bool choose(QComboBox* combo, const QString& text);

struct Box {
  QString line = QStringLiteral("SAIDA PRODUCAO DESOSSA");
  QString password;
  QString scale = QStringLiteral("BALANCA TOLEDO COM4");
  QString gtin = QStringLiteral("7891000002001");
  double kg = 12.5;
};

struct Hands {
  std::function<bool(const QString& code)> scan;  // through the station's reader
  std::function<void(double kg)> load;             // a load settles on the scale
  std::function<int()> labels;                     // labels the printer got so far
};

// Walks the road from the login window (already up) to the box's label;
// then runs more on the label screen, when given, and closes the screen.
// Empty when the label came; otherwise what went wrong.
QString weighBox(const Box& box, const Hands& hands, const std::function<void(QWidget* screen)>& more = {});

}  // namespace demostation
