/*
 * Checks both simulated readers against real receivers: packets go through the station's serial
 * port and client socket, keys go into Qt line edits. The packet tests run the event loop until
 * the bytes have arrived, for ten seconds at most. The tests that measure typing pace use a
 * TestClock, so the gaps between keys count exactly and take no real time. The last test starts
 * the built program and talks to it through its output, its input and a TCP connection.
 */
#include "readersim.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QProcess>
#include <QSignalSpy>
#include <QTcpSocket>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>

#include "devices/clientsocket.h"
#include "devices/datapacket.h"
#include "devices/serialport.h"
#include "testsupport/stationmapfile.h"
#include "ui/testclock.h"
#include "ui/timer.h"

namespace {

// Packets as the station's reader port cuts them: the real serial port on
// the pseudo-terminal, through the station map, framed by start and stop.
TEST(ReaderSim, PacketsReachTheReaderPortWithTheirStartAndStopStrings) {
  struct Case {
    QByteArray start, stop;
    QStringList codes;
  } cases[] = {
      {"\x02", "\r\n", {"7891234567895", "R0000000012345A1"}},
      {"", "\r", {"123", "456"}},
      {"#", "\x03", {"ABC 99"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.start.toStdString() + "|" + c.stop.toStdString());
    readersim::ReaderSimulator reader(c.start, c.stop);
    const QString tty = reader.startPty();
    ASSERT_FALSE(tty.isEmpty());
    devtest::StationMapFile map;
    // The pseudo-terminal's path can differ on each run, so the map ties the fixed name COM2 to it
    // before the port opens.
    map.set(QStringLiteral("COM2=") + tty);
    devices::SerialPort port;
    port.setPort(QStringLiteral("COM2"));
    ASSERT_TRUE(port.open()) << port.errorString().toStdString();
    devices::DataPacket packets;
    packets.setStartString(QString::fromLatin1(c.start));
    packets.setStopString(QString::fromLatin1(c.stop));
    packets.setPort(&port);
    QStringList got;
    QObject::connect(&packets, &devices::DataPacket::packet, &packets, [&](const QString& t) { got << t; });
    for (const QString& code : c.codes) ASSERT_TRUE(reader.scan(code));
    ASSERT_TRUE(QTest::qWaitFor([&] { return got.size() == c.codes.size(); }, 10000)) << got.size();
    for (qsizetype i = 0; i < c.codes.size(); ++i)
      EXPECT_EQ(got[i], QString::fromLatin1(reader.packet(c.codes[i])));
    EXPECT_EQ(reader.packetsSent(), c.codes.size());
    port.close();
  }
}

TEST(ReaderSim, PacketsOverTcpReachEveryClient) {
  readersim::ReaderSimulator reader("\x02", "\x03");
  EXPECT_FALSE(reader.scan(QStringLiteral("111")));  // no transport
  const quint16 tcp = reader.startTcp();
  ASSERT_NE(tcp, 0);
  EXPECT_FALSE(reader.scan(QStringLiteral("111")));  // nobody connected: not sent
  devices::ClientSocket socket;
  socket.setHost(QStringLiteral("127.0.0.1"));
  socket.setPort(tcp);
  ASSERT_TRUE(socket.open());
  ASSERT_TRUE(socket.waitForConnected(10000));
  // The client can be connected before the simulator has counted it; scan() would still return
  // false then.
  ASSERT_TRUE(QTest::qWaitFor([&] { return reader.clientCount() == 1; }, 10000));
  ASSERT_TRUE(reader.scan(QStringLiteral("7891234567895")));
  QString text;
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        // The text may come in pieces; 15 is the start character, 13 digits and the stop
        // character.
        text += socket.receiveText();
        return text.size() >= 15;
      },
      10000));
  // Exactly one packet: neither refused 111 was kept for later. The literal is split because \x02
  // would otherwise take the digits after it into the escape.
  EXPECT_EQ(text, QStringLiteral("\x02"
                                 "7891234567895\x03"));
}

// A form with two edits; the focused one takes the keys.
struct TwoEdits {
  QWidget form;
  QLineEdit* first = new QLineEdit(&form);
  QLineEdit* second = new QLineEdit(&form);
  QStringList enters;  // the text of an edit when Enter reached it
  TwoEdits() {
    auto* l = new QVBoxLayout(&form);
    l->addWidget(first);
    l->addWidget(second);
    // The handler keeps this, so a TwoEdits must stay where it was built.
    for (QLineEdit* e : {first, second})
      QObject::connect(e, &QLineEdit::returnPressed, e, [this, e] { enters << e->text(); });
    form.show();
    QApplication::setActiveWindow(&form);
    // Activation and focus may take effect later, which is why the tests wait for focusWidget()
    // before they type.
    second->setFocus();
  }
};

