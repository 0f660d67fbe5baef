/*
 * Runs a demo plant for a test: a database, simulated scales, reader and printer, and a host
 * session with one module loaded into it. Plant starts the devices, writes their addresses to the
 * station map and then, from a timer, answers modal dialogs while the test opens screens, types,
 * scans and moves the clock. It changes environment variables and watches the application's
 * windows, which the whole process shares. load must come before open, and the teardown goes from
 * windows to module to session to devices.
 */
#include "testsupport/plant.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QTest>
#include <QTimer>
#include <stdexcept>

#include "db/database.h"
#include "host/host.h"
#include "labelstation.h"
#include "models.h"
#include "printersink.h"
#include "readersim.h"
#include "scalesim.h"
#include "testsupport/stationsession.h"
#include "ui/testclock.h"

namespace testsupport {

namespace {

// Roles are cluster-wide and other test programs log in as OPER1 with this
// password at the same time: resetting it to another would lock them out.
const QString kPassword = QStringLiteral("senha1");

QString sourceDir() {
  const QString dir = qEnvironmentVariable("KOVAR_SOURCE_DIR");
  if (dir.isEmpty()) throw std::runtime_error("KOVAR_SOURCE_DIR is not set (run the test through ctest)");
  return dir;
}

// The demo plant's data files, in order. The roles file takes the
// deployment's password through psql; the harness makes its own login.
void loadPlant(const TestDatabase& db) {
  const QDir demo(sourceDir() + QStringLiteral("/erp/demo"));
  // Sorted by file name, so the names decide the order of loading.
  for (const QString& name : demo.entryList({QStringLiteral("*.sql")}, QDir::Files, QDir::Name)) {
    QFile f(demo.filePath(name));
    if (!f.open(QIODevice::ReadOnly)) throw std::runtime_error("cannot read erp/demo/" + name.toStdString());
    const QString sql = QString::fromUtf8(f.readAll());
    // One line that begins with a backslash makes the whole file be skipped, not just that line:
    // the server cannot parse psql's own commands.
    if (sql.contains(QStringLiteral("\n\\")) || sql.startsWith(u'\\')) continue;  // psql commands
    db.exec(sql);
  }
}

QString modulePathOf(const QString& name) {
  if (name == u"pesamod") return QStringLiteral(KOVAR_PESAMOD_PATH);
  if (name == u"etiqmod") return QStringLiteral(KOVAR_ETIQMOD_PATH);
  throw std::runtime_error("no module " + name.toStdString());
}

// Code 2 gives a string of that one character. Zero, negative codes and codes from 256 up give an
// empty string, which leaves a frame without a start mark.
QString character(int code) { return code > 0 && code < 256 ? QString(QChar(code)) : QString(); }

// A variable that was unset differs from one that was empty, and qgetenv gives the same empty
// value for both, so the had flag decides.
void restoreEnv(const char* name, bool had, const QByteArray& old) {
  if (had)
    qputenv(name, old);
  else
    qunsetenv(name);
}

}  // namespace

// ---- PlantScale

PlantScale::PlantScale(QString model, QString port)
    : model_(std::move(model)), port_(std::move(port)), sim_(std::make_unique<scalesim::SimulatorThread>()) {}

// Defined in this file because unique_ptr needs the simulator's complete type to delete it.
PlantScale::~PlantScale() = default;

void PlantScale::setWeight(double kg, int unstableFrames) {
  // Copied to a local so that the lambda holds the factory itself; naming formatter_ inside it
  // would capture this instead.
  const auto formatter = formatter_;
  sim_->configure([=](scalesim::ScaleSimulator& s) {
    s.setSource(std::make_unique<scalesim::SettlingWeight>(formatter(), kg, unstableFrames));
  });
}

void PlantScale::unplug() {
  // No source: the timer keeps running and sends nothing (a source that ran
  // out would stop it).
  sim_->configure([](scalesim::ScaleSimulator& s) { s.setSource(nullptr); });
}

// ---- Plant

Plant::Plant(const QString& station) : db_(std::make_unique<TestDatabase>()), station_(station) {
  // prepare has to run before setUp, which looks up the scales and the reader in the rows that
  // prepare loads.
  prepare(*db_);
  setUp();
}

// Joins a database that exists already. It loads no data and creates no login, so prepare must
// have been run on that database once before; repeating it for each station would insert the same
// rows again.
Plant::Plant(const QString& station, const Shared& shared)
    : db_(std::make_unique<TestDatabase>(TestDatabase::Existing{shared.clusterDir, shared.database})),
      shared_(true),
      labels_(shared.labels),
      station_(station) {
  setUp();
}

void Plant::prepare(const TestDatabase& db) {
  loadPlant(db);
  db.createLoginRole(login(), kPassword);
}

QString Plant::password() { return kPassword; }

void Plant::setUp() {
  if (!dir_.isValid()) throw std::runtime_error("no temporary folder");
  // The old values are kept before they are overwritten, for the destructor to put back.
  hadStationDir_ = qEnvironmentVariableIsSet("KOVAR_STATION_DIR");
  oldStationDir_ = qgetenv("KOVAR_STATION_DIR");
  hadClient_ = qEnvironmentVariableIsSet("ClientName");
  oldClient_ = qgetenv("ClientName");
  qputenv("KOVAR_STATION_DIR", dir_.path().toLocal8Bit());
  qputenv("ClientName", station_.toLatin1());
  // The devices come first because writeMap lists the addresses they get when they start.
  startDevices();
  writeMap();
  watchDialogs();
}

Plant::~Plant() {
  // The timer's slot uses this object's members, so it is stopped before the rest is taken down.
  // Dialogs that come up from here on are not answered.
  dialogTimer_.reset();
  closeWindows();
  if (module_ && !module_->released()) {
    try {
      // An exception must not leave a destructor, so a failure here is dropped; unload, called by
      // a test, lets the same failure through.
      module_->LibExit();
    } catch (...) {
    }
  }
  module_.reset();
  session_.reset();
  clock_.reset();
  scales_.clear();
  reader_.reset();
  printer_.reset();
  restoreEnv("KOVAR_STATION_DIR", hadStationDir_, oldStationDir_);
  restoreEnv("ClientName", hadClient_, oldClient_);
}

QString Plant::value(const QString& sql) const { return db_->value(sql); }

void Plant::startDevices() {
  // Every scale item of the plant's stations gets a simulator of its model
  // on its port; TCP items get a free loopback port written into their row.
  // A station of a shared plant starts only its own.
  auto handle = db_->connectAdmin();
  db::Database d(QStringLiteral("Plant"));
  d.setHandle(handle.get());
  db::Query q(d);
  q.setSQL(QStringLiteral(
      "SELECT i.id_parametro_balanca_item ID, upper(b.nome_modelo_balanca) MODELO, i.comunicacao "
      "COMUNICACAO, "
      "       upper(i.porta) PORTA, i.inicio_string INICIO, i.caracter_estab ESTAB, i.caracter_zerada OSC, "
      "       i.tamanho_string TAMANHO, i.numero_decimais DECIMAIS "
      "  FROM kovar_pcp.parametro_balanca_item i JOIN kovar_pcp.balanca b ON b.id_balanca = i.id_balanca "
      " WHERE :todas = 1 OR i.id_parametro_balanca IN "
      "       (SELECT id_parametro_balanca FROM kovar_pcp.parametro_balanca WHERE estacao = :estacao) "
      " ORDER BY i.id_parametro_balanca_item"));
  // With 1 the first half of the WHERE holds for each row, and the plant starts the scales of its
  // stations. A shared plant passes 0 and is left with the rows of its own station.
  q.ParamByName(QStringLiteral("todas")).setAsInteger(shared_ ? 0 : 1);
  q.ParamByName(QStringLiteral("estacao")).setAsString(station_);
  q.Open();
  // The updates are gathered and run after the loop, so that the table is not changed while the
  // query over it is still open.
  QStringList tcpUpdates;
  while (!q.Eof()) {
    const QString model = q.FieldByName(QStringLiteral("MODELO")).AsString();
    // 'I' marks a TCP item. With TCP items 4 and 9, read in that order, the keys are TCP and TCP9.
    const bool tcp = q.FieldByName(QStringLiteral("COMUNICACAO")).AsString() == u"I";
    // Serial scales go by their port; the first TCP scale is "TCP", others "TCP<item>".
    const QString key = !tcp ? q.FieldByName(QStringLiteral("PORTA")).AsString()
                        : scales_.count(QStringLiteral("TCP"))
                            ? QStringLiteral("TCP%1").arg(q.FieldByName(QStringLiteral("ID")).AsInteger())
                            : QStringLiteral("TCP");
    // A factory rather than one formatter, because a SettlingWeight takes ownership of the one it
    // is given: the start needs one, and so does each later setWeight.
    std::function<std::unique_ptr<scalesim::FrameFormatter>()> formatter;
    if (scalesim::formatterForModel(model)) {
      formatter = [model] { return scalesim::formatterForModel(model); };
    } else {
      // The station's own layout: the generic frame with its marks and digits.
      scalesim::GenericFormatter::Layout l;
      l.start = character(int(q.FieldByName(QStringLiteral("INICIO")).AsInteger())).toLatin1();
      l.stableMark = q.FieldByName(QStringLiteral("ESTAB")).AsString().toLatin1();
      l.unstableMark = q.FieldByName(QStringLiteral("OSC")).AsString().toLatin1();
      l.digits = int(q.FieldByName(QStringLiteral("TAMANHO")).AsInteger());
      l.decimals = int(q.FieldByName(QStringLiteral("DECIMAIS")).AsInteger());
      formatter = [l] { return std::make_unique<scalesim::GenericFormatter>(l); };
    }
    // Items on the same serial port share one simulator, the one made for the lowest item id; the
    // model and layout of later rows on that port are not used.
    if (!scales_.count(key)) {
      auto s = std::make_unique<PlantScale>(model, key);
      s->formatter_ = formatter;
      // The scale begins with a weight of 0.0 and keeps that source until the test calls setWeight
      // or unplug.
      auto start = [formatter](scalesim::ScaleSimulator& sim) {
        sim.setSource(std::make_unique<scalesim::SettlingWeight>(formatter(), 0.0, 0));
        sim.setInterval(20);
      };
      if (tcp) {
        const quint16 p = s->sim_->startTcp(start);
        if (p == 0) throw std::runtime_error("no loopback port for a scale");
        tcpUpdates << QStringLiteral(
                          "UPDATE kovar_pcp.parametro_balanca_item SET ip = '127.0.0.1', ip_porta = %1 "
                          "WHERE id_parametro_balanca_item = %2;")
                          .arg(p)
                          .arg(q.FieldByName(QStringLiteral("ID")).AsInteger());
        s->port_ = QStringLiteral("tcp://127.0.0.1:%1").arg(p);
      } else {
        s->device_ = s->sim_->startPty(start);
        if (s->device_.isEmpty()) throw std::runtime_error("no pseudo-terminal for a scale");
      }
      // The name tells a test that the generic frame is in use, not one made for the model in the
      // database.
      if (!scalesim::formatterForModel(model)) s->model_ = QStringLiteral("GENERIC");
      scales_.emplace(key, std::move(s));
    }
    q.Next();
  }
  q.Close();
  // The station's serial reader.
  q.setSQL(
      QStringLiteral("SELECT upper(porta_leitor) PORTA, string_inicio_leitor INICIO, string_fim_leitor FIM "
                     "  FROM kovar_pcp.parametro_balanca WHERE estacao = :estacao AND tipo_leitor = 'S'"));
  q.ParamByName(QStringLiteral("estacao")).setAsString(station_);
  q.Open();
  // A station whose tipo_leitor is not 'S' gives no row here; reader_ then stays null and reader()
  // throws.
  if (!q.Eof()) {
    reader_ = std::make_unique<readersim::ReaderSimulator>(
        q.FieldByName(QStringLiteral("INICIO")).AsString().toLatin1(),
        q.FieldByName(QStringLiteral("FIM")).AsString().toLatin1());
    // Already a full line of the station map, port=device, which writeMap adds as it stands.
    readerDevice_ = q.FieldByName(QStringLiteral("PORTA")).AsString() + u'=' + reader_->startPty();
  }
  q.Close();
  d.close();
  if (!tcpUpdates.isEmpty()) db_->exec(tcpUpdates.join(u'\n'));
  // A shared plant can name a label folder in common with others; with none named, the labels go
  // into this plant's own folder.
  const QString labels = labels_.isEmpty() ? dir_.filePath(QStringLiteral("labels")) : labels_;
  QDir().mkpath(labels);
  printer_ = std::make_unique<printersink::PrinterSink>(0, labels);
}

// A scale on port COM1 gives a line such as COM1=/dev/pts/5. TCP scales have no device and get no
// line, as their address is in the database row. ZEBRA and LPT1 both lead to the one printer.
void Plant::writeMap() {
  QStringList lines;
  for (const auto& [name, s] : scales_)
    if (!s->device_.isEmpty()) lines << s->port_ + u'=' + s->device_;
  if (!readerDevice_.isEmpty()) lines << readerDevice_;
  lines << QStringLiteral("ZEBRA=") + printer_->url() << QStringLiteral("LPT1=") + printer_->url();
  map_.set(lines.join(u'\n') + u'\n');
}

// The keys are upper case, from the query's upper() or the TCP names, so "com1" finds COM1. A TCP
// scale is asked for as "TCP" or "TCP9", not by its address.
PlantScale& Plant::scale(const QString& port) {
  const auto it = scales_.find(port.toUpper());
  if (it == scales_.end()) throw std::runtime_error("the plant has no scale on " + port.toStdString());
  return *it->second;
}

std::vector<PlantScale*> Plant::scales() {
  std::vector<PlantScale*> all;
  for (auto& [name, s] : scales_) all.push_back(s.get());
  return all;
}

readersim::ReaderSimulator& Plant::reader() {
  if (!reader_) throw std::runtime_error("the station has no serial reader");
  return *reader_;
}

printersink::PrinterSink& Plant::printer() { return *printer_; }

host::Module& Plant::load(const QString& name) {
  // One module is held at a time, so the old one goes first, along with its windows and its
  // session.
  if (module_) unload();
  host::Settings s;
  s.host = db_->host();
  s.port = db_->port();
  s.dbname = db_->name();
  s.user = login();
  s.password = kPassword;
  s.defaultCompany = QStringLiteral("1");
  // The session is made before the module, which is loaded with a reference to it, and must
  // outlive it.
  session_ = std::make_unique<host::Session>(s);
  // The host's connection as a station's own session is prepared.
  PreparaEstacao(*session_->handle(), 1);
  module_ = host::loadAndSync(modulePathOf(name), *session_);
  // A clock started before the load is passed on here, so startClock works both before and after
  // load.
  if (clock_) startModuleClock();
  return *module_;
}

host::Module& Plant::module() {
  if (!module_) throw std::runtime_error("no module loaded");
  return *module_;
}

// Finds the new windows by comparing the visible top-level widgets with those that existed before.
// A window that was there already, even hidden, is not in the result, nor is one that has closed
// again by the time the module returns. Those found are also remembered for closeWindows.
QList<QWidget*> Plant::open(const QString& screenExport, bool modal) {
  const QList<QWidget*> before = QApplication::topLevelWidgets();
  module().open(screenExport, modal);
  QCoreApplication::processEvents();
  QList<QWidget*> opened;
  for (QWidget* w : QApplication::topLevelWidgets())
    if (!before.contains(w) && w->isVisible()) {
      opened << w;
      windows_ << w;
    }
  return opened;
}

// The windows close while the module is still in place, then the module is released, and the
// session it was loaded with goes last.
void Plant::unload() {
  closeWindows();
  if (module_ && !module_->released()) module_->LibExit();
  module_.reset();
  session_.reset();
}

// The module is driven by text commands: a clock standing 1000 ms after the epoch sends "start
// 1000". A reply other than "ok" throws, since the two clocks would then show different times.
void Plant::startModuleClock() {
  const QString r = module_->clock(QStringLiteral("start %1").arg(clock_->now().toMSecsSinceEpoch()));
  if (r != u"ok") throw std::runtime_error("the module's clock did not start: " + r.toStdString());
}

void Plant::startClock(const QDateTime& start) {
  stopClock();
  clock_ = std::make_unique<ui::seam::TestClock>(start);
  if (module_ && !module_->released()) startModuleClock();
}

// Moves the test's clock and then the module's by the same ms. The module's reply is a number in
// text, so "3" returns 3, and a reply that is no number throws. With no module loaded, or one
// already released, only the test's clock moves and the result is 0.
int Plant::advanceClock(qint64 ms) {
  if (!clock_) throw std::runtime_error("no clock running (startClock)");
  clock_->advance(ms);
  if (!module_ || module_->released()) return 0;
  bool ok = false;
  const QString r = module_->clock(QStringLiteral("advance %1").arg(ms));
  const int shots = r.toInt(&ok);
  if (!ok) throw std::runtime_error("the module's clock did not move: " + r.toStdString());
  return shots;
}

void Plant::stopClock() {
  if (module_ && !module_->released()) module_->clock(QStringLiteral("stop"));
  clock_.reset();
}

QWidget* Plant::find(const QString& objectName) const { return demostation::findVisible(objectName); }

bool Plant::type(const QString& text, bool enter) {
  readersim::KeyboardReader keys;
  // With a test clock running, the reader's pauses advance that clock through advanceClock, so the
  // module sees the time pass between keys.
  if (clock_) keys.setPause([this](int ms) { advanceClock(ms); });
  return keys.type(text, enter);
}

void Plant::key(int qtKey, Qt::KeyboardModifiers mods) {
  QWidget* w = QApplication::focusWidget();
  // With no widget in focus the key is dropped without an error.
  if (!w) return;
  QTest::keyClick(w, Qt::Key(qtKey), mods);
}

bool Plant::choose(const QString& comboName, const QString& text) {
  return demostation::choose(find<QComboBox>(comboName), text);
}

bool Plant::scan(const QString& code) { return reader().scan(code); }

// Answers queue up and are used in the order given, one for each dialog that no onDialog rule
// matches. They must be queued before the call that brings the dialog up, since a dialog with
// nothing waiting for it is closed.
void Plant::answer(const QString& button) { answers_.push_back({button, {}}); }

void Plant::answer(std::function<void(QWidget*)> action) { answers_.push_back({QString(), std::move(action)}); }

// Unlike an answer, a rule is not used up. When two rules fit a dialog, the one added first is
// taken.
void Plant::onDialog(const QString& nameOrClass, std::function<void(QWidget*)> act) {
  rules_.emplace_back(nameOrClass, std::move(act));
}

QString Plant::dialogsText() const {
  QStringList all;
  for (const Dialog& d : dialogs_) all << d.name + u':' + d.texts.join(u' ');
  return all.join(u'\n');
}

// Each tick looks at the active modal dialog and, if it is new, picks one reaction: a rule's
// action, else the next queued answer, else closing it. A timer is needed because the code that
// opened the dialog is waiting in the dialog's own loop and the test cannot go on.
void Plant::watchDialogs() {
  // Runs in every event loop of this thread, the modal ones included.
  dialogTimer_ = std::make_unique<QTimer>();
  dialogTimer_->setInterval(10);
  QObject::connect(dialogTimer_.get(), &QTimer::timeout, dialogTimer_.get(), [this] {
    // A dialog is met once while it stays up: the window under a dialog
    // that closed is active again, not a new one.
    dialogsUp_.removeIf([](const QPointer<QWidget>& w) { return !w || !w->isVisible(); });
    QWidget* m = QApplication::activeModalWidget();
    if (!m || dialogsUp_.contains(m)) return;
    // Marked before it is acted on, so a dialog that stays up after its answer is not answered
    // again with an entry meant for the next one.
    dialogsUp_ << m;
    Dialog d;
    d.className = QString::fromLatin1(m->metaObject()->className());
    d.name = m->objectName();
    d.caption = m->windowTitle();
    for (const QLabel* l : m->findChildren<QLabel*>())
      if (!l->text().isEmpty()) d.texts << l->text();
    QAbstractButton* target = nullptr;
    std::function<void(QWidget*)> action;
    for (const auto& [who, act] : rules_)
      if (who == d.name || who == d.className) {
        action = act;
        d.answer = QStringLiteral("(action)");
        break;
      }
    if (!action && !answers_.empty()) {
      Answer a = std::move(answers_.front());
      // The entry is spent even when the dialog has no button that fits; the dialog is then closed
      // and its recorded answer stays empty.
      answers_.erase(answers_.begin());
      action = std::move(a.action);
      // A button fits by object name or by its text without the shortcut mark, so "Sim" finds
      // "&Sim". Hidden buttons do not count, and an entry that carries an action skips the search.
      for (QAbstractButton* b : m->findChildren<QAbstractButton*>())
        if (!action && b->isVisible() && (b->objectName() == a.button || b->text().remove(u'&') == a.button)) {
          target = b;
          break;
        }
      if (target) d.answer = a.button;
      if (action) d.answer = QStringLiteral("(action)");
    }
    // Recorded before the click or the close, which may run much code before they return, further
    // dialogs included; the list so keeps the order in which the dialogs were met.
    dialogs_.push_back(d);
    if (action) {
      // Not from this timer's slot: the dialogs the action brings up are met
      // by the timer while the action waits in their loops.
      QTimer::singleShot(0, m, [action = std::move(action), w = QPointer<QWidget>(m)] {
        if (w) action(w);
      });
    } else if (target) {
      target->click();
    } else {
      m->close();
    }
  });
  dialogTimer_->start();
}

// Returns false when a window is still visible after being asked to close. The list is emptied
// even then, so a later call does not try that window again.
bool Plant::closeWindows() {
  for (const QPointer<QWidget>& w : std::as_const(windows_))
    if (w && w->isVisible()) w->close();
  // processEvents leaves deferred deletions alone, so they are sent by hand for windows that
  // delete themselves on closing.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  QCoreApplication::processEvents();
  bool gone = true;
  for (const QPointer<QWidget>& w : std::as_const(windows_))
    if (w && w->isVisible()) gone = false;
  windows_.clear();
  return gone;
}

// qWaitFor keeps handling events while it waits, so the dialog timer and the screens go on
// working. It returns false if pred still fails after timeoutMs.
bool Plant::waitFor(const std::function<bool()>& pred, int timeoutMs) {
  return QTest::qWaitFor(pred, timeoutMs);
}

}  // namespace testsupport
