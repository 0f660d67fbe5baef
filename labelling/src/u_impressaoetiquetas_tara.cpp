// The label screen: tare, standard weight, production and print dates, the operator's lot and the print
// layout.
#include "labelling/u_impressaoetiquetas.h"

void TF_ImpressaoEtiquetas::PreparaTara() {}

void TF_ImpressaoEtiquetas::Atualiza_Tara() {}

void TF_ImpressaoEtiquetas::B_TaraClick(QObject*) {}

void TF_ImpressaoEtiquetas::ConfiguraPesoPadrao(bool) {}

void TF_ImpressaoEtiquetas::CheckBox5Click(QObject*) {}

void TF_ImpressaoEtiquetas::AtualizaPesoPadrao() {}

double TF_ImpressaoEtiquetas::BuscaPesoLiquidoProduto(const QString&) { return 0; }

void TF_ImpressaoEtiquetas::ndtPesoPadraoEnter() {}

bool TF_ImpressaoEtiquetas::ndtPesoPadraoExit() { return false; }

void TF_ImpressaoEtiquetas::AtualizaDataProducao() {}

void TF_ImpressaoEtiquetas::ConfiguraDataImpressao() {}

void TF_ImpressaoEtiquetas::AbreRastreabilidade(const QString&, double) {}

void TF_ImpressaoEtiquetas::Checkbox_DataClick(QObject*) {}

void TF_ImpressaoEtiquetas::TolvekDateTimeEdit1PropertiesChange() {}

bool TF_ImpressaoEtiquetas::TolvekDateTimeEdit1Exit() { return false; }

void TF_ImpressaoEtiquetas::TolvekSpinEdit1Change() {}

void TF_ImpressaoEtiquetas::TolvekSpinEdit1Enter() {}

void TF_ImpressaoEtiquetas::B_LoteClick(QObject*) {}

double TF_ImpressaoEtiquetas::BuscaLayoutImpressao() { return 0; }

void TF_ImpressaoEtiquetas::lblDataImpressaoClick(QObject*) {}

void TF_ImpressaoEtiquetas::lblFixarClick(QObject*) {}
