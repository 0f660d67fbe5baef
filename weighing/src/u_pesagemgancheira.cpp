#include "weighing/u_pesagemgancheira.h"

TF_PesagemGancheira* F_PesagemGancheira = nullptr;

TF_PesagemGancheira::TF_PesagemGancheira(QWidget* owner) : ui::Form(owner) {
  setObjectName(QStringLiteral("F_PesagemGancheira"));
  setWindowTitle(QStringLiteral("Pesagem Gancheira"));
}
