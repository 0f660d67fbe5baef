/*
 * Turns a query's text and parameters into statements on the shared handle and serves the rows
 * through a cursor and typed field readers. Opening and executing meet in run(), which closes the
 * old rows, parses and binds, then takes a result from the server or from an earlier reading: a
 * batch's, a scope's, the connection's or the query's own last one. An earlier reading has to
 * match in text and binds, and for most kinds counters (the handle's epoch, the thread's,
 * gReadingsEnded) must not have moved since. Steps build on each other: prepareParams() comes
 * before bindParams(), and bindParams() before readKey(). Rows added by the caller lie over the
 * server's result in a separate order list, so the result itself can be shared.
 */
#include <algorithm>
#include <atomic>
#include <charconv>
#include <cmath>
#include <cstring>
#include <numeric>
#include <optional>
#include <thread>

#include "db/readings.h"
#include "handle_impl.h"
#include "servertext.h"
#include "sqlparse.h"

namespace db {
namespace {

// Decides how a cell's text is read and written. Field::kind() hands it out as an int, and the
// Field readers cast it back.
enum class Kind { Integer, Float, Date, Boolean, Text };

// Types not listed are read as text. A numeric counts as Float, so AsFloat() rounds it to a double
// while AsString() still gives the digits the server sent.
Kind kindOf(Oid type) {
  switch (type) {
    case 20:
    case 21:
    case 23:
    case 26:  // int8 int2 int4 oid
      return Kind::Integer;
    case 700:
    case 701:
    case 1700:  // float4 float8 numeric
      return Kind::Float;
    case 1082:
    case 1114:
    case 1184:  // date timestamp timestamptz
      return Kind::Date;
    case 16:
      return Kind::Boolean;
    default:
      return Kind::Text;
  }
}

// Unquoted names come back from the server folded to lower case; on Oracle they
// are upper case. A name holding an upper-case letter was quoted: kept as is.
QString columnName(const QString& name) {
  // So customer_id becomes CUSTOMER_ID and CustomerId stays. A name quoted in all lower case
  // cannot be told from an unquoted one and is upper-cased too; fieldIndex() ignores case, so
  // lookups work either way.
  for (QChar c : name)
    if (c.isUpper()) return name;
  return name.toUpper();
}

// Type 0 leaves it to the server to work out the parameter's type from the statement.
constexpr Oid kUnknownOid = 0, kInt4Oid = 23, kInt8Oid = 20, kNumericOid = 1700, kTimestampOid = 1114;

// Being noreturn, it can end a switch case without a break; the switches below rely on that.
[[noreturn]] void conversionError(const char* text, const char* what) {
  throw EDatabaseError(
      QStringLiteral("'%1' is not a valid %2").arg(QString::fromUtf8(text), QLatin1String(what)));
}

// A value in the text the server would send for a column of that kind, so
// the fields read it as they read the server's; nullopt for NULL.
std::optional<std::string> cellText(Kind kind, const rtl::Variant& v) {
  using T = rtl::Variant::Type;
  if (v.isEmpty()) return std::nullopt;
  // Shared by the three writers below. Each copies its text out into a string before returning, so
  // one may be called after another.
  char buf[48];
  const auto integer = [&](std::int64_t i) {
    return std::string(buf, static_cast<size_t>(std::to_chars(buf, buf + sizeof buf, i).ptr - buf));
  };
  const auto real = [&](double d) { return std::string(buf, detail::formatDouble(d, buf)); };
  const auto date = [&](rtl::DateTime d) {
    const size_t n = detail::formatTimestamp(d, buf);
    // A length of 0 means the date could not be written; the message then shows its day number
    // instead.
    if (n == 0) conversionError(real(d.days).c_str(), "date and time");
    return std::string(buf, n);
  };
  if (v.type() == T::Text) {
    const QString s = v.toString();
    if (s.isEmpty()) return std::nullopt;  // Oracle: the empty string is NULL
    if (kind == Kind::Text) return s.toStdString();
    // Typed as text: it must read as the column's kind.
    const std::string t = s.trimmed().toStdString();
    std::int64_t i = 0;
    double d = 0;
    rtl::DateTime when;
    switch (kind) {
      case Kind::Integer:
        if (detail::parseInt(t.data(), t.size(), i)) return integer(i);
        // Text that is no plain integer but reads as a whole double is taken too: a value read as
        // 5.0 gives 5, one read as 5.5 is refused. The 9.2e18 bound keeps the cast inside int64,
        // which ends near 9.223e18; beyond that the cast is undefined.
        if (detail::parseDouble(t.data(), t.size(), d) && d == std::trunc(d) && std::fabs(d) < 9.2e18)
          return integer(static_cast<std::int64_t>(d));
        conversionError(t.c_str(), "integer value");
      case Kind::Float:
        if (detail::parseDouble(t.data(), t.size(), d)) return real(d);
        conversionError(t.c_str(), "floating point value");
      case Kind::Date:
        // The text is kept as typed, only trimmed: AsDateTime() reads it back with the same parser
        // that accepted it here.
        if (detail::parseTimestamp(t.data(), t.size(), when)) return t;
        conversionError(t.c_str(), "date and time");
      case Kind::Boolean: {
        // The result is the server's own form, t or f, because the Field readers look only at that
        // first letter.
        const QString b = s.trimmed();
        if (b.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0 || b == QLatin1String("1"))
          return std::string("t");
        if (b.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0 || b == QLatin1String("0"))
          return std::string("f");
        conversionError(t.c_str(), "boolean value");
      }
      case Kind::Text:
        break;
    }
    return t;
  }
  const bool isDate = v.type() == T::Date, isBool = v.type() == T::Boolean;
  switch (kind) {
    case Kind::Integer: {
      if (isDate) conversionError(date(v.toDateTime()).c_str(), "integer value");
      if (isBool) return integer(v.toBool() ? 1 : 0);
      if (v.type() == T::Integer) return integer(v.toInt());
      const double d = v.toDouble();
      // NaN fails the first test, being unequal to itself. Infinity equals its own trunc, so the
      // bound is what refuses it.
      if (d != std::trunc(d) || !(std::fabs(d) < 9.2e18)) conversionError(real(d).c_str(), "integer value");
      return integer(static_cast<std::int64_t>(d));
    }
    case Kind::Float:
      if (isDate) conversionError(date(v.toDateTime()).c_str(), "floating point value");
      if (isBool) return integer(v.toBool() ? 1 : 0);
      // Integers skip the double, which would lose digits above 2^53: 9007199254740993 would turn
      // into 9007199254740992.
      return v.type() == T::Integer ? integer(v.toInt()) : real(v.toDouble());
    case Kind::Date:
      if (isBool) conversionError(v.toBool() ? "True" : "False", "date and time");
      return date(v.toDateTime());
    case Kind::Boolean:
      if (isDate) conversionError(date(v.toDateTime()).c_str(), "boolean value");
      return std::string(v.toDouble() != 0 || (isBool && v.toBool()) ? "t" : "f");
    case Kind::Text:
      if (isDate) return date(v.toDateTime());
      // The same words AsString() gives for a boolean column.
      if (isBool) return std::string(v.toBool() ? "True" : "False");
      return v.type() == T::Integer ? integer(v.toInt()) : real(v.toDouble());
  }
  return std::nullopt;
}

}  // namespace

// One reading's rows, with the name and Kind of each column worked out once by keepRows(). The
// open query and its LastRead can share it, so closing may only drop a reference. Added rows must
// stay out of it, or a later OpenAgain that takes the same rows would show them.
struct Query::Result {
  PgResult res;
  std::uint64_t number = 0;  // which reading
  int rows = 0;
  std::vector<QString> names;
  std::vector<QString> serverNames;
  std::vector<Kind> kinds;
};

// What a batch read for a query: its result or its error, for the text and
// binds it was sent with.
struct Query::Ahead {
  // Compared by address only, not followed.
  const Handle* handle = nullptr;
  std::uint64_t epoch = 0;
  std::uint64_t ended = 0;  // gReadingsEnded when it was sent
  QueryBatch::Validity validity = QueryBatch::Validity::UntilNextStatement;
  std::thread::id thread;
  // Taken after the batch has run, so the batch's own statements do not make its readings stale.
  std::uint64_t threadEpoch = 0;
  std::string sql;
  // The entry of a NULL stays an empty string; nulls tells the two apart.
  std::vector<std::string> binds;
  std::vector<bool> nulls;
  std::vector<unsigned int> types;
  BatchOutcome outcome;
};

namespace {
// Moved by EndReadings: a reading made before it stands for nothing after.
std::atomic<std::uint64_t> gReadingsEnded{0};
}  // namespace

// Stored in a ReadScope beside its readKey(). A failed one throws its error again at each open
// that finds it, without asking the server.
struct ReadScope::Reading {
  const Handle* handle = nullptr;
  std::uint64_t ended = 0;   // gReadingsEnded when it was read: it stands only until it moves
  std::uint64_t number = 0;  // the reading's number once opened: each copy is the same reading
  BatchOutcome outcome;      // Done (its rows, copied for each open) or Failed
};

// The rows added on this side, and where each visible row comes from.
struct Query::ClientRows {
  // ~i is negative for every i from 0 up, so the sign alone tells an added row from a server row:
  // ~0 is -1, ~1 is -2.
  std::vector<int> order;  // per visible row: the server's row, or ~i for rows[i]
  // Rows are only appended, so the indexes held in order stay right. An empty optional is a NULL
  // cell.
  std::vector<std::vector<std::optional<std::string>>> rows;
};

// What Open or OpenAgain read last, and when (the handle's epoch after it).
struct Query::LastRead {
  const Handle* handle = nullptr;
  std::uint64_t epoch = 0;
  std::uint64_t ended = 0;  // gReadingsEnded when it was read
  std::string key;
  std::shared_ptr<Result> result;
  // Kept because run() sets the query's count to 0 first, and a reading that stands sends nothing
  // that could fill it again.
  std::int64_t rowsAffected = 0;
};

// ---- Param -----------------------------------------------------------------

void Param::setAsString(const QString& s) { value_ = rtl::Variant(s); }
// The Variant type chosen by these setters picks the type sent to the server in bindParams(), so
// setting 5 as an integer and as a float gives two different binds.
void Param::setAsInteger(std::int64_t i) { value_ = rtl::Variant(i); }
void Param::setAsFloat(double d) { value_ = rtl::Variant(d); }
void Param::setAsDateTime(rtl::DateTime d) { value_ = rtl::Variant(d); }
void Param::setValue(const rtl::Variant& v) { value_ = v; }
void Param::clear() { value_ = rtl::Variant::null(); }

// ---- Query -----------------------------------------------------------------

QueryPointer::QueryPointer(Query* q) : q_(q) {
  if (q) alive_ = q->alive_;
}

Query::Query(Database& db) : db_(&db) { db.attach(this); }

// db_ can be null, which run() also checks for; then there is nothing to detach from.
Query::~Query() {
  if (db_) db_->detach(this);
}

void Query::setSQL(const QString& text) {
  sql_ = text.split(QLatin1Char('\n'));
  // A final line break adds no line: "a\n" is one line, not two. An empty text keeps its single
  // empty line.
  if (sql_.size() > 1 && sql_.last().isEmpty()) sql_.removeLast();
}

void Query::prepareParams() {
  // Parsing waits until the parameters or the text are needed, so callers need not announce an
  // edit: a changed sql_ no longer equals parsedFor_.
  if (parsed_ && sql_ == parsedFor_) return;
  // Parsed before anything is changed; if this throws, the old parameters and text are still in
  // place.
  detail::ParsedSql parsed = detail::parseSql(text());
  // Values already given survive an edit of the text, as long as the name does.
  std::vector<std::unique_ptr<Param>> fresh;
  fresh.reserve(parsed.names.size());
  for (const QString& name : parsed.names) {
    // Parameters already moved to fresh are null here, hence the test of p. Moving the owner
    // leaves the Param at its address, so a reference from ParamByName() outlives an edit that
    // keeps the name; a dropped name destroys its Param.
    auto it = std::find_if(params_.begin(), params_.end(), [&](const auto& p) {
      return p && p->name().compare(name, Qt::CaseInsensitive) == 0;
    });
    fresh.push_back(it != params_.end() ? std::move(*it) : std::make_unique<Param>(name));
  }
  params_ = std::move(fresh);
  sqlUtf8_ = std::move(parsed.text);
  control_ = static_cast<int>(parsed.control);
  parsedFor_ = sql_;
  parsed_ = true;
}

Param* Query::FindParam(const QString& name) {
  prepareParams();
  for (auto& p : params_)
    if (p->name().compare(name, Qt::CaseInsensitive) == 0) return p.get();
  return nullptr;
}

Param& Query::ParamByName(const QString& name) {
  if (Param* p = FindParam(name)) return *p;
  throw EDatabaseError(QStringLiteral("Parameter '%1' not found").arg(name));
}

int Query::paramCount() {
  prepareParams();
  return static_cast<int>(params_.size());
}

Param& Query::Params(int i) {
  prepareParams();
  if (i < 0 || i >= static_cast<int>(params_.size()))
    throw EDatabaseError(QStringLiteral("List index out of bounds (%1)").arg(i));
  return *params_[static_cast<size_t>(i)];
}

// Writes each value as text and points bindValues_ at it. The vectors get their full size first,
// since growing bindText_ later could move the strings and leave the pointers dangling. The
// pointers hold until the next call.
void Query::bindParams() {
  const size_t n = params_.size();
  bindText_.resize(n);
  bindValues_.resize(n);
  bindTypes_.resize(n);
  char buf[48];
  for (size_t i = 0; i < n; ++i) {
    const rtl::Variant& v = params_[i]->value();
    std::string& text = bindText_[i];
    Oid type = kUnknownOid;
    bool null = false;
    switch (v.type()) {
      case rtl::Variant::Type::Unassigned:
      case rtl::Variant::Type::Null:
        null = true;
        break;
      case rtl::Variant::Type::Boolean:
        // Sent as the number 1 or 0, not as the server's boolean.
        text.assign(1, v.toBool() ? '1' : '0');
        type = kInt4Oid;
        break;
      case rtl::Variant::Type::Integer:
        text.assign(buf, static_cast<size_t>(std::to_chars(buf, buf + sizeof buf, v.toInt()).ptr - buf));
        type = kInt8Oid;
        break;
      case rtl::Variant::Type::Float:
        text.assign(buf, detail::formatDouble(v.toDouble(), buf));
        // As numeric rather than float8, so that against a numeric column the server compares in
        // decimal, not in binary.
        type = kNumericOid;
        break;
      case rtl::Variant::Type::Date: {
        const size_t len = detail::formatTimestamp(v.toDateTime(), buf);
        // Thrown before anything is sent. In a batch or a scope, one such value stops the whole
        // group.
        if (len == 0)
          throw EDatabaseError(
              QStringLiteral("Invalid date value for parameter '%1'").arg(params_[i]->name()));
        text.assign(buf, len);
        type = kTimestampOid;
        break;
      }
      case rtl::Variant::Type::Text: {
        const QString s = v.toString();
        if (s.isEmpty()) {
          null = true;  // Oracle: the empty string is NULL
        } else {
          const QByteArray utf8 = s.toUtf8();
          text.assign(utf8.constData(), static_cast<size_t>(utf8.size()));
        }
        break;  // unknown type: the server reads it as it would a literal
      }
    }
    bindTypes_[i] = type;
    // A NULL leaves whatever text an earlier bind put in bindText_[i]. Readers must test
    // bindValues_[i] first, as readKey() and readAhead() do.
    bindValues_[i] = null ? nullptr : text.c_str();
  }
}

// Tells the watchers when the cursor ended on another row (or the query
// opened or closed) by the time the move returns, also when it threw.
class Query::CursorMove {
 public:
  // Notes the state before the move. It is declared ahead of the changes in each moving method, so
  // its destructor runs after them.
  explicit CursorMove(Query* q)
      : q_(q),
        active_(q->active_),
        row_(q->row_),
        count_(q->RecordCount()),
        result_(q->result_.get()),
        opens_(q->opens_) {}
  ~CursorMove() {
    // bof_ and eof_ are not compared: a Next() on the last row sets only eof_ and tells nobody. A
    // watcher must not throw, because an exception leaving a destructor ends the program.
    if (q_->watchers_.empty()) return;
    // An open is news even when it took the very rows it had.
    if (q_->active_ == active_ && q_->row_ == row_ && q_->RecordCount() == count_ &&
        q_->result_.get() == result_ && q_->opens_ == opens_)
      return;
    auto watchers = q_->watchers_;  // a watcher may remove itself
    // A watcher removed by an earlier one in this loop is still called once, from the copy.
    for (auto& w : watchers)
      if (w.second) w.second();
  }
  CursorMove(const CursorMove&) = delete;
  CursorMove& operator=(const CursorMove&) = delete;

