#include "printing/rawprint.h"

#include <cups/cups.h>
#include <errno.h>
#include <fcntl.h>
#include <linux/sockios.h>
#include <netdb.h>
#include <poll.h>
#include <string.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <optional>

namespace printing {
namespace {

constexpr int kTimeoutMs = 10000;
constexpr int kResetWaitMs = 1000;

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

// Bytes sent that the peer has not acknowledged yet; -1 when unknown.
int unacknowledged(int fd) {
  int n = 0;
  return ::ioctl(fd, SIOCOUTQ, &n) == 0 ? n : -1;
}

// The error the connection holds (a reset that came with the close); 0: none.
int pendingError(int fd) {
  int err = 0;
  socklen_t len = sizeof err;
  if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &len) != 0) return errno;
  return err;
}

// A written job is only in our kernel's buffer. It is at the printer once
// the printer has acknowledged every byte and has not reset the connection
// (a printer that resets lost what it had not taken yet). The printer
// closing its side ends the wait at once; one that keeps the connection
// open has printed once kResetWaitMs passed after the last acknowledgement.
bool awaitPrinter(int fd, QString* why, int* code) {
  using Clock = std::chrono::steady_clock;
  const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(kTimeoutMs);
  std::optional<Clock::time_point> acknowledged;
  for (;;) {
    const Clock::time_point now = Clock::now();
    const int pending = unacknowledged(fd);
    if (pending == 0 && !acknowledged) acknowledged = now;
    if (acknowledged && now - *acknowledged >= std::chrono::milliseconds(kResetWaitMs)) return true;
    if (!acknowledged && now >= deadline) {
      *code = pending < 0 ? errno : ETIMEDOUT;
      *why = pending < 0 ? sysError(*code) : QStringLiteral("the printer did not take the whole job");
      return false;
    }
    // Unacknowledged bytes are looked at again soon; after that only a
    // close or a reset wakes us.
    const int wait = acknowledged ? int(std::chrono::duration_cast<std::chrono::milliseconds>(
                                            *acknowledged + std::chrono::milliseconds(kResetWaitMs) - now)
                                            .count()) +
                                        1
                                  : 5;
    pollfd p{fd, POLLIN, 0};
    const int r = ::poll(&p, 1, wait);
    if (r < 0 && errno != EINTR) {
      *code = errno;
      *why = sysError(*code);
      return false;
    }
    if (r <= 0) continue;
    char buf[512];
    const ssize_t n = ::recv(fd, buf, sizeof buf, MSG_DONTWAIT);
    if (n > 0) continue;  // what a printer says back is not ours to read
    if (n < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK)) continue;
    if (n < 0) {
      *code = errno;
      *why = sysError(*code);
      return false;
    }
    // Closed by the printer: printed when it had taken everything and the
    // end was not a reset.
    const int err = pendingError(fd);
    if (err == 0 && unacknowledged(fd) == 0) return true;
    *code = err != 0 ? err : ECONNRESET;
    *why = QStringLiteral("the printer closed the connection before taking the whole job");
    return false;
  }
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
  if (!awaitPrinter(fd, &why, &code)) {
    ::close(fd);
    return SendResult::failed(SendResult::Stage::Write, why, code);
  }
  if (::close(fd) != 0 && errno != EINTR) {
    const int err = errno;
    return SendResult::failed(SendResult::Stage::Close, sysError(err), err);
  }
  return {};
}

QString cupsLastError() { return QString::fromUtf8(cupsLastErrorString()); }

// An IPP status that reports a failure (client or server error).
bool ippError(int status) { return status >= int(IPP_STATUS_ERROR_BAD_REQUEST); }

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
    case PortTarget::Kind::Device:
      return sendToFile(target.path, false, data);
    case PortTarget::Kind::File:
      return sendToFile(target.path, true, data);
    case PortTarget::Kind::Tcp:
      return sendToTcp(target.host, target.port, data);
    case PortTarget::Kind::Cups:
      return cupsRawJob(target.queue, title, data);
  }
  return SendResult::failed(SendResult::Stage::Open, QStringLiteral("unknown target"), EINVAL);
}

