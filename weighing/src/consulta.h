#pragma once
// The weighing screens' look-ups use the frame's query helpers.
#include "frame/u_consulta.h"

namespace weighing {

using frame::BindCodigo;
using frame::Campo;
using frame::Consulta;
using frame::Numero;

}  // namespace weighing
