#pragma once
// The box confirmation's decisions, apart from the screen: the checks that a
// box may be labelled, in their order and with their messages; the one rule
// for labels per piece; the box number; the weights and tares of the request.
// No widget and no database here: the screen feeds what its queries and
// controls hold and carries the outcome out.
#include <QString>
#include <functional>
#include <vector>

#include "rtl/datetime.h"
#include "rtl/format.h"
#include "rtl/variant.h"

struct TEtiqueta;

namespace labelling {

// Rounding to 3 decimals, halves away from zero.
double r3(double v);

// ---- labels per piece ----------------------------------------------------------

// A raw-material return box of p pieces gets p labels of weight/p, one piece
// each: only when the product returns by piece, the lot parameter returns raw
// material and there is more than one piece. The confirmation's label count
// and the request's weights both follow this one rule.
bool EtiquetaPorPeca(double retornoMpEtiquetaPorPeca, double retornoMateriaPrima, double pecas);
// The labels of a confirmed box: the pieces when per piece, else 1.
int QuantidadeEtiquetasCaixa(bool porPeca, double pecas);

// ---- the box number ------------------------------------------------------------

// The sequence value in the company's mask (9 digits without one), followed
// by the factory code in three digits when the company prints it.
QString NumeroCaixaEtiqueta(double sequencia, const QString& formato, bool imprimeEmpresa,
                            const QString& codigoFabrica);

// ---- weights and tares of the request ------------------------------------------

struct TarasCaixa {
  double Peso_Gravar = 0;
  double p_tara = 0;
  double p_pesoCarretilha = 0;
  double p_pesoGancheira = 0;
  double peso_embalagem_agregado = 0;
  double taraAgregada = 0;
  double tara_embalagem = 0;
  double peso_embalagem_externa = 0;
  double p_quantidade = 0;
};

struct PesosEtiqueta {
  double tara = 0;
  double taraEmbalagem = 0;
  double taraCaixa = 0;
  double pesoLiquido = 0;
  double pesoBruto = 0;
  int qtdPC = 0;
};

// The tare chain (tare less trolley, hook and added packaging, plus the added
// tare) and the weights; per piece, each divided by the pieces, one piece.
PesosEtiqueta PesosDaEtiqueta(const TarasCaixa& t, bool porPeca, double pecas);
// The request carries them, its tare and weight to be checked.
void PoePesosNoPedido(const PesosEtiqueta& p, TEtiqueta& etq);

// ---- pallets ---------------------------------------------------------------------

// A pallet is full when its balance is used up; one without a programmed
// quantity never is (each new one would be full at once).
bool PalletCheio(double quantidadeProgramada, double saldo);

// ---- the checks ------------------------------------------------------------------

// How a message is shown.
enum class FormaMensagem {
  Padrao,  // the shop-floor message at its font size, with its sound
  Aviso,   // a warning dialog with OK and Cancel (the answer is not used)
};

struct MensagemCaixa {
  FormaMensagem forma = FormaMensagem::Padrao;
  QString texto;
  int tamanhoFonte = 0;
};

// Which check refused.
enum class RecusaCaixa {
  Nenhuma,
  EtiquetaInterna,
  LoteAbate,
  ItemConcluido,
  OrdemInvalida,
  DiasLimite,  // no limit set: silent abort after its warning
  PesoNegativo,
  PreEtiqueta,
};

// What the screen holds for the checks that may stop a box before it is
// accepted (internal labels, slaughter lots, the order item, the order).
struct CaixaConferida {
  bool exigeEtiquetaInterna = false;  // EXIGE_ETIQUETA_INTERNA = 1
  bool etiquetasInternasLidas = false;
  bool exigeLoteAbate = false;  // LOTE_ABATE_ETIQUETA = 1 and the lot panel shown
  int lotesAbate = 0;           // rows of the box's lots
  QString id_item_tabela_pcp_new;
  QString id_item_tabela_pcp_old;
  double vIdTabelaPcP = 0;
  // The previous item's situacao; asked only when an item id is empty.
  std::function<QString()> situacaoItemAnterior;
};

struct ConferenciaCaixa {
  RecusaCaixa recusa = RecusaCaixa::Nenhuma;
  MensagemCaixa mensagem;
  bool zeraLotes = false;      // go to the first lot, pieces 0, drop lots without pieces
  bool focaProduto = false;    // validou false, focus on the product
  bool aceita() const { return recusa == RecusaCaixa::Nenhuma; }
};

// The checks before the box is accepted, in order; the first refusal ends them.
ConferenciaCaixa ConferirCaixa(const CaixaConferida& c);

// What the screen holds for the checks once the box is accepted: the print
// date window, the weight, the pre-label, the variable standard weight.
struct PesoConferido {
  rtl::Variant diasLimiteProducao;  // DIAS_LIMITE_PRODUCAO; null counts as 0
  rtl::DateTime hoje;               // the server's date
  rtl::DateTime dataImpressao;      // the print date edit
  QString pesoLiquidoTexto;         // lblPesoLiq
  bool utilizaPrePesagem = false;
  double preEtiquetaId = 0;
  bool pesoPadraoVariavel = false;  // cbPesoPadraoVariavel ticked
  double pesoLiquidoProduto = 0;    // peso_liquido
  double variacaoMinima = 0;
  double variacaoMaxima = 0;
};

struct ConferenciaPeso {
  RecusaCaixa recusa = RecusaCaixa::Nenhuma;  // a refusal or the silent abort
  std::vector<MensagemCaixa> mensagens;       // in the order shown
  bool validou = true;
  bool focaData = false;
  bool focaPesoPadrao = false;  // when the standard weight controls allow
  double Peso_Gravar = 0;       // the net weight shown (0 when not a number)
  bool usaPesoPadrao = false;   // inside the tolerance: record the product's registered weight
  bool interrompe() const { return recusa != RecusaCaixa::Nenhuma; }
};

// The checks of the accepted box, in order. A print date out of the window
// warns and clears validou but the checks go on; a refusal ends them.
ConferenciaPeso ConferirPesoEData(const PesoConferido& p, const rtl::FormatSettings& fs);

// The print date window's warning.
QString TextoDataImpressaoNaoPermitida(rtl::DateTime inicio, rtl::DateTime fim, int limite,
                                       const rtl::FormatSettings& fs);

}  // namespace labelling
