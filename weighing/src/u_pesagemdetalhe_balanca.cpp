// Scale packets: the serial and socket events, and the reading that arms the
// confirmation.
#include "weighing/u_pesagemdetalhe.h"

void TF_PesagemDetalhe::PreparaBalanca() {}

void TF_PesagemDetalhe::ComDataPacketBalancaPacket(const QString&) {}

void TF_PesagemDetalhe::ssClientBalancaRead() {}

void TF_PesagemDetalhe::ssClientBalancaError(int& codigoErro) { codigoErro = 0; }

void TF_PesagemDetalhe::ProcessaPacoteBalanca(const QString&) {}

void TF_PesagemDetalhe::LeituraGenerica(const QString&) {}
