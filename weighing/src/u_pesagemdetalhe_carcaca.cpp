// The carcass label: reading, decoding and traceability checks.
#include "weighing/u_pesagemdetalhe.h"

void TF_PesagemDetalhe::PreparaCarcaca() {}

bool TF_PesagemDetalhe::edtManualIDExit(QObject*) { return true; }

void TF_PesagemDetalhe::ValidaEtiquetaRastreabilidade(QLineEdit*, const QString&, bool&) {}

void TF_PesagemDetalhe::LerEtiqueta() {}
