#pragma once
// TF_ImpressaoEtiquetasTara: the holder of the outer-packaging tare. The
// label screen makes it with itself as owner and writes the tare into
// NumEdit2; the dialog is never shown by the screen and its value is not
// read back. Enter and Esc click its OK and Cancel buttons.
#include <QPushButton>
#include <QString>

#include "ui/form.h"

namespace ui {
class TNumEdit;
}

class TF_ImpressaoEtiquetasTara : public ui::Form {
  Q_OBJECT
 public:
  explicit TF_ImpressaoEtiquetasTara(QWidget* owner = nullptr);
  ~TF_ImpressaoEtiquetasTara() override;

  static QString Caption() { return QStringLiteral("Informe a Tara..."); }

  ui::TNumEdit* NumEdit2;  // 3 decimals
  QPushButton* BitBtn1;    // OK
  QPushButton* BitBtn2;    // Cancel
};

extern TF_ImpressaoEtiquetasTara* F_ImpressaoEtiquetasTara;
