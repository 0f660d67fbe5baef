// The label screen: the scale reading: ports and sockets of the station's scales, the frames, the scale file
// and the reader's packets.
#include "labelling/u_impressaoetiquetas.h"

void TF_ImpressaoEtiquetas::PreparaBalanca() {}

void TF_ImpressaoEtiquetas::ComDataPacketBalancaPacket(const QString&) {}

void TF_ImpressaoEtiquetas::ssClientBalancaRead() {}

void TF_ImpressaoEtiquetas::ssClientBalancaError(int&) {}

void TF_ImpressaoEtiquetas::LeituraLider(const QString&) {}

void TF_ImpressaoEtiquetas::LeituraToledo(const QString&) {}

void TF_ImpressaoEtiquetas::LeituraLibraTek(const QString&) {}

void TF_ImpressaoEtiquetas::LeituraDigitron(const QString&) {}

void TF_ImpressaoEtiquetas::LeituraGenerica(const QString&) {}

void TF_ImpressaoEtiquetas::ConfiguraBalanca() {}

void TF_ImpressaoEtiquetas::CriaListaBalancas() {}

void TF_ImpressaoEtiquetas::AjustaComboBalanca() {}

QObject* TF_ImpressaoEtiquetas::BalancaDaLista(int) const { return nullptr; }

void TF_ImpressaoEtiquetas::SelecionaBalanca(TParametrizacaoPeriferico&) {}

void TF_ImpressaoEtiquetas::cmbBalancaClick(QObject*) {}

void TF_ImpressaoEtiquetas::Timer1Timer() {}

void TF_ImpressaoEtiquetas::Timer2Timer() {}

void TF_ImpressaoEtiquetas::Liga() {}

void TF_ImpressaoEtiquetas::Desliga() {}

void TF_ImpressaoEtiquetas::PesagemAceita() {}

bool TF_ImpressaoEtiquetas::PesoPadraoAutomatico() { return false; }

void TF_ImpressaoEtiquetas::DataPacketLeitorPacket(const QString&) {}

void TF_ImpressaoEtiquetas::TrataCodigoLido() {}

void TF_ImpressaoEtiquetas::AtivaDescarteNulosLeitor() {}

void TF_ImpressaoEtiquetas::LimpaBufferLeitor() {}
