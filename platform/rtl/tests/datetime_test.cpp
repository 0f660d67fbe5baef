/*
 * Tests the day count and its Qt conversions, the replaceable clock, and the formatting and
 * parsing of dates and times. Expected values are mostly built with at(), which relies on
 * EncodeDate() and EncodeTime(), so those two are first checked against literal day numbers. Tests
 * whose result depends on the current time install a FixedClock.
 */
#include "rtl/datetime.h"

#include <gtest/gtest.h>

#include "rtl/exceptions.h"
#include "rtl/format.h"
#include "support/print.h"

namespace {

// Adds the time to the date, which holds only from day zero onward. For 1899-12-29 at 06:00 it
// would give -0.75, which reads as day zero at 18:00, so the negative cases below use literal
// counts.
rtl::DateTime at(int y, int mo, int d, int h = 0, int mi = 0, int s = 0, int ms = 0) {
  return rtl::DateTime{rtl::EncodeDate(y, mo, d).days + rtl::EncodeTime(h, mi, s, ms).days};
}

// Moves the clock of the screens for one test.
struct FixedClock {
  // Installs a clock shared by the whole program, so two of these must not overlap.
  explicit FixedClock(rtl::DateTime now) {
    rtl::setClockForTests([now] { return now; });
  }
  // An empty function sends Now() back to the system clock; a clock installed earlier is not
  // restored.
  ~FixedClock() { rtl::setClockForTests({}); }
};

// Pins the origin, 1899-12-30, with days on both sides of it. 29 February is refused in 2026 and
// accepted in 2024, and hour 24 is refused because a time must stay below one full day.
TEST(DayCount, KnownDays) {
  EXPECT_EQ(rtl::EncodeDate(1899, 12, 30).days, 0);
  EXPECT_EQ(rtl::EncodeDate(1900, 1, 1).days, 2);
  EXPECT_EQ(rtl::EncodeDate(2000, 1, 1).days, 36526);
  EXPECT_EQ(rtl::EncodeDate(2026, 12, 16).days, 46372);
  EXPECT_EQ(rtl::EncodeDate(1899, 12, 29).days, -1);
  EXPECT_DOUBLE_EQ(rtl::EncodeTime(6, 0, 0, 0).days, 0.25);
  EXPECT_THROW(rtl::EncodeDate(2026, 2, 29), rtl::Exception);
  EXPECT_THROW(rtl::EncodeTime(24, 0, 0, 0), rtl::Exception);
  rtl::DateTime d;
  EXPECT_TRUE(rtl::TryEncodeDate(2024, 2, 29, d));
  EXPECT_FALSE(rtl::TryEncodeDate(2024, 13, 1, d));
}

TEST(DayCount, QtConversionsKeepTheWallClock) {
  // The last millisecond of a day is the hardest to keep. Near 46000 days a double still resolves
  // less than a microsecond, so rounding to milliseconds restores 23:59:59.999 and does not slip
  // to the next day.
  const QDateTime qt(QDate(2026, 3, 8), QTime(23, 59, 59, 999));
  const rtl::DateTime d = rtl::fromQDateTime(qt);
  EXPECT_EQ(rtl::toQDateTime(d), qt);
  EXPECT_EQ(rtl::toQDate(d), QDate(2026, 3, 8));
  EXPECT_EQ(rtl::toQTime(d), QTime(23, 59, 59, 999));
  // negative counts: the fraction is the time of that day
  EXPECT_EQ(rtl::toQDateTime(rtl::DateTime{-1.25}), QDateTime(QDate(1899, 12, 29), QTime(6, 0)));
  // The way back must subtract the quarter day from -1; adding it would give -0.75.
  EXPECT_DOUBLE_EQ(rtl::fromQDateTime(QDateTime(QDate(1899, 12, 29), QTime(6, 0))).days, -1.25);
  // a fraction that rounds to the next day's midnight
  EXPECT_EQ(rtl::toQDateTime(rtl::DateTime{1.9999999999}), QDateTime(QDate(1900, 1, 1), QTime(0, 0)));
  EXPECT_EQ(rtl::fromQDate(QDate(2026, 12, 16)).days, 46372);
  // An invalid date has no count of its own and becomes day zero, the same value as 1899-12-30.
  EXPECT_EQ(rtl::fromQDate(QDate()).days, 0);
}

TEST(DayCount, DecodeAndArithmetic) {
  int y, m, d, h, n, s, z;
  rtl::DecodeDate(at(2026, 12, 16, 13, 45, 30, 250), y, m, d);
  rtl::DecodeTime(at(2026, 12, 16, 13, 45, 30, 250), h, n, s, z);
  EXPECT_EQ(std::tuple(y, m, d, h, n, s, z), std::tuple(2026, 12, 16, 13, 45, 30, 250));
  EXPECT_EQ(rtl::Trunc(46372.75), 46372);
  EXPECT_DOUBLE_EQ(rtl::Frac(46372.75), 0.75);
  // Truncation goes toward zero, not down to -2.
  EXPECT_EQ(rtl::Trunc(-1.5), -1);
  EXPECT_EQ(rtl::IncDay(at(2026, 12, 31)), at(2027, 1, 1));
  EXPECT_EQ(rtl::IncDay(at(2026, 3, 1), -1), at(2026, 2, 28));
  // Five days and 23 hours count as 5, with the later moment passed first; the next line passes
  // the earlier one first.
  EXPECT_EQ(rtl::DaysBetween(at(2026, 12, 16, 8), at(2026, 12, 10, 9)), 5);
  EXPECT_EQ(rtl::DaysBetween(at(2026, 12, 10, 9), at(2026, 12, 16, 9)), 6);
  // 0.1 steps do not lose the last day to binary error
  EXPECT_EQ(rtl::DaysBetween(rtl::DateTime{0.1 * 3}, rtl::DateTime{0.1 * 3 + 3}), 3);
}

TEST(Clock, InjectedForTests) {
  {
    // The inner block ends the fixed clock's life, so the checks after it see the system clock
    // again.
    FixedClock clock(at(2026, 12, 16, 14, 30));
    EXPECT_EQ(rtl::Now(), at(2026, 12, 16, 14, 30));
    EXPECT_EQ(rtl::Date(), at(2026, 12, 16));
    EXPECT_DOUBLE_EQ(rtl::Time().days, rtl::EncodeTime(14, 30, 0, 0).days);
  }
  // A second of slack on each side allows for time passing between the calls and for rounding in
  // the conversion.
  const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
  const QDateTime now = rtl::toQDateTime(rtl::Now());
  EXPECT_GE(now, before);
  EXPECT_LE(now, QDateTime::currentDateTime().addSecs(1));
}

TEST(FormatDateTime, Masks) {
  rtl::FormatSettings fs;
  // The fields are mostly single digits and differ from each other, so a swapped field or a
  // missing leading zero shows in the text.
  const rtl::DateTime t = at(2026, 3, 5, 7, 8, 9, 45);
  struct {
    const char* mask;
    const char* text;
  } cases[] = {{"dd/mm/yyyy", "05/03/2026"},
               {"hh:nn:ss", "07:08:09"},
               {"dd/mm/yyyy hh:nn:ss", "05/03/2026 07:08:09"},
               {"yyyymmdd", "20260305"},
               {"ddmmyy", "050326"},
               {"yyyy-mm-dd", "2026-03-05"},
               {"DDMMYY_HH_NN_SS", "050326_07_08_09"},
               {"d/m/yy h:n:s", "5/3/26 7:8:9"},
               {"hh:mm", "07:08"},  // minutes right after an hour
               {"mm/yyyy", "03/2026"},
               {"hh:nn:ss.zzz", "07:08:09.045"},
               {"z", "45"},
               {"'dia' dd 'de' mmmm", "dia 05 de março"},
               {"ddd dddd mmm", "qui quinta-feira mar"},
               {"\"hh\" hh", "hh 07"},
               {"h:nn am/pm", "7:08 am"},
               {"ddddd", "05/03/2026"},
               {"c", "05/03/2026 07:08:09"},
               {"t", "07:08"},
               {"tt", "07:08:09"}};
  // The table covers context as well as letters: "mm" is the month, except right after an hour,
  // where it is minutes. "z" gives 45 while "zzz" pads to 045, and quoted text passes through even
  // when it contains mask letters. Upper and lower case masks select the same date and time
  // fields.
  for (const auto& c : cases) EXPECT_EQ(rtl::FormatDateTime(QString::fromUtf8(c.mask), t, fs), QString::fromUtf8(c.text)) << c.mask;
  // On the 12-hour clock the hour after midnight is 12, not 0. The marker follows the case used in
  // the mask, compared with the lower-case "am/pm" above.
  EXPECT_EQ(rtl::FormatDateTime("hh:nn AM/PM", at(2026, 3, 5, 0, 5), fs), "12:05 AM");
  EXPECT_EQ(rtl::FormatDateTime("h a/p", at(2026, 3, 5, 15), fs), "3 p");
  // At midnight the time part is left out.
  EXPECT_EQ(rtl::DateTimeToStr(at(2026, 3, 5), fs), "05/03/2026");
  // "/" and ":" in a mask stand for the configured separators, so the same mask now writes dashes
  // and dots.
  fs.dateSeparator = u'-';
  fs.timeSeparator = u'.';
  EXPECT_EQ(rtl::FormatDateTime("dd/mm/yyyy hh:nn", t, fs), "05-03-2026 07.08");
  EXPECT_EQ(rtl::DateToStr(t, fs), "05-03-2026");
  EXPECT_EQ(rtl::TimeToStr(t, fs), "07.08.09");
}

TEST(StrToDate, UnderTheShortDateFormat) {
  // The year must be fixed because "5/3" takes the current one and two-digit years are placed
  // relative to it. With 2026, 75 becomes 2075 and 76 becomes 1976, so the window starts 50 years
  // back.
  FixedClock clock(at(2026, 12, 16));
  rtl::FormatSettings fs;
  struct {
    const char* text;
    bool ok;
    rtl::DateTime value;
  } cases[] = {{"16/12/2026", true, at(2026, 12, 16)}, {" 1/2/2026 ", true, at(2026, 2, 1)},
               {"29/02/2024", true, at(2024, 2, 29)},  {"5/3", true, at(2026, 3, 5)},
               {"5/3/26", true, at(2026, 3, 5)},       {"5/3/75", true, at(2075, 3, 5)},
               {"5/3/76", true, at(1976, 3, 5)},       {"29/02/2026", false, {}},
               {"32/01/2026", false, {}},              {"12-16-2026", false, {}},
               {"", false, {}},                        {"16/12/2026x", false, {}},
               {"16/12/2026 10:00", false, {}},        {"16", false, {}},
               {"16//2026", false, {}},                {"0/1/2026", false, {}}};
  for (const auto& c : cases) {
    // The starting value matches no expected date, so a parse that reports success without writing
    // its result is caught.
    rtl::DateTime d{-5};
    EXPECT_EQ(rtl::TryStrToDate(QString::fromUtf8(c.text), d, fs), c.ok) << c.text;
    if (c.ok) {
      EXPECT_EQ(d, c.value) << c.text;
    }
  }
  EXPECT_THROW(rtl::StrToDate("x", fs), rtl::EConvertError);
  // The order of day, month and year in the input follows the short date format, and the separator
  // must match the configured one.
  fs.shortDateFormat = "yyyy-mm-dd";
  fs.dateSeparator = u'-';
  EXPECT_EQ(rtl::StrToDate("2026-12-16", fs), at(2026, 12, 16));
  fs.shortDateFormat = "mm/dd/yyyy";
  fs.dateSeparator = u'/';
  EXPECT_EQ(rtl::StrToDate("12/16/2026", fs), at(2026, 12, 16));
}

TEST(StrToDateTime, DateWithOptionalTime) {
  // The clock is left alone here, since the dates carry four-digit years and do not depend on the
  // current one.
  rtl::FormatSettings fs;
  EXPECT_EQ(rtl::StrToDateTime("16/12/2026 14:30:05", fs), at(2026, 12, 16, 14, 30, 5));
  EXPECT_EQ(rtl::StrToDateTime("16/12/2026 14:30", fs), at(2026, 12, 16, 14, 30));
  EXPECT_EQ(rtl::StrToDateTime("16/12/2026", fs), at(2026, 12, 16));
  rtl::DateTime d;
  EXPECT_FALSE(rtl::TryStrToDateTime("16/12/2026 25:00", d, fs));
  // A time needs at least hours and minutes; a lone hour is refused just as an hour of 25 is.
  EXPECT_FALSE(rtl::TryStrToDateTime("16/12/2026 10", d, fs));
  // The part after the dot is a count of milliseconds, not a decimal fraction: ".5" is 5 ms, not
  // half a second.
  EXPECT_TRUE(rtl::TryStrToTime("07:08:09.5", d, fs));
  EXPECT_DOUBLE_EQ(d.days, rtl::EncodeTime(7, 8, 9, 5).days);
  EXPECT_THROW(rtl::StrToDateTime("16/12/2026 x", fs), rtl::EConvertError);
  // round trip of the text form
  const rtl::DateTime t = at(2026, 1, 2, 3, 4, 5);
  // Whole seconds are used because the text form carries no milliseconds.
  EXPECT_EQ(rtl::StrToDateTime(rtl::DateTimeToStr(t, fs), fs), t);
}

}  // namespace
