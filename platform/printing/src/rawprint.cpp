#include "printing/rawprint.h"

#include <cups/cups.h>
#include <errno.h>
#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <string.h>
#include <sys/socket.h>
#include <unistd.h>

namespace printing {
namespace {

constexpr int kTimeoutMs = 10000;

QString sysError(int err) { return QString::fromLocal8Bit(strerror(err)); }

// Writes everything to a blocking or non-blocking descriptor; SIGPIPE is
// never raised (MSG_NOSIGNAL for sockets, the descriptor is not a pipe else).
bool writeAll(int fd, const QByteArray& data, bool socket, QString* why) {
  qsizetype done = 0;
  while (done < data.size()) {
    ssize_t n = socket ? ::send(fd, data.constData() + done, size_t(data.size() - done), MSG_NOSIGNAL)
                       : ::write(fd, data.constData() + done, size_t(data.size() - done));
    if (n > 0) {
      done += n;
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      pollfd p{fd, POLLOUT, 0};
      int r = ::poll(&p, 1, kTimeoutMs);
      if (r > 0) continue;
      *why = r == 0 ? QStringLiteral("timed out") : sysError(errno);
      return false;
    }
    *why = n == 0 ? QStringLiteral("nothing written") : sysError(errno);
    return false;
  }
  return true;
}

SendResult sendToFile(const QString& path, bool create, const QByteArray& data) {
  const QByteArray p = path.toLocal8Bit();
  // A device is written where it is; a missing device is never created as a
  // plain file in its place. Non-blocking, so a serial line without carrier
  // or a printer out of paper fails after the timeout instead of hanging.
  const int flags = O_WRONLY | O_APPEND | O_NOCTTY | O_CLOEXEC | (create ? O_CREAT : O_NONBLOCK);
  int fd;
  do fd = ::open(p.constData(), flags, 0644);
  while (fd < 0 && errno == EINTR);
  if (fd < 0) return SendResult::failed(SendResult::Stage::Open, sysError(errno));
  QString why;
  if (!writeAll(fd, data, false, &why)) {
    ::close(fd);
    return SendResult::failed(SendResult::Stage::Write, why);
  }
  if (::close(fd) != 0 && errno != EINTR) return SendResult::failed(SendResult::Stage::Close, sysError(errno));
  return {};
}

int connectWithTimeout(const QString& host, quint16 port, QString* why) {
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* res = nullptr;
  const QByteArray h = host.toUtf8();
  const QByteArray s = QByteArray::number(port);
  int rc = ::getaddrinfo(h.constData(), s.constData(), &hints, &res);
  if (rc != 0) {
    *why = QString::fromLocal8Bit(gai_strerror(rc));
    return -1;
  }
  int fd = -1;
  for (addrinfo* ai = res; ai; ai = ai->ai_next) {
    fd = ::socket(ai->ai_family, ai->ai_socktype | SOCK_CLOEXEC | SOCK_NONBLOCK, ai->ai_protocol);
    if (fd < 0) {
      *why = sysError(errno);
      continue;
    }
    if (::connect(fd, ai->ai_addr, ai->ai_addrlen) == 0) break;
    if (errno == EINPROGRESS) {
      pollfd p{fd, POLLOUT, 0};
      int r;
      do r = ::poll(&p, 1, kTimeoutMs);
      while (r < 0 && errno == EINTR);
      int err = 0;
      socklen_t len = sizeof err;
      if (r > 0 && ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &len) == 0 && err == 0) break;
      *why = r == 0 ? QStringLiteral("connection timed out") : sysError(r < 0 ? errno : err);
    } else {
      *why = sysError(errno);
    }
    ::close(fd);
    fd = -1;
  }
  ::freeaddrinfo(res);
  return fd;
}

SendResult sendToTcp(const QString& host, quint16 port, const QByteArray& data) {
  QString why;
  const int fd = connectWithTimeout(host, port, &why);
  if (fd < 0) return SendResult::failed(SendResult::Stage::Open, why);
  if (!writeAll(fd, data, true, &why)) {
    ::close(fd);
    return SendResult::failed(SendResult::Stage::Write, why);
  }
  // The end of the job for the printer.
  ::shutdown(fd, SHUT_WR);
  if (::close(fd) != 0 && errno != EINTR) return SendResult::failed(SendResult::Stage::Close, sysError(errno));
  return {};
}

QString cupsLastError() { return QString::fromUtf8(cupsLastErrorString()); }

}  // namespace

