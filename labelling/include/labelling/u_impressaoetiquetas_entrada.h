#pragma once
// The product entry of the label screen as functions of what was typed or
// scanned and of what the screen's queries returned: the portioned-product
// barcode, the production-order label, the internal label and its key
// capture, the piece default, the weight window and the production day. No
// widget, no database: the screen feeds them and applies the result.
#include <QChar>
#include <QString>

#include "rtl/variant.h"

// The decoded portioned-product barcode (weights in kg).
struct TEtiquetaPorcionado {
  int codigoProduto = 0;
  double pesoBruto = 0.0;
  double pesoLiquido = 0.0;
  int quantidadePeca = 0;
  rtl::DateTime dataProducao;
};

namespace labelling {

inline const QString kPorcionadoInvalido = QStringLiteral("Código de Barras de Porcionados inválido!");
inline constexpr int kTamanhoPorcionado = 32;
inline constexpr int kTamanhoEtiquetaInterna = 22;

// An entry that starts with an upper-case "F" is a portioned-product barcode.
bool EhCodigoPorcionado(const QString& entrada);
// Whether the code is long enough to decode (shorter ones are refused).
bool PorcionadoCompleto(const QString& codigo);
// Positions 2-9 product, 10-15 gross g, 16-21 net g, 22-24 pieces, 25-32
// ddmmyyyy; anything after 32 is ignored. The code must be complete. A field
// that is not a number or an impossible date throws rtl::EConvertError.
TEtiquetaPorcionado DecodificaPorcionado(const QString& codigo);

// The production-order label: "OP" + 9-digit order id + the origin item's
// product code, or a bare order id. The id throws rtl::EConvertError when it
// is not a number.
struct EtiquetaOrdem {
  double idTabelaPcp = 0.0;
  QString tipo;           // the first two characters
  QString codigoProduto;  // characters 12 to the end ("OP" labels)
  bool op = false;
};
EtiquetaOrdem DecodificaEtiquetaOrdem(const QString& entrada);

// The product number of a 22-digit internal label (characters 11-18);
// rtl::EConvertError when they are not a number.
double ProdutoDaEtiquetaInterna(const QString& codigo);

// One key press in the product edit while no GTIN is being read: "=" starts
// a QR capture when no label is being collected, "&" ends it, digits are
// collected while a capture runs or when the entry did not come by QR.
void CapturaTeclaEtiquetaInterna(QChar tecla, QString& codigo, bool& lerQRCODE, bool& utilizaQRCODE);

// The product description's font size by its length.
int TamanhoFonteDescricao(const QString& descricao);

// The piece default of a found product (the edit's value and whether the
// operator may change it).
struct PecasProduto {
  double pecas = 0.0;
  bool editavel = false;
};
struct RegraPecas {
  bool tendal = false;             // the login origin is "T"
  bool reimpressao = false;        // Operacao "RE"
  double informarQtdePecas = 0.0;  // the line's INFORMAR_QTDE_PECAS
  double exigeEtiquetaInterna = 0.0;
  bool porcionado = false;
  int pecasPorcionado = 0;
  double loteAbateEtiqueta = 0.0;
  bool painelLoteAbate = false;  // pnlLoteAbate visible
  double quantidadeEmbalagem = 0.0;
  double qtdMinimaPecas = 0.0;
  double qtdMaximaPecas = 0.0;
};
PecasProduto PecasDoProduto(const RegraPecas& r);

// The weight window of a box; tendal: the login origin is "T".
struct JanelaPeso {
  double minimo = 0.0;
  double maximo = 0.0;
};
JanelaPeso JanelaPesoProduto(bool tendal, double pesoBruto, double limiteMinimoPeso, double limiteMaximoPeso);

// The production day of the order search: the server's date, the day before
// while the server time ("HH24:MI") sorts before a set day-start hour.
rtl::DateTime DiaProducao(rtl::DateTime servidor, const QString& horaTransacao, const QString& horaInicioDia);

// An order item is finished when its planned quantity is reached.
bool ItemConcluido(double planejado, double produzido);

}  // namespace labelling
