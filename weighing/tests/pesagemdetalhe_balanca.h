#pragma once
// The station's scale on the generic layout ("S012345kg": stability at 1, six
// digits from 2, three decimals), read without a pause: the weighing screens'
// tests and benchmarks hand it frames of that layout.
#include "weighing/u_pesagemdetalhe.h"

namespace pesagemteste {

inline void BalancaGenerica(TF_PesagemDetalhe& t) {
  TParametrizacaoPeriferico& p = t.parametroPeriferico;
  p.PosicoesInicioEstab = 1;
  p.CaracterEstab = QStringLiteral("S");
  p.PosicoesInicioPeso = 2;
  p.TamanhoString = 6;
  p.NumeroDecimais = 3;
  p.UtilizaEstabilizacaoBalanca = 1;
  p.TempoEspera = 0;
  t.ConfiguraBalanca();
}

}  // namespace pesagemteste
