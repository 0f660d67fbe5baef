#pragma once
// The OK/Cancel dialogs of the weighing and label screens that read a box or
// rack number from the station's barcode reader: the entry mode (reader or
// typed), the number edit with its search button, the details group, the
// reader port with its packet reader, the routines around a packet and the
// dialog's own label message form. What a number means is the dialog's:
// edtEtiquetaExit and TrataCodigoLido are its to give (the label-number
// dialogs decode it with LeitorCodigoBarras of u_leitorcodigobarras.h).
//
// The reader port is open (serial reader, TipoLeitor "S") while the dialog is
// shown: ConectaLeitor at show, FormClose closes it so that the weighing
// screen can reopen it as soon as the dialog returns.
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QString>
#include <QToolButton>

#include "frame/c_filter5.h"
#include "peripherals/u_parametrizacaoperiferico.h"

class QFormLayout;
class TF_ImpressaoEtiquetasMensagem;
namespace devices {
class DataPacket;
class SerialPort;
}  // namespace devices

class TF_DialogoLeitor : public TFilter5 {
  Q_OBJECT
 public:
  explicit TF_DialogoLeitor(QWidget* owner = nullptr);
  ~TF_DialogoLeitor() override;

  // The last code the reader sent, trimmed.
  QString CodBarra;
  // The dialog's own copy of the station record (ParametroLeitor may name
  // the weighing screen's instead).
  TParametrizacaoPeriferico parametroPeriferico;

  QRadioButton* rdbEntradaLeitor;  // "Leitor"
  QRadioButton* rdbEntradaManual;  // "Manual"
  QLineEdit* edtEtiqueta;
  QPushButton* btnPesquisar;             // the edit's exit handler
  QGroupBox* gbDetalhes;                 // "Detalhes da Etiqueta"
  QToolButton* btnConfigurar = nullptr;  // "<F8> Con&figurar", when MontaConfigurar made it
  devices::SerialPort* ComPortLeitor;    // COM2, 9600 8N1 at design
  devices::DataPacket* ComDataPacketLeitor;

  // The reader routines: serial readers only, apart from the packet.
  void ConectaLeitor();
  // Opens the reader port from the station record; ComPortLeitorAfterOpen
  // when it opened.
  bool AbrePortaLeitor();
  void ComPortLeitorAfterOpen();
  // The packet, trimmed, into CodBarra; a non-empty one: null discarding on,
  // TrataCodigoLido, the focus to the next control, buffers cleared and
  // discarding off.
  virtual void ComDataPacketLeitorPacket(const QString& Str);
  void AtivaDescarteNulosLeitor();
  // CodBarra (when not empty) into edtEtiqueta and the edit's exit handler.
  virtual void TrataCodigoLido();
  void LimpaBufferLeitor();

  // The number's lookup: exit of edtEtiqueta and btnPesquisar.
  virtual void edtEtiquetaExit() {}
  // The entry radios' click handlers, the dialog's to give.
  virtual void rdbEntradaLeitorClick() {}
  virtual void rdbEntradaManualClick() {}

  // The station's reader is a serial one.
  bool LeitorSerial() const;
  // The dialog's label message form (created with the dialog, ends with it).
  TF_ImpressaoEtiquetasMensagem* MensagemEtiqueta() const { return mensagem_; }
  // texto in the message form's panel (Label1 empty), only its OK button,
  // modal. linhas: in Label1 with the panel's caption empty.
  void MostraMensagemEtiqueta(const QString& texto, bool linhas = false);

 protected:
  void FormClose() override;
  // The station record the reader routines read.
  virtual const TParametrizacaoPeriferico& ParametroLeitor() const { return parametroPeriferico; }
  // The details group's rows (label text, value) for the dialog to fill.
  QFormLayout* Detalhes() const { return detalhes_; }
  // A value row of the details group.
  QLabel* LinhaDetalhe(const QString& nome, const QString& rotulo);
  // The details rows of a box (product, production date, quantity, serial
  // number, gross, tare, net, lot, user), as the box dialogs show them.
  void CriaDetalhesCaixa();

 public:
  QLabel* Label4 = nullptr;   // product
  QLabel* Label6 = nullptr;   // production date
  QLabel* Label8 = nullptr;   // quantity
  QLabel* Label10 = nullptr;  // serial number
  QLabel* Label14 = nullptr;  // gross
  QLabel* Label15 = nullptr;  // tare
  QLabel* Label16 = nullptr;  // net
  QLabel* Label18 = nullptr;  // lot
  QLabel* Label20 = nullptr;  // user

 protected:
  // "<F8> Con&figurar" on the tool bar, with F8 clicking it; its handler is
  // empty.
  void MontaConfigurar();
  // F5 clicks OK, F4 Cancel.
  void TeclasOkCancela();
  // The show's entry step: reader entry unless the station's reader types
  // into the edit ("L"), focused and selected with its click handler run;
  // then ConectaLeitor and CodBarra emptied.
  void MostraEntrada();
  // The entry radios' captions red while focused, black otherwise.
  static void PintaFoco(QRadioButton* r);
  // Read-only in the given colour (white or grey) or editable (window colour).
  static void TravaEdicao(QLineEdit* e, bool travado, bool cinza);

 private:
  TF_ImpressaoEtiquetasMensagem* mensagem_ = nullptr;
  QFormLayout* detalhes_ = nullptr;
};
