#pragma once
// What the operator saw of the station's wait for the database: every
// label painted with the wait text, on any window, while it lives.
#include <QApplication>
#include <QEvent>
#include <QLabel>

#include "frame/u_commitconfirmado.h"

namespace testsupport {

class EsperaVista : public QObject {
 public:
  EsperaVista() { qApp->installEventFilter(this); }
  ~EsperaVista() override { qApp->removeEventFilter(this); }
  EsperaVista(const EsperaVista&) = delete;
  EsperaVista& operator=(const EsperaVista&) = delete;

  int pinturas = 0;  // paints of a label showing TextoAguardandoBanco
  QString onde;      // the object name of the last such label

 protected:
  bool eventFilter(QObject* o, QEvent* e) override {
    if (e->type() == QEvent::Paint)
      if (auto* l = qobject_cast<QLabel*>(o); l && l->text() == TextoAguardandoBanco()) {
        ++pinturas;
        onde = l->objectName();
      }
    return false;
  }
};

}  // namespace testsupport
