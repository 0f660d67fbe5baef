/*
 * Rewrites a statement's ":name" markers as $1, $2 and so on in one left-to-right pass. parseSql
 * feeds two strings as it goes: sent, which becomes the server's text with its comments kept, and
 * code, a short copy in which a comment leaves a space and a marker a "?". Once the loop has
 * ended, classify reads code to tell whether the whole text is a COMMIT or ROLLBACK. Each branch
 * moves i past what it copied, so text inside quotes and comments is not searched for markers.
 */
#include "sqlparse.h"

namespace db::detail {
namespace {

bool isNameChar(QChar c) { return c.isLetterOrNumber() || c == QLatin1Char('_'); }
// Tests the character before a quote or dollar: in "a$b$" the dollars belong to an identifier and
// open no dollar quote.
bool isIdentChar(QChar c) { return isNameChar(c) || c == QLatin1Char('$'); }

// Length of a dollar-quote opener "$tag$" at i, or 0.
qsizetype dollarTag(const QString& s, qsizetype i) {
  qsizetype j = i + 1;
  if (j < s.size() && s[j].isDigit()) return 0;  // $1 is a positional parameter
  while (j < s.size() && isNameChar(s[j])) ++j;
  // For "$fn$" at 0, j stops at 3 and the length is 4; "$$" gives 2.
  return j < s.size() && s[j] == QLatin1Char('$') ? j - i + 1 : 0;
}

Control classify(const QString& code) {
  // "commit ;" comes out as one word, while "COMMIT; ROLLBACK" leaves two and the second is
  // refused below.
  const QStringList words = code.simplified().remove(QLatin1Char(';')).toUpper().split(QLatin1Char(' '), Qt::SkipEmptyParts);
  if (words.isEmpty() || words.size() > 2) return Control::None;
  if (words.size() == 2 && words[1] != QLatin1String("WORK") && words[1] != QLatin1String("TRANSACTION"))
    return Control::None;
  if (words[0] == QLatin1String("COMMIT")) return Control::Commit;
  if (words[0] == QLatin1String("ROLLBACK")) return Control::Rollback;
  return Control::None;
}

}  // namespace

ParsedSql parseSql(const QString& s) {
  ParsedSql out;
  QString sent;
  sent.reserve(s.size() + 8);
  QString code;  // the text outside comments, while short enough to be COMMIT/ROLLBACK
  constexpr qsizetype kCodeMax = 40;
  const qsizetype n = s.size();
  qsizetype i = 0;
  auto copyCode = [&](qsizetype from, qsizetype to) {
    sent.append(QStringView(s).mid(from, to - from));
    // Taking at most 41 characters lets one long literal push code past the limit without a full
    // copy; classify is then skipped.
    if (code.size() <= kCodeMax) code.append(QStringView(s).mid(from, std::min(to - from, kCodeMax + 1)));
  };
  while (i < n) {
    const QChar c = s[i];
    const QChar next = i + 1 < n ? s[i + 1] : QChar();
    if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
      // The E must stand alone: where it ends a longer word, backslashes in the literal are plain
      // characters.
      const bool backslash = c == QLatin1Char('\'') && i > 0 && (s[i - 1] == QLatin1Char('E') || s[i - 1] == QLatin1Char('e')) &&
                             (i < 2 || !isIdentChar(s[i - 2]));
      qsizetype j = i + 1;
      while (j < n) {
        if (backslash && s[j] == QLatin1Char('\\')) {
          j += 2;
        } else if (s[j] == c) {
          if (j + 1 < n && s[j + 1] == c) j += 2;  // doubled quote
          else break;
        } else {
          ++j;
        }
      }
      // Takes in the closing quote; for an unterminated literal j may already be at n or beyond,
      // hence the limit.
      j = std::min(j + 1, n);
      copyCode(i, j);
      i = j;
    } else if (c == QLatin1Char('-') && next == QLatin1Char('-')) {
      qsizetype j = s.indexOf(QLatin1Char('\n'), i);
      if (j < 0) j = n;
      sent.append(QStringView(s).mid(i, j - i));
      code.append(QLatin1Char(' '));
      i = j;
    } else if (c == QLatin1Char('/') && next == QLatin1Char('*')) {
      int depth = 1;
      qsizetype j = i + 2;
      while (j < n && depth > 0) {
        if (s[j] == QLatin1Char('/') && j + 1 < n && s[j + 1] == QLatin1Char('*')) {
          ++depth;
          j += 2;
        } else if (s[j] == QLatin1Char('*') && j + 1 < n && s[j + 1] == QLatin1Char('/')) {
          --depth;
          j += 2;
        } else {
          ++j;
        }
      }
      sent.append(QStringView(s).mid(i, j - i));
      code.append(QLatin1Char(' '));
      i = j;
    } else if (c == QLatin1Char('$') && (i == 0 || !isIdentChar(s[i - 1])) && dollarTag(s, i) > 0) {
      const qsizetype len = dollarTag(s, i);
      const QStringView tag = QStringView(s).mid(i, len);
      qsizetype end = s.indexOf(tag, i + len);
      end = end < 0 ? n : end + len;
      copyCode(i, end);
      i = end;
    } else if (c == QLatin1Char(':') && next == QLatin1Char(':')) {
      // Both colons go at once; otherwise the second one in "x::int" would start a marker named
      // int.
      copyCode(i, i + 2);
      i += 2;
    } else if (c == QLatin1Char(':') && !next.isNull() && isNameChar(next)) {
      qsizetype j = i + 1;
      while (j < n && isNameChar(s[j])) ++j;
      const QStringView name = QStringView(s).mid(i + 1, j - i - 1);
      size_t k = 0;
      while (k < out.names.size() && QStringView(out.names[k]).compare(name, Qt::CaseInsensitive) != 0) ++k;
      if (k == out.names.size()) out.names.push_back(name.toString());
      // ":id, :nome, :ID" becomes "$1, $2, $1", with names holding id and nome.
      sent.append(QLatin1Char('$')).append(QString::number(k + 1));
      code.append(QLatin1String(" ? "));
      i = j;
    } else {
      copyCode(i, i + 1);
      ++i;
    }
  }
  out.text = sent.toStdString();
  if (code.size() <= kCodeMax) out.control = classify(code);
  return out;
}

}  // namespace db::detail
