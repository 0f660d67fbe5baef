#include <poll.h>
#include <sys/socket.h>

#include <QByteArray>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>
#include <thread>

#include "db/replywait.h"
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
// What the engine's text conversions rely on. DateStyle ISO alone keeps the
// session's day/month order, which the screens' typed dates rely on.
constexpr const char* kEngineSettings =
    "SET DateStyle = ISO; SET extra_float_digits = 1; SET standard_conforming_strings = on";
const QString kGoneText =
    QStringLiteral("The connection to the database was lost: the open transaction was rolled back");
const QString kInDoubtText = QStringLiteral(
    "The connection to the database was lost during the commit: the transaction may or may not have been "
    "committed");
const QString kLostState = QStringLiteral("08006");     // connection failure
const QString kInDoubtState = QStringLiteral("08007");  // transaction resolution unknown
const QString kConnectState = QStringLiteral("08001");  // could not connect
// The connection's backend as the server lists it, read with the settings.
constexpr const char* kOwnBackend =
    "SELECT pg_backend_pid(), extract(epoch FROM backend_start)::text, usesysid::text"
    " FROM pg_catalog.pg_stat_activity WHERE pid = pg_backend_pid()";
// A lost connection's backend while the server lists it: that pid, of that
// login, started then (a backend of its own login shows its start; one not
// yet showing it counts as still there). A pid the server gave again is
// another session's, of this login or another: neither waited for nor ended.
constexpr const char* kEndBackend =
    "SELECT CASE WHEN extract(epoch FROM backend_start) = $2::numeric THEN pg_terminate_backend(pid) END"
    " FROM pg_catalog.pg_stat_activity"
    " WHERE pid = $1::int AND usesysid = $3::oid"
    " AND (backend_start IS NULL OR extract(epoch FROM backend_start) = $2::numeric)";
// How long a new connection waits for the lost one's backend to end.
constexpr int kLostBackendEndMs = 5000;
// Connecting's bound when the connection names none.
constexpr int kConnectMs = 10000;

// The connection's connect_timeout (libpq takes less than 2 s as 2 s).
int connectBoundMs(PGconn* conn) {
  int seconds = 0;
  if (PQconninfoOption* options = PQconninfo(conn)) {
    for (PQconninfoOption* o = options; o->keyword; ++o)
      if (std::strcmp(o->keyword, "connect_timeout") == 0 && o->val) seconds = std::atoi(o->val);
    PQconninfoFree(options);
  }
  return seconds > 0 ? std::max(seconds, 2) * 1000 : kConnectMs;
}

QString firstLine(const char* text) {
  return QString::fromUtf8(text ? text : "").trimmed().section(QLatin1Char('\n'), 0, 0).trimmed();
}

bool engineSettingsKept(PGconn* conn) {
  const char* dateStyle = PQparameterStatus(conn, "DateStyle");
  const char* strings = PQparameterStatus(conn, "standard_conforming_strings");
  return dateStyle && std::strncmp(dateStyle, "ISO", 3) == 0 && strings && std::strcmp(strings, "on") == 0;
}

bool isOk(const PGresult* r) {
  const ExecStatusType st = PQresultStatus(r);
  return r && (st == PGRES_COMMAND_OK || st == PGRES_TUPLES_OK);
}

// Never a blank message, whatever libpq kept: the operator reads it.
[[noreturn]] void throwConnError(PGconn* conn) {
  QString text = QString::fromUtf8(PQerrorMessage(conn)).trimmed();
  if (!text.isEmpty()) throw EDatabaseError(text);
  if (PQstatus(conn) != CONNECTION_OK)
    throw EDatabaseError(QStringLiteral("Connection to the database lost"), kLostState);
  throw EDatabaseError(QStringLiteral("The database connection could not take the statement"));
}

// Back to ordinary mode, whatever is still queued (a half-sent pipeline, a lost
// connection): the next statement must not find the connection in pipeline mode.
void leavePipeline(PGconn* conn) {
  for (int guard = 0; guard < 64 && PQpipelineStatus(conn) != PQ_PIPELINE_OFF; ++guard) {
    if (PQexitPipelineMode(conn) == 1) return;
    if (PGresult* r = PQgetResult(conn))
      PQclear(r);
    else if (PQstatus(conn) == CONNECTION_BAD)
      return;
  }
}

thread_local Stats tThreadStats;

// This thread's ReplyWait, and the notice of the statement it waits for.
struct ReplyWaitState {
  int boundMs = 0;
  int noticeMs = 0;
  const std::function<void()>* notice = nullptr;
  const std::function<void()>* ended = nullptr;
  // The end of the innermost whole scope: no wait of this thread goes past it.
  std::chrono::steady_clock::time_point end = std::chrono::steady_clock::time_point::max();
};
thread_local ReplyWaitState tReplyWait;
thread_local int tWaitMs = 0;  // the bound of the statement being waited for

// No wait of this thread goes past until while it lives (a whole scope of
// the handle's own, within the caller's).
class WaitEndsBy {
 public:
  explicit WaitEndsBy(std::chrono::steady_clock::time_point until) : previous_(tReplyWait.end) {
    tReplyWait.end = std::min(previous_, until);
  }
  ~WaitEndsBy() { tReplyWait.end = previous_; }
  WaitEndsBy(const WaitEndsBy&) = delete;
  WaitEndsBy& operator=(const WaitEndsBy&) = delete;

 private:
  std::chrono::steady_clock::time_point previous_;
};
thread_local std::chrono::steady_clock::time_point tNoticeAt = std::chrono::steady_clock::time_point::max();
// While this thread holds a Turn: when it began waiting for it (the notice
// counts from there), and whether the notice ran (once per turn).
thread_local std::chrono::steady_clock::time_point tTurnFrom = std::chrono::steady_clock::time_point::min();
thread_local bool tNoticeGiven = false;

