/*
 * Compares a shown weight with the last pallet's and adds up hook rack weights.
 */
#include "weighing/u_pesogancheira.h"

#include <cmath>

namespace weighing {

std::int64_t Gramas(double kg) { return std::llround(kg * 1000.0); }

bool PesoDoUltimoPallet(double pesoMostrado, double PesoMinimoNovaPesagem, bool temPallet,
                        double pesoLiquidoPallet) {
  if (!temPallet || !(pesoMostrado > PesoMinimoNovaPesagem)) return false;
  // Whole grams keep floating-point noise off the window's edges, which both count as inside.
  const std::int64_t diferenca = Gramas(pesoMostrado) - Gramas(pesoLiquidoPallet);
  return diferenca >= -kJanelaUltimoPalletGramas && diferenca <= kJanelaUltimoPalletGramas;
}

double PesoGancheiraComPeca(double pesoGancheiraOLD, double PesoLido, double valor_tara) {
  // Tare joins only when the old weight is zero: 0, 50 and 4 give 54; 100, 50 and 4 give 150.
  if (pesoGancheiraOLD != 0) return pesoGancheiraOLD + PesoLido;
  return PesoLido + valor_tara;
}

}  // namespace weighing
