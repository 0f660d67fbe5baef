// The label screen: the pallets of the order item and the printer graphics queries.
#include "labelling/u_impressaoetiquetas.h"

void TF_ImpressaoEtiquetas::PreparaPallet() {}

void TF_ImpressaoEtiquetas::habilitarPallet(int) {}

double TF_ImpressaoEtiquetas::AbrePallet(const QString&, double, double) { return 0; }

void TF_ImpressaoEtiquetas::ConcluirPallet(double) {}

void TF_ImpressaoEtiquetas::ImprimeEtiquetaPallet(double) {}

void TF_ImpressaoEtiquetas::b_palletClick(QObject*) {}

void TF_ImpressaoEtiquetas::b_reabrirpalletClick(QObject*) {}

void TF_ImpressaoEtiquetas::Q_OrdemProducaoAfterOpen() {}

void TF_ImpressaoEtiquetas::Q_BuscaPalletAfterOpen() {}

void TF_ImpressaoEtiquetas::Q_GRFBeforeOpen() {}

void TF_ImpressaoEtiquetas::Q_GRFAfterOpen() {}

void TF_ImpressaoEtiquetas::Q_CarregaGRFAfterOpen() {}
