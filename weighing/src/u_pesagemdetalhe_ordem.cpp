// The boning line's typed production order and its piece traceability.
#include "weighing/u_pesagemdetalhe.h"

void TF_PesagemDetalhe::PreparaOrdem() {}

void TF_PesagemDetalhe::edtOrdemProducaoEnter() {}

void TF_PesagemDetalhe::btnOrdemProducaoClick(QObject*) {}

bool TF_PesagemDetalhe::edtOrdemProducaoExit() { return true; }

void TF_PesagemDetalhe::VerificaControlePecas() { DecisaoControlePecas(Q_Produto); }

void TF_PesagemDetalhe::DecisaoControlePecas(db::Query*) {}

void TF_PesagemDetalhe::AbreRastreabilidade(const QString&, double) {}

bool TF_PesagemDetalhe::ValidaRastreabilidadePecas() { return true; }
