// The label screen: the box barcode layouts of the screen.
#include "labelling/u_impressaoetiquetas.h"

void TF_ImpressaoEtiquetas::LocalizaParametros(double, const QString&) {}
