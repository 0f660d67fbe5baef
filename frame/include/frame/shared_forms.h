#pragma once
// Minimal stand-ins for the library's shared dialogs, so the start-up and the
// hand-over can create them. Each class is replaced by its full form by its
// owner (search dialogs, error dialog); keep the names and the globals.
#include <exception>

#include "frame/c_pesquisaglobal5.h"  // TF_PesquisaGlobal5
#include "frame/u_erro.h"  // TF_Erro, F_Erro
#include "ui/form.h"

class TF_PesquisaGlobal : public ui::Form {
  Q_OBJECT
 public:
  explicit TF_PesquisaGlobal(QWidget* owner = nullptr);
};

class TF_PesquisaGlobal2 : public ui::Form {
  Q_OBJECT
 public:
  explicit TF_PesquisaGlobal2(QWidget* owner = nullptr);
};

class TF_PesquisaGlobal5Report : public ui::Form {
  Q_OBJECT
 public:
  explicit TF_PesquisaGlobal5Report(QWidget* owner = nullptr);
};

extern TF_PesquisaGlobal* F_PesquisaGlobal;
extern TF_PesquisaGlobal2* F_PesquisaGlobal2;
extern TF_PesquisaGlobal5Report* F_PesquisaGlobal5Report;
