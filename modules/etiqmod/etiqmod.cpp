// Export list and start-up block of etiqmod.
#include "frame/module_exports.h"
#include "labelling/u_impressaoetiquetaslogin.h"

// Argument 1 is not used; argument 2 is the modal flag.
KOVAR_EXPORT void Ex_F_ImpressaoEtiquetasLogin(void* /*notUsed*/, bool modal) {
  frame::ExibeTelaEntrada(F_ImpressaoEtiquetasLogin, modal);
}
