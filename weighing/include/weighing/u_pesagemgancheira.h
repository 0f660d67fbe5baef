#pragma once
// TF_PesagemGancheira: the hook-rack entry screen ("Pesagem Gancheira"),
// created by the export Ex_F_PesagemGancheira into F_PesagemGancheira, for
// Tendal ('T') and boning ('D') lines. Pesagem finds the line's active order
// of the lowest priority and opens the hook-rack screen (Tendal) or the
// boning-line screen; without an order nothing opens. Montar Gancheira opens
// the rack-to-pallet assembly; Carregar GRF sends the printer graphics of
// the quartering and rack layouts.
#include <QToolButton>
#include <memory>

#include "weighing/u_entradapesagem.h"

class TF_PesagemGancheira : public TF_EntradaPesagem {
  Q_OBJECT
 public:
  explicit TF_PesagemGancheira(QWidget* owner = nullptr);
  ~TF_PesagemGancheira() override;

  QToolButton* btnCarregarGRF;
  QToolButton* btnMontarGancheira;
  db::Query* Q_GRF;  // the packages of the layouts under key 33

  virtual void btnCarregarGRFClick(QObject* Sender);
  virtual void btnMontarGancheiraClick(QObject* Sender);

  // False, after its message, when the address is blocked; the caller keeps
  // the operator on the address.
  bool F_ValidaEnderecamentoBloqueado(double P_id_endereco_almoxarifado);
  // The check itself, shared with the quartering screen's own copy: False
  // after the blocked address's message.
  static bool EnderecoDesbloqueado(double P_id_endereco_almoxarifado);

  static QString TextoSemOrdem(bool desossa, const QString& idLinha);
  static QString TextoEnderecoBloqueado(const QString& motivo);

 protected:
  QString SqlQuarteio() const override;
  rtl::Variant EmpresaParametrosShow() override;
  void AbreGrf() override;
  bool BuscaOrdemAtiva() override;
  void AbrePesagem() override;

 private:
  std::unique_ptr<db::Query> qGrf_;
};

extern TF_PesagemGancheira* F_PesagemGancheira;
