/*
 * Ties a set of queries and a borrowed connection handle to one named database. Queries register
 * through attach and detach, under a mutex, so that closing or destroying the database can close
 * them all. Transaction calls go straight to the handle and throw when none is set, while
 * inTransaction just answers false.
 */
#include <algorithm>

#include "db/database.h"

namespace db {

Database::Database(QString name) : name_(std::move(name)) {}

Database::~Database() {
  std::lock_guard lock(queriesMutex_);
  // Close must not attach or detach here: the list is being walked. Clearing db_ keeps a query
  // that outlives this object from reaching it.
  for (Query* q : queries_) {
    q->Close();
    q->db_ = nullptr;
  }
}

bool Database::isNamed(const QString& name) const { return name_.compare(name, Qt::CaseInsensitive) == 0; }

void Database::setHandle(Handle* h) { handle_ = h; }

Handle& Database::requireHandle() const {
  if (!handle_) throw EDatabaseError(QStringLiteral("Database not connected"));
  return *handle_;
}

void Database::setParams(const QString& text) {
  QString t = text;
  t.replace(QLatin1String("\r\n"), QLatin1String("\n"));
  params_ = t.split(QLatin1Char('\n'));
  // "A=1\r\nB=2\n" splits into "A=1", "B=2" and an empty piece, dropped here; empty text leaves no
  // lines.
  if (!params_.isEmpty() && params_.last().isEmpty()) params_.removeLast();
}

namespace {
const QString* findParam(const QStringList& lines, const QString& name) {
  for (const QString& line : lines) {
    const qsizetype eq = line.indexOf(QLatin1Char('='));
    // Only the first '=' separates, so "A=b=c" holds "b=c" for A; of duplicate names the first
    // line wins.
    if (eq == name.size() && QStringView(line).left(eq).compare(name, Qt::CaseInsensitive) == 0) return &line;
  }
  return nullptr;
}
}  // namespace

QString Database::paramValue(const QString& name) const {
  const QString* line = findParam(params_, name);
  // A missing name and "A=" both read as empty; hasParam tells them apart.
  return line ? line->mid(name.size() + 1) : QString();
}

bool Database::hasParam(const QString& name) const { return findParam(params_, name) != nullptr; }

bool Database::inTransaction() const { return handle_ && handle_->inTransaction(); }
void Database::startTransaction() { requireHandle().startTransaction(); }
void Database::commit() { requireHandle().commit(); }
void Database::rollback() { requireHandle().rollback(); }
void Database::commitPending() { requireHandle().commitPending(); }

void Database::closeDataSets() {
  std::lock_guard lock(queriesMutex_);
  for (Query* q : queries_) q->Close();
}

void Database::close() {
  // Queries close while the handle is still set; the handle is then forgotten, not deleted.
  closeDataSets();
  handle_ = nullptr;
}

void Database::attach(Query* q) {
  std::lock_guard lock(queriesMutex_);
  queries_.push_back(q);
}

void Database::detach(Query* q) {
  std::lock_guard lock(queriesMutex_);
  queries_.erase(std::remove(queries_.begin(), queries_.end(), q), queries_.end());
}

}  // namespace db
