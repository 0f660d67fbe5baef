/*
 * Opens the weighing screens and the pallet assembly as modal forms and gives the screens' form
 * names. Both entry points use one template that creates the form, runs its creation handler,
 * shows it and deletes it, with the form's global pointer set meanwhile. The active flag is
 * applied between creation and display, and only to the weighing screens.
 */
#include "weighing/u_telapesagem.h"

#include <QPointer>
#include <type_traits>

#include "frame/u_kovar.h"
#include "ui/application.h"
#include "ui/form.h"
#include "weighing/u_pesagemdetalhe.h"
#include "weighing/u_pesagemgancheiramontagempallet.h"

QString NomeTelaPesagem(TelaPesagem tela) {
  switch (tela) {
    case TelaPesagem::Quarteio:
      return QStringLiteral("F_QuarteioDetalhe");
    case TelaPesagem::Gancheira:
      return QStringLiteral("F_PesagemGancheiraDetalhe");
    case TelaPesagem::CorteMenor:
      return QStringLiteral("F_PesagemGancheiraDetalheCorteMenor");
  }
  return QString();
}

namespace {
// The global instance is set before the creation handler runs and cleared
// when the screen goes.
template <class T>
void abreTela(T*& global, QWidget* dono, const bool* ativa) {
  // Turns null if the form is deleted by its own handler or while shown; the checks below then
  // skip it and the final delete does nothing.
  QPointer<T> form = new T(dono);
  global = form.data();
  ui::Application::instance().runGuarded([&form] {
    if (form) form->FormCreate();
  });
  if (form) {
    if constexpr (std::is_base_of_v<TF_PesagemDetalhe, T>) {
      if (ativa) {
        HabilitaControles(form, *ativa);
        // A screen without an active order is read only, but it can be left.
        form->btnUltimaEtiqueta->setEnabled(*ativa);
        form->B_Sair->setEnabled(true);
      }
    }
    form->ShowModal();
  }
  delete form.data();
  global = nullptr;
}
}  // namespace

void AbreTelaPesagem(TelaPesagem tela, QWidget* dono, bool ativa) {
  switch (tela) {
    case TelaPesagem::Quarteio:
      abreTela(F_QuarteioDetalhe, dono, &ativa);
      return;
    case TelaPesagem::Gancheira:
      abreTela(F_PesagemGancheiraDetalhe, dono, &ativa);
      return;
    case TelaPesagem::CorteMenor:
      abreTela(F_PesagemGancheiraDetalheCorteMenor, dono, &ativa);
      return;
  }
}

// The null flag leaves the form's controls as created.
void AbreMontagemPallet(QWidget* dono) { abreTela(F_PesagemGancheiraMontagemPallet, dono, nullptr); }
