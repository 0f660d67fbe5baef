#pragma once
// What the validation and recording files of a label share.
#include <QString>
#include <memory>

#include "db/database.h"
#include "rtl/variant.h"

struct TEtiqueta;

namespace validacaoetiqueta {

inline const QString kTag = QStringLiteral("/*PRG #8214*/");

// The job's database; EDatabaseError when it is not there.
db::Database& banco(const QString& nome);
// The running exception's text, as the operator reads it.
QString erroAtual();
// A Variant bound as a number; Unassigned, Null and empty text as NULL.
void numeroOuNulo(db::Param& p, const rtl::Variant& v);
// A number bound as NULL when it is 0.
void numeroNuloSeZero(db::Param& p, double v);
// A Variant bound as a date; empty or unreadable as NULL.
void dataOuNulo(db::Param& p, const rtl::Variant& v);
// The quota check of a generic order item: true when the item is open
// ('A') and what its boxes hold plus the extra passes the quota.
bool ultrapassaCota(db::Database& b, const TEtiqueta& e, double pesoExtra, double quantidadeExtra);
// The same in two steps: the item's query, then the check (opening it).
std::unique_ptr<db::Query> consultaCota(db::Database& b, const TEtiqueta& e);
bool ultrapassaCota(db::Query& q, const TEtiqueta& e, double pesoExtra, double quantidadeExtra);
// The next box id (LOTE_ENTRADA's sequence), not yet drawn.
std::unique_ptr<db::Query> consultaIdLoteEntrada(db::Database& b);
// Closes the order item (situacao 'C').
void fechaItem(db::Database& b, const TEtiqueta& e);
// What refuses a box whatever the checks the request asks for: no product,
// or (when the weight is checked) no weight; the refusal's text and font
// size, or an empty text when the box has both.
struct RecusaDaCaixa {
  QString texto;
  int fonte = 0;
};
RecusaDaCaixa semProduto(const TEtiqueta& e);
RecusaDaCaixa semPeso(const TEtiqueta& e);
// The item's quota rule applies to this request (generic order, checks of
// the order run, not a return label).
bool cotaSeAplica(const TEtiqueta& e);

}  // namespace validacaoetiqueta
