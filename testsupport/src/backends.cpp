#include "testsupport/backends.h"

#include <chrono>
#include <thread>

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

}  // namespace testsupport
