#pragma once
// The quartering screen's stock-label second copy: boxes of the screen's
// list of the day only.
#include "weighing/u_pesagemdetalheetiqueta.h"

class TF_QuarteioDetalheEtiqueta : public TF_PesagemDetalheEtiqueta {
  Q_OBJECT
 public:
  explicit TF_QuarteioDetalheEtiqueta(QWidget* owner = nullptr);

 protected:
  TF_PesagemDetalhe* Tela() const override;
  db::Query* ListaDoDia() const override;
};

extern TF_QuarteioDetalheEtiqueta* F_QuarteioDetalheEtiqueta;
