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
bool writeAll(int fd, const QByteArray& data, bool socket, QString* why, int* code) {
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
      *code = r == 0 ? ETIMEDOUT : errno;
      *why = sysError(*code);
      return false;
    }
    *code = n == 0 ? EIO : errno;
    *why = n == 0 ? QStringLiteral("nothing written") : sysError(*code);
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
  if (fd < 0) {
    const int err = errno;
    return SendResult::failed(SendResult::Stage::Open, sysError(err), err);
  }
  QString why;
  int code = 0;
  if (!writeAll(fd, data, false, &why, &code)) {
    ::close(fd);
    return SendResult::failed(SendResult::Stage::Write, why, code);
  }
  if (::close(fd) != 0 && errno != EINTR) {
    const int err = errno;
    return SendResult::failed(SendResult::Stage::Close, sysError(err), err);
  }
  return {};
}

int connectWithTimeout(const QString& host, quint16 port, QString* why, int* code) {
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* res = nullptr;
  const QByteArray h = host.toUtf8();
  const QByteArray s = QByteArray::number(port);
  int rc = ::getaddrinfo(h.constData(), s.constData(), &hints, &res);
  if (rc != 0) {
    *why = QString::fromLocal8Bit(gai_strerror(rc));
    *code = rc == EAI_SYSTEM ? errno : EHOSTUNREACH;
    return -1;
  }
  int fd = -1;
  for (addrinfo* ai = res; ai; ai = ai->ai_next) {
    fd = ::socket(ai->ai_family, ai->ai_socktype | SOCK_CLOEXEC | SOCK_NONBLOCK, ai->ai_protocol);
    if (fd < 0) {
      *code = errno;
      *why = sysError(*code);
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
      *code = r == 0 ? ETIMEDOUT : r < 0 ? errno : err;
      *why = r == 0 ? QStringLiteral("connection timed out") : sysError(*code);
    } else {
      *code = errno;
      *why = sysError(*code);
    }
    ::close(fd);
    fd = -1;
  }
  ::freeaddrinfo(res);
  return fd;
}

SendResult sendToTcp(const QString& host, quint16 port, const QByteArray& data) {
  QString why;
  int code = 0;
  const int fd = connectWithTimeout(host, port, &why, &code);
  if (fd < 0) return SendResult::failed(SendResult::Stage::Open, why, code);
  if (!writeAll(fd, data, true, &why, &code)) {
    ::close(fd);
    return SendResult::failed(SendResult::Stage::Write, why, code);
  }
  // The end of the job for the printer.
  ::shutdown(fd, SHUT_WR);
  if (::close(fd) != 0 && errno != EINTR) {
    const int err = errno;
    return SendResult::failed(SendResult::Stage::Close, sysError(err), err);
  }
  return {};
}

QString cupsLastError() { return QString::fromUtf8(cupsLastErrorString()); }

// An IPP status that reports a failure (client or server error).
bool ippError(int status) { return status >= int(IPP_STATUS_ERROR_BAD_REQUEST); }

SendResult cupsFailed(SendResult::Stage stage) {
  const int status = int(::cupsLastError());
  return SendResult::failed(stage, cupsLastError(),
                            ippError(status) ? status : int(IPP_STATUS_ERROR_INTERNAL));
}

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
  return SendResult::failed(SendResult::Stage::Open, QStringLiteral("unknown target"), EINVAL);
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

std::optional<QString> cupsQueue(const QString& queue, int* code) {
  cups_dest_t* dests = nullptr;
  const int n = cupsGetDests2(CUPS_HTTP_DEFAULT, &dests);
  const int status = int(::cupsLastError());
  const QByteArray wanted = queue.toUtf8();
  std::optional<QString> name;
  if (cups_dest_t* d = cupsGetDest(queue.isEmpty() ? nullptr : wanted.constData(), nullptr, n, dests))
    name = QString::fromUtf8(d->name);
  cupsFreeDests(n, dests);
  if (!name) *code = ippError(status) ? status : int(IPP_STATUS_ERROR_NOT_FOUND);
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
  if (name.isEmpty())
    return SendResult::failed(SendResult::Stage::Open, QStringLiteral("no default printer"),
                              int(IPP_STATUS_ERROR_NOT_FOUND));
  const QByteArray n = name.toUtf8();
  const QByteArray t = (title.isEmpty() ? QStringLiteral("raw job") : title).toUtf8();
  cups_option_t* options = nullptr;
  int numOptions = cupsAddOption("raw", "true", 0, &options);
  const int job = cupsCreateJob(CUPS_HTTP_DEFAULT, n.constData(), t.constData(), numOptions, options);
  cupsFreeOptions(numOptions, options);
  if (job <= 0) return cupsFailed(SendResult::Stage::Open);
  if (cupsStartDocument(CUPS_HTTP_DEFAULT, n.constData(), job, t.constData(), CUPS_FORMAT_RAW, 1) !=
      HTTP_STATUS_CONTINUE) {
    const SendResult failed = cupsFailed(SendResult::Stage::Open);
    cupsCancelJob2(CUPS_HTTP_DEFAULT, n.constData(), job, 0);
    return failed;
  }
  if (cupsWriteRequestData(CUPS_HTTP_DEFAULT, data.constData(), size_t(data.size())) != HTTP_STATUS_CONTINUE) {
    const SendResult failed = cupsFailed(SendResult::Stage::Write);
    cupsFinishDocument(CUPS_HTTP_DEFAULT, n.constData());
    cupsCancelJob2(CUPS_HTTP_DEFAULT, n.constData(), job, 0);
    return failed;
  }
  if (cupsFinishDocument(CUPS_HTTP_DEFAULT, n.constData()) != IPP_STATUS_OK)
    return cupsFailed(SendResult::Stage::Close);
  return {};
}

}  // namespace printing
