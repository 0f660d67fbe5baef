/*
 * Takes raw TCP connections on loopback and records the bytes of each as one job, in memory and,
 * given a folder, in a file. The constructor is already listening when it starts the thread, so a
 * client can connect as soon as it returns. run() polls on that thread until the destructor writes
 * to the wake pipe. mutex_ guards jobs_, arrived_ wakes waitForJobs(), and the two failure
 * settings cross threads as atomics.
 */
#include "printersink.h"

#include <arpa/inet.h>
#include <errno.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <string.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <algorithm>
#include <chrono>
#include <map>
#include <stdexcept>

namespace printersink {

PrinterSink::PrinterSink(quint16 port, QString folder) : folder_(std::move(folder)) {
  listenFd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (listenFd_ < 0) throw std::runtime_error(std::string("printer sink: socket: ") + strerror(errno));
  int one = 1;
  ::setsockopt(listenFd_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  addr.sin_port = htons(port);
  if (::bind(listenFd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
      ::listen(listenFd_, 16) != 0) {
    const std::string why = strerror(errno);
    ::close(listenFd_);
    throw std::runtime_error("printer sink: cannot listen on 127.0.0.1:" + std::to_string(port) + ": " + why);
  }
  // Reads the bound address back, since with port 0 only the system knows which port it chose.
  socklen_t len = sizeof addr;
  ::getsockname(listenFd_, reinterpret_cast<sockaddr*>(&addr), &len);
  port_ = ntohs(addr.sin_port);
  if (::pipe2(wakeFds_, O_CLOEXEC) != 0) {
    ::close(listenFd_);
    throw std::runtime_error(std::string("printer sink: pipe: ") + strerror(errno));
  }
  // The number is the name without "job-" and ".prn", 8 characters in all: job-0012.prn gives 12,
  // so the next file is job-0013.prn. A name without a number there counts as 0.
  if (!folder_.isEmpty()) {
    QDir().mkpath(folder_);
    // Numbered on from the jobs already there: a folder kept across runs
    // (the demo's) loses none of them.
    for (const QString& name : QDir(folder_).entryList({QStringLiteral("job-*.prn")}, QDir::Files))
      written_ = std::max(written_, name.mid(4, name.size() - 8).toInt());
  }
  // Started last, because run() uses the descriptors and the job number set above.
  thread_ = std::thread([this] { run(); });
}

PrinterSink::~PrinterSink() {
  const char c = 'q';
  // This byte makes poll() return in run(). The descriptors are closed only after the join, as the
  // loop uses them until then.
  ssize_t ignored = ::write(wakeFds_[1], &c, 1);
  (void)ignored;
  if (thread_.joinable()) thread_.join();
  ::close(listenFd_);
  ::close(wakeFds_[0]);
  ::close(wakeFds_[1]);
}

QString PrinterSink::url() const { return QStringLiteral("tcp://127.0.0.1:%1").arg(port_); }

// The limit is copied when a connection is accepted, so open ones keep theirs. keepOpen_ is read
// when a job ends and so also affects connections already open.
void PrinterSink::setResetAfter(int bytes) { resetAfter_ = bytes; }
void PrinterSink::setKeepOpen(bool keep) { keepOpen_ = keep; }

void PrinterSink::run() {
  struct Conexao {
    QByteArray bytes;
    int resetAfter = -1;
  };
  std::map<int, Conexao> open;  // connection -> what it sent so far
  std::vector<int> kept;        // jobs done, connections left open
  // The file is written and closed before the job is counted, all under the lock, so whoever
  // waitForJobs() wakes can already read it.
  auto record = [this](QByteArray job) {
    std::lock_guard lock(mutex_);
    if (!folder_.isEmpty()) {
      QFile f(QDir(folder_).filePath(QStringLiteral("job-%1.prn").arg(++written_, 4, 10, QLatin1Char('0'))));
      if (f.open(QIODevice::WriteOnly)) f.write(job);
    }
    jobs_.push_back(std::move(job));
    arrived_.notify_all();
  };
  for (;;) {
    std::vector<pollfd> fds;
    // Slots 0 and 1 are fixed and connections start at 2. One accepted in this round is polled
    // from the next.
    fds.push_back({wakeFds_[0], POLLIN, 0});
    fds.push_back({listenFd_, POLLIN, 0});
    for (const auto& [fd, c] : open) fds.push_back({fd, POLLIN, 0});
    int r = ::poll(fds.data(), fds.size(), -1);
    if (r < 0) {
      if (errno == EINTR) continue;
      break;
    }
    if (fds[0].revents) break;
    if (fds[1].revents & POLLIN) {
      int c = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
      if (c >= 0) open[c].resetAfter = resetAfter_.load();
    }
    for (size_t i = 2; i < fds.size(); ++i) {
      if (!fds[i].revents) continue;
      const int fd = fds[i].fd;
      Conexao& c = open[fd];
      char buf[16384];
      size_t want = sizeof buf;
      // Never reads past the limit: with a limit of 100 and 60 bytes held, at most 40 are asked
      // for.
      if (c.resetAfter >= 0)
        want = std::min(want, size_t(std::max<qsizetype>(0, c.resetAfter - c.bytes.size())));
      ssize_t n = want > 0 ? ::read(fd, buf, want) : 0;
      if (n > 0) c.bytes.append(buf, n);
      if (n < 0 && errno == EINTR) continue;
      const bool reset = c.resetAfter >= 0 && c.bytes.size() >= c.resetAfter;
      if (n > 0 && !reset) continue;
      // End of the job (or the connection broke: what came is the job).
      QByteArray job = std::move(c.bytes);
      // The bytes are moved out first, since erasing the entry leaves c dangling.
      open.erase(fd);
      if (reset) {
        linger now{1, 0};  // close with a reset, whatever the sender still has in flight
        ::setsockopt(fd, SOL_SOCKET, SO_LINGER, &now, sizeof now);
        ::close(fd);
      } else if (keepOpen_) {
        // A kept connection leaves the poll set: at its end of input it would be reported readable
        // every time and the loop would spin.
        kept.push_back(fd);
      } else {
        ::close(fd);
      }
      record(std::move(job));
    }
  }
  // Connections still open at the stop are closed without being recorded as jobs.
  for (const auto& [fd, c] : open) ::close(fd);
  for (int fd : kept) ::close(fd);
}

// Counts the jobs held since the last clear(), not new arrivals, so it returns at once when n are
// already there.
bool PrinterSink::waitForJobs(int n, int timeoutMs) const {
  std::unique_lock lock(mutex_);
  return arrived_.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                           [&] { return int(jobs_.size()) >= n; });
}

std::vector<QByteArray> PrinterSink::jobs() const {
  std::lock_guard lock(mutex_);
  return jobs_;
}

int PrinterSink::jobCount() const {
  std::lock_guard lock(mutex_);
  return int(jobs_.size());
}

// Files and their numbering stay as they are; only the jobs in memory go.
void PrinterSink::clear() {
  std::lock_guard lock(mutex_);
  jobs_.clear();
}

}  // namespace printersink
