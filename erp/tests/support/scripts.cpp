/*
 * Runs bash scripts for tests and supplies the files and connection settings that go with them.
 * runScript waits for bash to end before it collects the output. erpSource and copyFiles locate
 * and place files, while clusterAdmin reads a cluster's port and password from its folder at the
 * time of the call.
 */
#include "support/scripts.h"

#include <QDir>
#include <QFile>
#include <QProcess>

namespace erptest {

namespace {
QString firstLine(const QString& path) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return {};
  return QString::fromUtf8(f.readLine()).trimmed();
}
}  // namespace

ScriptRun runScript(const QStringList& args, const QProcessEnvironment& env) {
  QProcess p;
  p.setProcessEnvironment(env);
  p.start(QStringLiteral("bash"), args);
  ScriptRun r;
  if (!p.waitForFinished(180000)) {
    p.kill();
    p.waitForFinished();
    return r;
  }
  // A bash that crashed gives -1, the same as one killed at the time limit.
  r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
  r.out = p.readAllStandardOutput().toStdString();
  r.err = p.readAllStandardError().toStdString();
  return r;
}

QString erpSource(const QString& file) { return qEnvironmentVariable("KOVAR_SOURCE_DIR") + "/erp/" + file; }

bool copyFiles(const QString& from, const QString& to, const QStringList& nameFilters) {
  if (!QDir().mkpath(to)) return false;
  for (const QFileInfo& f : QDir(from).entryInfoList(nameFilters, QDir::Files)) {
    const QString target = to + u'/' + f.fileName();
    // QFile::copy never overwrites: a name already present in the target folder ends the copy with
    // false, and files copied before it stay.
    if (!QFile::copy(f.filePath(), target) || !QFile::setPermissions(target, f.permissions())) return false;
  }
  return true;
}

db::ConnParams clusterAdmin(const QString& dir, const QString& dbname) {
  return {{"host", "127.0.0.1"},
          {"port", firstLine(dir + "/port")},
          {"dbname", dbname},
          {"user", "kovar_admin"},
          {"password", firstLine(dir + "/superuser.pw")}};
}

}  // namespace erptest
