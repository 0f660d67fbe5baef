// kovar-scalesim: a scale for the demo and for manual trials.
//   kovar-scalesim --pty --weight 12.345 --settle
//   kovar-scalesim --pty --model TOLEDO --weight 8.5
//   kovar-scalesim --tcp 4001 --frame 'S012345kg\r\n' --frame 'U012000kg\r\n'
//   kovar-scalesim --file /path/peso.txt --model LIDER --weight 12.345
//   kovar-scalesim --pty --model LIDER --settle --weights-from /path/fifo
// Prints the pseudo-terminal's slave path (or the TCP port) on the first
// line of its output, then sends until it is stopped (SIGINT, SIGTERM).
// With --weights-from each line read there (a fifo: echo 62.5 into it) is
// the next load on the scale.
#include <fcntl.h>
#include <unistd.h>
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QSocketNotifier>
#include <QTextStream>
#include <QTimer>

#include <QFileInfo>
#include <memory>

#include "models.h"
#include "scalesim.h"

// Options are checked first, then --file runs its own loop and returns. Otherwise a source (given
// frames or a settling weight) goes into the simulator, the transport starts, its path or port is
// printed and the event loop runs until a stop signal. Exit code 2 means a wrong command line, 1
// that a file, terminal or port could not be had.
int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  QCoreApplication::setApplicationName(QStringLiteral("kovar-scalesim"));
  QCommandLineParser p;
  p.setApplicationDescription(
      QStringLiteral("Scale simulator: frames on a pseudo-terminal or a loopback TCP port."));
  p.addHelpOption();
  const QCommandLineOption pty(QStringLiteral("pty"), QStringLiteral("Serve on a new pseudo-terminal."));
  const QCommandLineOption tcp(QStringLiteral("tcp"), QStringLiteral("Serve on 127.0.0.1:<port> (0: any)."),
                               QStringLiteral("port"));
  const QCommandLineOption weight(QStringLiteral("weight"), QStringLiteral("Weight in kg (default 0)."),
                                  QStringLiteral("kg"), QStringLiteral("0"));
  const QCommandLineOption settle(QStringLiteral("settle"),
                                  QStringLiteral("Swing a few frames before settling."));
  const QCommandLineOption frame(QStringLiteral("frame"),
                                 QStringLiteral("A frame to send (repeatable; escapes \\r \\n \\xHH)."),
                                 QStringLiteral("text"));
  const QCommandLineOption interval(QStringLiteral("interval"),
                                    QStringLiteral("Milliseconds between frames."), QStringLiteral("ms"),
                                    QStringLiteral("200"));
  const QCommandLineOption digits(QStringLiteral("digits"), QStringLiteral("Weight digits (default 6)."),
                                  QStringLiteral("n"), QStringLiteral("6"));
  const QCommandLineOption decimals(QStringLiteral("decimals"),
                                    QStringLiteral("Implied decimals (default 3)."), QStringLiteral("n"),
                                    QStringLiteral("3"));
  const QCommandLineOption stableMark(QStringLiteral("stable-mark"),
                                      QStringLiteral("Stable mark (default S)."), QStringLiteral("text"),
                                      QStringLiteral("S"));
  const QCommandLineOption unstableMark(QStringLiteral("unstable-mark"),
                                        QStringLiteral("Unstable mark (default U)."), QStringLiteral("text"),
                                        QStringLiteral("U"));
  const QCommandLineOption start(QStringLiteral("start"), QStringLiteral("Text before each frame (escapes)."),
                                 QStringLiteral("text"));
  // The default is the escaped text, four characters, turned into CR and LF by unescape() below.
  const QCommandLineOption end(QStringLiteral("end"),
                               QStringLiteral("Text after each frame (default \\r\\n)."),
                               QStringLiteral("text"), QStringLiteral("\\r\\n"));
  // The code is read by toInt() as a decimal number: 5, not \x05.
  const QCommandLineOption command(QStringLiteral("command"),
                                   QStringLiteral("Send one frame per received byte of this code only."),
                                   QStringLiteral("code"), QStringLiteral("0"));
  const QCommandLineOption model(
      QStringLiteral("model"),
      QStringLiteral("Indicator model: LIDER, TOLEDO, LIBRATEK, DIGITRON (default: the generic layout)."),
      QStringLiteral("name"));
  const QCommandLineOption file(
      QStringLiteral("file"),
      QStringLiteral(
          "Write the scale file here instead (LIDER, TOLEDO, DIGITRON), again whenever it is gone."),
      QStringLiteral("path"));
  const QCommandLineOption processT(QStringLiteral("process-t"),
                                    QStringLiteral("Scale file of a T line (TOLEDO tenths)."));
  const QCommandLineOption weightsFrom(
      QStringLiteral("weights-from"),
      QStringLiteral("Read the next weights (kg, one a line) from this file or fifo."),
      QStringLiteral("path"));
  p.addOptions({pty, tcp, weight, settle, frame, interval, digits, decimals, stableMark, unstableMark, start,
                end, command, model, file, processT, weightsFrom});
  p.process(app);

  QTextStream err(stderr);
  // The three are counted: --pty with --tcp 4001 gives 2 and is refused, as is none at all.
  if (int(p.isSet(pty)) + int(p.isSet(tcp)) + int(p.isSet(file)) != 1) {
    err << "kovar-scalesim: give exactly one of --pty, --tcp PORT or --file PATH\n";
    return 2;
  }
  bool ok = true;
  const double kg = p.value(weight).toDouble(&ok);
  if (!ok) {
    err << "kovar-scalesim: --weight is not a number\n";
    return 2;
  }
  // The formatter made here is thrown away; it only proves the name, so that each load below can
  // take its own without testing for null.
  if (p.isSet(model) && !scalesim::formatterForModel(p.value(model))) {
    err << "kovar-scalesim: unknown --model (" << scalesim::knownModels().join(QStringLiteral(", ")) << ")\n";
    return 2;
  }
  // Set up before the two branches part, so that both event loops end on a stop signal.
  scalesim::quitOnStopSignals(app);
  if (p.isSet(file)) {
    // The screen deletes the file after each reading: write it again.
    const QString path = p.value(file);
    const QString m = p.isSet(model) ? p.value(model) : QStringLiteral("LIDER");
    // The first write also tests path and model: LIBRATEK and GENERIC pass the name check above
    // but have no scale file, so they end here with exit code 1.
    if (!scalesim::writeScaleFile(path, m, kg, p.isSet(processT))) {
      err << "kovar-scalesim: cannot write a " << m << " scale file at " << path << "\n";
      return 1;
    }
    QTextStream(stdout) << path << Qt::endl;
    QTimer rewrite;
    QObject::connect(&rewrite, &QTimer::timeout, &app, [&] {
      // A file that still stands is left as it is, and the weight stays the one given at the
      // start. A failed write is tried again at the next tick if the file is still missing.
      if (!QFileInfo::exists(path)) scalesim::writeScaleFile(path, m, kg, p.isSet(processT));
    });
    // Text that is not a number gives 0; the floor of 1 ms keeps the timer from firing on every
    // pass of the event loop.
    rewrite.start(p.value(interval).toInt() < 1 ? 1 : p.value(interval).toInt());
    return QCoreApplication::exec();
  }
  if (p.isSet(weightsFrom) && p.isSet(frame)) {
    err << "kovar-scalesim: --weights-from needs weights, not --frame\n";
    return 2;
  }
  scalesim::ScaleSimulator sim;
  // Only the generic layout uses these options; with --model, even GENERIC, the formatter keeps
  // its own defaults.
  scalesim::GenericFormatter::Layout l;
  l.digits = p.value(digits).toInt();
  l.decimals = p.value(decimals).toInt();
  l.stableMark = scalesim::unescape(p.value(stableMark));
  l.unstableMark = scalesim::unescape(p.value(unstableMark));
  l.start = scalesim::unescape(p.value(start));
  l.end = scalesim::unescape(p.value(end));
  // A load that settles on the scale (after a few swinging frames with --settle).
  const auto carga = [&](double peso) {
    // Each load needs a formatter of its own, since the one before was moved into its source.
    std::unique_ptr<scalesim::FrameFormatter> f = p.isSet(model)
                                                      ? scalesim::formatterForModel(p.value(model))
                                                      : std::make_unique<scalesim::GenericFormatter>(l);
    // The source is replaced whole, so with --settle each new load starts its 6 swinging frames
    // again.
    sim.setSource(std::make_unique<scalesim::SettlingWeight>(std::move(f), peso, p.isSet(settle) ? 6 : 0));
  };
  if (p.isSet(frame)) {
    QList<QByteArray> frames;
    for (const QString& f : p.values(frame)) frames.append(scalesim::unescape(f));
    sim.setSource(std::make_unique<scalesim::FrameSequence>(frames));
  } else {
    carga(kg);
  }
  int pesos = -1;
  // Opened before the transport, so a bad path ends the program before its first output line.
  if (p.isSet(weightsFrom)) {
    // Read and write, so a fifo never reports the end when a writer goes.
    pesos = ::open(p.value(weightsFrom).toLocal8Bit().constData(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    if (pesos < 0) {
      err << "kovar-scalesim: cannot open " << p.value(weightsFrom) << "\n";
      return 1;
    }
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
    // Qt::endl flushes: a caller waiting on a pipe for this line might otherwise not get it while
    // the loop runs.
    out << path << Qt::endl;
  } else {
    const uint port = p.value(tcp).toUInt(&ok);
    // The limit is checked before the cast, which would turn 65537 into port 1.
    if (!ok || port > 65535) {
      err << "kovar-scalesim: --tcp needs a port 0-65535\n";
      return 2;
    }
    const quint16 bound = sim.startTcp(static_cast<quint16>(port));
    if (bound == 0) {
      err << "kovar-scalesim: could not listen on 127.0.0.1:" << port << "\n";
      return 1;
    }
    // With --tcp 0 the system picks the port, so the bound one is printed.
    out << bound << Qt::endl;
  }
  std::unique_ptr<QSocketNotifier> entrada;
  // Holds the beginning of a line between two reads: "62" and then ".5\n" make 62.5. It lives
  // outside the handler, which keeps a reference to it.
  QByteArray pendente;
  if (pesos >= 0) {
    entrada = std::make_unique<QSocketNotifier>(pesos, QSocketNotifier::Read);
    QObject::connect(entrada.get(), &QSocketNotifier::activated, &app, [&] {
      char buf[256];
      const ssize_t n = ::read(pesos, buf, sizeof buf);
      if (n <= 0) return;
      pendente.append(buf, n);
      qsizetype nl;
      // One read can bring several lines. They are loaded one after another without going back to
      // the event loop, so of "10\n20\n" the load of 20 stays.
      while ((nl = pendente.indexOf('\n')) >= 0) {
        const QString linha = QString::fromLatin1(pendente.left(nl)).trimmed();
        pendente.remove(0, nl + 1);
        // The line is already out of the buffer here; skipping it before that would loop on it for
        // ever.
        if (linha.isEmpty()) continue;
        bool numero = false;
        const double peso = linha.toDouble(&numero);
        // A line that is no number is reported and the current load stays on the scale.
        if (numero)
          carga(peso);
        else
          err << "kovar-scalesim: not a weight: " << linha << Qt::endl;
      }
    });
  }
  const int rc = QCoreApplication::exec();
  if (pesos >= 0) ::close(pesos);
  return rc;
}
