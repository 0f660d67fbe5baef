#pragma once
// The database engine: one shared connection handle per host connection, the
// Database object a library attaches to it, and Query objects with named binds.
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

#include "rtl/variant.h"

#define KOVARDB_EXPORT __attribute__((visibility("default")))

struct pg_conn;
struct pg_result;

namespace db {

// A database error; what() is the server's message text (primary message).
class KOVARDB_EXPORT EDatabaseError : public std::runtime_error {
 public:
  explicit EDatabaseError(const QString& message, QString sqlState = {});
  QString message() const { return message_; }
  QString sqlState() const { return sqlState_; }
  // The connection to the server was lost or could not be made again
  // (SQLSTATE class 08): nothing of the statement can be assumed done.
  bool connectionLost() const { return sqlState_.startsWith(QLatin1String("08")); }

 private:
  QString message_;
  QString sqlState_;
};

struct Stats {
  std::uint64_t statements = 0;       // statements run by Query/Handle::execute (not BEGIN/COMMIT/savepoints)
  std::uint64_t roundTrips = 0;       // client/server round trips of statements, transaction control included
  std::uint64_t reconnects = 0;       // connections made again after a loss
  std::uint64_t losses = 0;           // connections found lost (or given up for a silent server)
  std::uint64_t connectionReads = 0;  // opens answered by what the connection read before (OpenForConnection)
};

// What the calling thread ran, on every handle, since it started or since
// resetThreadStats (reconnects and losses are not counted per thread): how
// much of a task waits on the database where it runs.
KOVARDB_EXPORT Stats threadStats();
KOVARDB_EXPORT void resetThreadStats();

// Connection parameters are keyword/value pairs for PQconnectdbParams
// (host, port, dbname, user, password, ...). They are never concatenated into
// a conninfo string.
using ConnParams = std::vector<std::pair<QString, QString>>;

// A bare libpq connection from such parameters, opened as every Handle's is
// (PQconnectdbParams, expand_dbname 0, client_encoding UTF8, notices
// silenced). For tests, tools and benchmarks that need libpq itself: the
// caller checks PQstatus and calls PQfinish. Null only when out of memory.
KOVARDB_EXPORT pg_conn* connectLibpq(const ConnParams& params);

// One PGconn, its mutex and its transaction state. Shared by the host and
// every library attached to it. Each statement holds the mutex for itself only.
//
// The engine's own session settings: every connection of a handle reads
// dates in ISO form (DateStyle ISO, the server's day/month order kept),
// floats to their last digit and strings as standard SQL, whatever the
// server's defaults; a statement that changes them gets them set back.
//
// A lost connection (the server restarted, the network dropped) is made again
// by the next statement outside a transaction, and the session's kept steps
// (runSessionStep) run on it before that statement. A transaction open at
// the loss is gone: its statements and its commit fail with a clear message
// until it is ended (rollback, or a commit that reports the loss).
class KOVARDB_EXPORT Handle {
 public:
  // Throws EDatabaseError with the server's text when the connection fails.
  static std::unique_ptr<Handle> connect(const ConnParams& params);
  ~Handle();
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;

  bool inTransaction() const;
  // EDatabaseError when one is already open. BEGIN travels with the first
  // statement, so an empty transaction costs no round trip.
  void startTransaction();
  // Inside a transaction each statement has its own savepoint, so a failed
  // statement undoes only itself. Should the transaction itself be lost (the
  // connection dropped), later statements fail and commit raises.
  void commit();    // no-op outside a transaction
  void rollback();  // no-op outside a transaction
  // What a block's own "commit;" does: commit everything pending; when an
  // explicit transaction was open, a new one is opened at once so the
  // connection stays in the mode it was in.
  void commitPending();

  // Runs one statement without binds and without a result (administrative use).
  void execute(const QString& sql);
  // What a block's own "rollback;" does: undo everything pending, keeping the
  // connection in the mode it was in.
  void rollbackPending();

