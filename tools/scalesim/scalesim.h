#pragma once
// Scale simulator: writes scale frames to a pseudo-terminal or to every client
// of a loopback TCP port, the way an indicator sends them on its own.
//
//   scalesim::ScaleSimulator sim;
//   sim.setSource(std::make_unique<scalesim::SettlingWeight>(
//       std::make_unique<scalesim::GenericFormatter>(), 12.345, 5));
//   QString slave = sim.startPty();     // open slave as a serial device
//
// Frames come from a FrameSource; weights become frames through a
// FrameFormatter, so another indicator's layout is one more formatter.
// ScaleSimulator lives on the thread that created it (its own event loop
// drives the timer); SimulatorThread runs one on a thread of its own, for
// code that blocks the calling thread while it reads the port.
#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>
#include <QThread>
#include <QTimer>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

class QSocketNotifier;
class QTcpServer;
class QTcpSocket;

class QCoreApplication;

namespace scalesim {

// The simulator programs end their event loop on SIGINT or SIGTERM (the
// handler only sets a flag; the loop looks at it).
void quitOnStopSignals(QCoreApplication& app);

struct Reading {
  double weight = 0.0;  // kilograms
  bool stable = true;
};

class FrameFormatter {
 public:
  virtual ~FrameFormatter() = default;
  virtual QByteArray format(const Reading& r) const = 0;
};

// start + mark + digits (implied decimals, zero-padded) + unit + end, e.g.
// "S012345kg\r\n" for 12.345 with 6 digits and 3 decimals. A negative weight
// puts "-" in front of the digits.
class GenericFormatter : public FrameFormatter {
 public:
  struct Layout {
    QByteArray start;
    QByteArray stableMark = "S";
    QByteArray unstableMark = "U";
    int digits = 6;
    int decimals = 3;
    QByteArray unit = "kg";
    QByteArray end = "\r\n";
  };
  GenericFormatter() = default;
  explicit GenericFormatter(Layout l) : layout_(std::move(l)) {}
  QByteArray format(const Reading& r) const override;
  const Layout& layout() const { return layout_; }

 private:
  Layout layout_;
};

class FrameSource {
 public:
  virtual ~FrameSource() = default;
  // The next frame; nothing when the source has run out.
  virtual std::optional<QByteArray> next() = 0;
};

// The given frames in order, again from the first when repeat is set.
class FrameSequence : public FrameSource {
 public:
  explicit FrameSequence(QList<QByteArray> frames, bool repeat = true)
      : frames_(std::move(frames)), repeat_(repeat) {}
  std::optional<QByteArray> next() override;

 private:
  QList<QByteArray> frames_;
  bool repeat_;
  qsizetype pos_ = 0;
};

// Readings in order through a formatter, again from the first when repeat is
// set: the frames of any indicator model for a given weighing story.
class ReadingSequence : public FrameSource {
 public:
  ReadingSequence(std::unique_ptr<FrameFormatter> f, QList<Reading> readings, bool repeat = true)
      : formatter_(std::move(f)), readings_(std::move(readings)), repeat_(repeat) {}
  std::optional<QByteArray> next() override;

 private:
  std::unique_ptr<FrameFormatter> formatter_;
  QList<Reading> readings_;
  bool repeat_;
  qsizetype pos_ = 0;
};

// A load put on the scale: unstableFrames readings that climb towards the
// target (unstable), then the target, stable, for ever. 0 frames: stable
// from the first frame.
class SettlingWeight : public FrameSource {
 public:
  SettlingWeight(std::unique_ptr<FrameFormatter> f, double target, int unstableFrames = 0);
  std::optional<QByteArray> next() override;
  Reading reading(int index) const;  // the index-th reading (0-based)

