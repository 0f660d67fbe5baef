// The label screen: the box label request.
#include "labelling/u_impressaoetiquetas.h"

void TF_ImpressaoEtiquetas::PreparaPedido() {}

QString TF_ImpressaoEtiquetas::ImprimeEtiqueta(int, const QString&, bool) { return QString(); }

bool TF_ImpressaoEtiquetas::ImprimirEtiqueta(const QString&) { return false; }

double TF_ImpressaoEtiquetas::buscaLayoutImpressaoSecundario() { return 0; }
