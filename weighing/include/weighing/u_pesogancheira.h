#pragma once
// The rack weights of the hook screens that need neither a widget nor the
// database: whether the weight shown at F6 is the last rack still hanging,
// and the rack's weight carried from one recorded piece to the next.
#include <cstdint>

namespace weighing {

// A weight in whole grams, rounded: the scales show three decimals, and
// sums and differences of kilograms in floating point drift by a hair.
std::int64_t Gramas(double kg);

// The last rack's window: the shown piece weight and the rack's net weight
// at most 100 g apart, both bounds included.
inline constexpr std::int64_t kJanelaUltimoPalletGramas = 100;

// F6 on the hook-rack screen: the shown piece weight pesoMostrado is above
// the arming threshold and lies within the window of the net weight of the
// rack current in the rack list (temPallet false: there is no rack).
bool PesoDoUltimoPallet(double pesoMostrado, double PesoMinimoNovaPesagem, bool temPallet,
                        double pesoLiquidoPallet);

// The rack's reading after a recorded piece of PesoLido: the base plus the
// piece; the first piece of a rack started with an empty scale (base 0)
// gives the rack's tare plus the piece.
double PesoGancheiraComPeca(double pesoGancheiraOLD, double PesoLido, double valor_tara);

}  // namespace weighing
