/*
 * Sets up a station for tests with two connections: one under the given role, which the global
 * DataModule_Library uses, and an administrator's for checks. It also sends TMPDIR and the station
 * map to folders of its own. These are shared by the process, so one bench may live at a time.
 */
#include "testsupport/stationbench.h"

#include <QDir>
#include <QFile>

#include "frame/datamodule_library.h"
#include "testsupport/stationsession.h"

namespace pertest {

StationBench::StationBench(const QString& role)
    : oldTmp_(qgetenv("TMPDIR")), hadTmp_(qEnvironmentVariableIsSet("TMPDIR")) {
  db_.createLoginRole(role, QStringLiteral("senha-de-teste-perif"));
  handle_ = testsupport::connectStation(db_.params(role, QStringLiteral("senha-de-teste-perif")));
  admin_ = db_.connectAdmin();
  if (!DataModule_Library) DataModule_Library = new TDataModule_Library;
  DataModule_Library->Database1.setHandle(handle_.get());
  QDir().mkpath(tmpdir());
  qputenv("TMPDIR", tmpdir().toLocal8Bit());
  setStationMap({});
}

StationBench::~StationBench() {
  if (DataModule_Library) {
    DataModule_Library->Database1.close();
    delete DataModule_Library;
    DataModule_Library = nullptr;
  }
  qunsetenv("KOVAR_STATION_MAP");
  if (hadTmp_)
    qputenv("TMPDIR", oldTmp_);
  else
    qunsetenv("TMPDIR");
}

// Reads through the administrator's connection, so it sees just what the station has committed. No
// row gives an empty string.
QString StationBench::value(const QString& sql) {
  db::Database d(QStringLiteral("Bench"));
  d.setHandle(admin_.get());
  db::Query q(d);
  q.setSQL(sql);
  q.Open();
  return q.Eof() ? QString() : q.Fields(0).AsString();
}

void StationBench::setStationMap(const QString& text) {
  const QString path = dir_.filePath(QStringLiteral("station-map.ini"));
  QFile f(path);
  if (f.open(QIODevice::WriteOnly | QIODevice::Truncate)) f.write(text.toUtf8());
  qputenv("KOVAR_STATION_MAP", path.toLocal8Bit());
}

}  // namespace pertest
