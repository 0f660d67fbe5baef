/*
 * Pins the text rules for carcass labels with tables of inputs and expected results. A full label
 * has 16 characters: a letter, 13 digits for the record, one character for the side and one for
 * the piece, so R000000000012312 is record 123, side 1, piece 2. The cases follow that text from
 * typed or scanned entry through format checks, side notation and decoding to the checks made on
 * confirmation. The tests share no state and can run in any order.
 */
#include <gtest/gtest.h>

#include "rtl/exceptions.h"
#include "weighing/u_etiquetacarcaca.h"

using namespace weighing;

namespace {

using T = EntradaEtiqueta::Tipo;

// Outer spaces are dropped before the text is classified, and PA counts only in upper case. Typed
// text keeps its leading letter or gains an R, then zeros fill it to 16 characters; longer text
// stays as it is.
TEST(EntradaEtiquetaCarcaca, DigitadaEPeloLeitor) {
  struct Caso {
    const char* texto;
    bool manual;
    // Length of a box number. Nine typed digits with 9 here stay a box number instead of being
    // padded, yet a full R label remains a label even when this is 16.
    int qtdCaixa;
    T tipo;
    const char* resultado;
  } casos[] = {
      {"", true, 0, T::Vazia, ""},
      {"   ", false, 0, T::Vazia, ""},
      {"PA", true, 0, T::PecaAvulsa, "PA"},
      {" PA ", false, 0, T::PecaAvulsa, "PA"},
      {"pa", false, 0, T::Etiqueta, "pa"},
      {"12312", true, 0, T::Etiqueta, "R000000000012312"},  // record 123, side 1, piece 2
      {" 12312 ", true, 9, T::Etiqueta, "R000000000012312"},
      {"R12312", true, 0, T::Etiqueta, "R000000000012312"},
      {"r12312", true, 0, T::Etiqueta, "r000000000012312"},
      {"A12312", true, 0, T::Etiqueta, "A000000000012312"},
      {"123456789", true, 9, T::NumeroCaixa, "123456789"},  // the company's box-number length
      {"12312", false, 0, T::Etiqueta, "12312"},            // the reader's text is never padded
      {"R000000000012312", true, 16, T::Etiqueta, "R000000000012312"},
      {"R0000000000123123", true, 0, T::Etiqueta, "R0000000000123123"},
  };
  // EXPECT does not stop the loop, so one run reports every failing row, identified by its input
  // text.
  for (const Caso& c : casos) {
    const EntradaEtiqueta e = EntradaEtiquetaCarcaca(c.texto, c.manual, c.qtdCaixa);
    EXPECT_EQ(e.tipo, c.tipo) << c.texto;
    EXPECT_EQ(e.texto, QString::fromLatin1(c.resultado)) << c.texto;
  }
  EXPECT_EQ(PreencheEtiquetaDigitada("5"), "R000000000000005");
  // Empty input must stay empty and not turn into a label for record zero.
  EXPECT_EQ(PreencheEtiquetaDigitada(""), "");
}

// The three flags are independent and read fixed positions: a label one character short still has
// a valid side but no piece.
TEST(FormatoEtiqueta, PrimeirasVerificacoes) {
  struct Caso {
    const char* texto;
    // Piece digits the calling screen accepts; the same label can pass with "123" and fail with
    // "2".
    const char* pecas;
    bool r, banda, peca;
  } casos[] = {
      {"R000000000012312", "123", true, true, true},
      {"r000000000012312", "123", true, true, true},  // a lower-case "r" passes
      {" R0000000000123A3 ", "123", true, true, true},
      {"X000000000012312", "123", false, true, true},
      {"R000000000012332", "123", true, false, true},
      {"R0000000000123a2", "123", true, false, true},
      {"R000000000012314", "123", true, true, false},
      {"R000000000012311", "2", true, true, false},  // the hook-rack screen takes P.A. only
      {"R000000000012312", "2", true, true, true},
      {"R00000000001231", "123", true, true, false},
      {"", "123", false, false, false},
  };
  for (const Caso& c : casos) {
    const FormatoEtiquetaCarcaca f = FormatoEtiqueta(c.texto, c.pecas);
    EXPECT_EQ(f.comecaComR, c.r) << c.texto;
    EXPECT_EQ(f.bandaValida, c.banda) << c.texto;
    EXPECT_EQ(f.pecaValida, c.peca) << c.texto;
  }
}

TEST(ReescreveBanda, NotacaoDaEmpresa) {
  struct Caso {
    const char* texto;
    // With 0 the text keeps its notation whatever the standard says; with 1, "A" writes the side
    // as a letter and "N" as a digit, and "X" changes nothing.
    int validar;
    const char* padrao;
    const char* resultado;
  } casos[] = {
      {"R000000000012311", 1, "A", "R0000000000123A1"},   {"R000000000012322", 1, "A", "R0000000000123B2"},
      {"R0000000000123A1", 1, "N", "R000000000012311"},   {"R0000000000123B3", 1, "N", "R000000000012323"},
      {"R0000000000123A1", 1, "A", "R0000000000123A1"},   {"R000000000012311", 1, "N", "R000000000012311"},
      {"R000000000012311", 0, "A", "R000000000012311"},   {"R000000000012311", 1, "X", "R000000000012311"},
      {" R000000000012311 ", 1, "A", "R0000000000123A1"},
  };
  for (const Caso& c : casos)
    EXPECT_EQ(ReescreveBanda(c.texto, c.validar, c.padrao), QString::fromLatin1(c.resultado)) << c.texto;
}

// Each field decodes on its own, so an unreadable record still leaves side and piece filled in.
TEST(DecodificaEtiquetaCarcaca, Campos) {
  struct Caso {
    const char* texto;
    std::optional<int> id, banda, peca;
  } casos[] = {
      {"R000000000012312", 123, 1, 2},
      {"R0000000000123B3", 123, 2, 3},
      {"R000214748364712", 2147483647, 1, 2},
      {"R000214748364812", std::nullopt, 1, 2},  // beyond 32 bits
      {"R00000000001X312", std::nullopt, 1, 2},
      {"R0000000000123X2", 123, std::nullopt, 2},
      {"R0000000000123AP", 123, 1, std::nullopt},
      {"R00000000001231", 123, 1, std::nullopt},
  };
  for (const Caso& c : casos) {
    const EtiquetaCarcaca e = DecodificaEtiquetaCarcaca(c.texto);
    EXPECT_EQ(e.IdRegistroAbate, c.id) << c.texto;
    EXPECT_EQ(e.Banda, c.banda) << c.texto;
    EXPECT_EQ(e.TipoPeca, c.peca) << c.texto;
  }
  // Both notations map to the same number.
  EXPECT_EQ(BandaNumerica("A"), 1);
  EXPECT_EQ(BandaNumerica("B"), 2);
  EXPECT_EQ(BandaNumerica("2"), 2);
  EXPECT_EQ(BandaNumerica("C"), std::nullopt);
  EXPECT_EQ(BandaNumerica(""), std::nullopt);
}

// Unlike the decoder, which yields an empty optional, this conversion throws on bad, empty or
// overflowing text.
TEST(NumeroDaEtiqueta, ConversaoDaConfirmacao) {
  EXPECT_EQ(NumeroDaEtiqueta("0000000000123"), 123);
  EXPECT_EQ(NumeroDaEtiqueta("0002147483647"), 2147483647);
  EXPECT_THROW(NumeroDaEtiqueta("0002147483648"), rtl::EConvertError);  // beyond 32 bits
  EXPECT_THROW(NumeroDaEtiqueta("00000000001X3"), rtl::EConvertError);
  EXPECT_THROW(NumeroDaEtiqueta("A"), rtl::EConvertError);
  EXPECT_THROW(NumeroDaEtiqueta(""), rtl::EConvertError);
}

// The first letter is not checked here, so an X label passes. Without a matching box length, the
// text needs 16 characters and a final piece digit: the 17-character case ends in 3 and still
// fails.
TEST(EtiquetaInvalida, NaConfirmacao) {
  EXPECT_FALSE(EtiquetaInvalida("R000000000012312", 0));
  EXPECT_FALSE(EtiquetaInvalida("r000000000012312", 0));  // ends with a piece type
  EXPECT_TRUE(EtiquetaInvalida("R00000000001231", 0));
  EXPECT_TRUE(EtiquetaInvalida("R0000000000123123", 0));
  EXPECT_TRUE(EtiquetaInvalida("X00000000001231X", 0));
  EXPECT_FALSE(EtiquetaInvalida("X00000000001231X", 16));  // a 16-character box code
  EXPECT_FALSE(EtiquetaInvalida("X000000000012312", 0));
  EXPECT_TRUE(EtiquetaInvalida("PA", 0));
}

// The match is exact, with no trimming, case folding or prefix matching.
TEST(ColunaEtiquetaLida, SoDaListaFixa) {
  struct Caso {
    const char* campo;
    const char* coluna;  // nullptr: none
  } casos[] = {
      {"A1", "A1"},    {"A2", "A2"},           {"A3", "A3"},      {"B1", "B1"},
      {"B2", "B2"},    {"B3", "B3"},           {"11", nullptr},  // a numeric side matches no flag
      {"23", nullptr}, {"A4", nullptr},        {"a1", nullptr},   {"A", nullptr},
      {"", nullptr},   {"A1 OR 1=1", nullptr}, {"A1--", nullptr}, {" A1", nullptr},
  };
  for (const Caso& c : casos) {
    // A null entry must become nullopt, since an optional holding a null QString would still count
    // as a value and fail the comparison.
    const std::optional<QString> esperada =
        c.coluna ? std::optional<QString>(QString::fromLatin1(c.coluna)) : std::nullopt;
    EXPECT_EQ(ColunaEtiquetaLida(c.campo), esperada) << c.campo;
  }
}

TEST(DescricaoTipoPeca, Textos) {
  EXPECT_EQ(DescricaoTipoPeca(1), "Traseiro");
  EXPECT_EQ(DescricaoTipoPeca(2), "Ponta de Agulha");
  EXPECT_EQ(DescricaoTipoPeca(3), "Dianteiro");
  // An unlisted code gets the same text as 3, so the description cannot show that a piece type is
  // valid.
  EXPECT_EQ(DescricaoTipoPeca(9), "Dianteiro");
}

}  // namespace
