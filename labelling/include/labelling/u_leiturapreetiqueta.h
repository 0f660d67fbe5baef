#pragma once
// "Leitura de Pré-Etiqueta": the operator (or the screen after each box)
// reads the pre-label of an automated-packing box. The code is checked
// against the packing records and hands product, pre-label id and piece
// count to the label screen, which then weighs and labels the box as that
// pre-label's. Made and freed by the screen's btnLerPreEtiquetaClick.
#include <QLineEdit>
#include <QPushButton>
#include <QString>
#include <memory>

#include "ui/form.h"

class TF_ImpressaoEtiquetas;
namespace db {
class Query;
}

class TF_LeituraPreEtiqueta : public ui::Form {
  Q_OBJECT
 public:
  explicit TF_LeituraPreEtiqueta(QWidget* owner = nullptr);
  ~TF_LeituraPreEtiqueta() override;

  // What a confirmed read hands to the screen. Only a pre-label that passed
  // every check is ever held here.
  QString FProduto;
  QString FNumeroCaixa;  // the pre-label id
  QString FQtdePecas;
  double vID_PreEtiqueta = 0;

  QLineEdit* edtEtiqueta;
  QLineEdit* edtQtdePecas;
  QPushButton* btnConfirmar;
  QPushButton* btnCancelar;
  std::unique_ptr<db::Query> Q_Aux;

  // The piece edit read-only and grey when pHabilita, editable otherwise.
  void habilitaCamposPrePesagem(bool pHabilita);
  // The code's checks; a refusal shows its message and aborts.
  void edtEtiquetaExit();
  void edtQtdePecasExit();
  void HabilitaBotaoConfirmar();
  void btnConfirmarClick();
  void btnCancelarClick();

  static QString TextoNaoGerado() {
    return QStringLiteral("ERROR_0004: Código não gerado no encaixotamento (Caixa não existe)");
  }
  static QString TextoJaUtilizada() {
    return QStringLiteral("ERROR_0005: Código com etiqueta de caixa gerada (Caixa já utilizada)");
  }
  static QString TextoAmostra() {
    return QStringLiteral(
        "Operação não permitida! Essa etiqueta ainda não foi apontada no Controle de Coleta de Amostra!");
  }
  static QString TextoOutraOrdem() {
    return QStringLiteral("Operação não permitida! Pré Etiqueta pertente a OP ");
  }
  static QString TextoPecasZero() { return QStringLiteral("A quantidade de peças não pode ser zero."); }
  static QString TextoSemLeitura() { return QStringLiteral("A leitura da Pré-Etiqueta não foi realizada."); }
  static QString TextoSemPecas() {
    return QStringLiteral("A leitura da etiqueta de quantidade de peças não foi realizada.");
  }

 protected:
  void FormShow() override;
  void FormKeyPress(QObject* Sender, QChar& Key) override;

 private:
  TF_ImpressaoEtiquetas* Tela() const;
  double LinhaTela(const QString& coluna) const;
  // Shows the refusal and aborts; what was read of the code is forgotten.
  [[noreturn]] void Recusa(const QString& texto);
};