void giveNotice() {
  tNoticeAt = std::chrono::steady_clock::time_point::max();
  tNoticeGiven = true;
  try {
    (*tReplyWait.notice)();
  } catch (...) {
  }
}

const QString kBusyState = QStringLiteral("55006");  // object in use: nothing was sent

}  // namespace

ReplyWait::ReplyWait(int boundMs, int noticeMs, std::function<void()> notice, Span span,
                     std::function<void()> ended)
    : notice_(std::move(notice)),
      ended_(std::move(ended)),
      previousBoundMs_(tReplyWait.boundMs),
      previousNoticeMs_(tReplyWait.noticeMs),
      previousNotice_(tReplyWait.notice),
      previousEnded_(tReplyWait.ended),
      previousEnd_(tReplyWait.end) {
  tReplyWait.boundMs = boundMs > 0 ? boundMs : 0;
  tReplyWait.noticeMs = noticeMs > 0 && notice_ ? noticeMs : 0;
  tReplyWait.notice = tReplyWait.noticeMs > 0 ? &notice_ : nullptr;
  tReplyWait.ended = tReplyWait.notice && ended_ ? &ended_ : nullptr;
  if (span == Span::Whole && boundMs > 0)
    tReplyWait.end =
        std::min(tReplyWait.end, std::chrono::steady_clock::now() + std::chrono::milliseconds(boundMs));
}

ReplyWait::~ReplyWait() {
  tReplyWait.boundMs = previousBoundMs_;
  tReplyWait.noticeMs = previousNoticeMs_;
  tReplyWait.notice = previousNotice_;
  tReplyWait.ended = previousEnded_;
  tReplyWait.end = previousEnd_;
}

Turn::Turn(Handle::Impl& d, Past past) : d_(d) {
  using Clock = std::chrono::steady_clock;
  const auto from = Clock::now();
  tNoticeGiven = false;
  const int boundMs = tReplyWait.boundMs;
  const bool operatorWaits = tReplyWait.notice != nullptr;
  // A screen waiting for the connection takes it before a thread no
  // operator waits for takes it again (its wait is bounded: this one is too).
  while (!operatorWaits && d_.operatorsWaiting.load() > 0)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  if (!d_.mutex.try_lock()) {
    struct Waiting {
      std::atomic<int>& n;
      const bool counted;
      Waiting(std::atomic<int>& n, bool counted) : n(n), counted(counted) {
        if (counted) ++n;
      }
      ~Waiting() {
        if (counted) --n;
      }
    } waiting{d_.operatorsWaiting, operatorWaits};
    if (boundMs <= 0 && tReplyWait.end == Clock::time_point::max()) {
      d_.mutex.lock();
    } else {
      // The connection is another thread's for its statement: waited for
      // as a slow reply is. That statement has the same bound, and the end
      // of its backend when it is given up: so long, then this one is given up.
      auto until = boundMs > 0 ? from + std::chrono::milliseconds(boundMs + kLostBackendEndMs)
                               : Clock::time_point::max();
      until = std::min(until, tReplyWait.end);
      auto noticeAt = tReplyWait.notice ? from + std::chrono::milliseconds(tReplyWait.noticeMs)
                                        : Clock::time_point::max();
      for (;;) {
        if (noticeAt < until) {
          if (d_.mutex.try_lock_until(noticeAt)) break;
          noticeAt = Clock::time_point::max();
          giveNotice();
          continue;
        }
        if (past == Past::Wait) {
          d_.mutex.lock();
          break;
        }
        if (d_.mutex.try_lock_until(until)) break;
        const bool noticed = tNoticeGiven;
        tNoticeGiven = false;
        if (noticed && tReplyWait.ended) {
          try {
            (*tReplyWait.ended)();
          } catch (...) {
          }
        }
        throw EDatabaseError(
            QStringLiteral("The database connection was busy with another task for %1 ms: the statement was "
                           "not sent")
                .arg(std::chrono::ceil<std::chrono::milliseconds>(Clock::now() - from).count()),
            kBusyState);
      }
    }
  }
  // The statement's own bound counts from its sending: a connection that
  // another thread's given-up statement left lost is made again in its
  // own bounded time, not in what the wait for it left over.
  tTurnFrom = from;
}

Turn::~Turn() {
  tTurnFrom = std::chrono::steady_clock::time_point::min();
  const bool noticed = tNoticeGiven;
  tNoticeGiven = false;
  d_.mutex.unlock();
  if (noticed && tReplyWait.ended) {
    try {
      (*tReplyWait.ended)();
    } catch (...) {
    }
  }
}

static thread_local std::uint64_t tThreadEpoch = 0;

Stats threadStats() { return tThreadStats; }

void Handle::Impl::moved() {
  ++epoch;
  ++tThreadEpoch;
}

std::uint64_t Handle::Impl::threadEpoch() { return tThreadEpoch; }
void resetThreadStats() { tThreadStats = Stats{}; }

void Handle::Impl::countTrip() {
  ++roundTrips;
  ++tThreadStats.roundTrips;
}

void Handle::Impl::countStatements(std::uint64_t n) {
  statements += n;
  tThreadStats.statements += n;
}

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

Handle::Impl::Clock::time_point Handle::Impl::deadline() const {
  int ms = replyTimeoutMs.load();
  if (tReplyWait.boundMs > 0 && (ms == 0 || tReplyWait.boundMs < ms)) ms = tReplyWait.boundMs;
  const auto now = Clock::now();
  // A statement that waited for its turn is told of from when it began to.
  const auto from = tTurnFrom != Clock::time_point::min() ? tTurnFrom : now;
  tNoticeAt = tReplyWait.notice && !tNoticeGiven ? from + std::chrono::milliseconds(tReplyWait.noticeMs)
                                                 : Clock::time_point::max();
  auto until = ms > 0 ? now + std::chrono::milliseconds(ms) : Clock::time_point::max();
  if (tReplyWait.end < until) {
    until = std::max(now, tReplyWait.end);
    ms = int(std::chrono::ceil<std::chrono::milliseconds>(until - now).count());
  }
  tWaitMs = ms;
  return until;
}

