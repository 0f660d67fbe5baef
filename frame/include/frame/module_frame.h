#pragma once
// The frame every module carries: start-up, the hand-over of the host's
// database connection, showing an entry screen, and the release before the
// host unloads the library.
#include <QString>
#include <QWidget>
#include <functional>

#include "ui/application.h"

namespace db {
class Handle;
}

namespace frame {

// Start-up of the library, run once when it is loaded. A widget needs the
// host's QApplication: when it exists the shared objects are created here,
// otherwise DBSync creates them. Never throws: a failure leaves nothing
// behind and DBSync raises it to the host by trying again.
void StartUp() noexcept;
// Creates the six shared objects that do not exist yet, in their order.
void CreateSharedObjects();
bool SharedObjectsExist();

// Takes over the host's handle (argument 2); arguments 1 and 3 are not used.
// A DBSync while work of the library runs (a label job) first waits for it,
// serving its calls, so the datasets and the handle never change under a
// running statement. Errors are raised to the host.
void DBSync(void* notUsed1, db::Handle* handle, void* notUsed3);
// Waits for the library's work (AguardaTrabalhos), serves the synchronize
// calls still queued, then closes and destroys the entry screens still
// open, then the shared objects.
void LibExit();

// A part of the library that runs work of its own on the database (the label
// thread) hands in a routine that waits for that work, serving its calls.
// DBSync and LibExit run them (AguardaTrabalhos), so no job uses a database
// object that is being handed over or calls into the library after the host
// unloads it. Usually registered at static initialisation.
void RegistraAguardaTrabalhos(std::function<void()> rotina);
// Runs the registered routines, in order of registration.
void AguardaTrabalhos();

// Shows an entry screen; a modal one is destroyed afterwards (its global
// cleared), also when the clock check refuses it.
void ExibeFormulario(QWidget* tela, bool modal);

// What a screen export does: create the entry screen into its global, then
// show it.
template <class T>
void ExibeTelaEntrada(T*& global, bool modal) {
  if (!SharedObjectsExist()) CreateSharedObjects();
  ui::Application::instance().CreateForm(global);
  ExibeFormulario(global, modal);
}

// The warning shown instead of a modal screen when the clocks disagree.
inline QString textoRelogioDiferente() {
  return QStringLiteral("Data/hora do servidor é muito diferente do computador local.");
}
// server - 0.125 day <= local <= server + 0.125 day, to the millisecond.
bool RelogioAceito(double servidor, double local);

// Active language of the library's dispatcher (1 when the data module does
// not exist).
int IdiomaAtivo();
// Entry screens shown and still alive.
int TelasEntradaAbertas();

// Test hook behind each module's KovarModuleInfo export: applies an optional
// change ("decimal=<char>") to this library's own settings, then describes
// its state as "name=value" lines (application object, handle, language,
// separators, shared objects, entry screens, parameter lines joined by '|').
QString ModuleInfo(const QString& change);

// Test hook behind each module's KovarModuleClock export: the module's own
// test clock (its timers and Now()), moved by the test.
//   "start [ms since the epoch]"  a clock at that moment (default: now)
//   "advance <ms>"                moves it; answers the shots fired
//   "stop"                        back to the real clock
//   "timer <ms>"                  a periodic timer of the module's own
//   "shots"                       how often that timer fired
//   "now"                         the module's Now(), ms since the epoch
// Other answers are "ok" or "error: <why>". LibExit ends the clock.
QString ModuleClock(const QString& command);
void EndModuleClock();

}  // namespace frame
