/*
 * Ties the shared label form to the quartering screen: both overrides read that screen's global
 * pointer, so the day's list is null while no screen exists.
 */
#include "weighing/u_quarteiodetalheetiqueta.h"

#include "weighing/u_pesagemdetalhe.h"

TF_QuarteioDetalheEtiqueta* F_QuarteioDetalheEtiqueta = nullptr;

TF_QuarteioDetalheEtiqueta::TF_QuarteioDetalheEtiqueta(QWidget* owner)
    : TF_PesagemDetalheEtiqueta(owner, false) {
  setObjectName(QStringLiteral("F_QuarteioDetalheEtiqueta"));
}

TF_PesagemDetalhe* TF_QuarteioDetalheEtiqueta::Tela() const { return F_QuarteioDetalhe; }

db::Query* TF_QuarteioDetalheEtiqueta::ListaDoDia() const {
  return F_QuarteioDetalhe ? F_QuarteioDetalhe->Q_PesagemQuarteio : nullptr;
}