PGresult* Handle::Impl::nextResult(Clock::time_point until) {
  if (until != Clock::time_point::max()) {
    while (PQisBusy(conn)) {
      const auto now = Clock::now();
      const auto left = std::chrono::ceil<std::chrono::milliseconds>(until - now).count();
      const bool noticing = tReplyWait.notice && tNoticeAt != Clock::time_point::max();
      const auto toNotice =
          noticing ? std::max<std::int64_t>(
                         0, std::chrono::ceil<std::chrono::milliseconds>(tNoticeAt - now).count())
                   : std::int64_t(left);
      pollfd p{PQsocket(conn), POLLIN, 0};
      const int n = left > 0 ? ::poll(&p, 1, int(std::min<std::int64_t>(left, toNotice))) : 0;
      if (n < 0 && errno == EINTR) continue;
      if (n == 0 && noticing && toNotice < left) {
        // Slow: the caller tells its operator, once per statement.
        giveNotice();
        continue;
      }
      if (n == 0) {
        // Silent past the deadline: the connection is given up, so nothing
        // of this statement can still arrive and be taken for the next one.
        ::shutdown(PQsocket(conn), SHUT_RDWR);
        PQconsumeInput(conn);
        noteLost();
        throw EDatabaseError(
            QStringLiteral("The database did not answer within %1 ms: the connection was closed")
                .arg(tWaitMs),
            kLostState);
      }
      if (PQconsumeInput(conn) != 1) break;  // PQgetResult reports the failure
    }
  }
  return PQgetResult(conn);
}

// Every result of one query, up to its terminating NULL; keeps the first
// failure, else the last result.
PgResult Handle::Impl::takeQueryResult(Clock::time_point until) {
  PgResult kept;
  while (PGresult* r = nextResult(until)) {
    if (!kept || isOk(kept.get()))
      kept.reset(r);
    else
      PQclear(r);
  }
  return kept;
}

bool Handle::Impl::awaitSync(Clock::time_point until) {
  for (int guard = 0; guard < 64; ++guard) {
    PGresult* r = nextResult(until);
    if (!r) {
      if (PQstatus(conn) == CONNECTION_BAD) return false;
      continue;
    }
    const bool sync = PQresultStatus(r) == PGRES_PIPELINE_SYNC;
    PQclear(r);
    if (sync) return true;
  }
  return false;
}

PgResult Handle::Impl::simple(const char* sql) {
  countTrip();
  const auto until = deadline();
  if (PQsendQuery(conn, sql) != 1) return nullptr;
  return takeQueryResult(until);
}

void Handle::Impl::noteLost() {
  if (!broken) {
    ++losses;
    lostBackend = backend;  // it may still be at work: ended before anything else runs
  }
  broken = true;
  keptReads.clear();
  savepointsPrepared = false;
  if (inTx && beginSent) txGoneWithConnection = true;
  beginSent = false;
}

[[noreturn]] void Handle::Impl::throwFailure(const PGresult* r) {
  if (PQstatus(conn) == CONNECTION_BAD) {
    noteLost();
    const char* primary = r ? PQresultErrorField(r, PG_DIAG_MESSAGE_PRIMARY) : nullptr;
    const QString why = primary ? QString::fromUtf8(primary) : firstLine(PQerrorMessage(conn));
    throw EDatabaseError(QStringLiteral("Connection to the database lost: ") + why, kLostState);
  }
  if (!r) throwConnError(conn);
  throwResultError(conn, r);
}

// Between statements nothing is expected from the server: anything readable
// is its farewell (a restart, an administrator's kill) or the end of the stream.
bool Handle::Impl::looksDead() {
  for (int guard = 0; guard < 4; ++guard) {
    // Its farewell can come before the end of the stream does.
    if (serverEnding || PQstatus(conn) != CONNECTION_OK) return true;
    pollfd p{PQsocket(conn), POLLIN, 0};
    if (::poll(&p, 1, 0) <= 0) return false;
    if (PQconsumeInput(conn) != 1) return true;
    PQisBusy(conn);  // parses what came (a notice, a notification)
  }
  return serverEnding || PQstatus(conn) != CONNECTION_OK;
}

void Handle::Impl::applyEngineSettings() {
  const auto until = deadline();
  if (PQsendQuery(conn, kEngineSettings) != 1) throwFailure(nullptr);
  PgResult r = takeQueryResult(until);
  if (!isOk(r.get())) throwFailure(r.get());
}

void Handle::Impl::startSession() {
  const auto until = deadline();
  const std::string sql = std::string(kEngineSettings) + "; " + kOwnBackend;
  if (PQsendQuery(conn, sql.c_str()) != 1) throwFailure(nullptr);
  PgResult r = takeQueryResult(until);
  if (!isOk(r.get())) throwFailure(r.get());
  backend = Backend{PQbackendPID(conn), {}, {}};
  if (PQntuples(r.get()) == 1 && !PQgetisnull(r.get(), 0, 1) && !PQgetisnull(r.get(), 0, 2)) {
    backend.start = PQgetvalue(r.get(), 0, 1);
    backend.user = PQgetvalue(r.get(), 0, 2);
  }
}

