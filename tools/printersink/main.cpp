// kovar-printersink --port 9100 --dir <folder>: a raw printer on 127.0.0.1
// that writes each job to a file of the folder, until SIGINT or SIGTERM.
#include <signal.h>

#include <QCoreApplication>
#include <QString>
#include <cstdio>
#include <exception>

#include "printersink.h"

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  quint16 port = 9100;
  QString folder;
  const QStringList args = app.arguments();
  for (int i = 1; i < args.size(); ++i) {
    // An option given last, without its value, fails this test and ends in the usage message.
    if (args[i] == QLatin1String("--port") && i + 1 < args.size()) {
      bool ok = false;
      const uint p = args[++i].toUInt(&ok);
      // The upper bound is tested before the cast to 16 bits, which would turn 70000 into 4464.
      // Port 0 passes: the system picks one, and the line printed below shows it.
      if (!ok || p > 65535) {
        std::fprintf(stderr, "kovar-printersink: bad port %s\n", qPrintable(args[i]));
        return 2;
      }
      port = static_cast<quint16>(p);
    } else if (args[i] == QLatin1String("--dir") && i + 1 < args.size()) {
      folder = args[++i];
    } else {
      std::fprintf(stderr, "usage: kovar-printersink [--port N] [--dir FOLDER]\n");
      return 2;
    }
  }
  sigset_t stop;
  sigemptyset(&stop);
  sigaddset(&stop, SIGINT);
  sigaddset(&stop, SIGTERM);
  // Threads inherit this mask, so both signals stay pending for sigwait instead of ending the
  // process, and the sink's destructor gets to run.
  pthread_sigmask(SIG_BLOCK, &stop, nullptr);  // before the sink's thread starts
  try {
    printersink::PrinterSink sink(port, folder);
    std::printf("kovar-printersink listening on 127.0.0.1:%u%s%s\n", unsigned(sink.port()),
                folder.isEmpty() ? "" : ", jobs in ", qPrintable(folder));
    // Stdout is buffered in full when it is a pipe, so a reader waiting for this line would
    // otherwise not get it yet.
    std::fflush(stdout);
    int sig = 0;
    sigwait(&stop, &sig);
    std::printf("kovar-printersink: %d jobs\n", sink.jobCount());
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
  return 0;
}
