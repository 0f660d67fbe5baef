#pragma once
// Client side of a TCP scale: a non-blocking connection whose data and
// errors arrive as signals on the owner's thread. Events that arrive while
// a handler waits (sys::HandlerWait) are held back and delivered after it.
#include <QByteArray>
#include <QObject>
#include <QString>
#include <functional>

class QTcpSocket;

namespace devices {

class ClientSocket : public QObject {
  Q_OBJECT
 public:
  explicit ClientSocket(QObject* parent = nullptr);
  ~ClientSocket() override;

  QString host() const { return host_; }
  void setHost(const QString& h) { host_ = h; }
  int port() const { return port_; }  // 1-65535
  void setPort(int p) { port_ = p; }

  // Starts connecting; the connection completes later (connected()). False,
  // with errorString(), when host or port cannot be used.
  bool open();
  // Drops the connection at once (no error signal).
  void close();
  bool active() const;  // connected
  bool connecting() const;
  // Runs a local event loop until connected, failed, or ms elapsed.
  bool waitForConnected(int ms);
  // Runs a local event loop until unconnected or ms elapsed.
  bool waitForClosed(int ms);
  QString errorString() const { return error_; }

  QByteArray readAll();
  QString receiveText();  // Latin-1, one character per byte
  qint64 write(const QByteArray& data);

 Q_SIGNALS:
  void connected();
  void disconnected();
  void readyRead();
  void errorOccurred(const QString& message);

 private:
  void deliver(std::function<void()> f);
  QTcpSocket* socket_;
  unsigned connection_ = 0;
  bool closing_ = false;
  QString host_;
  int port_ = 0;
  QString error_;
};

}  // namespace devices
