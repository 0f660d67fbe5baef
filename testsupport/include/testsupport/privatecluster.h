#pragma once
// A PostgreSQL cluster of one test program's own, in a temporary folder
// (erp/cluster.sh, template database included), for tests that stop the
// server under running work and start it again. Loopback only.
#include <QString>
#include <QTemporaryDir>

namespace testsupport {

class PrivateCluster {
 public:
  PrivateCluster();  // initialises and starts it; throws std::runtime_error
  ~PrivateCluster();
  PrivateCluster(const PrivateCluster&) = delete;
  PrivateCluster& operator=(const PrivateCluster&) = delete;

  QString dir() const { return dir_.path(); }
  // Every session cut at once, as a crash would (pg_ctl stop -m immediate).
  void halt();
  // Up again on the same data and port.
  void resume();
  // Sessions ended and the server up again (pg_ctl restart -m fast).
  void restart();

 private:
  void run(const QString& command) const;
  QTemporaryDir dir_;
};

}  // namespace testsupport