void Handle::Impl::endLostBackend() {
  // A backend whose start was not read cannot be told from another.
  if (lostBackend.pid == 0 || lostBackend.start.empty() || lostBackend.user.empty()) {
    lostBackend = Backend{};
    return;
  }
  const std::string pid = std::to_string(lostBackend.pid);
  const char* values[] = {pid.c_str(), lostBackend.start.c_str(), lostBackend.user.c_str()};
  const auto until = std::min(Clock::now() + std::chrono::milliseconds(kLostBackendEndMs), tReplyWait.end);
  for (int round = 0;; ++round) {
    // Part of making the connection, as its settings and steps: not counted.
    PgResult r;
    try {
      const auto wait = deadline();
      if (PQsendQueryParams(conn, kEndBackend, 3, nullptr, values, nullptr, nullptr, 0) != 1)
        throwFailure(nullptr);
      r = takeQueryResult(wait);
      if (!isOk(r.get())) throwFailure(r.get());
    } catch (const EDatabaseError& e) {
      throw EDatabaseError(
          QStringLiteral("The lost connection's session could not be ended on the server: ") + e.message(),
          kConnectState);
    }
    if (PQntuples(r.get()) == 0) {
      lostBackend = Backend{};
      return;
    }
    if (Clock::now() >= until)
      throw EDatabaseError(QStringLiteral("The lost connection's session is still at work on the server "
                                          "(backend %1): nothing of its work can be taken as done or undone")
                               .arg(lostBackend.pid),
                           kConnectState);
    std::this_thread::sleep_for(std::chrono::milliseconds(std::min(2 << std::min(round, 4), 20)));
  }
}

void Handle::Impl::keepEngineSettings() {
  if (PQstatus(conn) != CONNECTION_OK || engineSettingsKept(conn)) return;
  if (PQtransactionStatus(conn) == PQTRANS_INERROR) return;
  try {
    applyEngineSettings();
  } catch (const EDatabaseError&) {
    // Tried again before the next statement.
  }
}

void Handle::Impl::runStep(const SessionStep& step) {
  std::vector<const char*> values;
  for (size_t i = 0; i < step.values.size(); ++i)
    values.push_back(step.nulls[i] ? nullptr : step.values[i].c_str());
  const auto until = deadline();
  if (PQsendQueryParams(conn, step.sql.c_str(), int(values.size()), nullptr, values.data(), nullptr, nullptr,
                        0) != 1)
    throwFailure(nullptr);
  PgResult r = takeQueryResult(until);
  if (!isOk(r.get())) throwFailure(r.get());
}

bool Handle::Impl::resetBy(Clock::time_point until) {
  if (PQresetStart(conn) != 1) return false;
  PostgresPollingStatusType status = PGRES_POLLING_WRITING;
  for (;;) {
    if (status == PGRES_POLLING_OK) return PQstatus(conn) == CONNECTION_OK;
    if (status == PGRES_POLLING_FAILED) return false;
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(until - Clock::now()).count();
    pollfd p{PQsocket(conn), short(status == PGRES_POLLING_READING ? POLLIN : POLLOUT), 0};
    const int n = left > 0 ? ::poll(&p, 1, int(std::min<std::int64_t>(left, 1 << 30))) : 0;
    if (n < 0 && errno == EINTR) continue;
    if (n == 0) return false;
    status = PQresetPoll(conn);
  }
}

void Handle::Impl::reconnect() {
  serverEnding = false;
  // Made again as a whole in bounded time, its session's steps included
  // (one may wait at the server as any write does), and within the
  // caller's bound when it has one.
  const auto started = Clock::now();
  const int connectMs = connectBoundMs(conn);
  const WaitEndsBy remade(started + std::chrono::milliseconds(connectMs + kLostBackendEndMs));
  if (!resetBy(std::min(tReplyWait.end, started + std::chrono::milliseconds(connectMs)))) {
    QString why = firstLine(PQerrorMessage(conn));
    if (why.isEmpty())
      why = QStringLiteral("no answer within %1 ms")
                .arg(std::chrono::ceil<std::chrono::milliseconds>(Clock::now() - started).count());
    throw EDatabaseError(
        QStringLiteral("Connection to the database lost; it could not be made again: ") + why, kConnectState);
  }
  savepointsPrepared = false;
  moved();  // a new session: nothing read on the old one is taken for it
  keptReads.clear();
  // Still counted lost (broken) until the lost backend is gone, so that a
  // failure meanwhile keeps that backend, not this one, to be ended.
  try {
    startSession();
    // Before the steps: the session's role may not end the login's backends.
    endLostBackend();
    broken = false;
    for (const SessionStep& step : steps) runStep(step);
  } catch (const EDatabaseError& e) {
    if (e.sqlState() == kConnectState) {
      broken = true;
      throw;  // the lost backend's end: the next statement tries again
    }
    broken = true;  // no statement runs on a session that is not what it was
    throw EDatabaseError(
        QStringLiteral(
            "The connection to the database was made again, but its session could not be prepared: ") +
            e.message(),
        kConnectState);
  }
  ++reconnects;
}

void Handle::Impl::prepareConnection() {
  if (!broken && looksDead()) noteLost();
  if (txGoneWithConnection) throw EDatabaseError(kGoneText, kLostState);  // until the caller ends it
  if (broken) reconnect();
  if (!engineSettingsKept(conn)) applyEngineSettings();
}

namespace {

thread_local int tLockWaitBoundMs = 0;

// The statement's lock_timeout for the rest of the server's transaction (the
// implicit one of an autocommit pipeline, or the explicit one, where
// kLockTimeoutRestore puts the previous value back after the statement).
constexpr const char* kLockTimeoutSet =
    "SELECT set_config('kovardb.lock_timeout_before', current_setting('lock_timeout'), true),"
    " set_config('lock_timeout', $1, true)";
constexpr const char* kLockTimeoutRestore =
    "SELECT set_config('lock_timeout', current_setting('kovardb.lock_timeout_before'), true)";

}  // namespace

LockWaitBound::LockWaitBound(int milliseconds) : previous_(tLockWaitBoundMs) {
  tLockWaitBoundMs = milliseconds > 0 ? milliseconds : 0;
}
LockWaitBound::~LockWaitBound() { tLockWaitBoundMs = previous_; }
int LockWaitBound::current() { return tLockWaitBoundMs; }

