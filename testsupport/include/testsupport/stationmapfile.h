#pragma once
// A station map of the test's own: written to a temporary file and named by
// KOVAR_STATION_MAP while the object lives.
#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

namespace devtest {

class StationMapFile {
 public:
  StationMapFile();
  ~StationMapFile();
  void set(const QString& text);  // rewrites the map
  QString path() const;
  QString dir() const { return dir_.path(); }

 private:
  QTemporaryDir dir_;
  QByteArray previous_;
  bool hadPrevious_;
};

}  // namespace devtest
