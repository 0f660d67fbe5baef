/*
 * Checks how Windows-style paths map into the station folder, where the station, program and
 * temporary folders come from, and how the computer name and environment variables are read. The
 * tests steer the code through environment variables and throwaway folders, then inspect the
 * returned path or the mode and owner on disk. The private-folder tests call the detail function
 * directly, so its base can be a temporary folder instead of /tmp.
 */
#include "system/paths.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "paths_detail.h"
#include "testsupport/env_guard.h"
#include "system/environment.h"

namespace {

// lstat measures a link itself rather than its target, unless the path ends in a slash. The mask
// drops the file type bits and keeps the permissions, so results compare with values such as 0700.
mode_t modeOf(const QString& path) {
  struct stat st {};
  EXPECT_EQ(lstat(QFile::encodeName(path).constData(), &st), 0) << path.toStdString();
  return st.st_mode & 07777;
}

uid_t ownerOf(const QString& path) {
  struct stat st {};
  lstat(QFile::encodeName(path).constData(), &st);
  return st.st_uid;
}

// Opening a file does not create its folders, so mkpath comes first. A failed ASSERT leaves this
// helper but not the calling test.
void touch(const QString& path) {
  QDir().mkpath(QFileInfo(path).path());
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
}

class LocalPath : public testing::Test {
 protected:
  // The order of these members matters: station is built from dir, and env from station, and
  // members are initialised in the order they are declared.
  QTemporaryDir dir;
  QString station = dir.path() + "/station";
  EnvGuard env{"KOVAR_STATION_DIR", station.toLocal8Bit()};
};

// The station folder is empty here, so nothing on disk can change the spelling: the drive letter
// becomes an upper-case folder and the rest stays as written.
TEST_F(LocalPath, MapsDrivePathsAndWorkingFolderFiles) {
  // A ".." is refused even where the result would stay inside: "C:\\Work\\.." would only lead back
  // to /C. Paths with no drive but a leading slash, and a drive without a slash after it, are
  // refused too.
  struct {
    const char* windows;
    const char* local;  // under the station folder; nullptr = refused
  } cases[] = {
      {"C:\\Work\\Ok.wav", "/C/Work/Ok.wav"},
      {"c:\\work\\erro.wav", "/C/work/erro.wav"},  // nothing there: as written
      {"C:/Work//Ok.wav", "/C/Work/Ok.wav"},
      {"D:\\", "/D"},
      {".\\PORT.INI", "/PORT.INI"},
      {".\\PORTIMPRESSORA.INI", "/PORTIMPRESSORA.INI"},
      {"PORT.INI", "/PORT.INI"},
      {"sub\\.\\a b.txt", "/sub/a b.txt"},
      {"", nullptr},
      {"..\\PORT.INI", nullptr},
      {".\\..\\x", nullptr},
      {"C:\\Work\\..\\..\\etc\\passwd", nullptr},
      {"C:\\Work\\..", nullptr},
      {"\\\\server\\share\\x", nullptr},
      {"\\Work\\x", nullptr},
      {"/etc/passwd", nullptr},
      {"C:x.wav", nullptr},
      {"C:\\a\\b:stream", nullptr},
      {"1:\\x", nullptr},
  };
  for (const auto& c : cases) {
    const QString expected = c.local ? station + QString::fromUtf8(c.local) : QString();
    EXPECT_EQ(sys::localPath(QString::fromUtf8(c.windows)).toStdString(), expected.toStdString()) << c.windows;
  }
  // Kept out of the table because a const char* would end at the zero character and the test would
  // see just "a".
  EXPECT_EQ(sys::localPath(QStringLiteral("a") + QChar(0) + QStringLiteral("b")), QString());
}

// On a case-sensitive disk the mapping has to look for the existing spelling, folder by folder:
// "work" finds "Work", while "new\\x.txt", which matches nothing, is appended as given.
TEST_F(LocalPath, FindsExistingFilesIgnoringCase) {
  touch(station + "/C/Work/Erro.wav");
  touch(station + "/C/Work/Ok.wav");
  touch(station + "/PORT.INI");
  EXPECT_EQ(sys::localPath("c:\\work\\erro.wav"), station + "/C/Work/Erro.wav");
  EXPECT_EQ(sys::localPath("C:\\Work\\Erro.wav"), station + "/C/Work/Erro.wav");
  EXPECT_EQ(sys::localPath("c:\\WORK\\OK.WAV"), station + "/C/Work/Ok.wav");
  EXPECT_EQ(sys::localPath(".\\port.ini"), station + "/PORT.INI");
  // a new file in an existing folder keeps the folder's own spelling
  EXPECT_EQ(sys::localPath("c:\\work\\new\\x.txt"), station + "/C/Work/new/x.txt");
}

TEST(StationFolder, FromTheEnvironmentOrHome) {
  {
    // The trailing slash is dropped, so callers can append "/name" without doubling it.
    EnvGuard env("KOVAR_STATION_DIR", QByteArray("/srv/station/"));
    EXPECT_EQ(sys::stationFolder(), "/srv/station");
  }
  EnvGuard env("KOVAR_STATION_DIR", std::nullopt);
  EXPECT_EQ(sys::stationFolder(), QDir::homePath() + "/.kovar/station");
}

TEST(ExecutableFolder, FromTheEnvironmentOrTheProgramsFolder) {
  {
    EnvGuard env("KOVAR_EXE_DIR", QByteArray("/srv/host/"));
    EXPECT_EQ(sys::executableFolder(), "/srv/host");
  }
  EnvGuard env("KOVAR_EXE_DIR", std::nullopt);
  EXPECT_EQ(sys::executableFolder(), QCoreApplication::applicationDirPath());
}

// Unlike the station folder, this one is returned with a single trailing slash, whether or not
// TMPDIR had one.
TEST(TemporaryFolder, TmpdirWhenItIsAFolder) {
  QTemporaryDir dir;
  {
    EnvGuard env("TMPDIR", dir.path().toLocal8Bit());
    EXPECT_EQ(sys::temporaryFolder(), dir.path() + "/");
  }
  {
    EnvGuard env("TMPDIR", (dir.path() + "/").toLocal8Bit());
    EXPECT_EQ(sys::temporaryFolder(), dir.path() + "/");
  }
  // This fallback lies in the real /tmp, so it may already exist from an earlier run; the user id
  // in the name keeps users apart.
  const QString own = QStringLiteral("/tmp/kovar-%1/").arg(geteuid());
  for (const char* unusable : {"", "relative/tmp", "/no/such/folder"}) {
    EnvGuard env("TMPDIR", QByteArray(unusable));
    EXPECT_EQ(sys::temporaryFolder(), own) << unusable;
  }
  EnvGuard env("TMPDIR", std::nullopt);
  EXPECT_EQ(sys::temporaryFolder(), own);
  EXPECT_EQ(modeOf(own), 0700u);
  EXPECT_EQ(ownerOf(own), geteuid());
}

class PrivateFolder : public testing::Test {
 protected:
  QTemporaryDir base;
  // The name must match the one privateFolderUnder() builds, since the tests prepare a folder,
  // link or file at this place before calling it.
  QString path = base.path() + QStringLiteral("/kovar-%1").arg(geteuid());
};

TEST_F(PrivateFolder, CreatedForTheUserOnly) {
  EXPECT_EQ(sys::detail::privateFolderUnder(base.path()), path + "/");
  EXPECT_EQ(modeOf(path), 0700u);
  EXPECT_EQ(ownerOf(path), geteuid());
  EXPECT_EQ(sys::detail::privateFolderUnder(base.path()), path + "/");  // again: reused
}

TEST_F(PrivateFolder, OwnFolderWithWiderRightsIsNarrowed) {
  ASSERT_TRUE(QDir().mkdir(path));
  // mkdir is subject to the umask, so the wide rights are set explicitly; otherwise there might be
  // nothing to narrow.
  chmod(QFile::encodeName(path).constData(), 0777);
  EXPECT_EQ(sys::detail::privateFolderUnder(base.path()), path + "/");
  EXPECT_EQ(modeOf(path), 0700u);
}

TEST_F(PrivateFolder, LinkOrFileIsRefused) {
  QTemporaryDir elsewhere;
  // The link's target is a usable folder of the same user, so the refusal can come only from its
  // being a link. Removing it below deletes the link, not the target.
  ASSERT_TRUE(QFile::link(elsewhere.path(), path));
  EXPECT_EQ(sys::detail::privateFolderUnder(base.path()), QString());
  ASSERT_TRUE(QFile::remove(path));
  touch(path);
  EXPECT_EQ(sys::detail::privateFolderUnder(base.path()), QString());
}

TEST_F(PrivateFolder, SomeoneElsesFolderIsRefused) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to give a folder to another user";
  ASSERT_TRUE(QDir().mkdir(path));
  ASSERT_EQ(chown(QFile::encodeName(path).constData(), 65534, 65534), 0);
  // With the mode already 0700, the owner is the one thing left to refuse.
  chmod(QFile::encodeName(path).constData(), 0700);
  EXPECT_EQ(sys::detail::privateFolderUnder(base.path()), QString());
  EXPECT_EQ(ownerOf(path), 65534u);  // left as it was
}