// ---- the spooler ----

namespace {

std::atomic<int> gSpoolerTimeoutMs{kTimeoutMs};

// Gives the current operation up when the spooler is silent for the timeout.
int giveUp(http_t*, void*) { return 0; }

// Create-Job on our connection. libcups' own cupsCreateJob looks the queue up
// first through the destination list (the default connection, printer
// discovery), unbounded by our timeout. 0 when the spooler refused.
int createJob(http_t* http, const QByteArray& queue, const QByteArray& title) {
  char uri[HTTP_MAX_URI];
  httpAssembleURIf(HTTP_URI_CODING_ALL, uri, sizeof uri, "ipp", nullptr, "localhost", ippPort(),
                   "/printers/%s", queue.constData());
  ipp_t* request = ippNewRequest(IPP_OP_CREATE_JOB);
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, uri);
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr, cupsUser());
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "job-name", nullptr, title.constData());
  cups_option_t* options = nullptr;
  const int numOptions = cupsAddOption("raw", "true", 0, &options);
  cupsEncodeOptions2(request, numOptions, options, IPP_TAG_JOB);
  cupsFreeOptions(numOptions, options);
  const QByteArray resource = "/printers/" + queue;
  ipp_t* response = cupsDoRequest(http, request, resource.constData());
  int job = 0;
  if (response && !ippError(int(::cupsLastError())))
    if (ipp_attribute_t* a = ippFindAttribute(response, "job-id", IPP_TAG_INTEGER)) job = ippGetInteger(a, 0);
  if (response) ippDelete(response);
  return job;
}

}  // namespace

void setSpoolerTimeout(int milliseconds) { gSpoolerTimeoutMs = milliseconds > 0 ? milliseconds : kTimeoutMs; }
int spoolerTimeout() { return gSpoolerTimeoutMs.load(); }

Spooler::Spooler() {
  const int timeout = spoolerTimeout();
  int cancel = 0;
  http_ = httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1, timeout, &cancel);
  if (!http_) {
    why_ = QStringLiteral("the print spooler cannot be reached: ") + cupsLastError();
    code_ = int(IPP_STATUS_ERROR_SERVICE_UNAVAILABLE);
    return;
  }
  httpSetTimeout(http_, timeout / 1000.0, giveUp, nullptr);
}

Spooler::~Spooler() {
  if (http_) httpClose(http_);
}

void Spooler::fail() {
  why_ = cupsLastError();
  const int status = int(::cupsLastError());
  code_ = ippError(status) ? status : int(IPP_STATUS_ERROR_INTERNAL);
  // A silent or broken spooler is not asked again on this connection.
  if (httpError(http_) != 0 || httpGetState(http_) == HTTP_STATE_ERROR) {
    httpClose(http_);
    http_ = nullptr;
  }
}

SendResult Spooler::failed(SendResult::Stage stage) { return SendResult::failed(stage, why_, code_); }

QStringList Spooler::printerNames() {
  QStringList names;
  if (!http_) return names;
  ipp_t* request = ippNewRequest(IPP_OP_CUPS_GET_PRINTERS);
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", nullptr, "printer-name");
  ipp_t* response = cupsDoRequest(http_, request, "/");
  if (!response || (ippError(int(::cupsLastError())) && ::cupsLastError() != IPP_STATUS_ERROR_NOT_FOUND)) {
    if (response) ippDelete(response);
    fail();
    return names;
  }
  for (ipp_attribute_t* a = ippFindAttribute(response, "printer-name", IPP_TAG_NAME); a;
       a = ippFindNextAttribute(response, "printer-name", IPP_TAG_NAME))
    names << QString::fromUtf8(ippGetString(a, 0, nullptr));
  ippDelete(response);
  return names;
}

