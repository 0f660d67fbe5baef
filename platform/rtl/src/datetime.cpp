/*
 * Converts between a day count held in a double and Qt's date and time types, and supplies the
 * current time. The whole part of the count is the day relative to dayZero() and the size of the
 * fraction is the time of day. split() takes a count apart and join() puts one together, and the
 * conversions, encoders and clock functions are built on these two. Now() reads a replaceable
 * clock guarded by a mutex, and Date() and Time() derive from it.
 */
#include "rtl/datetime.h"

#include <atomic>
#include <cmath>
#include <mutex>

#include "rtl/exceptions.h"

namespace rtl {
namespace {

constexpr qint64 kMsPerDay = 86400000;

struct Split {
  qint64 day;
  qint64 ms;
};

// Whole day (toward zero) and milliseconds of the time of day.
Split split(DateTime d) {
  // NaN, infinities and counts beyond three million days become day zero at midnight, which also
  // keeps the integer casts below in range.
  if (!std::isfinite(d.days) || std::fabs(d.days) > 3.0e6) return {0, 0};
  const double whole = std::trunc(d.days);
  // The fraction is taken by magnitude, so -1.25 gives day -1 and 21600000 ms, which is 06:00 of
  // that day. Rounding to the nearest millisecond removes the binary error of the fraction.
  Split s{qint64(whole), std::llround(std::fabs(d.days - whole) * double(kMsPerDay))};
  if (s.ms >= kMsPerDay) {  // rounded up into the next day
    s.ms -= kMsPerDay;
    s.day += d.days < 0 ? -1 : 1;
  }
  return s;
}

DateTime join(qint64 day, qint64 ms) {
  const double frac = double(ms) / double(kMsPerDay);
  return DateTime{day >= 0 ? double(day) + frac : double(day) - frac};
}

// Guards testClock; serverShift is atomic and needs no lock.
std::mutex clockMutex;
std::function<DateTime()> testClock;
std::atomic<qint64> serverShift{0};

}  // namespace

QDate toQDate(DateTime d) { return dayZero().addDays(split(d).day); }
QTime toQTime(DateTime d) { return QTime::fromMSecsSinceStartOfDay(int(split(d).ms)); }
QDateTime toQDateTime(DateTime d) { return QDateTime(toQDate(d), toQTime(d)); }

DateTime fromQDate(const QDate& date) {
  return date.isValid() ? join(dayZero().daysTo(date), 0) : DateTime{};
}

DateTime fromQDateTime(const QDateTime& dt) {
  if (!dt.isValid()) return DateTime{};
  return join(dayZero().daysTo(dt.date()), dt.time().msecsSinceStartOfDay());
}

// Leaves out untouched on failure, so callers must check the result before using it.
bool TryEncodeDate(int year, int month, int day, DateTime& out) {
  if (year < 1 || year > 9999 || !QDate::isValid(year, month, day)) return false;
  out = fromQDate(QDate(year, month, day));
  return true;
}

DateTime EncodeDate(int year, int month, int day) {
  DateTime d;
  if (!TryEncodeDate(year, month, day, d)) throw Exception(QStringLiteral("Invalid argument to date encode"));
  return d;
}

DateTime EncodeTime(int hour, int minute, int second, int msec) {
  if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59 || msec < 0 ||
      msec > 999)
    throw Exception(QStringLiteral("Invalid argument to time encode"));
  // Day zero plus the time, so the result lies in [0, 1). For 13:45:30.250 the sum is 49530250 ms.
  return join(0, ((qint64(hour) * 60 + minute) * 60 + second) * 1000 + msec);
}

void DecodeDate(DateTime d, int& year, int& month, int& day) { toQDate(d).getDate(&year, &month, &day); }

void DecodeTime(DateTime d, int& hour, int& minute, int& second, int& msec) {
  const QTime t = toQTime(d);
  hour = t.hour();
  minute = t.minute();
  second = t.second();
  msec = t.msec();
}

DateTime Now() {
  std::function<DateTime()> clock;
  {
    // The clock is copied under the lock and called after its release, so a clock function that
    // itself reaches clockMutex does not deadlock.
    std::lock_guard lock(clockMutex);
    clock = testClock;
  }
  return clock ? clock() : fromQDateTime(QDateTime::currentDateTime());
}

DateTime Date() { return fromQDate(toQDate(Now())); }
// The current day is dropped: 14:30 on whatever date gives the same fraction as EncodeTime(14, 30,
// 0, 0).
DateTime Time() { return join(0, split(Now()).ms); }

void setClockForTests(std::function<DateTime()> clock) {
  std::lock_guard lock(clockMutex);
  testClock = std::move(clock);
}

qint64 serverShiftForTests() { return serverShift.load(); }
void setServerShiftForTests(qint64 ms) { serverShift = ms; }

double Trunc(double d) { return std::trunc(d); }
double Frac(double d) { return d - std::trunc(d); }

DateTime IncDay(DateTime d, int days) { return DateTime{d.days + days}; }

// Counts full 24-hour spans in either argument order: 10 December 09:00 to 16 December 08:00 is
// about 5.96 days and gives 5.
int DaysBetween(DateTime a, DateTime b) {
  // Half a millisecond absorbs the binary error of the day fractions.
  return int(std::trunc(std::fabs(a.days - b.days) + 0.5 / double(kMsPerDay)));
}

}  // namespace rtl
