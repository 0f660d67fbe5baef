#include "weighing/u_telapesagem.h"

#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

#include "frame/u_kovar.h"
#include "ui/application.h"
#include "ui/form.h"
#include "weighing/u_pesagemdetalhe.h"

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
// Until the screens exist a stand-in of the same form name takes their
// place, with the same life: created, shown modally, freed.
void abreSubstituta(const QString& nome, const QString& titulo, QWidget* dono, const bool* ativa) {
  QPointer<ui::Form> form = new ui::Form(dono);
  form->setObjectName(nome);
  form->setWindowTitle(titulo);
  auto* corpo = new QVBoxLayout(form);
  auto* aviso = new QLabel(form);
  aviso->setObjectName(QStringLiteral("lblMensagem"));
  aviso->setTextFormat(Qt::PlainText);
  corpo->addWidget(aviso);
  if (ativa) HabilitaControles(form, *ativa);
  form->ShowModal();
  delete form.data();
}
}  // namespace

namespace {
// The global instance is set before the creation handler runs and cleared
// when the screen goes.
template <class T>
void abreTela(T*& global, QWidget* dono, bool ativa) {
  QPointer<T> form = new T(dono);
  global = form.data();
  ui::Application::instance().runGuarded([&form] {
    if (form) form->FormCreate();
  });
  if (form) {
    HabilitaControles(form, ativa);
    form->ShowModal();
  }
  delete form.data();
  global = nullptr;
}
}  // namespace

void AbreTelaPesagem(TelaPesagem tela, QWidget* dono, bool ativa) {
  switch (tela) {
    case TelaPesagem::Quarteio:
      abreTela(F_QuarteioDetalhe, dono, ativa);
      return;
    case TelaPesagem::Gancheira:
      abreTela(F_PesagemGancheiraDetalhe, dono, ativa);
      return;
    case TelaPesagem::CorteMenor:
      abreTela(F_PesagemGancheiraDetalheCorteMenor, dono, ativa);
      return;
  }
}

void AbreMontagemPallet(QWidget* dono) {
  abreSubstituta(QStringLiteral("F_PesagemGancheiraMontagemPallet"), QStringLiteral("Montagem Pallet"), dono,
                 nullptr);
}
