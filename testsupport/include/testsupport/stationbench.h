#pragma once
// A peripherals test bench: a fresh ERP database attached as the library's
// "Data_Base" through a login of KOVAR_USER, a station map and a temporary
// folder (TMPDIR) of its own, and helpers to write station rows.
#include <QString>
#include <QTemporaryDir>
#include <memory>

#include "db/database.h"
#include "testsupport/testdb.h"

namespace pertest {

class StationBench {
 public:
  // role: a login of its own per test program (roles are cluster-wide).
  explicit StationBench(const QString& role);
  ~StationBench();
  StationBench(const StationBench&) = delete;
  StationBench& operator=(const StationBench&) = delete;

  testsupport::TestDatabase& database() { return db_; }
  void exec(const QString& sql) { db_.exec(sql); }
  // One value of a query run as superuser; empty for NULL or no row.
  QString value(const QString& sql);
  void setStationMap(const QString& text);
  QString folder() const { return dir_.path(); }
  QString tmpdir() const { return dir_.filePath(QStringLiteral("tmp")); }

 private:
  testsupport::TestDatabase db_;
  std::unique_ptr<db::Handle> handle_;
  std::unique_ptr<db::Handle> admin_;
  QTemporaryDir dir_;
  QByteArray oldTmp_;
  bool hadTmp_;
};

}  // namespace pertest
