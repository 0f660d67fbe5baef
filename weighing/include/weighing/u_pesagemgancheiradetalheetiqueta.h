#pragma once
// The hook screens' stock-label second copy: boxes of the hook-rack
// screen's list of the day when that screen is open, else of the
// boning-line screen's.
#include "weighing/u_pesagemdetalheetiqueta.h"

class TF_PesagemGancheiraDetalheEtiqueta : public TF_PesagemDetalheEtiqueta {
  Q_OBJECT
 public:
  explicit TF_PesagemGancheiraDetalheEtiqueta(QWidget* owner = nullptr);

 protected:
  TF_PesagemDetalhe* Tela() const override;
  db::Query* ListaDoDia() const override;
};

extern TF_PesagemGancheiraDetalheEtiqueta* F_PesagemGancheiraDetalheEtiqueta;
