/*
 * Checks raw sending to each kind of target: a device path, a file, a TCP printer and a CUPS
 * queue. Ordinary files, a pipe and in-process sinks take the printer's place, so the tests can
 * compare the exact bytes that arrived. On failure they look at the stage of the SendResult, and
 * in places its code, which tells a target that could not be opened from one that refused the
 * bytes. The last test covers which port names lead to a target at all.
 */
#include <gtest/gtest.h>

#include <cups/cups.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include <QFile>
#include <QTemporaryDir>
#include <optional>
#include <thread>

#include "printersink.h"
#include "printing/rawprint.h"
#include "privatecups.h"

using printing::PortTarget;
using printing::sendRaw;
using printing::SendResult;

namespace {
// A file that cannot be opened reads as empty, so a missing file shows up as a failed comparison
// with the expected bytes.
QByteArray readAll(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
// For texts known to parse; value() throws on any other, which ends the test as a failure.
PortTarget target(const QString& text) { return PortTarget::parse(text).value(); }
}  // namespace

TEST(RawPrint, DeviceIsWrittenWhereItIsAndNeverCreated) {
  QTemporaryDir dir;
  const QString dev = dir.filePath("lp0");
  {
    // An ordinary file plays the device. The inner scope closes it, so "old|" is on disk before
    // sendRaw opens the same path, and finding it in front of the job afterwards shows that
    // nothing was truncated.
    QFile f(dev);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("old|");
  }
  EXPECT_TRUE(sendRaw(target(dev), "^XA^XZ\r\n").ok());
  EXPECT_EQ(readAll(dev), QByteArray("old|^XA^XZ\r\n"));

  const QString missing = dir.filePath("lp1");
  const SendResult r = sendRaw(target(missing), "x");
  EXPECT_EQ(r.stage, SendResult::Stage::Open);
  EXPECT_EQ(r.code, ENOENT);
  EXPECT_FALSE(QFile::exists(missing)) << "an unplugged printer must not become a plain file";
}

TEST(RawPrint, DeviceThatRefusesTheBytesFailsAtWrite) {
  // /dev/full can be opened but answers every write with ENOSPC, so the failure has to be reported
  // at Write and not at Open.
  if (!QFile::exists("/dev/full")) GTEST_SKIP() << "no /dev/full on this machine";
  const SendResult r = sendRaw(target("/dev/full"), "^XA^XZ\r\n");
  EXPECT_EQ(r.stage, SendResult::Stage::Write);
  EXPECT_EQ(r.code, ENOSPC);
  EXPECT_FALSE(r.detail.isEmpty());
}

// A line with nobody at the other end (here a pipe without a reader) fails
// at once instead of holding the label thread forever.
TEST(RawPrint, DeviceWithNobodyBehindItFailsInsteadOfHanging) {
  QTemporaryDir dir;
  const QString fifo = dir.filePath("ttyS9");
  // A plain blocking open for writing on a pipe waits until a reader comes. Getting a result at
  // stage Open shows that sendRaw does not wait there.
  ASSERT_EQ(::mkfifo(fifo.toLocal8Bit().constData(), 0600), 0);
  EXPECT_EQ(sendRaw(target(fifo), "x").stage, SendResult::Stage::Open);
}

TEST(RawPrint, FileTargetIsCreatedAndAppended) {
  QTemporaryDir dir;
  const QString path = dir.filePath("labels.zpl");
  ASSERT_TRUE(sendRaw(target("file:" + path), "one\r\n").ok());
  ASSERT_TRUE(sendRaw(target("file:" + path), "two\r\n").ok());
  EXPECT_EQ(readAll(path), QByteArray("one\r\ntwo\r\n"));
  // Only the file itself is created, not the folders leading to it.
  EXPECT_EQ(sendRaw(target("file:" + dir.filePath("no/such/folder/x")), "x").stage, SendResult::Stage::Open);
}

TEST(RawPrint, TcpSendsOneJobPerConnection) {
  printersink::PrinterSink sink;
  const QByteArray big(300000, 'Z');  // more than the socket buffers hold
  ASSERT_TRUE(sendRaw(target(sink.url()), "^XA^FDone^FS^XZ\r\n").ok());
  ASSERT_TRUE(sendRaw(target(sink.url()), big).ok());
  ASSERT_TRUE(sink.waitForJobs(2));
  const auto jobs = sink.jobs();
  // Must be an ASSERT, as the lines below index the list.
  ASSERT_EQ(jobs.size(), 2u);
  EXPECT_EQ(jobs[0], QByteArray("^XA^FDone^FS^XZ\r\n"));
  EXPECT_EQ(jobs[1], big);
}

TEST(RawPrint, TcpWithNobodyListeningFailsAtOpen) {
  // Takes the port of a sink whose scope then ends, so the number was valid a moment ago and
  // nobody listens on it now.
  quint16 closedPort;
  {
    printersink::PrinterSink sink;
    closedPort = sink.port();
  }
  const SendResult r = sendRaw(target(QStringLiteral("tcp://127.0.0.1:%1").arg(closedPort)), "x");
  EXPECT_EQ(r.stage, SendResult::Stage::Open);
  EXPECT_EQ(r.code, ECONNREFUSED);
  EXPECT_FALSE(r.detail.isEmpty());
}

TEST(RawPrint, SinkProgramFolderKeepsEachJob) {
  QTemporaryDir dir;
  printersink::PrinterSink sink(0, dir.path());
  ASSERT_TRUE(sendRaw(target(sink.url()), "a").ok());
  ASSERT_TRUE(sendRaw(target(sink.url()), "b").ok());
  ASSERT_TRUE(sink.waitForJobs(2));
  EXPECT_EQ(readAll(dir.filePath("job-0001.prn")), QByteArray("a"));
  EXPECT_EQ(readAll(dir.filePath("job-0002.prn")), QByteArray("b"));
  // A sink started again on the folder (the demo's, kept across runs)
  // numbers on and overwrites none.
  printersink::PrinterSink again(0, dir.path());
  // The second sink counts its own jobs from one, hence waitForJobs(1), while the file number goes
  // on from the two files already in the folder and becomes 3.
  ASSERT_TRUE(sendRaw(target(again.url()), "c").ok());
  ASSERT_TRUE(again.waitForJobs(1));
  EXPECT_EQ(readAll(dir.filePath("job-0003.prn")), QByteArray("c"));
  EXPECT_EQ(readAll(dir.filePath("job-0001.prn")), QByteArray("a"));
}

// Over raw TCP a job counts as printed only when the printer took every
// byte: one that takes part of it and resets has not printed it.
TEST(RawPrint, TcpJobIsPrintedOnlyWhenThePrinterTookEveryByte) {
  struct Case {
    const char* printer;
    // -1 stands for no reset in the rows below.
    int resetAfter;
    bool keepOpen;
    SendResult::Stage stage;
    // What the sink must have recorded. In the reset row that is the first five bytes of the job,
    // "^XA^F".
    QByteArray received;
  };
  const QByteArray job("^XA^FDcaixa^XZ");  // 14 bytes
  const Case cases[] = {
      {"takes 5 bytes and resets", 5, false, SendResult::Stage::Write, job.left(5)},
      {"takes all and closes", -1, false, SendResult::Stage::Ok, job},
      {"takes all and keeps the connection open", -1, true, SendResult::Stage::Ok, job},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.printer);
    printersink::PrinterSink sink;
    sink.setResetAfter(c.resetAfter);
    sink.setKeepOpen(c.keepOpen);
    const SendResult r = sendRaw(target(sink.url()), job);
    EXPECT_EQ(r.stage, c.stage) << r.detail.toStdString();
    // This holds for the reset row too: the sink records the part it took as a job, even though
    // the sender reports a failure.
    ASSERT_TRUE(sink.waitForJobs(1));
    EXPECT_EQ(sink.jobs()[0], c.received);
  }
}

