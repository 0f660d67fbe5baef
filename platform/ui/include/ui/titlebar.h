#pragma once
// The width a window needs for its title bar to show the whole caption.
// Header only: the host, which links none of the modules' toolkit, sizes
// its own window by it too.
#include <QApplication>
#include <QFont>
#include <QFontMetrics>
#include <QString>
#include <algorithm>

namespace ui {

// The caption in a bold face beside the window manager's icon and three
// buttons, each about as wide as the bar is high, with their padding: six
// heights of the bar (at least 20 pixels). Under openbox the caption of
// "KOVAR - libpesamod.so" needs 110 pixels of that beside its text.
inline int titleBarWidth(const QString& caption, int titleBarHeight = 20) {
  QFont negrito = QApplication::font();
  negrito.setBold(true);
  return QFontMetrics(negrito).horizontalAdvance(caption) + 6 * std::max(titleBarHeight, 20);
}

}  // namespace ui
