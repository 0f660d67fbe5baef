#include "testsupport/backends.h"

#include <chrono>
#include <thread>

#include "testsupport/testdb.h"

namespace testsupport {

QString backendAtWork(db::Database& d, const QString& role, const QString& pattern, int waitMs) {
  db::Query q(d);
  q.setSQL(QStringLiteral("SELECT pid FROM pg_stat_activity WHERE usename = :role AND state = 'active'"
                          " AND query LIKE :pattern AND pid <> pg_backend_pid()"));
  q.ParamByName(QStringLiteral("role")).setAsString(role);
  q.ParamByName(QStringLiteral("pattern")).setAsString(pattern);
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
  for (;;) {
    q.Open();
    if (!q.Eof()) return q.Fields(0).AsString();
    q.Close();
    if (std::chrono::steady_clock::now() >= until) return {};
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
}

bool backendListed(db::Database& d, const QString& pid) {
  db::Query q(d);
  q.setSQL(QStringLiteral("SELECT 1 FROM pg_stat_activity WHERE pid = CAST(:pid AS int)"));
  q.ParamByName(QStringLiteral("pid")).setAsString(pid);
  q.Open();
  return !q.Eof();
}

QString backendWaitingForStandby(db::Database& d, const QString& role, int waitMs) {
  db::Query q(d);
  q.setSQL(QStringLiteral("SELECT pid FROM pg_stat_activity WHERE usename = :role AND wait_event = 'SyncRep'"
                          " AND pid <> pg_backend_pid()"));
  q.ParamByName(QStringLiteral("role")).setAsString(role);
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
  for (;;) {
    q.Open();
    if (!q.Eof()) return q.Fields(0).AsString();
    q.Close();
    if (std::chrono::steady_clock::now() >= until) return {};
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
}

void synchronousStandbyGone(const TestDatabase& tdb, bool gone) {
  if (gone) {
    tdb.exec(QStringLiteral("ALTER SYSTEM SET synchronous_commit = on"));
    tdb.exec(QStringLiteral("ALTER SYSTEM SET synchronous_standby_names = 'fantasma'"));
  } else {
    tdb.exec(QStringLiteral("ALTER SYSTEM RESET synchronous_standby_names"));
    tdb.exec(QStringLiteral("ALTER SYSTEM RESET synchronous_commit"));
  }
  tdb.exec(QStringLiteral("SELECT pg_reload_conf()"));
  const QString wanted = gone ? QStringLiteral("fantasma") : QString();
  for (int i = 0; i < 500 && tdb.value(QStringLiteral("SHOW synchronous_standby_names")) != wanted; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
}

}  // namespace testsupport
