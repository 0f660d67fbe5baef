#pragma once
// TF_ImpressaoEtiquetaSaldoProducao: a small tool window on top of the label
// screen with the current order's planned, produced and missing quantity of
// the current product, per contract and customer, refreshed every 2 s while
// it shows. In reprint operation it shows empty values.
#include <QLabel>
#include <QString>
#include <memory>

#include "rtl/variant.h"
#include "ui/form.h"

namespace db {
class Query;
}
namespace ui {
class Timer;
}

class TF_ImpressaoEtiquetaSaldoProducao : public ui::Form {
  Q_OBJECT
 public:
  explicit TF_ImpressaoEtiquetaSaldoProducao(QWidget* owner = nullptr);
  ~TF_ImpressaoEtiquetaSaldoProducao() override;

  static QString Caption() { return QStringLiteral("Saldo Produção"); }
  // The statement of Q_SaldoProducao (binds id_tabela_pcp, sequencial_produto).
  static QString TextoSaldoProducao();
  // A quantity as the window shows it ("###,###,###,##0.000"); empty for Null.
  static QString FormataQuantidade(const rtl::Variant& valor);

  db::Query* Q_SaldoProducao;
  ui::Timer* TimerSaldo;  // 2000 ms while showing
  QLabel* lblOrdem;       // "Ordem de Produção"
  QLabel* lblContrato;    // "Contrato"
  QLabel* lblCliente;     // "Cliente"
  QLabel* lblEstimada;    // "Quantidade Estimada"
  QLabel* lblProduzida;   // group "Produzida"
  QLabel* lblFalta;       // group "Falta Produzir"

  void TimerSaldoTimer();

 protected:
  void FormShow() override;
  void FormClose() override;
  void hideEvent(QHideEvent* e) override;

 private:
  void MostraValores();
  std::unique_ptr<db::Query> saldo_;
};

extern TF_ImpressaoEtiquetaSaldoProducao* F_ImpressaoEtiquetaSaldoProducao;
