/*
 * Cuts a pre-label code into its parts and decides whether a reading can be confirmed.
 */
#include "labelling/u_preetiqueta.h"

#include "rtl/strings.h"

namespace labelling {

// Product is characters 0 to 8, box number 9 to 18; the alphanumeric id, 11 to 17, overlaps the
// box number.
CodigoPreEtiqueta DecodificaPreEtiqueta(const QString& codigo) {
  return {codigo.mid(0, 9), codigo.mid(9, 10), rtl::Trim(codigo.mid(11, 7))};
}

double NumeroPreEtiqueta(const QString& parte) {
  const QString t = rtl::Trim(parte);
  // Digits only: the ids are whole numbers, never signed or with decimals.
  if (t.isEmpty()) return 0;
  for (QChar c : t)
    if (c < u'0' || c > u'9') return 0;
  bool ok = false;
  const double v = t.toDouble(&ok);
  return ok ? v : 0;
}

bool PreEtiquetaConfirmavel(const QString& numeroCaixa, const QString& produto, const QString& qtdePecas) {
  return !numeroCaixa.isEmpty() && NumeroPreEtiqueta(produto) > 0 && NumeroPreEtiqueta(qtdePecas) > 0;
}

}  // namespace labelling
