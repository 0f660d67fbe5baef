// The label screen: the internal labels read for the box.
#include "labelling/u_impressaoetiquetas.h"

void TF_ImpressaoEtiquetas::PreparaEtiquetaInterna() {}

bool TF_ImpressaoEtiquetas::LeEtiquetasInternas(bool) { return false; }
