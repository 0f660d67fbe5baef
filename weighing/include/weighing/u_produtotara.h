#pragma once
// The product decisions of the weighing screens that need neither a widget
// nor the database: the tare a product puts on the scale, the arming
// threshold from its gross weight, the product piece types a carcass piece
// may become, and what a scanned code is.
#include <QString>

namespace weighing {

// What the tare query and the product row returned, and the company's
// trolley and hook tares.
struct DadosTaraProduto {
  double tara_total = 0;            // packed gross weight of nothing: the packaging
  double peso_embalagem = 0;        // the box
  double embalagem_individual = 0;  // per piece
  double embalagem_coletiva = 0;    // per box
  QString TIPO_CLASSIFICACAO;
  int UTILIZA_GANCHEIRA = 0;
  double TARA_CARRETILHA = 0;  // the product's own; 0 or less: the company's
  double TARA_GANCHEIRA = 0;
  double tara_carretilha = 0;  // the company's parameters
  double tara_gancheira = 0;
};

struct TaraProduto {
  // The packaging tare is below zero: the product's packaging is wrong and
  // nothing below was computed.
  bool negativa = false;
  double valor_tara = 0;
  double tara_produto = 0;
  double tara_caixa = 0;
  double tara_embalagem = 0;
  double p_pesoCarretilha = 0;
  double p_pesoGancheira = 0;
  double edtTara = 0;  // what the tare field shows
};

inline const QString kTaraNegativa = QStringLiteral(
    "ATENÇÃO! Valor da tara do produto não pode ser menor que zero! Verifique no cadastro do produto as "
    "embalagens cadastradas, embalagem individual e coletiva");

// Trolley and hook tares count only for a product hung on a trolley ('CCO');
// the hook's only when it also hangs on a hook rack.
TaraProduto ComporTaraProduto(const DadosTaraProduto& d);

// The arming threshold: limite percent of the product's gross weight.
double PesoMinimoPorPercentual(double limite_peso_minimo_quarteio, double peso_bruto);

// The product piece types (TIPO_PECA) allowed for a carcass piece type, as
// a list "1, 4, 6"; empty for a type without a list.
QString TiposPecaPermitidos(int tipoPeca);
// The same list as the condition of a statement on column: a type without
// a list allows no product (an empty IN () would not even run).
QString CondicaoTiposPeca(const QString& coluna, int tipoPeca);
// The carcass piece type of a label (its 16th character); 0 when the label
// is shorter or the character is not a digit.
int TipoPecaDaEtiqueta(const QString& etiqueta);

// A code read by the barcode reader at Q or G.
struct CodigoLido {
  enum class Tipo { Nada, Produto, Etiqueta };
  Tipo tipo = Tipo::Nada;
  QString texto;  // Produto: the product code; Etiqueta: the trimmed label
};
// "P" and a character other than "A" then ten digits: a product, its code
// the ten digits as a number (leading zeros dropped; rtl::EConvertError when
// they are not one). Anything else, "PA" loose-piece labels too, is a carcass
// label.
CodigoLido ClassificaCodigoLido(const QString& codBarra);

}  // namespace weighing
