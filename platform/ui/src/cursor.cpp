/*
 * Keeps the wait cursor up while an HourGlass lives; nested ones stack.
 */
#include "ui/cursor.h"

#include <QCursor>
#include <QGuiApplication>

namespace ui {

HourGlass::HourGlass() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
HourGlass::~HourGlass() { QGuiApplication::restoreOverrideCursor(); }

}  // namespace ui
