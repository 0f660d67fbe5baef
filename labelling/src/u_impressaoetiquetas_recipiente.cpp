// The label screen: the industrial container and rods tare.
#include "labelling/u_impressaoetiquetas.h"

void TF_ImpressaoEtiquetas::PreparaRecipiente() {}

void TF_ImpressaoEtiquetas::ConfiguraRecipienteIndustrial(const QString&) {}

void TF_ImpressaoEtiquetas::BuscaUltimoRecipiente() {}

void TF_ImpressaoEtiquetas::CalculaTaraRecipiente() {}
