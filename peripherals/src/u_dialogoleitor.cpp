/*
 * Common part of the dialogs that take a label code from a reader or from the keyboard. A serial
 * packet goes through ComDataPacketLeitorPacket into CodBarra, then into edtEtiqueta, and ends in
 * edtEtiquetaExit, the same handler that leaving the field or pressing the search button runs.
 * MostraEntrada selects the entry mode and opens the port; FormClose closes it. The reader type in
 * ParametroLeitor decides at each step whether the serial port is touched.
 */
#include "peripherals/u_dialogoleitor.h"

#include <QFormLayout>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "devices/datapacket.h"
#include "devices/serialport.h"
#include "frame/u_impressao_etiquetas_mensagem.h"
#include "peripherals/rotinas.h"
#include "rtl/strings.h"
#include "ui/guard.h"
#include "ui/style.h"

// Builds the controls every such dialog has. The detail rows and the configure button are added by
// CriaDetalhesCaixa and MontaConfigurar, which rely on the layout made here.
TF_DialogoLeitor::TF_DialogoLeitor(QWidget* owner) : TFilter5(owner) {
  mensagem_ = TF_ImpressaoEtiquetasMensagem::Cria(this);

  ComPortLeitor = new devices::SerialPort(this);
  // This name is also the port's section in the saved settings; changing it would orphan what
  // stations have stored.
  ComPortLeitor->setObjectName(QStringLiteral("ComPortLeitor"));
  // Starting values only: AbrirPortaLeitor replaces them with the station's parameters or the
  // saved settings.
  devices::SerialSettings leitor;
  leitor.port = QStringLiteral("COM2");
  leitor.baudRate = 9600;
  ComPortLeitor->setSettings(leitor);
  ComDataPacketLeitor = new devices::DataPacket(this);
  ComDataPacketLeitor->setObjectName(QStringLiteral("ComDataPacketLeitor"));
  ComDataPacketLeitor->setPort(ComPortLeitor);
  ui::on(ComDataPacketLeitor, &devices::DataPacket::packet, this,
         [this](const QString& p) { ComDataPacketLeitorPacket(p); });

  auto* corpo = new QVBoxLayout(clientArea());
  auto* entrada = new QGroupBox(QStringLiteral("Entrada"), clientArea());
  auto* radios = new QHBoxLayout(entrada);
  rdbEntradaLeitor = new QRadioButton(QStringLiteral("Leitor"), entrada);
  rdbEntradaLeitor->setObjectName(QStringLiteral("rdbEntradaLeitor"));
  rdbEntradaManual = new QRadioButton(QStringLiteral("Manual"), entrada);
  rdbEntradaManual->setObjectName(QStringLiteral("rdbEntradaManual"));
  radios->addWidget(rdbEntradaLeitor);
  radios->addWidget(rdbEntradaManual);
  corpo->addWidget(entrada);
  PintaFoco(rdbEntradaLeitor);
  PintaFoco(rdbEntradaManual);

  auto* numero = new QHBoxLayout;
  auto* rotulo = new QLabel(QStringLiteral("Etiqueta"), clientArea());
  edtEtiqueta = new QLineEdit(clientArea());
  edtEtiqueta->setObjectName(QStringLiteral("edtEtiqueta"));
  rotulo->setBuddy(edtEtiqueta);
  btnPesquisar = new QPushButton(QStringLiteral("..."), clientArea());
  btnPesquisar->setObjectName(QStringLiteral("btnPesquisar"));
  numero->addWidget(rotulo);
  numero->addWidget(edtEtiqueta, 1);
  numero->addWidget(btnPesquisar);
  corpo->addLayout(numero);
  ui::setOnExit(edtEtiqueta, [this] {
    edtEtiquetaExit();
    return true;
  });
  // Lets the operator repeat the lookup without changing the text.
  ui::on(btnPesquisar, &QPushButton::clicked, this, [this] { edtEtiquetaExit(); });

  gbDetalhes = new QGroupBox(QStringLiteral("Detalhes da Etiqueta"), clientArea());
  gbDetalhes->setObjectName(QStringLiteral("gbDetalhes"));
  detalhes_ = new QFormLayout(gbDetalhes);
  corpo->addWidget(gbDetalhes, 1);
  setTabOrder(rdbEntradaLeitor, rdbEntradaManual);
  setTabOrder(rdbEntradaManual, edtEtiqueta);
  setTabOrder(edtEtiqueta, btnPesquisar);
}

// The field is destroyed later, by the base class. Without this, losing focus at that point could
// call a handler on a dialog already partly destroyed.
TF_DialogoLeitor::~TF_DialogoLeitor() { ui::setOnExit(edtEtiqueta, {}); }

// Rows appear in the order of these calls, because each one is appended to the form.
void TF_DialogoLeitor::CriaDetalhesCaixa() {
  Label4 = LinhaDetalhe(QStringLiteral("Label4"), QStringLiteral("Produto"));
  Label6 = LinhaDetalhe(QStringLiteral("Label6"), QStringLiteral("Data Produção"));
  Label8 = LinhaDetalhe(QStringLiteral("Label8"), QStringLiteral("Quantidade"));
  Label10 = LinhaDetalhe(QStringLiteral("Label10"), QStringLiteral("Nº Série"));
  Label14 = LinhaDetalhe(QStringLiteral("Label14"), QStringLiteral("Peso Bruto"));
  Label15 = LinhaDetalhe(QStringLiteral("Label15"), QStringLiteral("Tara"));
  Label16 = LinhaDetalhe(QStringLiteral("Label16"), QStringLiteral("Peso Líquido"));
  Label18 = LinhaDetalhe(QStringLiteral("Label18"), QStringLiteral("Lote"));
  Label20 = LinhaDetalhe(QStringLiteral("Label20"), QStringLiteral("Usuário"));
}

