#pragma once
// TF_LoginLiberacaoPesagemDesossa ("Login para Liberação"): another user's
// password proven so that user can release what the operator's own rights
// do not cover. It reports nothing itself: the caller reads Conected and
// Username and checks that user's right.
//
//   auto* f = new TF_LoginLiberacaoPesagemDesossa(F_ImpressaoEtiquetas);
//   f->ShowModal();
//   if (f->Conected) ... f->Username ...
//   delete f;
#include "labelling/c_login.h"

class TF_LoginLiberacaoPesagemDesossa : public TCF_Login {
  Q_OBJECT
 public:
  explicit TF_LoginLiberacaoPesagemDesossa(QWidget* owner = nullptr);

  bool Conected = false;
  QString Username;
  int UserCode = 0;

  void B_OkClick(QObject* Sender) override;
  void B_CancelClick(QObject* Sender) override;
};
