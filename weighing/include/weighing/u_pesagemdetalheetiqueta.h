#pragma once
// The second copy of a stock label at the weighing screens ("Informe o
// Número da Etiqueta...."): the box read or typed, a second-copy reason,
// and the screen's own label routine with the second-copy switch on. Only a
// box in the screen's list of the day is printed; the dialog stays open for
// further copies. TF_QuarteioDetalheEtiqueta (quartering screen) and
// TF_PesagemGancheiraDetalheEtiqueta (the hook screens) say where they differ.
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <memory>

#include "peripherals/u_dialogoleitor.h"
#include "peripherals/u_leitorcodigobarras.h"
#include "ui/led.h"
#include "ui/sound.h"

class TF_PesagemDetalhe;
namespace db {
class Query;
}

class TF_PesagemDetalheEtiqueta : public TF_DialogoLeitor, public peripherals::LeitorCodigoBarras {
  Q_OBJECT
 public:
  TF_PesagemDetalheEtiqueta(QWidget* owner, bool gancheira);
  ~TF_PesagemDetalheEtiqueta() override;

  // Declared as the label screen's dialog has them; nobody reads them here.
  QString origemChamada;
  int Result = 0;
  bool utilizaMotivoEstorno = false;

  // The controls under the names of this dialog.
  QRadioButton*& TolvekRadioButton1;  // "Leitor"
  QRadioButton*& TolvekRadioButton2;  // "Manual"
  QLineEdit*& Edit1;
  QPushButton*& SpeedButton4;
  devices::SerialPort*& ComPort3;
  devices::DataPacket*& ComDataPacket1;
  ui::Led* ComLed3;
  QLineEdit* edtMotivo;
  QPushButton* btnMotivo;
  QLabel* txtMotivo;
  ui::WavePlayer* PlayerOK1;
  std::unique_ptr<db::Query> Q_Etiqueta;

  void TolvekRadioButton1Click();
  void TolvekRadioButton2Click();
  void ComDataPacketLeitorPacket(const QString& Str) override;
  void Edit1Exit();
  void edtEtiquetaExit() override { Edit1Exit(); }
  // The reason's exit: false (after its message) when it names no reason.
  bool edtMotivoExit();
  void btnMotivoClick();
  void SpeedButton2Click(QObject* Sender) override;
  void SpeedButton1Click(QObject* Sender) override;

  static QString TextoMotivoNaoLocalizado() {
    return QStringLiteral("Motivo Impressão 2ª Via não Localizado!");
  }
  static QString TextoMotivoNaoInformado() {
    return QStringLiteral("Motivo Impressão 2ª Via não informado!");
  }
  static QString TextoInexistente() {
    return QStringLiteral("Número de Etiqueta inexistente ou já expedida!");
  }
  static QString TextoOutroQuarteio() {
    return QStringLiteral("Operação não Permitida! ") + QLatin1Char('\n') +
           QStringLiteral("Essa etiqueta não foi gerada neste quarteio!");
  }
  static QString TextoErroImpressao() { return QStringLiteral("Erro ao imprimir Segunda Via da Etiqueta!"); }

 protected:
  void FormShow() override;
  void FormClose() override;

  // Where the dialogs differ: the hook dialog's reason edit (F3 searches,
  // an empty or unknown reason clears it), its screen and list.
  bool Gancheira() const { return gancheira_; }
  // The screen whose list and label routine the dialog uses.
  virtual TF_PesagemDetalhe* Tela() const = 0;
  // The screen's list of the day.
  virtual db::Query* ListaDoDia() const = 0;

  // The decoding's hooks.
  rtl::Variant EmpresaCodigoBarras() override;
  bool AbreEtiqueta(const QString& numero_caixa) override;
  void MostraCaixa(const QString& numero_caixa) override;
  void CaixaInexistente() override;
  void Mensagem(const QString& texto) override { MostraMensagemEtiqueta(texto); }

 private:
  const bool gancheira_;
  bool cancelou = false;
  // The reader packet found a layout for the code (and decoded it).
  bool decodificou_ = false;
  void LimpaDetalhes();
  void MostraDetalhes();
  void AbreLeitor();
};
