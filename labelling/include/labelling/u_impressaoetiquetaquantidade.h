#pragma once
// TF_ImpressaoEtiquetaQuantidade: the number of labels of a multiple-label
// run. The label screen makes it with itself as owner and shows it modally
// from the box confirmation; Print starts the run through the screen's box
// label request and Cancel asks the run to stop before its next label. The
// gauge and the status bar are the run's progress display. Closing waits for
// the run (its calls into the screen keep being served) and frees it.
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QStatusBar>
#include <QString>
#include <memory>

#include "frame/c_form5.h"

namespace db {
class Query;
}
namespace ui {
class TNumEdit;
}

class TF_ImpressaoEtiquetaQuantidade : public TF_Single_Form5 {
  Q_OBJECT
 public:
  explicit TF_ImpressaoEtiquetaQuantidade(QWidget* owner = nullptr);
  ~TF_ImpressaoEtiquetaQuantidade() override;

  static QString Caption() { return QStringLiteral("Informe a Quantidade de Etiquetas....."); }

  int qtde_etiquetas = 0;  // the count of the current run

  ui::TNumEdit* nedQtdEtq;
  QProgressBar* Gauge1;
  QStatusBar* BarEtiquetas;
  QLabel* Label2;
  QPushButton* SpeedButton2;  // &Imprimir (Enter)
  QPushButton* SpeedButton1;  // &Cancela (Esc)
  db::Query* Q_Parametros;

  // The ceiling of the parameters (QUANTIDADE_MAX_ETIQ_MULTIPLA, 0: none),
  // as read when the dialog was shown.
  double QuantidadeMaxima() const;

  // A count above the ceiling: the message and a silent abort.
  bool nedQtdEtqExit();
  virtual void SpeedButton2Click(QObject* Sender);
  virtual void SpeedButton1Click(QObject* Sender);
  void B_SairClick(QObject* Sender) override;

 protected:
  void FormShow() override;
  void FormClose() override;

 private:
  void ConfereMaximo();
  std::unique_ptr<db::Query> parametros_;
};

extern TF_ImpressaoEtiquetaQuantidade* F_ImpressaoEtiquetaQuantidade;
