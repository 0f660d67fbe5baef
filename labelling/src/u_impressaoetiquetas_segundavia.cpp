// The label screen: the second copy and the reversals.
#include "labelling/u_impressaoetiquetas.h"

void TF_ImpressaoEtiquetas::PreparaSegundaVia() {}

void TF_ImpressaoEtiquetas::B_SegundaViaClick(QObject*) {}

void TF_ImpressaoEtiquetas::B_EstornoClick(QObject*) {}

void TF_ImpressaoEtiquetas::b_EstornaUltimaEtiquetaClick(QObject*) {}

void TF_ImpressaoEtiquetas::btnEtqPalletClick(QObject*) {}

void TF_ImpressaoEtiquetas::Q_OrdemProducaoAfterScroll() {}
