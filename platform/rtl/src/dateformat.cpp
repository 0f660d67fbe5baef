/*
 * Writes dates by mask and reads them back from typed text. For writing, a day count is split once
 * into Parts, and formatInto walks the mask, calling itself for the letters that stand for a whole
 * format from the settings. For reading, scanDate and scanTime move a shared position through the
 * text, and the public functions then require that only blanks are left. The Try functions set
 * their result only on success; the StrTo functions turn a refusal into EConvertError.
 */
#include <cmath>

#include "rtl/exceptions.h"
#include "rtl/format.h"

namespace rtl {
namespace {

// Indexed by Parts::weekday, so Sunday must come first. The accented names are UTF-8 and have to
// go through fromUtf8.
const char* const kShortDays[] = {"dom", "seg", "ter", "qua", "qui", "sex", "sáb"};
const char* const kLongDays[] = {"domingo", "segunda-feira", "terça-feira", "quarta-feira",
                                 "quinta-feira", "sexta-feira", "sábado"};
const char* const kShortMonths[] = {"jan", "fev", "mar", "abr", "mai", "jun",
                                    "jul", "ago", "set", "out", "nov", "dez"};
const char* const kLongMonths[] = {"janeiro", "fevereiro", "março", "abril", "maio", "junho",
                                   "julho", "agosto", "setembro", "outubro", "novembro", "dezembro"};

// Pads but never cuts: 7 in width 2 is "07", 15 in width 1 stays "15".
QString pad(int v, int width) { return QString::number(v).rightJustified(width, u'0'); }

// Near the end of the mask mid() returns a shorter text, which simply does not match, so callers
// need no length check.
bool startsWith(const QString& mask, qsizetype i, const char* word) {
  return mask.mid(i, qsizetype(qstrlen(word))).compare(QLatin1String(word), Qt::CaseInsensitive) == 0;
}

// Asked for the whole mask in advance, because the hour is normally written before its am/pm mark
// is reached.
bool uses12Hours(const QString& mask) {
  return mask.contains(QLatin1String("am/pm"), Qt::CaseInsensitive) ||
         mask.contains(QLatin1String("a/p"), Qt::CaseInsensitive);
}

struct Parts {
  int year, month, day, hour, minute, second, msec, weekday;  // weekday 0 = Sunday
};

Parts partsOf(DateTime dt) {
  Parts p{};
  DecodeDate(dt, p.year, p.month, p.day);
  DecodeTime(dt, p.hour, p.minute, p.second, p.msec);
  // Qt counts Monday as 1 and Sunday as 7; the remainder moves Sunday to 0 and leaves the other
  // days as they are.
  p.weekday = toQDate(dt).dayOfWeek() % 7;
  return p;
}

// Appends to out, one run of equal letters at a time. depth stops formats that refer to
// themselves: a short date format containing "ddddd" would otherwise recurse without end. The
// caller's mask is depth 0, and at depth 2 such letters write nothing.
void formatInto(QString& out, const QString& mask, const Parts& p, const FormatSettings& fs, int depth) {
  const bool twelve = uses12Hours(mask);
  bool afterHour = false;
  for (qsizetype i = 0; i < mask.size();) {
    const QChar c = mask[i];
    const QChar lc = c.toLower();
    qsizetype run = 1;
    while (i + run < mask.size() && mask[i + run].toLower() == lc) ++run;
    if (c == u'\'' || c == u'"') {
      const qsizetype end = mask.indexOf(c, i + 1);
      // A quote that is never closed takes the rest of the mask as literal text.
      const qsizetype stop = end < 0 ? mask.size() : end;
      out += mask.mid(i + 1, stop - i - 1);
      i = stop + 1;
      continue;
    }
    if (lc == u'a' && (startsWith(mask, i, "am/pm") || startsWith(mask, i, "a/p"))) {
      const qsizetype len = startsWith(mask, i, "am/pm") ? 5 : 3;
      // The mark is cut from the mask itself and so keeps its case: at 15:00 "AM/PM" gives "PM"
      // and "a/p" gives "p". Any other "a" falls through to the literals.
      const QString word = mask.mid(i, len);
      const bool pm = p.hour >= 12;
      out += len == 5 ? word.mid(pm ? 3 : 0, 2) : word.mid(pm ? 2 : 0, 1);
      i += len;
      continue;
    }
    bool hour = false;
    if (lc == u'd') {
      if (run <= 2) out += pad(p.day, int(run));
      else if (run == 3) out += QString::fromUtf8(kShortDays[p.weekday]);
      else if (run == 4) out += QString::fromUtf8(kLongDays[p.weekday]);
      else if (depth < 2) formatInto(out, run == 5 ? fs.shortDateFormat : fs.longDateFormat, p, fs, depth + 1);
    } else if (lc == u'm') {
      // In "hh:mm" the m means minutes, in "dd/mm" the month. Three or more letters are a month
      // name even after an hour.
      if (afterHour && run <= 2) out += pad(p.minute, int(run));
      else if (run <= 2) out += pad(p.month, int(run));
      else out += QString::fromUtf8((run == 3 ? kShortMonths : kLongMonths)[p.month - 1]);
    } else if (lc == u'y') {
      // With the year 2005, "y" and "yy" give "05", longer runs "2005".
      out += run <= 2 ? pad(p.year % 100, 2) : pad(p.year, 4);
    } else if (lc == u'h') {
      // On the 12-hour clock 0 and 12 are both written as 12, and 15 as 3.
      const int h = twelve ? (p.hour % 12 == 0 ? 12 : p.hour % 12) : p.hour;
      out += pad(h, run >= 2 ? 2 : 1);
      hour = true;
    } else if (lc == u'n') {
      out += pad(p.minute, run >= 2 ? 2 : 1);
    } else if (lc == u's') {
      out += pad(p.second, run >= 2 ? 2 : 1);
    } else if (lc == u'z') {
      out += pad(p.msec, run >= 3 ? 3 : 1);
    } else if (lc == u't') {
      // A longer run is consumed two letters at a time, the rest being read as a further field.
      run = std::min<qsizetype>(run, 2);
      if (depth < 2) formatInto(out, run == 2 ? fs.longTimeFormat : fs.shortTimeFormat, p, fs, depth + 1);
    } else if (lc == u'c') {
      // Each c is a field of its own, so a run of them is not taken together.
      run = 1;
      if (depth < 2) {
        formatInto(out, fs.shortDateFormat, p, fs, depth + 1);
        // Exactly midnight is written as the date alone; a single millisecond is enough to bring
        // the time back.
        if (p.hour || p.minute || p.second || p.msec) {
          out += u' ';
          formatInto(out, fs.longTimeFormat, p, fs, depth + 1);
        }
      }
    } else {  // separators and literals keep the hour context ("hh:mm")
      out += c == u'/' ? QString(run, fs.dateSeparator) : c == u':' ? QString(run, fs.timeSeparator) : mask.mid(i, run);
      i += run;
      continue;
    }
    // Only a field directly after the hour sees this as true, since each other letter field clears
    // it: in "hh:nn mm" the last part is the month.
    afterHour = hour;
    i += run;
  }
}

// Reads an unsigned number at i; returns its digit count (0 when none).
int readNumber(const QString& t, qsizetype& i, int& value) {
  // Stops after nine digits, so the value (at most 999999999) fits an int. A tenth digit stays
  // unread and makes the caller refuse the text, as no separator or end follows.
  int n = 0;
  value = 0;
  while (i < t.size() && t[i] >= u'0' && t[i] <= u'9' && n < 9) {
    value = value * 10 + (t[i].unicode() - u'0');
    ++i;
    ++n;
  }
  return n;
}

// Same notion of blank as rtl::Trim: characters up to ' ', not U+00A0.
void skipBlanks(const QString& t, qsizetype& i) {
  while (i < t.size() && t[i] <= u' ') ++i;
}

bool scanDate(const QString& t, qsizetype& i, DateTime& out, const FormatSettings& fs) {
  // Field order from the short date format: the first of d, m, y decides.
  QString order;
  // Repeated letters count once: "dd/mm/yyyy" gives "dmy", "yyyy-mm-dd" gives "ymd". If one of the
  // three is missing, day, month, year is assumed.
  for (const QChar c : fs.shortDateFormat.toLower())
    if ((c == u'd' || c == u'm' || c == u'y') && !order.contains(c)) order += c;
  if (order.size() != 3) order = QStringLiteral("dmy");
  skipBlanks(t, i);
  int v[3] = {0, 0, 0}, len[3] = {0, 0, 0}, count = 0;
  while (count < 3) {
    len[count] = readNumber(t, i, v[count]);
    if (len[count] == 0) return false;
    ++count;
    // Ends the date where no separator follows, leaving i there for a time part. After a separator
    // another number is required, so "10/12/" is refused.
    if (count == 3 || i >= t.size() || t[i] != fs.dateSeparator) break;
    ++i;
  }
  if (count < 2) return false;
  int year = 0, month = 0, day = 0, yearLen = 0;
  if (count == 2) {  // no year: this year; day and month in their order
    order.remove(u'y');
    year = toQDate(Now()).year();
    // Marks the year as complete, so the two-digit rule below leaves it alone.
    yearLen = 4;
  }
  for (int k = 0; k < count; ++k) {
    if (order[k] == u'd') day = v[k];
    else if (order[k] == u'm') month = v[k];
    else {
      year = v[k];
      yearLen = len[k];
    }
  }
  // The digits typed decide, not only the value: "0030" is the year 30. If this year is 2025, base
  // is 1975, so "80" becomes 1980, while "30" first becomes 1930 and then, being below base, 2030.
  if (yearLen <= 2 && year < 100) {  // two-digit year: within 50 years of this one
    const int base = toQDate(Now()).year() - 50;
    year += base / 100 * 100;
    if (year < base) year += 100;
  }
  return TryEncodeDate(year, month, day, out);
}

bool scanTime(const QString& t, qsizetype& i, DateTime& out, const FormatSettings& fs) {
  skipBlanks(t, i);
  int h = 0, m = 0, s = 0, ms = 0;
  // An hour alone is not a time; the separator and the minutes are required.
  if (readNumber(t, i, h) == 0 || i >= t.size() || t[i] != fs.timeSeparator) return false;
  ++i;
  if (readNumber(t, i, m) == 0) return false;
  if (i < t.size() && t[i] == fs.timeSeparator) {
    ++i;
    if (readNumber(t, i, s) == 0) return false;
    // The dot is fixed, whatever the decimal separator. The number after it counts milliseconds,
    // so ".5" is 5 ms and not half a second.
    if (i < t.size() && t[i] == u'.') {
      ++i;
      if (readNumber(t, i, ms) == 0) return false;
    }
  }
  // Checked here because EncodeTime throws on invalid values, while the Try functions must answer
  // false.
  if (h > 23 || m > 59 || s > 59 || ms > 999) return false;
  out = EncodeTime(h, m, s, ms);
  return true;
}

// Takes i by value, so asking does not move the caller's position.
bool atEnd(const QString& t, qsizetype i) {
  skipBlanks(t, i);
  return i == t.size();
}

}  // namespace

QString FormatDateTime(const QString& mask, DateTime dt, const FormatSettings& fs) {
  QString out;
  formatInto(out, mask.isEmpty() ? QStringLiteral("c") : mask, partsOf(dt), fs, 0);
  return out;
}

QString DateToStr(DateTime d, const FormatSettings& fs) { return FormatDateTime(fs.shortDateFormat, d, fs); }
QString TimeToStr(DateTime d, const FormatSettings& fs) { return FormatDateTime(fs.longTimeFormat, d, fs); }
// Goes through "c" to get its rule of leaving out the time at midnight.
QString DateTimeToStr(DateTime d, const FormatSettings& fs) { return FormatDateTime(QStringLiteral("c"), d, fs); }

bool TryStrToDate(const QString& text, DateTime& out, const FormatSettings& fs) {
  qsizetype i = 0;
  DateTime d;
  if (!scanDate(text, i, d, fs) || !atEnd(text, i)) return false;
  out = d;
  return true;
}

DateTime StrToDate(const QString& text, const FormatSettings& fs) {
  DateTime d;
  if (!TryStrToDate(text, d, fs)) throw EConvertError(QStringLiteral("'%1' is not a valid date").arg(text));
  return d;
}

bool TryStrToTime(const QString& text, DateTime& out, const FormatSettings& fs) {
  qsizetype i = 0;
  DateTime t;
  if (!scanTime(text, i, t, fs) || !atEnd(text, i)) return false;
  out = t;
  return true;
}

bool TryStrToDateTime(const QString& text, DateTime& out, const FormatSettings& fs) {
  qsizetype i = 0;
  DateTime d, t;
  if (!scanDate(text, i, d, fs)) return false;
  // The time is optional: after a date alone t stays 0. Otherwise a valid time must follow, and
  // nothing but blanks after it.
  if (!atEnd(text, i) && (!scanTime(text, i, t, fs) || !atEnd(text, i))) return false;
  // Before day 0 the fraction still counts forward within its day, so it has to be subtracted:
  // 1899-12-29 06:00 is -1 and 0.25, giving -1.25. Adding would give -0.75, which reads as 18:00
  // on 1899-12-30.
  out = DateTime{d.days < 0 ? d.days - t.days : d.days + t.days};
  return true;
}

DateTime StrToDateTime(const QString& text, const FormatSettings& fs) {
  DateTime d;
  if (!TryStrToDateTime(text, d, fs))
    throw EConvertError(QStringLiteral("'%1' is not a valid date and time").arg(text));
  return d;
}

QString VarToStr(const Variant& v, const FormatSettings& fs) {
  switch (v.type()) {
    case Variant::Type::Float: return FloatToStr(v.toDouble(), fs);
    case Variant::Type::Date: return DateTimeToStr(v.toDateTime(), fs);
    // The other types have no separators to adapt, so the settings-free text form serves them.
    default: return v.toString();
  }
}

}  // namespace rtl
