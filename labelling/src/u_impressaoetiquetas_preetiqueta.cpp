// The label screen: the pre-labels.
#include "labelling/u_impressaoetiquetas.h"

void TF_ImpressaoEtiquetas::PreparaPreEtiqueta() {}

void TF_ImpressaoEtiquetas::btnLerPreEtiquetaClick(QObject*) {}

void TF_ImpressaoEtiquetas::HabilitaPreEtiqueta() {}
