// The label screen: the box confirmation.
#include "labelling/u_impressaoetiquetas.h"

void TF_ImpressaoEtiquetas::PreparaConfirmacao() {}

void TF_ImpressaoEtiquetas::BitBtn31Click(QObject* Sender) {
  if (PesagemPorComando(Sender)) return;
}
