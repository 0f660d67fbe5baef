/*
 * Converts timestamps, integers and doubles between text and native values. The parsers take a
 * pointer and length, need no terminator, and succeed only if the whole input is consumed. The
 * formatters write into a caller's buffer and return the character count. Nothing is shared
 * between calls.
 */
#include "servertext.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "rtl/datetime.h"

namespace db::detail {
namespace {

// Reads exactly count digits and moves the caller's p along, so successive calls walk through the
// fields.
bool digits(const char*& p, const char* end, int count, int& out) {
  out = 0;
  for (int k = 0; k < count; ++k) {
    if (p == end || *p < '0' || *p > '9') return false;
    out = out * 10 + (*p++ - '0');
  }
  return true;
}

}  // namespace

// Leaves out untouched on failure, since it is assigned only after every check has passed.
bool parseTimestamp(const char* s, std::size_t n, rtl::DateTime& out) {
  const char* p = s;
  const char* end = s + n;
  int y = 0, mo = 0, d = 0, h = 0, mi = 0, sec = 0;
  // Four to seven digits are accepted; the cap also keeps y from overflowing.
  const char* yStart = p;
  while (p != end && p - yStart < 7 && *p >= '0' && *p <= '9') y = y * 10 + (*p++ - '0');
  if (p - yStart < 4 || p == end || *p++ != '-') return false;
  if (!digits(p, end, 2, mo) || p == end || *p++ != '-' || !digits(p, end, 2, d)) return false;
  if (mo < 1 || mo > 12 || d < 1 || d > 31) return false;
  double frac = 0.0;
  // The digit lookahead leaves the space in "0044-03-15 BC" for the era check below.
  if (p != end && (*p == ' ' || *p == 'T') && p + 1 != end && p[1] >= '0' && p[1] <= '9') {
    ++p;
    if (!digits(p, end, 2, h) || p == end || *p++ != ':' || !digits(p, end, 2, mi)) return false;
    if (p != end && *p == ':') {
      ++p;
      if (!digits(p, end, 2, sec)) return false;
      if (p != end && *p == '.') {
        ++p;
        double scale = 0.1;
        while (p != end && *p >= '0' && *p <= '9') {
          frac += (*p++ - '0') * scale;
          scale /= 10;
        }
      }
    }
    if (p != end && (*p == '+' || *p == '-')) {  // zone offset
      ++p;
      while (p != end && ((*p >= '0' && *p <= '9') || *p == ':')) ++p;
    }
  }
  bool bc = false;
  if (end - p == 3 && std::memcmp(p, " BC", 3) == 0) {
    bc = true;
    p = end;
  }
  if (p != end) return false;
  const QDate date(bc ? -y : y, mo, d);  // QDate has no year 0: 1 BC is -1
  if (!date.isValid()) return false;
  const double day = rtl::fromQDate(date).days;
  const double time = (h * 3600.0 + mi * 60.0 + sec + frac) / 86400.0;
  // The fraction is the time of day whatever the sign of the day count.
  out.days = day >= 0 ? day + time : day - time;
  return true;
}

// buf needs 40 bytes. Returns 0 with buf unwritten for non-finite or out-of-range days.
std::size_t formatTimestamp(rtl::DateTime dt, char* buf) {
  if (!std::isfinite(dt.days) || std::fabs(dt.days) > 3.0e6) return 0;
  const QDate date = rtl::toQDate(dt);
  const QTime time = rtl::toQTime(dt);
  const int y = date.year();
  const int n = std::snprintf(buf, 40, "%04d-%02d-%02d %02d:%02d:%02d.%03d%s", y < 0 ? -y : y, date.month(), date.day(),
                              time.hour(), time.minute(), time.second(), time.msec(), y < 0 ? " BC" : "");
  return static_cast<std::size_t>(n);
}

// buf needs 32 bytes. Use the returned length, because to_chars writes no terminator.
std::size_t formatDouble(double v, char* buf) {
  if (std::isnan(v)) return static_cast<std::size_t>(std::snprintf(buf, 32, "NaN"));
  if (std::isinf(v)) return static_cast<std::size_t>(std::snprintf(buf, 32, v > 0 ? "Infinity" : "-Infinity"));
  auto r = std::to_chars(buf, buf + 31, v);
  return static_cast<std::size_t>(r.ptr - buf);
}

bool parseInt(const char* s, std::size_t n, std::int64_t& out) {
  auto r = std::from_chars(s, s + n, out);
  // The pointer test rejects trailing text such as "12x"; empty or overflowing input sets ec.
  return r.ec == std::errc() && r.ptr == s + n;
}

bool parseDouble(const char* s, std::size_t n, double& out) {
  const char* b = s;
  if (n > 0 && *b == '+') ++b;  // from_chars takes no plus sign
  auto r = std::from_chars(b, s + n, out);
  return r.ec == std::errc() && r.ptr == s + n && b != s + n;
}

}  // namespace db::detail
