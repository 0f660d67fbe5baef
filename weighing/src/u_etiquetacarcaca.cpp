/*
 * Classifies the text read or typed for a carcass label, checks it and cuts it into numbers. The
 * functions share one fixed layout, counted from 1: a leading letter, the record id in 2 to 14,
 * the side in 15 and the piece type in 16. The cuts need text already padded to that layout, which
 * EntradaEtiquetaCarcaca takes care of for short typed labels. Nothing is kept between calls.
 */
#include "weighing/u_etiquetacarcaca.h"

#include <array>
#include <cstdint>

#include "peripherals/u_codigobarras.h"
#include "rtl/exceptions.h"
#include "rtl/format.h"

namespace weighing {

namespace {

QString Copy(const QString& s, int index, int count) { return peripherals::CortaCampo(s, index, count); }

// Parses in 64 bits and checks the range before the cast, so 2147483648 gives no value instead of
// a wrapped one.
std::optional<int> Inteiro(const QString& texto) {
  std::int64_t valor = 0;
  if (!rtl::TryStrToInt(texto, valor) || valor < INT32_MIN || valor > INT32_MAX) return std::nullopt;
  return static_cast<int>(valor);
}

}  // namespace

QString PreencheEtiquetaDigitada(const QString& texto) {
  const qsizetype tamanho = texto.size();
  if (tamanho == 0 || tamanho >= kTamanhoEtiquetaCarcaca) return texto;
  // For a label length of N, "R12" becomes R, N-3 zeros and 12; "12" becomes R, again N-3 zeros,
  // and 12.
  const qsizetype qtd_dig = kTamanhoEtiquetaCarcaca - tamanho;
  const QChar primeiro = texto.at(0);
  // A lower-case "r" is the label's "R" as the reading accepts it; padded
  // behind it, it would land inside the record id.
  if (primeiro.toUpper() == u'R' || primeiro == u'A') return primeiro + QString(qtd_dig, u'0') + texto.mid(1);
  return u'R' + QString(qtd_dig - 1, u'0') + texto;
}

EntradaEtiqueta EntradaEtiquetaCarcaca(const QString& texto, bool manual, int qtdDigitosNumeroCaixa) {
  EntradaEtiqueta r;
  r.texto = texto.trimmed();
  if (r.texto.isEmpty()) return r;
  if (r.texto == u"PA") {
    r.tipo = EntradaEtiqueta::Tipo::PecaAvulsa;
    return r;
  }
  if (manual && r.texto.size() < kTamanhoEtiquetaCarcaca) {
    // Length alone marks a box number: with 8 digits configured, 8 typed characters are not
    // padded. The test must precede the padding, which changes the length.
    if (qtdDigitosNumeroCaixa == r.texto.size()) {
      r.tipo = EntradaEtiqueta::Tipo::NumeroCaixa;
      return r;
    }
    r.texto = PreencheEtiquetaDigitada(r.texto);
  }
  r.tipo = EntradaEtiqueta::Tipo::Etiqueta;
  return r;
}

FormatoEtiquetaCarcaca FormatoEtiqueta(const QString& texto, const QString& pecasAceitas) {
  const QString t = texto.trimmed();
  FormatoEtiquetaCarcaca f;
  f.comecaComR = Copy(t, 1, 1).trimmed().toUpper() == u"R";
  const QString banda = Copy(t, 15, 1);
  f.bandaValida = banda == u"1" || banda == u"2" || banda == u"A" || banda == u"B";
  const QString peca = Copy(t, 16, 1);
  // contains() is true for an empty string, so a label with no 16th character needs the explicit
  // test.
  f.pecaValida = !peca.isEmpty() && pecasAceitas.contains(peca);
  return f;
}

QString ReescreveBanda(const QString& texto, int validar, const QString& padrao) {
  const QString t = texto.trimmed();
  if (validar != 1) return t;
  const QString banda = Copy(t, 15, 1);
  QString nova;
  if (padrao == u"N" && banda == u"A")
    nova = QStringLiteral("1");
  else if (padrao == u"N" && banda == u"B")
    nova = QStringLiteral("2");
  else if (padrao == u"A" && banda == u"1")
    nova = QStringLiteral("A");
  else if (padrao == u"A" && banda == u"2")
    nova = QStringLiteral("B");
  else
    return t;
  // Anything behind position 16 is dropped here.
  return Copy(t, 1, 14) + nova + Copy(t, 16, 1);
}

std::optional<int> BandaNumerica(const QString& banda) {
  QString t = banda;
  t.replace(u'A', u'1').replace(u'B', u'2');
  return Inteiro(t);
}

// "R0000000001234B3" gives 1234, 2 and 3; a field that does not parse stays empty without
// affecting the others.
EtiquetaCarcaca DecodificaEtiquetaCarcaca(const QString& texto) {
  EtiquetaCarcaca e;
  e.IdRegistroAbate = Inteiro(Copy(texto, 2, 13));
  e.Banda = BandaNumerica(Copy(texto, 15, 1));
  e.TipoPeca = Inteiro(Copy(texto, 16, 1));
  return e;
}

int NumeroDaEtiqueta(const QString& campo) {
  const std::optional<int> n = Inteiro(campo);
  if (!n) throw rtl::EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(campo));
  return *n;
}

bool EtiquetaInvalida(const QString& texto, int qtdDigitosNumeroCaixa) {
  if (texto.size() != kTamanhoEtiquetaCarcaca) return true;
  const QString ultimo = texto.right(1);
  const bool terminaComPeca = ultimo == u"1" || ultimo == u"2" || ultimo == u"3";
  // With the right length, one of three things is enough to accept: a leading R, a final 1 to 3,
  // or box numbers as long as a label.
  return texto.left(1) != u"R" && !terminaComPeca && qtdDigitosNumeroCaixa != kTamanhoEtiquetaCarcaca;
}

std::optional<QString> ColunaEtiquetaLida(const QString& campo) {
  static const std::array<QString, 6> colunas = {
      QStringLiteral("A1"), QStringLiteral("A2"), QStringLiteral("A3"),
      QStringLiteral("B1"), QStringLiteral("B2"), QStringLiteral("B3"),
  };
  for (const QString& c : colunas)
    if (c == campo) return c;
  return std::nullopt;
}

QString DescricaoTipoPeca(int tipoPeca) {
  switch (tipoPeca) {
    case 1:
      return QStringLiteral("Traseiro");
    case 2:
      return QStringLiteral("Ponta de Agulha");
    default:
      return QStringLiteral("Dianteiro");
  }
}

}  // namespace weighing
