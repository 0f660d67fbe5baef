#include "devices/datapacket.h"

#include "devices/serialport.h"
#include "system/handlerwait.h"

namespace devices {

DataPacket::DataPacket(QObject* parent) : QObject(parent) {}

void DataPacket::setPort(SerialPort* port) {
  if (port_ == port) return;
  QObject::disconnect(readConn_);
  QObject::disconnect(clearConn_);
  buffer_.clear();
  port_ = port;
  if (!port) return;
  readConn_ = connect(port, &SerialPort::readyRead, this, &DataPacket::takeFromPort);
  clearConn_ = connect(port, &SerialPort::buffersCleared, this, &DataPacket::resetBuffer);
}

void DataPacket::setStartString(const QString& s) { start_ = s.toLatin1(); }
void DataPacket::setStopString(const QString& s) { stop_ = s.toLatin1(); }

void DataPacket::takeFromPort() {
  if (port_) feed(port_->readAll());
}

void DataPacket::feed(const QByteArray& data) {
  if (data.isEmpty()) return;
  buffer_ += data;
  // A packet may close the reader (and this object's port) from its handler.
  QPointer<DataPacket> self(this);
  while (self && cutOne()) {
  }
  if (self && buffer_.size() > maxBuffer) buffer_ = buffer_.right(maxBuffer / 2);
}

void DataPacket::emitPacket(qsizetype length) {
  const QString text = QString::fromLatin1(buffer_.left(length));
  buffer_.remove(0, length);
  // A packet that arrives while a handler waits runs after that handler.
  sys::deliver(this, [this, text] { Q_EMIT packet(text); });
}

// One packet out of the buffer; false when none is complete yet.
bool DataPacket::cutOne() {
  if (buffer_.isEmpty()) return false;
  if (!start_.isEmpty()) {
    const qsizetype s = buffer_.indexOf(start_);
    if (s < 0) {
      // Keep what may be the beginning of a start string.
      buffer_ = buffer_.right(start_.size() - 1);
      return false;
    }
    buffer_.remove(0, s);
  }
  const qsizetype from = start_.size();
  if (!stop_.isEmpty()) {
    const qsizetype e = buffer_.indexOf(stop_, from);
    if (e >= 0) {
      emitPacket(e + stop_.size());
      return true;
    }
    if (size_ > 0 && buffer_.size() >= size_) {
      emitPacket(size_);
      return true;
    }
    return false;
  }
  if (size_ > 0) {
    if (buffer_.size() < size_) return false;
    emitPacket(size_);
    return true;
  }
  if (!start_.isEmpty()) {
    const qsizetype next = buffer_.indexOf(start_, from);
    if (next < 0) return false;
    emitPacket(next);
    return true;
  }
  emitPacket(buffer_.size());
  return true;
}

}  // namespace devices
