#pragma once
// The standard message box as the frame needs it until the toolkit's message
// dialogs are used here: text, icon and a single OK button, shown modally
// through the toolkit (so tests answer and record it).
#include <QString>

namespace frame {

enum class TipoMensagem { Aviso, Erro };
void MostraMensagem(TipoMensagem tipo, const QString& texto);

}  // namespace frame