// A spooler that takes the connection and never answers: every call fails
// within the spooler timeout, and the connection is not asked again.
TEST(RawPrint, ASpoolerThatNeverAnswersFailsTheCallsInsteadOfHolding) {
  // Held in an optional so that reset() can end the spooler at a chosen point, after the calls
  // have returned.
  std::optional<printersink::MuteSpooler> mute(std::in_place);
  printing::setSpoolerTimeout(300);
  // Starts non-empty, so an empty list afterwards proves that printerNames() returned one.
  QStringList names{"?"};
  SendResult job, again;
  // CUPS keeps its connection state per thread, so a thread of its own keeps the stuck connection
  // away from the other tests. The join comes before the results are read, so the captured
  // variables need no lock.
  std::thread([&] {
    printing::Spooler spooler;
    names = spooler.printerNames();
    job = spooler.rawJob("Zebra", "t", "^XA^XZ");
    // Goes through the free function instead of the Spooler object, and must fail at the same
    // stage.
    again = printing::cupsRawJob("Zebra", "t", "^XA^XZ");
  }).join();
  printing::setSpoolerTimeout(0);
  mute.reset();
  EXPECT_TRUE(names.isEmpty());
  EXPECT_EQ(job.stage, SendResult::Stage::Open);
  EXPECT_EQ(again.stage, SendResult::Stage::Open);
}

