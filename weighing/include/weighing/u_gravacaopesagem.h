#pragma once
// The record of a confirmed piece, the parts that need neither a widget nor
// the database: the stock box number, the piece type and expiry the rows
// carry, whether a quartering piece gets a stock box, and the success text.
#include <QString>

#include "rtl/variant.h"

namespace weighing {

// The box number from the sequence value n: with a format, n in that format
// and, when imprimeEmpresa, the factory code as a number in three digits;
// without one, eight digits and the factory code likewise. An empty or non
// numeric factory code is an error (rtl::EConvertError) only when it is used.
QString NumeroCaixaPesagem(double n, const QString& formato, bool imprimeEmpresa,
                           const QString& codigoFabrica);

// The stored piece type: 1, 2 and 3 as they are, a loose P.A. piece (9) as
// 2, anything else Null.
rtl::Variant TipoPecaGravado(int tipoPeca);

// The box's expiry: the slaughter date when there is one, else the working
// date, plus diasValidade days when 1 or more, truncated to the day.
rtl::DateTime DataValidadeCaixa(const rtl::Variant& dataAbate, rtl::DateTime dataMovimento, int diasValidade);

// Whether a quartering piece of a product with this FORMA_MOVIMENTACAO gets
// a stock box: only a value other than "S" (an empty one gets none).
bool QuarteioGravaCaixa(const QString& formaMovimentacao);

// "Etiqueta : <numero>. Banda: A|B - <peça>. Peso Liquido: <peso>, Gravada com Sucesso".
QString TextoPesagemGravada(const QString& numeroEtiqueta, int banda, int tipoPeca, double pesoLido);

// The box number the success text shows: the typed label when it differs
// from the box number and begins with "R".
QString NumeroEtiquetaMensagem(const QString& numeroEtiqueta, const QString& textoManual);

}  // namespace weighing
