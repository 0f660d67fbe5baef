// Hook racks: starting one, the rack mode and the rack label.
#include "weighing/u_pesagemdetalhe.h"

void TF_PesagemDetalhe::PreparaGancheira() {}

void TF_PesagemDetalhe::btnGancheiraClick(QObject*) {}

void TF_PesagemDetalhe::IniciaNovaGancheira() {}

void TF_PesagemDetalhe::AtualizaPesoGancheira() {}

void TF_PesagemDetalhe::chkGancheiraClick(QObject*) {}

void TF_PesagemDetalhe::btnEtiquetaPalletClick(QObject*) {}

void TF_PesagemDetalhe::ImprimeEtiquetaPallet(double) {}
