// The demo's label station without a display: the host's hand-over of
// etiqmod, then the operator weighing one box at ETIQUETA01 on the demo's
// own devices: the GTIN written into the reader simulator's fifo, the load
// into the TOLEDO simulator's, the label looked for in the printer sink's
// folder. Prints where the label landed.
//   kovar-demo-station <host options> --reader-fifo F --scale-fifo F --labels DIR [--kg 12.5]
// The password (KOVAR_PGPASSWORD or --password-file) is the login's too.
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QTimer>
#include <cstdio>
#include <exception>

#include "host/host.h"
#include "labelstation.h"

namespace {

bool writeLine(const QString& fifo, const QString& line) {
  QFile f(fifo);
  if (!f.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) return false;
  return f.write((line + u'\n').toUtf8()) > 0;
}

QStringList labelFiles(const QString& dir) { return QDir(dir).entryList(QDir::Files, QDir::Time | QDir::Reversed); }

}  // namespace

int main(int argc, char** argv) {
  QStringList args;
  QString readerFifo, scaleFifo, labels;
  double kg = 12.5;
  for (int i = 1; i < argc; ++i) {
    const QString a = QString::fromLocal8Bit(argv[i]);
    QString* into = a == u"--reader-fifo" ? &readerFifo : a == u"--scale-fifo" ? &scaleFifo
                  : a == u"--labels"      ? &labels
                                          : nullptr;
    if ((into || a == u"--kg") && i + 1 < argc) {
      const QString v = QString::fromLocal8Bit(argv[++i]);
      if (into)
        *into = v;
      else
        kg = v.toDouble();
    } else {
      args << a;
    }
  }
  args << QStringLiteral("--module") << QStringLiteral("etiqmod");
  const host::Options o = host::parseOptions(args);
  if (!o.error.isEmpty() || readerFifo.isEmpty() || scaleFifo.isEmpty() || labels.isEmpty()) {
    std::fprintf(stderr, "kovar-demo-station: %s\n%s--reader-fifo F --scale-fifo F --labels DIR [--kg KG]\n",
                 qUtf8Printable(o.error.isEmpty() ? QStringLiteral("the devices are missing") : o.error),
                 qUtf8Printable(host::usage()));
    return 2;
  }
  QApplication app(argc, argv);
  try {
    host::Session session(o.settings);
    auto module = host::loadAndSync(host::modulePath(o.module, o.moduleDir), session);
    // A message nobody expected would hold the road: shown, then closed.
    QTimer dialogs;
    QObject::connect(&dialogs, &QTimer::timeout, &dialogs, [] {
      QWidget* m = QApplication::activeModalWidget();
      if (!m || m->objectName() == u"F_ImpressaoEtiquetas") return;
      QStringList texts;
      for (const QLabel* l : m->findChildren<QLabel*>())
        if (!l->text().isEmpty()) texts << l->text();
      std::printf("message %s: %s\n", qUtf8Printable(m->objectName()), qUtf8Printable(texts.join(u' ')));
      m->close();
    });
    dialogs.start(100);
    module->open(QStringLiteral("Ex_F_ImpressaoEtiquetasLogin"), false);
    QCoreApplication::processEvents();

    demostation::Box box;
    box.password = o.settings.password;
    box.kg = kg;
    const QStringList before = labelFiles(labels);
    demostation::Hands hands;
    hands.scan = [&](const QString& code) { return writeLine(readerFifo, code); };
    hands.load = [&](double weight) {
      writeLine(scaleFifo, QStringLiteral("0"));
      writeLine(scaleFifo, QString::number(weight, 'f', 3));
    };
    hands.labels = [&] { return int(labelFiles(labels).size()); };
    const QString error = demostation::weighBox(box, hands);
    for (QWidget* w : QApplication::topLevelWidgets())
      if (w->isVisible()) w->close();
    QCoreApplication::processEvents();
    module->LibExit();
    if (!error.isEmpty()) {
      std::fprintf(stderr, "kovar-demo-station: %s\n", qUtf8Printable(error));
      return 1;
    }
    for (const QString& f : labelFiles(labels))
      if (!before.contains(f)) std::printf("box label: %s\n", qUtf8Printable(QDir(labels).filePath(f)));
    return 0;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "kovar-demo-station: %s\n", e.what());
    return 1;
  }
}