TEST(RawPrint, CupsRawJobsReachTheQueue) {
  printersink::PrivateCups cups;
  ASSERT_TRUE(cups.ok()) << "no private CUPS spooler: " << cups.reason().toStdString();
  // Each queue prints to its own sink, so the sink that receives a job tells which queue took it.
  printersink::PrinterSink zebra, office;
  QString why;
  ASSERT_TRUE(cups.addRawQueue("Office", "socket://127.0.0.1:" + QString::number(office.port()), &why))
      << why.toStdString();
  ASSERT_TRUE(
      cups.addRawQueue("Zebra_Generic_1", "socket://127.0.0.1:" + QString::number(zebra.port()), &why))
      << why.toStdString();
  // The default is the queue that is not the Zebra one, so a job sent to the default cannot be
  // mistaken for one sent by name.
  ASSERT_TRUE(cups.setDefault("Office", &why)) << why.toStdString();

  EXPECT_EQ(printing::cupsDefaultPrinter(), "Office");
  // The search matches part of a name in any case; without a match it gives an empty string and
  // not the default printer.
  EXPECT_EQ(printing::cupsFirstPrinterContaining("generic"), "Zebra_Generic_1");
  EXPECT_EQ(printing::cupsFirstPrinterContaining("NOSUCH"), "");

  ASSERT_TRUE(printing::cupsRawJob("Zebra_Generic_1", "t", "^XA^XZ").ok());
  // The call hands the job to the spooler, which then passes it on to the sink, so arrival needs
  // its own, longer wait.
  ASSERT_TRUE(zebra.waitForJobs(1, 60000));
  EXPECT_EQ(zebra.jobs()[0], QByteArray("^XA^XZ"));

  // "cups:" names no queue, so the job goes to the default one, Office.
  ASSERT_TRUE(sendRaw(target("cups:"), "default\r\n").ok());
  ASSERT_TRUE(office.waitForJobs(1, 60000));
  EXPECT_EQ(office.jobs()[0], QByteArray("default\r\n"));

  const SendResult semFila = printing::cupsRawJob("NoSuchQueue", "t", "x");
  EXPECT_EQ(semFila.stage, SendResult::Stage::Open);
  // IPP error statuses begin at 0x0400 (1024), far above the errno values that the other targets
  // report in the same field.
  EXPECT_GE(semFila.code, int(IPP_STATUS_ERROR_BAD_REQUEST)) << semFila.code;  // the spooler's own status

  int code = 0;
  // The name is looked up in any case and returned as the spooler spells it; an empty name gives
  // the default queue. An unknown one gives no value and leaves the reason in code.
  EXPECT_EQ(printing::cupsQueue("office", &code), std::optional<QString>("Office"));
  EXPECT_EQ(printing::cupsQueue("", &code), std::optional<QString>("Office"));
  EXPECT_FALSE(printing::cupsQueue("NoSuchQueue", &code).has_value());
  EXPECT_EQ(code, int(IPP_STATUS_ERROR_NOT_FOUND));
}

// TSPRN and PRN reach the default CUPS printer without a map entry, but an entry for PRN takes
// precedence: with the map above it becomes the device /dev/usb/lp1. Other names need an entry. A
// device path is refused even when it is the value of one, because only the name side is looked
// up.
TEST(RawPrint, PrinterPortNamesResolveOnlyThroughTheMap) {
  const auto map =
      printing::StationMap::fromText("LPT1=/dev/usb/lp0\nZEBRA1=tcp://127.0.0.1:9100\nPRN=/dev/usb/lp1\n");
  const auto empty = printing::StationMap::fromText("");
  struct Case {
    const char* port;
    const printing::StationMap* map;
    // When false, the port must not resolve, and kind and where are not looked at.
    bool routed;
    PortTarget::Kind kind;
    const char* where;
  };
  const Case cases[] = {
      {"TSPRN", &empty, true, PortTarget::Kind::Cups, ""},
      {"tsprn", &empty, false, {}, ""},  // only the exact name is the printer
      {"PRN", &empty, true, PortTarget::Kind::Cups, ""},
      {"prn", &empty, true, PortTarget::Kind::Cups, ""},
      {"PRN", &map, true, PortTarget::Kind::Device, "/dev/usb/lp1"},
      {"lpt1", &map, true, PortTarget::Kind::Device, "/dev/usb/lp0"},
      {"ZEBRA1", &map, true, PortTarget::Kind::Tcp, ""},
      {"LPT1", &empty, false, {}, ""},
      {"/dev/usb/lp0", &map, false, {}, ""},
      {"C:\\etiqueta.txt", &map, false, {}, ""},
      {"", &map, false, {}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.port);
    const auto t = printing::resolvePrinterPort(QString::fromUtf8(c.port), *c.map);
    ASSERT_EQ(t.has_value(), c.routed);
    if (!c.routed) continue;
    EXPECT_EQ(t->kind, c.kind);
    EXPECT_EQ(t->path, QString::fromUtf8(c.where));
    if (c.kind == PortTarget::Kind::Cups) {
      // An empty queue means the default printer, as with the text "cups:".
      EXPECT_TRUE(t->queue.isEmpty());
    }
  }
}
