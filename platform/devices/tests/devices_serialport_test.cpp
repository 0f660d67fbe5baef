/*
 * Tests the serial port, the packet framing and the stored settings. The port tests open a
 * pseudo-terminal fed by a scale simulator, which a temporary station map names COM3. The
 * simulator sends on its own, so calls that block the test's thread, such as waitAndRead(), still
 * receive data. The framing tests feed DataPacket by hand without any port, and the settings tests
 * write INI files into a temporary directory and read them back.
 */
#include "devices/serialport.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QSignalSpy>
#include <QTest>
#include <QTemporaryDir>

#include "devices/datapacket.h"
#include "scalesim.h"
#include "testsupport/stationmapfile.h"

namespace {

using devices::DataPacket;
using devices::FlowControl;
using devices::Parity;
using devices::SerialPort;
using devices::SerialSettings;
using devices::StopBits;

std::unique_ptr<scalesim::FrameSequence> frames(QList<QByteArray> f, bool repeat = true) {
  return std::make_unique<scalesim::FrameSequence>(std::move(f), repeat);
}

// numbered(3, "<", ">") gives <1>, <2>, <3>, so a received packet tells its own place in the
// stream.
QList<QByteArray> numbered(int n, const QByteArray& start, const QByteArray& stop) {
  QList<QByteArray> out;
  for (int i = 1; i <= n; ++i) out.append(start + QByteArray::number(i) + stop);
  return out;
}

struct Fixture : ::testing::Test {
  devtest::StationMapFile map;
  scalesim::SimulatorThread sim;
  QString pty;

