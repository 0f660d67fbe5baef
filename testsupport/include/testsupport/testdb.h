#pragma once
// A fresh database of the ERP stand-in, copied from the cluster's template
// (erp/sql applied), created for one test suite and dropped after it.
#include <QString>
#include <QStringList>
#include <memory>

#include "db/database.h"

namespace testsupport {

class TestDatabase {
 public:
  // Skips nothing: fails the test (throws) when the cluster is not running.
  TestDatabase();
  // The same on a cluster of the test's own (PrivateCluster's folder).
  explicit TestDatabase(const QString& clusterDir);
  // A database of that cluster made by someone else (the stations of one
  // plant share it): nothing created here, nothing dropped.
  struct Existing {
    QString clusterDir;
    QString name;
  };
  explicit TestDatabase(const Existing& existing);
  ~TestDatabase();
  TestDatabase(const TestDatabase&) = delete;
  TestDatabase& operator=(const TestDatabase&) = delete;

  const QString& name() const { return name_; }
  QString host() const { return QStringLiteral("127.0.0.1"); }
  QString port() const { return port_; }

  // Parameters for the superuser, or for a login role of the stand-in.
  db::ConnParams adminParams() const;
  db::ConnParams params(const QString& user, const QString& password) const;

  std::unique_ptr<db::Handle> connectAdmin() const;
  std::unique_ptr<db::Handle> connect(const QString& user, const QString& password) const;

  // Runs SQL (several statements allowed) as superuser on this database,
  // through bare libpq; throws std::runtime_error with the server's text.
  void exec(const QString& sql) const;
  // The first column of a query's rows as text (NULL empty), as superuser,
  // through the engine; value: of its first row, empty when none.
  QStringList column(const QString& sql) const;
  QString value(const QString& sql) const;

  // Creates (or resets) a login role with an upper-case quoted name, member
  // of KOVAR_USER whose rights it inherits (a station never sets the role).
  // Roles are cluster-wide.
  void createLoginRole(const QString& upperName, const QString& password) const;

 private:
  void readCluster(const QString& clusterDir);
  QString name_;
  bool owned_ = true;
  QString port_;
  QString adminPassword_;
};

}  // namespace testsupport
