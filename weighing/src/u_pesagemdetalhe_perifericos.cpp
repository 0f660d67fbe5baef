// The screens' peripherals: the scale (serial or TCP), the barcode reader,
// and the label printer port of the companion dialog.
#include "db/database.h"
#include "devices/clientsocket.h"
#include "devices/datapacket.h"
#include "devices/serialport.h"
#include "peripherals/rotinas.h"
#include "rtl/strings.h"
#include "ui/guard.h"
#include "weighing/u_pesagemdetalhe.h"
#include "weighing/u_pesagemgancheira.h"
#include "weighing/u_pesagemimpressora.h"

// Creates the devices and wires their signals, but opens no port; ConectaBalanca and ConectaLeitor
// do that and need these objects to exist. The form is passed as the parent of each device, so Qt
// destroys them along with it and they must not be deleted by hand.
void TF_PesagemDetalhe::PreparaPerifericos() {
  ComPortBalanca = new devices::SerialPort(this);
  ComPortBalanca->setObjectName(QStringLiteral("ComPortBalanca"));
  devices::SerialSettings balanca;
  balanca.port = QStringLiteral("COM1");
  balanca.baudRate = 2400;
  ComPortBalanca->setSettings(balanca);
  ComDataPacketBalanca = new devices::DataPacket(this);
  ComDataPacketBalanca->setObjectName(QStringLiteral("ComDataPacketBalanca"));
  // The packet object listens on the serial port, so scale data on that route arrives through its
  // packet signal. The TCP route has no packet object and is read from the socket on readyRead.
  ComDataPacketBalanca->setPort(ComPortBalanca);
  ssClientBalanca = new devices::ClientSocket(this);
  ssClientBalanca->setObjectName(QStringLiteral("ssClientBalanca"));

  ComPortLeitor = new devices::SerialPort(this);
  ComPortLeitor->setObjectName(QStringLiteral("ComPortLeitor"));
  devices::SerialSettings leitor;
  leitor.port = QStringLiteral("COM2");
  leitor.baudRate = 9600;
  ComPortLeitor->setSettings(leitor);
  ComDataPacketLeitor = new devices::DataPacket(this);
  ComDataPacketLeitor->setObjectName(QStringLiteral("ComDataPacketLeitor"));
  ComDataPacketLeitor->setPort(ComPortLeitor);

  // The scale's events are handled by the reading routines.
  ui::on(ComDataPacketBalanca, &devices::DataPacket::packet, this,
         [this](const QString& p) { ComDataPacketBalancaPacket(p); });
  ui::on(ssClientBalanca, &devices::ClientSocket::readyRead, this, [this] { ssClientBalancaRead(); });
  // The signal carries a text but the handler expects a numeric code, so a fixed 1 is passed and
  // the text is dropped.
  ui::on(ssClientBalanca, &devices::ClientSocket::errorOccurred, this, [this](const QString&) {
    int codigo = 1;
    ssClientBalancaError(codigo);
  });
  ui::on(ComDataPacketLeitor, &devices::DataPacket::packet, this,
         [this](const QString& p) { ComDataPacketLeitorPacket(p); });

  // Bridges two styles: the handler answers through a reference, while the exit hook wants the
  // answer as its return value.
  ui::setOnExit(cbxEnderecamento, [this] {
    bool aceita = true;
    cbxEnderecamentoExit(aceita);
    return aceita;
  });
  if (perfil_.tela == TelaPesagem::Gancheira)
    cbxEnderecamento->OnCloseUp = [this] {
      // The list can also close because the combo is being hidden. The focus moves to the product
      // only while the combo is still on screen.
      if (cbxEnderecamento->isVisible()) Foca(edtProduto);
    };
}

// Copies the reading layout value by value, so parametroPeriferico must be loaded first, and a
// later change to it reaches the scale object only by calling this again.
void TF_PesagemDetalhe::ConfiguraBalanca() {
  objBalanca->FPosicaoCaracterEstabilizacao = parametroPeriferico.PosicoesInicioEstab;
  objBalanca->FCaracterPesoEstavel = parametroPeriferico.CaracterEstab;
  objBalanca->FPosicaoInicioPeso = parametroPeriferico.PosicoesInicioPeso;
  objBalanca->FTamanhoPeso = parametroPeriferico.TamanhoString;
  objBalanca->FCasasDecimaisPeso = parametroPeriferico.NumeroDecimais;
  objBalanca->FUtilizaEstabilizacaoBalanca = parametroPeriferico.UtilizaEstabilizacaoBalanca;
  objBalanca->FQuantidadeVerificacoesPeso = parametroPeriferico.QuantidadeVerificacaoPeso;
}

// "S" opens the serial port and "I" the TCP socket; with any other value no scale is connected.
// CorteMenor opens the serial port but skips the detection step that the other screens run after
// it.
void TF_PesagemDetalhe::ConectaBalanca() {
  if (parametroPeriferico.balancaComunicacao == QStringLiteral("S")) {
    AbrirPortaBalanca(ComPortBalanca, parametroPeriferico);
    if (perfil_.tela != TelaPesagem::CorteMenor) DetectarPortaBalanca(parametroPeriferico, ComPortBalanca);
  } else if (parametroPeriferico.balancaComunicacao == QStringLiteral("I")) {
    AbrirPortaBalanca(ssClientBalanca, parametroPeriferico);
    BalancaIPConectada(ssClientBalanca);
  }
}

