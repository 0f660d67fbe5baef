/*
 * Tests the simulator in layers: formatting, sequencing and escapes by direct calls, then the
 * pseudo-terminal and TCP transports, then the built program run as a child process. In-process
 * pseudo-terminal tests use SimulatorThread because readUntil() blocks the test thread; the
 * in-process TCP tests keep the simulator on the test thread, so it accepts, sends and answers
 * only while QTest::qWaitFor runs the event loop. Waits for frames have time limits, so one that
 * doesn't come fails the test instead of hanging it.
 */
#include "scalesim.h"

#include "models.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>

namespace {

using scalesim::GenericFormatter;
using scalesim::Reading;

// Reads from a device until it holds `until` or the wait ends (poll, no sleeps).
QByteArray readUntil(int fd, const QByteArray& until, int timeoutMs = 10000) {
  QByteArray got;
  QDeadlineTimer deadline(timeoutMs);
  // Searches everything read so far, because a frame can be split over two reads. On a timeout the
  // partial bytes are returned, so callers check the content themselves; bytes after the match can
  // be there too.
  while (!got.contains(until) && !deadline.hasExpired()) {
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, static_cast<int>(deadline.remainingTime())) <= 0) continue;
    char buf[256];
    const ssize_t n = ::read(fd, buf, sizeof buf);
    if (n > 0) got.append(buf, n);
  }
  return got;
}