TEST(KeyboardReader, TypesIntoTheFocusedEditThenEnter) {
  TwoEdits f;
  ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == f.second; }, 10000));
  ui::seam::TestClock clock;
  const readersim::KeyboardReader reader(10);
  ASSERT_TRUE(reader.type(QStringLiteral("7891234567895")));
  EXPECT_EQ(f.second->text(), QStringLiteral("7891234567895"));
  EXPECT_EQ(f.first->text(), QString());
  EXPECT_EQ(f.enters, QStringList{QStringLiteral("7891234567895")});
  EXPECT_EQ(clock.elapsedMs(), 13 * 10);  // 12 gaps between digits, one before Enter
  ASSERT_TRUE(reader.type(QStringLiteral("ab1"), false));
  EXPECT_EQ(f.second->text(), QStringLiteral("7891234567895ab1"));
  EXPECT_EQ(f.enters.size(), 1);
}

// A guard timer started by the first character (as the label screen's
// keyboard-reader guard): a scanner's pace beats it, a slow typist does not.
TEST(KeyboardReader, ThePaceDecidesAgainstAGuardTimer) {
  // The guard runs 200 ms and Enter comes after 13 gaps: 13 x 15 = 195 beats it, 13 x 16 = 208
  // does not.
  struct Case {
    int msPerKey;
    bool wiped;
  } cases[] = {{8, false}, {15, false}, {16, true}, {40, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.msPerKey);
    TwoEdits f;
    ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == f.second; }, 10000));
    ui::seam::TestClock clock;
    ui::Timer guard(&f.form, 200);
    guard.setEnabled(false);
    guard.setOnTimer([&] {
      // clear() emits textChanged, which switches the guard on again, so it is switched off after
      // the clear, not before.
      f.second->clear();
      guard.setEnabled(false);
    });
    QObject::connect(f.second, &QLineEdit::textChanged, &f.form, [&] { guard.setEnabled(true); });
    const QString code = QStringLiteral("7891234567895");
    readersim::KeyboardReader(c.msPerKey).type(code);
    // 13 keys and Enter: Enter comes 13 gaps after the first digit.
    ASSERT_EQ(f.enters.size(), 1);
    // Compared with the whole code, not with an empty text: at 40 ms the first wipe comes at 200
    // ms and later digits still land after it.
    EXPECT_EQ(f.enters[0] == code, !c.wiped) << f.enters[0].toStdString();
  }
}

TEST(KeyboardReader, NoFocusedControlTypesNothing) {
  QWidget* had = QApplication::focusWidget();
  if (had) had->clearFocus();
  QApplication::setActiveWindow(nullptr);
  // With no focused widget type() gives up at the first key, before any pause.
  EXPECT_FALSE(readersim::KeyboardReader(1).type(QStringLiteral("1")));
}

TEST(ReaderSim, TheProgramSendsEachLineAsAPacket) {
  QProcess p;
  // Port 0 lets the system pick a free one. The stop string goes over as backslash text for the
  // program to unescape.
  p.start(QStringLiteral(KOVAR_READERSIM_PROGRAM),
          {QStringLiteral("--tcp"), QStringLiteral("0"), QStringLiteral("--start"), QStringLiteral("["),
           QStringLiteral("--stop"), QStringLiteral("]\\r\\n")});
  ASSERT_TRUE(p.waitForReadyRead(10000));
  const int port = QString::fromLocal8Bit(p.readLine()).trimmed().toInt();
  ASSERT_GT(port, 0);
  QTcpSocket c;
  c.connectToHost(QStringLiteral("127.0.0.1"), static_cast<quint16>(port));
  ASSERT_TRUE(c.waitForConnected(10000));
  QByteArray got;
  // The program sends a line only to a connected client: repeat until one lands.
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        p.write("12345\n");
        got += c.readAll();
        return got.contains("[12345]\r\n");
      },
      10000));
  // Nothing precedes the first packet: lines written before the client was accepted were dropped,
  // not queued.
  EXPECT_TRUE(got.startsWith("[12345]\r\n"));
  // terminate() sends SIGTERM; exit code 0 shows that the program left its event loop normally
  // instead of being killed by the signal.
  p.terminate();
  EXPECT_TRUE(p.waitForFinished(10000));
  EXPECT_EQ(p.exitCode(), 0);

  QProcess bad;
  bad.start(QStringLiteral(KOVAR_READERSIM_PROGRAM), {});
  ASSERT_TRUE(bad.waitForFinished(10000));
  EXPECT_EQ(bad.exitCode(), 2);
}

}  // namespace
