#include "frame/module_frame.h"

#include <QApplication>
#include <QDialog>
#include <QEventLoop>
#include <QPointer>
#include <cmath>
#include <vector>

#include "db/database.h"
#include "frame/datamodule_library.h"
#include "frame/shared_forms.h"
#include "frame/u_commitconfirmado.h"
#include "frame/u_kovar.h"
#include "rtl/datetime.h"
#include "rtl/format.h"
#include "ui/form.h"
#include "ui/messages.h"
#include "ui/synchronize.h"

namespace frame {
namespace {

// Entry screens shown by this library, so LibExit can close those still open.
std::vector<QPointer<QWidget>>& telasEntrada() {
  static std::vector<QPointer<QWidget>> telas;
  return telas;
}

void registraTela(QWidget* tela) {
  auto& telas = telasEntrada();
  std::erase_if(telas, [](const QPointer<QWidget>& t) { return t.isNull(); });
  for (const auto& t : telas)
    if (t == tela) return;
  telas.emplace_back(tela);
}

std::vector<std::function<void()>>& rotinasAguardaTrabalhos() {
  static std::vector<std::function<void()>> rotinas;
  return rotinas;
}

bool temQApplication() { return qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr; }

template <class T>
void destroiCompartilhado(T*& global) {
  T* objeto = global;
  global = nullptr;
  delete objeto;
}

void destroiCompartilhados() {
  destroiCompartilhado(F_PesquisaGlobal);
  destroiCompartilhado(F_PesquisaGlobal2);
  destroiCompartilhado(F_PesquisaGlobal5);
  destroiCompartilhado(F_PesquisaGlobal5Report);
  destroiCompartilhado(F_Erro);
  destroiCompartilhado(DataModule_Library);
}

bool ehCompartilhado(const QObject* o) {
  return o == F_PesquisaGlobal || o == F_PesquisaGlobal2 || o == F_PesquisaGlobal5 ||
         o == F_PesquisaGlobal5Report || o == F_Erro || o == DataModule_Library;
}

void fechaEDestroi(QWidget* tela) {
  if (auto* form = qobject_cast<ui::Form*>(tela))
    form->Close();
  else
    tela->close();
  delete tela;
}

int idiomaDe(const db::Database& banco) {
  std::int64_t idioma = 1;
  if (!rtl::TryStrToInt(banco.paramValue(QStringLiteral("LANGUAGE")), idioma)) idioma = 1;
  return idioma < 1 || idioma > 3 ? 1 : int(idioma);
}

}  // namespace

void CreateSharedObjects() {
  auto& app = ui::Application::instance();
  // No handler of the library waits blind for the database.
  app.setHandlerScope(EsperaDaTela);
  try {
    if (!F_PesquisaGlobal) app.CreateForm(F_PesquisaGlobal);
    if (!F_PesquisaGlobal2) app.CreateForm(F_PesquisaGlobal2);
    if (!F_PesquisaGlobal5) app.CreateForm(F_PesquisaGlobal5);
    if (!F_PesquisaGlobal5Report) app.CreateForm(F_PesquisaGlobal5Report);
    if (!F_Erro) app.CreateForm(F_Erro);
    if (!DataModule_Library) {
      app.CreateForm(DataModule_Library);
      DataModule_Library->DataModuleCreate();
    }
  } catch (...) {
    destroiCompartilhados();
    throw;
  }
}

bool SharedObjectsExist() {
  return F_PesquisaGlobal && F_PesquisaGlobal2 && F_PesquisaGlobal5 && F_PesquisaGlobal5Report && F_Erro &&
         DataModule_Library;
}

void StartUp() noexcept {
  rtl::FormatSettings fs = rtl::formatSettings();
  fs.shortDateFormat = QStringLiteral("dd/mm/yyyy");
  rtl::setFormatSettings(fs);
  // A library loaded before the host's QApplication exists creates its
  // shared objects at DBSync instead.
  if (!temQApplication()) return;
  try {
    CreateSharedObjects();
  } catch (...) {
    // Raised to the host by DBSync, which tries again.
  }
}

void DBSync(void* /*notUsed1*/, db::Handle* handle, void* /*notUsed3*/) {
  if (!SharedObjectsExist()) CreateSharedObjects();
  auto& app = ui::Application::instance();
  // 1. Owner of the library's modal forms.
  app.createHandle();
  // 2. The library's exception handler.
  app.setOnException([](const std::exception_ptr& e) {
    if (F_Erro) F_Erro->Translate(e);
  });
  // No label job may be running while its datasets close and the handle
  // goes away and comes back.
  AguardaTrabalhos();
  db::Database& banco = DataModule_Library->Database1;
  // 3.
  banco.close();
  // 4. Attaching runs no connect handler: role, NLS and company are the host's.
  if (!handle) throw db::EDatabaseError(QStringLiteral("Invalid handle to the function"));
  banco.setHandle(handle);
  // 5. A failure here keeps the former lines and language.
  const QString linhas = LeParametrosSessao();
  // 6.
  banco.setHandle(nullptr);
  banco.setParams(linhas);
  banco.setHandle(handle);
  // The host's session, made again the same way should the connection drop.
  DataModule_Library->GuardaSessao();
  // 7.
  DataModule_Library->siLangDispatcher_Main->setActiveLanguage(idiomaDe(banco));
}

bool RelogioAceito(double servidor, double local) {
  // Compared in whole milliseconds: exactly three hours apart is accepted
  // whatever the rounding of the day fractions.
  const double diferenca = std::llround((local - servidor) * 86400000.0);
  return std::fabs(diferenca) <= 0.125 * 86400000.0;
}

void ExibeFormulario(QWidget* tela, bool modal) {
  if (!tela) return;
  registraTela(tela);
  const rtl::DateTime servidor = DataHoraServidor();
  const rtl::DateTime local = rtl::Now();
  if (!modal) {
    tela->show();
    return;
  }
  QPointer<QWidget> guarda(tela);
  if (RelogioAceito(servidor.days, local.days)) {
    if (auto* form = qobject_cast<ui::Form*>(tela))
      form->ShowModal();
    else if (auto* dialogo = qobject_cast<QDialog*>(tela))
      dialogo->exec();
  } else {
    ui::MessageDlg(textoRelogioDiferente(), ui::MsgType::Warning, ui::mbOK);
  }
  // The global instance is cleared with the screen.
  delete guarda.data();
}

void RegistraAguardaTrabalhos(std::function<void()> rotina) {
  if (rotina) rotinasAguardaTrabalhos().push_back(std::move(rotina));
}

void AguardaTrabalhos() {
  for (const auto& rotina : rotinasAguardaTrabalhos()) ui::Application::instance().runGuarded(rotina);
}

void LibExit() {
  // Work still running (label jobs) ends first, its calls into the screens
  // served meanwhile; then nothing queued for the GUI thread is left.
  AguardaTrabalhos();
  ui::checkSynchronize();
  // The host unloads the library right after: no screen of it may survive,
  // so entry screens still open modelessly are closed and destroyed first.
  auto& telas = telasEntrada();
  for (auto& t : telas)
    if (t) fechaEDestroi(t.data());
  telas.clear();
  auto& app = ui::Application::instance();
  if (QWidget* dono = app.handle()) {
    const auto filhos = dono->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
    for (QWidget* w : filhos) {
      if (ehCompartilhado(w)) continue;
      QPointer<QWidget> p(w);
      if (p && p->parent() == dono) fechaEDestroi(p.data());
    }
  }
  destroiCompartilhados();
  EndModuleClock();
  app.setOnException({});
  app.destroyHandle();
}

int IdiomaAtivo() {
  return DataModule_Library ? DataModule_Library->siLangDispatcher_Main->ActiveLanguage() : 1;
}

int TelasEntradaAbertas() {
  int n = 0;
  for (const auto& t : telasEntrada())
    if (t) ++n;
  return n;
}

QString ModuleInfo(const QString& change) {
  if (change.startsWith(QLatin1String("decimal=")) && change.size() == 9) {
    const QChar d = change.at(8);
    rtl::setSeparators(d, d == u'.' ? u',' : u'.');
  }
  const rtl::FormatSettings fs = rtl::formatSettings();
  auto ptr = [](const void* p) { return QString::number(reinterpret_cast<quintptr>(p), 16); };
  int compartilhados = 0;
  for (const QObject* o :
       {static_cast<const QObject*>(F_PesquisaGlobal), static_cast<const QObject*>(F_PesquisaGlobal2),
        static_cast<const QObject*>(F_PesquisaGlobal5), static_cast<const QObject*>(F_PesquisaGlobal5Report),
        static_cast<const QObject*>(F_Erro), static_cast<const QObject*>(DataModule_Library)})
    if (o) ++compartilhados;
  QStringList linhas;
  linhas << QStringLiteral("application=") + ptr(&ui::Application::instance());
  linhas << QStringLiteral("erro=") + ptr(F_Erro);
  linhas << QStringLiteral("shared=") + QString::number(compartilhados);
  linhas << QStringLiteral("handle=") +
                ptr(DataModule_Library ? DataModule_Library->Database1.handle() : nullptr);
  linhas << QStringLiteral("language=") + QString::number(IdiomaAtivo());
  linhas << QStringLiteral("decimal=") + fs.decimalSeparator;
  linhas << QStringLiteral("shortdate=") + fs.shortDateFormat;
  linhas << QStringLiteral("entryscreens=") + QString::number(TelasEntradaAbertas());
  linhas << QStringLiteral("handler=") + (ui::Application::instance().hasExceptionHandler() ? u'1' : u'0');
  linhas << QStringLiteral("params=") +
                (DataModule_Library ? DataModule_Library->Database1.params().join(u'|') : QString());
  return linhas.join(u'\n') + u'\n';
}

}  // namespace frame
