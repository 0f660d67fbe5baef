#pragma once
// Control kinds of U_KOVAR that Qt has no class for.
class QWidget;

namespace frame {

// A radio group: a group box that holds radio buttons and nothing else
// (a plain group box with other controls keeps its state).
bool isRadioGroup(const QWidget* w);

}  // namespace frame
