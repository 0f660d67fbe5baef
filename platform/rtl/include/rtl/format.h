#pragma once
// Number and date texts as the screens write and read them, under this
// library's format settings. Never depends on the C locale or the system's.
#include <QChar>
#include <QString>
#include <cstdint>

#include "rtl/datetime.h"
#include "rtl/variant.h"

namespace rtl {

// Defaults are the stations' regional settings (Brazil); screens change the
// separators for themselves.
struct FormatSettings {
  QChar decimalSeparator = u',';
  QChar thousandSeparator = u'.';
  QChar dateSeparator = u'/';
  QChar timeSeparator = u':';
  QString shortDateFormat = QStringLiteral("dd/mm/yyyy");
  QString longDateFormat = QStringLiteral("dddd, d' de 'mmmm' de 'yyyy");
  QString shortTimeFormat = QStringLiteral("hh:nn");
  QString longTimeFormat = QStringLiteral("hh:nn:ss");
};

// This library's settings: one copy per module, as each module links its own
// copy of this static library. Reading returns a snapshot, so the label thread
// may format while a screen changes the separators.
FormatSettings formatSettings();
void setFormatSettings(const FormatSettings& settings);
void setSeparators(QChar decimal, QChar thousand);

// Numbers by mask: "0" digit, "#" optional digit, "." decimal point and ","
// thousands (written with the settings' separators), '...' and "..." literal,
// anything else literal; "positive;negative;zero" sections. Rounds half away
// from zero on the value's shortest decimal form (2.675 -> "2.68" with "0.00").
// An empty mask gives FloatToStr.
QString FormatFloat(const QString& mask, double value, const FormatSettings& fs = formatSettings());
// Fixed notation with `decimals` decimals, thousands separators when asked.
QString FormatFixed(double value, int decimals, bool thousands = false,
                    const FormatSettings& fs = formatSettings());
// Up to 15 significant digits, no trailing zeros; "1E20" form outside
// 1E-4 .. 1E15.
QString FloatToStr(double value, const FormatSettings& fs = formatSettings());

// Sign, digits, the settings' decimal separator, optional exponent; blanks
// around are allowed, thousands separators are not.
bool TryStrToFloat(const QString& text, double& out, const FormatSettings& fs = formatSettings());
double StrToFloat(const QString& text, const FormatSettings& fs = formatSettings());  // throws EConvertError
double StrToFloatDef(const QString& text, double def, const FormatSettings& fs = formatSettings());

bool TryStrToInt(const QString& text, std::int64_t& out);  // optional sign and decimal digits, blanks around
std::int64_t StrToInt(const QString& text);                // throws EConvertError
std::int64_t StrToIntDef(const QString& text, std::int64_t def);
QString IntToStr(std::int64_t value);

// Dates by mask, letters in any case: d dd (ddd dddd day names, ddddd short
// and dddddd long date format), m mm (mmm mmmm month names; right after an
// hour: minutes), yy yyyy, h hh, n nn, s ss, z zzz, am/pm a/p, c (date and
// time), t tt (short and long time format); "/" and ":" give the settings'
// separators; quoted text is literal.
QString FormatDateTime(const QString& mask, DateTime dt, const FormatSettings& fs = formatSettings());
QString DateToStr(DateTime d, const FormatSettings& fs = formatSettings());
QString TimeToStr(DateTime d, const FormatSettings& fs = formatSettings());
QString DateTimeToStr(DateTime d, const FormatSettings& fs = formatSettings());  // time left out at midnight

// Day, month and year in the order of the short date format, separated by the
// date separator; the year may be left out (this year) or have two digits
// (within 50 years of this year). The date-time form adds "h:n[:s[.z]]".
bool TryStrToDate(const QString& text, DateTime& out, const FormatSettings& fs = formatSettings());
DateTime StrToDate(const QString& text, const FormatSettings& fs = formatSettings());  // throws EConvertError
bool TryStrToTime(const QString& text, DateTime& out, const FormatSettings& fs = formatSettings());
bool TryStrToDateTime(const QString& text, DateTime& out, const FormatSettings& fs = formatSettings());
DateTime StrToDateTime(const QString& text, const FormatSettings& fs = formatSettings());  // throws EConvertError

// A value's text under the settings: numbers by FloatToStr/IntToStr, dates by
// DateTimeToStr, booleans "True"/"False", empty for null/unassigned.
QString VarToStr(const Variant& v, const FormatSettings& fs = formatSettings());

}  // namespace rtl
