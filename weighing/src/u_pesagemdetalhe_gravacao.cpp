// The record of a confirmed piece and its stock label.
#include "weighing/u_pesagemdetalhe.h"

void TF_PesagemDetalhe::PreparaGravacao() {}

void TF_PesagemDetalhe::GravaPesagem() {}

void TF_PesagemDetalhe::Imprime_Etiquetas(double, double, double, double) {}
