// The product entry's decisions without screen or database: the portioned
// barcode, the order label, the internal label and its key capture, the
// piece default, the weight window and the production day.
#include <gtest/gtest.h>

#include "labelling/u_impressaoetiquetas_entrada.h"
#include "rtl/datetime.h"
#include "rtl/exceptions.h"

using namespace labelling;

// Feeds literal labels, keystrokes and numbers to the labelling functions and compares what comes
// back. Scanned codes go through a prefix test and a length test before they are cut at fixed
// positions, and a field that does not convert surfaces as rtl::EConvertError. The key capture
// works instead on variables its caller keeps from one key to the next. Pieces, weight window and
// production day are tables or pairs of inputs chosen at the edges of their rules. PrintTo sits in
// the global namespace, QString's own, so GoogleTest finds it and prints readable text when a
// comparison fails.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace {

// A portioned barcode laid out field by field.
QString porcionado(const char* produto, const char* bruto, const char* liquido, const char* pecas,
                   const char* data, const char* resto = "") {
  // The fields have no separators, so arguments must come zero-padded to full width: 1 for the F,
  // then 8, 6, 6, 3 and 8 characters, 32 in all. A shorter argument would shift the fields after
  // it.
  return QStringLiteral("F") + QLatin1String(produto) + QLatin1String(bruto) + QLatin1String(liquido) +
         QLatin1String(pecas) + QLatin1String(data) + QLatin1String(resto);
}

// Recognition looks at the first character as it stands, without trimming or changing case. Length
// is a separate question: "F123" is recognised here though it is far too short to decode.
TEST(EntradaPorcionado, ReconheceSoOFMaiusculo) {
  EXPECT_TRUE(EhCodigoPorcionado(QStringLiteral("F123")));
  EXPECT_FALSE(EhCodigoPorcionado(QStringLiteral("f123")));
  EXPECT_FALSE(EhCodigoPorcionado(QStringLiteral(" F123")));
  EXPECT_FALSE(EhCodigoPorcionado(QString()));
}

TEST(EntradaPorcionado, DecodificaOsCamposDoLayout) {
  // Weights carry three implied decimals, so 012500 reads as 12.5 and 011750 as 11.75. The date is
  // day, month, year: 28022026 is 28 February 2026.
  const QString codigo = porcionado("00012345", "012500", "011750", "004", "28022026");
  ASSERT_EQ(codigo.size(), 32);
  ASSERT_TRUE(PorcionadoCompleto(codigo));
  const TEtiquetaPorcionado e = DecodificaPorcionado(codigo);
  EXPECT_EQ(e.codigoProduto, 12345);
  EXPECT_DOUBLE_EQ(e.pesoBruto, 12.5);
  EXPECT_DOUBLE_EQ(e.pesoLiquido, 11.75);
  EXPECT_EQ(e.quantidadePeca, 4);
  EXPECT_EQ(e.dataProducao, rtl::EncodeDate(2026, 2, 28));
}

TEST(EntradaPorcionado, TamanhoMinimoEResto) {
  const QString completo = porcionado("00000077", "001000", "000900", "001", "01012026");
  // One character short of the layout cuts the last digit of the year, so 31 is refused and 32 is
  // the smallest complete length.
  EXPECT_FALSE(PorcionadoCompleto(completo.left(31)));
  EXPECT_TRUE(PorcionadoCompleto(completo));
  // Forty characters: what follows position 32 is not read.
  const QString longo = completo + QStringLiteral("ABCDEFGH");
  ASSERT_EQ(longo.size(), 40);
  const TEtiquetaPorcionado e = DecodificaPorcionado(longo);
  EXPECT_EQ(e.codigoProduto, 77);
  EXPECT_DOUBLE_EQ(e.pesoBruto, 1.0);
  EXPECT_DOUBLE_EQ(e.pesoLiquido, 0.9);
  EXPECT_EQ(e.quantidadePeca, 1);
  EXPECT_EQ(e.dataProducao, rtl::EncodeDate(2026, 1, 1));
}

TEST(EntradaPorcionado, CampoQueNaoENumeroOuDataImpossivelFalha) {
  // One field is spoiled per case: product, gross weight, pieces, then a 32nd day and a 29
  // February in a year that is not a leap year.
  const QString casos[] = {
      porcionado("0001234X", "001000", "000900", "001", "01012026"),
      porcionado("00001234", "0010A0", "000900", "001", "01012026"),
      porcionado("00001234", "001000", "000900", "0-1", "01012026"),
      porcionado("00001234", "001000", "000900", "001", "32012026"),
      porcionado("00001234", "001000", "000900", "001", "29022026"),
  };
  for (const QString& c : casos) {
    SCOPED_TRACE(c.toStdString());
    // Keeps the bad field as the cause of the exception; a code of the wrong length could fail for
    // another reason.
    ASSERT_EQ(c.size(), 32);
    EXPECT_THROW(DecodificaPorcionado(c), rtl::EConvertError);
  }
}

