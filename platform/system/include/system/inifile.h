#pragma once
// INI files the way the Windows stations write and read them (PORT.INI, the
// station map, ...): section and key names ignore case, blanks around names
// and values are dropped, and a value is the plain text after the first "="
// (a comma, a backslash or a quote is just a character). Saving changes only
// the lines of the values set; every other line (comments, other sections,
// lines that are no entry) stays as it was, byte for byte.
//
// The text is UTF-8 when the whole file is valid UTF-8, else the stations'
// code page (windows-1252); lines that are added follow the file's own line
// ends (CR LF for a new file).
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace sys {

class IniFile {
 public:
  IniFile() = default;
  static IniFile fromBytes(const QByteArray& bytes);
  // A missing file is an empty one; nothing when the file cannot be read.
  static std::optional<IniFile> load(const QString& path);

  // Section names as first written, in file order; "" stands for the lines
  // before the first section (listed only when it holds entries).
  QStringList sections() const;
  bool hasSection(const QString& section) const;
  // The keys of a section in file order, as written.
  QStringList keys(const QString& section) const;
  // The first entry of that name in a section of that name.
  std::optional<QString> value(const QString& section, const QString& key) const;

  // Replaces the value of the first such entry, or adds the entry at the end
  // of the section, or the section at the end of the file.
  void setValue(const QString& section, const QString& key, const QString& value);

  QByteArray toBytes() const;
  // Written to a temporary file beside it and moved over the old one.
  bool save(const QString& path) const;

 private:
  enum class Kind { Other, Section, Entry };
  struct Line {
    QByteArray raw;  // as read, without its line end
    QByteArray end;  // "\r\n", "\n" or "" (the last line)
    Kind kind = Kind::Other;
    QString name;  // section name (Section, and the section of an Entry)
    QString key, value;
  };
  void parse(Line& line, const QString& section) const;
  QString decode(const QByteArray& raw) const;
  QByteArray encode(const QString& text) const;
  QByteArray lineEnd() const;

  std::vector<Line> lines_;
  bool utf8_ = true;
};

}  // namespace sys