PgResult Handle::Impl::execAutocommit(const char* sql, int nParams, const Oid* types,
                                      const char* const* values, const char* lockTimeout) {
  if (lockTimeout) return execBounded(sql, nParams, types, values, lockTimeout);
  countTrip();
  const auto until = deadline();
  if (PQsendQueryParams(conn, sql, nParams, types, values, nullptr, nullptr, 0) != 1) throwFailure(nullptr);
  PgResult r = takeQueryResult(until);
  if (!isOk(r.get())) throwFailure(r.get());
  return r;
}

PgResult Handle::Impl::exec(const char* sql, int nParams, const Oid* types, const char* const* values,
                            std::uint64_t* epochAfter, bool moves) {
  const Turn turn(*this);
  PgResult r = execLocked(sql, nParams, types, values, moves);
  if (epochAfter) *epochAfter = epoch.load();
  return r;
}

PgResult Handle::Impl::execLocked(const char* sql, int nParams, const Oid* types, const char* const* values,
                                  bool moves) {
  countStatements();
  if (moves) moved();
  prepareConnection();
  const std::string bound = tLockWaitBoundMs > 0 ? std::to_string(tLockWaitBoundMs) : std::string();
  const char* lockTimeout = bound.empty() ? nullptr : bound.c_str();
  PgResult r = inTx ? execInTransaction(sql, nParams, types, values, lockTimeout)
                    : execAutocommit(sql, nParams, types, values, lockTimeout);
  keepEngineSettings();
  return r;
}

PgResult Handle::Impl::execForConnection(const std::string& key, const char* sql, int nParams,
                                         const Oid* types, const char* const* values) {
  const Turn turn(*this);
  // Taken only where the statement itself would run on this connection
  // now: not on one found lost, not in a transaction that can only fail.
  const bool usable = !broken && !looksDead() && !(inTx && (txLost || txGoneWithConnection));
  if (usable)
    for (const auto& [k, r] : keptReads)
      if (k == key) {
        ++connectionReads;
        ++tThreadStats.connectionReads;
        return PgResult(PQcopyResult(r.get(), PG_COPYRES_ATTRS | PG_COPYRES_TUPLES));
      }
  PgResult r = execLocked(sql, nParams, types, values);
  std::erase_if(keptReads, [&](const auto& kept) { return kept.first == key; });
  keptReads.emplace_back(key, PgResult(PQcopyResult(r.get(), PG_COPYRES_ATTRS | PG_COPYRES_TUPLES)));
  return r;
}

// The sync that ends a pipeline's sending; a pipeline that could not be sent
// whole leaves pipeline mode and fails.
void Handle::Impl::endPipeline(bool sent) {
  sent = sent && PQpipelineSync(conn) == 1;
  countTrip();
  if (!sent) {
    leavePipeline(conn);
    throwFailure(nullptr);
  }
}

// Autocommit with a lock bound: the setting and the statement go out in one
// pipeline, one implicit transaction, so the setting ends with the statement.
PgResult Handle::Impl::execBounded(const char* sql, int nParams, const Oid* types, const char* const* values,
                                   const char* lockTimeout) {
  if (PQenterPipelineMode(conn) != 1) throwFailure(nullptr);
  const char* setValues[] = {lockTimeout};
  bool sent = PQsendQueryParams(conn, kLockTimeoutSet, 1, nullptr, setValues, nullptr, nullptr, 0) == 1;
  sent = sent && PQsendQueryParams(conn, sql, nParams, types, values, nullptr, nullptr, 0) == 1;
  endPipeline(sent);
  const auto until = deadline();
  PgResult set, stmt;
  try {
    set = takeQueryResult(until);
    stmt = takeQueryResult(until);
    awaitSync(until);
  } catch (...) {
    leavePipeline(conn);
    throw;
  }
  leavePipeline(conn);
  if (PQstatus(conn) == CONNECTION_BAD) throwFailure(stmt.get());
  if (isOk(set.get()) && isOk(stmt.get())) return stmt;
  throwFailure(set && !isOk(set.get()) ? set.get() : stmt.get());
}

