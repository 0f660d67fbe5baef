#include "devices/clientsocket.h"

#include <QEventLoop>
#include <QTcpSocket>
#include <QTimer>

namespace devices {

ClientSocket::ClientSocket(QObject* parent) : QObject(parent), socket_(new QTcpSocket(this)) {
  connect(socket_, &QTcpSocket::connected, this, &ClientSocket::connected);
  connect(socket_, &QTcpSocket::disconnected, this, &ClientSocket::disconnected);
  connect(socket_, &QTcpSocket::readyRead, this, &ClientSocket::readyRead);
  connect(socket_, &QTcpSocket::errorOccurred, this, [this](QAbstractSocket::SocketError) {
    error_ = socket_->errorString();
    Q_EMIT errorOccurred(error_);
  });
}

ClientSocket::~ClientSocket() {
  socket_->disconnect(this);
  socket_->abort();
}

bool ClientSocket::open() {
  close();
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
  // abort() emits disconnected() for a connected socket: keep that, it is
  // what the owner listens to.
  socket_->abort();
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
