// The label screen: the reprint, reprocess and production modes and the last label.
#include "labelling/u_impressaoetiquetas.h"

void TF_ImpressaoEtiquetas::PreparaModos() {}

void TF_ImpressaoEtiquetas::B_ProducaoClick(QObject*) {}

void TF_ImpressaoEtiquetas::B_ReimpressaoClick(QObject*) {}

void TF_ImpressaoEtiquetas::B_ReprocessamentoClick(QObject*) {}

void TF_ImpressaoEtiquetas::B_UltimaEtiquetaClick(QObject*) {}

bool TF_ImpressaoEtiquetas::TolvekSpinEdit1Exit() { return false; }

bool TF_ImpressaoEtiquetas::PermiteImpressaoSegundaVia(const QString&) { return false; }

bool TF_ImpressaoEtiquetas::PermiteReimpressaoEtiquetas(const QString&) { return false; }
