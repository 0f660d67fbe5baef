#include <gtest/gtest.h>

#include "weighing/u_pesogancheira.h"

using namespace weighing;

namespace {

struct CasoUltimoPallet {
  double mostrado;
  double minimo;
  bool temPallet;
  double pesoPallet;
  bool continua;
};

class UltimoPallet : public ::testing::TestWithParam<CasoUltimoPallet> {};

TEST_P(UltimoPallet, JanelaDeCemGramasComOsLimites) {
  const CasoUltimoPallet c = GetParam();
  EXPECT_EQ(PesoDoUltimoPallet(c.mostrado, c.minimo, c.temPallet, c.pesoPallet), c.continua)
      << c.mostrado << " / " << c.pesoPallet << " (minimum " << c.minimo << ")";
}

INSTANTIATE_TEST_SUITE_P(
    Casos, UltimoPallet,
    ::testing::Values(
        // 10.3 - 10.2 is a hair above 0.1 in floating point: still inside.
        CasoUltimoPallet{10.3, 5, true, 10.2, true}, CasoUltimoPallet{10.1, 5, true, 10.2, true},
        CasoUltimoPallet{10.2, 5, true, 10.2, true}, CasoUltimoPallet{0.7, 0.5, true, 0.6, true},
        CasoUltimoPallet{123.456, 5, true, 123.356, true},
        // A gram beyond either bound.
        CasoUltimoPallet{10.301, 5, true, 10.2, false}, CasoUltimoPallet{10.099, 5, true, 10.2, false},
        // At or below the arming threshold: no weight on the scale.
        CasoUltimoPallet{10.3, 10.3, true, 10.2, false}, CasoUltimoPallet{0, 0, true, 0, false},
        CasoUltimoPallet{0.05, 0.05, true, 0, false},
        // No rack in the list.
        CasoUltimoPallet{10.2, 5, false, 10.2, false}));

TEST(Gramas, ArredondaAoGramaMaisProximo) {
  EXPECT_EQ(Gramas(10.3) - Gramas(10.2), 100);
  EXPECT_EQ(Gramas(0.0005), 1);
  EXPECT_EQ(Gramas(-0.0004), 0);
  EXPECT_EQ(Gramas(-1.2345), -1235);
}

TEST(PesoGancheira, PrimeiraPecaLevaATaraEAsSeguintesSomam) {
  // A rack started with an empty scale: the reading with the first piece is
  // the rack's tare plus the piece.
  double base = PesoGancheiraComPeca(0, 40, 2.5);
  EXPECT_DOUBLE_EQ(base, 42.5);
  base = PesoGancheiraComPeca(base, 30, 2.5);
  EXPECT_DOUBLE_EQ(base, 72.5);
  // A continued rack (its base taken from the reading) adds the piece only.
  EXPECT_DOUBLE_EQ(PesoGancheiraComPeca(112.3, 9.7, 2.5), 122.0);
  // Without a tare the first piece is the base.
  EXPECT_DOUBLE_EQ(PesoGancheiraComPeca(0, 40, 0), 40);
}

}  // namespace
