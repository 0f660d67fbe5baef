#pragma once
// The label screen's box decisions that need neither a widget nor the
// database: the tare of the box from its packaging and order item, the
// standard-weight switches for a product, the standard weight typed by the
// operator and the print date proposed for the box. The screen feeds them
// what its queries returned and applies the result.
#include <QString>
#include <optional>

#include "rtl/datetime.h"

namespace labelling {

inline const QString kTaraCaixaNegativa = QStringLiteral(
    "O valor da tara não pode ser menor que zero! Verifique no cadastro do produto os pesos das embalagens e "
    "taras cadastradas!");

// What the tare parts query returned for the product and order item, what
// the product row says about trolleys and hooks, the company's trolley and
// hook tares and the industrial container's tare.
struct DadosTaraCaixa {
  double utiliza_embalagem_plastica = 0;
  double peso_embalagem_plastica = 0;
  double peso_embalagem = 0;      // the outer packaging (the item's order tare when set)
  double tara_embalagem = 0;
  double tara_embalagem_prg = 0;  // the item's packaging tare + its order tare
  double tara_total = 0;          // the packed gross weight of no product
  QString tipo_classificacao;     // "CCO": hung on a trolley
  double utiliza_gancheira = 0;
  double produto_tara_carretilha = 0;  // the product's own; 0 or less: the company's
  double produto_tara_gancheira = 0;
  double parametro_tara_carretilha = 0;
  double parametro_tara_gancheira = 0;
  double taraRecipiente = 0;  // container and rods
};

struct TaraCaixa {
  bool negativa = false;  // the box would weigh less than nothing: refused
  double p_tara = 0;
  double p_pesoCarretilha = 0;
  double p_pesoGancheira = 0;
  double peso_embalagem_externa = 0;
  double tara_embalagem = 0;
  double peso_embalagem_agregado = 0;  // the plastic film
  double taraAgregada = 0;             // the outer packaging, with film
  double vUtilizaEmbalagemPlastica = 0;
  double abatimentoFilme = 0;  // the packaging less its film, taken off the base tare
};

// A base tare from the order item when it has one (above 0), else the
// packaging's gross weight; film in use takes the packaging less the film
// off; trolley and hook tares only for a product on a trolley.
TaraCaixa CalculaTaraCaixa(const DadosTaraCaixa& d);

// The standard-weight set-up of a product: which switches show, can be
// used and are ticked. An unset optional leaves that state as it is.
struct EntradaPesoPadrao {
  bool usuarioPermite = false;   // the operator's UTILIZA_PESO_PADRAO = 1
  bool detalhesAbertos = false;  // the product details are open
  bool pesoPadraoAutomatico = false;
  double permitePesoPadrao = 0;  // the product's PERMITE_PESO_PADRAO
  QString tipoPesoPadrao;        // "A" fixed, "V" variable
  bool porcionado = false;       // a portioned barcode was read
  bool prix = false;             // the scale speaks the Prix protocol
  bool daEntradaProduto = false;
  QString origem;                // the login origin
  bool produtoOuItemMudou = false;
  bool edit2Habilitado = false;
  // The company's automatic weighing per sector (impressao_automatica_*).
  double automaticaProducao = 0;
  double automaticaMiudos = 0;
  double automaticaTendal = 0;
};

struct EstadoCheck {
  std::optional<bool> marcado;
  std::optional<bool> visivel;
  std::optional<bool> habilitado;
};

struct SaidaPesoPadrao {
  EstadoCheck CheckBox5;
  EstadoCheck CheckBox2;
  EstadoCheck CheckBox1;
  EstadoCheck cbPesoPadraoVariavel;
};

// The automatic weighing of an origin ("D", "E" production, "M", "I"
// offal, "T" hanging meat); nothing for any other origin.
std::optional<bool> AutomaticaDaOrigem(const QString& origem, double producao, double miudos, double tendal);

SaidaPesoPadrao ConfiguraPesoPadrao(const EntradaPesoPadrao& e);

// The standard weight the operator typed, on leaving the edit: the net weight
// to record and the gross weight shown (without the film with film in use).
struct PesoPadraoDigitado {
  double pesoGravar = 0;
  double pesoBruto = 0;
};
PesoPadraoDigitado PesoPadraoInformado(double valor, double p_tara, double vUtilizaEmbalagemPlastica,
                                      double peso_embalagem_agregado, double taraAgregada);

// The print date proposed for the box while the date is not fixed.
struct EntradaDataImpressao {
  bool reimpressaoOuTendal = false;  // Operacao "RE" or the login origin "T"
  std::optional<rtl::DateTime> dataEtiqueta;   // of the order item
  std::optional<rtl::DateTime> dataProducao;   // of the order item
  std::optional<rtl::DateTime> dataAbate;      // of the order item
  bool dataProducaoDataAbate = false;
  rtl::DateTime diaProducao;  // the production day worked out
};
rtl::DateTime DataImpressaoProposta(const EntradaDataImpressao& e);

// A print date after the server's day is refused.
bool DataImpressaoFutura(rtl::DateTime data, rtl::DateTime servidor);

}  // namespace labelling
