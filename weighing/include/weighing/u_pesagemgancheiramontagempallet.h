#pragma once
// The hook pieces put on a storage pallet at a chamber address ("Montagem
// Pallet Gancheira"): the pallet label (F2), the hook labels (F7) into a list
// kept in memory only, the chamber (F4) and the address (F6), and the
// confirmation (F5), which allocates the pallet and adds every listed box to
// it through KOVAR_PCP.PKG_PALLET in one transaction.
//
// Opened modally by "Montar Gancheira" of the hook entry screen; it reads
// the station record, the company and its parameters itself.
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <memory>

#include "frame/c_form5.h"
#include "peripherals/u_parametrizacaoperiferico.h"
#include "rtl/variant.h"
#include "ui/clientdataset.h"
#include "ui/clientgrid.h"
#include "ui/numedit.h"
#include "ui/sound.h"
#include "ui/timer.h"

class TF_ImpressaoEtiquetasMensagem;
namespace db {
class Query;
}
namespace devices {
class DataPacket;
class SerialPort;
}  // namespace devices

class TF_PesagemGancheiraMontagemPallet : public TF_Single_Form5 {
  Q_OBJECT
 public:
  explicit TF_PesagemGancheiraMontagemPallet(QWidget* owner = nullptr);
  ~TF_PesagemGancheiraMontagemPallet() override;

  // ---- state
  QString DadosEntrada;
  double v_id_pallet = 0;  // the accepted pallet; 0 before one is read
  rtl::Variant V_ID_CAMARA = rtl::Variant::null();
  TParametrizacaoPeriferico parametroPeriferico;

  // ---- controls
  QLineEdit* edtPallet;
  QLineEdit* EdtCodBar;
  QWidget* pnlCamara;  // the chamber panel
  TNumEdit* nEdtCamara;
  QToolButton* b_Camara;
  QLabel* lblCamara;
  TNumEdit* nEdtEndereco;
  QToolButton* b_endereco;
  QLabel* lblEndereco;
  ui::ClientGrid* grdEndPallet;
  QPushButton* b_confirma;         // "<F5> Confirma"
  QToolButton* SpeedButton3;       // "<F8> Configurar"
  QToolButton* B_CodBarManual;     // "CodBar &Manual"
  QToolButton* btnConsultaPallet;  // "F9-C&onsulta Pallet"
  devices::SerialPort* ComPort3;
  devices::DataPacket* ComDataPacketLeitor;
  ui::WavePlayer* PlayerOK1;
  ui::Timer* TimerMensagem;

  // ---- data
  std::unique_ptr<db::Query> Q_Parametros;
  std::unique_ptr<db::Query> Q_BuscaPallet;
  std::unique_ptr<db::Query> Q_LoteEntrada;
  std::unique_ptr<db::Query> Q_Endereco;
  std::unique_ptr<db::Query> Q_ParametoCodigoBarras;
  // The boxes read for the pallet, in memory only.
  ui::ClientDataSet* Q_EnderecamentoPallet;

  // ---- routines
  void FormCreate() override;
  void FormDestroy() override;
  void ComDataPacketLeitorPacket(const QString& Str);
  bool edtPalletExit();
  bool EdtCodBarExit();
  void LeEtiquetaPalletMontagem();
  void LeEtiquetaGarrao();
  bool nEdtCamaraExit();
  bool nEdtEnderecoExit();
  void b_CamaraClick();
  void b_enderecoClick();
  bool ValidaEnderecoMontagem();
  void ReabreGradeMontagem();
  void CancelaMontagem();
  void LocalizaParametros(const QString& coluna, int campo_chave);
  void AtivaDescarteNulosLeitor();
  void LimpaBufferLeitor();
  void b_confirmaClick();
  void SpeedButton3Click();
  void B_CodBarManualClick();
  void AbreConsultaPallet();
  void TimerMensagemTimer();

  // The texts of the screen, for its tests.
  static QString TextoSemPalletGarrao() {
    return QStringLiteral("É necessário primeiro indicar qual Etiqueta Pallet está sendo montada!");
  }
  static QString TextoJaLida() { return QStringLiteral("Etiqueta já Lida neste Pallet!"); }
  static QString TextoConcluido() { return QStringLiteral("Processo de Entrada Concluído!"); }
  static QString TextoOutroPallet(const QString& pallet);
  static QString TextoMesmoPallet(const QString& pallet);

 protected:
  void FormShow() override;
  void FormClose() override;

 private:
  TF_ImpressaoEtiquetasMensagem* mensagem_ = nullptr;
  bool leitorSerial() const;
  bool informaCamara() const;
  // The message box: in Label1 (linhas) or in Panel1, OK only, modal.
  void Mensagem(const QString& texto, bool linhas = false);
  // The hook label's refusals: null discarding on first.
  void RecusaGarrao(const QString& texto, bool linhas = false);
  // A pallet label refused: message, the edit cleared and focused.
  void RecusaPallet(const QString& texto, bool linhas);
  bool palletRecusado_ = false;  // the last pallet label read was refused
  // A code typed into an input box, as the reader would send it.
  void CodigoManual(const QString& titulo, const QString& prompt);
  void AbreLeitor();
  void SalvaPorta();
  double CamaraDigitada() const;
  // The steps of the confirmation inside its transaction.
  void GravaMontagem();
};

extern TF_PesagemGancheiraMontagemPallet* F_PesagemGancheiraMontagemPallet;