  // Runs a statement that prepares the server side of the session (the role,
  // the company, the session's key of its private rows, ...) and keeps it
  // under its name, replacing a step of that name; a new connection runs the
  // kept steps again, in the order they were first kept, before any other
  // statement. values bind as text to $1, $2, ... (a null QString as NULL).
  void runSessionStep(const QString& name, const QString& sql, const QStringList& values = {});
  // Keeps a step without running it (the session is already so).
  void keepSessionStep(const QString& name, const QString& sql, const QStringList& values = {});
  void dropSessionStep(const QString& name);
  QStringList sessionSteps() const;  // names, in running order

  // How long a statement waits for the server's reply (milliseconds; 0, the
  // default, waits for ever). When it passes, the statement fails and the
  // connection is closed: a server or a network that stops answering never
  // holds the caller, nor every other thread waiting for the handle, for good.
  void setReplyTimeout(int ms);
  int replyTimeout() const;

  Stats stats() const;
  void resetStats();
  QString userName() const;  // the session user as the server reports it
  QString serverHost() const;
  QString serverPort() const;
  QString databaseName() const;

  struct Impl;
  Impl* impl() const { return d_.get(); }

 private:
  Handle();
  std::unique_ptr<Impl> d_;
};

// Bounds every lock wait of the statements this thread runs while it lives:
// each statement carries its own lock_timeout (SET LOCAL, inside the
// statement's own transaction), so the session's setting, which the other
// threads on the handle share, is never touched. A statement that would wait
// longer fails with the server's text. Scopes nest; 0 or less is no bound.
class KOVARDB_EXPORT LockWaitBound {
 public:
  explicit LockWaitBound(int milliseconds);
  ~LockWaitBound();
  LockWaitBound(const LockWaitBound&) = delete;
  LockWaitBound& operator=(const LockWaitBound&) = delete;
  static int current();  // this thread's bound in milliseconds; 0: none

 private:
  int previous_;
};

class Query;
struct BatchOutcome;

// A named database object of a library ("Data_Base"), attachable to a Handle.
class KOVARDB_EXPORT Database {
 public:
  explicit Database(QString name = QStringLiteral("Data_Base"));
  ~Database();
  Database(const Database&) = delete;
  Database& operator=(const Database&) = delete;

  QString databaseName() const { return name_; }
  bool isNamed(const QString& name) const;  // ignoring case

  void setHandle(Handle* h);  // attach (nullptr detaches); runs no connect handler
  Handle* handle() const { return handle_; }
  bool connected() const { return handle_ != nullptr; }
  Handle& requireHandle() const;  // EDatabaseError "Database not connected" when detached

  // Parameter lines "NAME=value"; lookups ignore case, first line wins.
  QStringList& params() { return params_; }
  const QStringList& params() const { return params_; }
  void setParams(const QString& text);            // one line per line of text
  QString paramValue(const QString& name) const;  // empty when missing
  bool hasParam(const QString& name) const;

  bool inTransaction() const;
  void startTransaction();
  void commit();
  void rollback();
  void commitPending();

  void closeDataSets();  // closes every Query attached to this database
  void close();          // closeDataSets() and detach

 private:
  friend class Query;
  void attach(Query* q);
  void detach(Query* q);
  QString name_;
  Handle* handle_ = nullptr;
  QStringList params_;
  std::mutex queriesMutex_;  // queries are created on the label thread too
  std::vector<Query*> queries_;
};

// Read-only queries opened together: their statements go to the server in
// one round trip (libpq's pipeline mode), in the order added, each read as it
// would be alone (a snapshot of its own, the thread's lock-wait bound).
// Nothing a batch reads is applied: it runs read-only and is rolled back
// (inside a transaction, to a savepoint of its own). Each query keeps what
// its statement gave: its next Open or ExecSQL takes that result, or raises
// that error, instead of running it again, as long as its text and binds are
// as sent and, as its Validity says, no other statement ran since.
// Otherwise, and for a statement the batch could not run (one that writes,
// one after a failure, a lost connection), Open runs it as always.
// So a batch changes no outcome: a statement the code never reaches is
// dropped unseen, a failure is raised where the statement is opened.
class KOVARDB_EXPORT QueryBatch {
 public:
  enum class Validity {
    UntilNextStatement,  // dropped once any other statement runs on the handle
    Kept,                // the caller's word: what it reads, the statements run meanwhile do not change
    // Dropped once the thread that opened the batch runs another statement
    // (on any handle); taken on that thread only. Another thread's
    // statements meanwhile count as run after the reads: the caller's word
    // that until it opens them, its thread waits on nothing another thread
    // does (a task beside the screen, which shares its handle).
    UntilThisThreadsNextStatement,
  };
  explicit QueryBatch(Database& db) : db_(db) {}
  QueryBatch(const QueryBatch&) = delete;
  QueryBatch& operator=(const QueryBatch&) = delete;