TEST(Environment, ComputerNameAndVariables) {
  const QString name = sys::computerName();
  EXPECT_FALSE(name.isEmpty());
  // Together with the prefix check below, this allows a shortened host name: for "balcao.rede" the
  // longest accepted answer is "balcao".
  EXPECT_LE(name.size(), 15);
  EXPECT_FALSE(name.contains('.'));
  char host[256] = {};
  // One byte less than the zeroed buffer is offered, so the name stays terminated even when it is
  // cut.
  gethostname(host, sizeof host - 1);
  EXPECT_TRUE(QString::fromLocal8Bit(host).startsWith(name));

  EnvGuard set("KOVAR_TEST_VALUE", QByteArray("Esta\xc3\xa7\xc3\xa3o 1 "));
  // The trailing blank must survive; values are not trimmed.
  EXPECT_EQ(sys::environmentVariable("KOVAR_TEST_VALUE"), QString::fromUtf8("Estação 1 "));
  EnvGuard unset("KOVAR_TEST_UNSET", std::nullopt);
  EXPECT_EQ(sys::environmentVariable("KOVAR_TEST_UNSET"), QString());
  EXPECT_EQ(sys::environmentVariable(""), QString());
  // An equals sign cannot be part of a variable's name, so the answer is empty, as for an unset
  // variable.
  EXPECT_EQ(sys::environmentVariable("A=B"), QString());
}

}  // namespace
