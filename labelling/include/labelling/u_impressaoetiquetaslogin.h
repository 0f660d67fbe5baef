#pragma once
// Entry screen stand-in: created by the module's export and shown by the
// frame; its owner replaces it with the full screen (keep class and global).
#include "ui/form.h"

class TF_ImpressaoEtiquetasLogin : public ui::Form {
  Q_OBJECT
 public:
  explicit TF_ImpressaoEtiquetasLogin(QWidget* owner = nullptr);
};

extern TF_ImpressaoEtiquetasLogin* F_ImpressaoEtiquetasLogin;
