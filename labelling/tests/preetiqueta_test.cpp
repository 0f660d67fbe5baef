// The pre-label code cut into product and pre-label id, the alphanumeric
// key, and the confirm button's rule.
#include <gtest/gtest.h>

#include "labelling/u_preetiqueta.h"

namespace {

using labelling::DecodificaPreEtiqueta;

TEST(PreEtiqueta, NumericAndAlphanumericForms) {
  struct Caso {
    const char* codigo;
    const char* produto;
    const char* numeroCaixa;
    // Filled for numeric codes too: positions 12 to 18 of 0000012340000056789 are 0005678. The cut
    // does not decide which form a code has.
    const char* idAlfa;
    double produtoNumero;
    // 0 when the id part holds letters or is missing.
    double idNumero;
  };
  const Caso casos[] = {
      // Numeric: 1-9 product, 10-19 id.
      {"0000012340000056789", "000001234", "0000056789", "0005678", 1234, 56789},
      // Longer codes: what follows position 19 is not read.
      {"000001234000005678999", "000001234", "0000056789", "0005678", 1234, 56789},
      // Alphanumeric: positions 12-18 hold the key, trimmed.
      {"00000123400AB12CDE0", "000001234", "00AB12CDE0", "AB12CDE", 1234, 0},
      {"00000123400 XY    0", "000001234", "00 XY    0", "XY", 1234, 0},
      // Short codes keep what they have.
      {"000001234", "000001234", "", "", 1234, 0},
      {"12345", "12345", "", "", 12345, 0},
      {"", "", "", "", 0, 0},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.codigo);
    const auto e = DecodificaPreEtiqueta(QString::fromLatin1(c.codigo));
    EXPECT_EQ(e.produto, QString::fromLatin1(c.produto));
    EXPECT_EQ(e.numeroCaixa, QString::fromLatin1(c.numeroCaixa));
    EXPECT_EQ(e.idAlfa, QString::fromLatin1(c.idAlfa));
    // The cut parts are text with their zeros; the numbers come from a second step, so 000001234
    // is compared as 1234.
    EXPECT_EQ(labelling::NumeroPreEtiqueta(e.produto), c.produtoNumero);
    EXPECT_EQ(labelling::NumeroPreEtiqueta(e.numeroCaixa), c.idNumero);
  }
}

TEST(PreEtiqueta, NumbersOfTheParts) {
  struct Caso {
    const char* texto;
    double valor;
  };
  // Only digits count, with blanks allowed around them. A sign, a decimal point or an exponent
  // gives 0, although a general number parser would accept -5, 1.5 and 1e3. Zero therefore also
  // stands for no number.
  for (const Caso c : {Caso{"0000056789", 56789}, Caso{" 42 ", 42}, Caso{"", 0}, Caso{"12A", 0},
                       Caso{"-5", 0}, Caso{"1.5", 0}, Caso{"1e3", 0}, Caso{"0", 0}}) {
    SCOPED_TRACE(c.texto);
    EXPECT_EQ(labelling::NumeroPreEtiqueta(QString::fromLatin1(c.texto)), c.valor);
  }
}

TEST(PreEtiqueta, ConfirmButton) {
  struct Caso {
    const char* numeroCaixa;
    const char* produto;
    const char* pecas;
    bool habilita;
  };
  // The button needs a box number, a product and a piece count, each of them a number other than
  // zero. Every refused row spoils just one of the three, so a failure points to the part whose
  // check changed. A product of nine zeros is made of digits and still refused.
  const Caso casos[] = {
      {"0000056789", "000001234", "12", true},  {"", "000001234", "12", false},
      {"0000056789", "000000000", "12", false}, {"0000056789", "ABC", "12", false},
      {"0000056789", "000001234", "0", false},  {"0000056789", "000001234", "", false},
      {"0000056789", "000001234", "x", false},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(std::string(c.numeroCaixa) + "/" + c.produto + "/" + c.pecas);
    EXPECT_EQ(labelling::PreEtiquetaConfirmavel(QString::fromLatin1(c.numeroCaixa),
                                                QString::fromLatin1(c.produto), QString::fromLatin1(c.pecas)),
              c.habilita);
  }
}

}  // namespace
