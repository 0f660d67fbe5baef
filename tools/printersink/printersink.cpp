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
  if (::bind(listenFd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(listenFd_, 16) != 0) {
    const std::string why = strerror(errno);
    ::close(listenFd_);
    throw std::runtime_error("printer sink: cannot listen on 127.0.0.1:" + std::to_string(port) + ": " + why);
  }
  socklen_t len = sizeof addr;
  ::getsockname(listenFd_, reinterpret_cast<sockaddr*>(&addr), &len);
  port_ = ntohs(addr.sin_port);
  if (::pipe2(wakeFds_, O_CLOEXEC) != 0) {
    ::close(listenFd_);
    throw std::runtime_error(std::string("printer sink: pipe: ") + strerror(errno));
  }
  if (!folder_.isEmpty()) QDir().mkpath(folder_);
  thread_ = std::thread([this] { run(); });
}

PrinterSink::~PrinterSink() {
  const char c = 'q';
  ssize_t ignored = ::write(wakeFds_[1], &c, 1);
  (void)ignored;
  if (thread_.joinable()) thread_.join();
  ::close(listenFd_);
  ::close(wakeFds_[0]);
  ::close(wakeFds_[1]);
}

QString PrinterSink::url() const { return QStringLiteral("tcp://127.0.0.1:%1").arg(port_); }

void PrinterSink::run() {
  std::map<int, QByteArray> open;  // connection -> bytes so far
  for (;;) {
    std::vector<pollfd> fds;
    fds.push_back({wakeFds_[0], POLLIN, 0});
    fds.push_back({listenFd_, POLLIN, 0});
    for (const auto& [fd, bytes] : open) fds.push_back({fd, POLLIN, 0});
    int r = ::poll(fds.data(), fds.size(), -1);
    if (r < 0) {
      if (errno == EINTR) continue;
      break;
    }
    if (fds[0].revents) break;
    if (fds[1].revents & POLLIN) {
      int c = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
      if (c >= 0) open[c];
    }
    for (size_t i = 2; i < fds.size(); ++i) {
      if (!fds[i].revents) continue;
      const int fd = fds[i].fd;
      char buf[16384];
      ssize_t n = ::read(fd, buf, sizeof buf);
      if (n > 0) {
        open[fd].append(buf, n);
        continue;
      }
      if (n < 0 && errno == EINTR) continue;
      // End of the job (or the connection broke: what came is the job).
      QByteArray job = std::move(open[fd]);
      open.erase(fd);
      ::close(fd);
      std::lock_guard lock(mutex_);
      if (!folder_.isEmpty()) {
        QFile f(QDir(folder_).filePath(QStringLiteral("job-%1.prn").arg(++written_, 4, 10, QLatin1Char('0'))));
        if (f.open(QIODevice::WriteOnly)) f.write(job);
      }
      jobs_.push_back(std::move(job));
      arrived_.notify_all();
    }
  }
  for (const auto& [fd, bytes] : open) ::close(fd);
}

bool PrinterSink::waitForJobs(int n, int timeoutMs) const {
  std::unique_lock lock(mutex_);
  return arrived_.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return int(jobs_.size()) >= n; });
}

std::vector<QByteArray> PrinterSink::jobs() const {
  std::lock_guard lock(mutex_);
  return jobs_;
}

int PrinterSink::jobCount() const {
  std::lock_guard lock(mutex_);
  return int(jobs_.size());
}

void PrinterSink::clear() {
  std::lock_guard lock(mutex_);
  jobs_.clear();
}

}  // namespace printersink
