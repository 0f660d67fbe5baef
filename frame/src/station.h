#pragma once
// Platform bits of U_KOVAR kept apart from the routines.
#include <QString>

class QWidget;

namespace frame {

// The computer's own name (without the remote-desktop client's).
QString computerNameOfStation();
// A radio group: a group box that holds radio buttons and nothing else
// (a plain group box with other controls keeps its state).
bool isRadioGroup(const QWidget* w);

}  // namespace frame
