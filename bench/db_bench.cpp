// The database engine against bare libpq, per statement, on a real server.
//
//   bash erp/cluster.sh start /tmp/kb && KOVAR_TEST_CLUSTER=/tmp/kb build/h-db/bench/db_bench
//
// Any build folder works; figures mean something in a Release build without
// sanitizers. Stop the cluster with `bash erp/cluster.sh stop /tmp/kb`. The
// machine's load moves these figures: compare medians of interleaved runs
// (--benchmark_repetitions=10 --benchmark_enable_random_interleaving=true).
// Each benchmark reports round trips per statement as the counter "trips".
#include <benchmark/benchmark.h>
#include <libpq-fe.h>

#include <string>

#include "db/database.h"
#include "testsupport/testdb.h"

namespace {

// Created on first use, dropped at exit.
testsupport::TestDatabase& testDb() {
  static testsupport::TestDatabase db;
  static const bool filled = [] {
    db.exec(
        "CREATE TABLE bench_item (id bigint PRIMARY KEY, nome varchar(40), valor numeric(12,3));"
        "INSERT INTO bench_item SELECT n, 'item ' || n, n * 1.5 FROM generate_series(1, 1000) n;"
        "CREATE TABLE bench_log (id bigint, nome varchar(40), valor numeric(12,3));"
        "ANALYZE bench_item;");
    return true;
  }();
  (void)filled;
  return db;
}

struct PgConn {
  PGconn* c = nullptr;
  PgConn() : c(db::connectLibpq(testDb().adminParams())) {}
  ~PgConn() { PQfinish(c); }
  void exec(const char* sql) { PQclear(PQexec(c, sql)); }
};

constexpr int kCommitEvery = 200;  // statements per transaction in the transaction benchmarks

void setTrips(benchmark::State& state, const db::Handle& h) {
  state.counters["trips"] = benchmark::Counter(static_cast<double>(h.stats().roundTrips) / static_cast<double>(state.iterations()));
}

// ---- SELECT by key --------------------------------------------------------

// in_tx 1: inside a transaction (savepoint per statement).
void BM_Select_Query(benchmark::State& state) {
  const bool inTx = state.range(0) == 1;
  auto h = testDb().connectAdmin();
  db::Database d;
  d.setHandle(h.get());
  db::Query q(d);
  q.setSQL("SELECT id, nome, valor FROM bench_item WHERE id = :id");
  std::int64_t id = 0;
  h->resetStats();
  if (inTx) d.startTransaction();
  for (auto _ : state) {
    q.ParamByName("id").setAsInteger(id % 1000 + 1);
    q.Open();
    benchmark::DoNotOptimize(q.FieldByName("NOME").AsString());
    if (++id % kCommitEvery == 0 && inTx) d.commitPending();
  }
  if (inTx) d.commit();
  setTrips(state, *h);
}
BENCHMARK(BM_Select_Query)->ArgName("in_tx")->Arg(0)->Arg(1);

void BM_Select_Libpq(benchmark::State& state) {
  PgConn c;
  const Oid types[] = {20};
  std::int64_t id = 0;
  for (auto _ : state) {
    const std::string v = std::to_string(id % 1000 + 1);
    const char* values[] = {v.c_str()};
    PGresult* r = PQexecParams(c.c, "SELECT id, nome, valor FROM bench_item WHERE id = $1", 1, types, values, nullptr,
                               nullptr, 0);
    benchmark::DoNotOptimize(QString::fromUtf8(PQgetvalue(r, 0, 1)));
    PQclear(r);
    ++id;
  }
  state.counters["trips"] = 1;
}
BENCHMARK(BM_Select_Libpq);

// ---- INSERT ---------------------------------------------------------------

// mode 0: autocommit; 1: inside transactions (savepoint per statement).
void BM_Insert_Query(benchmark::State& state) {
  const bool inTx = state.range(0) == 1;
  auto h = testDb().connectAdmin();
  db::Database d;
  d.setHandle(h.get());
  db::Query q(d);
  q.setSQL("INSERT INTO bench_log (id, nome, valor) VALUES (:id, :nome, :valor)");
  std::int64_t id = 0;
  h->resetStats();
  if (inTx) d.startTransaction();
  for (auto _ : state) {
    q.ParamByName("id").setAsInteger(id);
    q.ParamByName("nome").setAsString(QStringLiteral("caixa"));
    q.ParamByName("valor").setAsFloat(12.345);
    q.ExecSQL();
    if (++id % kCommitEvery == 0 && inTx) d.commitPending();
  }
  if (inTx) d.commit();
  setTrips(state, *h);
}
BENCHMARK(BM_Insert_Query)->ArgName("in_tx")->Arg(0)->Arg(1);

// mode 0: autocommit; 1: inside transactions, no savepoint; 2: inside
// transactions with a savepoint per statement sent one by one; 3: the same
// savepoint, pipelined by hand (what the engine does).
void BM_Insert_Libpq(benchmark::State& state) {
  const int mode = static_cast<int>(state.range(0));
  PgConn c;
  const Oid types[] = {20, 0, 1700};
  std::int64_t id = 0;
  if (mode == 4) {
    PQclear(PQprepare(c.c, "sp", "SAVEPOINT s", 0, nullptr));
    PQclear(PQprepare(c.c, "rel", "RELEASE SAVEPOINT s", 0, nullptr));
  }
  if (mode > 0) c.exec("BEGIN");
  for (auto _ : state) {
    const std::string v = std::to_string(id);
    const char* values[] = {v.c_str(), "caixa", "12.345"};
    if (mode >= 3) {
      PQenterPipelineMode(c.c);
      if (mode == 4) PQsendQueryPrepared(c.c, "sp", 0, nullptr, nullptr, nullptr, 0);
      else PQsendQueryParams(c.c, "SAVEPOINT s", 0, nullptr, nullptr, nullptr, nullptr, 0);
      PQsendQueryParams(c.c, "INSERT INTO bench_log (id, nome, valor) VALUES ($1, $2, $3)", 3, types, values, nullptr,
                        nullptr, 0);
      if (mode == 4) PQsendQueryPrepared(c.c, "rel", 0, nullptr, nullptr, nullptr, 0);
      else PQsendQueryParams(c.c, "RELEASE SAVEPOINT s", 0, nullptr, nullptr, nullptr, nullptr, 0);
      PQpipelineSync(c.c);
      for (int k = 0; k < 3; ++k)
        while (PGresult* r = PQgetResult(c.c)) PQclear(r);
      PQclear(PQgetResult(c.c));  // the sync
      PQexitPipelineMode(c.c);
    } else {
      if (mode == 2) c.exec("SAVEPOINT s");
      PQclear(PQexecParams(c.c, "INSERT INTO bench_log (id, nome, valor) VALUES ($1, $2, $3)", 3, types, values,
                           nullptr, nullptr, 0));
      if (mode == 2) c.exec("RELEASE SAVEPOINT s");
    }
    if (++id % kCommitEvery == 0 && mode > 0) {
      c.exec("COMMIT");
      c.exec("BEGIN");
    }
  }
  if (mode > 0) c.exec("COMMIT");
  state.counters["trips"] = mode == 2 ? 3 : 1;
}
BENCHMARK(BM_Insert_Libpq)->ArgName("mode")->Arg(0)->Arg(1)->Arg(2)->Arg(3)->Arg(4);

// A failing statement inside a transaction: the one case that costs a second trip.
void BM_FailedStatement_InTransaction(benchmark::State& state) {
  auto h = testDb().connectAdmin();
  db::Database d;
  d.setHandle(h.get());
  db::Query q(d);
  q.setSQL("SELECT 1 / :zero");
  q.ParamByName("zero").setAsInteger(0);
  d.startTransaction();
  h->resetStats();
  for (auto _ : state) {
    try {
      q.Open();
    } catch (const db::EDatabaseError&) {
    }
  }
  setTrips(state, *h);
  d.rollback();
}
BENCHMARK(BM_FailedStatement_InTransaction);

}  // namespace

BENCHMARK_MAIN();