std::optional<PortTarget> resolvePrinterPort(const QString& port, const StationMap& map) {
  PortTarget defaultPrinter;
  defaultPrinter.kind = PortTarget::Kind::Cups;
  if (port == QLatin1String("TSPRN")) return defaultPrinter;
  if (auto mapped = map.target(port)) return mapped;
  if (port.trimmed().toUpper() == QLatin1String("PRN")) return defaultPrinter;
  return std::nullopt;
}

SendResult sendRaw(const PortTarget& target, const QByteArray& data, const QString& title) {
  switch (target.kind) {
    case PortTarget::Kind::Device: return sendToFile(target.path, false, data);
    case PortTarget::Kind::File: return sendToFile(target.path, true, data);
    case PortTarget::Kind::Tcp: return sendToTcp(target.host, target.port, data);
    case PortTarget::Kind::Cups: return cupsRawJob(target.queue, title, data);
  }
  return SendResult::failed(SendResult::Stage::Open, QStringLiteral("unknown target"));
}

QStringList cupsPrinterNames() {
  cups_dest_t* dests = nullptr;
  const int n = cupsGetDests2(CUPS_HTTP_DEFAULT, &dests);
  QStringList names;
  for (int i = 0; i < n; ++i)
    if (!dests[i].instance) names << QString::fromUtf8(dests[i].name);
  cupsFreeDests(n, dests);
  return names;
}

QString cupsDefaultPrinter() {
  cups_dest_t* dests = nullptr;
  const int n = cupsGetDests2(CUPS_HTTP_DEFAULT, &dests);
  QString name;
  if (cups_dest_t* d = cupsGetDest(nullptr, nullptr, n, dests)) name = QString::fromUtf8(d->name);
  cupsFreeDests(n, dests);
  return name;
}

QString cupsFirstPrinterContaining(const QString& part) {
  const QString wanted = part.toUpper();
  const QStringList names = cupsPrinterNames();
  for (const QString& name : names)
    if (name.toUpper().contains(wanted)) return name;
  return {};
}

SendResult cupsRawJob(const QString& queue, const QString& title, const QByteArray& data) {
  const QString name = queue.isEmpty() ? cupsDefaultPrinter() : queue;
  if (name.isEmpty()) return SendResult::failed(SendResult::Stage::Open, QStringLiteral("no default printer"));
  const QByteArray n = name.toUtf8();
  const QByteArray t = (title.isEmpty() ? QStringLiteral("raw job") : title).toUtf8();
  cups_option_t* options = nullptr;
  int numOptions = cupsAddOption("raw", "true", 0, &options);
  const int job = cupsCreateJob(CUPS_HTTP_DEFAULT, n.constData(), t.constData(), numOptions, options);
  cupsFreeOptions(numOptions, options);
  if (job <= 0) return SendResult::failed(SendResult::Stage::Open, cupsLastError());
  if (cupsStartDocument(CUPS_HTTP_DEFAULT, n.constData(), job, t.constData(), CUPS_FORMAT_RAW, 1) !=
      HTTP_STATUS_CONTINUE) {
    const QString why = cupsLastError();
    cupsCancelJob2(CUPS_HTTP_DEFAULT, n.constData(), job, 0);
    return SendResult::failed(SendResult::Stage::Open, why);
  }
  if (cupsWriteRequestData(CUPS_HTTP_DEFAULT, data.constData(), size_t(data.size())) != HTTP_STATUS_CONTINUE) {
    const QString why = cupsLastError();
    cupsFinishDocument(CUPS_HTTP_DEFAULT, n.constData());
    cupsCancelJob2(CUPS_HTTP_DEFAULT, n.constData(), job, 0);
    return SendResult::failed(SendResult::Stage::Write, why);
  }
  if (cupsFinishDocument(CUPS_HTTP_DEFAULT, n.constData()) != IPP_STATUS_OK)
    return SendResult::failed(SendResult::Stage::Close, cupsLastError());
  return {};
}

}  // namespace printing
