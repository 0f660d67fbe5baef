#pragma once
// The hook screens' reversal dialog (hook-rack screen "G", boning-line
// screen "C"): the last weighing of the screen's origin in the order and on
// the line, or a box with a weighing of that origin on the line. The caller
// reads confirmaEstorno to put its screen into reversal mode.
#include <memory>

#include "weighing/u_pesagemdetalheestorno.h"

class TF_PesagemDetalhe;

class TF_PesagemGancheiraDetalheEstorno : public TF_PesagemDetalheEstorno {
  Q_OBJECT
 public:
  explicit TF_PesagemGancheiraDetalheEstorno(QWidget* owner = nullptr);
  ~TF_PesagemGancheiraDetalheEstorno() override;

  QString Origem;  // "G" or "C": the screen that opened it
  bool confirmaEstorno = false;
  double id_linha_producao = 0;
  std::unique_ptr<db::Query> Q_UltimoPeso;
  std::unique_ptr<db::Query> Q_VerificaEtiqueta;

  void rdbUltimaPesagemClick() override;
  void rdbEtiquetaClick() override;

 protected:
  void PreparaShow() override;
  TF_EntradaPesagem* Entrada() const override;
  bool Gancheira() const override { return true; }
  void AbreEtiqueta(const QString& numero_caixa, double id_quarteio) override;
  db::Query& AbreUltimoPeso() override;
  db::Query& AbreVerificaEtiqueta(db::Query& ultimoPeso) override;
  void Confirmado(bool estornando) override { confirmaEstorno = estornando; }
  QString TextoOutraOrdem(int op, db::Query& verifica) const override;
  void AtualizaTela() override;

 private:
  // The hook-rack screen when it exists, else the boning-line screen.
  TF_PesagemDetalhe* Tela() const;
};

extern TF_PesagemGancheiraDetalheEstorno* F_PesagemGancheiraDetalheEstorno;
