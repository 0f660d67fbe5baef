#pragma once
// The pre-label of an automated packing line as read or typed: positions
// 1-9 the product code, 10-19 the pre-label id; on lines with alphanumeric
// ids, positions 12-18 (trimmed) are also the key the packing system may
// have written instead. No widget, no database.
#include <QString>

namespace labelling {

struct CodigoPreEtiqueta {
  QString produto;      // positions 1-9, as read
  QString numeroCaixa;  // positions 10-19, as read (the pre-label id)
  QString idAlfa;       // positions 12-18, trimmed
};
CodigoPreEtiqueta DecodificaPreEtiqueta(const QString& codigo);

// A part of the code as a number; 0 when it is not one (empty included).
double NumeroPreEtiqueta(const QString& parte);

// The pre-label dialog's confirm button: a pre-label id read, a product
// above 0 and a piece count above 0 (text that is no number counts 0).
bool PreEtiquetaConfirmavel(const QString& numeroCaixa, const QString& produto, const QString& qtdePecas);

}  // namespace labelling
