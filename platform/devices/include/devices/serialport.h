#pragma once
// Serial ports of the station. The screens name ports as the plant knows
// them (COM1 ... COM20); the station map (printing/stationmap.h) turns a name
// into a device (COM3=/dev/ttyUSB0). A name the map does not hold never
// becomes a path: it fails like a port that cannot be opened.
//
// A port is opened exclusively: while one SerialPort of this process holds a
// device, no other one opens it and available() says false for it; other
// processes are kept out by the serial library's lock file.
#include <QByteArray>
#include <QObject>
#include <QString>
#include <optional>

class QSerialPort;

namespace devices {

enum class Parity { None, Even, Odd, Mark, Space };
enum class FlowControl { None, Hardware, Software };
enum class StopBits { One, OneAndHalf, Two };

// Everything a port keeps between sessions.
struct SerialSettings {
  QString port;  // the station's name, e.g. COM3
  int baudRate = 9600;
  int dataBits = 8;
  StopBits stopBits = StopBits::One;
  Parity parity = Parity::None;
  FlowControl flowControl = FlowControl::None;
  bool discardNull = false;

  friend bool operator==(const SerialSettings&, const SerialSettings&) = default;

  // The settings file: one INI section per port (named after the port
  // object), keys Port, BaudRate, DataBits, StopBits, Parity, FlowControl,
  // DiscardNull. Reading is lenient ("9600" or "br9600", "1.5" or
  // "sbOne5StopBits", "Odd" or "prOdd" ...); a key that is missing or not
  // understood keeps the value it had. Nothing when the file or the section
  // is missing.
  static std::optional<SerialSettings> load(const QString& file, const QString& section,
                                            const SerialSettings& base);
  static std::optional<SerialSettings> load(const QString& file, const QString& section);
  // False when the file cannot be written.
  bool save(const QString& file, const QString& section) const;
};

QString toText(Parity p);
QString toText(FlowControl f);
QString toText(StopBits s);

class SerialPort : public QObject {
  Q_OBJECT
 public:
  explicit SerialPort(QObject* parent = nullptr);
  ~SerialPort() override;

  const SerialSettings& settings() const { return settings_; }
  // Takes effect at the next open (the settings of an open port are applied
  // at once where the device allows it).
  void setSettings(const SerialSettings& s);
  QString port() const { return settings_.port; }
  void setPort(const QString& name) { settings_.port = name; }
  void setBaudRate(int rate);
  void setDataBits(int bits);
  void setStopBits(StopBits s);
  void setParity(Parity p);
  void setFlowControl(FlowControl f);
  void setDiscardNull(bool on) { settings_.discardNull = on; }

  // False, with errorString(), when the name maps to no device, the device
  // is missing or held, or it refuses the settings.
  bool open();
  void close();
  bool connected() const;
  QString errorString() const { return error_; }
  QString devicePath() const { return openPath_; }  // while open

  // Empties the device's input and/or output queues and what was read but
  // not yet taken; attached packet readers drop their partial packets.
  void clearBuffers(bool input = true, bool output = true);

  QByteArray read(qint64 maxBytes = 1024);  // what is waiting now (nulls dropped when discarding)
  QByteArray readAll();
  qint64 write(const QByteArray& data);
  // Blocks this thread up to ms for data and returns what came (at most
  // maxBytes). readyRead is held back meanwhile, so packet readers do not
  // take the sample; what is left is announced afterwards.
  QByteArray waitAndRead(int ms, qint64 maxBytes = 1024);

  // The device a name maps to in the station map; nothing when unmapped.
  static std::optional<QString> devicePathFor(const QString& name);
  // The name maps to a device that exists and can be opened exclusively
  // right now (a device held by any SerialPort of this process: false).
  static bool available(const QString& name);

 Q_SIGNALS:
  void readyRead();
  void buffersCleared();
  // The device failed while open (unplugged, line hung up); the port stays
  // "connected" until closed, as the screens close it themselves.
  void errorOccurred(const QString& message);

 private:
  void applySettings();
  void announcePending();
  QSerialPort* serial_;
  SerialSettings settings_;
  QString openPath_;
  QString error_;
  bool holdSignals_ = false;
};

}  // namespace devices
