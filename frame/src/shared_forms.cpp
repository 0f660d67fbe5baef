#include "frame/shared_forms.h"

#include "rtl/exceptions.h"
#include "ui/messages.h"

TF_PesquisaGlobal* F_PesquisaGlobal = nullptr;
TF_PesquisaGlobal2* F_PesquisaGlobal2 = nullptr;
TF_PesquisaGlobal5Report* F_PesquisaGlobal5Report = nullptr;

TF_PesquisaGlobal::TF_PesquisaGlobal(QWidget* owner) : ui::Form(owner) {
  setObjectName(QStringLiteral("F_PesquisaGlobal"));
}

TF_PesquisaGlobal2::TF_PesquisaGlobal2(QWidget* owner) : ui::Form(owner) {
  setObjectName(QStringLiteral("F_PesquisaGlobal2"));
}

TF_PesquisaGlobal5Report::TF_PesquisaGlobal5Report(QWidget* owner) : ui::Form(owner) {
  setObjectName(QStringLiteral("F_PesquisaGlobal5Report"));
}
