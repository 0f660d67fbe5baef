// kovar-readersim: a serial barcode reader for the demo and manual trials.
//   kovar-readersim --pty [--start '\x02'] [--stop '\r\n'] [--codes-from FILE]
//   kovar-readersim --tcp 4002
// Prints the pseudo-terminal's slave path (or the TCP port) on the first
// line of its output, then sends every line read from FILE (a fifo: echo a
// code into it to scan) or standard input as one packet, until stopped.
#include <fcntl.h>
#include <unistd.h>
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QSocketNotifier>
#include <QTextStream>
#include <QTimer>

#include "readersim.h"

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  QCoreApplication::setApplicationName(QStringLiteral("kovar-readersim"));
  QCommandLineParser p;
  p.setApplicationDescription(
      QStringLiteral("Barcode reader simulator: packets on a pseudo-terminal or a loopback TCP port."));
  p.addHelpOption();
  const QCommandLineOption pty(QStringLiteral("pty"), QStringLiteral("Serve on a new pseudo-terminal."));
  const QCommandLineOption tcp(QStringLiteral("tcp"), QStringLiteral("Serve on 127.0.0.1:<port> (0: any)."),
                               QStringLiteral("port"));
  const QCommandLineOption start(QStringLiteral("start"),
                                 QStringLiteral("Start string (escapes; default \\x02)."),
                                 QStringLiteral("text"), QStringLiteral("\\x02"));
  const QCommandLineOption stop(QStringLiteral("stop"),
                                QStringLiteral("Stop string (escapes; default \\r\\n)."),
                                QStringLiteral("text"), QStringLiteral("\\r\\n"));
  const QCommandLineOption from(QStringLiteral("codes-from"),
                                QStringLiteral("Read codes from this file or fifo."), QStringLiteral("path"));
  p.addOptions({pty, tcp, start, stop, from});
  p.process(app);

  QTextStream err(stderr);
  if (p.isSet(pty) == p.isSet(tcp)) {
    err << "kovar-readersim: give exactly one of --pty or --tcp PORT\n";
    return 2;
  }
  int fd = STDIN_FILENO;
  if (p.isSet(from)) {
    // Read and write, so a fifo never reports the end when a writer goes.
    fd = ::open(p.value(from).toLocal8Bit().constData(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
      err << "kovar-readersim: cannot open " << p.value(from) << "\n";
      return 1;
    }
  }
  readersim::ReaderSimulator reader(scalesim::unescape(p.value(start)), scalesim::unescape(p.value(stop)));
  QTextStream out(stdout);
  if (p.isSet(pty)) {
    const QString path = reader.startPty();
    if (path.isEmpty()) {
      err << "kovar-readersim: could not open a pseudo-terminal\n";
      return 1;
    }
    out << path << Qt::endl;
  } else {
    bool ok = false;
    const uint port = p.value(tcp).toUInt(&ok);
    if (!ok || port > 65535) {
      err << "kovar-readersim: --tcp needs a port 0-65535\n";
      return 2;
    }
    const quint16 bound = reader.startTcp(static_cast<quint16>(port));
    if (bound == 0) {
      err << "kovar-readersim: could not listen on 127.0.0.1:" << port << "\n";
      return 1;
    }
    out << bound << Qt::endl;
  }

  QByteArray pending;
  QSocketNotifier input(fd, QSocketNotifier::Read);
  QObject::connect(&input, &QSocketNotifier::activated, &app, [&] {
    char buf[512];
    const ssize_t n = ::read(fd, buf, sizeof buf);
    if (n <= 0) {
      if (n == 0) input.setEnabled(false);  // standard input closed: keep serving
      return;
    }
    pending.append(buf, n);
    qsizetype nl;
    while ((nl = pending.indexOf('\n')) >= 0) {
      const QString code = QString::fromLatin1(pending.left(nl)).trimmed();
      pending.remove(0, nl + 1);
      if (!code.isEmpty() && !reader.scan(code)) err << "kovar-readersim: nobody reads " << code << Qt::endl;
    }
  });
  scalesim::quitOnStopSignals(app);
  return QCoreApplication::exec();
}
