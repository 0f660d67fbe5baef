#pragma once
// A label station recording production boxes, for the tests and benches that
// count and time what a box costs: the plant rows the label screen's box
// confirmation reads (a boning line, a product of an open order, its lot, a
// ZPL box label printing the box's own row, the stations) and the request
// the confirmation hands to the label thread for one box.
#include <QString>

#include "peripherals/u_etiqueta.h"
#include "testsupport/testdb.h"

namespace boxstation {

// Line 21 of company 1, product 3001 of order 410 (item 41), lot 10, box
// label layout 1 and stations ESTACAO01 ... ESTACAOnn (ESTACAO01 = 1).
void SemeiaPlanta(const testsupport::TestDatabase& db, int estacoes = 1);
QString NomeEstacao(int estacao);  // ESTACAO01, ...

// The box's number as the confirmation draws it (the box-number sequence,
// nine digits), on the library's database.
QString SorteiaNumeroCaixa();

// What the confirmation asks of the label thread for a stable weight on the
// scale: validate, record and print one box of one piece with the screen's
// tare (0.5 kg), no screen hooks (nothing to refresh, no panel to wait for).
TEtiqueta PedidoCaixa(const QString& estacao, const QString& porta, double pesoBalanca,
                      const QString& numeroCaixa);

}  // namespace boxstation
