// The label screen: the product identified by its GTIN-13.
#include "labelling/u_impressaoetiquetas.h"

void TF_ImpressaoEtiquetas::PreparaGtin() {}

bool TF_ImpressaoEtiquetas::IdentificaProdutoPorGTIN() { return false; }

void TF_ImpressaoEtiquetas::LocalizaProdutoGTIN(const QString&) {}

void TF_ImpressaoEtiquetas::TimerLeitorUSBTimer() {}

int TF_ImpressaoEtiquetas::EscolheValor(bool flag, int a, int b) { return flag ? a : b; }
