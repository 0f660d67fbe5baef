/*
 * Works out the station's folders and maps Windows paths into them. An environment variable goes
 * before the built-in place for each folder; the temporary folder falls back to a private one
 * under /tmp, which is created and checked here. localPath first splits and checks the whole path,
 * then walks it from the station folder down, matching each component to an existing entry where
 * it can.
 */
#include "system/paths.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include "paths_detail.h"
#include "system/environment.h"

namespace sys {

namespace detail {

QString privateFolderUnder(const QString& base) {
  const QString path = QDir::cleanPath(base) + QStringLiteral("/kovar-") + QString::number(geteuid());
  const QByteArray native = QFile::encodeName(path);
  // An existing entry is no failure yet; the checks on the opened folder decide whether it can be
  // used.
  if (mkdir(native.constData(), 0700) != 0 && errno != EEXIST) return QString();
  // Checked on the opened folder itself, so a link swapped in cannot pass.
  const int fd = open(native.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return QString();
  struct stat st {};
  bool ok = fstat(fd, &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == geteuid();
  // 077 covers the rights of group and others: 0755 leaves 055, so the folder is narrowed to 0700,
  // and a failure to do so refuses it.
  if (ok && (st.st_mode & 077) != 0) ok = fchmod(fd, 0700) == 0;
  close(fd);
  return ok ? path + QLatin1Char('/') : QString();
}

}  // namespace detail

QString temporaryFolder() {
  const QString tmp = environmentVariable(QStringLiteral("TMPDIR"));
  if (!tmp.isEmpty() && QDir::isAbsolutePath(tmp) && QFileInfo(tmp).isDir()) {
    const QString clean = QDir::cleanPath(tmp);
    // cleanPath drops a trailing "/" except for the root itself, which must not get a second one.
    return clean.endsWith(QLatin1Char('/')) ? clean : clean + QLatin1Char('/');
  }
  return detail::privateFolderUnder(QStringLiteral("/tmp"));
}

QString stationFolder() {
  const QString dir = environmentVariable(QStringLiteral("KOVAR_STATION_DIR"));
  // A relative value counts from the current folder, so the result changes if the program changes
  // folder between calls.
  if (!dir.isEmpty()) return QDir::cleanPath(QDir::isAbsolutePath(dir) ? dir : QDir::current().absoluteFilePath(dir));
  return QDir::homePath() + QStringLiteral("/.kovar/station");
}

QString executableFolder() {
  const QString dir = environmentVariable(QStringLiteral("KOVAR_EXE_DIR"));
  if (!dir.isEmpty()) return QDir::cleanPath(QDir::isAbsolutePath(dir) ? dir : QDir::current().absoluteFilePath(dir));
  return QCoreApplication::applicationDirPath();
}

namespace {

// The entry of `folder` named `name`: as written when it exists, else the
// first existing one equal to it ignoring case, else as written.
QString findEntry(const QString& folder, const QString& name) {
  // The exact name goes first, so of two entries that differ only in case the one written is
  // found.
  if (QFileInfo::exists(folder + QLatin1Char('/') + name)) return name;
  const QStringList entries = QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                                                     QDir::Name);
  for (const QString& e : entries)
    if (e.compare(name, Qt::CaseInsensitive) == 0) return e;
  return name;
}

}  // namespace

QString localPath(const QString& windowsPath) {
  QString p = windowsPath;
  p.replace(QLatin1Char('\\'), QLatin1Char('/'));
  // Tested after the separators are unified, so UNC and rooted paths both show up as a leading
  // "/".
  if (p.isEmpty() || p.contains(QChar(0)) || p.startsWith(QLatin1Char('/'))) return QString();
  QStringList parts;
  if (p.size() >= 2 && p[1] == u':') {
    const QChar drive = p[0].toUpper();
    // "C:" alone passes and gives the drive's folder; "C:x" fails on its third character.
    if (drive < u'A' || drive > u'Z' || (p.size() > 2 && p[2] != u'/')) return QString();
    parts << QString(drive);
    p = p.mid(2);
  }
  for (const QString& part : p.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
    if (part == QLatin1String("..") || part.contains(QLatin1Char(':'))) return QString();
    if (part != QLatin1String(".")) parts << part;
  }
  QString path = stationFolder();
  bool resolving = true;  // matching ignoring case until a component names nothing
  for (const QString& part : parts) {
    const QString entry = resolving ? findEntry(path, part) : part;
    // Below a component that does not exist there is nothing to match, so the remaining ones are
    // appended as written without listing folders.
    resolving = resolving && QFileInfo::exists(path + QLatin1Char('/') + entry);
    path += QLatin1Char('/') + entry;
  }
  return path;
}

}  // namespace sys