 private:
  std::unique_ptr<FrameFormatter> formatter_;
  double target_;
  int unstableFrames_;
  int index_ = 0;
};

// The line as the port at the other end set it (pseudo-terminals keep
// every setting but the data bits and the parity enable, always 8 and off).
struct LineSettings {
  int baudRate = 0;  // 0: a rate without a number here
  bool twoStopBits = false;
  bool parityOdd = false;
  bool markSpace = false;  // CMSPAR: mark (odd) or space (even) parity
  bool hardwareFlow = false;
  bool softwareFlow = false;
};

// Escapes of the command line and of test tables: \r \n \t \\ \xHH.
QByteArray unescape(const QString& text);

class ScaleSimulator : public QObject {
  Q_OBJECT
 public:
  explicit ScaleSimulator(QObject* parent = nullptr);
  ~ScaleSimulator() override;

  void setSource(std::unique_ptr<FrameSource> source);
  void setInterval(int ms);  // between frames; default 50
  // 0 sends frames on its own; another code sends one frame for every byte
  // of that code received (a scale that weighs on command).
  void setCommandCode(int code) { commandCode_ = code; }

  // Opens a pseudo-terminal (raw, kept open on both sides) and starts
  // sending; returns the slave path, empty on failure.
  QString startPty();
  // Listens on 127.0.0.1 (0 = any free port) and starts; returns the port,
  // 0 on failure.
  quint16 startTcp(quint16 port = 0);
  void stop();
  // Sends one frame now, besides the source's (a reader's scan); false when
  // no transport took it.
  bool send(const QByteArray& frame);
  // The cable pulled: TCP clients are dropped (the port keeps listening); the
  // pseudo-terminal's master closes, so the port at the other end fails.
  void hangUp();

  QString slavePath() const { return slavePath_; }
  // Read through the simulator's own side of the pseudo-terminal, so it works
  // also while the port holds the device exclusively. Nothing without a pty.
  std::optional<LineSettings> line() const;
  quint16 tcpPort() const { return tcpPort_; }
  int clientCount() const;
  // Frames handed to the transport (written to the pty or to >= 1 client).
  int framesSent() const { return framesSent_.load(); }
  QByteArray received() const;  // what the port sent to the scale

 Q_SIGNALS:
  void frameSent(const QByteArray& frame);

 private:
  void tick();
  void sendOne();
  bool write(const QByteArray& frame);
  void onMasterReadable();
  void onClientData(QTcpSocket* c);
  void commandBytes(const QByteArray& data);

  std::unique_ptr<FrameSource> source_;
  QTimer timer_;
  int commandCode_ = 0;
  int master_ = -1;
  int slave_ = -1;
  QString slavePath_;
  QSocketNotifier* notifier_ = nullptr;
  QTcpServer* server_ = nullptr;
  QList<QTcpSocket*> clients_;
  quint16 tcpPort_ = 0;
  std::atomic<int> framesSent_{0};
  mutable std::mutex receivedMutex_;
  QByteArray received_;
};

// A ScaleSimulator on a thread of its own. configure runs on that thread
// before the transport starts.
class SimulatorThread {
 public:
  using Configure = std::function<void(ScaleSimulator&)>;
  SimulatorThread();
  ~SimulatorThread();
  SimulatorThread(const SimulatorThread&) = delete;
  SimulatorThread& operator=(const SimulatorThread&) = delete;

  QString startPty(const Configure& configure);
  quint16 startTcp(const Configure& configure, quint16 port = 0);
  void stop();
  // Runs f with the simulator on its thread (a new source, another interval ...).
  void configure(const Configure& f);
  ScaleSimulator* simulator() const { return sim_; }  // lives on the thread
  int framesSent() const { return sim_ ? sim_->framesSent() : 0; }
  std::optional<LineSettings> line() const { return sim_ ? sim_->line() : std::nullopt; }
  // Waits (this thread blocked) until at least n frames went out.
  bool waitForFrames(int n, int timeoutMs = 10000) const;

 private:
  void run(const std::function<void()>& f);
  QThread thread_;
  QObject* anchor_;  // lives on thread_: the target of run()
  ScaleSimulator* sim_ = nullptr;
};

}  // namespace scalesim
