#include "devices/clientsocket.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTcpSocket>
#include <QThread>
#include <QTimer>

#include "system/handlerwait.h"

namespace devices {

ClientSocket::ClientSocket(QObject* parent) : QObject(parent), socket_(new QTcpSocket(this)) {
  connect(socket_, &QTcpSocket::connected, this, [this] { deliver([this] { Q_EMIT connected(); }); });
  connect(socket_, &QTcpSocket::disconnected, this, [this] {
    // The owner's own close reports at once, inside the owner's handler.
    if (closing_)
      Q_EMIT disconnected();
    else
      deliver([this] { Q_EMIT disconnected(); });
  });
  connect(socket_, &QTcpSocket::readyRead, this, [this] { deliver([this] { Q_EMIT readyRead(); }); });
  connect(socket_, &QTcpSocket::errorOccurred, this, [this](QAbstractSocket::SocketError) {
    const QString message = socket_->errorString();
    deliver([this, message] {
      error_ = message;
      Q_EMIT errorOccurred(message);
    });
  });
}

void ClientSocket::deliver(std::function<void()> f) {
  // Like a serial reader's packets: an event that arrives while a handler
  // waits runs after that handler, in arrival order; one of a connection
  // closed or opened again meanwhile is dropped. Handlers wait on the GUI
  // thread only: a socket of another thread reports at once.
  auto* app = QCoreApplication::instance();
  if (!app || QThread::currentThread() != app->thread()) {
    f();
    return;
  }
  const unsigned connection = connection_;
  sys::deliver(this, [this, connection, f = std::move(f)] {
    if (connection == connection_) f();
  });
}

ClientSocket::~ClientSocket() {
  socket_->disconnect(this);
  socket_->abort();
}

bool ClientSocket::open() {
  close();
  ++connection_;
  error_.clear();
  if (host_.trimmed().isEmpty()) {
    error_ = QStringLiteral("No host address");
    return false;
  }
  if (port_ < 1 || port_ > 65535) {
    error_ = QStringLiteral("Invalid port number %1").arg(port_);
    return false;
  }
  socket_->connectToHost(host_.trimmed(), static_cast<quint16>(port_));
  return true;
}

void ClientSocket::close() {
  if (socket_->state() == QAbstractSocket::UnconnectedState) return;
  ++connection_;  // what this connection still holds back is dropped
  // abort() emits disconnected() for a connected socket: keep that, it is
  // what the owner listens to.
  closing_ = true;
  socket_->abort();
  closing_ = false;
}

bool ClientSocket::active() const { return socket_->state() == QAbstractSocket::ConnectedState; }

bool ClientSocket::connecting() const {
  const auto s = socket_->state();
  return s == QAbstractSocket::HostLookupState || s == QAbstractSocket::ConnectingState;
}

namespace {

// A local event loop until done() holds after a state change or an error, or
// ms elapsed.
template <class Done>
void runUntil(QTcpSocket* socket, int ms, Done done) {
  if (done()) return;
  QEventLoop loop;
  QTimer timer;
  timer.setSingleShot(true);
  QObject::connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
  QObject::connect(socket, &QTcpSocket::stateChanged, &loop, [&] {
    if (done()) loop.quit();
  });
  QObject::connect(socket, &QTcpSocket::errorOccurred, &loop, &QEventLoop::quit);
  timer.start(ms);
  loop.exec();
}

}  // namespace

bool ClientSocket::waitForConnected(int ms) {
  if (!active() && !connecting()) return false;
  runUntil(socket_, ms, [this] { return !connecting(); });
  return active();
}

bool ClientSocket::waitForClosed(int ms) {
  runUntil(socket_, ms, [this] { return socket_->state() == QAbstractSocket::UnconnectedState; });
  return socket_->state() == QAbstractSocket::UnconnectedState;
}

QByteArray ClientSocket::readAll() { return socket_->readAll(); }

QString ClientSocket::receiveText() { return QString::fromLatin1(socket_->readAll()); }

qint64 ClientSocket::write(const QByteArray& data) {
  if (!active()) return -1;
  return socket_->write(data);
}

}  // namespace devices
