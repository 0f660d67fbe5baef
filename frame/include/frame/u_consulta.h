#pragma once
// A look-up's query of its own on the database given, with its text set and
// its parameters by name, the binding of a typed product code and the
// reading of a current row's column.
#include <QLatin1String>
#include <QString>

#include "db/database.h"
#include "rtl/variant.h"

namespace frame {

struct Consulta {
  db::Query q;
  Consulta(db::Database& banco, const QString& sql) : q(banco) { q.setSQL(sql); }
  db::Param& operator[](const QString& nome) { return q.ParamByName(nome); }
  double numero(const char* coluna) const { return q.FieldByName(QLatin1String(coluna)).AsFloat(); }
  QString texto(const char* coluna) const { return q.FieldByName(QLatin1String(coluna)).AsString(); }
};

// A product code as the statements bind it: a code that is no number names
// no product (a null bind) instead of failing the statement.
inline void BindCodigo(db::Param& p, const QString& codigo) {
  bool ok = false;
  const double numero = codigo.toDouble(&ok);
  if (ok)
    p.setAsFloat(numero);
  else
    p.clear();
}

// A column of a query's current row; Null when the query is closed, empty or
// has no such column.
inline rtl::Variant Campo(const db::Query* q, const QString& nome) {
  if (!q || !q->Active() || q->IsEmpty()) return rtl::Variant::null();
  const int i = q->fieldIndex(nome);
  return i < 0 ? rtl::Variant::null() : q->Fields(i).AsVariant();
}

inline double Numero(const rtl::Variant& v) { return v.isEmpty() ? 0.0 : v.toDouble(); }

}  // namespace frame
