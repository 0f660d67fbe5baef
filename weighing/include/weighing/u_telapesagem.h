#pragma once
// The weighing screens the entry screens open: quartering (Q), hook racks on
// a Tendal line (G) and the boning line (C). One routine creates the screen
// into its global instance, enables or disables its controls by the active
// order flag, shows it modally and frees it (clearing the global), so the
// entry screens never name the screens themselves.
#include <QString>

class QWidget;

enum class TelaPesagem { Quarteio, Gancheira, CorteMenor };

// The form name of the screen ("F_QuarteioDetalhe", ...).
QString NomeTelaPesagem(TelaPesagem tela);

// dono: the entry screen. ativa: an active order was found; without one the
// screen opens read-only.
void AbreTelaPesagem(TelaPesagem tela, QWidget* dono, bool ativa);

// The rack-to-pallet assembly of the hook-rack entry screen
// ("F_PesagemGancheiraMontagemPallet"): created, shown modally, freed.
void AbreMontagemPallet(QWidget* dono);
