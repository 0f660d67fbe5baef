#pragma once
// Raw printer output: the bytes given go to the target unchanged.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <cerrno>
#include <optional>

#include "printing/stationmap.h"

struct _http_s;  // libcups' connection

namespace printing {

struct SendResult {
  enum class Stage { Ok, Open, Write, Close };
  Stage stage = Stage::Ok;
  QString detail;  // the system's reason, for logs
  // The system's error code: errno for devices, files and TCP, the
  // spooler's IPP status for CUPS; never 0 when the send failed.
  int code = 0;
  bool ok() const { return stage == Stage::Ok; }
  static SendResult failed(Stage s, QString why, int code = EIO) {
    return {s, std::move(why), code != 0 ? code : EIO};
  }
};

// Where a printer port name of the screens leads: "TSPRN" (exact) is the
// default CUPS destination; any other name only where the station map sends
// it, except that an unmapped "PRN" (any case) is the default destination as
// well. Nothing for any other name: a typed name never becomes a path.
// ("GENERIC" is the caller's: a spooler job on the printer named so.)
std::optional<PortTarget> resolvePrinterPort(const QString& port, const StationMap& map);

// One job: opens the target, writes every byte, closes. TCP connects and
// writes with a 10 s timeout each; one connection is one job, printed only
// once the printer acknowledged every byte and did not reset the connection.
SendResult sendRaw(const PortTarget& target, const QByteArray& data, const QString& title = {});

// The print spooler (CUPS), always on a connection of our own, every call
// bounded by the spooler timeout: a spooler that accepts and never answers
// fails the call instead of holding the label thread (and everything queued
// behind it). The server is libcups' choice (CUPS_SERVER, client.conf).
// Once a call timed out or the connection broke, the object's later calls
// fail at once.
void setSpoolerTimeout(int milliseconds);  // default 10 s; 0 or less: the default
int spoolerTimeout();

class Spooler {
 public:
  Spooler();  // connects; a failure shows in the calls
  ~Spooler();
  Spooler(const Spooler&) = delete;
  Spooler& operator=(const Spooler&) = delete;

  // The queues installed on this spooler, in its list order.
  QStringList printerNames();
  // The default queue (LPDEST, PRINTER, else the spooler's own), only when
  // it is one of the installed queues; empty when none.
  QString defaultPrinter();
  // The installed queue a job for `queue` goes to (any case; empty: the
  // default queue); nothing when there is none, with the spooler's error
  // code in *code (client-error-not-found when it answered but has no such
  // queue).
  std::optional<QString> queue(const QString& queue, int* code);
  // The first queue whose upper-cased name contains the upper-cased part;
  // empty when none.
  QString firstPrinterContaining(const QString& part);
  // A raw job ("application/vnd.cups-raw") on the queue (empty: the default
  // queue). Fails at Open when there is no such queue or the spooler does not
  // take the job, at Write/Close when the document is not accepted whole.
  SendResult rawJob(const QString& queue, const QString& title, const QByteArray& data);
  QString lastError() const { return why_; }
  int lastCode() const { return code_; }  // the IPP status of the last failure

 private:
  void fail();
  SendResult failed(SendResult::Stage stage);
  ::_http_s* http_ = nullptr;
  QString why_;
  int code_ = 0;
};

// One call each, on a connection of its own.
QStringList cupsPrinterNames();
QString cupsDefaultPrinter();
std::optional<QString> cupsQueue(const QString& queue, int* code);
QString cupsFirstPrinterContaining(const QString& part);
SendResult cupsRawJob(const QString& queue, const QString& title, const QByteArray& data);

}  // namespace printing
