// The last label, the second copies and the reversal entry.
#include "weighing/u_pesagemdetalhe.h"

void TF_PesagemDetalhe::PreparaSegundaVia() {}

void TF_PesagemDetalhe::btnUltimaEtiquetaClick(QObject*) {}

void TF_PesagemDetalhe::btnSegundaViaClick(QObject*) {}

void TF_PesagemDetalhe::btnSegundaViaGarraoClick(QObject*) {}

void TF_PesagemDetalhe::btnEstornoClick(QObject*) {}

bool TF_PesagemDetalhe::PermiteImpressaoSegundaVia(const QString&) { return false; }
