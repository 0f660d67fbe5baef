/*
 * Tests number formatting and parsing under two opposite separator settings, and the text form of
 * variants. The mask table runs through both settings, so a separator written as a fixed character
 * fails in one of them. Most tests pass their settings explicitly; the one that checks the shared
 * defaults saves them first and puts them back afterwards.
 */
#include "rtl/format.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "rtl/exceptions.h"
#include "support/print.h"

namespace {

rtl::FormatSettings dotComma() {  // what the weighing screens set
  rtl::FormatSettings fs;
  fs.decimalSeparator = u'.';
  fs.thousandSeparator = u',';
  return fs;
}

rtl::FormatSettings commaDot() {  // the stations' regional default
  rtl::FormatSettings fs;
  fs.decimalSeparator = u',';
  fs.thousandSeparator = u'.';
  return fs;
}

// One mask and value with the text expected under each of the two settings.
struct MaskCase {
  const char* mask;
  double value;
  const char* dotComma;
  const char* commaDot;
};

class FormatFloatMasks : public testing::TestWithParam<MaskCase> {};

// The mask and value are streamed into the failure text because both assertions serve the whole
// table.
TEST_P(FormatFloatMasks, WritesWithTheSettingsSeparators) {
  const MaskCase& c = GetParam();
  const QString mask = QString::fromUtf8(c.mask);
  EXPECT_EQ(rtl::FormatFloat(mask, c.value, dotComma()), QString::fromUtf8(c.dotComma)) << c.mask << " " << c.value;
  EXPECT_EQ(rtl::FormatFloat(mask, c.value, commaDot()), QString::fromUtf8(c.commaDot)) << c.mask << " " << c.value;
}

INSTANTIATE_TEST_SUITE_P(
    Screens, FormatFloatMasks,
    testing::Values(
        MaskCase{"0.000", 12.3456, "12.346", "12,346"}, MaskCase{"0.000", 0, "0.000", "0,000"},
        MaskCase{"0.000", -1.5, "-1.500", "-1,500"}, MaskCase{"0.000", 1234567.1, "1234567.100", "1234567,100"},
        MaskCase{"###0.000", 5.25, "5.250", "5,250"}, MaskCase{"###0.000", 0.0004, "0.000", "0,000"},
        MaskCase{"###0.000", -0.0004, "0.000", "0,000"},  // rounds to zero: no sign
        MaskCase{"###0.000", 123456.789, "123456.789", "123456,789"},
        MaskCase{"#000.000", 5.5, "005.500", "005,500"}, MaskCase{"#000.000", 12345.5, "12345.500", "12345,500"},
        MaskCase{"##0.00 %", 12.5, "12.50 %", "12,50 %"}, MaskCase{"##0.00 %", -3, "-3.00 %", "-3,00 %"},
        MaskCase{"###,###,##0.00", 1234567.891, "1,234,567.89", "1.234.567,89"},
        MaskCase{"###,###,##0.00", -1234.5, "-1,234.50", "-1.234,50"},
        MaskCase{"###,###,##0.00", 0.001, "0.00", "0,00"},
        MaskCase{"###,###,##0.00", 999999.999, "1,000,000.00", "1.000.000,00"},
        MaskCase{",0.000", 1234.5, "1,234.500", "1.234,500"}, MaskCase{",0.000", 12.5, "12.500", "12,500"},
        MaskCase{",0.000", 1234567, "1,234,567.000", "1.234.567,000"},
        MaskCase{"#,##0.000", 1000, "1,000.000", "1.000,000"}, MaskCase{"#,##0.000", 999.9995, "1,000.000", "1.000,000"},
        MaskCase{"00000000", 123, "00000123", "00000123"}, MaskCase{"00000000", 123456789, "123456789", "123456789"},
        MaskCase{"000", 7, "007", "007"}, MaskCase{"000", 6.5, "007", "007"}, MaskCase{"00", -2, "-02", "-02"},
        MaskCase{"0", 0.5, "1", "1"}, MaskCase{"0", 1.5, "2", "2"}, MaskCase{"0", 2.5, "3", "3"},
        MaskCase{"0", -2.5, "-3", "-3"}, MaskCase{"0", -0.4, "0", "0"}, MaskCase{"0", 0, "0", "0"},
        // half away from zero on the decimal form, not the binary one
        MaskCase{"0.00", 2.675, "2.68", "2,68"}, MaskCase{"0.00", 1.005, "1.01", "1,01"},
        MaskCase{"0.00", -2.675, "-2.68", "-2,68"}, MaskCase{"0.000", 0.0005, "0.001", "0,001"},
        MaskCase{"#####0.00", 10.125, "10.13", "10,13"}, MaskCase{"0.00", 1e20, "100000000000000000000.00", "100000000000000000000,00"},
        // optional digits
        MaskCase{"0.##", 5, "5", "5"}, MaskCase{"0.##", 5.1, "5.1", "5,1"}, MaskCase{"0.0#", 5.123, "5.12", "5,12"},
        MaskCase{"#.##", 0, "", ""}, MaskCase{"#.##", 0.5, ".5", ",5"}, MaskCase{"#", 0, "", ""},
        // literals, quoted text and sections
        MaskCase{"'R$ '0.00", 3.5, "R$ 3.50", "R$ 3,50"}, MaskCase{"\"Peso: \"0.0\" kg\"", 2, "Peso: 2.0 kg", "Peso: 2,0 kg"},
        MaskCase{"'a.b,c' 0", 1, "a.b,c 1", "a.b,c 1"}, MaskCase{"00-00", 1234, "12-34", "12-34"},
        MaskCase{"0.00;(0.00)", -1.5, "(1.50)", "(1,50)"}, MaskCase{"0.00;(0.00)", 1.5, "1.50", "1,50"},
        MaskCase{"0.00;(0.00);'zero'", 0, "zero", "zero"}, MaskCase{"0.00;(0.00);'zero'", -0.001, "zero", "zero"},
        MaskCase{"0.00;;'zero'", -1, "-1.00", "-1,00"}, MaskCase{"0.00;'a;b'0", -4, "a;b4", "a;b4"},
        MaskCase{".00", 12.5, "12.50", "12,50"}));

TEST(FormatFloat, SpecialValuesAndEmptyMask) {
  const auto fs = dotComma();
  // An empty mask means the plain form of FloatToStr().
  EXPECT_EQ(rtl::FormatFloat(QString(), 1.25, fs), "1.25");
  // NaN and infinities ignore the mask.
  EXPECT_EQ(rtl::FormatFloat("0.00", std::numeric_limits<double>::quiet_NaN(), fs), "NAN");
  EXPECT_EQ(rtl::FormatFloat("0.00", -std::numeric_limits<double>::infinity(), fs), "-INF");
  EXPECT_EQ(rtl::FormatFixed(1234.5, 2, true, fs), "1,234.50");
  // No decimals means no separator either, and the tie at .5 goes up to 1235.
  EXPECT_EQ(rtl::FormatFixed(1234.5, 0, false, commaDot()), "1235");
  // -0.125 is an exact tie in binary too, so this shows that negative ties move away from zero.
  EXPECT_EQ(rtl::FormatFixed(-0.125, 2, false, commaDot()), "-0,13");
}

TEST(FormatFloat, UsesThisLibrarysSettingsByDefault) {
  // These settings are shared by the whole program, so the saved copy has to go back at the end or
  // later tests would run under changed separators.
  const rtl::FormatSettings saved = rtl::formatSettings();
  rtl::setSeparators(u'.', u',');
  EXPECT_EQ(rtl::FormatFloat("#,##0.00", 1234.5), "1,234.50");
  EXPECT_EQ(rtl::FloatToStr(0.5), "0.5");
  rtl::setSeparators(u',', u'.');
  EXPECT_EQ(rtl::FormatFloat("#,##0.00", 1234.5), "1.234,50");
  // Reading follows the shared settings too: the comma has just become the decimal separator.
  EXPECT_EQ(rtl::StrToFloat("0,5"), 0.5);
  rtl::setFormatSettings(saved);
}

// The rows sit on both sides of the switch to exponent form: 0.0001 is plain and 0.00001 is not,
// and a 15-digit integer is plain while 1e15 is not. 0.1 + 0.2 needs 17 digits to read back
// exactly, yet comes out as 0,3 because 15 are kept.
TEST(FloatToStr, FifteenDigitsShortest) {
  struct {
    double value;
    const char* text;
  } cases[] = {{0, "0"},         {1, "1"},           {-2.5, "-2,5"},     {0.1 + 0.2, "0,3"}, {1234567.125, "1234567,125"},
               {0.0001, "0,0001"}, {0.00001, "1E-5"}, {1.5e-7, "1,5E-7"}, {1e15, "1E15"},    {123456789012345, "123456789012345"},
               {2.675, "2,675"},  {-1e20, "-1E20"}};
  for (const auto& c : cases) EXPECT_EQ(rtl::FloatToStr(c.value, commaDot()), QString::fromUtf8(c.text)) << c.value;
}

// Digits may be missing on one side of the separator (",5" and "7,") but not on both. "1.234,5" is
// refused because grouping is not accepted on input, and "1e999" because it overflows a double.
TEST(StrToFloat, AcceptsOnlyTheCurrentDecimalSeparator) {
  struct {
    const char* text;
    bool ok;
    double value;
  } cases[] = {{"1,5", true, 1.5},      {" -2,25 ", true, -2.25}, {"+3", true, 3},      {",5", true, 0.5},
               {"7,", true, 7},         {"1,5E3", true, 1500},    {"2e-2", true, 0.02}, {"0", true, 0},
               {"1.5", false, 0},       {"1.234,5", false, 0},    {"1,2,3", false, 0},  {"", false, 0},
               {"   ", false, 0},       {",", false, 0},          {"-", false, 0},      {"abc", false, 0},
               {"1,5kg", false, 0},     {"1E", false, 0},         {"inf", false, 0},    {"nan", false, 0},
               {"1e999", false, 0},     {"--1", false, 0},        {"+-1", false, 0},    {"1 000", false, 0}};
  for (const auto& c : cases) {
    double v = -99;
    EXPECT_EQ(rtl::TryStrToFloat(QString::fromUtf8(c.text), v, commaDot()), c.ok) << c.text;
    if (c.ok) {
      EXPECT_DOUBLE_EQ(v, c.value) << c.text;
    }
    // The default of -7 is not among the expected values, so a failed parse cannot pass for a
    // successful one.
    EXPECT_DOUBLE_EQ(rtl::StrToFloatDef(QString::fromUtf8(c.text), -7, commaDot()), c.ok ? c.value : -7) << c.text;
  }
  EXPECT_EQ(rtl::StrToFloat("1.5", dotComma()), 1.5);
  double v = 0;
  EXPECT_FALSE(rtl::TryStrToFloat("1,5", v, dotComma()));
  // The thousand separator is refused even though it is the configured one.
  EXPECT_FALSE(rtl::TryStrToFloat("1,500.5", v, dotComma()));
  try {
    rtl::StrToFloat("x1", commaDot());
    // Reached only when no exception was thrown, which would otherwise let the test pass silently.
    FAIL() << "no error";
  } catch (const rtl::EConvertError& e) {
    // The message quotes the input that was refused.
    EXPECT_EQ(e.message(), "'x1' is not a valid floating point value");
  }
}

// Leading zeros do not mean octal, so "007" is 7. "1.0" and "1,0" both fail because no decimal
// separator is accepted, and twenty nines do not fit in 64 bits.
TEST(StrToInt, DigitsWithOptionalSign) {
  struct {
    const char* text;
    bool ok;
    std::int64_t value;
  } cases[] = {{"42", true, 42},   {" -7 ", true, -7},           {"+5", true, 5},   {"007", true, 7},
               {"", false, 0},     {"1.0", false, 0},            {"1,0", false, 0}, {"12a", false, 0},
               {"+-1", false, 0},  {"99999999999999999999", false, 0}};
  for (const auto& c : cases) {
    // -1 marks failure here and is not the value of a valid row.
    EXPECT_EQ(rtl::StrToIntDef(QString::fromUtf8(c.text), -1), c.ok ? c.value : -1) << c.text;
  }
  EXPECT_THROW(rtl::StrToInt("x"), rtl::EConvertError);
  // The value is too large for 32 bits, which shows that the full 64-bit width is kept.
  EXPECT_EQ(rtl::IntToStr(-1234567890123), "-1234567890123");
}

// A float follows the decimal separator while integers and text pass unchanged, and null becomes
// an empty string. A date at midnight is written without a time; adding half a day brings in
// 12:00:00.
TEST(VarToStr, UnderTheSettings) {
  const auto fs = commaDot();
  EXPECT_EQ(rtl::VarToStr(rtl::Variant(2.5), fs), "2,5");
  EXPECT_EQ(rtl::VarToStr(rtl::Variant(12), fs), "12");
  EXPECT_EQ(rtl::VarToStr(rtl::Variant("x"), fs), "x");
  EXPECT_EQ(rtl::VarToStr(rtl::Variant::null(), fs), "");
  EXPECT_EQ(rtl::VarToStr(rtl::Variant(rtl::EncodeDate(2026, 12, 16)), fs), "16/12/2026");
  EXPECT_EQ(rtl::VarToStr(rtl::Variant(rtl::DateTime{rtl::EncodeDate(2026, 12, 16).days + 0.5}), fs),
            "16/12/2026 12:00:00");
}

}  // namespace
