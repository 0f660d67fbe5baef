#pragma once
// The ERP stand-in's shell scripts (cluster.sh, demo/load.sh) run from tests,
// on clusters of the tests' own.
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <string>

#include "db/database.h"

namespace erptest {

struct ScriptRun {
  int exitCode = -1;
  std::string out;
  std::string err;
};

// Runs bash with args; -1 when it did not finish within three minutes.
ScriptRun runScript(const QStringList& args,
                    const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment());

// A file of the checkout's erp folder.
QString erpSource(const QString& file);

// Copies the files of folder from that match the filters into folder to,
// keeping their modes (a script stays executable).
bool copyFiles(const QString& from, const QString& to, const QStringList& nameFilters);

// The superuser's connection to dbname on the cluster whose folder is dir.
db::ConnParams clusterAdmin(const QString& dir, const QString& dbname);

}  // namespace erptest
