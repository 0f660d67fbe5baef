// The record's pure parts: the box number in the company's format, the
// stored piece type, the expiry, whether a quartering piece gets a box and
// the success text.
#include <gtest/gtest.h>

#include "rtl/datetime.h"
#include "rtl/exceptions.h"
#include "rtl/format.h"
#include "weighing/u_gravacaopesagem.h"

// Stays outside the anonymous namespace because GoogleTest finds PrintTo by argument-dependent
// lookup, which for a QString searches the global namespace. The quotes make an empty or
// space-padded value visible in a failure.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace {

TEST(NumeroCaixaPesagem, FormatoEEmpresa) {
  // The format sets a minimum width, eight digits when it is empty, and a longer number such as
  // 123456789 is kept whole. With empresa the factory code follows in three digits: 42 under
  // "000000" with factory "12" gives "000042" + "012".
  struct Caso {
    double n;
    const char* formato;
    bool empresa;
    const char* fabrica;
    const char* numero;
  } casos[] = {
      {42, "", false, "01", "00000042"},
      {42, "", true, "12", "00000042012"},
      {42, "000000", true, "12", "000042012"},
      {42, "000000", false, "12", "000042"},
      {123456789, "", false, "1", "123456789"},
      {7, "0000", true, "7", "0007007"},
      // The factory code counts as a number: its leading zeros go.
      {7, "00", true, "0012", "07012"},
  };
  for (const Caso& c : casos)
    EXPECT_EQ(weighing::NumeroCaixaPesagem(c.n, QString::fromLatin1(c.formato), c.empresa,
                                           QString::fromLatin1(c.fabrica)),
              QString::fromLatin1(c.numero))
        << c.n << " " << c.formato << " " << c.empresa;
  // The code only matters when it is printed.
  EXPECT_EQ(weighing::NumeroCaixaPesagem(5, QString(), false, QStringLiteral("AB")),
            QStringLiteral("00000005"));
  // With empresa set the code must convert to a number, so "AB" raises the conversion error
  // instead of producing a box number; the same code passes above, where it is not printed.
  EXPECT_THROW(weighing::NumeroCaixaPesagem(5, QString(), true, QStringLiteral("AB")), rtl::EConvertError);
}

TEST(TipoPecaGravado, PAAvulsaViraPA) {
  EXPECT_EQ(weighing::TipoPecaGravado(1), rtl::Variant(1));
  EXPECT_EQ(weighing::TipoPecaGravado(2), rtl::Variant(2));
  EXPECT_EQ(weighing::TipoPecaGravado(3), rtl::Variant(3));
  // Code 9 is stored as 2, the same as code 2, so the stored value alone cannot tell them apart;
  // TextoPesagemGravada still names them differently.
  EXPECT_EQ(weighing::TipoPecaGravado(9), rtl::Variant(2));
  // Other codes give null rather than 0.
  for (int t : {0, 4, 8, -1}) EXPECT_TRUE(weighing::TipoPecaGravado(t).isNull()) << t;
}

TEST(DataValidadeCaixa, BaseEDias) {
  // Both inputs carry a time of day (18:00 here, 06:00 for the slaughter), so the whole dates
  // expected below also prove that the time is dropped.
  const rtl::DateTime movimento{rtl::EncodeDate(2026, 3, 10).days + 0.75};
  const rtl::Variant abate(rtl::DateTime{rtl::EncodeDate(2026, 3, 8).days + 0.25});
  // The slaughter date is the base when there is one: 8 March plus 30 days is 7 April. Without it
  // the movement date takes its place.
  EXPECT_EQ(weighing::DataValidadeCaixa(abate, movimento, 30), rtl::EncodeDate(2026, 4, 7));
  EXPECT_EQ(weighing::DataValidadeCaixa(abate, movimento, 0), rtl::EncodeDate(2026, 3, 8));
  EXPECT_EQ(weighing::DataValidadeCaixa(rtl::Variant::null(), movimento, 0), rtl::EncodeDate(2026, 3, 10));
  EXPECT_EQ(weighing::DataValidadeCaixa(rtl::Variant::null(), movimento, 1), rtl::EncodeDate(2026, 3, 11));
  // A negative number of days leaves the base as it is, not three days earlier.
  EXPECT_EQ(weighing::DataValidadeCaixa(rtl::Variant(), movimento, -3), rtl::EncodeDate(2026, 3, 10));
}

TEST(QuarteioGravaCaixa, SoComFormaDiferenteDeS) {
  EXPECT_TRUE(weighing::QuarteioGravaCaixa(QStringLiteral("N")));
  EXPECT_TRUE(weighing::QuarteioGravaCaixa(QStringLiteral("E")));
  EXPECT_FALSE(weighing::QuarteioGravaCaixa(QStringLiteral("S")));
  // An empty value counts like "S", so the rule is more than a comparison with "S".
  EXPECT_FALSE(weighing::QuarteioGravaCaixa(QString()));
}

TEST(TextoPesagemGravada, BandaEPeca) {
  // The screens' separators.
  rtl::setSeparators(QLatin1Char('.'), QLatin1Char(','));
  // Band 1 reads as A, while 2 and 0 both read as B. Type 0 drops the " - " together with the
  // name, and 20.005 rounds up to 20.01.
  struct Caso {
    int banda;
    int tipo;
    double peso;
    const char* texto;
  } casos[] = {
      {1, 1, 61.234, "Etiqueta : 123. Banda: A - Traseiro. Peso Liquido: 61.23, Gravada com Sucesso"},
      {2, 2, 20.005, "Etiqueta : 123. Banda: B - PA. Peso Liquido: 20.01, Gravada com Sucesso"},
      {0, 3, 55, "Etiqueta : 123. Banda: B - Dianteiro. Peso Liquido: 55.00, Gravada com Sucesso"},
      {1, 9, 1.5, "Etiqueta : 123. Banda: A - Traseiro Capote. Peso Liquido: 1.50, Gravada com Sucesso"},
      {1, 0, 0, "Etiqueta : 123. Banda: A. Peso Liquido: 0.00, Gravada com Sucesso"},
  };
  for (const Caso& c : casos)
    EXPECT_EQ(weighing::TextoPesagemGravada(QStringLiteral("123"), c.banda, c.tipo, c.peso),
              QString::fromUtf8(c.texto));
}

TEST(NumeroEtiquetaMensagem, EtiquetaDigitadaComR) {
  // The leading space does not hide the R, yet the typed label comes back with its spaces.
  EXPECT_EQ(weighing::NumeroEtiquetaMensagem(QStringLiteral("00000042"), QStringLiteral(" R0001 ")),
            QStringLiteral(" R0001 "));
  EXPECT_EQ(weighing::NumeroEtiquetaMensagem(QStringLiteral("00000042"), QStringLiteral("X0001")),
            QStringLiteral("00000042"));
  // Both differ only by a trailing space, and the result is the first argument, without it.
  EXPECT_EQ(weighing::NumeroEtiquetaMensagem(QStringLiteral("R0001"), QStringLiteral("R0001 ")),
            QStringLiteral("R0001"));
  EXPECT_EQ(weighing::NumeroEtiquetaMensagem(QStringLiteral("R0001"), QString()), QStringLiteral("R0001"));
}

}  // namespace
