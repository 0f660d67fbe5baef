#pragma once
// The label screen's label-number dialog ("Informe o Número da Etiqueta...."):
// the operator names an existing box by reading its barcode, typing its
// number, typing the pre-label id of an automated-packing box or typing a
// product code (the product's latest open box), and gives the reason the
// operation needs. It writes nothing; the caller acts on the box in
// Q_Etiqueta (the box number: Edit1, or Q_Etiqueta's numero_caixa for a
// pre-label). Made by the caller with the label screen as owner.
#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <memory>

#include "peripherals/u_dialogoleitor.h"
#include "peripherals/u_leitorcodigobarras.h"
#include "rtl/variant.h"
#include "ui/led.h"
#include "ui/sound.h"
#include "ui/style.h"

class TF_ImpressaoEtiquetas;
namespace db {
class Query;
}

class TF_ImpressaoEtiquetasDetalhe : public TF_DialogoLeitor, public peripherals::LeitorCodigoBarras {
  Q_OBJECT
 public:
  explicit TF_ImpressaoEtiquetasDetalhe(QWidget* owner = nullptr);
  ~TF_ImpressaoEtiquetasDetalhe() override;

  // Set by the caller before showing.
  QString origemChamada;    // "NORMAL" (second copy, reprocess) or "ESTORNO_PRODUCAO"
  QString v_OrigemEstorno;  // "ULTIMA_ETIQUETA" (time limit applies) or "ESTORNO"
  rtl::Variant empresaLinha;

  // Controls under the names of this dialog.
  QRadioButton*& TolvekRadioButton1;  // "Leitor"
  QRadioButton*& TolvekRadioButton2;  // "Manual"
  QLineEdit*& Edit1;                  // box number
  QPushButton*& SpeedButton4;         // lookup of Edit1
  devices::DataPacket*& DataPacketLeitor;
  QCheckBox* CheckBox1;  // "Etiqueta"
  QCheckBox* CheckBox2;  // "Produto"
  QCheckBox* CheckBox3;  // "Pré-Etiqueta"
  ui::Panel* pnlPreEtiqueta;
  QLineEdit* Edit4;  // pre-label id
  QPushButton* SpeedButton3;
  ui::Panel* pnlProduto;
  QLineEdit* Edit2;  // product code
  QPushButton* SpeedButton5;
  QLabel* Label1;  // product description
  ui::Panel* pnlMotivoEstorno;
  QLineEdit* edtMotivoEstorno;
  QPushButton* btnMotivoEstorno;
  QLabel* lblMotivoEstorno;
  ui::Panel* pnlMotivoSegundaVia;
  QLineEdit* Edit3;  // second-copy reason
  QPushButton* SpeedButton6;
  QLabel* Label21;
  ui::Panel* pnlIDPreEtiqueta;
  QLabel* Label33;  // pre-label id of the box
  QToolButton* B_ConfigScanner;
  // The form's popup menu: OK and Cancel hidden, the lookup and OK's F8.
  QMenu* PopupMenu1;
  QAction* Ok1;
  QAction* Cancela1;
  QAction* ExecutaPesquisa1;
  QAction* Configurar1;
  ui::Led* ComLed3;
  ui::WavePlayer* PlayerOK1;
  std::unique_ptr<db::Query> Q_Etiqueta;
  std::unique_ptr<db::Query> Q_Produto;

  // The box named: the found box's number for a pre-label, else the number
  // in Edit1 (trimmed).
  QString NumeroCaixa() const;
  // The id of the box the last look-up found when it is that box; Null when
  // the look-up found none or another.
  rtl::Variant IdCaixa(const QString& numero_caixa) const;

  void TolvekRadioButton1Click();
  void TolvekRadioButton2Click();
  void CheckBox1Click();
  void CheckBox2Click();
  void CheckBox3Click();
  void DataPacketLeitorPacket(const QString& Str);
  void ComDataPacketLeitorPacket(const QString& Str) override { DataPacketLeitorPacket(Str); }
  void Edit1Exit();
  void edtEtiquetaExit() override { Edit1Exit(); }
  void Edit2Exit();
  void edtMotivoEstornoExit();
  void Edit3Exit();
  void SpeedButton5Click();
  void btnMotivoEstornoClick();
  void SpeedButton6Click();
  void SpeedButton2Click(QObject* Sender) override;
  void SpeedButton1Click(QObject* Sender) override;
  void B_ConfigScannerClick();

  static QString TextoInexistente() {
    return QStringLiteral("Número de Etiqueta inexistente ou já expedida!") + QLatin1Char('\n') +
           QStringLiteral("Caso a etiqueta for expedida, utilize a reimpressão.");
  }
  static QString TextoPreEtiquetaSemProducao() {
    return QStringLiteral("Pré-etiqueta não possui produção relacionada.!");
  }
  static QString TextoProdutoInvalido() {
    return QStringLiteral("Produto inválido ou com caixas já expedidas!") + QLatin1Char('\n') +
           QStringLiteral("Caso as caixas forem expedidas, utilize a reimpressão.");
  }
  static QString TextoCancelada() { return QStringLiteral("Etiqueta está Cancelada!"); }
  static QString TextoSemMotivoEstorno() {
    return QStringLiteral("É necessário informar o motivo do Estorno!");
  }
  static QString TextoSemMotivo() { return QStringLiteral("É necessário informar o motivo!"); }
  static QString TextoMotivoSegundaViaNaoLocalizado() {
    return QStringLiteral("Motivo Impressão 2ª Via não Localizado!");
  }

 protected:
  void FormShow() override;
  void FormClose() override;

  rtl::Variant EmpresaCodigoBarras() override { return empresaLinha; }
  bool AbreEtiqueta(const QString& numero_caixa) override;
  bool Reprocessa() override;
  void MostraCaixa(const QString& numero_caixa) override;
  void MostraProduto() override;
  void CaixaInexistente() override { SpeedButton2->setEnabled(false); }
  void Mensagem(const QString& texto) override;

 private:
  // The label screen that owns the dialog (the global one when made without it).
  TF_ImpressaoEtiquetas* Tela() const;
  bool LeitorTeclado() const { return parametroPeriferico.TipoLeitor == QStringLiteral("L"); }
  void LimpaDetalhes();
  void MostraDetalhes(const db::Query& q, bool comUsuario);
  // The description of a reason or product code (blank when none).
  static QString Descricao(const QString& tabela, const QString& chave, const QString& codigo);
  // The search of a table's codes; the code chosen goes into the edit.
  bool Pesquisa(const QString& sql, QLineEdit* edit);
  // The time limit of the station's last box: false (after its message)
  // when the box is older than the limit.
  bool DentroDoLimiteEstorno();
  void AbreLeitor();

  bool cancelou = false;
  int mensagens_ = 0;  // messages of the decoding, counted
};