  // The query as it stands when open() runs (its text and binds then).
  void add(Query& q, Validity validity = Validity::UntilNextStatement);
  void add(Query* q, Validity validity = Validity::UntilNextStatement) {
    if (q) add(*q, validity);
  }
  // A statement that is applied, drawn early (a sequence's next value): it
  // goes ahead of the reads, in the same round trip, and runs as it would
  // alone (its own implicit transaction, the thread's lock-wait bound). Its
  // query's next Open takes what it gave once, whatever ran meanwhile. The
  // caller's word: it changes nothing any reading of the handle reads (no
  // reading is dropped for it), and running it early, or once more should
  // the batch lose it (a lost connection), changes nothing but when it
  // ran. Inside a transaction it is not sent: Open runs it there.
  void addApplied(Query& q);
  int size() const { return static_cast<int>(applied_.size() + queries_.size()); }
  // One round trip for every query added; raises only an error of the
  // database object itself (not connected), or the connection busy with
  // another thread's statement past the caller's bound (see ReplyWait). The batch may be used again.
  void open();

 private:
  Database& db_;
  std::vector<Query*> applied_;
  std::vector<std::pair<Query*, Validity>> queries_;
};

// Reads a task takes as they were when it began. While a scope lives, a
// query of its database opened with OpenKept on the thread that made the
// scope takes the scope's reading of its text and binds (its rows or its
// error), reading it first when there is none. The caller's word: nothing
// the task runs meanwhile changes what these reads read (a box's
// parameters, rights and server time, for that box). Reads added ahead go
// out together in one round trip (as a QueryBatch runs them); one the
// batch could not run is read when first opened. Scopes nest.
class KOVARDB_EXPORT ReadScope {
 public:
  explicit ReadScope(Database& db);
  ~ReadScope();
  ReadScope(const ReadScope&) = delete;
  ReadScope& operator=(const ReadScope&) = delete;

  // The query as it stands now goes with the next open().
  void add(Query& q);
  // One round trip for the reads added since the last open().
  void open();
  int readings() const { return static_cast<int>(readings_.size()); }

  struct Reading;

 private:
  friend class Query;
  static ReadScope* current(const Database& db);  // this thread's innermost scope of db
  Database& db_;
  ReadScope* outer_;
  std::vector<Query*> pending_;
  std::vector<std::pair<std::string, std::shared_ptr<Reading>>> readings_;
};

class KOVARDB_EXPORT Param {
 public:
  explicit Param(QString name) : name_(std::move(name)) {}
  const QString& name() const { return name_; }
  void setAsString(const QString& s);  // empty text binds as NULL
  void setAsInteger(std::int64_t i);
  void setAsFloat(double d);
  void setAsDateTime(rtl::DateTime d);
  void setValue(const rtl::Variant& v);
  void clear();  // NULL
  const rtl::Variant& value() const { return value_; }
  bool isNull() const { return value_.isEmpty(); }  // an empty text is not null here, but binds as NULL

 private:
  QString name_;
  rtl::Variant value_ = rtl::Variant::null();
};

class KOVARDB_EXPORT Field {
 public:
  QString fieldName() const;
  bool IsNull() const;
  QString AsString() const;  // empty for NULL; numbers with "." as decimal point
  std::int64_t AsInteger() const;
  double AsFloat() const;
  rtl::DateTime AsDateTime() const;
  bool AsBoolean() const;
  rtl::Variant AsVariant() const;  // typed by the column's type; Null for NULL