  // Must run before a test uses COM3. The ASSERT_ macros need a function returning void, so the
  // device path goes into the member pty instead of being returned.
  void startPty(QList<QByteArray> f, int intervalMs = 5) {
    pty = sim.startPty([&](scalesim::ScaleSimulator& s) {
      s.setSource(frames(f));
      s.setInterval(intervalMs);
    });
    ASSERT_FALSE(pty.isEmpty());
    // COM9 is in the map but its device does not exist, which gives the tests a second way to fail
    // besides a name the map lacks.
    map.set(QStringLiteral("COM3=%1\nCOM9=/dev/kovar-no-such-device\n").arg(pty));
  }
};

TEST_F(Fixture, NamesOpenOnlyThroughTheStationMap) {
  startPty({"x"});
  SerialPort p;
  // Lower case on purpose: the map holds "COM3", and the lookup must ignore case.
  p.setPort(QStringLiteral("com3"));
  ASSERT_TRUE(p.open()) << p.errorString().toStdString();
  EXPECT_TRUE(p.connected());
  p.close();
  EXPECT_FALSE(p.connected());

  // The four ways to be refused: a name not in the map, a mapped device that does not exist, an
  // empty name, and a real device path that is not a name in the map.
  for (const char* name : {"COM4", "COM9", "", "/dev/null"}) {
    SerialPort q;
    q.setPort(QString::fromLatin1(name));
    EXPECT_FALSE(q.open()) << name;
    EXPECT_FALSE(q.errorString().isEmpty()) << name;
    EXPECT_FALSE(SerialPort::available(QString::fromLatin1(name))) << name;
  }
}

TEST_F(Fixture, APortHeldByThisProcessIsNotAvailable) {
  startPty({"x"});
  // The probe has to give its claim back, or the open() below would be refused.
  EXPECT_TRUE(SerialPort::available(QStringLiteral("COM3")));
  SerialPort a;
  a.setPort(QStringLiteral("COM3"));
  ASSERT_TRUE(a.open());
  EXPECT_FALSE(SerialPort::available(QStringLiteral("COM3")));
  SerialPort b;
  b.setPort(QStringLiteral("COM3"));
  // Refused by the set of held paths, before the device itself is touched.
  EXPECT_FALSE(b.open());
  a.close();
  EXPECT_TRUE(SerialPort::available(QStringLiteral("COM3")));
  // The same object that failed above can be opened once the claim is free; a failed open() leaves
  // nothing behind.
  EXPECT_TRUE(b.open());
}

// Settings to apply and, after them, what the simulator should see on the line. odd is compared
// only where parity is true.
struct LineCase {
  SerialSettings s;
  int speed;
  bool twoStop;
  bool parity, odd, mark;
  bool rtscts, xon;
};

TEST_F(Fixture, SettingsReachTheLine) {
  startPty({"x"});
  // The third case asks for one and a half stop bits and expects twoStop, because the port maps
  // both to the same line setting. It also expects odd together with mark, since termios expresses
  // mark parity as the odd flag plus the mark/space flag.
  const LineCase cases[] = {
      {{QStringLiteral("COM3"), 1200, 7, StopBits::Two, Parity::Even, FlowControl::Hardware}, 1200, true,
       true, false, false, true, false},
      {{QStringLiteral("COM3"), 9600, 8, StopBits::One, Parity::Odd, FlowControl::Software}, 9600, false,
       true, true, false, false, true},
      {{QStringLiteral("COM3"), 115200, 5, StopBits::OneAndHalf, Parity::Mark, FlowControl::None}, 115200,
       true, true, true, true, false, false},
      {{QStringLiteral("COM3"), 4800, 6, StopBits::One, Parity::None, FlowControl::None}, 4800, false, false,
       false, false, false, false},
  };
  for (const auto& c : cases) {
    // A new port for each case: its destructor closes the device and releases COM3 for the next
    // round.
    SerialPort p;
    p.setSettings(c.s);
    ASSERT_TRUE(p.open()) << p.errorString().toStdString();
    // Seen from the simulator's side: the port holds the device exclusively.
    const auto line = sim.line();
    ASSERT_TRUE(line);
    EXPECT_EQ(line->baudRate, c.speed);
    // A pseudo-terminal always reports 8 data bits and no parity enable (the
    // kernel forces them), so those two cannot be seen here; the rest of the
    // line is what the port set.
    EXPECT_EQ(line->twoStopBits, c.twoStop);
    // Without parity the odd flag has no meaning, so it is left unchecked.
    if (c.parity) {
      EXPECT_EQ(line->parityOdd, c.odd);
    }
    EXPECT_EQ(line->markSpace, c.mark);
    EXPECT_EQ(line->hardwareFlow, c.rtscts);
    EXPECT_EQ(line->softwareFlow, c.xon);
  }
}

// One round of chunks holds two packets, 001234 spread over three writes and 0099 within the last
// one; "zz" and "junk" lie outside any packet and must vanish. The literals are split after \x02
// because a hex escape swallows all hex digits that follow it.
TEST_F(Fixture, PacketsArriveFramedWithTheirStartAndStopStrings) {
  // Frames split across writes, noise between them.
  startPty({"zz\x02" "00", "12", "34\x03" "junk\x02" "0099\x03"});
  SerialPort p;
  p.setPort(QStringLiteral("COM3"));
  DataPacket packet;
  packet.setPort(&p);
  packet.setStartString(QStringLiteral("\x02"));
  packet.setStopString(QStringLiteral("\x03"));
  QStringList got;
  QObject::connect(&packet, &DataPacket::packet, &packet, [&](const QString& t) { got.append(t); });
  ASSERT_TRUE(p.open());
  p.clearBuffers();
  // Four packets take in more than one round, so the join between the end of one and the start of
  // the next is covered too.
  ASSERT_TRUE(QTest::qWaitFor([&] { return got.size() >= 4; }, 10000));
  for (const QString& g : got) {
    EXPECT_TRUE(g == QStringLiteral("\x02" "001234\x03") || g == QStringLiteral("\x02" "0099\x03"))
        << g.toStdString();
  }
}

TEST_F(Fixture, ClearingTheBuffersDropsWhatQueuedWhileClosed) {
  // At one frame every 2 ms, 100000 frames last about 200 seconds, so the numbers keep rising for
  // the whole test.
  startPty(numbered(100000, "<", ">"), 2);
  // Lets at least 20 frames be sent before the port opens, so there is something old to drop.
  ASSERT_TRUE(sim.waitForFrames(20));
  SerialPort p;
  p.setPort(QStringLiteral("COM3"));
  DataPacket packet;
  packet.setPort(&p);
  packet.setStartString(QStringLiteral("<"));
  packet.setStopString(QStringLiteral(">"));
  QSignalSpy spy(&packet, &DataPacket::packet);
  ASSERT_TRUE(p.open());
  p.clearBuffers();
  const int sentAtClear = sim.framesSent();
  ASSERT_TRUE(spy.wait(10000));
  const QString first = spy.first().first().toString();
  // For "<57>" mid(1, 2) leaves 57. The margin of one covers a frame sent between the clearing and
  // the reading of the counter: if 41 goes out in that gap, sentAtClear is 41 and the first packet
  // may carry 41 or a number just beside it. Without clearing, the first packet would be one of
  // the early frames.
  EXPECT_GE(first.mid(1, first.size() - 2).toInt(), sentAtClear - 1) << first.toStdString();
}

TEST_F(Fixture, NullsAreDiscardedWhenAsked) {
  // The length is given because the data starts with a null, at which a plain literal would end.
  // The six bytes are three nulls, A, B and the line feed.
  startPty({QByteArray("\0A\0B\0\n", 6)});
  SerialPort p;
  p.setPort(QStringLiteral("COM3"));
  p.setDiscardNull(true);
  DataPacket packet;
  packet.setPort(&p);
  packet.setStopString(QStringLiteral("\n"));
  QSignalSpy spy(&packet, &DataPacket::packet);
  ASSERT_TRUE(p.open());
  p.clearBuffers();
  ASSERT_TRUE(spy.wait(10000));
  EXPECT_EQ(spy.first().first().toString(), QStringLiteral("AB\n"));
}

TEST_F(Fixture, WaitAndReadTakesTheSampleBeforeThePacketReader) {
  startPty({"S001000kg\r\n"});
  // Makes sure that data is already queued when the port opens.
  ASSERT_TRUE(sim.waitForFrames(2));
  SerialPort p;
  p.setPort(QStringLiteral("COM3"));
  DataPacket packet;
  packet.setPort(&p);
  packet.setStopString(QStringLiteral("\n"));
  QSignalSpy spy(&packet, &DataPacket::packet);
  ASSERT_TRUE(p.open());
  const QByteArray sample = p.waitAndRead(4000, 1024);
  EXPECT_TRUE(sample.contains("S001000kg")) << sample.toStdString();
  // No event loop has run since open(), the signal is held during the wait, and leftover bytes are
  // announced through a queued call, so the packet reader cannot have seen anything yet.
  EXPECT_EQ(spy.count(), 0);
}

TEST_F(Fixture, WaitAndReadOfASilentLineReturnsEmptyAfterItsWait) {
  startPty({});
  SerialPort p;
  p.setPort(QStringLiteral("COM3"));
  ASSERT_TRUE(p.open());
  // With no data the wait of 4 ms runs out and the read that follows finds nothing.
  EXPECT_TRUE(p.waitAndRead(4).isEmpty());
}

TEST_F(Fixture, AHungUpLineIsReported) {
  startPty({"S000100kg\r\n"});
  SerialPort p;
  p.setPort(QStringLiteral("COM3"));
  // Connected before the line is cut, so that the error cannot slip by unseen.
  QSignalSpy failed(&p, &SerialPort::errorOccurred);
  ASSERT_TRUE(p.open());
  sim.configure([](scalesim::ScaleSimulator& s) { s.hangUp(); });
  ASSERT_TRUE(failed.wait(10000));
  // The port stores the text before it emits the signal, so it is there for any slot to read.
  EXPECT_FALSE(p.errorString().isEmpty());
  // Closing has to work even though the other end of the line is gone.
  p.close();
  EXPECT_FALSE(p.connected());
}

// Chunks are fed in order; packets lists what must come out, and pending what must remain buffered
// at the end.
struct FrameCase {
  const char* start;
  const char* stop;
  int size;
  QList<QByteArray> chunks;
  QStringList packets;
  const char* pending;
};

TEST(DataPacket, Framing) {
  // In the first case "ab" and "cd" are dropped as noise, and the unfinished \x02 4 stays pending.
  // With a start but no stop, a packet ends where the next start begins: "[1][2" and "][3" give
  // [1] and [2] and keep [3. With size 4, "abcdef" and "gh" give abcd and efgh. With no rule at
  // all each chunk is a packet. In the "<<" case the start string itself is split over two chunks,
  // and the single ">" after a does not end the packet.
  const FrameCase cases[] = {
      {"\x02", "\x03", 0, {"ab\x02" "12", "3\x03" "cd\x02" "4"}, {QStringLiteral("\x02" "123\x03")}, "\x02" "4"},
      {"", "\r\n", 0, {"S012345kg\r", "\nS0", "1\r\n"}, {QStringLiteral("S012345kg\r\n"), QStringLiteral("S01\r\n")}, ""},
      {"[", "", 0, {"[1][2", "][3"}, {QStringLiteral("[1]"), QStringLiteral("[2]")}, "[3"},
      {"", "", 4, {"abcdef", "gh"}, {QStringLiteral("abcd"), QStringLiteral("efgh")}, ""},
      {"", "", 0, {"abc", "de"}, {QStringLiteral("abc"), QStringLiteral("de")}, ""},
      {"<<", ">>", 0, {"x<", "<a>", "b>>"}, {QStringLiteral("<<a>b>>")}, ""},
      {"\x02", "\x03", 0, {"noise without start"}, {}, ""},
  };
  for (const auto& c : cases) {
    // A new reader for each case, so bytes left pending by one cannot reach the next.
    DataPacket p;
    p.setStartString(QString::fromLatin1(c.start));
    p.setStopString(QString::fromLatin1(c.stop));
    p.setSize(c.size);
    QStringList got;
    QObject::connect(&p, &DataPacket::packet, &p, [&](const QString& t) { got.append(t); });
    for (const auto& chunk : c.chunks) p.feed(chunk);
    EXPECT_EQ(got, c.packets) << c.start << "|" << c.stop;
    EXPECT_EQ(p.pending(), QByteArray(c.pending)) << c.start << "|" << c.stop;
  }
}

TEST(DataPacket, AStreamWithoutStopIsCutAtItsLimit) {
  DataPacket p;
  p.setStopString(QStringLiteral("\n"));
  // Ten bytes over the limit and no stop among them: the buffer must not grow with the stream.
  p.feed(QByteArray(DataPacket::maxBuffer + 10, 'x'));
  EXPECT_LE(p.pending().size(), DataPacket::maxBuffer);
}

TEST(SerialSettings, RoundTripKeepsEverySetting) {
  QTemporaryDir dir;
  const QString file = dir.filePath(QStringLiteral("PORT.INI"));
  // The two sets differ in every field and go into the same file, so a setting that is lost or
  // written to the wrong section shows up.
  const SerialSettings a{QStringLiteral("COM7"), 19200, 7, StopBits::OneAndHalf, Parity::Space,
                         FlowControl::Software, true};
  const SerialSettings b{QStringLiteral("COM2"), 2400, 8, StopBits::Two, Parity::Odd, FlowControl::Hardware, false};
  ASSERT_TRUE(a.save(file, QStringLiteral("ComPortBalanca")));
  // The second save must leave the section written by the first one in place.
  ASSERT_TRUE(b.save(file, QStringLiteral("ComPortLeitor")));
  EXPECT_EQ(SerialSettings::load(file, QStringLiteral("ComPortBalanca")), a);
  EXPECT_EQ(SerialSettings::load(file, QStringLiteral("ComPortLeitor")), b);
  // A section that is not there and a file that is not there both load as nullopt, not as default
  // settings.
  EXPECT_FALSE(SerialSettings::load(file, QStringLiteral("Other")).has_value());
  EXPECT_FALSE(SerialSettings::load(dir.filePath(QStringLiteral("missing.ini")), QStringLiteral("ComPortBalanca"))
                   .has_value());
}

// A file as the Windows stations leave it: CR LF, a comma decimal, a section
// written in lower case, a comment, a backslash path of another program.
TEST(SerialSettings, AWindowsStationsFileIsReadAndSavedKeepingItsOtherLines) {
  QTemporaryDir dir;
  const QString file = dir.filePath(QStringLiteral("PORT.INI"));
  // The keys vary in case and "port = COM3" has blanks around the sign; DataBits, FlowControl and
  // DiscardNull are absent and will be added by the save.
  const QByteArray antes =
      "; settings of the scale port\r\n"
      "[comportbalanca]\r\n"
      "port = COM3\r\n"
      "BaudRate=4800\r\n"
      "STOPBITS=1,5\r\n"
      "Parity=Even\r\n"
      "Extra=kept, as is\r\n"
      "\r\n"
      "[Sons]\r\n"
      "Ok=C:\\Work\\Ok.wav\r\n"
      "Erro=\"C:\\Work\\Erro, 2.wav\"\r\n";
  QFile f(file);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(antes);
  f.close();

  const auto lidas = SerialSettings::load(file, QStringLiteral("ComPortBalanca"));
  ASSERT_TRUE(lidas);
  EXPECT_EQ(lidas->port, QStringLiteral("COM3"));
  EXPECT_EQ(lidas->baudRate, 4800);
  EXPECT_EQ(lidas->stopBits, StopBits::OneAndHalf);
  EXPECT_EQ(lidas->parity, Parity::Even);

  SerialSettings novas = *lidas;
  novas.port = QStringLiteral("COM5");
  novas.stopBits = StopBits::Two;
  ASSERT_TRUE(novas.save(file, QStringLiteral("ComPortBalanca")));
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  const QByteArray depois = f.readAll();
  f.close();
  // Compared byte by byte. Existing keys keep their spelling and place, so STOPBITS=1,5 becomes
  // STOPBITS=2, and the blanks around the port's sign go. Missing keys are appended in saving
  // order at the end of their section, before the blank line. The comment, Extra and the Sons
  // section come through unchanged.
  EXPECT_EQ(depois, QByteArray("; settings of the scale port\r\n"
                               "[comportbalanca]\r\n"
                               "port=COM5\r\n"
                               "BaudRate=4800\r\n"
                               "STOPBITS=2\r\n"
                               "Parity=Even\r\n"
                               "Extra=kept, as is\r\n"
                               "DataBits=8\r\n"
                               "FlowControl=None\r\n"
                               "DiscardNull=0\r\n"
                               "\r\n"
                               "[Sons]\r\n"
                               "Ok=C:\\Work\\Ok.wav\r\n"
                               "Erro=\"C:\\Work\\Erro, 2.wav\"\r\n"));
  // Section names are matched without regard to case, in upper case here as in lower case above.
  EXPECT_EQ(SerialSettings::load(file, QStringLiteral("COMPORTBALANCA")), novas);
}

TEST(SerialSettings, OlderSpellingsAreReadAndUnknownValuesKeepTheBase) {
  QTemporaryDir dir;
  const QString file = dir.filePath(QStringLiteral("PORT.INI"));
  QFile f(file);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  // The first section uses the prefixed spellings: "sbTwoStopBits" must read as two stop bits and
  // "dbSeven" as 7. In the second section no value is usable: "fast" is no number, 9 is out of
  // range and "?" names no parity.
  f.write("[ComPortLeitor]\nPort=COM4\nBaudRate=br4800\nStopBits=sbTwoStopBits\nDataBits=dbSeven\n"
          "Parity=prEven\nFlowControl=fcHardware\n"
          "[ComPortBalanca]\nBaudRate=fast\nDataBits=9\nParity=?\n");
  f.close();
  const auto l = SerialSettings::load(file, QStringLiteral("ComPortLeitor"));
  ASSERT_TRUE(l);
  EXPECT_EQ(l->port, QStringLiteral("COM4"));
  EXPECT_EQ(l->baudRate, 4800);
  EXPECT_EQ(l->stopBits, StopBits::Two);
  EXPECT_EQ(l->dataBits, 7);
  EXPECT_EQ(l->parity, Parity::Even);
  EXPECT_EQ(l->flowControl, FlowControl::Hardware);
  // Values such as 1200 baud, 6 data bits and mark parity differ from the defaults, so falling
  // back to defaults instead of the base would be noticed.
  const SerialSettings base{QStringLiteral("COM1"), 1200, 6, StopBits::One, Parity::Mark, FlowControl::None, false};
  const auto b = SerialSettings::load(file, QStringLiteral("ComPortBalanca"), base);
  ASSERT_TRUE(b);
  // The section has no Port either, so COM1 must come from the base as well.
  EXPECT_EQ(*b, base);
}

}  // namespace
