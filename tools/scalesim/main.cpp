// kovar-scalesim: a scale for the demo and for manual trials.
//   kovar-scalesim --pty --weight 12.345 --settle
//   kovar-scalesim --tcp 4001 --frame 'S012345kg\r\n' --frame 'U012000kg\r\n'
// Prints the pseudo-terminal's slave path (or the TCP port) on the first
// line of its output, then sends until it is stopped (SIGINT, SIGTERM).
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QTextStream>
#include <QTimer>
#include <atomic>
#include <csignal>

#include "scalesim.h"

namespace {
std::atomic<bool> stopRequested{false};
void onSignal(int) { stopRequested = true; }
}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  QCoreApplication::setApplicationName(QStringLiteral("kovar-scalesim"));
  QCommandLineParser p;
  p.setApplicationDescription(QStringLiteral("Scale simulator: frames on a pseudo-terminal or a loopback TCP port."));
  p.addHelpOption();
  const QCommandLineOption pty(QStringLiteral("pty"), QStringLiteral("Serve on a new pseudo-terminal."));
  const QCommandLineOption tcp(QStringLiteral("tcp"), QStringLiteral("Serve on 127.0.0.1:<port> (0: any)."),
                               QStringLiteral("port"));
  const QCommandLineOption weight(QStringLiteral("weight"), QStringLiteral("Weight in kg (default 0)."),
                                  QStringLiteral("kg"), QStringLiteral("0"));
  const QCommandLineOption settle(QStringLiteral("settle"), QStringLiteral("Swing a few frames before settling."));
  const QCommandLineOption frame(QStringLiteral("frame"),
                                 QStringLiteral("A frame to send (repeatable; escapes \\r \\n \\xHH)."),
                                 QStringLiteral("text"));
  const QCommandLineOption interval(QStringLiteral("interval"), QStringLiteral("Milliseconds between frames."),
                                    QStringLiteral("ms"), QStringLiteral("200"));
  const QCommandLineOption digits(QStringLiteral("digits"), QStringLiteral("Weight digits (default 6)."),
                                  QStringLiteral("n"), QStringLiteral("6"));
  const QCommandLineOption decimals(QStringLiteral("decimals"), QStringLiteral("Implied decimals (default 3)."),
                                    QStringLiteral("n"), QStringLiteral("3"));
  const QCommandLineOption stableMark(QStringLiteral("stable-mark"), QStringLiteral("Stable mark (default S)."),
                                      QStringLiteral("text"), QStringLiteral("S"));
  const QCommandLineOption unstableMark(QStringLiteral("unstable-mark"),
                                        QStringLiteral("Unstable mark (default U)."), QStringLiteral("text"),
                                        QStringLiteral("U"));
  const QCommandLineOption start(QStringLiteral("start"), QStringLiteral("Text before each frame (escapes)."),
                                 QStringLiteral("text"));
  const QCommandLineOption end(QStringLiteral("end"), QStringLiteral("Text after each frame (default \\r\\n)."),
                               QStringLiteral("text"), QStringLiteral("\\r\\n"));
  const QCommandLineOption command(QStringLiteral("command"),
                                   QStringLiteral("Send one frame per received byte of this code only."),
                                   QStringLiteral("code"), QStringLiteral("0"));
  p.addOptions({pty, tcp, weight, settle, frame, interval, digits, decimals, stableMark, unstableMark, start, end,
                command});
  p.process(app);

  QTextStream err(stderr);
  if (p.isSet(pty) == p.isSet(tcp)) {
    err << "kovar-scalesim: give exactly one of --pty or --tcp PORT\n";
    return 2;
  }
  bool ok = true;
  const double kg = p.value(weight).toDouble(&ok);
  if (!ok) {
    err << "kovar-scalesim: --weight is not a number\n";
    return 2;
  }
  scalesim::ScaleSimulator sim;
  if (p.isSet(frame)) {
    QList<QByteArray> frames;
    for (const QString& f : p.values(frame)) frames.append(scalesim::unescape(f));
    sim.setSource(std::make_unique<scalesim::FrameSequence>(frames));
  } else {
    scalesim::GenericFormatter::Layout l;
    l.digits = p.value(digits).toInt();
    l.decimals = p.value(decimals).toInt();
    l.stableMark = scalesim::unescape(p.value(stableMark));
    l.unstableMark = scalesim::unescape(p.value(unstableMark));
    l.start = scalesim::unescape(p.value(start));
    l.end = scalesim::unescape(p.value(end));
    sim.setSource(std::make_unique<scalesim::SettlingWeight>(std::make_unique<scalesim::GenericFormatter>(l), kg,
                                                             p.isSet(settle) ? 6 : 0));
  }
  sim.setInterval(p.value(interval).toInt());
  sim.setCommandCode(p.value(command).toInt());

  QTextStream out(stdout);
  if (p.isSet(pty)) {
    const QString path = sim.startPty();
    if (path.isEmpty()) {
      err << "kovar-scalesim: could not open a pseudo-terminal\n";
      return 1;
    }
    out << path << Qt::endl;
  } else {
    const uint port = p.value(tcp).toUInt(&ok);
    if (!ok || port > 65535) {
      err << "kovar-scalesim: --tcp needs a port 0-65535\n";
      return 2;
    }
    const quint16 bound = sim.startTcp(static_cast<quint16>(port));
    if (bound == 0) {
      err << "kovar-scalesim: could not listen on 127.0.0.1:" << port << "\n";
      return 1;
    }
    out << bound << Qt::endl;
  }
  std::signal(SIGINT, onSignal);
  std::signal(SIGTERM, onSignal);
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, &app, [] {
    if (stopRequested) QCoreApplication::quit();
  });
  poll.start(100);
  return QCoreApplication::exec();
}
