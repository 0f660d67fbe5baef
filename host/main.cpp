// The host stand-in: connects to the ERP database, loads a module, hands it
// the connection, opens its screens and unloads it.
#include <QApplication>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <exception>

#include "host/host.h"
#include "host/mainwindow.h"

namespace {
bool anyVisibleWindow() {
  const auto windows = QApplication::topLevelWidgets();
  return std::any_of(windows.begin(), windows.end(), [](const QWidget* w) { return w->isVisible(); });
}
}  // namespace

int main(int argc, char** argv) {
  // Arguments first: a wrong command line gets its message without a display.
  QStringList args;
  for (int i = 1; i < argc; ++i) args << QString::fromLocal8Bit(argv[i]);
  const host::Options o = host::parseOptions(args);
  if (!o.error.isEmpty()) {
    std::fprintf(stderr, "kovar_host: %s\n%s", qUtf8Printable(o.error), qUtf8Printable(host::usage()));
    return 2;
  }
  // The QApplication exists before any module is loaded.
  QApplication app(argc, argv);
  try {
    host::Session session(o.settings);
    auto module = host::loadAndSync(host::modulePath(o.module, o.moduleDir), session);
    if (o.smoke) {
      module->LibExit();
      return 0;
    }
    if (!o.open.isEmpty()) {
      module->open(o.open, o.modal);
      // A modeless screen lives until it is closed: the host runs until no
      // window of it is visible any more.
      if (!o.modal && anyVisibleWindow()) {
        QTimer watch;
        QObject::connect(&watch, &QTimer::timeout, &app, [] {
          if (!anyVisibleWindow()) QCoreApplication::quit();
        });
        watch.start(200);
        app.exec();
      }
      module->LibExit();
      return 0;
    }
    int rc = 0;
    {
      host::HostWindow window(*module);
      window.show();
      rc = app.exec();
    }
    module->LibExit();
    return rc;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "kovar_host: %s\n", e.what());
    return 1;
  }
}
