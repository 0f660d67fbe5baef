// The label screen: the line and process change.
#include "labelling/u_impressaoetiquetas.h"

void TF_ImpressaoEtiquetas::PreparaLinha() {}

void TF_ImpressaoEtiquetas::DBLookupComboBox2Enter() {}

void TF_ImpressaoEtiquetas::cmbProcessoDetalheEnter() {}

void TF_ImpressaoEtiquetas::DBLookupComboBox2CloseUp() {}

void TF_ImpressaoEtiquetas::cmbProcessoDetalheCloseUp() {}
