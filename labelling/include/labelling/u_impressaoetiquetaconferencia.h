#pragma once
// "Etiquetas Lidas": the internal labels of the packs put into the box, read
// one by one before the box label is printed. Each label must belong to the
// screen's production-order item and product and to no other box; the labels
// read live in the screen's qEtq. Made and freed by LeEtiquetasInternas.
#include <QLabel>
#include <QLineEdit>
#include <QString>
#include <memory>

#include "peripherals/u_dialogoleitor.h"
#include "ui/clientgrid.h"
#include "ui/sound.h"
#include "ui/timer.h"

class TF_ImpressaoEtiquetas;
namespace db {
class Query;
}

class TF_ImpressaoEtiquetaConferencia : public TF_DialogoLeitor {
  Q_OBJECT
 public:
  // tela: the label screen whose qEtq, piece count and read label it uses.
  explicit TF_ImpressaoEtiquetaConferencia(TF_ImpressaoEtiquetas* tela);
  ~TF_ImpressaoEtiquetaConferencia() override;

  double vIdItemTabelaPCP = 0;  // the order item the labels must belong to
  bool vConfirmado = false;     // OK pressed

  QLineEdit*& edtCodBarManual;
  devices::DataPacket*& DataPacketLeitor;
  ui::ClientGrid* DBGrid1;
  QLabel* lblLidas;
  ui::Timer* TimerLeitorUSB;
  ui::WavePlayer* PlayerOK1;
  std::unique_ptr<db::Query> Q_EtiquetaInterna;

  // Validates the label in edtCodBarManual and adds it to qEtq.
  void edtCodBarManualExit();
  void edtEtiquetaExit() override { edtCodBarManualExit(); }
  void edtCodBarManualKeyPress(QChar& Key);
  void DataPacketLeitorPacket(const QString& Str);
  void ComDataPacketLeitorPacket(const QString& Str) override { DataPacketLeitorPacket(Str); }
  void TimerLeitorUSBTimer();
  void AtualizaResumoEtiquetas();
  void SpeedButton2Click(QObject* Sender) override;
  void SpeedButton1Click(QObject* Sender) override;

  static QString TextoCancelaLidas() {
    return QStringLiteral("Essa operação cancela todas as etiqueta lidas, deseja continuar?");
  }

 protected:
  void FormShow() override;

 private:
  void LeEtiqueta(const QString& texto);
  TF_ImpressaoEtiquetas* tela_;
  bool v_lerQRCODE = false;
  QString v_QRCODE;
};
