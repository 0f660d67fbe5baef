// The label screen: the product entry: product code, barcode, order label and the slaughter-lot panel rule.
#include "labelling/u_impressaoetiquetas.h"

void TF_ImpressaoEtiquetas::PreparaProduto() {}

void TF_ImpressaoEtiquetas::Edit2Enter() {}

void TF_ImpressaoEtiquetas::Edit2Change() {}

void TF_ImpressaoEtiquetas::Edit2KeyDown(int&, Qt::KeyboardModifiers) {}

void TF_ImpressaoEtiquetas::Edit2KeyPress(QChar&) {}

bool TF_ImpressaoEtiquetas::Edit2Exit() { return false; }

void TF_ImpressaoEtiquetas::SpeedButton1Click(QObject*) {}

bool TF_ImpressaoEtiquetas::edtEtiquetaExit() { return false; }

void TF_ImpressaoEtiquetas::AjustaPainelLoteAbate() {}
