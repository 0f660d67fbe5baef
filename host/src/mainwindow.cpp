#include "host/mainwindow.h"

#include <QFileInfo>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>
#include <exception>

#include "host/host.h"

namespace host {

HostWindow::HostWindow(Module& module, QWidget* parent) : QMainWindow(parent), module_(module) {
  setObjectName(QStringLiteral("HostWindow"));
  setWindowTitle(QStringLiteral("KOVAR - ") + QFileInfo(module.path()).fileName());
  auto* central = new QWidget(this);
  auto* layout = new QVBoxLayout(central);
  layout->addWidget(new QLabel(QFileInfo(module.path()).fileName(), central));
  for (const QString& e : module.screenExports()) {
    auto* b = new QPushButton(e, central);
    b->setObjectName(e);
    connect(b, &QPushButton::clicked, this, [this, e] { openScreen(e); });
    layout->addWidget(b);
  }
  modal_ = new QCheckBox(QStringLiteral("Modal"), central);
  modal_->setObjectName(QStringLiteral("modal"));
  layout->addWidget(modal_);
  auto* sair = new QPushButton(QStringLiteral("Sair"), central);
  sair->setObjectName(QStringLiteral("sair"));
  connect(sair, &QPushButton::clicked, this, &QWidget::close);
  layout->addWidget(sair);
  setCentralWidget(central);
}

void HostWindow::openScreen(const QString& screenExport) {
  // What the library raises ends here: nothing crosses the event loop.
  try {
    module_.open(screenExport, modal_->isChecked());
  } catch (const std::exception& e) {
    QMessageBox::critical(this, windowTitle(), QString::fromUtf8(e.what()));
  } catch (...) {
    QMessageBox::critical(this, windowTitle(), QStringLiteral("Unknown error"));
  }
}

}  // namespace host
