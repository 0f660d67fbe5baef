#pragma once
// A label test bench: a fresh ERP database attached as the library's
// "Data_Base", the station name, a station map in a folder of its own, and a
// count of the layout-use marks (the unit is replaced by one that counts).
#include <QString>
#include <QTemporaryDir>
#include <memory>

#include "db/database.h"
#include "testsupport/testdb.h"

namespace labeltest {

class LabelBench {
 public:
  LabelBench();
  ~LabelBench();

  testsupport::TestDatabase& database() { return db_; }
  void exec(const QString& sql) { db_.exec(sql); }
  // Writes the station map (lines NAME=target) and points KOVAR_STATION_MAP at it.
  void setStationMap(const QString& text);
  QString folder() const { return dir_.path(); }
  // How often the layout was marked as used since the last reset.
  int usesOf(double idLayout);
  void resetUses();
  static QString station() { return QStringLiteral("ESTZPL01"); }

 private:
  testsupport::TestDatabase db_;
  std::unique_ptr<db::Handle> handle_;
  QTemporaryDir dir_;
};

}  // namespace labeltest