TEST(ScaleSim, GenericFrames) {
  struct Case {
    GenericFormatter::Layout layout;
    Reading r;
    QByteArray frame;
  };
  GenericFormatter::Layout stx;
  stx.start = "\x02";
  stx.end = "\x03";
  stx.unit = "";
  stx.digits = 5;
  stx.decimals = 2;
  // The default layout has 6 digits: -1.5 becomes 1500, padded before the sign is added, which
  // makes 7 characters; 1234.5678 scales to 1234567.8 and rounds to 1234568. In the last case
  // 3.456 at 2 decimals rounds to 346 and is padded to 5 digits.
  const Case cases[] = {
      {{}, {12.345, true}, "S012345kg\r\n"},     {{}, {12.345, false}, "U012345kg\r\n"},
      {{}, {0, true}, "S000000kg\r\n"},          {{}, {-1.5, true}, "S-001500kg\r\n"},
      {{}, {1234.5678, true}, "S1234568kg\r\n"},  // wider than its digits: nothing is cut
      {stx, {3.456, true}, "\x02S00346\x03"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(GenericFormatter(c.layout).format(c.r), c.frame) << c.frame.toStdString();
}

TEST(ScaleSim, ASettlingWeightSwingsThenHoldsStable) {
  scalesim::SettlingWeight w(std::make_unique<GenericFormatter>(), 12.345, 4);
  // reading(i) leaves the position alone and next() moves it by one, so both look at the same
  // reading. The four weights are 1.1, 0.95, 1.025 and 0.9875 times the target, so none equals it.
  for (int i = 0; i < 4; ++i) {
    const Reading r = w.reading(i);
    EXPECT_FALSE(r.stable);
    EXPECT_NE(r.weight, 12.345);
    EXPECT_TRUE(w.next()->startsWith('U'));
  }
  for (int i = 0; i < 3; ++i) EXPECT_EQ(*w.next(), QByteArray("S012345kg\r\n"));
  scalesim::SettlingWeight now(std::make_unique<GenericFormatter>(), 1, 0);
  EXPECT_EQ(*now.next(), QByteArray("S001000kg\r\n"));
}

TEST(ScaleSim, SequencesRepeatOrRunOut) {
  scalesim::FrameSequence rep({"a", "b"});
  EXPECT_EQ(*rep.next(), "a");
  EXPECT_EQ(*rep.next(), "b");
  EXPECT_EQ(*rep.next(), "a");
  scalesim::FrameSequence once({"a"}, false);
  EXPECT_EQ(*once.next(), "a");
  EXPECT_FALSE(once.next());
  // Repeat is on by default, so this also covers wrapping round an empty list.
  EXPECT_FALSE(scalesim::FrameSequence({}).next());
}

TEST(ScaleSim, ReadingsThroughAFormatter) {
  scalesim::ReadingSequence r(std::make_unique<GenericFormatter>(), {{1, false}, {2, true}}, false);
  EXPECT_EQ(*r.next(), QByteArray("U001000kg\r\n"));
  EXPECT_EQ(*r.next(), QByteArray("S002000kg\r\n"));
  EXPECT_FALSE(r.next());
}

TEST(ScaleSim, Escapes) {
  // The expected literal is split after \x02 because a C++ hex escape takes in every hex digit
  // that follows, and a is one; unescape() itself stops after two.
  EXPECT_EQ(scalesim::unescape(QStringLiteral("S\\x02a\\r\\n\\\\\\t")), QByteArray("S\x02"
                                                                                   "a\r\n\\\t"));
  EXPECT_EQ(scalesim::unescape(QStringLiteral("\\xZZ\\q")), QByteArray("\\xZZ\\q"));
}

TEST(ScaleSim, PtyFramesReachTheSlave) {
  scalesim::SimulatorThread sim;
  const QString slave = sim.startPty([](scalesim::ScaleSimulator& s) {
    s.setSource(std::make_unique<scalesim::FrameSequence>(QList<QByteArray>{"S000100kg\r\n"}));
    s.setInterval(5);
  });
  ASSERT_TRUE(slave.startsWith(QStringLiteral("/dev/pts/")));
  const int fd = ::open(slave.toLocal8Bit().constData(), O_RDWR | O_NOCTTY | O_NONBLOCK);
  ASSERT_GE(fd, 0);
  EXPECT_TRUE(readUntil(fd, "S000100kg\r\nS000100kg\r\n").contains("S000100kg\r\nS000100kg\r\n"));
  // A new weighing story while it runs.
  sim.configure([](scalesim::ScaleSimulator& s) {
    // Runs on the simulator's thread, so the swap can't fall in the middle of a tick. Old frames
    // may still be queued on the line, and readUntil() reads past them.
    s.setSource(std::make_unique<scalesim::FrameSequence>(QList<QByteArray>{"S000900kg\r\n"}));
  });
  EXPECT_TRUE(readUntil(fd, "S000900kg\r\n").contains("S000900kg\r\n"));
  ::close(fd);
}

TEST(ScaleSim, OnCommandOneFramePerCommandByte) {
  scalesim::SimulatorThread sim;
  const QString slave = sim.startPty([](scalesim::ScaleSimulator& s) {
    s.setSource(std::make_unique<scalesim::FrameSequence>(QList<QByteArray>{"A\n", "B\n", "C\n"}));
    s.setCommandCode(5);
  });
  const int fd = ::open(slave.toLocal8Bit().constData(), O_RDWR | O_NOCTTY | O_NONBLOCK);
  ASSERT_GE(fd, 0);
  EXPECT_EQ(sim.framesSent(), 0);
  // The x is recorded but not answered; the 5 after it takes the first frame. Nothing is sent on a
  // timer, so the reads below can be compared exactly.
  ASSERT_EQ(::write(fd, "x\x05", 2), 2);
  EXPECT_EQ(readUntil(fd, "A\n"), QByteArray("A\n"));
  ASSERT_EQ(::write(fd, "\x05\x05", 2), 2);
  EXPECT_EQ(readUntil(fd, "C\n"), QByteArray("B\nC\n"));
  // The count goes up after the write returns, so the test can read C before it reaches 3.
  EXPECT_TRUE(sim.waitForFrames(3));
  EXPECT_TRUE(sim.simulator()->received().startsWith("x\x05"));
  ::close(fd);
}

TEST(ScaleSim, TcpServesEveryClient) {
  scalesim::ScaleSimulator sim;
  sim.setSource(std::make_unique<scalesim::FrameSequence>(QList<QByteArray>{"S000200kg\r\n"}));
  sim.setInterval(5);
  const quint16 port = sim.startTcp();
  ASSERT_NE(port, 0);
  QTcpSocket a, b;
  a.connectToHost(QStringLiteral("127.0.0.1"), port);
  b.connectToHost(QStringLiteral("127.0.0.1"), port);
  // A frame is 11 bytes long, so more than 11 means that a second one has begun to arrive on both
  // sockets.
  ASSERT_TRUE(QTest::qWaitFor([&] { return a.bytesAvailable() > 11 && b.bytesAvailable() > 11; }, 10000));
  EXPECT_TRUE(a.readAll().startsWith("S000200kg\r\n"));
  EXPECT_TRUE(b.readAll().startsWith("S000200kg\r\n"));
  EXPECT_EQ(sim.clientCount(), 2);
  a.abort();
  EXPECT_TRUE(QTest::qWaitFor([&] { return sim.clientCount() == 1; }, 10000));
  sim.stop();
  EXPECT_EQ(sim.tcpPort(), 0);
}

TEST(ScaleSim, TheProgramServesAPtyAndTcp) {
  QProcess pty;
  pty.start(QStringLiteral(KOVAR_SCALESIM_PROGRAM),
            {QStringLiteral("--pty"), QStringLiteral("--weight"), QStringLiteral("12.345"),
             QStringLiteral("--settle"), QStringLiteral("--interval"), QStringLiteral("5")});
  ASSERT_TRUE(pty.waitForReadyRead(10000));
  const QString slave = QString::fromLocal8Bit(pty.readLine()).trimmed();
  ASSERT_TRUE(slave.startsWith(QStringLiteral("/dev/pts/"))) << slave.toStdString();
  const int fd = ::open(slave.toLocal8Bit().constData(), O_RDWR | O_NOCTTY | O_NONBLOCK);
  ASSERT_GE(fd, 0);
  EXPECT_TRUE(readUntil(fd, "S012345kg\r\n").contains("S012345kg\r\n"));
  ::close(fd);
  pty.terminate();
  EXPECT_TRUE(pty.waitForFinished(10000));
  // terminate() sends SIGTERM; a normal exit shows that the program left its event loop instead of
  // being killed by the signal.
  EXPECT_EQ(pty.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(pty.exitCode(), 0);

  QProcess tcp;
  // Port 0 lets the system choose, and the program prints the choice. The doubled backslashes
  // reach the program as escape text, which it must turn into the 4 bytes 02, P, 1, 03.
  tcp.start(QStringLiteral(KOVAR_SCALESIM_PROGRAM),
            {QStringLiteral("--tcp"), QStringLiteral("0"), QStringLiteral("--frame"),
             QStringLiteral("\\x02P1\\x03"), QStringLiteral("--interval"), QStringLiteral("5")});
  ASSERT_TRUE(tcp.waitForReadyRead(10000));
  const int port = QString::fromLocal8Bit(tcp.readLine()).trimmed().toInt();
  ASSERT_GT(port, 0);
  QTcpSocket c;
  c.connectToHost(QStringLiteral("127.0.0.1"), static_cast<quint16>(port));
  ASSERT_TRUE(QTest::qWaitFor([&] { return c.bytesAvailable() >= 4; }, 10000));
  EXPECT_TRUE(c.readAll().startsWith("\x02P1\x03"));
  tcp.terminate();
  EXPECT_TRUE(tcp.waitForFinished(10000));

  QProcess bad;
  bad.start(QStringLiteral(KOVAR_SCALESIM_PROGRAM), {QStringLiteral("--weight"), QStringLiteral("1")});
  ASSERT_TRUE(bad.waitForFinished(10000));
  EXPECT_EQ(bad.exitCode(), 2);
}

}  // namespace

namespace {

// A scale that weighs on command answers its command byte only, over TCP too.
TEST(ScaleSim, OnCommandOverTcpAnswersOnlyItsByte) {
  scalesim::ScaleSimulator sim;
  sim.setSource(std::make_unique<scalesim::ReadingSequence>(std::make_unique<scalesim::ToledoFormatter>(),
                                                            QList<Reading>{{8.5, true}}));
  sim.setCommandCode(0x05);
  const quint16 port = sim.startTcp();
  ASSERT_NE(port, 0);
  QTcpSocket c;
  c.connectToHost(QStringLiteral("127.0.0.1"), port);
  ASSERT_TRUE(c.waitForConnected(10000));
  ASSERT_TRUE(QTest::qWaitFor([&] { return sim.clientCount() == 1; }, 10000));
  c.write("P\r\x04");  // other bytes: no answer
  c.flush();
  // Waiting for all 3 bytes gives the zero below its meaning: they have been handled by then, not
  // merely still on the way.
  ASSERT_TRUE(QTest::qWaitFor([&] { return sim.received().size() == 3; }, 10000));
  EXPECT_EQ(sim.framesSent(), 0);
  c.write("\x05");
  c.flush();
  // The answer is 11 bytes: the opening byte, nine characters and the closing byte. 8.5 is
  // expected as 000850, with two implied decimals.
  ASSERT_TRUE(QTest::qWaitFor([&] { return c.bytesAvailable() >= 11; }, 10000));
  EXPECT_EQ(c.readAll(), QByteArray("\x02"
                                    "0E 000850\x03"));
  EXPECT_EQ(sim.framesSent(), 1);
}

TEST(ScaleSim, TheProgramSpeaksAModelAndWritesTheScaleFile) {
  QProcess p;
  p.start(QStringLiteral(KOVAR_SCALESIM_PROGRAM),
          {QStringLiteral("--pty"), QStringLiteral("--model"), QStringLiteral("digitron"),
           QStringLiteral("--weight"), QStringLiteral("7.25"), QStringLiteral("--interval"),
           QStringLiteral("5")});
  ASSERT_TRUE(p.waitForReadyRead(10000));
  const QString slave = QString::fromLocal8Bit(p.readLine()).trimmed();
  const int fd = ::open(slave.toLocal8Bit().constData(), O_RDWR | O_NOCTTY | O_NONBLOCK);
  ASSERT_GE(fd, 0);
  // This model's frame carries 7.25 with three implied decimals, 007250. The literal is split
  // because E is a hex digit and would join \x02.
  EXPECT_TRUE(readUntil(fd,
                        "\x02"
                        "E007250\x03")
                  .contains("\x02"
                            "E007250\x03"));
  ::close(fd);
  p.terminate();
  EXPECT_TRUE(p.waitForFinished(10000));

  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("peso.txt"));
  QProcess f;
  f.start(QStringLiteral(KOVAR_SCALESIM_PROGRAM),
          {QStringLiteral("--file"), path, QStringLiteral("--model"), QStringLiteral("TOLEDO"),
           QStringLiteral("--weight"), QStringLiteral("12.34"), QStringLiteral("--interval"),
           QStringLiteral("5")});
  ASSERT_TRUE(f.waitForReadyRead(10000));
  auto content = [&] {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  };
  EXPECT_EQ(content(), QByteArray("PB:001234\r\n"));
  ASSERT_TRUE(QFile::remove(path));  // the screen read it
  // The content is compared as soon as the name exists again, so the test expects the rewritten
  // file to be complete when it appears.
  ASSERT_TRUE(QTest::qWaitFor([&] { return QFile::exists(path); }, 10000));
  EXPECT_EQ(content(), QByteArray("PB:001234\r\n"));
  f.terminate();
  EXPECT_TRUE(f.waitForFinished(10000));

  QProcess bad;
  bad.start(QStringLiteral(KOVAR_SCALESIM_PROGRAM),
            {QStringLiteral("--pty"), QStringLiteral("--model"), QStringLiteral("PRIX")});
  ASSERT_TRUE(bad.waitForFinished(10000));
  EXPECT_EQ(bad.exitCode(), 2);
}

// The demo's scales: each line written into the fifo is the next load.
TEST(ScaleSim, TheProgramTakesItsNextWeightsFromAFifo) {
  QTemporaryDir dir;
  const QString fifo = dir.filePath(QStringLiteral("com3.fifo"));
  // The fifo has to exist before the program starts; the last case below runs without one and
  // expects exit code 1.
  ASSERT_EQ(::mkfifo(fifo.toLocal8Bit().constData(), 0600), 0);
  QProcess p;
  p.start(QStringLiteral(KOVAR_SCALESIM_PROGRAM),
          {QStringLiteral("--pty"), QStringLiteral("--model"), QStringLiteral("LIDER"),
           QStringLiteral("--interval"), QStringLiteral("5"), QStringLiteral("--weights-from"), fifo});
  ASSERT_TRUE(p.waitForReadyRead(10000));
  const QString slave = QString::fromLocal8Bit(p.readLine()).trimmed();
  const int fd = ::open(slave.toLocal8Bit().constData(), O_RDWR | O_NOCTTY | O_NONBLOCK);
  ASSERT_GE(fd, 0);
  const QByteArray vazia(
      "\x02"
      "000.000E\x03");
  EXPECT_TRUE(readUntil(fd, vazia).contains(vazia));
  {
    // Opening a fifo for writing blocks until a reader has it open. The end of the block closes
    // it, which flushes QFile's buffer.
    QFile w(fifo);
    ASSERT_TRUE(w.open(QIODevice::WriteOnly));
    // A line that is no number comes first, so the 62.5 arriving proves that the program skips it
    // and reads on; the complaint on stderr is checked after the exit.
    w.write("peso\n62.5\n");
  }
  const QByteArray peca(
      "\x02"
      "062.500E\x03");
  EXPECT_TRUE(readUntil(fd, peca).contains(peca));
  ::close(fd);
  p.terminate();
  EXPECT_TRUE(p.waitForFinished(10000));
  EXPECT_EQ(p.exitCode(), 0);
  EXPECT_TRUE(p.readAllStandardError().contains("not a weight: peso"));

  QProcess bad;
  bad.start(
      QStringLiteral(KOVAR_SCALESIM_PROGRAM),
      {QStringLiteral("--pty"), QStringLiteral("--weights-from"), dir.filePath(QStringLiteral("nada"))});
  ASSERT_TRUE(bad.waitForFinished(10000));
  EXPECT_EQ(bad.exitCode(), 1);
}

}  // namespace