// Only a reader set to "S" uses a port. For other types nothing is opened, and chkManualClick
// applies the same test before closing or reopening it.
void TF_PesagemDetalhe::ConectaLeitor() {
  if (parametroPeriferico.TipoLeitor == QStringLiteral("S"))
    AbrirPortaLeitor(ComPortLeitor, ComDataPacketLeitor, parametroPeriferico);
}

void TF_PesagemDetalhe::AtivaDescarteNulosLeitor() { AtivaDescarteNulos(ComPortLeitor, parametroPeriferico); }

void TF_PesagemDetalhe::LimpaBufferLeitor() { LimpaBufferPortaLeitor(ComPortLeitor, parametroPeriferico); }

// Takes one reading through to the screen. The order matters: TrataCodigoLido puts the code in its
// field, and only then does the focus move on, which lets that field's exit handler check the new
// content. A packet of blanks alone ends before any of this.
void TF_PesagemDetalhe::ComDataPacketLeitorPacket(const QString& packet) {
  CodBarra = rtl::Trim(packet);
  if (CodBarra.isEmpty()) return;
  AtivaDescarteNulosLeitor();
  TrataCodigoLido();
  // In CorteMenor TrataCodigoLido returns at once, so there this step is all that the reading does
  // to the fields.
  if (QWidget* atual = ActiveControl()) SelectNext(atual);
  LimpaBufferLeitor();
  if (perfil_.tela == TelaPesagem::Quarteio || (perfil_.tela == TelaPesagem::CorteMenor && !Estorno))
    lblMensagem->clear();
}

// Switches between typing the label and scanning it. While typing is on, a serial reader's port is
// closed, so a scan cannot overwrite what is being typed; switching back locks the field and
// reopens the port.
void TF_PesagemDetalhe::chkManualClick(QObject*) {
  if (!chkManual) return;
  const bool serial = parametroPeriferico.TipoLeitor == QStringLiteral("S");
  if (chkManual->isChecked()) {
    // Typing is unlocked only while a weighing is open. Without one the field stays locked even
    // though the box is checked.
    TravaEdit(edtManualID, !PesagemAberta());
    edtManualID->clear();
    if (serial) FecharPorta(ComPortLeitor);
  } else {
    TravaEdit(edtManualID, true);
    if (serial) AbrirPortaLeitor(ComPortLeitor, ComDataPacketLeitor, parametroPeriferico);
  }
  Foca(edtManualID);
  // On the Gancheira screen a reversal in progress keeps its message.
  if (perfil_.tela != TelaPesagem::Gancheira || !Estorno) lblMensagem->clear();
}

// Sets aceita to false only when a screen's blocked-address check refuses the chosen address. No
// address chosen is accepted, and the Gancheira screen accepts here without a check.
void TF_PesagemDetalhe::cbxEnderecamentoExit(bool& aceita) {
  aceita = true;
  const rtl::Variant endereco = cbxEnderecamento->KeyValue();
  if (endereco.isEmpty()) return;
  switch (perfil_.tela) {
    case TelaPesagem::Quarteio:
      aceita = F_ValidaEnderecamentoBloqueado(endereco.toDouble());
      break;
    case TelaPesagem::CorteMenor:
      // CorteMenor borrows the check of the F_PesagemGancheira form. If that form does not exist
      // there is nothing to ask, and the address is accepted.
      aceita = !F_PesagemGancheira || F_PesagemGancheira->F_ValidaEnderecamentoBloqueado(endereco.toDouble());
      break;
    case TelaPesagem::Gancheira:
      break;
  }
}

// ---- printer port -----------------------------------------------------------

TF_Single_Form5* TF_PesagemDetalhe::PortaImpressoraDialogo() const {
  // The Q dialog wins when both are set. The result is null when neither is, so it must not be
  // used before one of them has been created.
  if (impressoraQ_) return impressoraQ_;
  return impressoraG_;
}

void TF_PesagemDetalhe::ShowPortaImpressora() {
  QComboBox* combo = PortaImpressora();
  // Reading and writing both use perfil_.nome as the key, so each screen profile gets back the
  // port it stored itself.
  combo->setEditText(LePortaImpressoraIni(perfil_.nome, combo->currentText()));
  if (perfil_.tela == TelaPesagem::Gancheira && rtl::Trim(combo->currentText()).isEmpty())
    combo->setCurrentIndex(0);
}

void TF_PesagemDetalhe::GravaPortaImpressora() {
  GravaPortaImpressoraIni(perfil_.nome, TextoPortaImpressora());
}

void TF_PesagemDetalhe::btnImpressoraClick(QObject*) {
  // Quarteio goes by the button being enabled, the other screens by its being visible, so hiding
  // the button is what blocks the dialog there.
  const bool pode =
      perfil_.tela == TelaPesagem::Quarteio ? btnImpressora->isEnabled() : BotaoVisivel(btnImpressora);
  if (pode) PortaImpressoraDialogo()->ShowModal();
}
