/*
 * Runs a database cluster for one test by calling erp/cluster.sh with a command and the test's own
 * folder. The constructor starts it, the destructor stops it, and halt, resume and restart act on
 * it in between.
 */
#include "testsupport/privatecluster.h"

#include <QProcess>
#include <stdexcept>

namespace testsupport {

PrivateCluster::PrivateCluster() {
  if (!dir_.isValid()) throw std::runtime_error("private cluster: no temporary folder");
  run(QStringLiteral("start"));
}

PrivateCluster::~PrivateCluster() {
  // An exception must not leave a destructor, so a failed stop is ignored.
  try {
    run(QStringLiteral("stop"));
  } catch (...) {
  }
}

void PrivateCluster::halt() { run(QStringLiteral("halt")); }
void PrivateCluster::resume() { run(QStringLiteral("resume")); }
void PrivateCluster::restart() { run(QStringLiteral("restart")); }

void PrivateCluster::run(const QString& command) const {
  const QString source = qEnvironmentVariable("KOVAR_SOURCE_DIR");
  if (source.isEmpty()) throw std::runtime_error("KOVAR_SOURCE_DIR is not set (run the tests through ctest)");
  QProcess p;
  p.setProcessChannelMode(QProcess::MergedChannels);
  p.start(source + QStringLiteral("/erp/cluster.sh"), {command, dir()});
  // Waits up to 300000 ms, five minutes. A timeout, a crash or a nonzero exit code throws with the
  // script's output.
  if (!p.waitForFinished(300000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
    throw std::runtime_error(
        ("cluster.sh " + command + " failed: " + QString::fromUtf8(p.readAll())).toStdString());
}

}  // namespace testsupport
