#pragma once
// Raw printer output: the bytes given go to the target unchanged.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <cerrno>
#include <optional>

#include "printing/stationmap.h"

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
// writes with a 10 s timeout each; one connection is one job.
SendResult sendRaw(const PortTarget& target, const QByteArray& data, const QString& title = {});

// The CUPS destinations in the spooler's list order, and the default one
// (empty when none). The server is libcups' own choice (CUPS_SERVER, ...).
QStringList cupsPrinterNames();
QString cupsDefaultPrinter();
// The queue a job for `queue` goes to (empty: the default destination);
// nothing when the spooler has no such queue, with its error code in *code
// (client-error-not-found when it answered but knows no such queue).
std::optional<QString> cupsQueue(const QString& queue, int* code);
// The first destination whose upper-cased name contains the upper-cased
// part; empty when none.
QString cupsFirstPrinterContaining(const QString& part);
// A raw job ("application/vnd.cups-raw") on the queue (empty: the default
// destination). Fails at Open when there is no such queue or the spooler does
// not take the job, at Write/Close when the document is not accepted whole.
SendResult cupsRawJob(const QString& queue, const QString& title, const QByteArray& data);

}  // namespace printing
