#pragma once
// TF_ImpressaoEtiquetasAlteraLote: the production lot the next boxes carry,
// accepted only among the lots granted to the user for the screen's origin
// and operation. The label screen's lot button makes it, shows it modally,
// reads botaoSaida (1 OK, 2 cancel) and CheckBox1 ("Alterar Definitivo"),
// and frees it. A lot found is written into the screen's lot state.
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QString>
#include <memory>

#include "ui/form.h"

namespace db {
class Query;
}

class TF_ImpressaoEtiquetasAlteraLote : public ui::Form {
  Q_OBJECT
 public:
  explicit TF_ImpressaoEtiquetasAlteraLote(QWidget* owner = nullptr);
  ~TF_ImpressaoEtiquetasAlteraLote() override;

  static QString Caption() { return QStringLiteral("Informe o Lote"); }

  int botaoSaida = 1;  // 1 = OK, 2 = cancel

  QLineEdit* Edit1;           // lot number
  QPushButton* SpeedButton3;  // search (F3)
  QLabel* Label16;            // lot description
  QCheckBox* CheckBox1;       // "Alterar Definitivo"
  QPushButton* SpeedButton2;  // OK
  QPushButton* SpeedButton1;  // cancel
  db::Query* Q_ParametroLote;

  // Looks the typed lot up among the user's: found, it becomes the screen's
  // lot; not found, the message and false. A number that is not one raises a
  // conversion error.
  bool ConfereLoteInformado();
  virtual void SpeedButton2Click(QObject* Sender);
  virtual void SpeedButton1Click(QObject* Sender);
  virtual void SpeedButton3Click(QObject* Sender);

 protected:
  void FormShow() override;
  void FormCloseQuery(bool& canClose) override;
  void FormKeyPress(QObject* Sender, QChar& Key) override;

 private:
  std::unique_ptr<db::Query> parametroLote_;
};

extern TF_ImpressaoEtiquetasAlteraLote* F_ImpressaoEtiquetasAlteraLote;
