#pragma once
// Barcode reader simulators for tests and the demo.
//
// ReaderSimulator is a serial reader: each scan goes out as one packet, the
// reader's start string + code + stop string, over a pseudo-terminal or to
// every client of a loopback TCP port (the scale simulator's transport).
//
//   readersim::ReaderSimulator reader("\x02", "\r\n");
//   QString tty = reader.startPty();      // map it as the station's reader port
//   reader.scan("7891234567895");
//
// KeyboardReader is a reader that types: each character of the code reaches
// the focused control as a key press and release, a scanner's pace apart,
// then Enter.
#include <QByteArray>
#include <QString>
#include <functional>
#include <optional>

#include "scalesim.h"

namespace readersim {

class ReaderSimulator {
 public:
  ReaderSimulator(QByteArray start = "\x02", QByteArray stop = "\r\n");
  QString startPty();                  // the slave path; empty on failure
  quint16 startTcp(quint16 port = 0);  // 127.0.0.1; 0 on failure
  void stop() { line_.stop(); }
  // Sends one packet; false when nothing took it (no transport, no client).
  bool scan(const QString& code);
  QByteArray packet(const QString& code) const { return start_ + code.toLatin1() + stop_; }
  QString slavePath() const { return line_.slavePath(); }
  quint16 tcpPort() const { return line_.tcpPort(); }
  int clientCount() const { return line_.clientCount(); }
  int packetsSent() const { return line_.framesSent(); }
  // The line as the station's port set it (pseudo-terminal only).
  std::optional<scalesim::LineSettings> line() const { return line_.line(); }

 private:
  QByteArray start_;
  QByteArray stop_;
  scalesim::ScaleSimulator line_;
};

class KeyboardReader {
 public:
  // msPerKey: between two keys. With a ui::seam::TestClock running, the
  // clock moves that far between keys (timers falling due fire on the way);
  // without one the event loop runs for that long.
  explicit KeyboardReader(int msPerKey = 8) : msPerKey_(msPerKey) {}
  // Another way to let the time between keys pass (a harness that moves
  // more than this process's clock); ms is msPerKey.
  void setPause(std::function<void(int ms)> pause) { pauseWith_ = std::move(pause); }
  // Types code, then Enter when enter is set, into whatever has the focus at
  // each key (a handler may move it). False when no control has the focus.
  bool type(const QString& code, bool enter = true) const;
  int msPerKey() const { return msPerKey_; }

 private:
  void pause() const;
  int msPerKey_;
  std::function<void(int)> pauseWith_;
};

}  // namespace readersim
