// The record of a confirmed piece and its stock label.
#include "weighing/u_pesagemdetalhe.h"

void TF_PesagemDetalhe::PreparaGravacao() {}

bool TF_PesagemDetalhe::GravaPesagem() { return true; }

void TF_PesagemDetalhe::Imprime_Etiquetas(double, double, double, double) {}
