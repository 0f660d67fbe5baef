#pragma once
// The port's set-up dialog answered as an operator answers it: the keys, one
// after the other, into whatever control of the dialog has the focus (Tab
// to the next setting, Down/End in a list, Enter for OK, Esc for Cancel).
// Needs an active ui::seam::Scope.
#include <QApplication>
#include <QTest>
#include <initializer_list>
#include <vector>

#include "ui/form.h"
#include "ui/seam.h"

namespace devtest {

inline void RespondeConfiguracaoPorta(std::initializer_list<Qt::Key> teclas) {
  std::vector<Qt::Key> t(teclas);
  ui::seam::answerForm(QStringLiteral("SetupDialog"), [t](ui::Form& f) {
    // The operator's keys go to the dialog, the window that has them.
    QApplication::setActiveWindow(&f);
    for (Qt::Key k : t) QTest::keyClick(f.focusWidget() ? f.focusWidget() : &f, k);
  });
}

// From the port's name: the rate two steps up (9600 -> 19200), OK.
inline void RespondeVelocidade19200() {
  RespondeConfiguracaoPorta({Qt::Key_Tab, Qt::Key_Down, Qt::Key_Down, Qt::Key_Return});
}

}  // namespace devtest
