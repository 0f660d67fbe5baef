/*
 * Checks that processes are found and ended by executable name, within the user's own session. The
 * fixture copies sleep under a unique name and starts it as child processes, some moved to another
 * session or user, and the tests compare their ids with what the functions list or end. Children
 * still running are killed after each test.
 */
#include "system/processes.h"

#include <grp.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <memory>

namespace {

bool contains(const std::vector<pid_t>& v, qint64 pid) { return std::find(v.begin(), v.end(), pid_t(pid)) != v.end(); }

// A copy of sleep under a name of its own, so only our children carry it.
class Processes : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    // QTemporaryDir gives access to its owner alone, but the child that switches user must still
    // reach and run the copy.
    QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadOther |
                                          QFile::ExeOther | QFile::ReadGroup | QFile::ExeGroup);
    // The process id keeps parallel runs of this test from seeing each other's children.
    name = QStringLiteral("KovarSleep%1").arg(getpid());
    exe = dir.path() + "/" + name;
    ASSERT_TRUE(QFile::copy("/bin/sleep", exe));
    QFile::setPermissions(exe, QFile::ReadOwner | QFile::ExeOwner | QFile::ReadOther | QFile::ExeOther);
  }
  void TearDown() override {
    for (auto& p : children) {
      if (p->state() != QProcess::NotRunning) {
        p->kill();
        p->waitForFinished(30000);
      }
    }
  }
  // The fixture keeps ownership; the returned pointer stays valid as the vector grows because the
  // QProcess itself does not move. inChild runs in the child before sleep replaces it.
  QProcess* start(std::function<void()> inChild = {}) {
    children.push_back(std::make_unique<QProcess>());
    QProcess* p = children.back().get();
    if (inChild) p->setChildProcessModifier(inChild);
    p->start(exe, {"300"});
    // Until sleep has been executed, the child does not yet carry the name searched for.
    EXPECT_TRUE(p->waitForStarted(30000));
    return p;
  }
  QTemporaryDir dir;
  QString name, exe;
  std::vector<std::unique_ptr<QProcess>> children;
};

TEST_F(Processes, ListsOwnChildrenByNameIgnoringCase) {
  QProcess* a = start();
  QProcess* b = start();
  const auto byName = sys::processesNamed(name.toUpper());
  EXPECT_EQ(byName.size(), 2u);
  EXPECT_TRUE(contains(byName, a->processId()));
  EXPECT_TRUE(contains(byName, b->processId()));
  EXPECT_TRUE(std::is_sorted(byName.begin(), byName.end()));
  EXPECT_EQ(sys::processesNamed(exe), byName);  // the full path names them too
  // A name one character short must not match, so prefixes do not count.
  EXPECT_TRUE(sys::processesNamed(name.left(name.size() - 1)).empty());
  EXPECT_TRUE(sys::processesNamed(QString()).empty());
}

TEST_F(Processes, FindsItself) {
  EXPECT_EQ(sys::currentExecutableName(), "platform_processes_test");
  // Expects exactly one entry, so a second copy of this test running in the same session would
  // make it fail.
  EXPECT_EQ(sys::processesNamed("PLATFORM_PROCESSES_TEST"), std::vector<pid_t>{getpid()});
}

TEST_F(Processes, OtherSessionsAndUsersAreLeftAlone) {
  QProcess* mine = start();
  QProcess* otherSession = start([] { setsid(); });
  QProcess* otherUser = nullptr;
  if (geteuid() == 0) {
    otherUser = start([] {
      // Groups and group id go first, because after setuid the right to change them is gone. On
      // failure the child exits rather than run sleep as root.
      if (setgroups(0, nullptr) != 0 || setgid(65534) != 0 || setuid(65534) != 0) _exit(127);
    });
  }
  const auto listed = sys::processesNamed(name);
  EXPECT_TRUE(contains(listed, mine->processId()));
  EXPECT_FALSE(contains(listed, otherSession->processId()));
  if (otherUser) {
    EXPECT_FALSE(contains(listed, otherUser->processId()));
  }

  EXPECT_TRUE(sys::terminateProcesses(name));
  ASSERT_TRUE(mine->waitForFinished(30000));
  // CrashExit means a signal ended it, not the end of its 300 seconds.
  EXPECT_EQ(mine->exitStatus(), QProcess::CrashExit);
  EXPECT_EQ(otherSession->state(), QProcess::Running);
  if (otherUser) {
    EXPECT_EQ(otherUser->state(), QProcess::Running);
  }
  // The child in the other session still has this name, yet the answer is false, so it does not
  // count as a match.
  EXPECT_FALSE(sys::terminateProcesses(name));  // none left to end
}

}  // namespace