// Returns the empty value label for the caller to fill; the caption belongs to the form row.
QLabel* TF_DialogoLeitor::LinhaDetalhe(const QString& nome, const QString& rotulo) {
  auto* valor = new QLabel(gbDetalhes);
  valor->setObjectName(nome);
  detalhes_->addRow(rotulo, valor);
  return valor;
}

void TF_DialogoLeitor::MontaConfigurar() {
  btnConfigurar = barra_.botao(QStringLiteral("btnConfigurar"), QStringLiteral("<F8> Con&figurar"));
  // The key presses the button rather than calling its action, so both follow one path.
  keys().add(Qt::Key_F8, [this] { btnConfigurar->click(); });
}

// SpeedButton2 is the confirming button and SpeedButton1 the cancelling one, the reverse of their
// numbering.
void TF_DialogoLeitor::TeclasOkCancela() {
  SpeedButton2->setText(QStringLiteral("<F5> &OK"));
  SpeedButton1->setText(QStringLiteral("<F4> &Cancel"));
  keys().add(Qt::Key_F5, [this] { SpeedButton2->click(); });
  keys().add(Qt::Key_F4, [this] { SpeedButton1->click(); });
}

void TF_DialogoLeitor::PintaFoco(QRadioButton* r) {
  ui::setOnEnter(r, [r] { ui::setTextColor(r, ui::colorOf(ui::clRed)); });
  ui::setOnExit(r, [r] {
    ui::setTextColor(r, QColor(Qt::black));
    return true;
  });
}

// The grey flag counts only while the field is locked: locked gives grey or white, unlocked gives
// the palette's own base colour.
void TF_DialogoLeitor::TravaEdicao(QLineEdit* e, bool travado, bool cinza) {
  e->setReadOnly(travado);
  if (travado && cinza)
    ui::setBackground(e, QColor(Qt::lightGray));
  else if (travado)
    ui::setBackground(e, ui::colorOf(ui::clWhite));
  else
    ui::setBackground(e, QGuiApplication::palette().color(QPalette::Base));
}

// Type "L" allows typing only and disables the reader option; any other type, an empty one
// included, starts in reader mode.
void TF_DialogoLeitor::MostraEntrada() {
  const bool leitor = ParametroLeitor().TipoLeitor != QStringLiteral("L");
  QRadioButton* r = leitor ? rdbEntradaLeitor : rdbEntradaManual;
  rdbEntradaLeitor->setEnabled(leitor);
  r->setFocus();
  r->setChecked(true);
  // Called directly because setChecked does not emit clicked.
  if (leitor)
    rdbEntradaLeitorClick();
  else
    rdbEntradaManualClick();
  ConectaLeitor();
  // Cleared last, so a code left from an earlier use is not taken as a new one.
  CodBarra.clear();
}

bool TF_DialogoLeitor::LeitorSerial() const { return ParametroLeitor().TipoLeitor == QStringLiteral("S"); }

// Only type "S" opens a port; for other types the dialog still works through the field.
void TF_DialogoLeitor::ConectaLeitor() {
  if (LeitorSerial()) AbrePortaLeitor();
}

// False means the port did not open, and the after-open step is then skipped.
bool TF_DialogoLeitor::AbrePortaLeitor() {
  if (!AbrirPortaLeitor(ComPortLeitor, ComDataPacketLeitor, ParametroLeitor())) return false;
  ComPortLeitorAfterOpen();
  return true;
}

// FecharPorta also saves the port's settings, so the next session can load them.
void TF_DialogoLeitor::FormClose() {
  if (LeitorSerial()) FecharPorta(ComPortLeitor);
}

void TF_DialogoLeitor::ComPortLeitorAfterOpen() { ComPortLeitor->clearBuffers(); }

// The order matters: a blank packet leaves before null discarding is switched on, and the buffer
// is cleared only after the code is handled. A second scan that arrives meanwhile is therefore
// dropped instead of queued.
void TF_DialogoLeitor::ComDataPacketLeitorPacket(const QString& Str) {
  CodBarra = rtl::Trim(Str);
  if (CodBarra.isEmpty()) return;
  AtivaDescarteNulosLeitor();
  TrataCodigoLido();
  // Moves on from the control that is active after the handling, which need not be the label
  // field.
  if (QWidget* atual = ActiveControl()) SelectNext(atual);
  LimpaBufferLeitor();
}

void TF_DialogoLeitor::AtivaDescarteNulosLeitor() { AtivaDescarteNulos(ComPortLeitor, ParametroLeitor()); }

void TF_DialogoLeitor::LimpaBufferLeitor() { LimpaBufferPortaLeitor(ComPortLeitor, ParametroLeitor()); }

void TF_DialogoLeitor::TrataCodigoLido() {
  if (CodBarra.isEmpty()) return;
  edtEtiqueta->setText(rtl::Trim(CodBarra));
  // Setting the text does not move the focus, so the exit handler has to be called here.
  edtEtiquetaExit();
}

// Shows the text in the label when linhas is true, otherwise as the panel's caption. The one
// message form is reused, so the other place is emptied and the buttons are set each time;
// otherwise the previous message could remain visible.
void TF_DialogoLeitor::MostraMensagemEtiqueta(const QString& texto, bool linhas) {
  TF_ImpressaoEtiquetasMensagem* m = mensagem_;
  m->Panel1->setCaption(linhas ? QString() : texto);
  m->Label1->setText(linhas ? texto : QString());
  m->SpeedButton1->show();
  m->SpeedButton2->hide();
  m->SpeedButton3->hide();
  m->ShowModal();
}
