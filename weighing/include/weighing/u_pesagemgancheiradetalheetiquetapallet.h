#pragma once
// The rack label again ("Etiqueta Pallet"), from the hook-rack screen ("G")
// or the boning-line screen ("C"): the rack offered by the screen or one
// typed or scanned, its pieces of the screen's origin, net weight, opening
// date and user, and OK printing its label through the live screen's
// ImprimeEtiquetaPallet. The dialog writes nothing itself.
#include <QLabel>
#include <QString>
#include <memory>

#include "peripherals/u_dialogoleitor.h"

class TF_PesagemDetalhe;
namespace db {
class Query;
}

class TF_PesagemGancheiraDetalheEtiquetaPallet : public TF_DialogoLeitor {
  Q_OBJECT
 public:
  explicit TF_PesagemGancheiraDetalheEtiquetaPallet(QWidget* owner = nullptr);
  ~TF_PesagemGancheiraDetalheEtiquetaPallet() override;

  QString origem;  // "G" or "C": the screen it was opened over
  bool confirmaEstorno = false;

  QLabel* lblPallet;
  QLabel* lblData;
  QLabel* lblQuantidade;
  QLabel* lblPesoLiquido;
  QLabel* lblUsuario;
  std::unique_ptr<db::Query> Q_Etiqueta;

  void rdbEntradaLeitorClick() override;
  void rdbEntradaManualClick() override;
  void edtEtiquetaExit() override;
  void CarregaEtiquetaPallet(double id_pallet);
  void LimpaDadosPallet();
  void SpeedButton2Click(QObject* Sender) override;
  void btnConfigurarClick() {}

  // The rack number a text names: digits, optionally after a "P" of either
  // case; false when it names none.
  static bool NumeroPallet(const QString& texto, double& id_pallet);

  static QString TextoInexistente() { return QStringLiteral("Número de Etiqueta inexistente!"); }
  static QString TextoErroImpressao() {
    return QStringLiteral("Erro ao Imprimir a Etiqueta de Pallet, Verifique o layout! ");
  }

 protected:
  void FormShow() override;

 private:
  // The hook-rack screen when it exists, else the boning-line screen.
  static TF_PesagemDetalhe* Tela();
  // The edit's text as a rack: loaded, or refused with the not-found text.
  void CarregaTexto(const QString& texto);
};

extern TF_PesagemGancheiraDetalheEtiquetaPallet* F_PesagemGancheiraDetalheEtiquetaPallet;
