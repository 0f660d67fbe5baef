#pragma once
// The quartering screen's reversal dialog: the connected user's last
// weighing (not deboning, not hook racks) or a stock box typed or scanned;
// the screen ignores its scale while the dialog decides.
#include "weighing/u_pesagemdetalheestorno.h"

class TF_QuarteioDetalhe;

class TF_QuarteioDetalheEstorno : public TF_PesagemDetalheEstorno {
  Q_OBJECT
 public:
  explicit TF_QuarteioDetalheEstorno(QWidget* owner = nullptr);

  void rdbUltimaPesagemClick() override;
  void rdbEtiquetaClick() override;

 protected:
  TF_EntradaPesagem* Entrada() const override;
  const TParametrizacaoPeriferico& ParametroLeitor() const override;
  bool Gancheira() const override { return false; }
  void AbreEtiqueta(const QString& numero_caixa, double id_quarteio) override;
  bool SemPesagem() const override;
  db::Query& AbreUltimoPeso() override;
  db::Query& AbreVerificaEtiqueta(db::Query& ultimoPeso) override;
  void InicioEstorno() override;
  void FimEstorno() override;
  bool RecusaGancheira(db::Query& verifica) override;
  bool OutraOrdem(db::Query& verifica) const override;
  QString TextoOutraOrdem(int op, db::Query& verifica) const override;
  void AtualizaTela() override;

 private:
  TF_QuarteioDetalhe* Tela() const;
};

extern TF_QuarteioDetalheEstorno* F_QuarteioDetalheEstorno;
