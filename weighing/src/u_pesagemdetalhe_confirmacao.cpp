// The confirmation of a weighed piece: its checks in order.
#include "weighing/u_pesagemdetalhe.h"

void TF_PesagemDetalhe::PreparaConfirmacao() {}

void TF_PesagemDetalhe::btnConfirmaClick(QObject*) {}

bool TF_PesagemDetalhe::F_ValidaEnderecamentoBloqueado(double) { return true; }
