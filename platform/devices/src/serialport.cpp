/*
 * Opens serial devices by their station map names and passes bytes, errors and line settings
 * between the caller and a QSerialPort. open() resolves the name to a canonical path, claims that
 * path in a set shared by the whole process, and only then opens the device; close() gives the
 * claim back. The setters store into settings_ and also push the values to the line when the port
 * is open; otherwise open() applies them. waitAndRead() silences readyRead while it waits and
 * announces leftover bytes afterwards.
 */
#include "devices/serialport.h"

#include <QFileInfo>
#include <QSerialPort>
#include <QSet>
#include <mutex>

#include "printing/stationmap.h"

namespace devices {
namespace {

// Devices held by the ports of this process (canonical paths).
std::mutex heldMutex;
// Does not lock by itself: claim(), release() and isHeld() take heldMutex before they call it.
QSet<QString>& held() {
  static QSet<QString> s;
  return s;
}
// The test and the insertion share one lock, so when two threads claim the same path, one of them
// gets false.
bool claim(const QString& path) {
  std::lock_guard lock(heldMutex);
  if (held().contains(path)) return false;
  held().insert(path);
  return true;
}
void release(const QString& path) {
  std::lock_guard lock(heldMutex);
  held().remove(path);
}
bool isHeld(const QString& path) {
  std::lock_guard lock(heldMutex);
  return held().contains(path);
}

QSerialPort::Parity toQt(Parity p) {
  switch (p) {
    case Parity::None: return QSerialPort::NoParity;
    case Parity::Even: return QSerialPort::EvenParity;
    case Parity::Odd: return QSerialPort::OddParity;
    case Parity::Mark: return QSerialPort::MarkParity;
    case Parity::Space: return QSerialPort::SpaceParity;
  }
  return QSerialPort::NoParity;
}

QSerialPort::FlowControl toQt(FlowControl f) {
  switch (f) {
    case FlowControl::None: return QSerialPort::NoFlowControl;
    case FlowControl::Hardware: return QSerialPort::HardwareControl;
    case FlowControl::Software: return QSerialPort::SoftwareControl;
  }
  return QSerialPort::NoFlowControl;
}

QSerialPort::StopBits toQt(StopBits s) {
  switch (s) {
    case StopBits::One: return QSerialPort::OneStop;
    // termios has no 1.5: its "two stop bits" is what the UART sends as one
    // and a half with five data bits, the only use of 1.5.
    case StopBits::OneAndHalf: return QSerialPort::TwoStop;
    case StopBits::Two: return QSerialPort::TwoStop;
  }
  return QSerialPort::OneStop;
}

// Where the device a canonical path names can be opened.
std::optional<QString> canonicalDevice(const QString& name, QString* error) {
  const auto path = SerialPort::devicePathFor(name);
  if (!path) {
    if (error) *error = QStringLiteral("Port \"%1\" is not in the station map").arg(name);
    return std::nullopt;
  }
  const QFileInfo fi(*path);
  if (!fi.exists()) {
    if (error) *error = QStringLiteral("Device %1 of port \"%2\" does not exist").arg(*path, name);
    return std::nullopt;
  }
  // Links are resolved so that two map names leading to one device yield the same key in held().
  return fi.canonicalFilePath();
}

}  // namespace

SerialPort::SerialPort(QObject* parent) : QObject(parent), serial_(new QSerialPort(this)) {
  connect(serial_, &QSerialPort::readyRead, this, [this] {
    if (!holdSignals_) Q_EMIT readyRead();
  });
  connect(serial_, &QSerialPort::errorOccurred, this, [this](QSerialPort::SerialPortError e) {
    // A failed open() is not signalled, because the device is not open then; the caller learns of
    // it from the return value and error_.
    if (e == QSerialPort::NoError || !serial_->isOpen()) return;
    error_ = serial_->errorString();
    Q_EMIT errorOccurred(error_);
  });
}

// Without this the claim would outlast the object. serial_ is still alive here, since QObject
// deletes its children after this body.
SerialPort::~SerialPort() { close(); }

void SerialPort::setSettings(const SerialSettings& s) {
  settings_ = s;
  if (connected()) applySettings();
}

void SerialPort::setBaudRate(int rate) {
  // A rate of zero or less is ignored and the former one stays.
  if (rate <= 0) return;
  settings_.baudRate = rate;
  if (connected()) applySettings();
}

void SerialPort::setDataBits(int bits) {
  if (bits < 5 || bits > 8) return;
  settings_.dataBits = bits;
  if (connected()) applySettings();
}

void SerialPort::setStopBits(StopBits s) {
  settings_.stopBits = s;
  if (connected()) applySettings();
}

void SerialPort::setParity(Parity p) {
  settings_.parity = p;
  if (connected()) applySettings();
}

void SerialPort::setFlowControl(FlowControl f) {
  settings_.flowControl = f;
  if (connected()) applySettings();
}

void SerialPort::applySettings() {
  serial_->setBaudRate(settings_.baudRate);
  // The cast works because the values of QSerialPort::DataBits are the bit counts themselves: 7 is
  // Data7.
  serial_->setDataBits(static_cast<QSerialPort::DataBits>(settings_.dataBits));
  serial_->setStopBits(toQt(settings_.stopBits));
  serial_->setParity(toQt(settings_.parity));
  serial_->setFlowControl(toQt(settings_.flowControl));
}

std::optional<QString> SerialPort::devicePathFor(const QString& name) {
  const auto t = printing::StationMap::load().target(name);
  if (!t || t->kind != printing::PortTarget::Kind::Device) return std::nullopt;
  return t->path;
}

bool SerialPort::available(const QString& name) {
  const auto path = canonicalDevice(name, nullptr);
  if (!path || isHeld(*path)) return false;
  // The claim is kept during the probe so that no other port of this process opens the device
  // meanwhile. It is released whether or not the probe succeeds.
  if (!claim(*path)) return false;
  // Open it exclusively for a moment, as the port itself would.
  QSerialPort probe;
  probe.setPortName(*path);
  const bool ok = probe.open(QIODevice::ReadWrite);
  if (ok) probe.close();
  release(*path);
  return ok;
}

bool SerialPort::open() {
  // Gives back this object's own claim first; otherwise reopening the same device would be refused
  // as already open.
  close();
  error_.clear();
  const auto path = canonicalDevice(settings_.port, &error_);
  if (!path) return false;
  if (!claim(*path)) {
    error_ = QStringLiteral("Port \"%1\" is already open").arg(settings_.port);
    return false;
  }
  serial_->setPortName(*path);
  // QSerialPort remembers settings made while closed and puts them on the line when it opens.
  applySettings();
  if (!serial_->open(QIODevice::ReadWrite)) {
    error_ = serial_->errorString();
    release(*path);
    return false;
  }
  // Set only after success, so close() releases just a path that this object claimed.
  openPath_ = *path;
  return true;
}

void SerialPort::close() {
  if (serial_->isOpen()) serial_->close();
  if (!openPath_.isEmpty()) {
    release(openPath_);
    openPath_.clear();
  }
}

bool SerialPort::connected() const { return serial_->isOpen(); }

void SerialPort::clearBuffers(bool input, bool output) {
  if (connected()) {
    if (input && output)
      serial_->clear(QSerialPort::AllDirections);
    else if (input)
      serial_->clear(QSerialPort::Input);
    else if (output)
      serial_->clear(QSerialPort::Output);
  }
  // Sent on a closed port too, but not when only the output is cleared.
  if (input) Q_EMIT buffersCleared();
}

QByteArray SerialPort::read(qint64 maxBytes) {
  if (!connected() || maxBytes <= 0) return {};
  QByteArray data = serial_->read(maxBytes);
  // Nulls go after the read, so the result can be shorter than what was taken from the device,
  // even empty.
  if (settings_.discardNull) data.removeIf([](char c) { return c == '\0'; });
  return data;
}

QByteArray SerialPort::readAll() {
  if (!connected()) return {};
  QByteArray data = serial_->readAll();
  if (settings_.discardNull) data.removeIf([](char c) { return c == '\0'; });
  return data;
}

qint64 SerialPort::write(const QByteArray& data) {
  if (!connected()) return -1;
  const qint64 n = serial_->write(data);
  serial_->flush();
  return n;
}

QByteArray SerialPort::waitAndRead(int ms, qint64 maxBytes) {
  if (!connected()) return {};
  holdSignals_ = true;
  // Bytes already buffered are taken without waiting, even if they are fewer than maxBytes.
  if (serial_->bytesAvailable() == 0) serial_->waitForReadyRead(ms);
  holdSignals_ = false;
  QByteArray data = read(maxBytes);
  announcePending();
  return data;
}

void SerialPort::announcePending() {
  if (serial_->bytesAvailable() == 0) return;
  // Queued, so that waitAndRead() returns its data before any readyRead slot runs. The state is
  // tested again on delivery because the caller may have read the rest or closed the port by then.
  QMetaObject::invokeMethod(
      this,
      [this] {
        if (connected() && serial_->bytesAvailable() > 0) Q_EMIT readyRead();
      },
      Qt::QueuedConnection);
}

}  // namespace devices
