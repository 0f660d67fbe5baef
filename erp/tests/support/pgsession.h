#pragma once
// One bare libpq session for the tests of the ERP stand-in (the database
// engine is tested on its own; these tests check the server side).
#include <optional>
#include <string>
#include <vector>

#include "db/database.h"

struct pg_conn;

namespace erptest {

using Value = std::optional<std::string>;
using Row = std::vector<Value>;

class PgSession {
 public:
  // Throws std::runtime_error with the server's text when the connection fails.
  explicit PgSession(const db::ConnParams& params);
  ~PgSession();
  PgSession(const PgSession&) = delete;
  PgSession& operator=(const PgSession&) = delete;

  // Runs one statement with text parameters ($1, $2 ...; nullopt = NULL) and
  // returns its rows; throws std::runtime_error with the primary message.
  std::vector<Row> query(const std::string& sql, const std::vector<Value>& params = {});
  // The first column of the first row (nullopt when NULL or no row).
  Value scalar(const std::string& sql, const std::vector<Value>& params = {});
  void exec(const std::string& sql, const std::vector<Value>& params = {}) { query(sql, params); }

  int backendPid();
  // The server's notices so far, in order.
  const std::vector<std::string>& notices() const { return notices_; }

 private:
  pg_conn* conn_ = nullptr;
  std::vector<std::string> notices_;
};

// Tries to connect; returns the server's message, or an empty string when the
// connection was accepted.
std::string connectionError(const db::ConnParams& params);

}  // namespace erptest
