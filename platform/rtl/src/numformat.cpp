/*
 * Formats and parses numbers under given separators. Formatting turns the double into a string of
 * decimal digits with a point position (Decimal), rounds that string, and then either lays it out
 * along a parsed mask (FormatFloat) or writes it plainly (FloatToStr). Working on decimal digits
 * makes ties round as a reader of the number expects, not as its binary value would. Parsing goes
 * the other way: the text is checked and rewritten with "." before std::from_chars reads it, and
 * the throwing and defaulting variants wrap the Try functions.
 */
#include <charconv>
#include <cmath>
#include <string>
#include <vector>

#include "rtl/exceptions.h"
#include "rtl/format.h"
#include "rtl/strings.h"

namespace rtl {
namespace {

// |value| = 0.digits x 10^intLen; digits has no leading or trailing zeros and
// is empty for zero.
struct Decimal {
  std::string digits;
  int intLen = 0;
};

// precision < 0: the shortest form that reads back as the same double.
Decimal toDecimal(double value, int precision = -1) {
  char buf[64];
  const double a = std::fabs(value);
  auto r = precision < 0 ? std::to_chars(buf, buf + sizeof buf, a, std::chars_format::scientific)
                         : std::to_chars(buf, buf + sizeof buf, a, std::chars_format::scientific, precision);
  const std::string s(buf, r.ptr);
  const auto e = s.find('e');
  Decimal d;
  for (std::size_t i = 0; i < e; ++i)
    if (s[i] != '.') d.digits += s[i];
  d.intLen = std::stoi(s.substr(e + 1)) + 1;
  while (!d.digits.empty() && d.digits.back() == '0') d.digits.pop_back();
  // Zero has one form, empty digits and intLen 0, which callers test through digits.empty().
  if (d.digits.empty()) d.intLen = 0;
  return d;
}

// Rounds half away from zero to `decimals` places.
void roundTo(Decimal& d, int decimals) {
  // Number of leading digits that survive; the digit at this index decides the rounding. 2.675 to
  // two places has digits 2675 and keep 3, so the final 5 turns 267 into 268.
  const int keep = d.intLen + decimals;
  if (keep >= int(d.digits.size())) return;
  // The first digit lies beyond the place that decides the rounding, so the value is less than a
  // tenth of the last kept unit and becomes zero.
  if (keep < 0) {
    d = Decimal{};
    return;
  }
  const bool up = d.digits[keep] >= '5';
  d.digits.resize(keep);
  if (up) {
    int i = keep - 1;
    while (i >= 0 && d.digits[i] == '9') d.digits[i--] = '0';
    if (i >= 0) {
      ++d.digits[i];
    } else {
      // All kept digits were 9, or none were kept, so a new leading 1 moves the point. 999.9995 to
      // three places becomes 1000, and 0.5 to no places becomes 1.
      d.digits.insert(d.digits.begin(), '1');
      ++d.intLen;
    }
  }
  while (!d.digits.empty() && d.digits.back() == '0') d.digits.pop_back();
  if (d.digits.empty()) d.intLen = 0;
}

// The digits before the point, empty for values below 1. Zeros stripped from the end are put back:
// 1e20 is stored as the single digit 1 with intLen 21.
std::string intDigits(const Decimal& d) {
  if (d.intLen <= 0) return {};
  std::string s = d.digits.substr(0, std::min<std::size_t>(d.intLen, d.digits.size()));
  s.resize(d.intLen, '0');
  return s;
}

// The digit j places after the point, counting from 0. Positions before the first stored digit or
// past the last read as zero, so 0.0005 (digits 5, intLen -3) yields 0, 0, 0, 5.
char fracDigit(const Decimal& d, int j) {
  const int i = d.intLen + j;
  return i >= 0 && i < int(d.digits.size()) ? d.digits[i] : '0';
}

// One section of a number mask.
struct Section {
  enum Kind { Literal, IntDigit, Point, FracDigit };
  struct Item {
    Kind kind;
    QString text;  // Literal
  };
  std::vector<Item> items;
  int intPlaces = 0, fracPlaces = 0;
  int forcedInt = 0;   // integer digits always written
  int forcedFrac = 0;  // fraction digits always written
  bool thousands = false;
  bool hasPoint = false;
};

// Collects the placeholders in order and counts them, so that render() knows each one's decimal
// place before writing.
Section parseSection(const QString& mask) {
  Section s;
  int firstZero = -1;
  for (qsizetype i = 0; i < mask.size(); ++i) {
    const QChar c = mask[i];
    if (c == u'\'' || c == u'"') {
      const qsizetype end = mask.indexOf(c, i + 1);
      // A quote left open takes the rest of the section as literal text.
      const qsizetype stop = end < 0 ? mask.size() : end;
      s.items.push_back({Section::Literal, mask.mid(i + 1, stop - i - 1)});
      i = stop;
    } else if (c == u'0' || c == u'#') {
      if (s.hasPoint) {
        ++s.fracPlaces;
        // The last "0" after the point fixes how many places are forced, including any "#" before
        // it: "0.0#" has two places and one forced.
        if (c == u'0') s.forcedFrac = s.fracPlaces;
        s.items.push_back({Section::FracDigit, {}});
      } else {
        if (c == u'0' && firstZero < 0) firstZero = s.intPlaces;
        ++s.intPlaces;
        s.items.push_back({Section::IntDigit, {}});
      }
    } else if (c == u'.') {
      if (!s.hasPoint) s.items.push_back({Section::Point, {}});
      s.hasPoint = true;
    } else if (c == u',') {
      // A comma adds no item of its own; its position does not matter, so ",0.000" and "#,##0.000"
      // both turn grouping on.
      s.thousands = true;
    } else {
      s.items.push_back({Section::Literal, QString(c)});
    }
  }
  // Places from the first "0" to the units are forced, even where "#" follows: "#000" gives 3, so
  // 5.5 under "#000.000" is written 005.500.
  s.forcedInt = firstZero < 0 ? 0 : s.intPlaces - firstZero;
  return s;
}

// The mask's sections split at ";" outside quotes.
QStringList splitSections(const QString& mask) {
  QStringList out{QString()};
  QChar quote;
  for (const QChar c : mask) {
    if (!quote.isNull()) {
      if (c == quote) quote = QChar();
    } else if (c == u'\'' || c == u'"') {
      quote = c;
    } else if (c == u';') {
      out.append(QString());
      continue;
    }
    out.last().append(c);
  }
  return out;
}

// Expects d already rounded to the section's fraction places; digits beyond them are cut off here
// without rounding. The minus goes in front of everything, leading literals included.
QString render(const Section& s, const Decimal& d, bool minus, const FormatSettings& fs) {
  std::string ints = intDigits(d);
  if (int(ints.size()) < s.forcedInt) ints.insert(0, s.forcedInt - ints.size(), '0');
  const int n = int(ints.size());
  int fracLen = s.fracPlaces;
  while (fracLen > s.forcedFrac && fracDigit(d, fracLen - 1) == '0') --fracLen;

  QString out;
  if (minus) out += u'-';
  // Writes the integer digit worth 10^pos and then a separator when a multiple of three digits
  // remains to its right.
  auto digit = [&](int pos) {  // pos: 0 = units
    out += QLatin1Char(ints[n - 1 - pos]);
    if (s.thousands && pos > 0 && pos % 3 == 0) out += fs.thousandSeparator;
  };
  int intIndex = 0, fracIndex = 0;
  for (const auto& item : s.items) {
    switch (item.kind) {
      case Section::Literal: out += item.text; break;
      case Section::IntDigit: {
        const int pos = s.intPlaces - 1 - intIndex;
        // The first placeholder also writes the digits the mask has no room for, so 1234567.1
        // under "0.000" keeps its whole integer part.
        if (intIndex++ == 0)
          for (int k = n - 1; k > pos; --k) digit(k);  // digits beyond the placeholders
        // A "#" beyond the number's length writes nothing, which makes zero under "#" an empty
        // string.
        if (pos < n) digit(pos);
        break;
      }
      case Section::Point:
        // With no integer placeholder, as in ".00", the integer digits are written just before the
        // point: 12.5 gives 12.50.
        if (s.intPlaces == 0)
          for (int k = n - 1; k >= 0; --k) digit(k);
        // The separator disappears with the last optional digit, so 5 under "0.##" is 5.
        if (fracLen > 0) out += fs.decimalSeparator;
        break;
      case Section::FracDigit:
        if (fracIndex < fracLen) out += QLatin1Char(fracDigit(d, fracIndex));
        ++fracIndex;
        break;
    }
  }
  return out;
}

const QString& pick(const QStringList& sections, int index) {
  return index < sections.size() && !sections[index].isEmpty() ? sections[index] : sections[0];
}

}  // namespace

// Sections are for positive, negative and zero values, in that order. NaN and infinities must
// leave first because toDecimal() cannot split their text.
QString FormatFloat(const QString& mask, double value, const FormatSettings& fs) {
  if (std::isnan(value)) return QStringLiteral("NAN");
  if (std::isinf(value)) return value < 0 ? QStringLiteral("-INF") : QStringLiteral("INF");
  if (mask.isEmpty()) return FloatToStr(value, fs);
  const QStringList sections = splitSections(mask);
  const bool negative = value < 0;
  // An empty negative section falls back to the first. The minus is written only in that fallback,
  // since a separate negative section such as "(0.00)" supplies its own marking.
  const int index = negative && sections.size() > 1 && !sections[1].isEmpty() ? 1 : 0;
  Section s = parseSection(sections[index]);
  Decimal d = toDecimal(value);
  roundTo(d, s.fracPlaces);
  // The zero section is chosen after rounding: -0.001 under "0.00;(0.00);'zero'" is first rounded
  // to the negative section's two places, then written as zero.
  if (d.digits.empty()) {  // zero, or rounded to zero: no sign
    return render(parseSection(pick(sections, 2)), d, false, fs);
  }
  return render(s, d, negative && index == 0, fs);
}

QString FormatFixed(double value, int decimals, bool thousands, const FormatSettings& fs) {
  QString mask = thousands ? QStringLiteral("#,##0") : QStringLiteral("0");
  if (decimals > 0) mask += u'.' + QString(decimals, u'0');
  return FormatFloat(mask, value, fs);
}

QString FloatToStr(double value, const FormatSettings& fs) {
  if (std::isnan(value)) return QStringLiteral("NAN");
  if (std::isinf(value)) return value < 0 ? QStringLiteral("-INF") : QStringLiteral("INF");
  // Precision 14 after the leading digit means 15 significant digits, which hides binary noise:
  // 0.1 + 0.2 gives 0.3.
  const Decimal d = toDecimal(value, 14);
  if (d.digits.empty()) return QStringLiteral("0");
  QString out = value < 0 ? QStringLiteral("-") : QString();
  const QString digits = QString::fromLatin1(d.digits.data(), qsizetype(d.digits.size()));
  // Exponent form starts at 1E15 and below 0.0001. With one digit before the separator, the
  // exponent is intLen - 1: 0.00001 has intLen -4 and gives 1E-5.
  if (d.intLen > 15 || d.intLen < -3) {
    out += digits[0];
    if (digits.size() > 1) out += fs.decimalSeparator + digits.mid(1);
    return out + u'E' + QString::number(d.intLen - 1);
  }
  const std::string ints = intDigits(d);
  out += ints.empty() ? QStringLiteral("0") : QString::fromLatin1(ints.data(), qsizetype(ints.size()));
  QString frac;
  for (int j = 0; d.intLen + j < int(d.digits.size()); ++j) frac += QLatin1Char(fracDigit(d, j));
  if (!frac.isEmpty()) out += fs.decimalSeparator + frac;
  return out;
}

// Accepts a sign, digits with at most one decimal separator, and an exponent. Thousand separators
// are refused. out is written only on success.
bool TryStrToFloat(const QString& text, double& out, const FormatSettings& fs) {
  const QString t = Trim(text);
  std::string ascii;  // the same number with "." as the decimal point
  qsizetype i = 0;
  if (i < t.size() && (t[i] == u'+' || t[i] == u'-')) ascii += char(t[i++].unicode());
  int mantissaDigits = 0;
  bool point = false;
  for (; i < t.size(); ++i) {
    const QChar c = t[i];
    if (c >= u'0' && c <= u'9') {
      ascii += char(c.unicode());
      ++mantissaDigits;
    } else if (c == fs.decimalSeparator && !point) {
      ascii += '.';
      point = true;
    } else {
      break;
    }
  }
  // Refuses a lone sign or separator, and words such as "inf" and "nan" that from_chars would
  // accept.
  if (mantissaDigits == 0) return false;
  if (i < t.size() && (t[i] == u'e' || t[i] == u'E')) {
    ascii += 'e';
    ++i;
    if (i < t.size() && (t[i] == u'+' || t[i] == u'-')) ascii += char(t[i++].unicode());
    int expDigits = 0;
    for (; i < t.size() && t[i] >= u'0' && t[i] <= u'9'; ++i, ++expDigits) ascii += char(t[i].unicode());
    if (expDigits == 0) return false;
  }
  if (i != t.size()) return false;
  const char* b = ascii.data();
  // from_chars does not accept a leading plus.
  if (*b == '+') ++b;
  double v = 0;
  auto [p, ec] = std::from_chars(b, ascii.data() + ascii.size(), v);
  // Text too large for a double, such as 1e999, fails here instead of giving infinity.
  if (ec != std::errc() || p != ascii.data() + ascii.size() || !std::isfinite(v)) return false;
  out = v;
  return true;
}

double StrToFloat(const QString& text, const FormatSettings& fs) {
  double v = 0;
  if (!TryStrToFloat(text, v, fs))
    throw EConvertError(QStringLiteral("'%1' is not a valid floating point value").arg(text));
  return v;
}

double StrToFloatDef(const QString& text, double def, const FormatSettings& fs) {
  double v = 0;
  return TryStrToFloat(text, v, fs) ? v : def;
}

bool TryStrToInt(const QString& text, std::int64_t& out) {
  const QByteArray t = Trim(text).toLatin1();
  const char* b = t.constData();
  const char* e = b + t.size();
  // The plus is skipped only when no minus follows; otherwise "+-1" would be read as -1.
  if (b != e && *b == '+' && e - b > 1 && b[1] != '-') ++b;
  std::int64_t v = 0;
  auto [p, ec] = std::from_chars(b, e, v);
  // Trailing characters and values outside 64 bits are failures, and out then keeps its old value.
  if (b == e || ec != std::errc() || p != e) return false;
  out = v;
  return true;
}

std::int64_t StrToInt(const QString& text) {
  std::int64_t v = 0;
  if (!TryStrToInt(text, v)) throw EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(text));
  return v;
}

std::int64_t StrToIntDef(const QString& text, std::int64_t def) {
  std::int64_t v = 0;
  return TryStrToInt(text, v) ? v : def;
}

QString IntToStr(std::int64_t value) { return QString::number(value); }

}  // namespace rtl
