/*
 * Converts a Variant's stored value to the type a caller asks for. Each conversion switches on the
 * stored type and falls back to false, zero or an empty string instead of throwing when no meaning
 * can be found. Numbers inside text are read and written with "." whatever the shared format
 * settings say, so the results do not change with the regional separators.
 */
#include "rtl/variant.h"

#include <charconv>
#include <cmath>
#include <limits>

#include "rtl/datetime.h"
#include "rtl/format.h"

namespace rtl {
namespace {

// Text as a number with "." as the decimal point, independent of any settings.
bool parseDouble(const QString& s, double& out) {
  // Built once and reused; TryStrToFloat() consults only the decimal separator.
  static const FormatSettings point = [] {
    FormatSettings fs;
    fs.decimalSeparator = u'.';
    fs.thousandSeparator = u',';
    return fs;
  }();
  return TryStrToFloat(s, out, point);
}

// Drops the fraction and saturates at the 64-bit limits. The bounds sit a little inside the true
// limit of about 9.223e18, because casting an out-of-range double to an integer is undefined.
std::int64_t truncToInt(double d) {
  if (!std::isfinite(d)) return 0;
  if (d >= 9.2e18) return std::numeric_limits<std::int64_t>::max();
  if (d <= -9.2e18) return std::numeric_limits<std::int64_t>::min();
  return static_cast<std::int64_t>(d);
}

// Without a format or precision, to_chars writes the fewest digits that read back as the same
// double.
QString shortest(double d) {
  char buf[64];
  auto [p, ec] = std::to_chars(buf, buf + sizeof buf, d);
  return ec == std::errc() ? QString::fromLatin1(buf, int(p - buf)) : QString();
}

}  // namespace

bool Variant::toBool() const {
  switch (type()) {
    case Type::Boolean: return std::get<bool>(value_);
    case Type::Integer: return std::get<std::int64_t>(value_) != 0;
    case Type::Float: return std::get<double>(value_) != 0.0;
    case Type::Date: return std::get<DateTime>(value_).days != 0.0;
    case Type::Text: {
      // Text is true when it says "true" in any letter case or is a nonzero number, so "0" and
      // "no" are false.
      const QString t = std::get<QString>(value_).trimmed();
      if (t.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0) return true;
      double d = 0;
      return parseDouble(t, d) && d != 0.0;
    }
    default: return false;
  }
}

std::int64_t Variant::toInt() const {
  switch (type()) {
    case Type::Boolean: return std::get<bool>(value_) ? 1 : 0;
    case Type::Integer: return std::get<std::int64_t>(value_);
    case Type::Float: return truncToInt(std::get<double>(value_));
    case Type::Date: return truncToInt(std::get<DateTime>(value_).days);
    case Type::Text: {
      std::int64_t i = 0;
      // The integer parse comes first because a double loses exactness above 2^53. Text such as
      // "12.7" falls through to the double and gives 12, while a 20-digit number saturates.
      if (TryStrToInt(std::get<QString>(value_), i)) return i;
      double d = 0;
      return parseDouble(std::get<QString>(value_), d) ? truncToInt(d) : 0;
    }
    default: return 0;
  }
}

double Variant::toDouble() const {
  switch (type()) {
    case Type::Boolean: return std::get<bool>(value_) ? 1.0 : 0.0;
    case Type::Integer: return double(std::get<std::int64_t>(value_));
    case Type::Float: return std::get<double>(value_);
    case Type::Date: return std::get<DateTime>(value_).days;
    case Type::Text: {
      double d = 0;
      return parseDouble(std::get<QString>(value_), d) ? d : 0.0;
    }
    default: return 0.0;
  }
}

DateTime Variant::toDateTime() const {
  if (type() == Type::Date) return std::get<DateTime>(value_);
  if (type() == Type::Text) {
    const QString t = std::get<QString>(value_).trimmed();
    for (const char* f : {"yyyy-MM-dd HH:mm:ss.zzz", "yyyy-MM-dd HH:mm:ss", "yyyy-MM-ddTHH:mm:ss", "yyyy-MM-dd"}) {
      const QDateTime dt = QDateTime::fromString(t, QLatin1String(f));
      if (dt.isValid()) return fromQDateTime(dt);
    }
  }
  return DateTime{toDouble()};
}

QString Variant::toString() const {
  switch (type()) {
    case Type::Boolean: return std::get<bool>(value_) ? QStringLiteral("True") : QStringLiteral("False");
    case Type::Integer: return QString::number(std::get<std::int64_t>(value_));
    case Type::Float: return shortest(std::get<double>(value_));
    case Type::Text: return std::get<QString>(value_);
    case Type::Date: {
      const DateTime d = std::get<DateTime>(value_);
      // The time is written even at midnight, and milliseconds are dropped. toDateTime() can read
      // this form back through its second format.
      return toQDate(d).toString(QStringLiteral("yyyy-MM-dd")) + QLatin1Char(' ') +
             toQTime(d).toString(QStringLiteral("HH:mm:ss"));
    }
    default: return QString();
  }
}

}  // namespace rtl
