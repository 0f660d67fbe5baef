/*
 * Computes the box number, piece type, expiry date and texts that go with saving a weighing, from
 * the arguments alone.
 */
#include "weighing/u_gravacaopesagem.h"

#include "rtl/datetime.h"
#include "rtl/format.h"
#include "rtl/strings.h"

namespace weighing {

// With no format, 123 and factory "7" give 00000123, or 00000123007 when the company suffix is on.
QString NumeroCaixaPesagem(double n, const QString& formato, bool imprimeEmpresa,
                           const QString& codigoFabrica) {
  QString numero = rtl::FormatFloat(formato.isEmpty() ? QStringLiteral("00000000") : formato, n);
  if (imprimeEmpresa) numero += rtl::FormatFloat(QStringLiteral("000"), rtl::StrToFloat(codigoFabrica));
  return numero;
}

// 9 is stored as 2; anything outside 1 to 3 and 9 is stored as null.
rtl::Variant TipoPecaGravado(int tipoPeca) {
  if (tipoPeca >= 1 && tipoPeca <= 3) return rtl::Variant(tipoPeca);
  if (tipoPeca == 9) return rtl::Variant(2);
  return rtl::Variant::null();
}

rtl::DateTime DataValidadeCaixa(const rtl::Variant& dataAbate, rtl::DateTime dataMovimento,
                                int diasValidade) {
  rtl::DateTime base = dataAbate.isEmpty() ? dataMovimento : dataAbate.toDateTime();
  if (diasValidade >= 1) base = rtl::IncDay(base, diasValidade);
  // Cutting after the addition drops the time of day: 45000.75 plus 30 days gives 45030.
  return rtl::DateTime{rtl::Trunc(base.days)};
}

bool QuarteioGravaCaixa(const QString& formaMovimentacao) {
  return !formaMovimentacao.isEmpty() && formaMovimentacao != QLatin1String("S");
}

// A side other than 1 prints as B, and an unknown piece type adds no piece text.
QString TextoPesagemGravada(const QString& numeroEtiqueta, int banda, int tipoPeca, double pesoLido) {
  QString peca;
  switch (tipoPeca) {
    case 1:
      peca = QStringLiteral(" - Traseiro");
      break;
    case 2:
      peca = QStringLiteral(" - PA");
      break;
    case 3:
      peca = QStringLiteral(" - Dianteiro");
      break;
    case 9:
      peca = QStringLiteral(" - Traseiro Capote");
      break;
    default:
      break;
  }
  return QStringLiteral("Etiqueta : ") + numeroEtiqueta +
         (banda == 1 ? QStringLiteral(". Banda: A") : QStringLiteral(". Banda: B")) + peca +
         QStringLiteral(". Peso Liquido: ") + rtl::FormatFloat(QStringLiteral("0.00"), pesoLido) +
         QStringLiteral(", Gravada com Sucesso");
}

QString NumeroEtiquetaMensagem(const QString& numeroEtiqueta, const QString& textoManual) {
  const QString manual = rtl::Trim(textoManual);
  // The comparison uses the trimmed text, but the typed text goes back as it was entered.
  if (numeroEtiqueta != manual && manual.startsWith(QLatin1Char('R'))) return textoManual;
  return numeroEtiqueta;
}

}  // namespace weighing
