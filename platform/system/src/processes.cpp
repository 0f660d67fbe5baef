#include "system/processes.h"

#include <signal.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>

namespace sys {
namespace {

QString procPath(pid_t pid, const char* entry) {
  return QStringLiteral("/proc/%1/%2").arg(pid).arg(QLatin1String(entry));
}

// The executable's path; empty when it cannot be read.
QString executableOf(pid_t pid) {
  QString exe = QFile::symLinkTarget(procPath(pid, "exe"));
  if (exe.endsWith(QLatin1String(" (deleted)"))) exe.chop(10);
  return exe;
}

// Real and effective user both ours: a process that merely started as us and
// changed user does not count.
bool ownedByUs(pid_t pid) {
  QFile f(procPath(pid, "status"));
  if (!f.open(QIODevice::ReadOnly)) return false;
  for (const QByteArray& line : f.readAll().split('\n')) {
    if (!line.startsWith("Uid:")) continue;
    const QList<QByteArray> ids = line.mid(4).simplified().split(' ');
    const QByteArray me = QByteArray::number(getuid());
    return ids.size() >= 2 && ids[0] == me && ids[1] == me;
  }
  return false;
}

bool matches(pid_t pid, const QString& name) {
  if (!ownedByUs(pid) || getsid(pid) != getsid(0)) return false;
  const QString exe = executableOf(pid);
  if (exe.isEmpty()) return false;
  return QFileInfo(exe).fileName().compare(name, Qt::CaseInsensitive) == 0 ||
         exe.compare(name, Qt::CaseInsensitive) == 0;
}

// Signals through a process descriptor taken before the last check, so a pid
// reused in between is never signalled.
bool terminate(pid_t pid, const QString& name) {
#ifdef SYS_pidfd_open
  const int fd = int(syscall(SYS_pidfd_open, pid, 0));
  if (fd >= 0) {
    const bool ok = matches(pid, name) && syscall(SYS_pidfd_send_signal, fd, SIGTERM, nullptr, 0) == 0;
    close(fd);
    return ok;
  }
  if (errno != ENOSYS) return false;
#endif
  return matches(pid, name) && kill(pid, SIGTERM) == 0;
}

}  // namespace

QString currentExecutableName() { return QFileInfo(executableOf(getpid())).fileName(); }

std::vector<pid_t> processesNamed(const QString& name) {
  std::vector<pid_t> out;
  if (name.isEmpty()) return out;
  for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
    bool numeric = false;
    const pid_t pid = pid_t(entry.toInt(&numeric));
    if (numeric && pid > 0 && matches(pid, name)) out.push_back(pid);
  }
  std::sort(out.begin(), out.end());
  return out;
}

bool terminateProcesses(const QString& name) {
  std::vector<pid_t> pids = processesNamed(name);
  const auto self = std::find(pids.begin(), pids.end(), getpid());
  if (self != pids.end()) std::rotate(self, self + 1, pids.end());  // this process last
  bool last = false;
  for (const pid_t pid : pids) last = terminate(pid, name);
  return last;
}

}  // namespace sys