// BEGIN (first statement only), SAVEPOINT, the statement and RELEASE go out
// together behind one sync. Only a failure costs a second trip, to undo the
// statement alone and leave the transaction usable, as Oracle does.
PgResult Handle::Impl::execInTransaction(const char* sql, int nParams, const Oid* types,
                                         const char* const* values, const char* lockTimeout) {
  if (txLost) throw EDatabaseError(kLostText);  // until the caller ends it
  if (PQenterPipelineMode(conn) != 1) throwConnError(conn);
  const bool prepare = !savepointsPrepared;
  const bool sendBegin = !beginSent;
  bool sent = !prepare || (PQsendPrepare(conn, kSavepointName, kSavepoint, 0, nullptr) == 1 &&
                           PQsendPrepare(conn, kReleaseName, kRelease, 0, nullptr) == 1);
  sent =
      sent && (!sendBegin || PQsendQueryParams(conn, "BEGIN", 0, nullptr, nullptr, nullptr, nullptr, 0) == 1);
  sent = sent && PQsendQueryPrepared(conn, kSavepointName, 0, nullptr, nullptr, nullptr, 0) == 1;
  const char* setValues[] = {lockTimeout};
  sent = sent && (!lockTimeout ||
                  PQsendQueryParams(conn, kLockTimeoutSet, 1, nullptr, setValues, nullptr, nullptr, 0) == 1);
  sent = sent && PQsendQueryParams(conn, sql, nParams, types, values, nullptr, nullptr, 0) == 1;
  // A failed statement skips this; undoing it to its savepoint restores the setting.
  sent = sent && (!lockTimeout || PQsendQueryParams(conn, kLockTimeoutRestore, 0, nullptr, nullptr, nullptr,
                                                    nullptr, 0) == 1);
  sent = sent && PQsendQueryPrepared(conn, kReleaseName, 0, nullptr, nullptr, nullptr, 0) == 1;
  endPipeline(sent);
  const auto until = deadline();
  PgResult prepared, begin, savepoint, set, stmt, restore, release;
  try {
    prepared = prepare ? takeQueryResult(until) : nullptr;
    if (prepare) {
      PgResult second = takeQueryResult(until);
      if (isOk(prepared.get()) && !isOk(second.get())) prepared = std::move(second);
    }
    begin = sendBegin ? takeQueryResult(until) : nullptr;
    if (sendBegin) beginSent = true;  // from here a lost connection loses the transaction
    savepoint = takeQueryResult(until);
    if (lockTimeout) set = takeQueryResult(until);
    stmt = takeQueryResult(until);
    if (lockTimeout) restore = takeQueryResult(until);
    release = takeQueryResult(until);
    awaitSync(until);
  } catch (...) {
    leavePipeline(conn);
    // The transaction's first statement: no earlier work went with it.
    if (sendBegin) txGoneWithConnection = false;
    throw;
  }
  leavePipeline(conn);
  if (PQstatus(conn) == CONNECTION_BAD) {
    if (sendBegin) beginSent = false;  // as above: only this statement is lost
    throwFailure(stmt.get());
  }
  if (prepare && isOk(prepared.get())) savepointsPrepared = true;
  if (sendBegin && !isOk(begin.get())) beginSent = false;
  const bool boundOk = !lockTimeout || (isOk(set.get()) && isOk(restore.get()));
  if (isOk(savepoint.get()) && boundOk && isOk(stmt.get()) && isOk(release.get())) return stmt;

  // The first real failure is the one to report (later ones are only "aborted").
  const PGresult* failed = nullptr;
  for (const PGresult* r :
       {prepared.get(), begin.get(), savepoint.get(), set.get(), stmt.get(), restore.get(), release.get()})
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
    if (PQstatus(conn) == CONNECTION_BAD) throwFailure(failed ? failed : stmt.get());
    if (!undone) {  // the transaction cannot be saved: end it and say so at its commit
      simple("ROLLBACK");
      beginSent = false;
      txLost = true;
    }
  }
  throwResultError(conn, failed ? failed : stmt.get());
}

namespace {

// A batch reads and applies nothing: outside a transaction it is a
// read-only one of its own, inside one a read-only savepoint; either way it
// is rolled back behind a second sync, which a failure does not skip. Read
// committed, so each statement reads a snapshot of its own, as alone.
constexpr const char* kBatchBegin = "BEGIN READ ONLY ISOLATION LEVEL READ COMMITTED";
constexpr const char* kBatchEnd = "ROLLBACK";
constexpr const char* kBatchSavepoint = "SAVEPOINT kovardb_batch";
constexpr const char* kBatchReadOnly = "SELECT set_config('transaction_read_only', 'on', true)";
constexpr const char* kBatchUndo = "ROLLBACK TO SAVEPOINT kovardb_batch";
constexpr const char* kBatchRelease = "RELEASE SAVEPOINT kovardb_batch";
const QString kReadOnlyState = QStringLiteral("25006");  // a statement that would write

bool send(PGconn* conn, const char* sql, int nParams = 0, const Oid* types = nullptr,
          const char* const* values = nullptr) {
  return PQsendQueryParams(conn, sql, nParams, types, values, nullptr, nullptr, 0) == 1;
}

// The error a statement alone would have raised for this result.
EDatabaseError resultError(PGconn* conn, const PGresult* r) {
  try {
    throwResultError(conn, r);
  } catch (const EDatabaseError& e) {
    return e;
  }
}

}  // namespace

