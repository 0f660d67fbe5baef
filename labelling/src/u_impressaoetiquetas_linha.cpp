// The label screen: the line and process change.
#include "labelling/u_impressaoetiquetas.h"
#include "labelling/u_impressaoetiquetaslogin.h"

void TF_ImpressaoEtiquetas::PreparaLinha() {
  // The lists are the login's: choosing moves its line or process.
  if (TF_ImpressaoEtiquetasLogin* l = Login()) {
    DBLookupComboBox2->setListSource(l->DS_Linha, QStringLiteral("ID_LINHA_PRODUCAO"), QStringLiteral("DESCRICAO"));
    cmbProcessoDetalhe->setListSource(l->dsProcesso, QStringLiteral("ID_PROCESSO"),
                                      QStringLiteral("DESCRICAO_PROCESSO"));
  }
}

void TF_ImpressaoEtiquetas::DBLookupComboBox2Enter() {}

void TF_ImpressaoEtiquetas::cmbProcessoDetalheEnter() {}

void TF_ImpressaoEtiquetas::DBLookupComboBox2CloseUp() {}

void TF_ImpressaoEtiquetas::cmbProcessoDetalheCloseUp() {}
