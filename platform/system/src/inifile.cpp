/*
 * Keeps an INI file as a list of lines, each with its raw bytes, its line end and what was parsed
 * from it. Reading fixes the encoding for the whole file first, then splits and parses line by
 * line, handing the current section on to the lines after it. Lookups scan the parsed names;
 * setValue rewrites or inserts single lines, and toBytes joins raw bytes and line ends again, so
 * lines not set come out as they were read.
 */
#include "system/inifile.h"

#include <QFile>
#include <QSaveFile>
#include <QStringDecoder>

#include "rtl/strings.h"
#include "system/codepage.h"

namespace sys {
namespace {

bool sameName(const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

bool validUtf8(const QByteArray& bytes) {
  QStringDecoder d(QStringDecoder::Utf8);
  const QString text = d.decode(bytes);
  return !d.hasError();
}

const QByteArray kBom("\xEF\xBB\xBF");

}  // namespace

IniFile IniFile::fromBytes(const QByteArray& bytes) {
  IniFile f;
  // Must be set before the first parse, which decodes with it.
  f.utf8_ = validUtf8(bytes);
  qsizetype at = 0;
  QString section;
  while (at < bytes.size()) {
    const qsizetype nl = bytes.indexOf('\n', at);
    Line l;
    if (nl < 0) {
      l.raw = bytes.mid(at);
      at = bytes.size();
    } else {
      // The nl > at test keeps an empty line from looking at a byte before its own start.
      const bool cr = nl > at && bytes[nl - 1] == '\r';
      // For "a=1\r\nb=2" the first line has nl = 4, so raw is the 3 bytes "a=1" and the next line
      // starts at 5.
      l.raw = bytes.mid(at, nl - at - (cr ? 1 : 0));
      l.end = cr ? QByteArrayLiteral("\r\n") : QByteArrayLiteral("\n");
      at = nl + 1;
    }
    f.parse(l, section);
    if (l.kind == Kind::Section) section = l.name;
    f.lines_.push_back(std::move(l));
  }
  return f;
}

std::optional<IniFile> IniFile::load(const QString& path) {
  QFile file(path);
  if (!file.exists()) return IniFile{};
  if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
  const QByteArray bytes = file.readAll();
  // readAll returns what it got before an error; passing that on would let a later save cut the
  // file short.
  if (file.error() != QFileDevice::NoError) return std::nullopt;
  return fromBytes(bytes);
}

void IniFile::parse(Line& l, const QString& section) const {
  // The byte-order mark is dropped for parsing only and stays in raw; otherwise a "[" or ";"
  // behind it would not be recognised.
  const QByteArray raw = l.raw.startsWith(kBom) ? l.raw.mid(kBom.size()) : l.raw;
  const QString text = rtl::Trim(decode(raw));
  l.name = section;
  if (text.isEmpty() || text.startsWith(QLatin1Char(';'))) return;
  if (text.startsWith(QLatin1Char('['))) {
    const qsizetype close = text.indexOf(QLatin1Char(']'));
    l.kind = Kind::Section;
    // "[Port]" has its "]" at 5 and gives the 4 characters "Port"; without a "]" the rest of the
    // line is the name.
    l.name = rtl::Trim(text.mid(1, close < 0 ? -1 : close - 1));
    return;
  }
  const qsizetype eq = text.indexOf(QLatin1Char('='));
  // No "=" or nothing before it: the line stays Other and is only carried along.
  if (eq <= 0) return;
  const QString key = rtl::Trim(text.left(eq));
  if (key.isEmpty()) return;
  l.kind = Kind::Entry;
  l.key = key;
  l.value = rtl::Trim(text.mid(eq + 1));
}

QString IniFile::decode(const QByteArray& raw) const {
  return utf8_ ? QString::fromUtf8(raw) : decodeCodePage(raw, QLatin1String(kStationCodePage));
}

QByteArray IniFile::encode(const QString& text) const {
  return utf8_ ? text.toUtf8() : encodeCodePage(text, QLatin1String(kStationCodePage));
}

// The first line end found decides for added lines, even in a file that mixes both kinds.
QByteArray IniFile::lineEnd() const {
  for (const Line& l : lines_)
    if (!l.end.isEmpty()) return l.end;
  return QByteArrayLiteral("\r\n");
}

QStringList IniFile::sections() const {
  QStringList out;
  auto add = [&out](const QString& name) {
    for (const QString& s : out)
      if (sameName(s, name)) return;
    out << name;
  };
  for (const Line& l : lines_) {
    if (l.kind == Kind::Section) add(l.name);
    if (l.kind == Kind::Entry && l.name.isEmpty()) add(QString());
  }
  return out;
}

bool IniFile::hasSection(const QString& section) const {
  for (const QString& s : sections())
    if (sameName(s, section)) return true;
  return false;
}

QStringList IniFile::keys(const QString& section) const {
  QStringList out;
  for (const Line& l : lines_)
    if (l.kind == Kind::Entry && sameName(l.name, section)) out << l.key;
  return out;
}

std::optional<QString> IniFile::value(const QString& section, const QString& key) const {
  for (const Line& l : lines_)
    if (l.kind == Kind::Entry && sameName(l.name, section) && sameName(l.key, key)) return l.value;
  return std::nullopt;
}

// One pass looks for the entry and, in case it is missing, remembers the place for a new one. Only
// the first matching entry changes, and it keeps the key's spelling from the file.
void IniFile::setValue(const QString& section, const QString& key, const QString& value) {
  const QString k = rtl::Trim(key);
  const QString v = rtl::Trim(value);
  // Where the section's lines end: after its last entry, else after its name.
  std::optional<size_t> after;
  for (size_t i = 0; i < lines_.size(); ++i) {
    Line& l = lines_[i];
    if (l.kind == Kind::Entry && sameName(l.name, section) && sameName(l.key, k)) {
      l.raw = encode(l.key + QLatin1Char('=') + v);
      l.value = v;
      return;
    }
    // An entry always moves the place on, a section line only sets it when there is none yet. With
    // "[A]", "x=1", a blank line and "[B]", a new key of A goes right below "x=1", above the blank
    // line.
    if ((l.kind == Kind::Entry || l.kind == Kind::Section) && sameName(l.name, section) &&
        (l.kind == Kind::Entry || !after))
      after = i;
  }
  const QByteArray end = lineEnd();
  std::vector<Line> added;
  if (!after && !section.isEmpty()) {
    Line s;
    s.raw = encode(QLatin1Char('[') + section + QLatin1Char(']'));
    s.kind = Kind::Section;
    s.name = section;
    added.push_back(std::move(s));
  }
  Line e;
  e.raw = encode(k + QLatin1Char('=') + v);
  e.kind = Kind::Entry;
  // Takes the file's spelling of the section when it exists already.
  e.name = after ? lines_[*after].name : section;
  e.key = k;
  e.value = v;
  added.push_back(std::move(e));
  for (Line& a : added) a.end = end;

  // An entry without a section has to go to the very top, because further down it would fall into
  // whichever section is open there.
  size_t at = after ? *after + 1 : (section.isEmpty() ? 0 : lines_.size());
  // A last line without a line end gets one first, or the added text would run on in the same
  // line.
  if (at > 0 && lines_[at - 1].end.isEmpty()) lines_[at - 1].end = end;
  lines_.insert(lines_.begin() + qsizetype(at), added.begin(), added.end());
}

QByteArray IniFile::toBytes() const {
  QByteArray out;
  for (const Line& l : lines_) out += l.raw + l.end;
  return out;
}

bool IniFile::save(const QString& path) const {
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly)) return false;
  file.write(toBytes());
  // Also reports a failed write, so write needs no check of its own; until here the old file is
  // untouched.
  return file.commit();
}

}  // namespace sys