std::vector<BatchOutcome> Handle::Impl::execBatch(const std::vector<BatchStatement>& list,
                                                  std::uint64_t* epochAfter, size_t applied) {
  std::vector<BatchOutcome> out(list.size());
  if (list.empty()) return out;
  const Turn turn(*this);
  // Read as the lock goes: a statement of another thread after it is one
  // the batch's readings did not see.
  struct EpochOut {
    std::uint64_t* out;
    const std::atomic<std::uint64_t>& epoch;
    ~EpochOut() {
      if (out) *out = epoch.load();
    }
  } epochOut{epochAfter, epoch};
  // Whatever keeps the batch from running, each statement meets again alone.
  try {
    prepareConnection();
  } catch (const EDatabaseError&) {
    return out;
  }
  const bool tx = inTx;
  if (tx && txLost) return out;
  applied = std::min(applied, list.size());
  // Inside a transaction an applied statement would join it: it runs alone.
  const size_t lead = tx ? 0 : applied;
  if (applied == list.size() && lead == 0) return out;
  if (PQenterPipelineMode(conn) != 1) return out;
  const std::string bound = tLockWaitBoundMs > 0 ? std::to_string(tLockWaitBoundMs) : std::string();
  const char* lockValues[] = {bound.c_str()};
  // The applied statements first, each behind a sync of its own: an
  // implicit transaction each, as an autocommit statement with its lock
  // bound. They move no epoch: what they change, no reading reads (the
  // caller's word).
  bool sent = true;
  for (size_t i = 0; i < lead; ++i) {
    sent = sent && (bound.empty() || send(conn, kLockTimeoutSet, 1, nullptr, lockValues));
    sent = sent && send(conn, list[i].sql, list[i].nParams, list[i].types, list[i].values);
    sent = sent && PQpipelineSync(conn) == 1;
  }
  const bool reads = applied < list.size();
  const bool sendBegin = reads && tx && !beginSent;
  sent = sent && (!sendBegin || send(conn, "BEGIN"));
  if (reads) {
    sent = sent && (tx ? send(conn, kBatchSavepoint) && send(conn, kBatchReadOnly) : send(conn, kBatchBegin));
    sent = sent && (bound.empty() || send(conn, kLockTimeoutSet, 1, nullptr, lockValues));
    for (size_t i = applied; i < list.size(); ++i)
      sent = sent && send(conn, list[i].sql, list[i].nParams, list[i].types, list[i].values);
    sent = sent && PQpipelineSync(conn) == 1;
    sent = sent && (tx ? send(conn, kBatchUndo) && send(conn, kBatchRelease) : send(conn, kBatchEnd));
    sent = sent && PQpipelineSync(conn) == 1;
  }
  countTrip();
  if (!sent) {
    // Nothing of it ran for certain: each statement goes alone (an applied
    // one may then run twice).
    leavePipeline(conn);
    if (PQstatus(conn) == CONNECTION_BAD) noteLost();
    return out;
  }
  countStatements(lead + list.size() - applied);
  const auto until = deadline();
  size_t reached = applied;
  bool setUp = true;
  bool undone = !reads;
  bool leadAnswered = lead == 0;  // every applied statement's outcome came
  QString lostText;
  QString failedText;  // the primary message of the statement that failed
  try {
    // Each is done once its sync came back (its transaction ended).
    for (size_t i = 0; i < lead; ++i) {
      const bool boundSet = bound.empty() || isOk(takeQueryResult(until).get());
      PgResult r = takeQueryResult(until);
      if (!awaitSync(until)) break;
      leadAnswered = i + 1 == lead;
      if (!boundSet || !r) continue;  // skipped: it runs alone
      if (isOk(r.get())) {
        out[i].kind = BatchOutcome::Kind::Done;
        out[i].result = std::move(r);
      } else if (PQresultStatus(r.get()) == PGRES_FATAL_ERROR) {
        const EDatabaseError e = resultError(conn, r.get());
        out[i].kind = BatchOutcome::Kind::Failed;
        out[i].message = e.message();
        out[i].sqlState = e.sqlState();
      }
    }
    if (reads) {
      if (sendBegin) {
        PgResult begin = takeQueryResult(until);
        if (isOk(begin.get()))
          beginSent = true;  // from here a lost connection loses the transaction
        else
          setUp = false;
      }
      for (int i = tx ? 2 : 1; i > 0; --i) setUp = isOk(takeQueryResult(until).get()) && setUp;
      if (!bound.empty()) setUp = isOk(takeQueryResult(until).get()) && setUp;
      bool stopped = !setUp;
      for (; reached < list.size(); ++reached) {
        PgResult r = takeQueryResult(until);
        if (stopped || !r) continue;
        BatchOutcome& o = out[reached];
        if (isOk(r.get())) {
          o.kind = BatchOutcome::Kind::Done;
          o.result = std::move(r);
          continue;
        }
        stopped = true;  // the server skipped the rest
        if (PQresultStatus(r.get()) != PGRES_FATAL_ERROR) continue;
        if (const char* primary = PQresultErrorField(r.get(), PG_DIAG_MESSAGE_PRIMARY))
          failedText = QString::fromUtf8(primary);
        const EDatabaseError e = resultError(conn, r.get());
        if (e.sqlState() == kReadOnlyState) continue;  // it writes: it runs alone
        o.kind = BatchOutcome::Kind::Failed;
        o.message = e.message();
        o.sqlState = e.sqlState();
      }
      awaitSync(until);
      bool ended = true;
      for (int i = tx ? 2 : 1; i > 0; --i) ended = isOk(takeQueryResult(until).get()) && ended;
      awaitSync(until);
      undone = ended;
    }
  } catch (const EDatabaseError& e) {
    lostText = e.message();  // the reply deadline passed: the connection is closed
  }
  leavePipeline(conn);
  if (broken || PQstatus(conn) == CONNECTION_BAD) {
    if (lostText.isEmpty())
      lostText = QStringLiteral("Connection to the database lost: ") +
                 (failedText.isEmpty() ? firstLine(PQerrorMessage(conn)) : failedText);
    noteLost();
    // A read-only batch took nothing of the transaction with it.
    if (sendBegin) txGoneWithConnection = false;
    // The first read without its result fails as it would alone; the later
    // ones meet the loss themselves. A loss among the applied statements
    // reached no read: those without their outcome, and every read, run
    // alone (an applied one may then run twice).
    if (!leadAnswered) {
      for (size_t i = 0; i < out.size(); ++i)
        if (i >= applied || out[i].kind != BatchOutcome::Kind::Done) out[i] = BatchOutcome{};
      return out;
    }
    size_t first = applied;
    while (first < out.size() && out[first].kind == BatchOutcome::Kind::Done) ++first;
    for (size_t i = first; i < out.size(); ++i) out[i] = BatchOutcome{};
    if (first < out.size()) {
      out[first].kind = BatchOutcome::Kind::Failed;
      out[first].message = lostText;
      out[first].sqlState = kLostState;
    }
    return out;
  }
  if (!undone) {
    // Left inside the batch's own transaction or savepoint: nothing of the
    // batch may stay, so what the connection holds is ended.
    if (!tx) {
      simple("ROLLBACK");
    } else {
      PgResult undo = simple("ROLLBACK TO SAVEPOINT kovardb_batch; RELEASE SAVEPOINT kovardb_batch");
      if (!isOk(undo.get())) {
        simple("ROLLBACK");
        beginSent = false;
        txLost = true;
      }
    }
  }
  return out;
}

