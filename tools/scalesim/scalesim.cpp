/*
 * Turns weights into byte frames and delivers them to a pseudo-terminal or to loopback TCP
 * clients. A timer tick or a received command byte pulls the next frame from the source, and a
 * frame the open transport accepts is counted and signalled. Starting one transport stops the one
 * before, while the source, the sent count and the received bytes carry over. SimulatorThread
 * keeps a simulator on a worker thread and passes start, stop and reconfiguration to it by
 * blocking calls.
 */
#include "scalesim.h"

#include <QCoreApplication>
#include <QTimer>
#include <atomic>
#include <csignal>

#include <fcntl.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>
#include <QDeadlineTimer>
#include <QHostAddress>
#include <QSocketNotifier>
#include <QTcpServer>
#include <QTcpSocket>
#include <cerrno>
#include <cmath>
#include <cstdlib>

namespace scalesim {

// The sign is left out of the scaling and put back after the padding, so -1.5 with 3 decimals goes
// 1500, 001500, -001500 and is one character wider than a positive weight. A number longer than
// the layout's digits is kept whole.
QByteArray GenericFormatter::format(const Reading& r) const {
  const double scaled = std::round(std::fabs(r.weight) * std::pow(10.0, layout_.decimals));
  QByteArray digits = QByteArray::number(static_cast<qlonglong>(scaled));
  if (digits.size() < layout_.digits) digits = QByteArray(layout_.digits - digits.size(), '0') + digits;
  if (r.weight < 0) digits.prepend('-');
  return layout_.start + (r.stable ? layout_.stableMark : layout_.unstableMark) + digits + layout_.unit +
         layout_.end;
}

std::optional<QByteArray> FrameSequence::next() {
  // Has to come before the wrap below: with repeat set, an empty list would reset the position to
  // 0 and read an element that is not there.
  if (frames_.isEmpty()) return std::nullopt;
  if (pos_ >= frames_.size()) {
    if (!repeat_) return std::nullopt;
    pos_ = 0;
  }
  return frames_[pos_++];
}

std::optional<QByteArray> ReadingSequence::next() {
  if (readings_.isEmpty()) return std::nullopt;
  if (pos_ >= readings_.size()) {
    if (!repeat_) return std::nullopt;
    pos_ = 0;
  }
  return formatter_->format(readings_[pos_++]);
}

SettlingWeight::SettlingWeight(std::unique_ptr<FrameFormatter> f, double target, int unstableFrames)
    : formatter_(std::move(f)), target_(target), unstableFrames_(unstableFrames < 0 ? 0 : unstableFrames) {}

Reading SettlingWeight::reading(int index) const {
  if (index >= unstableFrames_) return {target_, true};
  // Overshoots and swings back, closer each time.
  const double swing = std::pow(0.5, index + 1) * (index % 2 == 0 ? 1.0 : -1.0);
  // Index 0 gives a swing of 0.5 and a factor of 1.1, index 1 gives -0.25 and 0.95, index 2 gives
  // 0.125 and 1.025: a 10 kg target reads 11, 9.5, 10.25.
  return {target_ * (1.0 + swing * 0.2), false};
}

std::optional<QByteArray> SettlingWeight::next() {
  const Reading r = reading(index_);
  if (index_ < unstableFrames_) ++index_;
  return formatter_->format(r);
}

QByteArray unescape(const QString& text) {
  const QByteArray in = text.toLatin1();
  QByteArray out;
  for (qsizetype i = 0; i < in.size(); ++i) {
    const char c = in[i];
    if (c != '\\' || i + 1 >= in.size()) {
      out += c;
      continue;
    }
    const char e = in[++i];
    switch (e) {
      case 'r':
        out += '\r';
        break;
      case 'n':
        out += '\n';
        break;
      case 't':
        out += '\t';
        break;
      case '\\':
        out += '\\';
        break;
      case 'x': {
        bool ok = false;
        const int v = in.mid(i + 1, 2).toInt(&ok, 16);
        // i stands on the x here, so the digits must lie at i + 1 and i + 2. With a single digit
        // at the end, as in \x4, the text is kept: \x goes out and the loop copies the 4.
        if (ok && i + 2 < in.size()) {
          out += static_cast<char>(v);
          i += 2;
        } else {
          out += "\\x";
        }
        break;
      }
      default:
        out += '\\';
        out += e;
    }
  }
  return out;
}

ScaleSimulator::ScaleSimulator(QObject* parent) : QObject(parent) {
  timer_.setInterval(50);
  connect(&timer_, &QTimer::timeout, this, &ScaleSimulator::tick);
}

ScaleSimulator::~ScaleSimulator() { stop(); }

void ScaleSimulator::setSource(std::unique_ptr<FrameSource> source) { source_ = std::move(source); }

void ScaleSimulator::setInterval(int ms) { timer_.setInterval(ms < 1 ? 1 : ms); }

// Raw mode keeps the terminal layer from echoing or translating frame bytes. The master is
// non-blocking, so a full line makes a write fail instead of stalling the event loop, and
// close-on-exec keeps child programs from inheriting either end.
QString ScaleSimulator::startPty() {
  stop();
  termios raw{};
  cfmakeraw(&raw);
  cfsetispeed(&raw, B9600);
  cfsetospeed(&raw, B9600);
  raw.c_cflag |= CLOCAL | CREAD;
  char name[256] = {0};
  if (::openpty(&master_, &slave_, name, &raw, nullptr) != 0) {
    master_ = slave_ = -1;
    return {};
  }
  // Both sides stay open: frames queue on the line while no port reads it
  // (a port clears them when it opens), and the master never sees a hang-up.
  ::fcntl(master_, F_SETFL, ::fcntl(master_, F_GETFL) | O_NONBLOCK);
  ::fcntl(master_, F_SETFD, FD_CLOEXEC);
  ::fcntl(slave_, F_SETFD, FD_CLOEXEC);
  slavePath_ = QString::fromLocal8Bit(name);
  notifier_ = new QSocketNotifier(master_, QSocketNotifier::Read, this);
  connect(notifier_, &QSocketNotifier::activated, this, &ScaleSimulator::onMasterReadable);
  // With a command code the timer stays off and the source's frames go out only as answers, so the
  // code must be set before the start. Otherwise the first frame goes out at once, not after an
  // interval.
  if (commandCode_ == 0) {
    timer_.start();
    tick();
  }
  return slavePath_;
}

quint16 ScaleSimulator::startTcp(quint16 port) {
  stop();
  server_ = new QTcpServer(this);
  if (!server_->listen(QHostAddress::LocalHost, port)) {
    delete server_;
    server_ = nullptr;
    return 0;
  }
  tcpPort_ = server_->serverPort();
  connect(server_, &QTcpServer::newConnection, this, [this] {
    // One signal can stand for several waiting connections, so the queue is emptied.
    while (QTcpSocket* c = server_->nextPendingConnection()) {
      clients_.append(c);
      connect(c, &QTcpSocket::disconnected, this, [this, c] {
        clients_.removeAll(c);
        c->deleteLater();
      });
      connect(c, &QTcpSocket::readyRead, this, [this, c] { onClientData(c); });
    }
  });
  if (commandCode_ == 0) timer_.start();
  return tcpPort_;
}

// Can be called in any state, also twice. The notifier goes before the descriptor it watches is
// closed, and each client is disconnected from this object before abort(), whose disconnected
// signal would otherwise change clients_ during the loop.
void ScaleSimulator::stop() {
  timer_.stop();
  delete notifier_;
  notifier_ = nullptr;
  if (master_ >= 0) ::close(master_);
  if (slave_ >= 0) ::close(slave_);
  master_ = slave_ = -1;
  slavePath_.clear();
  for (QTcpSocket* c : std::as_const(clients_)) {
    c->disconnect(this);
    c->abort();
    c->deleteLater();
  }
  clients_.clear();
  if (server_) {
    server_->close();
    delete server_;
    server_ = nullptr;
  }
  tcpPort_ = 0;
}

std::optional<LineSettings> ScaleSimulator::line() const {
  termios t{};
  if (slave_ < 0 || ::tcgetattr(slave_, &t) != 0) return std::nullopt;
  static const std::pair<speed_t, int> rates[] = {
      {B50, 50},         {B75, 75},         {B110, 110},        {B134, 134},       {B150, 150},
      {B200, 200},       {B300, 300},       {B600, 600},        {B1200, 1200},     {B1800, 1800},
      {B2400, 2400},     {B4800, 4800},     {B9600, 9600},      {B19200, 19200},   {B38400, 38400},
      {B57600, 57600},   {B115200, 115200}, {B230400, 230400},  {B460800, 460800}, {B500000, 500000},
      {B576000, 576000}, {B921600, 921600}, {B1000000, 1000000}};
  LineSettings l;
  const speed_t speed = cfgetospeed(&t);
  for (const auto& [code, rate] : rates)
    if (code == speed) l.baudRate = rate;
  l.twoStopBits = (t.c_cflag & CSTOPB) != 0;
  l.parityOdd = (t.c_cflag & PARODD) != 0;
  l.markSpace = (t.c_cflag & CMSPAR) != 0;
  l.hardwareFlow = (t.c_cflag & CRTSCTS) != 0;
  l.softwareFlow = (t.c_iflag & (IXON | IXOFF)) != 0;
  return l;
}

// Unlike stop(), keeps the server and the slave descriptor. The timer stays off, so a TCP client
// that connects afterwards gets no timed frames until the next start.
void ScaleSimulator::hangUp() {
  timer_.stop();
  for (QTcpSocket* c : std::as_const(clients_)) {
    c->disconnect(this);
    c->abort();
    c->deleteLater();
  }
  clients_.clear();
  delete notifier_;
  notifier_ = nullptr;
  if (master_ >= 0) ::close(master_);
  master_ = -1;
}

int ScaleSimulator::clientCount() const { return static_cast<int>(clients_.size()); }

QByteArray ScaleSimulator::received() const {
  std::lock_guard lock(receivedMutex_);
  return received_;
}

void ScaleSimulator::tick() {
  if (server_ && clients_.isEmpty()) return;  // nobody listens: the reading is not lost
  sendOne();
}

// The source moves on before the write, so a frame the transport refuses is not offered again.
// Without a source the timer keeps running and picks one up when it is set.
void ScaleSimulator::sendOne() {
  if (!source_) return;
  const auto frame = source_->next();
  if (!frame) {
    timer_.stop();
    return;
  }
  send(*frame);
}

bool ScaleSimulator::send(const QByteArray& frame) {
  if (!write(frame)) return false;
  ++framesSent_;
  Q_EMIT frameSent(frame);
  return true;
}

bool ScaleSimulator::write(const QByteArray& frame) {
  if (master_ >= 0) {
    // A full line drops the frame, as a real indicator's would be lost.
    const ssize_t n = ::write(master_, frame.constData(), static_cast<size_t>(frame.size()));
    return n > 0;
  }
  bool any = false;
  for (QTcpSocket* c : std::as_const(clients_)) {
    if (c->state() != QAbstractSocket::ConnectedState) continue;
    c->write(frame);
    c->flush();
    any = true;
  }
  return any;
}

void ScaleSimulator::onMasterReadable() {
  char buf[256];
  const ssize_t n = ::read(master_, buf, sizeof buf);
  if (n > 0) {
    commandBytes(QByteArray(buf, static_cast<qsizetype>(n)));
  } else if (n == 0 || (errno != EAGAIN && errno != EINTR)) {
    notifier_->setEnabled(false);  // hung up: stop polling the master
  }
}

void ScaleSimulator::onClientData(QTcpSocket* c) { commandBytes(c->readAll()); }

void ScaleSimulator::commandBytes(const QByteArray& data) {
  {
    // The lock ends with this block: sendOne() below emits frameSent, and a slot that calls
    // received() would deadlock on a mutex still held.
    std::lock_guard lock(receivedMutex_);
    received_ += data;
  }
  if (commandCode_ == 0) return;
  for (const char ch : data)
    if (static_cast<unsigned char>(ch) == commandCode_) sendOne();
}

SimulatorThread::SimulatorThread() : anchor_(new QObject) {
  thread_.setObjectName(QStringLiteral("scalesim"));
  anchor_->moveToThread(&thread_);
  thread_.start();
}

SimulatorThread::~SimulatorThread() {
  // Comes before quit(), since stop() needs the worker's event loop to run its call.
  stop();
  thread_.quit();
  thread_.wait();
  delete anchor_;  // its thread has finished
}

// Returns after f has finished, which lets the lambdas capture locals by reference. Calling it
// from the worker thread itself deadlocks, so a configure callback must not use this class's
// start, stop or configure.
void SimulatorThread::run(const std::function<void()>& f) {
  QMetaObject::invokeMethod(anchor_, f, Qt::BlockingQueuedConnection);
}

QString SimulatorThread::startPty(const Configure& configure) {
  stop();
  QString path;
  run([&] {
    // Built on the worker so that the object and its timer belong to that thread; a QTimer can't
    // be started from another one.
    sim_ = new ScaleSimulator;
    if (configure) configure(*sim_);
    path = sim_->startPty();
  });
  return path;
}

quint16 SimulatorThread::startTcp(const Configure& configure, quint16 port) {
  stop();
  quint16 p = 0;
  run([&] {
    sim_ = new ScaleSimulator;
    if (configure) configure(*sim_);
    p = sim_->startTcp(port);
  });
  return p;
}

void SimulatorThread::configure(const Configure& f) {
  if (!sim_ || !f) return;
  run([&] { f(*sim_); });
}

void SimulatorThread::stop() {
  if (!sim_) return;
  run([this] {
    delete sim_;
    sim_ = nullptr;
  });
}

bool SimulatorThread::waitForFrames(int n, int timeoutMs) const {
  QDeadlineTimer deadline(timeoutMs);
  // The count is looked at before the deadline, so frames already sent succeed even with a timeout
  // of 0. It starts from zero with each simulator.
  while (framesSent() < n) {
    if (deadline.hasExpired()) return false;
    QThread::msleep(2);
  }
  return true;
}

}  // namespace scalesim

namespace {
std::atomic<bool> stopRequested{false};
void onStopSignal(int) { stopRequested = true; }
}  // namespace

void scalesim::quitOnStopSignals(QCoreApplication& app) {
  std::signal(SIGINT, onStopSignal);
  std::signal(SIGTERM, onStopSignal);
  auto* poll = new QTimer(&app);
  QObject::connect(poll, &QTimer::timeout, &app, [] {
    if (stopRequested) QCoreApplication::quit();
  });
  // Sets how late a signal is noticed: up to about 100 ms while the event loop is free.
  poll->start(100);
}
