/*
 * Reads the station's INI text into two ordered lists, port entries and station settings, and
 * turns an entry's text into a typed target on demand. The loaders all end in fromIni, which fills
 * both lists; lookups then go through firstOf. Target text is kept raw until target() parses it,
 * so a malformed entry shows up at lookup, not at load.
 */
#include "printing/stationmap.h"

#include <QDir>
#include <QFile>
#include <QUrl>

#include "rtl/strings.h"
#include "system/codepage.h"
#include "system/paths.h"

namespace printing {

std::optional<PortTarget> PortTarget::parse(const QString& raw) {
  const QString text = raw.trimmed();
  PortTarget t;
  if (text.startsWith(QLatin1String("tcp://"), Qt::CaseInsensitive)) {
    const QString rest = text.mid(6);
    // The last colon splits host from port, so an IPv6 host works with or without brackets:
    // "[::1]:9100" and "::1:9100" both give host "::1", port 9100.
    const int colon = rest.lastIndexOf(QLatin1Char(':'));
    if (colon <= 0) return std::nullopt;
    QString host = rest.left(colon);
    if (host.startsWith(QLatin1Char('[')) && host.endsWith(QLatin1Char(']'))) host = host.mid(1, host.size() - 2);
    bool ok = false;
    const uint port = rest.mid(colon + 1).toUInt(&ok);
    // The range is checked before the cast to quint16, which would turn 70000 into 4464. The host
    // is tested again because "[]" is empty once its brackets are gone.
    if (!ok || port == 0 || port > 65535 || host.isEmpty()) return std::nullopt;
    t.kind = Kind::Tcp;
    t.host = host;
    t.port = static_cast<quint16>(port);
    return t;
  }
  if (text.startsWith(QLatin1String("file:"), Qt::CaseInsensitive)) {
    QString path = text.mid(5);
    // With slashes after the scheme the text is read as a URL, so percent escapes are decoded;
    // "file:/a%20b" keeps them literally.
    if (path.startsWith(QLatin1String("//"))) path = QUrl(text).toLocalFile();
    if (path.isEmpty() || !QDir::isAbsolutePath(path)) return std::nullopt;
    t.kind = Kind::File;
    t.path = QDir::cleanPath(path);
    return t;
  }
  if (text.startsWith(QLatin1String("cups:"), Qt::CaseInsensitive)) {
    t.kind = Kind::Cups;
    // An empty queue is valid here, unlike an empty host or path.
    t.queue = text.mid(5).trimmed();
    return t;
  }
  if (text.startsWith(QLatin1Char('/'))) {
    t.kind = Kind::Device;
    t.path = QDir::cleanPath(text);
    return t;
  }
  return std::nullopt;
}

QString PortTarget::toString() const {
  switch (kind) {
    case Kind::Device: return path;
    case Kind::File: return QStringLiteral("file:") + path;
    case Kind::Tcp: return QStringLiteral("tcp://%1:%2").arg(host).arg(port);
    case Kind::Cups: return QStringLiteral("cups:") + queue;
  }
  return {};
}

QString StationMap::defaultPath() {
  const QString env = qEnvironmentVariable("KOVAR_STATION_MAP");
  if (!env.isEmpty()) return env;
  return QDir(sys::stationFolder()).filePath(QStringLiteral("station-map.ini"));
}

StationMap StationMap::load() { return fromFile(defaultPath()); }

StationMap StationMap::fromFile(const QString& path) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return {};
  return fromIni(sys::IniFile::fromBytes(f.readAll()));
}

StationMap StationMap::fromText(const QString& text) {
  return fromIni(sys::IniFile::fromBytes(text.toUtf8()));
}

StationMap StationMap::fromIni(const sys::IniFile& ini) {
  StationMap m;
  const QStringList sections = ini.sections();
  for (const QString& section : sections) {
    // Entries from all other sections share one list, in section order, so for a name found in two
    // sections the earlier one wins.
    const bool station = section.compare(QLatin1String(kStationSection), Qt::CaseInsensitive) == 0;
    const QStringList keys = ini.keys(section);
    for (const QString& key : keys) {
      if (key.startsWith(QLatin1Char('#'))) continue;
      (station ? m.settings_ : m.entries_).emplace_back(key, ini.value(section, key).value_or(QString()));
    }
  }
  return m;
}

namespace {

std::optional<QString> firstOf(const std::vector<std::pair<QString, QString>>& entries, const QString& name) {
  // Only the name asked for is trimmed: " com3 " finds "COM3". A blank name matches nothing.
  const QString key = rtl::Trim(name);
  if (key.isEmpty()) return std::nullopt;
  for (const auto& [k, v] : entries)
    if (k.compare(key, Qt::CaseInsensitive) == 0) return v;
  return std::nullopt;
}

}  // namespace

std::optional<QString> StationMap::value(const QString& name) const { return firstOf(entries_, name); }

std::optional<QString> StationMap::setting(const QString& name) const { return firstOf(settings_, name); }

QString StationMap::printCodePage() const {
  const QString page = setting(QStringLiteral("CodePage")).value_or(QString());
  // A CodePage present but empty falls back just like a missing one.
  return page.isEmpty() ? QString::fromLatin1(sys::kStationCodePage) : page;
}

std::optional<PortTarget> StationMap::target(const QString& name) const {
  const auto v = value(name);
  if (!v) return std::nullopt;
  return PortTarget::parse(*v);
}

}  // namespace printing
