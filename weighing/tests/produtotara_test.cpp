/*
 * Runs the product tare rules and the reading of scanned codes on literal inputs, with no screen
 * or database. The tare cases feed one input record through the composition and compare the parts
 * as well as the sum. The other cases cover a minimum weight taken as a percentage, the piece
 * types allowed for a group, in list and SQL form, and the fixed character positions read from
 * labels and product codes. The cases are independent and share no state.
 */
#include <gtest/gtest.h>

#include "rtl/exceptions.h"
#include "weighing/u_produtotara.h"

using namespace weighing;

namespace {

TEST(ComporTaraProduto, Casos) {
  struct Caso {
    const char* nome;
    DadosTaraProduto d;
    // Expected sum and its two added parts. On a hook rack the CCO case gives 1.5 + 0.7 + 2.5 =
    // 4.7; a product tare above zero replaces the company's, as in 1.5 + 0.9 + 3.1 = 5.5.
    double edtTara, carretilha, gancheira;
  } casos[] = {
      {"packaging only", {1.5, 0.8, 0.2, 0.5, "CON", 1, 3, 4, 0.7, 2.5}, 1.5, 0, 0},
      {"CCO without hook rack: the company's trolley",
       {1.5, 0.8, 0.2, 0.5, "CCO", 0, 0, 0, 0.7, 2.5},
       2.2,
       0.7,
       0},
      {"CCO on a hook rack, no product tares: the company's",
       {1.5, 0.8, 0.2, 0.5, "CCO", 1, 0, 0, 0.7, 2.5},
       4.7,
       0.7,
       2.5},
      {"CCO with its own tares", {1.5, 0.8, 0.2, 0.5, "CCO", 1, 0.9, 3.1, 0.7, 2.5}, 5.5, 0.9, 3.1},
      {"negative product tares read as none",
       {1.5, 0.8, 0.2, 0.5, "CCO", 1, -1, -2, 0.7, 2.5},
       4.7,
       0.7,
       2.5},
      {"classification is case-sensitive", {1.5, 0.8, 0.2, 0.5, "cco", 1, 0, 0, 0.7, 2.5}, 1.5, 0, 0},
      {"zero packaging", {0, 0, 0, 0, "CCO", 1, 0, 0, 0.7, 2.5}, 3.2, 0.7, 2.5},
  };
  for (const Caso& c : casos) {
    const TaraProduto t = ComporTaraProduto(c.d);
    EXPECT_FALSE(t.negativa) << c.nome;
    EXPECT_DOUBLE_EQ(t.edtTara, c.edtTara) << c.nome;
    EXPECT_DOUBLE_EQ(t.p_pesoCarretilha, c.carretilha) << c.nome;
    EXPECT_DOUBLE_EQ(t.p_pesoGancheira, c.gancheira) << c.nome;
    EXPECT_DOUBLE_EQ(t.valor_tara, c.d.tara_total) << c.nome;
    EXPECT_DOUBLE_EQ(t.tara_produto, c.d.tara_total) << c.nome;
    EXPECT_DOUBLE_EQ(t.tara_caixa, c.d.peso_embalagem) << c.nome;
    EXPECT_DOUBLE_EQ(t.tara_embalagem, c.d.embalagem_individual + c.d.embalagem_coletiva) << c.nome;
  }
}

TEST(ComporTaraProduto, NegativaNaoCompoeNada) {
  // The sign is judged on the packaging total alone: adding 0.7 and 2.5 to -0.1 would give a
  // positive 3.1, yet nothing is composed and just valor_tara keeps the figure.
  const TaraProduto t = ComporTaraProduto({-0.1, 0.8, -0.6, 0.5, "CCO", 1, 0, 0, 0.7, 2.5});
  EXPECT_TRUE(t.negativa);
  EXPECT_DOUBLE_EQ(t.valor_tara, -0.1);
  EXPECT_DOUBLE_EQ(t.tara_produto, 0);
  EXPECT_DOUBLE_EQ(t.edtTara, 0);
}

TEST(PesoMinimoPorPercentual, DoPesoBruto) {
  EXPECT_DOUBLE_EQ(PesoMinimoPorPercentual(50, 120.4), 60.2);  // the default: half
  EXPECT_DOUBLE_EQ(PesoMinimoPorPercentual(100, 80), 80);
  EXPECT_DOUBLE_EQ(PesoMinimoPorPercentual(12.5, 80), 10);
  EXPECT_DOUBLE_EQ(PesoMinimoPorPercentual(0, 80), 0);
}

TEST(TiposPecaPermitidos, Tabela) {
  EXPECT_EQ(TiposPecaPermitidos(1), "1, 4, 6");
  EXPECT_EQ(TiposPecaPermitidos(2), "2, 4, 6");
  EXPECT_EQ(TiposPecaPermitidos(3), "3, 6");
  EXPECT_EQ(TiposPecaPermitidos(0), "");
  EXPECT_EQ(TiposPecaPermitidos(4), "");
  EXPECT_EQ(CondicaoTiposPeca("P.TIPO_PECA", 1), "P.TIPO_PECA IN ('1', '4', '6')");
  EXPECT_EQ(CondicaoTiposPeca("P.TIPO_PECA", 3), "P.TIPO_PECA IN ('3', '6')");
  // An unknown type must still give valid SQL, so the condition is one that matches no row instead
  // of an empty IN list.
  EXPECT_EQ(CondicaoTiposPeca("P.TIPO_PECA", 7), "1 = 0");
}

// The type is a position, not the last character: B3X still gives 3, while a 15-character label
// gives 0.
TEST(TipoPecaDaEtiqueta, DecimoSextoCaractere) {
  EXPECT_EQ(TipoPecaDaEtiqueta("R0000000012345A1"), 1);
  EXPECT_EQ(TipoPecaDaEtiqueta("R0000000012345B3X"), 3);
  EXPECT_EQ(TipoPecaDaEtiqueta("R0000000012345AX"), 0);
  EXPECT_EQ(TipoPecaDaEtiqueta("R0000000012345A"), 0);
  EXPECT_EQ(TipoPecaDaEtiqueta(QString::fromUtf8("R0000000012345A٣")), 0);  // a digit of another script
}

TEST(ClassificaCodigoLido, Casos) {
  using T = CodigoLido::Tipo;
  // texto nullptr: characters 3 to 12 are not an integer, the conversion error.
  struct Caso {
    const char* codigo;
    T tipo;
    const char* texto;
  } casos[] = {
      {"PX0000012345", T::Produto, "12345"},
      {"  P10000012345  ", T::Produto, "12345"},
      {"PX000001234599", T::Produto, "12345"},  // characters 3 to 12 only
      {"PA0000012345", T::Etiqueta, "PA0000012345"},
      {"R0000000012345A1", T::Etiqueta, "R0000000012345A1"},
      {"p10000012345", T::Etiqueta, "p10000012345"},
      {"P", T::Produto, nullptr},
      {"PX00ABC", T::Produto, nullptr},
      {"PX' OR 1=1--", T::Produto, nullptr},
      {"   ", T::Nada, ""},
  };
  for (const Caso& c : casos) {
    // Rows that expect the exception stop here, so their tipo is never compared.
    if (!c.texto) {
      EXPECT_THROW(ClassificaCodigoLido(QString::fromLatin1(c.codigo)), rtl::EConvertError) << c.codigo;
      continue;
    }
    const CodigoLido r = ClassificaCodigoLido(QString::fromLatin1(c.codigo));
    EXPECT_EQ(r.tipo, c.tipo) << c.codigo;
    EXPECT_EQ(r.texto, QString::fromLatin1(c.texto)) << c.codigo;
  }
}

}  // namespace
