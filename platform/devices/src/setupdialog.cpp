/*
 * Lets the operator edit serial settings in a modal dialog with one combo box per setting. Each
 * item carries its value as item data beside the visible label; the constructor selects by that
 * data and settings() reads it back over a copy of the original settings. ShowSetupDialog() picks
 * an owner window, runs the dialog on the port's current settings and hands the result to the port
 * only after OK.
 */
#include "devices/setupdialog.h"

#include <QApplication>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include "ui/application.h"
#include "ui/guard.h"

namespace devices {
namespace {

// The rates a station's scales and readers are set to.
constexpr int kVelocidades[] = {110,   300,   600,   1200,  2400,   4800,   9600,  14400,
                                19200, 38400, 56000, 57600, 115200, 128000, 256000};

QComboBox* combo(QWidget* dono, const char* nome) {
  auto* c = new QComboBox(dono);
  c->setObjectName(QLatin1String(nome));
  return c;
}

// Selects the item holding valor; an unknown value is added, so that the
// dialog never changes what the operator did not touch.
void seleciona(QComboBox* c, const QVariant& valor, const QString& texto) {
  // The search goes by item data, not by label, so the labels can be worded freely.
  int i = c->findData(valor);
  if (i < 0) {
    // A rate of 7200, for instance, is not in kVelocidades: it is appended after 256000 and
    // selected there.
    c->addItem(texto, valor);
    i = c->count() - 1;
  }
  c->setCurrentIndex(i);
}

}  // namespace

SetupDialog::SetupDialog(QWidget* owner, const SerialSettings& s)
    : ui::Form(owner),
      cmbPorta(combo(this, "cmbPorta")),
      cmbVelocidade(combo(this, "cmbVelocidade")),
      cmbBitsDados(combo(this, "cmbBitsDados")),
      cmbParidade(combo(this, "cmbParidade")),
      cmbBitsParada(combo(this, "cmbBitsParada")),
      cmbControleFluxo(combo(this, "cmbControleFluxo")),
      btnOK(new QPushButton(QStringLiteral("OK"), this)),
      btnCancelar(new QPushButton(QStringLiteral("Cancelar"), this)),
      base_(s) {
  setObjectName(QStringLiteral("SetupDialog"));
  setWindowTitle(QStringLiteral("Configuração da Porta"));
  setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint);
  setKeyPreview(true);
  btnOK->setObjectName(QStringLiteral("btnOK"));
  btnCancelar->setObjectName(QStringLiteral("btnCancelar"));

  // COM1 to COM20 are offered without asking the station map, so a name chosen here can still fail
  // in SerialPort::open().
  for (int i = 1; i <= 20; ++i) {
    const QString nome = QStringLiteral("COM") + QString::number(i);
    cmbPorta->addItem(nome, nome);
  }
  // The match is case sensitive: a stored "com3" does not find "COM3" and is added as an item of
  // its own, so it comes back spelled as it was.
  seleciona(cmbPorta, s.port, s.port);
  // The data is stored as an int, the same type seleciona() searches for and settings() reads
  // back.
  for (int v : kVelocidades) cmbVelocidade->addItem(QString::number(v), v);
  seleciona(cmbVelocidade, s.baudRate, QString::number(s.baudRate));
  for (int b = 5; b <= 8; ++b) cmbBitsDados->addItem(QString::number(b), b);
  seleciona(cmbBitsDados, s.dataBits, QString::number(s.dataBits));
  // The item data is the enum's number, so the order of the items may change without affecting
  // settings().
  cmbParidade->addItem(QStringLiteral("Nenhuma"), static_cast<int>(Parity::None));
  cmbParidade->addItem(QStringLiteral("Par"), static_cast<int>(Parity::Even));
  cmbParidade->addItem(QStringLiteral("Ímpar"), static_cast<int>(Parity::Odd));
  cmbParidade->addItem(QStringLiteral("Marca"), static_cast<int>(Parity::Mark));
  cmbParidade->addItem(QStringLiteral("Espaço"), static_cast<int>(Parity::Space));
  // The text from toText() would be shown only for a value outside the five items above, since a
  // found item keeps its own label.
  seleciona(cmbParidade, static_cast<int>(s.parity), toText(s.parity));
  cmbBitsParada->addItem(QStringLiteral("1"), static_cast<int>(StopBits::One));
  cmbBitsParada->addItem(QStringLiteral("1,5"), static_cast<int>(StopBits::OneAndHalf));
  cmbBitsParada->addItem(QStringLiteral("2"), static_cast<int>(StopBits::Two));
  seleciona(cmbBitsParada, static_cast<int>(s.stopBits), toText(s.stopBits));
  cmbControleFluxo->addItem(QStringLiteral("Nenhum"), static_cast<int>(FlowControl::None));
  cmbControleFluxo->addItem(QStringLiteral("Hardware"), static_cast<int>(FlowControl::Hardware));
  cmbControleFluxo->addItem(QStringLiteral("Software"), static_cast<int>(FlowControl::Software));
  seleciona(cmbControleFluxo, static_cast<int>(s.flowControl), toText(s.flowControl));

