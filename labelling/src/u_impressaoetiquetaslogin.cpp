#include "labelling/u_impressaoetiquetaslogin.h"

TF_ImpressaoEtiquetasLogin* F_ImpressaoEtiquetasLogin = nullptr;

TF_ImpressaoEtiquetasLogin::TF_ImpressaoEtiquetasLogin(QWidget* owner) : ui::Form(owner) {
  setObjectName(QStringLiteral("F_ImpressaoEtiquetasLogin"));
  setWindowTitle(QStringLiteral("Login"));
}
