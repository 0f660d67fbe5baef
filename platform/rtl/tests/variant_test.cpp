/*
 * Checks the conversions, dates and equality of rtl::Variant, the text exceptionMessage gives for
 * a thrown value, and the case and trim helpers of rtl. A table drives the conversions: a row
 * holds a Variant and the four results expected from it, so a new case is one new row. The tests
 * share no state and can run in any order; the PrintTo overloads show the values when a check
 * fails.
 */
#include "rtl/variant.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "rtl/datetime.h"
#include "rtl/exceptions.h"
#include "rtl/strings.h"
#include "support/print.h"

namespace {

using rtl::Variant;

TEST(Variant, Conversions) {
  // Numbers lose their fraction toward zero (2.75 gives 2, -2.75 gives -2), text that is no number
  // counts as 0, and "true" is true as a bool yet 0 as a number.
  struct {
    Variant v;
    bool b;
    std::int64_t i;
    double d;
    const char* s;
  } cases[] = {
      {Variant(), false, 0, 0, ""},
      {Variant::null(), false, 0, 0, ""},
      {Variant(true), true, 1, 1, "True"},
      {Variant(false), false, 0, 0, "False"},
      {Variant(42), true, 42, 42, "42"},
      {Variant(std::int64_t(-9000000000)), true, -9000000000, -9e9, "-9000000000"},
      {Variant(2.75), true, 2, 2.75, "2.75"},
      {Variant(-2.75), true, -2, -2.75, "-2.75"},
      {Variant(3.0), true, 3, 3, "3"},
      {Variant(0.1 + 0.2), true, 0, 0.1 + 0.2, "0.30000000000000004"},
      {Variant("12.5"), true, 12, 12.5, "12.5"},
      {Variant(" 7 "), true, 7, 7, " 7 "},
      {Variant("12,5"), false, 0, 0, "12,5"},  // text reads with "." only
      {Variant("abc"), false, 0, 0, "abc"},
      {Variant("true"), true, 0, 0, "true"},
      {Variant(""), false, 0, 0, ""},
      {Variant(rtl::EncodeDate(2026, 12, 16)), true, 46372, 46372, "2026-12-16 00:00:00"},
  };
  for (const auto& c : cases) {
    // Names the failing row by its expected text, since the checks below are the same lines for
    // each row.
    SCOPED_TRACE(c.s);
    EXPECT_EQ(c.v.toBool(), c.b);
    EXPECT_EQ(c.v.toInt(), c.i);
    EXPECT_DOUBLE_EQ(c.v.toDouble(), c.d);
    EXPECT_EQ(c.v.toString(), QString::fromUtf8(c.s));
  }
}

TEST(Variant, TypesAndDates) {
  EXPECT_TRUE(Variant().isUnassigned());
  EXPECT_TRUE(Variant::null().isNull());
  EXPECT_TRUE(Variant::null().isEmpty());
  EXPECT_FALSE(Variant(0).isEmpty());
  EXPECT_TRUE(Variant(1.5).isNumeric());
  EXPECT_FALSE(Variant("1").isNumeric());
  EXPECT_EQ(Variant(2.5).toDateTime().days, 2.5);
  EXPECT_EQ(Variant("2026-12-16 14:30:00").toDateTime(), rtl::fromQDateTime(QDateTime(QDate(2026, 12, 16), QTime(14, 30))));
  EXPECT_EQ(Variant("2026-12-16").toDateTime(), rtl::EncodeDate(2026, 12, 16));
  EXPECT_EQ(Variant(rtl::DateTime{46372.5}).toString(), "2026-12-16 12:00:00");
  // 1e300 is far beyond 64 bits, so the conversion must stop at the largest value instead of
  // wrapping.
  EXPECT_EQ(Variant(1e300).toInt(), std::numeric_limits<std::int64_t>::max());
  EXPECT_EQ(Variant(1), Variant(1));
  // Equality takes the type into account: an integer 1 and a double 1.0 differ.
  EXPECT_FALSE(Variant(1) == Variant(1.0));
  EXPECT_EQ(Variant::null(), Variant::null());
}

TEST(ExceptionMessage, OfEachKind) {
  auto of = [](auto thrower) {
    try {
      thrower();
    } catch (...) {
      // Must be called inside the handler; after it ends, current_exception() no longer gives this
      // exception.
      return rtl::exceptionMessage(std::current_exception());
    }
    return QString("none");
  };
  EXPECT_EQ(of([] { throw rtl::Exception(QString::fromUtf8("Peso inválido")); }), QString::fromUtf8("Peso inválido"));
  EXPECT_EQ(of([] { throw rtl::EConvertError("x"); }), "x");
  EXPECT_EQ(of([] { throw std::runtime_error("Operação \xc3\xa9"); }), QString::fromUtf8("Operação é"));
  EXPECT_EQ(of([] { throw rtl::EAbort(); }), "Operation aborted");
  EXPECT_EQ(of([] { throw 42; }), "Unknown error");
  EXPECT_EQ(rtl::exceptionMessage(nullptr), "Unknown error");
}

TEST(Strings, CaseAndTrim) {
  EXPECT_EQ(rtl::UpperCase(QString::fromUtf8("ímpar ção")), QString::fromUtf8("ÍMPAR ÇÃO"));
  EXPECT_EQ(rtl::LowerCase(QString::fromUtf8("ÍMPAR ÇÃO")), QString::fromUtf8("ímpar ção"));
  EXPECT_EQ(rtl::Trim(QString("\t \r\n abc \x01")), "abc");
  // A no-break space is kept, unlike the blanks and control characters above.
  EXPECT_EQ(rtl::Trim(QString::fromUtf8("\u00a0abc\u00a0")), QString::fromUtf8("\u00a0abc\u00a0"));
  EXPECT_EQ(rtl::TrimLeft("  a  "), "a  ");
  EXPECT_EQ(rtl::TrimRight("  a  "), "  a");
  EXPECT_EQ(rtl::Trim("   "), "");
  EXPECT_EQ(rtl::Trim(QString()), "");
}

}  // namespace