 private:
  friend class Query;
  Field(const Query* q, int col, int row = -1) : q_(q), col_(col), row_(row) {}
  const char* raw(int* length = nullptr) const;  // nullptr for NULL or no row
  int kind() const;
  const Query* q_;
  int col_;
  int row_;  // -1: the query's current row
};

// SQL as lines; ":name" markers (outside quotes and comments; "::" passes
// through unchanged) become server-side parameters. Bind types: integer as
// bigint, float as numeric, date as timestamp, boolean as integer 0/1, text
// untyped (the server reads it as it would a literal), empty text and Clear as
// NULL. An untyped or NULL marker whose first use gives the server no type
// (":d IS NULL") needs a cast there (":d::timestamp IS NULL"). A Field reads the current row of its
// Query: it stays usable while the cursor moves.
class KOVARDB_EXPORT Query {
 public:
  explicit Query(Database& db);
  explicit Query(Database* db) : Query(*db) {}
  ~Query();
  Query(const Query&) = delete;
  Query& operator=(const Query&) = delete;

  Database& database() const { return *db_; }

  // SQL text
  QStringList& SQL() { return sql_; }
  const QStringList& SQL() const { return sql_; }
  void setSQL(const QString& text);  // replaces all lines
  void add(const QString& line) { sql_.append(line); }
  void clearSQL() { sql_.clear(); }
  QString text() const { return sql_.join(QLatin1Char('\n')); }

  // Parameters (re-derived from the SQL on first use after it changes)
  // Values survive an edit of the text for the names that stay.
  Param& ParamByName(const QString& name);  // EDatabaseError when no such marker
  Param* FindParam(const QString& name);
  int paramCount();
  Param& Params(int i);

  // Runs the statement and keeps its rows; on an open query it runs again.
  // COMMIT / ROLLBACK as the whole text act as Handle::commitPending() /
  // rollbackPending(), so the handle's transaction state stays right.
  void Open();
  // Open for a read that cannot change while the connection lives (the
  // session's user): the first on a connection runs the statement, later
  // ones of the same text and binds take the rows it read, until the
  // connection is lost or made again. Where the statement alone would fail
  // (a lost connection, a transaction that can only fail) it runs as Open.
  void OpenForConnection();
  // Open for a read a task repeats (a list refreshed at each of its steps):
  // when this query's last reading (by OpenAgain, or by Open once it was
  // opened this way) had the same text and binds and no statement ran on the
  // handle since, that reading stands (a read now could give nothing else on
  // this connection); otherwise it runs.
  void OpenAgain();
  // Open for a statement whose change no reading reads (a sequence's next
  // value): it runs always, and leaves the handle's readings standing.
  void OpenApplied();
  // Open for a read a ReadScope keeps (see there); outside one, Open.
  void OpenKept();
  void ExecSQL();  // runs a statement; rows, if any, are discarded
  void Close();
  bool Active() const { return active_; }
  std::int64_t RowsAffected() const { return rowsAffected_; }

  // Cursor over the fetched rows
  bool Eof() const;
  bool Bof() const;
  void First();
  void Next();
  void Prior();
  void Last();
  int RecordCount() const;
  int RecNo() const { return RecordCount() == 0 ? 0 : row_ + 1; }  // 1-based; 0 when empty
  void setRecNo(int recNo);
  bool IsEmpty() const { return RecordCount() == 0; }
  bool Locate(const QString& fieldName, const rtl::Variant& value, bool caseInsensitive = false);

  int FieldCount() const;
  Field Fields(int i) const;
  // Column i of record recNo (1-based) without moving the cursor, for views
  // that copy or paint every row.
  Field FieldAt(int recNo, int i) const;
  Field FieldByName(const QString& name) const;  // ignoring case; EDatabaseError when missing
  bool FindField(const QString& name, Field* out = nullptr) const;
  QString fieldName(int i) const;  // unquoted names come back upper-case
  // The name as the server spelled it (an unquoted name folded to lower case,
  // a quoted alias as written): the one a statement that names the column
  // again, quoted, must use.
  QString serverFieldName(int i) const;
  int fieldIndex(const QString& name) const;  // -1 when missing

