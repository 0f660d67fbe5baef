#pragma once
// The host stand-in: connects to the ERP database, hands its connection to a
// module through the session rows and DBSync, offers the module's screen
// exports and unloads it. The program (main.cpp) is a thin shell over this.
#include <QString>
#include <QStringList>
#include <memory>

#include "db/database.h"

namespace host {

// Connection settings. The password never comes from the command line: the
// environment (KOVAR_PGPASSWORD) or a file named by --password-file.
struct Settings {
  QString host = QStringLiteral("127.0.0.1");
  QString port = QStringLiteral("5432");
  QString dbname = QStringLiteral("kovar");
  QString user;
  QString password;
  QString language = QStringLiteral("1");
  QString defaultCompany = QStringLiteral("1");
  // A dead server or network fails a statement in bounded time: connecting,
  // unacknowledged bytes (with keepalives on an idle line) and the wait for
  // a reply (KOVAR_PG_REPLY_TIMEOUT seconds, 0 for none) are all bounded.
  int connectTimeoutSeconds = 10;
  int tcpUserTimeoutMs = 30000;
  int replyTimeoutSeconds = 120;
  db::ConnParams connParams() const;  // for PQconnectdbParams
};

struct Options {
  Settings settings;
  QString module;     // "pesamod" or "etiqmod"
  QString moduleDir;  // where lib<module>.so lives; empty: next to the build's host
  QString open;       // a screen export to call at once
  bool modal = false;
  bool smoke = false;  // load, sync, open nothing, release, exit 0
  QString error;       // set when the arguments are wrong
};

// Reads --host --port --dbname --user --password-file --language --company
// --module --module-dir --open --modal --smoke, with KOVAR_PGHOST,
// KOVAR_PGPORT, KOVAR_PGDATABASE, KOVAR_PGUSER, KOVAR_PGPASSWORD,
// KOVAR_MODULE_DIR as defaults. args excludes the program name.
Options parseOptions(const QStringList& args);
QString usage();

// The screen exports a module may have, in button order.
QStringList knownScreenExports();

// One loaded module: dlopen on load, dlclose on destruction.
class Module {
 public:
  // Throws std::runtime_error with dlerror's text.
  static std::unique_ptr<Module> load(const QString& path);
  ~Module();
  Module(const Module&) = delete;
  Module& operator=(const Module&) = delete;

  QString path() const { return path_; }
  QStringList screenExports() const;  // those of knownScreenExports() it has
  // After LibExit the library must be loaded again: both refuse.
  void DBSync(db::Handle* handle);
  void open(const QString& screenExport, bool modal);  // std::runtime_error when missing
  void LibExit();
  bool released() const { return released_; }
  // The module's test hook; empty when the module has none.
  QString info(const QString& change = {}) const;
  // The module's own test clock (its timers and Now()), through its test
  // hook: "start [ms]", "advance <ms>", "stop", "timer <ms>", "shots",
  // "now". Empty when the module has no such hook.
  QString clock(const QString& command) const;

 private:
  Module() = default;
  void* symbol(const char* name) const;
  void* lib_ = nullptr;
  QString path_;
  bool released_ = false;
};

// lib<name>.so in dir, or in the build tree next to this host.
QString modulePath(const QString& name, const QString& dir);

class Session;
// The hand-over: loads the module at path, writes the session rows and hands
// it the session's connection (DBSync).
std::unique_ptr<Module> loadAndSync(const QString& path, Session& session);

// The host's side of the hand-over: its own connection (role, NLS settings
// and company set by itself) and the "*BDE*" session rows it writes before
// each DBSync.
class Session {
 public:
  explicit Session(const Settings& settings);  // connects; EDatabaseError on failure
  ~Session();
  db::Handle* handle() const { return handle_.get(); }
  // SERVER NAME, PORT, DATABASE NAME, USER NAME, LANGUAGE, DEFAULT COMPANY
  // (never the password), in that n_value order.
  void writeSessionRows();
  void writeRow(const QString& name, double order,
                const QString& value);  // name without the prefix; empty value = null

 private:
  Settings settings_;
  std::unique_ptr<db::Handle> handle_;
  std::unique_ptr<db::Database> database_;
};

}  // namespace host
