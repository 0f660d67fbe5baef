#pragma once
// A private CUPS spooler for tests: cupsd in a folder of its own, reached
// through a local socket (CUPS_SERVER is set to it while the object lives).
// Raw queues deliver to any device URI, e.g. a PrinterSink's
// socket://127.0.0.1:<port>.
#include <sys/types.h>
#include <QString>
#include <QTemporaryDir>

namespace printersink {

class PrivateCups {
 public:
  PrivateCups();  // starts cupsd; ok() tells whether it runs
  ~PrivateCups();
  PrivateCups(const PrivateCups&) = delete;
  PrivateCups& operator=(const PrivateCups&) = delete;

  bool ok() const { return pid_ > 0; }
  QString reason() const { return reason_; }  // why it does not run
  QString server() const { return socket_; }

  bool addRawQueue(const QString& name, const QString& deviceUri, QString* why);
  bool setDefault(const QString& name, QString* why);
  // The queue stays but takes no new job.
  bool rejectJobs(const QString& name, QString* why);

 private:
  bool start();
  QTemporaryDir dir_;
  QString socket_;
  QString reason_;
  QByteArray oldServer_;
  bool hadServer_ = false;
  pid_t pid_ = -1;
};

// A spooler that takes every connection (the kernel accepts them) and never
// answers; CUPS_SERVER points at it while the object lives. libcups reads
// the server once per thread: calls meant for it run on a thread started
// after it was made.
class MuteSpooler {
 public:
  MuteSpooler();  // throws std::runtime_error when it cannot listen
  ~MuteSpooler();
  MuteSpooler(const MuteSpooler&) = delete;
  MuteSpooler& operator=(const MuteSpooler&) = delete;

 private:
  int fd_ = -1;
  QByteArray oldServer_;
  bool hadServer_ = false;
};

}  // namespace printersink
