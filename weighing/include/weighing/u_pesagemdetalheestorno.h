#pragma once
// The reversal of a recorded weighing ("Estorno Pesagem"): the last weighing
// or the weighing of a stock label typed or scanned. TF_PesagemDetalheEstorno
// holds what the quartering dialog (TF_QuarteioDetalheEstorno) and the hook
// dialog (TF_PesagemGancheiraDetalheEstorno) share; each says where it
// differs: its weighing screen, its label lookup, its last weighing, the
// screen state it keeps during the reversal and its refusals.
//
// The reversal sets DATA_ESTORNO and USUARIO_ESTORNO of the weighing row and
// commits at once; a weighing another station reversed meanwhile is refused,
// never reported as reversed.
#include <QLabel>
#include <QRadioButton>
#include <QString>
#include <memory>

#include "peripherals/u_dialogoleitor.h"
#include "rtl/variant.h"

namespace db {
class Query;
}
class TF_PesagemDetalhe;
class TF_EntradaPesagem;

class TF_PesagemDetalheEstorno : public TF_DialogoLeitor {
  Q_OBJECT
 public:
  explicit TF_PesagemDetalheEstorno(QWidget* owner);
  ~TF_PesagemDetalheEstorno() override;

  // The weighing to reverse; 0 = the last weighing.
  double idQuarteio = 0;

  QRadioButton* rdbUltimaPesagem;  // "<F2> Última Pesagem"
  QRadioButton* rdbEtiqueta;       // "<F3> Etiqueta"
  QLabel* lblProduto;
  QLabel* lblLote;
  QLabel* lblDataProducao;
  QLabel* lblQuantidade;
  QLabel* lblSerie;
  QLabel* lblPesoBruto;
  QLabel* lblTara;
  QLabel* lblPesoLiquido;
  QLabel* lblUsuario;
  std::unique_ptr<db::Query> Q_Etiqueta;

  void rdbEntradaLeitorClick() override;
  void rdbEntradaManualClick() override;
  virtual void rdbUltimaPesagemClick() = 0;
  virtual void rdbEtiquetaClick() = 0;
  void edtEtiquetaExit() override;
  // Loads and shows the label; OK enabled when found.
  void CarregaEtiquetaEstorno(const QString& numero_caixa, double id_quarteio = 0);
  void SpeedButton2Click(QObject* Sender) override;
  void btnConfigurarClick() {}

  // The texts of the dialogs.
  static QString TextoSemPermissaoUltima();
  static QString TextoSemPermissaoEtiquetas();
  static QString TextoInexistente() {
    return QStringLiteral("Número de Etiqueta inexistente ou já expedida!");
  }
  static QString TextoSemPesagem() {
    return QStringLiteral("Etiqueta sem pesagem registrada! Não há pesagem para estornar.");
  }
  static QString TextoJaEstornada() { return QStringLiteral("Pesagem já estornada ou não localizada!"); }
  static QString TextoSucesso() { return QStringLiteral("Estorno de Etiqueta realizado com sucesso!"); }
  static QString TextoLimite(const QString& limite, const QString& dataEtiqueta);

 protected:
  void FormShow() override;

  // The entry screen that opened the weighing screen.
  virtual TF_EntradaPesagem* Entrada() const = 0;
  // Checks the radio and runs its click handler.
  void Seleciona(QRadioButton* r);
  // The details empty, the weights "0.0".
  void LimpaDetalhes();
  // The active production order of the entry screen.
  int OrdemEntrada() const;

  // Where the dialogs differ.
  virtual bool Gancheira() const = 0;
  // The show's first step (the hook dialog's copies of the screen's).
  virtual void PreparaShow() {}
  // Opens Q_Etiqueta for the box (and, quartering, the weighing).
  virtual void AbreEtiqueta(const QString& numero_caixa, double id_quarteio) = 0;
  // A label found in label mode that names no weighing to reverse.
  virtual bool SemPesagem() const { return false; }
  // The weighing and its label state: the queries the reversal reads, opened.
  virtual db::Query& AbreUltimoPeso() = 0;
  virtual db::Query& AbreVerificaEtiqueta(db::Query& ultimoPeso) = 0;
  // The screen's state around the reversal (quartering: Estorno / Pesando).
  virtual void InicioEstorno() {}
  virtual void FimEstorno() {}
  // A weighing is being reversed (true) or was not after all (false).
  virtual void Confirmado(bool) {}
  // Origin "G" refused (quartering).
  virtual bool RecusaGancheira(db::Query& verifica) { return false; }
  // The label's order differs from the screen's and that matters.
  virtual bool OutraOrdem(db::Query& verifica) const;
  virtual QString TextoOutraOrdem(int op, db::Query& verifica) const = 0;
  // The weighing screen's list after a reversal.
  virtual void AtualizaTela() = 0;

 private:
  // Steps 4 to 11 of OK; false when a refusal keeps the dialog open.
  bool Estorna(bool ultima);
  void Mensagem(const QString& texto, int tamanho, bool linhas = false);
};
