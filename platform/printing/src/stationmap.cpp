#include "printing/stationmap.h"

#include <QDir>
#include <QFile>
#include <QUrl>

#include "system/paths.h"

namespace printing {

std::optional<PortTarget> PortTarget::parse(const QString& raw) {
  const QString text = raw.trimmed();
  PortTarget t;
  if (text.startsWith(QLatin1String("tcp://"), Qt::CaseInsensitive)) {
    const QString rest = text.mid(6);
    const int colon = rest.lastIndexOf(QLatin1Char(':'));
    if (colon <= 0) return std::nullopt;
    QString host = rest.left(colon);
    if (host.startsWith(QLatin1Char('[')) && host.endsWith(QLatin1Char(']'))) host = host.mid(1, host.size() - 2);
    bool ok = false;
    const uint port = rest.mid(colon + 1).toUInt(&ok);
    if (!ok || port == 0 || port > 65535 || host.isEmpty()) return std::nullopt;
    t.kind = Kind::Tcp;
    t.host = host;
    t.port = static_cast<quint16>(port);
    return t;
  }
  if (text.startsWith(QLatin1String("file:"), Qt::CaseInsensitive)) {
    QString path = text.mid(5);
    if (path.startsWith(QLatin1String("//"))) path = QUrl(text).toLocalFile();
    if (path.isEmpty() || !QDir::isAbsolutePath(path)) return std::nullopt;
    t.kind = Kind::File;
    t.path = QDir::cleanPath(path);
    return t;
  }
  if (text.startsWith(QLatin1String("cups:"), Qt::CaseInsensitive)) {
    t.kind = Kind::Cups;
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
  return fromText(QString::fromUtf8(f.readAll()));
}

StationMap StationMap::fromText(const QString& text) {
  StationMap m;
  const QStringList lines = text.split(QLatin1Char('\n'));
  for (const QString& rawLine : lines) {
    const QString line = rawLine.trimmed();
    if (line.isEmpty() || line.startsWith(QLatin1Char(';')) || line.startsWith(QLatin1Char('#')) ||
        line.startsWith(QLatin1Char('[')))
      continue;
    const int eq = line.indexOf(QLatin1Char('='));
    if (eq <= 0) continue;
    m.entries_.emplace_back(line.left(eq).trimmed(), line.mid(eq + 1).trimmed());
  }
  return m;
}

std::optional<QString> StationMap::value(const QString& name) const {
  const QString key = name.trimmed();
  if (key.isEmpty()) return std::nullopt;
  for (const auto& [k, v] : entries_)
    if (k.compare(key, Qt::CaseInsensitive) == 0) return v;
  return std::nullopt;
}

std::optional<PortTarget> StationMap::target(const QString& name) const {
  const auto v = value(name);
  if (!v) return std::nullopt;
  return PortTarget::parse(*v);
}

}  // namespace printing
