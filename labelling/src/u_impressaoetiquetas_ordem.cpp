// The label screen: the production order search, the lot, the shelf flags and the production summary.
#include "labelling/u_impressaoetiquetas.h"

void TF_ImpressaoEtiquetas::PreparaOrdem() {}

void TF_ImpressaoEtiquetas::LocalizaOrdemProducao(const QString&) {}

void TF_ImpressaoEtiquetas::LocalizaProximaOrdem() {}

void TF_ImpressaoEtiquetas::VerificaQuantidadeProduzida() {}

void TF_ImpressaoEtiquetas::BuscaLote() {}

void TF_ImpressaoEtiquetas::ValidaNumeroLote() {}

void TF_ImpressaoEtiquetas::VerificaPrateleira() {}

void TF_ImpressaoEtiquetas::BuscaResumoProducao(const QString&, double) {}

void TF_ImpressaoEtiquetas::atualizarGridProdutosProcessos(double, double, double, const QString&,
                                                           TOrdemProdutosProcesso) {}

void TF_ImpressaoEtiquetas::cmbPrioridadeOPEnter() {}

void TF_ImpressaoEtiquetas::cmbPrioridadeOPClick(QObject*) {}

void TF_ImpressaoEtiquetas::cmbPrioridadeOPCloseUp() {}

void TF_ImpressaoEtiquetas::ctrlProdutosClick(QObject*) {}

void TF_ImpressaoEtiquetas::cmbItensCloseUp() {}

void TF_ImpressaoEtiquetas::cmbClassificarCloseUp() {}