TEST(EntradaEtiquetaOrdem, OPOuNumeroDaOrdem) {
  // After "OP" come nine digits of order id, 000000210, and the rest is the product code, kept as
  // text: "12345".
  const EtiquetaOrdem op = DecodificaEtiquetaOrdem(QStringLiteral("OP00000021012345"));
  EXPECT_TRUE(op.op);
  EXPECT_EQ(op.tipo, QStringLiteral("OP"));
  EXPECT_DOUBLE_EQ(op.idTabelaPcp, 210);
  EXPECT_EQ(op.codigoProduto, QStringLiteral("12345"));

  const EtiquetaOrdem numero = DecodificaEtiquetaOrdem(QStringLiteral(" 214 "));
  EXPECT_FALSE(numero.op);
  // The type is the first two characters untrimmed, blank included, while the conversion of the
  // whole entry to a number tolerates the blanks around 214.
  EXPECT_EQ(numero.tipo, QStringLiteral(" 2"));
  EXPECT_DOUBLE_EQ(numero.idTabelaPcp, 214);
  EXPECT_TRUE(numero.codigoProduto.isEmpty());

  EXPECT_THROW(DecodificaEtiquetaOrdem(QStringLiteral("OP0000X021012345")), rtl::EConvertError);
  // Without the "OP" prefix the whole text is converted as an id, so letters throw.
  EXPECT_THROW(DecodificaEtiquetaOrdem(QStringLiteral("ORDEM")), rtl::EConvertError);
  // "op" in lower case is no order label: the whole entry is the id.
  EXPECT_THROW(DecodificaEtiquetaOrdem(QStringLiteral("op000000210")), rtl::EConvertError);
}

TEST(EntradaEtiquetaInterna, ProdutoNasPosicoes11a18) {
  // Ten characters are skipped, then 00012345 is read as 12345; the trailing 1234 plays no part.
  // The second label has its letter inside those eight positions.
  EXPECT_DOUBLE_EQ(ProdutoDaEtiquetaInterna(QStringLiteral("1234567890000123451234")), 12345);
  EXPECT_THROW(ProdutoDaEtiquetaInterna(QStringLiteral("12345678900001A3451234")), rtl::EConvertError);
}

TEST(EntradaEtiquetaInterna, CapturaDeTeclas) {
  struct Caso {
    const char* teclas;
    bool utilizaInicial;
    const char* codigo;
    bool ler;
    bool utiliza;
  };
  const Caso casos[] = {
      // Typed by hand: every digit is collected, other keys are not.
      {"12a3", false, "123", false, false},
      // QR: digits between "=" and "&", nothing after it.
      {"=45&67", false, "45", false, true},
      // "=" while a label is being collected does not start a capture.
      {"1=2", false, "12", false, false},
      // After a QR entry digits typed outside a capture are not collected.
      {"89", true, "", false, true},
      // Once a label is being collected "=" starts no second capture.
      {"=1&=2&", false, "1", false, true},
  };
  for (const Caso& k : casos) {
    SCOPED_TRACE(k.teclas);
    QString codigo;
    bool ler = false;
    bool utiliza = k.utilizaInicial;
    // The three variables carry the state between keys. In "=1&=2&" the first "=" opens the
    // capture, 1 is collected and "&" closes it; the second "=" is ignored because the code is no
    // longer empty, and 2 is dropped because QR mode stays on.
    for (const char* t = k.teclas; *t; ++t)
      CapturaTeclaEtiquetaInterna(QChar::fromLatin1(*t), codigo, ler, utiliza);
    EXPECT_EQ(codigo, QLatin1String(k.codigo));
    EXPECT_EQ(ler, k.ler);
    EXPECT_EQ(utiliza, k.utiliza);
  }
}

TEST(EntradaProduto, FonteDaDescricao) {
  // Lengths on both sides of the limits: up to 30 characters gives 24, 31 to 40 gives 21, and 41
  // gives 18.
  EXPECT_EQ(TamanhoFonteDescricao(QString(30, u'A')), 24);
  EXPECT_EQ(TamanhoFonteDescricao(QString(31, u'A')), 21);
  EXPECT_EQ(TamanhoFonteDescricao(QString(40, u'A')), 21);
  EXPECT_EQ(TamanhoFonteDescricao(QString(41, u'A')), 18);
}

