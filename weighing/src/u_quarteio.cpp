#include "weighing/u_quarteio.h"

TF_Quarteio* F_Quarteio = nullptr;

TF_Quarteio::TF_Quarteio(QWidget* owner) : ui::Form(owner) {
  setObjectName(QStringLiteral("F_Quarteio"));
  setWindowTitle(QStringLiteral("Pesagem do Quarteio"));
}
