#pragma once
// The handle's private state, shared by Handle and Query.
#include <libpq-fe.h>

#include <atomic>
#include <memory>
#include <mutex>

#include "db/database.h"

namespace db {

struct PgResultDeleter {
  void operator()(PGresult* r) const { PQclear(r); }
};
using PgResult = std::unique_ptr<PGresult, PgResultDeleter>;

struct Handle::Impl {
  PGconn* conn = nullptr;
  std::mutex mutex;  // held for one statement (or one transaction step) only
  std::atomic<bool> inTx{false};
  bool beginSent = false;  // under mutex: BEGIN of the open transaction went out
  bool txLost = false;  // under mutex: the open transaction could not be kept after a failure
  bool savepointsPrepared = false;  // under mutex: the connection holds kovardb_sp / kovardb_rel
  std::atomic<std::uint64_t> statements{0};
  std::atomic<std::uint64_t> roundTrips{0};

  // One statement with text-format binds. Autocommit outside a transaction;
  // inside one, wrapped in its own savepoint, pipelined into one round trip.
  // Returns a TUPLES_OK or COMMAND_OK result; throws EDatabaseError.
  PgResult exec(const char* sql, int nParams, const Oid* types, const char* const* values);

  void commitPending();
  void rollbackPending();
  void finishTransaction(const char* sql);  // under mutex: COMMIT or ROLLBACK if BEGIN went out

 private:
  PgResult execInTransaction(const char* sql, int nParams, const Oid* types, const char* const* values);
  PgResult simple(const char* sql);  // under mutex, counts a round trip
};

[[noreturn]] void throwResultError(PGconn* conn, const PGresult* r);

}  // namespace db