  auto* top = new QVBoxLayout(this);
  auto* campos = new QFormLayout;
  campos->addRow(QStringLiteral("Porta:"), cmbPorta);
  campos->addRow(QStringLiteral("Velocidade (bps):"), cmbVelocidade);
  campos->addRow(QStringLiteral("Bits de dados:"), cmbBitsDados);
  campos->addRow(QStringLiteral("Paridade:"), cmbParidade);
  campos->addRow(QStringLiteral("Bits de parada:"), cmbBitsParada);
  campos->addRow(QStringLiteral("Controle de fluxo:"), cmbControleFluxo);
  top->addLayout(campos);
  auto* barra = new QHBoxLayout;
  // The stretch takes the free width and pushes both buttons to the far end of the row.
  barra->addStretch();
  barra->addWidget(btnOK);
  barra->addWidget(btnCancelar);
  top->addLayout(barra);

  // The result set here is what ShowModal() hands to ShowSetupDialog(); anything but mrOk leaves
  // the port untouched.
  ui::on(btnOK, &QPushButton::clicked, this, [this] { setModalResult(ui::mrOk); });
  ui::on(btnCancelar, &QPushButton::clicked, this, [this] { setModalResult(ui::mrCancel); });
  ui::setDefault(btnOK);
  ui::setCancel(btnCancelar);
  cmbPorta->setFocus();
}

SerialSettings SetupDialog::settings() const {
  // Starting from base_ keeps the fields that have no box here, such as discardNull.
  SerialSettings s = base_;
  s.port = cmbPorta->currentData().toString();
  s.baudRate = cmbVelocidade->currentData().toInt();
  s.dataBits = cmbBitsDados->currentData().toInt();
  // The cast back is valid because each item's data came from a value of the same enum.
  s.parity = static_cast<Parity>(cmbParidade->currentData().toInt());
  s.stopBits = static_cast<StopBits>(cmbBitsParada->currentData().toInt());
  s.flowControl = static_cast<FlowControl>(cmbControleFluxo->currentData().toInt());
  return s;
}

// Returns true after OK, even if nothing was changed, and false otherwise.
bool ShowSetupDialog(SerialPort& port, QWidget* owner) {
  // An active modal widget is preferred to the active window, so that the dialog belongs to the
  // one the operator is working in. With neither, the application's own handle serves, and it is
  // created before it is asked for.
  if (!owner) owner = QApplication::activeModalWidget();
  if (!owner) owner = QApplication::activeWindow();
  if (!owner) {
    ui::Application::instance().createHandle();
    owner = ui::Application::instance().handle();
  }
  SetupDialog d(owner, port.settings());
  if (d.ShowModal() != ui::mrOk) return false;
  // An open port takes the new line settings at once, but a changed port name has effect only at
  // its next open().
  port.setSettings(d.settings());
  return true;
}

}  // namespace devices
