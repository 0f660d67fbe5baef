#pragma once
// The handle's private state, shared by Handle and Query.
#include <libpq-fe.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "db/database.h"

namespace db {

struct PgResultDeleter {
  void operator()(PGresult* r) const { PQclear(r); }
};
using PgResult = std::unique_ptr<PGresult, PgResultDeleter>;

// One statement of a batch, its text and binds as a Query sends them.
struct BatchStatement {
  const char* sql;
  int nParams;
  const Oid* types;
  const char* const* values;
};

// What became of it: its result, its error, or not run (the query runs it
// again when opened).
struct BatchOutcome {
  enum class Kind { NotRun, Done, Failed } kind = Kind::NotRun;
  PgResult result;
  QString message;
  QString sqlState;
};

// A statement that prepares the session, run again on every new connection.
struct SessionStep {
  QString name;
  std::string sql;
  std::vector<std::string> values;
  std::vector<bool> nulls;
};

// A server backend as the server lists it: its pid, its start (the seconds
// since the epoch, as text) and its login's oid (as text); pid 0: none.
struct Backend {
  int pid = 0;
  std::string start;
  std::string user;
};

struct Handle::Impl {
  using Clock = std::chrono::steady_clock;

  PGconn* conn = nullptr;
  // Held for one statement (or one transaction step) only; taken through
  // Turn where a caller's operator may wait.
  std::timed_mutex mutex;
  // Threads whose operator waits for the mutex (a Turn under a notice): the
  // others let them go first.
  std::atomic<int> operatorsWaiting{0};
  std::atomic<bool> inTx{false};
  bool beginSent = false;             // under mutex: BEGIN of the open transaction went out
  bool txLost = false;                // under mutex: the open transaction could not be kept after a failure
  bool txGoneWithConnection = false;  // under mutex: the open transaction was lost with the connection
  bool broken = false;        // under mutex: the connection is lost; the next statement makes it again
  bool serverEnding = false;  // under mutex: the server said FATAL between statements (it is going away)
  bool savepointsPrepared = false;  // under mutex: the connection holds kovardb_sp / kovardb_rel
  std::vector<SessionStep> steps;   // under mutex
  Backend backend;                  // under mutex: the connection's own
  // Under mutex: the backend of the connection found lost, while it may
  // still be at work at the server (a statement or a COMMIT it never
  // answered). No statement runs on a new connection until it is gone.
  Backend lostBackend;
  std::atomic<int> replyTimeoutMs{0};
  std::atomic<std::uint64_t> statements{0};
  std::atomic<std::uint64_t> roundTrips{0};
  std::atomic<std::uint64_t> reconnects{0};
  std::atomic<std::uint64_t> losses{0};
  std::atomic<std::uint64_t> connectionReads{0};
  // Under mutex: what OpenForConnection read on this connection, by text and
  // binds; emptied when the connection is found lost or made again.
  std::vector<std::pair<std::string, PgResult>> keptReads;
  // Bumped by every statement and transaction step: a batch's results are
  // taken only while it has not moved.
  std::atomic<std::uint64_t> epoch{0};
  // Moves the epoch, and the calling thread's.
  void moved();
  // The calling thread's: bumped by each statement and transaction step it
  // ran, on any handle.
  static std::uint64_t threadEpoch();

  // One statement with text-format binds. Autocommit outside a transaction;
  // inside one, wrapped in its own savepoint, pipelined into one round trip.
  // Returns a TUPLES_OK or COMMAND_OK result; throws EDatabaseError.
  // epochAfter: the epoch the statement left, read under the mutex.
  // moves: false for a statement no reading reads the change of.
  PgResult exec(const char* sql, int nParams, const Oid* types, const char* const* values,
                std::uint64_t* epochAfter = nullptr, bool moves = true);
  // The same, answered from keptReads when this connection already read it
  // (key: its text and binds) and would run it now.
  PgResult execForConnection(const std::string& key, const char* sql, int nParams, const Oid* types,
                             const char* const* values);

  // The counters, the handle's and the calling thread's.
  void countTrip();
  void countStatements(std::uint64_t n = 1);

  // The statements of a batch, read-only and rolled back, in one round trip.
  // Never throws for a statement: each outcome says what it gave. The first
  // `applied` are applied instead, each as alone, ahead of the reads: only
  // outside a transaction (inside one they are not run).
  std::vector<BatchOutcome> execBatch(const std::vector<BatchStatement>& statements,
                                      std::uint64_t* epochAfter = nullptr, size_t applied = 0);

  void commitPending();
  void rollbackPending();
  void finishTransaction(const char* sql);  // under mutex: COMMIT or ROLLBACK if BEGIN went out

  // Under mutex. The engine's settings on a fresh connection; throws.
  void applyEngineSettings();
  // Under mutex: a fresh connection's settings, and its backend read in the
  // same round trip; throws.
  void startSession();
  // Under mutex, on a new connection, before its session steps: the lost
  // connection's backend is ended and seen gone from the server's list in
  // bounded time; throws EDatabaseError (class 08) when it is not.
  void endLostBackend();
  // Under mutex: the connection is usable for the next statement (made
  // again and prepared when it was lost); throws EDatabaseError (class 08).
  void prepareConnection();
  // Under mutex: runs one kept step now, outside any transaction; throws.
  void runStep(const SessionStep& step);
  // Under mutex: set them back when a statement changed them (best effort).
  void keepEngineSettings();
  // Under mutex: one statement in the connection's mode.
  // lockTimeout: the statement's own lock_timeout (for it alone), or nullptr.
  PgResult execAutocommit(const char* sql, int nParams, const Oid* types, const char* const* values,
                          const char* lockTimeout = nullptr);
  PgResult execInTransaction(const char* sql, int nParams, const Oid* types, const char* const* values,
                             const char* lockTimeout = nullptr);

 private:
  PgResult execLocked(const char* sql, int nParams, const Oid* types, const char* const* values,
                      bool moves = true);
  PgResult execBounded(const char* sql, int nParams, const Oid* types, const char* const* values,
                       const char* lockTimeout);
  PgResult simple(const char* sql);  // under mutex, counts a round trip
  void endPipeline(bool sent);       // under mutex, counts a round trip
  // Waits (up to the reply deadline) until a result can be read without
  // blocking; on time-out the connection is closed and EDatabaseError thrown.
  PGresult* nextResult(Clock::time_point deadline);
  PgResult takeQueryResult(Clock::time_point deadline);
  bool awaitSync(Clock::time_point deadline);  // false: the connection went first
  Clock::time_point deadline() const;
  void reconnect();
  // PQreset, given up at until; false when no connection was made.
  bool resetBy(Clock::time_point until);
  void noteLost();
  bool looksDead();
  [[noreturn]] void throwFailure(const PGresult* r);
};

// The handle's mutex for one statement. Under the thread's ReplyWait the
// wait for it (another thread's statement under way on the shared
// connection) has the statement's bound and is told as a slow reply is;
// when the bound passes first, nothing was sent and EDatabaseError is
// thrown. Without a bound it waits as a plain lock does; so does a turn
// that must not be given up (a rollback), told of all the same.
class Turn {
 public:
  enum class Past { GiveUp, Wait };
  explicit Turn(Handle::Impl& d, Past past = Past::GiveUp);
  ~Turn();
  Turn(const Turn&) = delete;
  Turn& operator=(const Turn&) = delete;

 private:
  Handle::Impl& d_;
};

[[noreturn]] void throwResultError(PGconn* conn, const PGresult* r);

}  // namespace db
