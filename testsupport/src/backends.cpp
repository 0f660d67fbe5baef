/*
 * Finds server sessions by what pg_stat_activity shows of them, and makes the cluster's commits
 * wait for a synchronous standby or stop waiting. The lookups build a query and share one polling
 * loop, which hands back a pid as text. The standby switch changes server-wide settings, reloads
 * them and proves the change with a commit of its own; a small thread holder runs the switch back
 * at a set moment.
 */
#include "testsupport/backends.h"

#include <chrono>
#include <thread>

#include "testsupport/testdb.h"

namespace testsupport {

namespace {

// The first pid a query of the server's list finds, looked for again (each
// look a fresh reading) for up to waitMs; empty when none showed.
QString firstPid(db::Query& q, int waitMs) {
  // The deadline is checked after a look, so a waitMs of 0 still looks once.
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
  for (;;) {
    q.Open();
    if (!q.Eof()) return q.Fields(0).AsString();
    q.Close();
    if (std::chrono::steady_clock::now() >= until) return {};
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
}

}  // namespace

QString backendAtWork(db::Database& d, const QString& role, const QString& pattern, int waitMs) {
  db::Query q(d);
  q.setSQL(
      QStringLiteral("SELECT pid FROM pg_stat_activity WHERE usename = :role AND state = 'active'"
                     " AND query LIKE :pattern AND pid <> pg_backend_pid()"));
  q.ParamByName(QStringLiteral("role")).setAsString(role);
  q.ParamByName(QStringLiteral("pattern")).setAsString(pattern);
  return firstPid(q, waitMs);
}

// The pid comes as text, as the lookups return it, hence the cast.
bool backendListed(db::Database& d, const QString& pid) {
  db::Query q(d);
  q.setSQL(QStringLiteral("SELECT 1 FROM pg_stat_activity WHERE pid = CAST(:pid AS int)"));
  q.ParamByName(QStringLiteral("pid")).setAsString(pid);
  q.Open();
  return !q.Eof();
}

// A session in SyncRep has committed locally and waits only for the standby's confirmation.
QString backendWaitingForStandby(db::Database& d, const QString& role, int waitMs) {
  db::Query q(d);
  q.setSQL(
      QStringLiteral("SELECT pid FROM pg_stat_activity WHERE usename = :role AND wait_event = 'SyncRep'"
                     " AND pid <> pg_backend_pid()"));
  q.ParamByName(QStringLiteral("role")).setAsString(role);
  return firstPid(q, waitMs);
}

// The thread keeps a reference to tdb, which must outlive it.
StandbyBackAt::StandbyBackAt(const TestDatabase& tdb, std::chrono::steady_clock::time_point at)
    : thread_([&tdb, at] {
        std::this_thread::sleep_until(at);
        synchronousStandbyGone(tdb, false);
      }) {}

StandbyBackAt::~StandbyBackAt() { join(); }

// Callable more than once: the destructor's call after an explicit one finds nothing to join.
void StandbyBackAt::join() {
  if (thread_.joinable()) thread_.join();
}

void synchronousStandbyGone(const TestDatabase& tdb, bool gone) {
  // ALTER SYSTEM is refused inside a transaction block, so each statement goes in its own exec.
  tdb.exec(QStringLiteral("ALTER SYSTEM SET synchronous_commit = on"));
  tdb.exec(gone ? QStringLiteral("ALTER SYSTEM SET synchronous_standby_names = 'fantasma'")
                : QStringLiteral("ALTER SYSTEM RESET synchronous_standby_names"));
  tdb.exec(QStringLiteral("SELECT pg_reload_conf()"));
  // The server takes the standby's name (its checkpointer) a moment after
  // the reload: a commit of a probe of its own waits for the standby from
  // then on, or no longer does.
  constexpr const char* kProbe =
      "SET synchronous_commit = on; SELECT txid_current() /* kovar standby probe */";
  // txid_current() gives the probe a transaction id, without which its commit would have nothing
  // to wait for. Here it returns once commits pass again.
  if (!gone) {
    tdb.exec(QString::fromLatin1(kProbe));
    return;
  }
  // This commit is meant to block, so it needs its own thread while this one watches for it.
  std::thread probe([&] {
    try {
      tdb.exec(QString::fromLatin1(kProbe));
    } catch (...) {
    }
  });
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  QString pid;
  while (pid.isEmpty() && std::chrono::steady_clock::now() < until) {
    pid =
        tdb.value(QStringLiteral("SELECT pid FROM pg_stat_activity WHERE wait_event = 'SyncRep'"
                                 " AND query LIKE '%kovar standby probe%'"));
    if (pid.isEmpty()) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  // Cancelling ends the wait, not the local commit; otherwise the join would hang.
  if (!pid.isEmpty()) tdb.exec(QStringLiteral("SELECT pg_cancel_backend(%1)").arg(pid));
  probe.join();
}

}  // namespace testsupport
