/*
 * Shows the loaded module's name, a button for each screen export it has, a Modal box and a button
 * that closes the window. A click goes through openScreen to Module::open, with the box read at
 * that moment, and an exception ends in a message box. The window keeps a reference to the module,
 * so it must be gone before the module is.
 */
#include "host/mainwindow.h"

#include <QFileInfo>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>
#include <exception>

#include "host/host.h"
#include "ui/titlebar.h"

namespace host {

namespace {

// The library's error text (database messages among them), shown as written.
void mostraErro(QWidget* pai, const QString& titulo, const QString& texto) {
  QMessageBox box(QMessageBox::Critical, titulo, texto, QMessageBox::Ok, pai);
  // Keeps text with angle brackets in it from being taken for rich text.
  box.setTextFormat(Qt::PlainText);
  box.exec();
}

}  // namespace

HostWindow::HostWindow(Module& module, QWidget* parent) : QMainWindow(parent), module_(module) {
  setObjectName(QStringLiteral("HostWindow"));
  setWindowTitle(QStringLiteral("KOVAR - ") + QFileInfo(module.path()).fileName());
  auto* central = new QWidget(this);
  auto* layout = new QVBoxLayout(central);
  auto* nome = new QLabel(central);
  nome->setTextFormat(Qt::PlainText);
  nome->setText(QFileInfo(module.path()).fileName());
  layout->addWidget(nome);
  for (const QString& e : module.screenExports()) {
    auto* b = new QPushButton(e, central);
    b->setObjectName(e);
    // The name is captured by value because the loop variable is gone when the click comes.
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
  fitTitle();
}

// The bar height is the client area's top minus the frame's: 130 and 100 give 30, and 0 while
// there is no frame.
void HostWindow::fitTitle() {
  // The title bar's height once the window manager framed the window.
  setMinimumWidth(ui::titleBarWidth(windowTitle(), geometry().top() - frameGeometry().top()));
}

bool HostWindow::event(QEvent* e) {
  // The constructor's call comes before any frame exists, so the width is worked out again here.
  if (e->type() == QEvent::Show || e->type() == QEvent::Move) fitTitle();
  return QMainWindow::event(e);
}

void HostWindow::openScreen(const QString& screenExport) {
  // What the library raises ends here: nothing crosses the event loop.
  try {
    module_.open(screenExport, modal_->isChecked());
  } catch (const std::exception& e) {
    mostraErro(this, windowTitle(), QString::fromUtf8(e.what()));
  } catch (...) {
    mostraErro(this, windowTitle(), QStringLiteral("Unknown error"));
  }
}

}  // namespace host
