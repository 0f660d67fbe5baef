/*
 * Points KOVAR_STATION_MAP at a file of its own while the object lives, then restores the earlier
 * value or unsets the variable. set replaces the file's whole text and leaves the variable alone.
 */
#include "testsupport/stationmapfile.h"

#include <QFile>

namespace devtest {

StationMapFile::StationMapFile()
    : previous_(qgetenv("KOVAR_STATION_MAP")), hadPrevious_(qEnvironmentVariableIsSet("KOVAR_STATION_MAP")) {
  set(QString());
  qputenv("KOVAR_STATION_MAP", path().toLocal8Bit());
}

StationMapFile::~StationMapFile() {
  if (hadPrevious_)
    qputenv("KOVAR_STATION_MAP", previous_);
  else
    qunsetenv("KOVAR_STATION_MAP");
}

QString StationMapFile::path() const { return dir_.filePath(QStringLiteral("station-map.ini")); }

void StationMapFile::set(const QString& text) {
  QFile f(path());
  if (f.open(QIODevice::WriteOnly | QIODevice::Truncate)) f.write(text.toUtf8());
}

}  // namespace devtest
