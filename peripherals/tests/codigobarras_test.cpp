/*
 * Checks how a scanned bar code is cut into its fields by a layout of positions and lengths: the
 * single cut, the box number, and the product with its weight and date. Most cases start from one
 * good pair, codigo44 and layout44, and change a single thing in it through the code's arguments
 * or through com and sem. A result that differs can then be traced to that one change. The tables
 * carry a name for each case, which is printed when an expectation fails.
 */
#include <gtest/gtest.h>

#include "peripherals/u_codigobarras.h"

using namespace peripherals;

namespace {

// A 44-character box code: EAN-13, decimals, filler, box number, factory
// code, weight, production date (YYMMDD), filler.
QString codigo44(const char* peso = "012345", const char* data = "240731") {
  // 13 + 1 + 2 + 9 + 3 + 6 + 6 + 4 = 44 characters. A replacement weight or date must also have
  // six characters, or everything after it shifts and the layout no longer fits.
  const QString c = QStringLiteral("7891234567895") + "3" + "00" + "000123456" + "007" +
                    QString::fromLatin1(peso) + QString::fromLatin1(data) + "9999";
  return c;
}

// Positions count from 1, as in Delphi. The weight fills 29 to 34 and the date 35 to 40; 15 to 16
// and 41 to 44 are filler that no item names.
LayoutCodigoBarras layout44() {
  return LayoutCodigoBarras{{
      {"EAN13", 1, 13},
      {"NUMERO_DECIMAIS", 14, 1},
      {"NUMERO_CAIXA", 17, 9},
      {"CODIGO_FABRICA", 26, 3},
      {"PESO_LIQUIDO", 29, 6},
      {"DATA_PRODUCAO", 35, 1},  // its length is not used
  }};
}

// Works on a copy and swaps the item that has the same column name. A column the layout does not
// have changes nothing, so a misspelt name would test the plain layout.
LayoutCodigoBarras com(LayoutCodigoBarras l, const ItemCodigoBarras& item) {
  for (ItemCodigoBarras& i : l.itens)
    if (i.COLUNA_RELACIONADA == item.COLUNA_RELACIONADA) i = item;
  return l;
}

// A copy without the column, for layouts that lack a field.
LayoutCodigoBarras sem(LayoutCodigoBarras l, const QString& coluna) {
  std::erase_if(l.itens, [&](const ItemCodigoBarras& i) { return i.COLUNA_RELACIONADA == coluna; });
  return l;
}

TEST(CortaCampo, PosicoesDeDelphi) {
  EXPECT_EQ(CortaCampo("ABCDEF", 2, 3), "BCD");
  EXPECT_EQ(CortaCampo("ABCDEF", 0, 2), "AB");  // position 0 reads as position 1
  // Nine characters asked at position 5, two left: the cut gives what there is instead of failing.
  EXPECT_EQ(CortaCampo("ABCDEF", 5, 9), "EF");
  EXPECT_EQ(CortaCampo("ABCDEF", 7, 1), "");
  EXPECT_EQ(CortaCampo("ABCDEF", 1, 0), "");
}

TEST(NumeroCaixaDoCodigo, Casos) {
  // The positions in the cases rest on this length, so the test stops here if it is wrong.
  ASSERT_EQ(codigo44().size(), 44);
  using S = NumeroCaixaCodigo::Situacao;
  // A number at 40 with length 9 would end at 48, past 44. At 36 it ends exactly at 44, yet asking
  // for the factory code as well is expected to fail, even though that item's own place, 26 to 28,
  // is inside the code. In "  123  " a cut of 1 to 3 gives "123" only if the code is trimmed
  // before it is cut.
  struct Caso {
    const char* nome;
    QString codigo;
    LayoutCodigoBarras layout;
    int imprimeEmpresa;
    S situacao;
    const char* numero;
  } casos[] = {
      {"imprime_empresa 1: box and factory code", codigo44(), layout44(), 1, S::Lido, "000123456007"},
      {"imprime_empresa 0", codigo44(), layout44(), 0, S::Lido, "000123456"},
      {"no company row", codigo44(), layout44(), 2, S::Lido, "000123456"},
      {"no factory item", codigo44(), sem(layout44(), "CODIGO_FABRICA"), 1, S::Lido, "000123456"},
      {"past the end", codigo44(), com(layout44(), {"NUMERO_CAIXA", 40, 9}), 0, S::ForaDoCodigo, ""},
      {"factory code past the end", codigo44(), com(layout44(), {"NUMERO_CAIXA", 36, 9}), 1, S::ForaDoCodigo,
       ""},
      {"position 0", codigo44(), com(layout44(), {"NUMERO_CAIXA", 0, 5}), 0, S::Lido, "78912"},
      {"blanks around the cut", "AB 12 CD", LayoutCodigoBarras{{{"NUMERO_CAIXA", 3, 4}}}, 0, S::Lido, "12"},
      {"a code read with blanks around", "  123  ", LayoutCodigoBarras{{{"NUMERO_CAIXA", 1, 3}}}, 0, S::Lido,
       "123"},
      {"negative length", codigo44(), com(layout44(), {"NUMERO_CAIXA", 17, -3}), 0, S::Invalido, ""},
      {"no box item", codigo44(), sem(layout44(), "NUMERO_CAIXA"), 0, S::Lido, ""},
  };
  for (const Caso& c : casos) {
    const NumeroCaixaCodigo r = NumeroCaixaDoCodigo(c.codigo, c.layout, c.imprimeEmpresa);
    EXPECT_EQ(r.situacao, c.situacao) << c.nome;
    EXPECT_EQ(r.numero, QString::fromLatin1(c.numero)) << c.nome;
  }
}

TEST(ProdutoDoCodigo, Campos) {
  const ProdutoCodigoBarras r = ProdutoDoCodigo(codigo44(), layout44());
  EXPECT_EQ(r.mensagem, "");
  EXPECT_EQ(r.ean, "7891234567895");
  // The digit at position 14 says how many decimals the weight has: "012345" with 3 reads as
  // 12.345.
  EXPECT_EQ(r.casas, 3);
  EXPECT_DOUBLE_EQ(r.peso, 12.345);
  EXPECT_EQ(r.ano, "24");
  // The month comes back without its leading zero, although the code holds "07".
  EXPECT_EQ(r.mes, "7");
  EXPECT_EQ(r.dia, "31");
  EXPECT_EQ(rtl::toQDate(r.data_producao), QDate(2024, 7, 31));
}

TEST(ProdutoDoCodigo, Mensagens) {
  // Worked cuts: the weight moved to 40 reads the date's last digit and the filler, "19999", so
  // 19.999 with 3 decimals. Decimals at 44 with length 3 find only "9", so 12345 is divided by ten
  // nine times. A date moved to 41 reads "9999", which makes month 99. In "123452407" the date has
  // "24" and "07" but no day, which becomes 1.
  struct Caso {
    const char* nome;
    QString codigo;
    LayoutCodigoBarras layout;
    // Empty when the code is accepted. With both weight and date wrong, the weight's message is
    // the one expected.
    QString mensagem;
    // 0 means the weight is not compared in this case, not that 0 is expected.
    double peso;
    // An invalid QDate means the date is not compared.
    QDate data;
  } casos[] = {
      {"zero weight, 2 decimals", codigo44("000000"), com(layout44(), {"NUMERO_DECIMAIS", 14, 1}),
       kPesoProdutoZero, 0, QDate(2024, 7, 31)},
      {"a letter in the weight", codigo44("01A345"), layout44(), kPesoProdutoInvalido, 0, QDate(2024, 7, 31)},
      // Only a zero weight is told as zero.
      {"negative weight", codigo44("-01234"), layout44(), "", -1.234, QDate(2024, 7, 31)},
      // A weight cut short reads as far as the code goes; nothing to read
      // is no number.
      {"weight cut short", codigo44(), com(layout44(), {"PESO_LIQUIDO", 40, 6}), "", 19.999,
       QDate(2024, 7, 31)},
      {"weight wholly past the end", codigo44(), com(layout44(), {"PESO_LIQUIDO", 45, 6}),
       kPesoProdutoInvalido, 0, QDate(2024, 7, 31)},
      // The decimals are never refused: their cut as a number, else 0.
      {"decimals item of no length: none", codigo44(), com(layout44(), {"NUMERO_DECIMAIS", 1, 0}), "", 12345,
       QDate(2024, 7, 31)},
      {"decimals cut short", codigo44(), com(layout44(), {"NUMERO_DECIMAIS", 44, 3}), "", 12345e-9,
       QDate(2024, 7, 31)},
      {"decimals past the end: none", codigo44(), com(layout44(), {"NUMERO_DECIMAIS", 45, 1}), "", 12345,
       QDate(2024, 7, 31)},
      {"decimals not a number: none", QStringLiteral("X123452407"),
       LayoutCodigoBarras{{{"NUMERO_DECIMAIS", 1, 1}, {"PESO_LIQUIDO", 2, 5}, {"DATA_PRODUCAO", 7, 0}}}, "",
       12345, QDate(2024, 7, 1)},
      {"month of letters reads as 1", codigo44("012345", "24AB31"), layout44(), "", 12.345,
       QDate(2024, 1, 31)},
      {"all letters read as 1", codigo44("012345", "XXYYZZ"), layout44(), "", 12.345, QDate(2001, 1, 1)},
      {"impossible date", codigo44("012345", "240231"), layout44(), kDataInvalida, 12.345, QDate()},
      // A date cut short: the parts the code does not reach read as 1.
      {"date cut short to month 99", codigo44(), com(layout44(), {"DATA_PRODUCAO", 41, 6}), kDataInvalida,
       12.345, QDate()},
      {"date cut short: the day reads as 1", QStringLiteral("123452407"),
       LayoutCodigoBarras{{{"PESO_LIQUIDO", 1, 5}, {"DATA_PRODUCAO", 6, 0}}}, "", 12345, QDate(2024, 7, 1)},
      {"date wholly past the end: all parts 1", QStringLiteral("12345"),
       LayoutCodigoBarras{{{"PESO_LIQUIDO", 1, 5}, {"DATA_PRODUCAO", 6, 0}}}, "", 12345, QDate(2001, 1, 1)},
      {"weight message before the date's", codigo44("000000", "240231"), layout44(), kPesoProdutoZero, 0,
       QDate()},
  };
  for (const Caso& c : casos) {
    const ProdutoCodigoBarras r = ProdutoDoCodigo(c.codigo, c.layout);
    EXPECT_EQ(r.mensagem, c.mensagem) << c.nome;
    if (c.peso != 0) {
      EXPECT_DOUBLE_EQ(r.peso, c.peso) << c.nome;
    }
    if (c.data.isValid()) {
      EXPECT_EQ(rtl::toQDate(r.data_producao), c.data) << c.nome;
    }
  }
}

// An EAN cut that runs past the end gives no EAN at all, although five characters are left from
// position 40; the weight, by contrast, is read as far as the code goes. Position 0 reads as 1
// here too.
TEST(ProdutoDoCodigo, SemEanNenhumProduto) {
  EXPECT_EQ(ProdutoDoCodigo(codigo44(), sem(layout44(), "EAN13")).ean, "");
  EXPECT_EQ(ProdutoDoCodigo(codigo44(), com(layout44(), {"EAN13", 40, 13})).ean, "");
  EXPECT_EQ(ProdutoDoCodigo(codigo44(), com(layout44(), {"EAN13", 0, 4})).ean, "7891");
}

// The same text is read under two separators. With no decimals item the weight is not scaled, so
// "12,50" is 12.5 where the comma is the separator and no number where the point is.
TEST(ProdutoDoCodigo, SeparadorDaEstacao) {
  LayoutCodigoBarras l{{{"PESO_LIQUIDO", 1, 5}, {"DATA_PRODUCAO", 6, 0}}};
  rtl::FormatSettings fs;
  fs.decimalSeparator = u',';
  EXPECT_DOUBLE_EQ(ProdutoDoCodigo("12,50240731", l, fs).peso, 12.5);
  fs.decimalSeparator = u'.';
  EXPECT_EQ(ProdutoDoCodigo("12,50240731", l, fs).mensagem, kPesoProdutoInvalido);
}

}  // namespace
