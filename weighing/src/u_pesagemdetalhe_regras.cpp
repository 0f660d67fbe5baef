// The rule routines the confirmation runs.
#include "weighing/u_pesagemdetalhe.h"

void TF_PesagemDetalhe::PreparaRegras() {}

void TF_PesagemDetalhe::ValidaQuantidadeOP() {}

void TF_PesagemDetalhe::ValidaProdutoQuarteio() {}

bool TF_PesagemDetalhe::ValidaEnderecoPallet(double, double) { return true; }

bool TF_PesagemDetalhe::ValidaEnderecoPallet(double, double, double) { return true; }

bool TF_PesagemDetalhe::ValidaBaixaPA(int, int, double, double) { return true; }