QString Spooler::defaultPrinter() {
  const QStringList names = printerNames();
  if (!http_ || names.isEmpty()) return {};
  // The user's choice first, as the spooler's own tools take it, but only
  // a queue installed here.
  for (const char* variable : {"LPDEST", "PRINTER"}) {
    const QString chosen = qEnvironmentVariable(variable).section(QLatin1Char('/'), 0, 0);
    if (!chosen.isEmpty() && names.contains(chosen)) return chosen;
  }
  ipp_t* response = cupsDoRequest(http_, ippNewRequest(IPP_OP_CUPS_GET_DEFAULT), "/");
  if (!response) {
    fail();
    return {};
  }
  QString name;
  if (ipp_attribute_t* a = ippFindAttribute(response, "printer-name", IPP_TAG_NAME))
    name = QString::fromUtf8(ippGetString(a, 0, nullptr));
  ippDelete(response);
  return names.contains(name) ? name : QString();
}

std::optional<QString> Spooler::queue(const QString& queue, int* code) {
  const QString name = queue.isEmpty() ? defaultPrinter() : QString();
  const QStringList names = queue.isEmpty() || !http_ ? QStringList() : printerNames();
  if (!http_) {
    *code = code_;
    return std::nullopt;
  }
  if (queue.isEmpty()) {
    if (!name.isEmpty()) return name;
  } else {
    for (const QString& n : names)
      if (n.compare(queue, Qt::CaseInsensitive) == 0) return n;
  }
  *code = int(IPP_STATUS_ERROR_NOT_FOUND);
  return std::nullopt;
}

QString Spooler::firstPrinterContaining(const QString& part) {
  const QString wanted = part.toUpper();
  const QStringList names = printerNames();
  for (const QString& name : names)
    if (name.toUpper().contains(wanted)) return name;
  return {};
}

SendResult Spooler::rawJob(const QString& queue, const QString& title, const QByteArray& data) {
  if (!http_) return failed(SendResult::Stage::Open);
  const QString name = queue.isEmpty() ? defaultPrinter() : queue;
  if (!http_) return failed(SendResult::Stage::Open);
  if (name.isEmpty())
    return SendResult::failed(SendResult::Stage::Open, QStringLiteral("no default printer"),
                              int(IPP_STATUS_ERROR_NOT_FOUND));
  const QByteArray n = name.toUtf8();
  const QByteArray t = (title.isEmpty() ? QStringLiteral("raw job") : title).toUtf8();
  const int job = createJob(http_, n, t);
  if (job <= 0) {
    fail();
    return failed(SendResult::Stage::Open);
  }
  auto cancel = [&] {
    if (http_) cupsCancelJob2(http_, n.constData(), job, 0);
  };
  if (cupsStartDocument(http_, n.constData(), job, t.constData(), CUPS_FORMAT_RAW, 1) !=
      HTTP_STATUS_CONTINUE) {
    fail();
    cancel();
    return failed(SendResult::Stage::Open);
  }
  if (cupsWriteRequestData(http_, data.constData(), size_t(data.size())) != HTTP_STATUS_CONTINUE) {
    fail();
    const SendResult r = failed(SendResult::Stage::Write);
    if (http_) cupsFinishDocument(http_, n.constData());
    cancel();
    return r;
  }
  if (cupsFinishDocument(http_, n.constData()) != IPP_STATUS_OK) {
    fail();
    return failed(SendResult::Stage::Close);
  }
  return {};
}

QStringList cupsPrinterNames() { return Spooler().printerNames(); }
QString cupsDefaultPrinter() { return Spooler().defaultPrinter(); }
std::optional<QString> cupsQueue(const QString& queue, int* code) { return Spooler().queue(queue, code); }
QString cupsFirstPrinterContaining(const QString& part) { return Spooler().firstPrinterContaining(part); }
SendResult cupsRawJob(const QString& queue, const QString& title, const QByteArray& data) {
  return Spooler().rawJob(queue, title, data);
}

}  // namespace printing
