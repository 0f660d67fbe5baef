#pragma once
// The weighing screens' look-ups use the frame's query helpers.
#include <memory>

#include "frame/u_consulta.h"

namespace weighing {

using frame::BindCodigo;
using frame::Campo;
using frame::Consulta;
using frame::Numero;

// A look-up not yet opened, its one key bound as a number: to read ahead in
// a piece's read scope and then open kept.
inline std::unique_ptr<db::Query> ConsultaPorChave(db::Database& banco, const QString& sql,
                                                   const QString& chave, double valor) {
  auto q = std::make_unique<db::Query>(banco);
  q->setSQL(sql);
  q->ParamByName(chave).setAsFloat(valor);
  return q;
}

}  // namespace weighing