void Handle::Impl::finishTransaction(const char* sql) {
  moved();
  const bool wasBegun = beginSent;
  const bool lost = txLost;
  const bool gone = txGoneWithConnection;
  const bool commit = std::strcmp(sql, "COMMIT") == 0;
  beginSent = false;
  txLost = false;
  txGoneWithConnection = false;
  if (gone) {
    if (commit) throw EDatabaseError(kGoneText, kLostState);
    return;  // the server rolled it back when the connection went
  }
  if (lost && commit) throw EDatabaseError(kLostText);
  if (!wasBegun) return;
  if (!broken && looksDead()) noteLost();
  // Once the COMMIT is with the server, a loss leaves its outcome unknown:
  // the server may have committed before the connection went.
  bool sent = false;
  PgResult r;
  if (!broken) {
    ++roundTrips;
    const auto until = deadline();
    sent = PQsendQuery(conn, sql) == 1;
    try {
      if (sent) r = takeQueryResult(until);
    } catch (const EDatabaseError&) {
      // The reply deadline passed; the connection was closed.
    }
  }
  if (broken || PQstatus(conn) == CONNECTION_BAD) {
    noteLost();
    if (commit) throw EDatabaseError(sent ? kInDoubtText : kGoneText, sent ? kInDoubtState : kLostState);
    return;
  }
  if (!isOk(r.get())) throwResultError(conn, r.get());
  // COMMIT of a failed transaction answers ROLLBACK without an error.
  if (commit && std::strcmp(PQcmdStatus(r.get()), "COMMIT") != 0)
    throw EDatabaseError(QStringLiteral("The transaction was rolled back by the server"));
  keepEngineSettings();
}

void Handle::Impl::commitPending() {
  const Turn turn(*this);
  if (inTx) finishTransaction("COMMIT");
}

void Handle::Impl::rollbackPending() {
  const Turn turn(*this, Turn::Past::Wait);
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
  if (conn)
    PQsetNoticeProcessor(
        conn, [](void*, const char*) {}, nullptr);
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
  // A FATAL that arrives while idle is only a notice to libpq; the socket may
  // still look open for a moment after it.
  PQsetNoticeReceiver(
      conn,
      [](void* arg, const PGresult* r) {
        const char* severity = PQresultErrorField(r, PG_DIAG_SEVERITY_NONLOCALIZED);
        if (severity && (qstrcmp(severity, "FATAL") == 0 || qstrcmp(severity, "PANIC") == 0))
          static_cast<Handle::Impl*>(arg)->serverEnding = true;
      },
      h->d_.get());
  std::lock_guard lock(h->d_->mutex);
  h->d_->startSession();
  return h;
}

bool Handle::inTransaction() const { return d_->inTx.load(); }

void Handle::startTransaction() {
  const Turn turn(*d_);
  if (d_->inTx) throw EDatabaseError(QStringLiteral("A user transaction is already in progress"));
  d_->beginSent = false;
  d_->txLost = false;
  d_->inTx = true;
  d_->moved();
}

void Handle::commit() {
  const Turn turn(*d_);
  if (!d_->inTx) return;
  d_->inTx = false;
  d_->finishTransaction("COMMIT");
}

void Handle::rollback() {
  const Turn turn(*d_, Turn::Past::Wait);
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

namespace {

SessionStep makeStep(const QString& name, const QString& sql, const QStringList& values) {
  SessionStep step{name, sql.toStdString(), {}, {}};
  for (const QString& v : values) {
    step.values.push_back(v.toStdString());
    step.nulls.push_back(v.isNull());
  }
  return step;
}

void keep(std::vector<SessionStep>& steps, SessionStep step) {
  for (SessionStep& s : steps)
    if (s.name == step.name) {
      s = std::move(step);
      return;
    }
  steps.push_back(std::move(step));
}

}  // namespace

void Handle::runSessionStep(const QString& name, const QString& sql, const QStringList& values) {
  SessionStep step = makeStep(name, sql, values);
  std::vector<const char*> binds;
  for (size_t i = 0; i < step.values.size(); ++i)
    binds.push_back(step.nulls[i] ? nullptr : step.values[i].c_str());
  // Under one lock: a reconnect between running and keeping would miss it.
  const Turn turn(*d_);
  d_->countStatements();
  d_->moved();
  d_->prepareConnection();
  if (d_->inTx)
    d_->execInTransaction(step.sql.c_str(), int(binds.size()), nullptr, binds.data());
  else
    d_->runStep(step);
  d_->keepEngineSettings();
  keep(d_->steps, std::move(step));
}

void Handle::keepSessionStep(const QString& name, const QString& sql, const QStringList& values) {
  const Turn turn(*d_);
  keep(d_->steps, makeStep(name, sql, values));
}

void Handle::dropSessionStep(const QString& name) {
  const Turn turn(*d_);
  std::erase_if(d_->steps, [&](const SessionStep& s) { return s.name == name; });
}

QStringList Handle::sessionSteps() const {
  const Turn turn(*d_);
  QStringList names;
  for (const SessionStep& s : d_->steps) names << s.name;
  return names;
}

void Handle::setReplyTimeout(int ms) { d_->replyTimeoutMs = ms > 0 ? ms : 0; }
int Handle::replyTimeout() const { return d_->replyTimeoutMs.load(); }

Stats Handle::stats() const {
  return Stats{d_->statements.load(), d_->roundTrips.load(), d_->reconnects.load(), d_->losses.load(),
               d_->connectionReads.load()};
}

void Handle::resetStats() {
  d_->statements = 0;
  d_->roundTrips = 0;
  d_->connectionReads = 0;
  d_->reconnects = 0;
  d_->losses = 0;
}

QString Handle::userName() const {
  const Turn turn(*d_);
  const char* user = PQparameterStatus(d_->conn, "session_authorization");
  return QString::fromUtf8(user ? user : PQuser(d_->conn));
}

QString Handle::serverHost() const {
  const Turn turn(*d_);
  return QString::fromUtf8(PQhost(d_->conn));
}

QString Handle::serverPort() const {
  const Turn turn(*d_);
  return QString::fromUtf8(PQport(d_->conn));
}

QString Handle::databaseName() const {
  const Turn turn(*d_);
  return QString::fromUtf8(PQdb(d_->conn));
}

}  // namespace db
