// The label screen: the slaughter lots of the box.
#include "labelling/u_impressaoetiquetas.h"

void TF_ImpressaoEtiquetas::PreparaLoteAbate() {}

void TF_ImpressaoEtiquetas::LimpaLotesAbate(double) {}

void TF_ImpressaoEtiquetas::ValidaLoteOP() {}

void TF_ImpressaoEtiquetas::CarregaUltimosLotesAbate() {}

void TF_ImpressaoEtiquetas::SomaPecasLotesAbate() {}

bool TF_ImpressaoEtiquetas::ExigeLoteAbateTesteira(double) { return false; }

void TF_ImpressaoEtiquetas::GroupBox3Enter() {}

void TF_ImpressaoEtiquetas::b_confirmaLoteClick(QObject*) {}

void TF_ImpressaoEtiquetas::DBCtrlGrid3KeyDown(int&, Qt::KeyboardModifiers) {}

void TF_ImpressaoEtiquetas::Q_LoteAbateBeforePost() {}

void TF_ImpressaoEtiquetas::Q_LoteAbateAfterPost() {}

void TF_ImpressaoEtiquetas::Q_LoteAbateAfterInsert() {}

void TF_ImpressaoEtiquetas::Q_LoteAbateAfterScroll() {}

void TF_ImpressaoEtiquetas::Q_LoteAbateAfterClose() {}

void TF_ImpressaoEtiquetas::Q_ResumoAfterScroll() {}
