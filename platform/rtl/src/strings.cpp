/*
 * Provides case conversion and trimming; Trim() cuts the right end first, then the left.
 */
#include "rtl/strings.h"

namespace rtl {
namespace {

// Control characters count as blank along with the space; a no-break space (U+00A0) does not.
bool blank(QChar c) { return c.unicode() <= u' '; }

}  // namespace

QString UpperCase(const QString& s) { return s.toUpper(); }
QString LowerCase(const QString& s) { return s.toLower(); }

QString TrimLeft(const QString& s) {
  qsizetype b = 0;
  while (b < s.size() && blank(s[b])) ++b;
  return s.mid(b);
}

QString TrimRight(const QString& s) {
  qsizetype e = s.size();
  while (e > 0 && blank(s[e - 1])) --e;
  return s.left(e);
}

QString Trim(const QString& s) { return TrimLeft(TrimRight(s)); }

}  // namespace rtl
