#pragma once
// Cuts a port's byte stream into packets by a start and a stop string, both
// kept in the packet. Bytes are text one character per byte (Latin-1).
//   start and stop:  from the start string up to and including the stop
//                    string; what comes before a start string is dropped
//   stop only:       everything up to and including the stop string
//   start only:      from one start string up to the next (or size chars)
//   neither:         size characters, or each chunk as it arrives
// A packet that never ends is cut at maxBuffer characters.
#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>

namespace devices {

class SerialPort;

class DataPacket : public QObject {
  Q_OBJECT
 public:
  explicit DataPacket(QObject* parent = nullptr);

  void setPort(SerialPort* port);  // nullptr detaches
  SerialPort* port() const { return port_; }
  void setStartString(const QString& s);
  void setStopString(const QString& s);
  QString startString() const { return QString::fromLatin1(start_); }
  QString stopString() const { return QString::fromLatin1(stop_); }
  void setSize(int n) { size_ = n < 0 ? 0 : n; }
  int size() const { return size_; }
  static constexpr qsizetype maxBuffer = 64 * 1024;

  // Frames data as if it came from the port.
  void feed(const QByteArray& data);
  void resetBuffer() { buffer_.clear(); }
  QByteArray pending() const { return buffer_; }

 Q_SIGNALS:
  void packet(const QString& text);

 private:
  void takeFromPort();
  bool cutOne();
  void emitPacket(qsizetype length);
  QPointer<SerialPort> port_;
  QMetaObject::Connection readConn_, clearConn_;
  QByteArray start_, stop_, buffer_;
  int size_ = 0;
};

}  // namespace devices