 private:
  Query* q_;
  bool active_;
  int row_;
  int count_;
  // Only compared, as the result may be freed by then. A new result could land at the same
  // address, but an open also moves opens_.
  const void* result_;
  std::uint64_t opens_;
};

int Query::addCursorWatcher(std::function<void()> watcher) {
  // Ids count up and are not handed out again, so a late removal cannot hit another watcher.
  watchers_.emplace_back(++nextWatcher_, std::move(watcher));
  return nextWatcher_;
}

void Query::removeCursorWatcher(int id) {
  for (auto it = watchers_.begin(); it != watchers_.end(); ++it)
    if (it->first == id) {
      // The erase invalidates the iterator, so the loop has to end here. An unknown id changes
      // nothing.
      watchers_.erase(it);
      return;
    }
}

void Query::run(bool wantRows, ReadMode mode) {
  CursorMove move(this);
  // Closed before anything can fail: when the run throws, the query is left closed rather than
  // showing old rows.
  closeRows();
  rowsAffected_ = 0;
  readingStood_ = false;
  // Only the reading this run makes can stand for a later one.
  std::shared_ptr<LastRead> previous = std::move(last_);
  if (!db_) throw EDatabaseError(QStringLiteral("Database not connected"));
  Handle& h = db_->requireHandle();
  prepareParams();
  // COMMIT or ROLLBACK given as text becomes the handle's own transaction step and does not pass
  // through exec().
  if (control_ != static_cast<int>(detail::Control::None)) {
    h.impl()->countStatements();
    if (control_ == static_cast<int>(detail::Control::Commit))
      h.commitPending();
    else
      h.rollbackPending();
  } else {
    bindParams();
    // Taken out whether or not it fits, so a batch's reading serves one run at most; the next open
    // asks again.
    std::shared_ptr<Ahead> ahead = std::move(ahead_);
    if (ahead && readAhead(*ahead, h)) {
      if (ahead->outcome.kind == BatchOutcome::Kind::Failed)
        throw EDatabaseError(ahead->outcome.message, ahead->outcome.sqlState);
      keepRows(ahead->outcome.result.release(), wantRows);
    } else if (mode == ReadMode::ForConnection) {
      PgResult r = h.impl()->execForConnection(readKey(), sqlUtf8_.c_str(), static_cast<int>(params_.size()),
                                               bindTypes_.data(), bindValues_.data());
      keepRows(r.release(), wantRows);
    } else if (ReadScope* scope = mode == ReadMode::Kept ? ReadScope::current(*db_) : nullptr) {
      // A Kept open with no scope for this database on this thread fails the condition above and
      // runs as a plain Open.
      std::string key = readKey();
      // A reading from before a wait for the operator is read again.
      std::erase_if(scope->readings_, [](const auto& r) { return r.second->ended != gReadingsEnded.load(); });
      for (const auto& [k, reading] : scope->readings_) {
        if (k != key || reading->handle != &h) continue;
        const BatchOutcome& o = reading->outcome;
        // Failures get here from ReadScope::open() only. When exec() throws further down, nothing
        // is stored and the next open sends the statement again.
        if (o.kind == BatchOutcome::Kind::Failed) throw EDatabaseError(o.message, o.sqlState);
        keepRows(PQcopyResult(o.result.get(), PG_COPYRES_ATTRS | PG_COPYRES_TUPLES), wantRows);
        // Each copy is the same reading.
        if (result_) {
          // The first open gives the reading its number and later copies take it over, so
          // ReadingNumber() is equal for all of them.
          if (reading->number == 0) reading->number = result_->number;
          result_->number = reading->number;
        }
        // An emptied key marks the reading as found and skips the read below.
        key.clear();
        break;
      }
      if (!key.empty()) {
        auto reading = std::make_shared<ReadScope::Reading>();
        // Noted before the statement runs: if EndReadings() is called meanwhile, the reading is
        // already stale and the next Kept open drops it.
        reading->ended = gReadingsEnded.load();
        PgResult r = h.impl()->exec(sqlUtf8_.c_str(), static_cast<int>(params_.size()), bindTypes_.data(),
                                    bindValues_.data());
        reading->handle = &h;
        reading->outcome.kind = BatchOutcome::Kind::Done;
        // The scope keeps a copy and the query takes the original, so neither depends on how long
        // the other lives.
        reading->outcome.result.reset(PQcopyResult(r.get(), PG_COPYRES_ATTRS | PG_COPYRES_TUPLES));
        keepRows(r.release(), wantRows);
        if (result_) reading->number = result_->number;
        scope->readings_.emplace_back(std::move(key), std::move(reading));
      }
    } else if (mode == ReadMode::Again) {
      // From now on a plain Open of this query keeps its reading too, for a later OpenAgain to
      // stand on.
      readsAgain_ = true;
      std::string key = readKey();
      std::shared_ptr<LastRead> last = std::move(previous);
      if (last && last->handle == &h && last->epoch == h.impl()->epoch.load() &&
          last->ended == gReadingsEnded.load() && last->key == key) {
        // The rows are shared, not copied. Rows the caller had added are gone, since closeRows()
        // dropped them above.
        result_ = last->result;
        rowsAffected_ = last->rowsAffected;
        readingStood_ = true;
      } else {
        last = std::make_shared<LastRead>();
        last->ended = gReadingsEnded.load();
        // exec() reports the epoch while it still holds the mutex. Loading it afterwards could
        // take in another thread's statement and let a stale reading stand.
        PgResult r = h.impl()->exec(sqlUtf8_.c_str(), static_cast<int>(params_.size()), bindTypes_.data(),
                                    bindValues_.data(), &last->epoch);
        keepRows(r.release(), wantRows);
        last->handle = &h;
        last->key = std::move(key);
        last->result = result_;
        last->rowsAffected = rowsAffected_;
      }
      // Set only on success; after a throw last_ stays empty and the next OpenAgain goes to the
      // server.
      last_ = std::move(last);
    } else if (mode == ReadMode::Applied) {
      // The final false leaves the epoch where it is, so readings made earlier go on standing. It
      // fits only statements whose change none of them reads.
      PgResult r = h.impl()->exec(sqlUtf8_.c_str(), static_cast<int>(params_.size()), bindTypes_.data(),
                                  bindValues_.data(), nullptr, false);
      keepRows(r.release(), wantRows);
    } else {
      // Kept only for a query read again this way: a closed query keeps no rows otherwise.
      auto last = wantRows && readsAgain_ ? std::make_shared<LastRead>() : nullptr;
      if (last) last->ended = gReadingsEnded.load();
      PgResult r = h.impl()->exec(sqlUtf8_.c_str(), static_cast<int>(params_.size()), bindTypes_.data(),
                                  bindValues_.data(), last ? &last->epoch : nullptr);
      keepRows(r.release(), wantRows);
      // A later OpenAgain may stand on it.
      if (last) {
        last->handle = &h;
        last->key = readKey();
        last->result = result_;
        last->rowsAffected = rowsAffected_;
        last_ = std::move(last);
      }
    }
  }
  // Reached only when nothing threw. For COMMIT or ROLLBACK opened as a query there is no result:
  // the query is active with no fields and no rows.
  if (wantRows) {
    ++opens_;
    active_ = true;
    row_ = 0;
    bof_ = true;
    eof_ = RecordCount() == 0;
  }
}

// The statement as sent, its bind types and values: equal keys, equal reads.
std::string Query::readKey() const {
  // Each bind adds a zero byte, its type, then a colon and the text, or a dash for NULL. An int8 5
  // adds 20:5 and a NULL adds 0-, while the text "-" adds 0:-, so the two stay apart. Needs
  // bindParams() first.
  std::string key = sqlUtf8_;
  for (size_t i = 0; i < bindValues_.size(); ++i) {
    key += '\0';
    key += std::to_string(bindTypes_[i]);
    key += bindValues_[i] ? ':' + bindText_[i] : std::string("-");
  }
  return key;
}

// The batch's reading stands for this run: the same statement, and nothing
// else ran on the handle since (or the caller said it changes nothing).
bool Query::readAhead(const Ahead& a, const Handle& h) const {
  if (a.handle != &h) return false;
  switch (a.validity) {
    // The strictest: a counted statement from any thread on this handle ends it.
    case QueryBatch::Validity::UntilNextStatement:
      if (a.epoch != h.impl()->epoch.load() || a.ended != gReadingsEnded.load()) return false;
      break;
    // Other threads' statements do not count here, but this thread's do, on whichever handle it
    // ran them.
    case QueryBatch::Validity::UntilThisThreadsNextStatement:
      if (a.thread != std::this_thread::get_id() || a.threadEpoch != Handle::Impl::threadEpoch() ||
          a.ended != gReadingsEnded.load())
        return false;
      break;
    // No counter is asked, not even gReadingsEnded; only the handle, the text and the binds must
    // match.
    case QueryBatch::Validity::Kept:
      break;
  }
  // The types count as well: the same digits bound as int8 or left untyped may mean different
  // things to the server.
  if (a.sql != sqlUtf8_ || a.types != bindTypes_ || a.binds.size() != bindValues_.size()) return false;
  for (size_t i = 0; i < a.binds.size(); ++i) {
    const bool null = bindValues_[i] == nullptr;
    if (a.nulls[i] != null || (!null && a.binds[i] != bindText_[i])) return false;
  }
  return true;
}

void Query::keepRows(pg_result* taken, bool wantRows) {
  // Owned from the first line, so the result is freed on each way out, also when something below
  // throws.
  PgResult r(taken);
  const char* affected = PQcmdTuples(r.get());
  // The text is empty for a command that counts no rows; rowsAffected_ then keeps the 0 run() gave
  // it.
  if (affected && *affected) detail::parseInt(affected, std::strlen(affected), rowsAffected_);
  if (!wantRows) return;
  // One counter for all queries and threads. Numbers start at 1, which leaves 0 to mean no
  // reading.
  static std::atomic<std::uint64_t> readings{0};
  auto res = std::make_shared<Result>();
  res->number = ++readings;
  res->rows = PQntuples(r.get());
  const int cols = PQnfields(r.get());
  res->names.reserve(static_cast<size_t>(cols));
  res->serverNames.reserve(static_cast<size_t>(cols));
  res->kinds.reserve(static_cast<size_t>(cols));
  for (int c = 0; c < cols; ++c) {
    res->serverNames.push_back(QString::fromUtf8(PQfname(r.get(), c)));
    res->names.push_back(columnName(res->serverNames.back()));
    res->kinds.push_back(kindOf(PQftype(r.get(), c)));
  }
  res->res = std::move(r);
  result_ = std::move(res);
}

// ---- QueryBatch ------------------------------------------------------------

void QueryBatch::add(Query& q, Validity validity) { queries_.emplace_back(&q, validity); }
// Only the address is kept, so the query must still exist when open() runs; its text and
// parameters are read then, not now.
void QueryBatch::addApplied(Query& q) { applied_.push_back(&q); }

// Fills sent so that outcomes[i] belongs to sent[i], as control statements are left out. The count
// of applied ones shrinks with them: of three applied queries with a COMMIT as the second, two are
// sent as applied. The statements point into the queries' own buffers, which must not be bound
// again before execBatch() returns.
std::vector<BatchOutcome> Query::sendTogether(Handle& h, const std::vector<Query*>& queries,
                                              std::vector<Query*>& sent, std::uint64_t& epoch,
                                              size_t applied) {
  std::vector<BatchStatement> statements;
  size_t appliedSent = 0;
  for (size_t i = 0; i < queries.size(); ++i) {
    Query* q = queries[i];
    q->prepareParams();
    if (q->control_ != static_cast<int>(detail::Control::None)) continue;  // runs when opened
    q->bindParams();
    statements.push_back({q->sqlUtf8_.c_str(), static_cast<int>(q->params_.size()), q->bindTypes_.data(),
                          q->bindValues_.data()});
    sent.push_back(q);
    if (i < applied) ++appliedSent;
  }
  return h.impl()->execBatch(statements, &epoch, appliedSent);
}

void QueryBatch::open() {
  if (applied_.empty() && queries_.empty()) return;
  Handle& h = db_.requireHandle();
  // The applied ones go first because execBatch() takes them by count from the front.
  std::vector<Query*> all = applied_, sent;
  for (auto& [q, validity] : queries_) all.push_back(q);
  // Dropped before sending, so that if the batch throws no query opens from an older one.
  for (Query* q : all) q->ahead_.reset();
  std::uint64_t epoch = 0;
  const std::uint64_t ended = gReadingsEnded.load();
  std::vector<BatchOutcome> outcomes = Query::sendTogether(h, all, sent, epoch, applied_.size());
  // An applied statement's outcome stands whatever runs after it.
  const auto validityOf = [this](const Query* q) {
    // Looked up first, so a query added both ways counts as applied.
    if (std::find(applied_.begin(), applied_.end(), q) != applied_.end()) return Validity::Kept;
    for (const auto& [added, validity] : queries_)
      if (added == q) return validity;
    return Validity::UntilNextStatement;
  };
  for (size_t i = 0; i < sent.size(); ++i) {
    // Without an ahead_ the query sends its own statement when opened. Applied ones inside a
    // transaction go this way.
    if (outcomes[i].kind == BatchOutcome::Kind::NotRun) continue;
    Query& q = *sent[i];
    auto a = std::make_shared<Query::Ahead>();
    a->handle = &h;
    a->validity = validityOf(&q);
    a->epoch = epoch;
    a->ended = ended;
    a->thread = std::this_thread::get_id();
    a->threadEpoch = Handle::Impl::threadEpoch();
    a->sql = q.sqlUtf8_;
    a->types = q.bindTypes_;
    a->binds.resize(q.bindValues_.size());
    a->nulls.resize(q.bindValues_.size());
    for (size_t b = 0; b < q.bindValues_.size(); ++b) {
      a->nulls[b] = q.bindValues_[b] == nullptr;
      if (!a->nulls[b]) a->binds[b] = q.bindText_[b];
    }
    // A failure travels along and is thrown when that query is opened, not here.
    a->outcome = std::move(outcomes[i]);
    q.ahead_ = std::move(a);
  }
  // Emptied only after the batch went through; when sending throws, the queries stay listed.
  applied_.clear();
  queries_.clear();
}

// ---- ReadScope -------------------------------------------------------------

namespace {
thread_local ReadScope* tReadScope = nullptr;
}

// Scopes form a stack per thread, linked through outer_. They must end in reverse order on the
// thread that made them, or tReadScope would point to a dead scope.
ReadScope::ReadScope(Database& db) : db_(db), outer_(tReadScope) { tReadScope = this; }

ReadScope::~ReadScope() { tReadScope = outer_; }

ReadScope* ReadScope::current(const Database& db) {
  // Goes from the innermost scope outwards and passes over those of other databases.
  for (ReadScope* s = tReadScope; s; s = s->outer_)
    if (&s->db_ == &db) return s;
  return nullptr;
}

void ReadScope::add(Query& q) { pending_.push_back(&q); }

// Deletes nothing itself: readings carry the old count and are turned down or dropped when next
// looked at. Batch outcomes with Kept validity are not touched by it.
void EndReadings() { ++gReadingsEnded; }

void ReadScope::open() {
  if (pending_.empty()) return;
  std::vector<Query*> all = std::move(pending_);
  // Emptied before sending, so a throw leaves no query pending.
  pending_.clear();
  Handle& h = db_.requireHandle();
  std::vector<Query*> sent;
  std::uint64_t epoch = 0;
  const std::uint64_t ended = gReadingsEnded.load();
  // Stale readings go first; left in place, their keys would keep the fresh ones below from being
  // stored.
  std::erase_if(readings_, [ended](const auto& r) { return r.second->ended != ended; });
  std::vector<BatchOutcome> outcomes = Query::sendTogether(h, all, sent, epoch);
  for (size_t i = 0; i < sent.size(); ++i) {
    if (outcomes[i].kind == BatchOutcome::Kind::NotRun) continue;
    std::string key = sent[i]->readKey();
    // The first outcome for a key stays. Two pending queries with equal text and binds then share
    // one reading.
    if (std::any_of(readings_.begin(), readings_.end(), [&](const auto& r) { return r.first == key; }))
      continue;
    auto r = std::make_shared<Reading>();
    r->handle = &h;
    r->ended = ended;
    r->outcome = std::move(outcomes[i]);
    readings_.emplace_back(std::move(key), std::move(r));
  }
}

void Query::Open() { run(true); }
void Query::OpenForConnection() { run(true, ReadMode::ForConnection); }
void Query::OpenAgain() { run(true, ReadMode::Again); }
void Query::OpenKept() { run(true, ReadMode::Kept); }
void Query::OpenApplied() { run(true, ReadMode::Applied); }

// Tells whether the open rows were read with the parameters as they are now, not whether the data
// is still current. It needs a last_, so it is false after an open that kept none. Binding here
// rewrites the bind buffers but leaves the rows alone.
bool Query::ReadAsBound() {
  if (!active_ || !last_ || last_->result != result_) return false;
  prepareParams();
  if (control_ != static_cast<int>(detail::Control::None)) return false;
  bindParams();
  return readKey() == last_->key;
}

std::uint64_t Query::ReadingNumber() const { return active_ && result_ ? result_->number : 0; }
void Query::ExecSQL() { run(false); }

void Query::Close() {
  CursorMove move(this);
  closeRows();
}

// Tells no watcher itself; callers hold a CursorMove. A LastRead may keep the result alive beyond
// this.
void Query::closeRows() {
  active_ = false;
  result_.reset();
  client_.reset();
  row_ = 0;
  bof_ = eof_ = true;
}

void Query::requireActive() const {
  if (!active_) throw EDatabaseError(QStringLiteral("Cannot perform this operation on a closed dataset"));
}

// A closed query is at both ends, so a loop until Eof() stops at once instead of throwing.
bool Query::Eof() const { return !active_ || eof_; }
bool Query::Bof() const { return !active_ || bof_; }

int Query::RecordCount() const {
  if (!active_ || !result_) return 0;
  return client_ ? static_cast<int>(client_->order.size()) : result_->rows;
}

// The new row takes the current row's place and pushes that one down.
void Query::InsertRecord(const FieldValues& values) { addRecord(RecordCount() == 0 ? 0 : row_, values); }
void Query::AppendRecord(const FieldValues& values) { addRecord(RecordCount(), values); }

void Query::addRecord(int at, const FieldValues& values) {
  CursorMove move(this);
  requireActive();
  // The whole row is built before client_ is touched, so an unknown name or a bad value leaves the
  // rows as they were. Columns not named stay NULL.
  std::vector<std::optional<std::string>> row(static_cast<size_t>(FieldCount()));
  for (const auto& [name, value] : values) {
    const int col = fieldIndex(name);
    if (col < 0) throw EDatabaseError(QStringLiteral("Field '%1' not found").arg(name));
    row[static_cast<size_t>(col)] = cellText(result_->kinds[static_cast<size_t>(col)], value);
  }
  if (!client_) {
    client_ = std::make_unique<ClientRows>();
    client_->order.resize(static_cast<size_t>(result_->rows));
    // The first added row switches to the order list, which starts as the server's own order 0, 1,
    // 2 and so on.
    std::iota(client_->order.begin(), client_->order.end(), 0);
  }
  client_->rows.push_back(std::move(row));
  // With three server rows and the first added row going in at 1, order becomes 0, -1, 1, 2; a
  // second one at the end adds -2.
  client_->order.insert(client_->order.begin() + at, ~static_cast<int>(client_->rows.size() - 1));
  row_ = at;
  bof_ = eof_ = false;
}

void Query::First() {
  CursorMove move(this);
  requireActive();
  row_ = 0;
  bof_ = true;
  eof_ = RecordCount() == 0;
}

void Query::Next() {
  CursorMove move(this);
  requireActive();
  // The cursor stays on the last row and only eof_ turns on. With three rows two calls reach row_
  // 2 and the third sets eof_.
  if (row_ + 1 < RecordCount()) {
    ++row_;
    bof_ = false;
  } else {
    eof_ = true;
  }
}

void Query::Prior() {
  CursorMove move(this);
  requireActive();
  // After a forward loop row_ is still the last row, so this goes to the one before it. To read
  // backwards from the last row, call Last() and loop until Bof().
  if (row_ > 0) {
    --row_;
    eof_ = false;
  } else {
    bof_ = true;
  }
}

void Query::Last() {
  CursorMove move(this);
  requireActive();
  // The max keeps row_ at 0 when there are no rows.
  row_ = std::max(RecordCount() - 1, 0);
  eof_ = true;
  bof_ = RecordCount() == 0;
}

void Query::setRecNo(int recNo) {
  CursorMove move(this);
  requireActive();
  // Also needed for clamp, which is undefined when its upper bound 0 is below its lower bound 1.
  if (RecordCount() == 0) return;
  // Numbers count from 1 and are pulled into range: with three rows, 9 gives row_ 2 and 0 gives
  // row_ 0.
  row_ = std::clamp(recNo, 1, RecordCount()) - 1;
  bof_ = eof_ = false;
}

int Query::FieldCount() const { return active_ && result_ ? static_cast<int>(result_->names.size()) : 0; }

Field Query::Fields(int i) const {
  requireActive();
  if (i < 0 || i >= FieldCount())
    throw EDatabaseError(QStringLiteral("Field index out of range (%1)").arg(i));
  return Field(this, i);
}

QString Query::fieldName(int i) const {
  requireActive();
  if (i < 0 || i >= FieldCount())
    throw EDatabaseError(QStringLiteral("Field index out of range (%1)").arg(i));
  return result_->names[static_cast<size_t>(i)];
}

QString Query::serverFieldName(int i) const {
  requireActive();
  if (i < 0 || i >= FieldCount())
    throw EDatabaseError(QStringLiteral("Field index out of range (%1)").arg(i));
  return result_->serverNames[static_cast<size_t>(i)];
}

// When two columns share a name, the first one wins. A closed query has no fields and gives -1.
int Query::fieldIndex(const QString& name) const {
  const int n = FieldCount();
  for (int i = 0; i < n; ++i)
    if (result_->names[static_cast<size_t>(i)].compare(name, Qt::CaseInsensitive) == 0) return i;
  return -1;
}

// Unlike FieldByName() it does not throw, not even on a closed query; out is left alone when
// nothing is found.
bool Query::FindField(const QString& name, Field* out) const {
  const int i = fieldIndex(name);
  if (i < 0) return false;
  if (out) *out = Field(this, i);
  return true;
}

Field Query::FieldByName(const QString& name) const {
  requireActive();
  const int i = fieldIndex(name);
  if (i < 0) throw EDatabaseError(QStringLiteral("Field '%1' not found").arg(name));
  return Field(this, i);
}

// The pointer leads into the result or the added row, so it is good only while those rows are
// held. Null means NULL or no such row.
const char* Query::cell(int col, int row, int* length) const {
  requireActive();
  if (col < 0 || col >= FieldCount())
    throw EDatabaseError(QStringLiteral("Field index out of range (%1)").arg(col));
  // In an empty query row_ is 0 and the count is 0, so its fields read as NULL instead of
  // throwing.
  if (row < 0 || row >= RecordCount()) return nullptr;
  if (client_) {
    // From here row is the server's row number, or the complement of an added row's index.
    row = client_->order[static_cast<size_t>(row)];
    if (row < 0) {
      const auto& v = client_->rows[static_cast<size_t>(~row)][static_cast<size_t>(col)];
      if (!v) return nullptr;
      if (length) *length = static_cast<int>(v->size());
      return v->c_str();
    }
  }
  // Asked first because PQgetvalue gives an empty string for NULL.
  if (PQgetisnull(result_->res.get(), row, col)) return nullptr;
  if (length) *length = PQgetlength(result_->res.get(), row, col);
  return PQgetvalue(result_->res.get(), row, col);
}

Field Query::FieldAt(int recNo, int i) const {
  requireActive();
  if (recNo < 1 || recNo > RecordCount())
    throw EDatabaseError(QStringLiteral("Record number out of range (%1)").arg(recNo));
  Field f = Fields(i);
  // Fixes the field to that visible position without moving the cursor. A row inserted above
  // shifts which record it reads.
  f.row_ = recNo - 1;
  return f;
}

bool Query::Locate(const QString& name, const rtl::Variant& value, bool caseInsensitive) {
  CursorMove move(this);
  requireActive();
  const int col = fieldIndex(name);
  if (col < 0) throw EDatabaseError(QStringLiteral("Field '%1' not found").arg(name));
  const int saved = row_;
  const Field f(this, col);
  const Kind kind = result_->kinds[static_cast<size_t>(col)];
  // row_ itself is the loop variable, since f reads at the cursor. Watchers hear nothing of the
  // scan: CursorMove compares only where it began and where it ended.
  for (row_ = 0; row_ < RecordCount(); ++row_) {
    bool match = false;
    if (value.isEmpty()) {
      match = f.IsNull();
    } else if (f.IsNull()) {
      match = false;
    } else if (kind == Kind::Integer || kind == Kind::Float) {
      // Compared as numbers, so the value 5 finds a numeric 5.00.
      match = f.AsFloat() == value.toDouble();
    } else if (kind == Kind::Date) {
      match = f.AsDateTime() == value.toDateTime();
    } else if (kind == Kind::Boolean) {
      match = f.AsBoolean() == value.toBool();
    } else {
      match = f.AsString().compare(value.toString(),
                                   caseInsensitive ? Qt::CaseInsensitive : Qt::CaseSensitive) == 0;
    }
    if (match) {
      bof_ = eof_ = false;
      return true;
    }
  }
  // Nothing found: the cursor goes back, and bof_ and eof_ were not touched.
  row_ = saved;
  return false;
}

// ---- Field -----------------------------------------------------------------

QString Field::fieldName() const { return q_->fieldName(col_); }

// A negative row_ means the field follows the cursor; otherwise it stays on the row FieldAt() gave
// it.
const char* Field::raw(int* length) const { return q_->cell(col_, row_ < 0 ? q_->row_ : row_, length); }

// Valid once raw() has found a value.
int Field::kind() const { return static_cast<int>(q_->result_->kinds[static_cast<size_t>(col_)]); }

bool Field::IsNull() const { return raw() == nullptr; }

QString Field::AsString() const {
  int length = 0;
  const char* v = raw(&length);
  if (!v) return {};
  // Other kinds come back exactly as the server wrote them.
  if (Kind(kind()) == Kind::Boolean) return *v == 't' ? QStringLiteral("True") : QStringLiteral("False");
  return QString::fromUtf8(v, length);
}

std::int64_t Field::AsInteger() const {
  const char* v = raw();
  // NULL reads as 0, just like a stored zero; IsNull() tells them apart.
  if (!v) return 0;
  const size_t n = std::strlen(v);
  std::int64_t i = 0;
  double d = 0;
  switch (Kind(kind())) {
    case Kind::Boolean:
      return *v == 't' ? 1 : 0;
    case Kind::Date:
      // Drops the time of day by cutting toward zero: 2.75 days gives 2 and -1.25 gives -1.
      return static_cast<std::int64_t>(std::trunc(AsDateTime().days));
    case Kind::Integer:
    case Kind::Text:
      if (detail::parseInt(v, n, i)) return i;
      if (Kind(kind()) == Kind::Text) conversionError(v, "integer value");
      [[fallthrough]];
    case Kind::Float:
      // Written as a negated less-than so that NaN, which a numeric can hold, is refused too.
      if (!detail::parseDouble(v, n, d) || !(std::fabs(d) < 9.2e18)) conversionError(v, "integer value");
      // In the default rounding mode 2.5 gives 2 and 3.5 gives 4.
      return static_cast<std::int64_t>(std::nearbyint(d));  // to nearest, ties to even
  }
  return 0;
}

double Field::AsFloat() const {
  const char* v = raw();
  if (!v) return 0.0;
  switch (Kind(kind())) {
    case Kind::Boolean:
      return *v == 't' ? 1.0 : 0.0;
    case Kind::Date:
      return AsDateTime().days;
    default: {
      double d = 0;
      if (!detail::parseDouble(v, std::strlen(v), d)) conversionError(v, "floating point value");
      return d;
    }
  }
}

rtl::DateTime Field::AsDateTime() const {
  const char* v = raw();
  if (!v) return {};
  switch (Kind(kind())) {
    case Kind::Integer:
    case Kind::Float:
      // A number is taken as a count of days, the reverse of what AsFloat() gives for a date.
      return rtl::DateTime{AsFloat()};
    case Kind::Boolean:
      conversionError(v, "date and time");
    default: {
      rtl::DateTime d;
      if (!detail::parseTimestamp(v, std::strlen(v), d)) conversionError(v, "date and time");
      return d;
    }
  }
}

bool Field::AsBoolean() const {
  const char* v = raw();
  if (!v) return false;
  switch (Kind(kind())) {
    case Kind::Boolean:
      return *v == 't';
    case Kind::Integer:
    case Kind::Float:
      return AsFloat() != 0.0;
    case Kind::Date:
      conversionError(v, "boolean value");
    case Kind::Text: {
      // Accepts the same words as cellText() does for a boolean column; other text throws rather
      // than counting as false.
      const QString s = QString::fromUtf8(v).trimmed();
      if (s.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0 || s == QLatin1String("1")) return true;
      if (s.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0 || s == QLatin1String("0"))
        return false;
      conversionError(v, "boolean value");
    }
  }
  return false;
}

rtl::Variant Field::AsVariant() const {
  if (IsNull()) return rtl::Variant::null();
  // The column's kind picks the type, not the value: a numeric 5 comes back as a float, not as an
  // integer.
  switch (Kind(kind())) {
    case Kind::Integer:
      return rtl::Variant(AsInteger());
    case Kind::Float:
      return rtl::Variant(AsFloat());
    case Kind::Date:
      return rtl::Variant(AsDateTime());
    case Kind::Boolean:
      return rtl::Variant(AsBoolean());
    case Kind::Text:
      break;
  }
  return rtl::Variant(AsString());
}

}  // namespace db
