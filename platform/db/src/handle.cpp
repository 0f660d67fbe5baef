#include <QByteArray>
#include <cstring>

#include "handle_impl.h"

namespace db {
namespace {

// Prepared once per connection (in the first pipeline that needs them): the
// server then skips parsing them for every statement.
constexpr const char* kSavepointName = "kovardb_sp";
constexpr const char* kReleaseName = "kovardb_rel";
constexpr const char* kSavepoint = "SAVEPOINT kovardb_stmt";
constexpr const char* kRelease = "RELEASE SAVEPOINT kovardb_stmt";
const QString kLostText = QStringLiteral("The transaction was lost after an error and rolled back");
constexpr const char* kUndoStatement = "ROLLBACK TO SAVEPOINT kovardb_stmt; RELEASE SAVEPOINT kovardb_stmt";

bool isOk(const PGresult* r) {
  const ExecStatusType st = PQresultStatus(r);
  return r && (st == PGRES_COMMAND_OK || st == PGRES_TUPLES_OK);
}

[[noreturn]] void throwConnError(PGconn* conn) {
  throw EDatabaseError(QString::fromUtf8(PQerrorMessage(conn)).trimmed());
}

// Every result of one pipelined query, up to its terminating NULL; keeps the
// first failure, else the last result.
PgResult takeQueryResult(PGconn* conn) {
  PgResult kept;
  while (PGresult* r = PQgetResult(conn)) {
    if (!kept || isOk(kept.get())) kept.reset(r);
    else PQclear(r);
  }
  return kept;
}

void awaitSync(PGconn* conn) {
  for (int guard = 0; guard < 64; ++guard) {
    PGresult* r = PQgetResult(conn);
    if (!r) {
      if (PQstatus(conn) == CONNECTION_BAD) return;
      continue;
    }
    const bool sync = PQresultStatus(r) == PGRES_PIPELINE_SYNC;
    PQclear(r);
    if (sync) return;
  }
}

// Back to ordinary mode, whatever is still queued (a half-sent pipeline, a lost
// connection): the next statement must not find the connection in pipeline mode.
void leavePipeline(PGconn* conn) {
  for (int guard = 0; guard < 64 && PQpipelineStatus(conn) != PQ_PIPELINE_OFF; ++guard) {
    if (PQexitPipelineMode(conn) == 1) return;
    if (PGresult* r = PQgetResult(conn)) PQclear(r);
    else if (PQstatus(conn) == CONNECTION_BAD) return;
  }
}

}  // namespace

EDatabaseError::EDatabaseError(const QString& message, QString sqlState)
    : std::runtime_error(message.toStdString()), message_(message), sqlState_(std::move(sqlState)) {}

void throwResultError(PGconn* conn, const PGresult* r) {
  const char* primary = r ? PQresultErrorField(r, PG_DIAG_MESSAGE_PRIMARY) : nullptr;
  const char* state = r ? PQresultErrorField(r, PG_DIAG_SQLSTATE) : nullptr;
  QString text = primary ? QString::fromUtf8(primary) : QString::fromUtf8(PQerrorMessage(conn)).trimmed();
  if (text.isEmpty() && r) text = QString::fromUtf8(PQresultErrorMessage(r)).trimmed();
  if (text.isEmpty()) text = QStringLiteral("Database request failed");
  throw EDatabaseError(text, state ? QString::fromLatin1(state) : QString());
}

PgResult Handle::Impl::simple(const char* sql) {
  ++roundTrips;
  return PgResult(PQexec(conn, sql));
}

PgResult Handle::Impl::exec(const char* sql, int nParams, const Oid* types, const char* const* values) {
  std::lock_guard lock(mutex);
  ++statements;
  if (inTx) return execInTransaction(sql, nParams, types, values);
  ++roundTrips;
  PgResult r(PQexecParams(conn, sql, nParams, types, values, nullptr, nullptr, 0));
  if (!isOk(r.get())) throwResultError(conn, r.get());
  return r;
}

// BEGIN (first statement only), SAVEPOINT, the statement and RELEASE go out
// together behind one sync. Only a failure costs a second trip, to undo the
// statement alone and leave the transaction usable, as Oracle does.
PgResult Handle::Impl::execInTransaction(const char* sql, int nParams, const Oid* types, const char* const* values) {
  if (txLost) throw EDatabaseError(kLostText);  // until the caller ends it
  if (PQenterPipelineMode(conn) != 1) throwConnError(conn);
  const bool prepare = !savepointsPrepared;
  const bool sendBegin = !beginSent;
  bool sent = !prepare || (PQsendPrepare(conn, kSavepointName, kSavepoint, 0, nullptr) == 1 &&
                           PQsendPrepare(conn, kReleaseName, kRelease, 0, nullptr) == 1);
  sent = sent && (!sendBegin || PQsendQueryParams(conn, "BEGIN", 0, nullptr, nullptr, nullptr, nullptr, 0) == 1);
  sent = sent && PQsendQueryPrepared(conn, kSavepointName, 0, nullptr, nullptr, nullptr, 0) == 1;
  sent = sent && PQsendQueryParams(conn, sql, nParams, types, values, nullptr, nullptr, 0) == 1;
  sent = sent && PQsendQueryPrepared(conn, kReleaseName, 0, nullptr, nullptr, nullptr, 0) == 1;
  sent = sent && PQpipelineSync(conn) == 1;
  ++roundTrips;
  if (!sent) {
    const QString msg = QString::fromUtf8(PQerrorMessage(conn)).trimmed();
    leavePipeline(conn);
    throw EDatabaseError(msg);
  }
  PgResult prepared = prepare ? takeQueryResult(conn) : nullptr;
  if (prepare) {
    PgResult second = takeQueryResult(conn);
    if (isOk(prepared.get()) && !isOk(second.get())) prepared = std::move(second);
  }
  PgResult begin = sendBegin ? takeQueryResult(conn) : nullptr;
  PgResult savepoint = takeQueryResult(conn);
  PgResult stmt = takeQueryResult(conn);
  PgResult release = takeQueryResult(conn);
  awaitSync(conn);
  leavePipeline(conn);
  if (prepare && isOk(prepared.get())) savepointsPrepared = true;
  if (sendBegin && isOk(begin.get())) beginSent = true;
  if (isOk(savepoint.get()) && isOk(stmt.get()) && isOk(release.get())) return stmt;

  // The first real failure is the one to report (later ones are only "aborted").
  const PGresult* failed = nullptr;
  for (const PGresult* r : {prepared.get(), begin.get(), savepoint.get(), stmt.get(), release.get()})
    if (r && PQresultStatus(r) == PGRES_FATAL_ERROR) {
      failed = r;
      break;
    }
  if (beginSent) {
    bool undone = false;
    if (isOk(savepoint.get())) {
      PgResult undo = simple(kUndoStatement);
      undone = isOk(undo.get());
    }
    if (!undone) {  // the transaction cannot be saved: end it and say so at its commit
      simple("ROLLBACK");
      beginSent = false;
      txLost = true;
    }
  }
  throwResultError(conn, failed ? failed : stmt.get());
}

void Handle::Impl::finishTransaction(const char* sql) {
  const bool wasBegun = beginSent;
  const bool lost = txLost;
  beginSent = false;
  txLost = false;
  if (lost && std::strcmp(sql, "COMMIT") == 0) throw EDatabaseError(kLostText);
  if (!wasBegun) return;
  PgResult r = simple(sql);
  if (!isOk(r.get())) throwResultError(conn, r.get());
  // COMMIT of a failed transaction answers ROLLBACK without an error.
  if (std::strcmp(sql, "COMMIT") == 0 && std::strcmp(PQcmdStatus(r.get()), "COMMIT") != 0)
    throw EDatabaseError(QStringLiteral("The transaction was rolled back by the server"));
}

void Handle::Impl::commitPending() {
  std::lock_guard lock(mutex);
  if (inTx) finishTransaction("COMMIT");
}

void Handle::Impl::rollbackPending() {
  std::lock_guard lock(mutex);
  if (inTx) finishTransaction("ROLLBACK");
}

Handle::Handle() : d_(std::make_unique<Impl>()) {}

Handle::~Handle() {
  if (d_->conn) PQfinish(d_->conn);
}

PGconn* connectLibpq(const ConnParams& params) {
  std::vector<QByteArray> store;
  store.reserve(params.size() * 2 + 2);
  for (const auto& [k, v] : params) {
    if (k.compare(QLatin1String("client_encoding"), Qt::CaseInsensitive) == 0) continue;
    store.push_back(k.toUtf8());
    store.push_back(v.toUtf8());
  }
  store.push_back("client_encoding");
  store.push_back("UTF8");
  std::vector<const char*> keys, values;
  for (size_t i = 0; i < store.size(); i += 2) {
    keys.push_back(store[i].constData());
    values.push_back(store[i + 1].constData());
  }
  keys.push_back(nullptr);
  values.push_back(nullptr);
  // expand_dbname 0: a dbname is a name, never a connection string.
  PGconn* conn = PQconnectdbParams(keys.data(), values.data(), 0);
  if (conn) PQsetNoticeProcessor(conn, [](void*, const char*) {}, nullptr);
  return conn;
}

std::unique_ptr<Handle> Handle::connect(const ConnParams& params) {
  PGconn* conn = connectLibpq(params);
  if (!conn) throw EDatabaseError(QStringLiteral("Out of memory connecting to the database"));
  if (PQstatus(conn) != CONNECTION_OK) {
    const QString msg = QString::fromUtf8(PQerrorMessage(conn)).trimmed();
    PQfinish(conn);
    throw EDatabaseError(msg);
  }
  std::unique_ptr<Handle> h(new Handle());
  h->d_->conn = conn;
  return h;
}

bool Handle::inTransaction() const { return d_->inTx.load(); }

void Handle::startTransaction() {
  std::lock_guard lock(d_->mutex);
  if (d_->inTx) throw EDatabaseError(QStringLiteral("A user transaction is already in progress"));
  d_->beginSent = false;
  d_->txLost = false;
  d_->inTx = true;
}

void Handle::commit() {
  std::lock_guard lock(d_->mutex);
  if (!d_->inTx) return;
  d_->inTx = false;
  d_->finishTransaction("COMMIT");
}

void Handle::rollback() {
  std::lock_guard lock(d_->mutex);
  if (!d_->inTx) return;
  d_->inTx = false;
  d_->finishTransaction("ROLLBACK");
}

void Handle::commitPending() { d_->commitPending(); }
void Handle::rollbackPending() { d_->rollbackPending(); }

void Handle::execute(const QString& sql) {
  const QByteArray text = sql.toUtf8();
  d_->exec(text.constData(), 0, nullptr, nullptr);
}

Stats Handle::stats() const { return Stats{d_->statements.load(), d_->roundTrips.load()}; }

void Handle::resetStats() {
  d_->statements = 0;
  d_->roundTrips = 0;
}

QString Handle::userName() const {
  std::lock_guard lock(d_->mutex);
  const char* user = PQparameterStatus(d_->conn, "session_authorization");
  return QString::fromUtf8(user ? user : PQuser(d_->conn));
}

QString Handle::serverHost() const {
  std::lock_guard lock(d_->mutex);
  return QString::fromUtf8(PQhost(d_->conn));
}

QString Handle::serverPort() const {
  std::lock_guard lock(d_->mutex);
  return QString::fromUtf8(PQport(d_->conn));
}

QString Handle::databaseName() const {
  std::lock_guard lock(d_->mutex);
  return QString::fromUtf8(PQdb(d_->conn));
}

}  // namespace db
