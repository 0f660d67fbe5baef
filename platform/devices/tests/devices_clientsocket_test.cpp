/*
 * Tests ClientSocket over local TCP against a scale simulator, a plain server and a port where
 * nobody listens. They cover connecting, closing, a peer that hangs up and addresses that must be
 * refused. Three of them check sys::HandlerWait: while one lives, events of a socket in that
 * thread are held back and counted by sys::heldBack(), then delivered in order, or dropped if the
 * connection was closed meanwhile. The waits run the event loop, which is what lets sockets and
 * simulator make progress.
 */
#include "devices/clientsocket.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <atomic>
#include <memory>

#include "scalesim.h"
#include "system/handlerwait.h"

namespace {

using devices::ClientSocket;

// Port 0 lets the system pick a free one. The number must be read before close(), as a server that
// no longer listens reports port 0.
quint16 closedPort() {
  QTcpServer s;
  s.listen(QHostAddress::LocalHost, 0);
  const quint16 p = s.serverPort();
  s.close();
  return p;
}

TEST(ClientSocket, ConnectsToTheSimulatorAndReceivesFrames) {
  scalesim::ScaleSimulator sim;
  sim.setSource(std::make_unique<scalesim::FrameSequence>(QList<QByteArray>{"S000500kg\r\n"}));
  sim.setInterval(10);
  const quint16 port = sim.startTcp();
  ASSERT_NE(port, 0);
  ClientSocket c;
  c.setHost(QStringLiteral("127.0.0.1"));
  c.setPort(port);
  // Created before open(), so that even the earliest frame is counted.
  QSignalSpy read(&c, &ClientSocket::readyRead);
  ASSERT_TRUE(c.open());
  EXPECT_TRUE(c.waitForConnected(10000));
  EXPECT_TRUE(c.active());
  ASSERT_TRUE(read.wait(10000));
  // Only the start is compared, because TCP may deliver several frames in one read.
  EXPECT_TRUE(c.receiveText().startsWith(QStringLiteral("S000500kg")));
  QSignalSpy gone(&c, &ClientSocket::disconnected);
  c.close();
  EXPECT_FALSE(c.active());
  // No event loop runs between close() and this check, so the signal must have come from within
  // close(), and once.
  EXPECT_EQ(gone.count(), 1);
}

// A scale on TCP that sends frames every 10 ms, and a client connected to it.
struct Streaming {
  Streaming() {
    sim.setSource(std::make_unique<scalesim::FrameSequence>(QList<QByteArray>{"S000500kg\r\n"}));
    sim.setInterval(10);
    c.setHost(QStringLiteral("127.0.0.1"));
    c.setPort(sim.startTcp());
  }
  // Declared before c and therefore destroyed after it: the client goes away while its scale still
  // exists.
  scalesim::ScaleSimulator sim;
  ClientSocket c;
};

TEST(ClientSocket, DataArrivingWhileAHandlerWaitsIsDeliveredAfterThatHandlerInOrder) {
  Streaming s;
  ASSERT_TRUE(s.c.open());
  ASSERT_TRUE(s.c.waitForConnected(10000));
  QStringList log;
  QObject::connect(&s.c, &ClientSocket::readyRead, &s.c, [&] {
    // Repeated arrivals collapse into one entry, so the log shows the order of things and not how
    // many frames came.
    if (log.isEmpty() || log.last() != QStringLiteral("data")) log << QStringLiteral("data");
  });
  QObject handler;
  // Starting from a timer makes the lambda run inside the event loop, as a real handler does.
  QTimer::singleShot(0, &handler, [&] {
    log = QStringList{QStringLiteral("handler waits")};  // what came before is not this case
    // Lives until the lambda ends, after "handler ends" is logged, so a "data" entry between the
    // two lines would mean an event was not held.
    sys::HandlerWait waiting;
    // The loop runs while the handler waits: the frames reach the socket.
    EXPECT_TRUE(QTest::qWaitFor([] { return sys::heldBack() >= 2; }, 10000));
    log << QStringLiteral("handler ends");
  });
  ASSERT_TRUE(QTest::qWaitFor([&] { return log.contains(QStringLiteral("data")); }, 10000));
  ASSERT_GE(log.size(), 3);
  EXPECT_EQ(log.mid(0, 3), (QStringList{"handler waits", "handler ends", "data"}));
  EXPECT_TRUE(s.c.receiveText().startsWith(QStringLiteral("S000500kg")));
  EXPECT_EQ(sys::heldBack(), 0);
}

TEST(ClientSocket, EventsHeldForAConnectionClosedMeanwhileAreDropped) {
  Streaming s;
  ASSERT_TRUE(s.c.open());
  ASSERT_TRUE(s.c.waitForConnected(10000));
  QSignalSpy read(&s.c, &ClientSocket::readyRead);
  QSignalSpy gone(&s.c, &ClientSocket::disconnected);
  {
    // Ends with this block. The events it held would be delivered after that if close() had not
    // made them void.
    sys::HandlerWait waiting;
    ASSERT_TRUE(QTest::qWaitFor([] { return sys::heldBack() >= 1; }, 10000));
    s.c.close();
    EXPECT_EQ(gone.count(), 1);  // the owner's own close reports at once
  }
  QCoreApplication::processEvents();  // the held events' turn
  EXPECT_EQ(sys::heldBack(), 0);
  EXPECT_EQ(read.count(), 0);
  // Still one: nothing held back may report the same disconnection a second time.
  EXPECT_EQ(gone.count(), 1);
}

TEST(ClientSocket, ASocketOfAnotherThreadIsNotHeldByTheScreensWait) {
  scalesim::ScaleSimulator sim;
  sim.setSource(std::make_unique<scalesim::FrameSequence>(QList<QByteArray>{"S000500kg\r\n"}));
  sim.setInterval(10);
  const quint16 port = sim.startTcp();
  // Atomic because the worker counts while this thread looks on.
  std::atomic<int> reads{0};
  std::atomic<bool> stop{false};
  sys::HandlerWait screenWaits;  // the GUI thread's handler waits meanwhile
  std::unique_ptr<QThread> worker(QThread::create([&] {
    // Created inside the worker, so the socket belongs to that thread and its events are handled
    // there.
    ClientSocket c;
    c.setHost(QStringLiteral("127.0.0.1"));
    c.setPort(port);
    QObject::connect(&c, &ClientSocket::readyRead, &c, [&] {
      c.readAll();
      ++reads;
    });
    if (!c.open() || !c.waitForConnected(10000)) return;
    while (!stop.load() && reads.load() < 3) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
  }));
  worker->start();
  EXPECT_TRUE(QTest::qWaitFor([&] { return reads.load() >= 3; }, 10000));
  stop = true;
  // The worker's lambda refers to locals of this test, so it has to finish before they go out of
  // scope.
  worker->wait();
  EXPECT_EQ(sys::heldBack(), 0);
}

TEST(ClientSocket, AScaleThatHangsUpIsSeen) {
  scalesim::ScaleSimulator sim;
  sim.setSource(std::make_unique<scalesim::FrameSequence>(QList<QByteArray>{"S000500kg\r\n"}));
  const quint16 port = sim.startTcp();
  ClientSocket c;
  c.setHost(QStringLiteral("127.0.0.1"));
  c.setPort(port);
  ASSERT_TRUE(c.open());
  ASSERT_TRUE(c.waitForConnected(10000));
  // A connected client does not yet mean that the simulator has accepted it; hangUp() needs that
  // connection on its side.
  ASSERT_TRUE(QTest::qWaitFor([&] { return sim.clientCount() == 1; }, 10000));
  QSignalSpy gone(&c, &ClientSocket::disconnected);
  sim.hangUp();
  ASSERT_TRUE(gone.wait(10000));
  EXPECT_FALSE(c.active());
}

TEST(ClientSocket, AClosedPortFailsWithinTheWait) {
  ClientSocket c;
  c.setHost(QStringLiteral("127.0.0.1"));
  c.setPort(closedPort());
  QSignalSpy err(&c, &ClientSocket::errorOccurred);
  // open() succeeds although nobody listens, since it only starts the attempt. The failure shows
  // up in waitForConnected().
  ASSERT_TRUE(c.open());
  QElapsedTimer t;
  t.start();
  EXPECT_FALSE(c.waitForConnected(600));
  EXPECT_FALSE(c.active());
  EXPECT_LT(t.elapsed(), 5000);
  EXPECT_FALSE(c.errorString().isEmpty());
}

// The cases are an empty host and ports 0, 70000 and -1. Cut to 16 bits, 70000 would become 4464,
// a valid port, so the range must be checked before any narrowing.
TEST(ClientSocket, UnusableAddressesAreRefusedAtOnce) {
  for (const auto& [host, port] : {std::pair{"", 4001}, std::pair{"127.0.0.1", 0}, std::pair{"127.0.0.1", 70000},
                                   std::pair{"127.0.0.1", -1}}) {
    ClientSocket c;
    c.setHost(QString::fromLatin1(host));
    c.setPort(port);
    // Here open() itself must fail, leave an error text and start no attempt.
    EXPECT_FALSE(c.open()) << host << ":" << port;
    EXPECT_FALSE(c.errorString().isEmpty());
    EXPECT_FALSE(c.connecting());
  }
}

TEST(ClientSocket, PortsAbove32767Connect) {
  QTcpServer s;
  quint16 p = 0;
  // Takes the first free port from 40000 to 40099. Kept in a signed 16-bit number, 40000 would
  // turn into -25536, which is what this test guards against.
  for (quint16 candidate = 40000; candidate < 40100 && !p; ++candidate)
    if (s.listen(QHostAddress::LocalHost, candidate)) p = candidate;
  ASSERT_NE(p, 0);
  ClientSocket c;
  c.setHost(QStringLiteral("127.0.0.1"));
  c.setPort(p);
  ASSERT_TRUE(c.open());
  EXPECT_TRUE(c.waitForConnected(10000));
}

}  // namespace
