/*
 * Clones a throwaway PostgreSQL database from a template and drops it when the object is
 * destroyed, or attaches to an existing one and leaves it in place. Construction first reads the
 * port and admin password from the cluster directory, since every later connection is built from
 * them. Plain statements go through run(), queries through the db layer. Each call opens its own
 * connection, so session state such as SET or temporary tables does not carry over from one to the
 * next.
 */
#include "testsupport/testdb.h"

#include <libpq-fe.h>
#include <unistd.h>

#include <QFile>
#include <atomic>
#include <stdexcept>

namespace testsupport {
namespace {

QString readFile(const QString& path) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly))
    throw std::runtime_error(("test cluster not running: cannot read " + path).toStdString());
  // Trimmed because a trailing newline in the file would otherwise become part of the port or
  // password.
  return QString::fromUtf8(f.readAll()).trimmed();
}

QString clusterDir() {
  QString dir = qEnvironmentVariable("KOVAR_TEST_CLUSTER");
  if (dir.isEmpty()) throw std::runtime_error("KOVAR_TEST_CLUSTER is not set (run the tests through ctest)");
  return dir;
}

void run(const db::ConnParams& params, const QString& sql) {
  PGconn* c = db::connectLibpq(params);
  if (PQstatus(c) != CONNECTION_OK) {
    std::string msg = PQerrorMessage(c);
    PQfinish(c);
    throw std::runtime_error("test cluster: " + msg);
  }
  PQsetNoticeProcessor(
      c, [](void*, const char*) {}, nullptr);
  // Several statements in one string run as a single implicit transaction, and only the last
  // result comes back; createLoginRole() depends on this.
  PGresult* r = PQexec(c, sql.toUtf8().constData());
  ExecStatusType st = PQresultStatus(r);
  // Copied into a std::string before PQclear(), which frees the text libpq returned.
  std::string msg = PQresultErrorMessage(r);
  PQclear(r);
  PQfinish(c);
  if (st != PGRES_COMMAND_OK && st != PGRES_TUPLES_OK) throw std::runtime_error("test database: " + msg);
}

// Doubles embedded quotes and adds the outer ones: O'Neil becomes 'O''Neil'.
QString quoteLiteral(const QString& s) {
  QString out = s;
  out.replace(QLatin1Char('\''), QLatin1String("''"));
  return QLatin1Char('\'') + out + QLatin1Char('\'');
}

}  // namespace

TestDatabase::TestDatabase() : TestDatabase(clusterDir()) {}

void TestDatabase::readCluster(const QString& dir) {
  port_ = readFile(dir + "/port");
  adminPassword_ = readFile(dir + "/superuser.pw");
}

TestDatabase::TestDatabase(const Existing& existing) : name_(existing.name), owned_(false) {
  readCluster(existing.clusterDir);
}

TestDatabase::TestDatabase(const QString& dir) {
  readCluster(dir);
  static std::atomic<int> counter{0};
  // The process id separates programs running at once, the counter separates objects within one:
  // process 4321 gets kt_4321_0, then kt_4321_1.
  name_ = QStringLiteral("kt_%1_%2").arg(getpid()).arg(counter++);
  auto admin = adminParams();
  // PostgreSQL cannot create or drop the database a session is connected to, so the admin
  // connection moves to postgres.
  for (auto& [k, v] : admin)
    if (k == "dbname") v = "postgres";
  // Clears a leftover from an earlier process with the same id. DROP and CREATE DATABASE refuse to
  // run inside a transaction, hence two run() calls.
  run(admin, "DROP DATABASE IF EXISTS " + name_ + " WITH (FORCE)");
  run(admin, "CREATE DATABASE " + name_ + " TEMPLATE kovar_template");
}

TestDatabase::~TestDatabase() {
  if (!owned_) return;
  // An exception leaving a destructor would end the test program, so a failed drop is swallowed.
  try {
    auto admin = adminParams();
    for (auto& [k, v] : admin)
      if (k == "dbname") v = "postgres";
    run(admin, "DROP DATABASE IF EXISTS " + name_ + " WITH (FORCE)");
  } catch (...) {
  }
}

db::ConnParams TestDatabase::adminParams() const { return params("kovar_admin", adminPassword_); }

db::ConnParams TestDatabase::params(const QString& user, const QString& password) const {
  return {{"host", host()},           {"port", port_},
          {"dbname", name_},          {"user", user},
          {"password", password},     {"application_name", "kovar-test"},
          {"client_encoding", "UTF8"}};
}

std::unique_ptr<db::Handle> TestDatabase::connectAdmin() const { return db::Handle::connect(adminParams()); }

std::unique_ptr<db::Handle> TestDatabase::connect(const QString& user, const QString& password) const {
  return db::Handle::connect(params(user, password));
}

void TestDatabase::exec(const QString& sql) const { run(adminParams(), sql); }

QStringList TestDatabase::column(const QString& sql) const {
  auto handle = connectAdmin();
  db::Database d(QStringLiteral("TestDatabase"));
  // The handle stays owned by this function and is declared first, so it outlives the Database
  // that borrows it.
  d.setHandle(handle.get());
  QStringList rows;
  {
    db::Query q(d);
    q.setSQL(sql);
    q.Open();
    for (; !q.Eof(); q.Next()) rows << q.Fields(0).AsString();
    q.Close();
  }
  d.close();
  return rows;
}

// First field of the first row; no rows gives a null QString.
QString TestDatabase::value(const QString& sql) const {
  const QStringList rows = column(sql);
  return rows.isEmpty() ? QString() : rows.front();
}

void TestDatabase::createLoginRole(const QString& upperName, const QString& password) const {
  QString ident = upperName;
  ident.replace(QLatin1Char('"'), QLatin1String("\"\""));
  // Roles belong to the whole cluster and suites of other programs set up
  // the same ones at the same time ("tuple concurrently updated"): one at a
  // time, under a lock taken in the one database they all share. The
  // statements run as one transaction, which holds the lock.
  auto admin = adminParams();
  for (auto& [k, v] : admin)
    if (k == "dbname") v = "postgres";
  // An existing role still gets the given password through ALTER ROLE. The three-argument arg()
  // substitutes in one pass, so a %2 inside a name or password stays literal.
  run(admin, QStringLiteral("SELECT pg_advisory_xact_lock(7794001);"
                            "DO $$ BEGIN "
                            "IF NOT EXISTS (SELECT 1 FROM pg_roles WHERE rolname = %1) THEN "
                            "CREATE ROLE \"%2\" LOGIN; END IF; END $$;"
                            "ALTER ROLE \"%2\" LOGIN INHERIT PASSWORD %3;"
                            "GRANT \"KOVAR_USER\" TO \"%2\";")
                 .arg(quoteLiteral(upperName), ident, quoteLiteral(password)));
}

}  // namespace testsupport
