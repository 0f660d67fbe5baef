/*
 * Builds connection settings from the environment and the command line, opens a database
 * connection with them and passes it to a shared library reached through dlopen. parseOptions
 * yields the Settings a Session is made from; loadAndSync then loads the library, writes the
 * session rows and calls DBSync, after which screens open by export name. LibExit ends that phase
 * by setting released_, and destroying the Module closes the library. The library gets the
 * Session's handle as a raw pointer, so the Session must outlive the library's use of it.
 */
#include "host/host.h"

#include <dlfcn.h>

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <stdexcept>

namespace host {

// The units differ: connect_timeout is in seconds, tcp_user_timeout in milliseconds.
// replyTimeoutSeconds is not a libpq keyword, so it is missing here and the Session constructor
// sets it on the handle.
db::ConnParams Settings::connParams() const {
  return {{QStringLiteral("host"), host},
          {QStringLiteral("port"), port},
          {QStringLiteral("dbname"), dbname},
          {QStringLiteral("user"), user},
          {QStringLiteral("password"), password},
          {QStringLiteral("application_name"), QStringLiteral("kovar-host")},
          {QStringLiteral("client_encoding"), QStringLiteral("UTF8")},
          // Screens run statements on the GUI thread: a server or a network
          // that is gone fails them in bounded time instead of freezing the station.
          {QStringLiteral("connect_timeout"), QString::number(connectTimeoutSeconds)},
          {QStringLiteral("keepalives"), QStringLiteral("1")},
          {QStringLiteral("keepalives_idle"), QStringLiteral("30")},
          {QStringLiteral("keepalives_interval"), QStringLiteral("10")},
          {QStringLiteral("keepalives_count"), QStringLiteral("3")},
          {QStringLiteral("tcp_user_timeout"), QString::number(tcpUserTimeoutMs)}};
}

QString usage() {
  return QStringLiteral(
      "usage: kovar_host --module pesamod|etiqmod [--open <export> [--modal]] [--smoke]\n"
      "                  [--host H] [--port P] [--dbname D] [--user U] [--password-file F]\n"
      "                  [--language 1|2|3] [--company N] [--module-dir DIR]\n"
      "The password comes from KOVAR_PGPASSWORD or --password-file, never from the command line.\n"
      "Defaults from KOVAR_PGHOST, KOVAR_PGPORT, KOVAR_PGDATABASE, KOVAR_PGUSER, KOVAR_MODULE_DIR.\n");
}

// Serves both as the whitelist for --open and as the list screenExports() probes, so a new screen
// gets neither a button nor --open until it is named here.
QStringList knownScreenExports() {
  return {QStringLiteral("Ex_F_Quarteio"), QStringLiteral("Ex_F_PesagemGancheira"),
          QStringLiteral("Ex_F_ImpressaoEtiquetasLogin")};
}

// The environment is read first and the arguments afterwards, so an argument wins over its
// variable. Parsing stops at the first error, and the checks across options run only when there
// was none.
Options parseOptions(const QStringList& args) {
  Options o;
  Settings& s = o.settings;
  // A variable that is set but empty still replaces the default.
  auto env = [](const char* name, QString& into) {
    if (qEnvironmentVariableIsSet(name)) into = qEnvironmentVariable(name);
  };
  env("KOVAR_PGHOST", s.host);
  env("KOVAR_PGPORT", s.port);
  env("KOVAR_PGDATABASE", s.dbname);
  env("KOVAR_PGUSER", s.user);
  env("KOVAR_PGPASSWORD", s.password);
  env("KOVAR_MODULE_DIR", o.moduleDir);
  if (qEnvironmentVariableIsSet("KOVAR_PG_REPLY_TIMEOUT")) {
    bool ok = false;
    const int segundos = qEnvironmentVariableIntValue("KOVAR_PG_REPLY_TIMEOUT", &ok);
    // Text that is no number, or a negative one, keeps the default of 120; 0 is accepted and means
    // no limit.
    if (ok && segundos >= 0) s.replyTimeoutSeconds = segundos;
  }
  for (int i = 0; i < args.size(); ++i) {
    const QString& a = args[i];
    // Takes the next argument whatever it looks like and moves i past it, so the loop does not
    // read it again as an option. At the end of the list it sets the error and leaves the target
    // as it was.
    auto value = [&](QString& into) {
      if (i + 1 >= args.size()) {
        o.error = a + QStringLiteral(" needs a value");
        return;
      }
      into = args[++i];
    };
    if (a == QLatin1String("--host"))
      value(s.host);
    else if (a == QLatin1String("--port"))
      value(s.port);
    else if (a == QLatin1String("--dbname"))
      value(s.dbname);
    else if (a == QLatin1String("--user"))
      value(s.user);
    else if (a == QLatin1String("--language"))
      value(s.language);
    else if (a == QLatin1String("--company"))
      value(s.defaultCompany);
    else if (a == QLatin1String("--module"))
      value(o.module);
    else if (a == QLatin1String("--module-dir"))
      value(o.moduleDir);
    else if (a == QLatin1String("--open"))
      value(o.open);
    else if (a == QLatin1String("--modal"))
      o.modal = true;
    else if (a == QLatin1String("--smoke"))
      o.smoke = true;
    else if (a == QLatin1String("--password-file")) {
      QString file;
      value(file);
      // Without this stop, a missing value would go on to open an empty file name and its message
      // would be overwritten.
      if (!o.error.isEmpty()) break;
      QFile f(file);
      if (!f.open(QIODevice::ReadOnly)) {
        o.error = QStringLiteral("cannot read the password file ") + file;
        break;
      }
      // Only the first line counts, and trimming drops its newline. It replaces a password taken
      // from the environment.
      s.password = QString::fromUtf8(f.readLine()).trimmed();
    } else if (a == QLatin1String("--password")) {
      o.error = QStringLiteral("--password is not accepted: use KOVAR_PGPASSWORD or --password-file");
    } else {
      o.error = QStringLiteral("unknown argument ") + a;
    }
    if (!o.error.isEmpty()) break;
  }
  if (o.error.isEmpty()) {
    // modulePath builds a file name from the module name, so only these two names get through. An
    // export is checked against the known list, not against the chosen module: etiqmod with
    // Ex_F_Quarteio passes here and fails in Module::open.
    if (o.module != QLatin1String("pesamod") && o.module != QLatin1String("etiqmod"))
      o.error = QStringLiteral("--module must be pesamod or etiqmod");
    else if (!o.open.isEmpty() && !knownScreenExports().contains(o.open))
      o.error = QStringLiteral("unknown screen export ") + o.open;
    else if (s.user.isEmpty())
      o.error = QStringLiteral("no database user (--user or KOVAR_PGUSER)");
  }
  return o;
}

// ---- Module

std::unique_ptr<Module> Module::load(const QString& path) {
  dlerror();
  // RTLD_NOW makes an unresolved symbol fail here, with a message, and not in a later call.
  // RTLD_LOCAL keeps the modules' equally named exports, such as DBSync, out of the global scope
  // when both are loaded.
  void* lib = dlopen(QFile::encodeName(path).constData(), RTLD_NOW | RTLD_LOCAL);
  if (!lib) {
    const char* e = dlerror();
    throw std::runtime_error(std::string("cannot load ") + path.toStdString() + ": " +
                             (e ? e : "unknown error"));
  }
  // The constructor is private, which rules out std::make_unique.
  std::unique_ptr<Module> m(new Module);
  m->lib_ = lib;
  m->path_ = path;
  return m;
}

// Does not call LibExit: the caller does that first, while the code is still mapped.
Module::~Module() {
  if (lib_) dlclose(lib_);
}

void* Module::symbol(const char* name) const { return lib_ ? dlsym(lib_, name) : nullptr; }

QStringList Module::screenExports() const {
  QStringList found;
  for (const QString& e : knownScreenExports())
    if (symbol(e.toLatin1().constData())) found << e;
  return found;
}

// dlsym carries no type, so the Fn here must match the library's export exactly; the compiler
// cannot check it. The same goes for the other calls below.
void Module::DBSync(db::Handle* handle) {
  if (released_) throw std::runtime_error("the module was released: load it again");
  using Fn = void (*)(void*, db::Handle*, void*);
  auto f = reinterpret_cast<Fn>(symbol("DBSync"));
  if (!f) throw std::runtime_error("the module has no DBSync");
  f(nullptr, handle, nullptr);
}

void Module::open(const QString& screenExport, bool modal) {
  if (released_) throw std::runtime_error("the module was released: load it again");
  using Fn = void (*)(void*, bool);
  auto f = reinterpret_cast<Fn>(symbol(screenExport.toLatin1().constData()));
  if (!f) throw std::runtime_error("the module has no export " + screenExport.toStdString());
  f(nullptr, modal);
}

void Module::LibExit() {
  using Fn = void (*)();
  auto f = reinterpret_cast<Fn>(symbol("LibExit"));
  if (!f) throw std::runtime_error("the module has no LibExit");
  f();
  // Set only once the call has returned, so an exception out of LibExit leaves the module usable.
  // info() and clock() do not look at this flag and still answer after the release.
  released_ = true;
}

QString Module::info(const QString& change) const {
  using Fn = const char* (*)(const char*);
  auto f = reinterpret_cast<Fn>(symbol("KovarModuleInfo"));
  if (!f) return {};
  const QByteArray c = change.toUtf8();
  // Null asks for the text alone, a string also requests a change. The bytes sit in a named
  // variable so that they outlive the call.
  return QString::fromUtf8(f(change.isEmpty() ? nullptr : c.constData()));
}

QString Module::clock(const QString& command) const {
  using Fn = const char* (*)(const char*);
  auto f = reinterpret_cast<Fn>(symbol("KovarModuleClock"));
  if (!f) return {};
  const QByteArray c = command.toUtf8();
  return QString::fromUtf8(f(c.constData()));
}

// With a directory given, the path is returned unchecked and a missing file shows up in dlopen.
// Otherwise the build tree is tried before the program's own directory, and the last return gives
// load() a path to name in its error. Needs the QCoreApplication to exist.
QString modulePath(const QString& name, const QString& dir) {
  const QString file = QStringLiteral("lib") + name + QStringLiteral(".so");
  if (!dir.isEmpty()) return dir + u'/' + file;
  const QString exeDir = QCoreApplication::applicationDirPath();
  for (const QString& candidate :
       {exeDir + QStringLiteral("/../modules/") + name + u'/' + file, exeDir + u'/' + file})
    if (QFileInfo::exists(candidate)) return QFileInfo(candidate).canonicalFilePath();
  return exeDir + u'/' + file;
}

// The rows must be in place before DBSync, which reads and uses them up. Loading comes first, so a
// library that cannot be loaded leaves no rows behind.
std::unique_ptr<Module> loadAndSync(const QString& path, Session& session) {
  auto module = Module::load(path);
  session.writeSessionRows();
  module->DBSync(session.handle());
  return module;
}

// ---- Session

Session::Session(const Settings& settings) : settings_(settings) {
  handle_ = db::Handle::connect(settings.connParams());
  // The handle counts in milliseconds: 120 becomes 120000, and 0 stays 0.
  handle_->setReplyTimeout(settings.replyTimeoutSeconds * 1000);
  database_ = std::make_unique<db::Database>(QStringLiteral("HOST"));
  database_->setHandle(handle_.get());
  // The host prepares its own connection (again after a loss); the library
  // takes it as it is.
  handle_->runSessionStep(QStringLiteral("nls"), QStringLiteral("CALL kovar.set_nls_parameters()"));
  // A company that is not a number falls back to 1. Seventeen digits keep a double exact, and a
  // whole number stays plain: "7" is sent as 7.
  bool ok = false;
  const double empresa = settings.defaultCompany.toDouble(&ok);
  handle_->runSessionStep(QStringLiteral("empresa"), QStringLiteral("CALL pkg_kovar.set_empresa($1)"),
                          {QString::number(ok ? empresa : 1, 'g', 17)});
}

Session::~Session() {
  if (database_) database_->close();
}

void Session::writeRow(const QString& name, double order, const QString& value) {
  db::Query q(*database_);
  q.add(QStringLiteral(
      "INSERT INTO KOVAR.KOVAR_SESSION (name, n_value, c_value) VALUES (:name, :ordem, :valor)"));
  q.ParamByName(QStringLiteral("name")).setAsString(QStringLiteral("*BDE*") + name);
  q.ParamByName(QStringLiteral("ordem")).setAsFloat(order);
  q.ParamByName(QStringLiteral("valor")).setAsString(value);
  q.ExecSQL();
}

// Numbers the rows from 1 in list order, so LANGUAGE gets 5 and DEFAULT COMPANY 6. Reordering the
// list changes n_value.
void Session::writeSessionRows() {
  const std::pair<const char*, QString> rows[] = {
      {"SERVER NAME", settings_.host},     {"PORT", settings_.port},
      {"DATABASE NAME", settings_.dbname}, {"USER NAME", settings_.user},
      {"LANGUAGE", settings_.language},    {"DEFAULT COMPANY", settings_.defaultCompany},
  };
  double order = 1;
  for (const auto& [name, value] : rows) writeRow(QString::fromLatin1(name), order++, value);
}

}  // namespace host
