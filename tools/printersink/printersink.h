#pragma once
// A raw printer on loopback TCP for tests and the demo: every connection is
// one job, recorded whole when the sender closes it. It runs on a thread of
// its own, so a test may print from its own thread and then wait.
#include <QByteArray>
#include <QString>
#include <QtGlobal>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace printersink {

class PrinterSink {
 public:
  // port 0 picks a free one. With a folder, each job is also written to
  // <folder>/job-NNNN.prn, numbered on from the jobs already there. Throws
  // std::runtime_error when it cannot listen.
  explicit PrinterSink(quint16 port = 0, QString folder = {});
  ~PrinterSink();
  PrinterSink(const PrinterSink&) = delete;
  PrinterSink& operator=(const PrinterSink&) = delete;

  // A printer that fails: from the next connection on, each takes this many
  // bytes and then resets the connection (what it took is recorded as the
  // job); -1 (the default) takes every job whole.
  void setResetAfter(int bytes);
  // A printer that keeps each connection open after the job (until the sink
  // goes); the job is still recorded when the sender ends it.
  void setKeepOpen(bool keep);

  quint16 port() const { return port_; }
  QString url() const;  // tcp://127.0.0.1:<port>

  // True when at least n jobs have arrived within the time.
  bool waitForJobs(int n, int timeoutMs = 10000) const;
  std::vector<QByteArray> jobs() const;
  int jobCount() const;
  void clear();

 private:
  void run();
  int listenFd_ = -1;
  int wakeFds_[2] = {-1, -1};
  quint16 port_ = 0;
  QString folder_;
  int written_ = 0;
  std::atomic<int> resetAfter_{-1};
  std::atomic<bool> keepOpen_{false};
  mutable std::mutex mutex_;
  mutable std::condition_variable arrived_;
  std::vector<QByteArray> jobs_;
  std::thread thread_;
};

}  // namespace printersink