TEST(EntradaProduto, PecasPadrao) {
  struct Caso {
    const char* nome;
    RegraPecas regra;
    double pecas;
    bool editavel;
  };
  RegraPecas base;
  base.informarQtdePecas = 1;
  base.quantidadeEmbalagem = 6;
  // Changes a copy, so a case differs from the base of 6 editable pieces just in the fields its
  // lambda sets.
  const auto com = [&](auto muda) {
    RegraPecas r = base;
    muda(r);
    return r;
  };
  const Caso casos[] = {
      {"informadas", base, 6, true},
      {"interna", com([](RegraPecas& r) { r.exigeEtiquetaInterna = 1; }), 1, false},
      {"porcionado", com([](RegraPecas& r) { r.porcionado = true, r.pecasPorcionado = 4; }), 4, false},
      {"lote abate", com([](RegraPecas& r) { r.loteAbateEtiqueta = 1, r.painelLoteAbate = true; }), 0, false},
      {"lote abate sem painel", com([](RegraPecas& r) { r.loteAbateEtiqueta = 1; }), 6, true},
      {"min = max", com([](RegraPecas& r) { r.qtdMinimaPecas = 8, r.qtdMaximaPecas = 8; }), 8, true},
      {"min <> max", com([](RegraPecas& r) { r.qtdMinimaPecas = 4, r.qtdMaximaPecas = 8; }), 6, true},
      {"nao informa", com([](RegraPecas& r) { r.informarQtdePecas = 0; }), 1, false},
      {"reimpressao min = max",
       com([](RegraPecas& r) { r.reimpressao = true, r.qtdMinimaPecas = 8, r.qtdMaximaPecas = 8; }), 6, true},
      {"reimpressao nao informa", com([](RegraPecas& r) { r.reimpressao = true, r.informarQtdePecas = 0; }),
       1, false},
      {"tendal", com([](RegraPecas& r) { r.tendal = true; }), 6, true},
      {"tendal interna", com([](RegraPecas& r) { r.tendal = true, r.exigeEtiquetaInterna = 1; }), 1, true},
      {"tendal nao informa", com([](RegraPecas& r) { r.tendal = true, r.informarQtdePecas = 0; }), 1, false},
  };
  for (const Caso& k : casos) {
    SCOPED_TRACE(k.nome);
    const PecasProduto p = PecasDoProduto(k.regra);
    EXPECT_DOUBLE_EQ(p.pecas, k.pecas);
    EXPECT_EQ(p.editavel, k.editavel);
  }
}

TEST(EntradaProduto, JanelaDePeso) {
  struct Caso {
    bool tendal;
    double bruto, minimo, maximo;
    double esperadoMin, esperadoMax;
  };
  // Without limits the window is 0.7 to 1.7 times the gross weight, or 0.9 to 1.9 in the hanging
  // room. A zero limit falls back by itself: minimum 8 with maximum 0 gives 8 to 17.
  const Caso casos[] = {
      {false, 10, 0, 0, 7, 17},
      {true, 10, 0, 0, 9, 19},
      {false, 10, 8, 12, 8, 12},
      {false, 10, 8, 0, 8, 17},
      // The hanging room ignores the item's limits.
      {true, 10, 8, 12, 9, 19},
  };
  for (const Caso& k : casos) {
    const JanelaPeso j = JanelaPesoProduto(k.tendal, k.bruto, k.minimo, k.maximo);
    EXPECT_NEAR(j.minimo, k.esperadoMin, 1e-9);
    EXPECT_NEAR(j.maximo, k.esperadoMax, 1e-9);
  }
}

TEST(EntradaOrdem, DiaDeProducao) {
  // The date comes from this value, but the time compared is the text argument: the clock here
  // says 06:00 while "05:59" still falls on the previous day. The start time itself already
  // belongs to today, and an empty start never moves the day back.
  const rtl::DateTime agora{rtl::EncodeDate(2026, 3, 10).days + 0.25};
  const rtl::DateTime hoje = rtl::EncodeDate(2026, 3, 10);
  const rtl::DateTime ontem = rtl::EncodeDate(2026, 3, 9);
  EXPECT_EQ(DiaProducao(agora, QStringLiteral("05:59"), QStringLiteral("06:00")), ontem);
  EXPECT_EQ(DiaProducao(agora, QStringLiteral("06:00"), QStringLiteral("06:00")), hoje);
  EXPECT_EQ(DiaProducao(agora, QStringLiteral("05:59"), QString()), hoje);
  EXPECT_EQ(DiaProducao(agora, QStringLiteral("23:10"), QStringLiteral("06:00")), hoje);
}

TEST(EntradaOrdem, ItemConcluido) {
  // Complete means the second quantity has reached the first, equality included, so zero against
  // zero counts as complete.
  EXPECT_TRUE(ItemConcluido(100, 100));
  EXPECT_TRUE(ItemConcluido(100, 100.5));
  EXPECT_FALSE(ItemConcluido(100, 99.9));
  EXPECT_TRUE(ItemConcluido(0, 0));
}

}  // namespace
