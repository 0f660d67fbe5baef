#pragma once
// The end-to-end harness: the demo plant as an operator meets it, in one
// process. A fresh database with the plant's data (erp/demo) and a login
// of its own; a simulator on every scale port of the plant's stations, the
// label station's barcode reader and a printer sink, all mapped in a
// station map of its own; a module loaded into this process (offscreen)
// and handed the host's connection; then the operator's hands: screens
// opened through the exports, controls found by objectName, keys typed,
// codes scanned, dialogs answered, and what reached the printer and the
// database read back.
//
//   testsupport::Plant plant;              // station ETIQUETA01
//   plant.load("etiqmod");
//   plant.open("Ex_F_ImpressaoEtiquetasLogin");
//   plant.answer("B_OK");                  // the next dialog: click B_OK
//   plant.find<QLineEdit>("Edit2")->setFocus();
//   plant.type("1002");
//   plant.scale("COM1").setWeight(12.345);
//   plant.printer().waitForJobs(1);
//   plant.startClock();                    // this process's clock and the module's
//   plant.advanceClock(2 * 60 * 1000);     // the module's timers fire, no waiting
#include <QDateTime>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QWidget>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "testsupport/stationmapfile.h"
#include "testsupport/testdb.h"

class QTimer;

namespace host {
class Module;
class Session;
}  // namespace host
namespace printersink {
class PrinterSink;
}
namespace readersim {
class ReaderSimulator;
}
namespace scalesim {
class FrameFormatter;
class SimulatorThread;
}  // namespace scalesim
namespace ui::seam {
class TestClock;
}

namespace testsupport {

// One scale of the plant: its simulator, on a thread of its own (screens
// block their thread while they wait for a port).
class PlantScale {
 public:
  PlantScale(QString model, QString port);
  ~PlantScale();
  const QString& model() const { return model_; }
  const QString& port() const { return port_; }  // COM3, or tcp://127.0.0.1:N
  QString device() const { return device_; }     // the pty's slave path
  // A load settles on the scale (a few unstable frames, then stable).
  void setWeight(double kg, int unstableFrames = 2);
  scalesim::SimulatorThread& simulator() { return *sim_; }

 private:
  friend class Plant;
  QString model_;
  QString port_;
  QString device_;
  std::function<std::unique_ptr<scalesim::FrameFormatter>()> formatter_;  // the station's layout
  std::unique_ptr<scalesim::SimulatorThread> sim_;
};

// What a dialog showed when the harness met it.
struct Dialog {
  QString className;
  QString name;       // objectName
  QString caption;    // window title
  QStringList texts;  // the texts of its labels, in child order
  QString answer;     // the button clicked; empty when none matched (closed)
};

class Plant {
 public:
  // station: the ClientName of the session, one of the plant's stations.
  explicit Plant(const QString& station = QStringLiteral("ETIQUETA01"));
  ~Plant();
  Plant(const Plant&) = delete;
  Plant& operator=(const Plant&) = delete;

  // ---- database
  TestDatabase& database() { return db_; }
  void exec(const QString& sql) { db_.exec(sql); }
  // One value as text, as superuser; empty for NULL or no row.
  QString value(const QString& sql) const;
  static QString login() { return QStringLiteral("OPER1"); }

  // ---- devices
  PlantScale& scale(const QString& port);  // "COM1", "TCP" ...
  std::vector<PlantScale*> scales();
  readersim::ReaderSimulator& reader();  // the label station's, on COM2
  printersink::PrinterSink& printer();   // ZEBRA, LPT1
  QString stationFolder() const { return dir_.path(); }
  QString stationMap() const { return map_.path(); }

  // ---- the host
  // Loads lib<name>.so, writes the session rows and hands it the connection.
  host::Module& load(const QString& name);
  host::Module& module();
  // Calls a screen export (modeless unless modal) and returns the windows it
  // opened. A modal screen returns when it is closed: queue its answer first.
  QList<QWidget*> open(const QString& screenExport, bool modal = false);
  // LibExit and dlclose.
  void unload();

  // ---- time
  // A test clock in this process and one in the loaded module, at the same
  // moment (start; none: now): each module has its own timers and Now(),
  // which this process's clock does not reach. A module loaded while it
  // runs gets one too. Needs the modules' test variants (loaded here).
  void startClock(const QDateTime& start = QDateTime());
  // Moves both clocks ms ahead; returns the shots of the module's timers.
  int advanceClock(qint64 ms);
  void stopClock();
  ui::seam::TestClock* clock() const { return clock_.get(); }

  // ---- the operator
  // The widget of that objectName in the visible windows (the active window
  // first); null when none.
  QWidget* find(const QString& objectName) const;
  template <class T>
  T* find(const QString& objectName) const {
    return qobject_cast<T*>(find(objectName));
  }
  // Keys into the focused control at a scanner's pace (a running clock of
  // startClock moves between keys), Enter after them when enter is set.
  bool type(const QString& text, bool enter = false);
  void key(int qtKey, Qt::KeyboardModifiers mods = Qt::NoModifier);
  // Opens the drop-down of the combo of that objectName, goes down to the
  // row of that text and takes it with Enter; true when the combo shows it.
  bool choose(const QString& comboName, const QString& text);
  bool scan(const QString& code);  // through the serial reader
  // The next dialog that comes up modally gets this button clicked (by
  // objectName or caption without "&"); dialogs without an answer are
  // recorded and closed, so a test never hangs on one.
  void answer(const QString& button);
  // Or an action on it, run from its own event loop just after it was met
  // (the operator types into it, presses keys, clicks; dialogs that this
  // brings up meet the answers queued after this one). The dialog stays up
  // until the action or what it does closes it.
  void answer(std::function<void(QWidget* dialog)> action);
  const std::vector<Dialog>& dialogs() const { return dialogs_; }
  // The dialogs met, "name:texts" a line (for a failure's message).
  QString dialogsText() const;
  // Runs the event loop until pred holds (true) or the time is up (false).
  static bool waitFor(const std::function<bool()>& pred, int timeoutMs = 10000);
  // Closes every window the module left open; true when all went.
  bool closeWindows();

 private:
  void startDevices();
  void writeMap();
  void startModuleClock();
  void watchDialogs();
  TestDatabase db_;
  QTemporaryDir dir_;
  devtest::StationMapFile map_;
  QString station_;
  QByteArray oldStationDir_;
  bool hadStationDir_ = false;
  QByteArray oldClient_;
  bool hadClient_ = false;
  std::map<QString, std::unique_ptr<PlantScale>> scales_;
  std::unique_ptr<readersim::ReaderSimulator> reader_;
  QString readerDevice_;
  std::unique_ptr<printersink::PrinterSink> printer_;
  std::unique_ptr<host::Session> session_;
  std::unique_ptr<host::Module> module_;
  std::unique_ptr<ui::seam::TestClock> clock_;
  QList<QPointer<QWidget>> windows_;  // opened through the exports
  struct Answer {
    QString button;
    std::function<void(QWidget*)> action;
  };
  std::vector<Answer> answers_;
  std::vector<Dialog> dialogs_;
  QList<QPointer<QWidget>> dialogsUp_;  // met and still shown
  std::unique_ptr<QTimer> dialogTimer_;
};

}  // namespace testsupport
