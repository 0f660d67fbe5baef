/*
 * Talks to the server through libpq directly and turns each result into rows of optional strings.
 * The constructor opens the connection and collects notices from then on; query sends the
 * statements, and scalar and exec build on it. The session owns its connection until the
 * destructor closes it. connectionError opens and closes one of its own.
 */
#include "support/pgsession.h"

#include <libpq-fe.h>

#include <memory>
#include <stdexcept>

namespace erptest {

PgSession::PgSession(const db::ConnParams& params) : conn_(db::connectLibpq(params)) {
  if (PQstatus(conn_) != CONNECTION_OK) {
    // The message text belongs to the connection, so it is copied before PQfinish frees it. A
    // constructor that throws gets no destructor call, so the connection has to be closed here.
    std::string msg = PQerrorMessage(conn_);
    PQfinish(conn_);
    conn_ = nullptr;
    throw std::runtime_error("connection refused: " + msg);
  }
  PQsetNoticeProcessor(
      conn_, [](void* self, const char* m) { static_cast<PgSession*>(self)->notices_.emplace_back(m); },
      this);
}

PgSession::~PgSession() {
  if (conn_) PQfinish(conn_);
}

std::vector<Row> PgSession::query(const std::string& sql, const std::vector<Value>& params) {
  std::vector<const char*> values;
  values.reserve(params.size());
  for (const auto& p : params) values.push_back(p ? p->c_str() : nullptr);
  std::unique_ptr<PGresult, decltype(&PQclear)> r(
      PQexecParams(conn_, sql.c_str(), static_cast<int>(values.size()), nullptr, values.data(), nullptr,
                   nullptr, 0),
      &PQclear);
  const ExecStatusType st = PQresultStatus(r.get());
  if (st != PGRES_COMMAND_OK && st != PGRES_TUPLES_OK) {
    // A failure without a server report, such as a lost connection, has no primary field; the
    // connection's own message stands in.
    const char* primary = PQresultErrorField(r.get(), PG_DIAG_MESSAGE_PRIMARY);
    throw std::runtime_error(primary ? primary : PQerrorMessage(conn_));
  }
  std::vector<Row> rows;
  for (int i = 0; i < PQntuples(r.get()); ++i) {
    Row row;
    for (int j = 0; j < PQnfields(r.get()); ++j)
      row.push_back(PQgetisnull(r.get(), i, j) ? Value{} : Value{PQgetvalue(r.get(), i, j)});
    rows.push_back(std::move(row));
  }
  return rows;
}

Value PgSession::scalar(const std::string& sql, const std::vector<Value>& params) {
  auto rows = query(sql, params);
  if (rows.empty() || rows.front().empty()) return {};
  return rows.front().front();
}

int PgSession::backendPid() { return PQbackendPID(conn_); }

std::string connectionError(const db::ConnParams& params) {
  PGconn* c = db::connectLibpq(params);
  std::string msg = PQstatus(c) == CONNECTION_OK ? std::string() : std::string(PQerrorMessage(c));
  PQfinish(c);
  return msg;
}

}  // namespace erptest
