// Export list and start-up block of pesamod.
#include "frame/module_exports.h"
#include "weighing/u_pesagemgancheira.h"
#include "weighing/u_quarteio.h"

// Argument 1 is not used; argument 2 is the modal flag.
KOVAR_EXPORT void Ex_F_Quarteio(void* /*notUsed*/, bool modal) { frame::ExibeTelaEntrada(F_Quarteio, modal); }

KOVAR_EXPORT void Ex_F_PesagemGancheira(void* /*notUsed*/, bool modal) {
  frame::ExibeTelaEntrada(F_PesagemGancheira, modal);
}
