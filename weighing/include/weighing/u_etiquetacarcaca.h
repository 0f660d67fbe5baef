#pragma once
// The carcass label stuck on each quarter at the slaughter floor:
// "R", the slaughter record id in 13 digits, the side ("1"/"A", "2"/"B")
// and the piece type ("1" hindquarter, "2" P.A., "3" forequarter), and the
// short forms an operator types. The screens run the look-ups; these
// functions only read and write the text.
#include <QString>
#include <optional>

namespace weighing {

constexpr int kTamanhoEtiquetaCarcaca = 16;

// What a typed or scanned entry of the label edit is.
struct EntradaEtiqueta {
  enum class Tipo {
    Vazia,        // nothing to do
    PecaAvulsa,   // "PA": a loose P.A. piece, no carcass label
    NumeroCaixa,  // typed mode, a box number of the company's barcode length
    Etiqueta,     // a carcass label to validate (padded in typed mode)
  };
  Tipo tipo = Tipo::Vazia;
  QString texto;  // trimmed; padded to a full label when typed short
};

// manual: the typed mode (chkManual). qtdDigitosNumeroCaixa: QTD_DIGITOS of
// the NUMERO_CAIXA item of the layout whose key is the typed length; read
// only in typed mode for a text shorter than a label.
EntradaEtiqueta EntradaEtiquetaCarcaca(const QString& texto, bool manual, int qtdDigitosNumeroCaixa);

// Typed mode: the record id without leading zeros, side and piece, with or
// without its "R" (or an "A"), filled up to 16 characters: 12312 becomes
// R000000000012312. A text of 16 characters or more, or an empty one, is
// returned as it is.
QString PreencheEtiquetaDigitada(const QString& texto);

// The first checks at reading, on the trimmed text.
struct FormatoEtiquetaCarcaca {
  bool comecaComR = false;   // first character, upper-cased, is "R"
  bool bandaValida = false;  // character 15 is "1", "2", "A" or "B"
  bool pecaValida = false;   // character 16 is one of pecasAceitas
};
// pecasAceitas: "123" at the quartering screen, "2" at the hook-rack screen.
FormatoEtiquetaCarcaca FormatoEtiqueta(const QString& texto, const QString& pecasAceitas);

// The company's side notation: padrao "N" writes sides as 1/2, "A" as A/B.
// Returns the label with its side rewritten (first 14 characters, the new
// side, the piece type), or the trimmed label unchanged when validar is not
// 1 or the side is already in the company's notation.
QString ReescreveBanda(const QString& texto, int validar, const QString& padrao);

// A side as a number: "A" is 1 and "B" is 2; empty when not a number.
std::optional<int> BandaNumerica(const QString& banda);

// The label's fields as numbers (the re-validation at confirmation). A field
// that is not a number is empty; ids beyond 32 bits are not accepted.
struct EtiquetaCarcaca {
  std::optional<int> IdRegistroAbate;  // characters 2-14
  std::optional<int> Banda;            // character 15
  std::optional<int> TipoPeca;         // character 16
};
EtiquetaCarcaca DecodificaEtiquetaCarcaca(const QString& texto);

// A field of the label as the confirmation converts it: rtl::EConvertError
// for a text that is not a number or one beyond 32 bits.
int NumeroDaEtiqueta(const QString& campo);

// The re-validation's format check: a label of another length, or one that
// neither starts with "R" nor ends with a piece type while the box-number
// layout of its length is not 16 characters long, is invalid.
bool EtiquetaInvalida(const QString& texto, int qtdDigitosNumeroCaixa);

// The read-flag column of KOVAR_PEC.REGISTRO_ABATE that a side and a piece
// name (characters 15 and 16 of the label, or its side and a component's
// piece type): one of A1, A2, A3, B1, B2, B3, chosen from that list, never
// the label's own text in the statement. Any other text (a numeric side
// among them) names none.
std::optional<QString> ColunaEtiquetaLida(const QString& campo);

// 1 "Traseiro", 2 "Ponta de Agulha", anything else "Dianteiro".
QString DescricaoTipoPeca(int tipoPeca);

}  // namespace weighing
