/*
 * Ties the label dialog to whichever hook weighing screen is open, choosing the screen for
 * printing and the list in which the box must be found.
 */
#include "weighing/u_pesagemgancheiradetalheetiqueta.h"

#include "weighing/u_pesagemdetalhe.h"

TF_PesagemGancheiraDetalheEtiqueta* F_PesagemGancheiraDetalheEtiqueta = nullptr;

TF_PesagemGancheiraDetalheEtiqueta::TF_PesagemGancheiraDetalheEtiqueta(QWidget* owner)
    : TF_PesagemDetalheEtiqueta(owner, true) {
  setObjectName(QStringLiteral("F_PesagemGancheiraDetalheEtiqueta"));
}

TF_PesagemDetalhe* TF_PesagemGancheiraDetalheEtiqueta::Tela() const {
  if (F_PesagemGancheiraDetalhe) return F_PesagemGancheiraDetalhe;
  return F_PesagemGancheiraDetalheCorteMenor;
}

// Must choose in the same order as Tela; null, when neither screen exists, makes the caller refuse
// to print.
db::Query* TF_PesagemGancheiraDetalheEtiqueta::ListaDoDia() const {
  if (F_PesagemGancheiraDetalhe) return F_PesagemGancheiraDetalhe->Q_PesagemGancheira;
  return F_PesagemGancheiraDetalheCorteMenor ? F_PesagemGancheiraDetalheCorteMenor->Q_PesagemQuarteio
                                             : nullptr;
}
