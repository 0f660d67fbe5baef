/*
 * Provides two print servers for CUPS clients to be pointed at. PrivateCups runs a cupsd of its
 * own below a temporary folder and manages its queues with IPP requests over a Unix socket; when
 * it cannot start, it keeps the reason instead of throwing. MuteSpooler only listens on a loopback
 * port and never answers. Both replace CUPS_SERVER for the whole process and put the former value
 * back when destroyed, so when two are alive the later one must go first.
 */
#include "privatecups.h"

#include <arpa/inet.h>
#include <cups/cups.h>
#include <errno.h>
#include <netinet/in.h>
#include <signal.h>
#include <string.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QThread>
#include <chrono>
#include <stdexcept>
#include <string>
#include <thread>

namespace printersink {
namespace {

const char* kCupsd = "/usr/sbin/cupsd";
const char* kServerBin = "/usr/lib/cups";

// The socket:// backend of this spooler. Debian ships it only in the full
// cups package (with its filters and Ghostscript); a raw queue needs no more
// than this: connect, send the job, close. Runs as lp, never as root.
const char* kSocketBackend = R"(#!/bin/bash
if [ $# -eq 0 ]; then
  echo 'network socket "Unknown" "Raw TCP socket"'
  exit 0
fi
[ $# -ge 5 ] || { echo "Usage: socket job-id user title copies options [file]" >&2; exit 1; }
where=${DEVICE_URI#socket://}
where=${where%%[/?]*}
host=${where%:*}
port=${where##*:}
[ "$host" != "$where" ] || port=9100
[[ $port =~ ^[0-9]+$ ]] || { echo "ERROR: bad device URI $DEVICE_URI" >&2; exit 1; }
exec 3<>"/dev/tcp/$host/$port" || { echo "ERROR: cannot connect to $host:$port" >&2; exit 1; }
if [ $# -ge 6 ]; then cat -- "$6" >&3; else cat >&3; fi || { echo "ERROR: sending to $host:$port failed" >&2; exit 1; }
exec 3>&-
exit 0
)";

bool writeText(const QString& path, const QString& text) {
  QFile f(path);
  if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
  // An empty text writes 0 bytes and still succeeds; only a negative count is an error.
  return f.write(text.toUtf8()) >= 0;
}

// The spooler's program folder: the system's programs, linked, and a backend
// folder that also holds the socket backend above.
bool makeServerBin(const QString& bin) {
  const QDir system(QString::fromLatin1(kServerBin));
  if (!QDir().mkpath(bin + "/backend")) return false;
  // QFile::link fails when the name already exists, so bin has to be a fresh folder.
  for (const QString& sub : system.entryList(QDir::Dirs | QDir::NoDotAndDotDot))
    if (sub != QLatin1String("backend") && !QFile::link(system.filePath(sub), bin + u'/' + sub)) return false;
  // The system's socket backend is left out of the links: writing the script below would otherwise
  // go through the link and overwrite the installed program.
  const QDir backends(system.filePath("backend"));
  for (const QString& b : backends.entryList(QDir::Files | QDir::NoDotAndDotDot))
    if (b != QLatin1String("socket") && !QFile::link(backends.filePath(b), bin + "/backend/" + b))
      return false;
  const QString socket = bin + "/backend/socket";
  if (!writeText(socket, QString::fromLatin1(kSocketBackend))) return false;
  // cupsd runs only programs that root owns and nobody else may change.
  for (const QString& path : {bin, bin + "/backend"})
    if (::chmod(path.toLocal8Bit().constData(), 0755) != 0) return false;
  // Sets the mode whatever the umask. cupsd runs a backend as root when only root has access to
  // it, so the rights for others are also what makes this one run as lp.
  return ::chmod(socket.toLocal8Bit().constData(), 0755) == 0;
}

// A host that is a path makes libcups use the Unix socket, and port 0 plays no part. Gives null
// when no connection comes within 10 seconds; otherwise the caller closes it.
http_t* connectTo(const QString& socket) {
  return httpConnect2(socket.toUtf8().constData(), 0, nullptr, AF_LOCAL, HTTP_ENCRYPTION_NEVER, 1, 10000,
                      nullptr);
}

// Sends one request about one queue on a connection of its own. why is written only on failure,
// and deviceUri is read only when a queue is added.
bool adminRequest(const QString& socket, ipp_op_t op, const QString& name, const QString& deviceUri,
                  QString* why) {
  http_t* http = connectTo(socket);
  if (!http) {
    *why = QStringLiteral("cannot connect to the private cupsd");
    return false;
  }
  // The name is encoded into the path, so a queue called "A B" becomes /printers/A%20B.
  char uri[HTTP_MAX_URI];
  httpAssembleURIf(HTTP_URI_CODING_ALL, uri, sizeof uri, "ipp", nullptr, "localhost", 0, "/printers/%s",
                   name.toUtf8().constData());
  ipp_t* req = ippNewRequest(op);
  ippAddString(req, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, uri);
  ippAddString(req, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr, cupsUser());
  // A new CUPS queue starts out stopped and refusing jobs, so adding one also opens it and sets it
  // idle.
  if (op == IPP_OP_CUPS_ADD_MODIFY_PRINTER) {
    ippAddString(req, IPP_TAG_PRINTER, IPP_TAG_URI, "device-uri", nullptr, deviceUri.toUtf8().constData());
    ippAddBoolean(req, IPP_TAG_PRINTER, "printer-is-accepting-jobs", 1);
    ippAddInteger(req, IPP_TAG_PRINTER, IPP_TAG_ENUM, "printer-state", IPP_PSTATE_IDLE);
  }
  // cupsDoRequest frees the request itself, so only the response is left to delete, and ippDelete
  // takes a null one.
  ippDelete(cupsDoRequest(http, req, "/admin/"));
  // The successful IPP codes come first, up to this one; anything above it is an error.
  const bool ok = cupsLastError() <= IPP_STATUS_OK_CONFLICTING;
  if (!ok) *why = QString::fromUtf8(cupsLastErrorString());
  httpClose(http);
  return ok;
}

}  // namespace

// start() can give up while cupsd is still running, when the socket never answers. The child is
// then stopped and reaped, and pid_ goes back to -1 so that the destructor leaves the environment
// alone.
PrivateCups::PrivateCups() {
  if (!start() && pid_ > 0) {
    ::kill(pid_, SIGTERM);
    ::waitpid(pid_, nullptr, 0);
    pid_ = -1;
  }
}

// Each return of false sets reason_ first. CUPS_SERVER changes only at the very end, so a failed
// start has nothing to restore there.
bool PrivateCups::start() {
  if (::access(kCupsd, X_OK) != 0) {
    reason_ = QStringLiteral("cupsd is not installed (Debian package cups-daemon)");
    return false;
  }
  if (::geteuid() != 0) {
    reason_ = QStringLiteral("a private cupsd needs root here (its backends run as the lp user)");
    return false;
  }
  if (!dir_.isValid()) {
    reason_ = QStringLiteral("no temporary folder");
    return false;
  }
  const QString base = dir_.path();
  // The backends run as lp and read the spool files below this folder.
  ::chmod(base.toLocal8Bit().constData(), 0755);
  // spool/tmp is opened to all users just below, because root creates it and processes running as
  // lp need to write there.
  for (const char* sub : {"etc", "spool", "spool/tmp", "cache", "state", "log"}) QDir(base).mkpath(sub);
  ::chmod((base + "/spool/tmp").toLocal8Bit().constData(), 01777);
  socket_ = base + "/cups.sock";
  if (!makeServerBin(base + "/bin")) {
    reason_ = QStringLiteral("cannot set up the spooler's program folder");
    return false;
  }
  const QString files =
      QStringLiteral(
          "ServerRoot %1/etc\nRequestRoot %1/spool\nTempDir %1/spool/tmp\nCacheDir %1/cache\n"
          "StateDir %1/state\nErrorLog %1/log/error_log\nAccessLog %1/log/access_log\n"
          "PageLog %1/log/page_log\nServerBin %1/bin\nDataDir /usr/share/cups\n"
          "User lp\nGroup lp\nSystemGroup root\nFileDevice No\nPrintcap %1/state/printcap\n")
          .arg(base);
  // The socket is the only Listen entry, so this server does not compete with a system cupsd for
  // its port. With abort-job a failed job is dropped and the queue goes on, where the CUPS default
  // would stop the queue.
  const QString conf = QStringLiteral(
                           "Listen %1\nLogLevel warn\nBrowsing No\nBrowseLocalProtocols none\n"
                           "DefaultAuthType None\nWebInterface No\nJobRetryLimit 0\nErrorPolicy abort-job\n"
                           "<Location />\n  Order allow,deny\n  Allow all\n</Location>\n"
                           "<Policy default>\n  <Limit All>\n    Order deny,allow\n  </Limit>\n</Policy>\n")
                           .arg(socket_);
  if (!writeText(base + "/etc/cups-files.conf", files) || !writeText(base + "/etc/cupsd.conf", conf)) {
    reason_ = QStringLiteral("cannot write the cupsd configuration");
    return false;
  }
  // Both paths are converted before the fork: in a process with threads, the child should not
  // allocate memory before exec.
  const QByteArray c = (base + "/etc/cupsd.conf").toLocal8Bit();
  const QByteArray s = (base + "/etc/cups-files.conf").toLocal8Bit();
  // With -f cupsd stays in the foreground, so pid_ is the server itself and can be signalled and
  // reaped. If exec fails, _exit leaves without running the parent's exit handlers, and the loop
  // below sees the child end.
  pid_ = ::fork();
  if (pid_ == 0) {
    ::execl(kCupsd, kCupsd, "-f", "-c", c.constData(), "-s", s.constData(), static_cast<char*>(nullptr));
    ::_exit(127);
  }
  if (pid_ < 0) {
    reason_ = QStringLiteral("cannot start cupsd");
    return false;
  }
  for (int i = 0; i < 300; ++i) {  // up to 30 s for the socket to answer
    int status = 0;
    // WNOHANG gives 0 while the child runs. A match means it has been reaped, so pid_ is cleared:
    // the number may soon belong to another process.
    if (::waitpid(pid_, &status, WNOHANG) == pid_) {
      pid_ = -1;
      QFile log(base + "/log/error_log");
      reason_ = QStringLiteral("cupsd stopped at start-up");
      if (log.open(QIODevice::ReadOnly))
        reason_ += QStringLiteral(": ") + QString::fromUtf8(log.readAll()).trimmed();
      return false;
    }
    // A connection that succeeds is the sign of readiness.
    if (http_t* http = connectTo(socket_)) {
      httpClose(http);
      // qgetenv gives an empty value both for an unset variable and for an empty one, so this flag
      // tells the destructor whether to restore or to unset.
      hadServer_ = qEnvironmentVariableIsSet("CUPS_SERVER");
      oldServer_ = qgetenv("CUPS_SERVER");
      qputenv("CUPS_SERVER", socket_.toLocal8Bit());
      // libcups keeps this setting per thread; the variable above serves child processes and
      // threads that have not set a server.
      cupsSetServer(socket_.toLocal8Bit().constData());
      return true;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  reason_ = QStringLiteral("the private cupsd did not answer on its socket");
  return false;
}

PrivateCups::~PrivateCups() {
  // A positive pid_ here means start() succeeded and changed the environment. The wait lets cupsd
  // finish before dir_ is destroyed.
  if (pid_ > 0) {
    ::kill(pid_, SIGTERM);
    ::waitpid(pid_, nullptr, 0);
    if (hadServer_)
      qputenv("CUPS_SERVER", oldServer_);
    else
      qunsetenv("CUPS_SERVER");
    cupsSetServer(nullptr);
  }
}

// The operation adds or modifies, so a name already in use gets the new device URI instead of an
// error.
bool PrivateCups::addRawQueue(const QString& name, const QString& deviceUri, QString* why) {
  return adminRequest(socket_, IPP_OP_CUPS_ADD_MODIFY_PRINTER, name, deviceUri, why);
}

bool PrivateCups::setDefault(const QString& name, QString* why) {
  return adminRequest(socket_, IPP_OP_CUPS_SET_DEFAULT, name, {}, why);
}

bool PrivateCups::rejectJobs(const QString& name, QString* why) {
  return adminRequest(socket_, IPP_OP_CUPS_REJECT_JOBS, name, {}, why);
}

// Port 0 lets the system pick a free port. Nothing ever calls accept, yet the kernel completes
// connections up to the backlog, so a client connects and then waits for an answer that doesn't
// come.
MuteSpooler::MuteSpooler() {
  fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof addr;
  if (fd_ < 0 || ::bind(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
      ::listen(fd_, 16) != 0 || ::getsockname(fd_, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
    const std::string why = strerror(errno);
    // The destructor does not run when a constructor throws, so the socket is closed by hand. The
    // environment is still untouched here.
    if (fd_ >= 0) ::close(fd_);
    throw std::runtime_error("mute spooler: cannot listen: " + why);
  }
  hadServer_ = qEnvironmentVariableIsSet("CUPS_SERVER");
  oldServer_ = qgetenv("CUPS_SERVER");
  qputenv("CUPS_SERVER", "127.0.0.1:" + QByteArray::number(ntohs(addr.sin_port)));
}

MuteSpooler::~MuteSpooler() {
  if (hadServer_)
    qputenv("CUPS_SERVER", oldServer_);
  else
    qunsetenv("CUPS_SERVER");
  ::close(fd_);
}

}  // namespace printersink
