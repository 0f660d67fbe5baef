/*
 * Starts the built sink program as a child process, sends it two raw jobs over loopback TCP and
 * checks the files, the closing output and the exit code. The port is known only from the child's
 * output, so the order is fixed: read the port, send both jobs, wait for the second file,
 * terminate, then read the remaining output.
 */
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>

#include "printing/rawprint.h"

// The printer sink of the demo, run as a program.
TEST(PrinterSinkProgram, WritesEachJobToAFileUntilStopped) {
  const QString program = qEnvironmentVariable("KOVAR_BINARY_DIR") + "/tools/printersink/kovar-printersink";
  ASSERT_TRUE(QFile::exists(program)) << program.toStdString();
  QTemporaryDir dir;
  QProcess p;
  p.start(program, {"--port", "0", "--dir", dir.path()});
  ASSERT_TRUE(p.waitForStarted(30000));
  QByteArray out;
  QRegularExpressionMatch m;
  const QRegularExpression listening("listening on 127\\.0\\.0\\.1:(\\d+)");
  // The line may arrive in pieces, so each read is added to what came before and the whole is
  // matched again.
  while (!(m = listening.match(QString::fromUtf8(out))).hasMatch()) {
    ASSERT_TRUE(p.waitForReadyRead(30000)) << out.toStdString();
    out += p.readAllStandardOutput();
  }
  const QString url = "tcp://127.0.0.1:" + m.captured(1);
  ASSERT_TRUE(printing::sendRaw(*printing::PortTarget::parse(url), "^XA^FDum^FS^XZ\r\n").ok());
  ASSERT_TRUE(printing::sendRaw(*printing::PortTarget::parse(url), "^XA^FDdois^FS^XZ\r\n").ok());
  // Each job is on disk once the sink has seen its end; then stop it.
  QElapsedTimer waited;
  waited.start();
  while (!QFile::exists(dir.filePath("job-0002.prn")) && waited.elapsed() < 30000) QThread::msleep(20);
  p.terminate();
  ASSERT_TRUE(p.waitForFinished(30000));
  EXPECT_EQ(p.exitCode(), 0);
  EXPECT_TRUE(p.readAllStandardOutput().contains("2 jobs"));
  QFile a(dir.filePath("job-0001.prn")), b(dir.filePath("job-0002.prn"));
  ASSERT_TRUE(a.open(QIODevice::ReadOnly));
  ASSERT_TRUE(b.open(QIODevice::ReadOnly));
  EXPECT_EQ(a.readAll(), QByteArray("^XA^FDum^FS^XZ\r\n"));
  EXPECT_EQ(b.readAll(), QByteArray("^XA^FDdois^FS^XZ\r\n"));

  // 99999 is above 65535, the highest TCP port, so the program must end by itself with code 2.
  QProcess bad;
  bad.start(program, {"--port", "99999"});
  ASSERT_TRUE(bad.waitForFinished(30000));
  EXPECT_EQ(bad.exitCode(), 2);
}
