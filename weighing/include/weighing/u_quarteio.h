#pragma once
// TF_Quarteio: the quartering entry screen ("Pesagem do Quarteio"), created
// by the export Ex_F_Quarteio into F_Quarteio. The working date and a
// quartering line (process 'T') give the day's totals; Pesagem finds the
// line's active Tendal order and opens the quartering weighing screen, read
// only when there is none; Carregar GRF sends the quartering layout's
// printer graphics.
#include <QToolButton>
#include <memory>

#include "weighing/u_entradapesagem.h"

class TF_Quarteio : public TF_EntradaPesagem {
  Q_OBJECT
 public:
  explicit TF_Quarteio(QWidget* owner = nullptr);
  ~TF_Quarteio() override;

  QToolButton* B_CarregarGRF;
  db::Query* Q_Grf;  // the quartering layout's packages

  virtual void B_CarregarGRFClick(QObject* Sender);

  static QString TextoSemOrdem(const QString& idLinha, const QString& descricaoLinha);

 protected:
  QString SqlQuarteio() const override;
  rtl::Variant EmpresaParametrosShow() override;
  void AbreGrf() override;
  bool BuscaOrdemAtiva() override;
  void AbrePesagem() override;

 private:
  std::unique_ptr<db::Query> qGrf_;
};

extern TF_Quarteio* F_Quarteio;