  // Rows of this side only (what a screen shows before the server records
  // it): a row with the given fields (the others NULL) before the current row
  // or after the last, the cursor on it. Values take the column's type, so
  // they read and show as the server's would (a value that cannot: the
  // conversion error). The query shows them as its own (RecordCount, Locate,
  // FieldAt, its watchers) until it closes or opens again; nothing is sent.
  using FieldValues = std::vector<std::pair<QString, rtl::Variant>>;
  void InsertRecord(const FieldValues& values);
  void AppendRecord(const FieldValues& values);
  // The last OpenAgain took its earlier reading instead of reading now.
  bool ReadingStood() const { return readingStood_; }
  // Open on the last reading of its text and binds as they are now (see
  // OpenAgain): a refresh with nothing run since could only read it again.
  bool ReadAsBound();
  // Which of the server's readings the rows are (0 while closed): the same
  // number again means the same reading, one that stood included.
  std::uint64_t ReadingNumber() const;

  // Watchers of the current row (the controls that show it): called after the
  // cursor went to another row, a row was added, the query opened or it
  // closed. GUI thread.
  int addCursorWatcher(std::function<void()> watcher);
  void removeCursorWatcher(int id);

  struct Result;
  struct Ahead;

 private:
  friend class Field;
  friend class Database;
  friend class QueryPointer;
  friend class QueryBatch;
  friend class ReadScope;
  // Sends the queries together as a batch does; sent: those that went, in
  // order with the outcomes; epoch: the handle's after the batch.
  // The first `applied` of them are applied statements.
  static std::vector<BatchOutcome> sendTogether(Handle& h, const std::vector<Query*>& queries,
                                                std::vector<Query*>& sent, std::uint64_t& epoch,
                                                size_t applied = 0);
  void prepareParams();
  enum class ReadMode { Always, ForConnection, Again, Kept, Applied };
  void run(bool wantRows, ReadMode mode = ReadMode::Always);
  void closeRows();
  void bindParams();
  void keepRows(pg_result* r, bool wantRows);  // takes the result over
  bool readAhead(const Ahead& a, const Handle& h) const;
  std::string readKey() const;
  const char* cell(int col, int row, int* length) const;  // nullptr for NULL or no such row
  void addRecord(int at, const FieldValues& values);
  void requireActive() const;
  Database* db_;
  QStringList sql_;
  QStringList parsedFor_;  // the lines the markers were last parsed from
  bool parsed_ = false;
  int control_ = 0;      // COMMIT / ROLLBACK statement
  std::string sqlUtf8_;  // the text sent, markers as $n
  std::vector<std::unique_ptr<Param>> params_;
  std::vector<std::string> bindText_;
  std::vector<const char*> bindValues_;
  std::vector<unsigned int> bindTypes_;
  std::shared_ptr<Result> result_;
  std::shared_ptr<Ahead> ahead_;  // what a batch read for this query, until it is opened
  struct LastRead;
  std::shared_ptr<LastRead> last_;  // what the last Open or OpenAgain read
  bool active_ = false;
  std::uint64_t opens_ = 0;  // opens so far: the watchers hear of each
  bool bof_ = true;
  bool eof_ = true;
  int row_ = 0;
  std::int64_t rowsAffected_ = 0;
  bool readingStood_ = false;
  bool readsAgain_ = false;  // opened by OpenAgain once: its Open readings are kept too
  struct ClientRows;
  std::unique_ptr<ClientRows> client_;  // rows added here; null without any
  class CursorMove;
  std::vector<std::pair<int, std::function<void()>>> watchers_;
  int nextWatcher_ = 0;
  std::shared_ptr<const int> alive_ = std::make_shared<const int>(0);  // watched by QueryPointer
};

// What QPointer is to a QObject, for a Query: null once the query is
// destroyed. A job holds the queries of the screen that asked for it this
// way, so a screen closed while the job runs leaves no dangling query. Read
// and use it on the query's own thread (the screen's), where it is destroyed.
class KOVARDB_EXPORT QueryPointer {
 public:
  QueryPointer() = default;
  QueryPointer(std::nullptr_t) {}
  QueryPointer(Query* q);
  Query* data() const { return alive_.expired() ? nullptr : q_; }
  operator Query*() const { return data(); }
  Query* operator->() const { return data(); }
  bool isNull() const { return data() == nullptr; }

 private:
  Query* q_ = nullptr;
  std::weak_ptr<const int> alive_;
};

}  // namespace db
