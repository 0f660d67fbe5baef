#pragma once
// Pieces the look-up dialogs share: the condition of a word search on one
// column (the column comes from the dialog's own list, the comparison from its
// fixed list, and the word only ever travels as the bound value), the
// dialog's query and its pop-up menu.
#include <QPointer>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <utility>

class QAction;
class QComboBox;
class QLineEdit;
class QMenu;
class QToolButton;
class QWidget;
class TDataModule_Library;
namespace db {
class Query;
}
namespace ui {
class DBGrid;
class Form;
}  // namespace ui

namespace frame {

enum class CaixaPesquisa { Maiusculas, Minusculas, Identico };

struct CondicaoPesquisa {
  QString texto;  // "<column expression> <comparison> <marker>", for a WHERE line
  QString valor;  // what to bind to the marker's parameter
};

// campo: the column as the server spelled it (db::Query::serverFieldName);
// comparacao: one of
// TF_PesquisaGlobal5::Comparacoes() (rtl::Exception otherwise); parametro:
// the bind parameter's name. The server's UPPER/LOWER fold both sides alike;
// a non-text column is compared as its text where a case function or a
// pattern needs it.
CondicaoPesquisa MontaCondicaoPesquisa(const QString& campo, const QString& comparacao, CaixaPesquisa caixa,
                                       const QString& palavra, const QString& parametro);

// The search dialogs' column list: every field of the open query by the name
// the grid shows, each carrying the name the server spelled, which
// CampoEscolhido gives back for the search condition.
void CarregaCampos(QComboBox* campos, const db::Query& q);
QString CampoEscolhido(const QComboBox* campos);

// The dialog's query on the library's "Data_Base", made on first use and
// again when the data module was made again; the grid follows it.
// rtl::Exception without a data module.
db::Query& QueryDoDialogo(std::unique_ptr<db::Query>& query, QPointer<TDataModule_Library>& dados,
                          ui::DBGrid* grid);

// A search: the query runs again with sql and valor bound to parametro
// (when the statement has it). On an error the former statement, bind and
// row come back, re-opened when the query was open, and the error goes on.
void ReabreOuRestaura(db::Query& q, const QStringList& sql, const QString& parametro, const QString& valor);

// The pop-up menu "&Localizar" (F3), "OK" (Enter), "Cancela" (Esc), run by
// the form's key map: F3 triggers Localizar1 when it is enabled, Enter calls
// enter, Esc triggers Cancela1.
struct MenuPesquisa {
  QMenu* PopupMenu1;
  QAction* Localizar1;
  QAction* OK1;
  QAction* Cancela1;
};
MenuPesquisa MontaMenuPesquisa(ui::Form* form, std::function<void()> enter);

// B_OK, B_Cancela, B_Localiza and the menu's items to the dialog's handlers,
// each called with its own control as the Sender.
struct AcoesPesquisa {
  std::function<void(QObject*)> ok;
  std::function<void(QObject*)> cancela;
  std::function<void(QObject*)> localiza;
};
void LigaAcoesPesquisa(ui::Form* form, QToolButton* ok, QToolButton* cancela, QToolButton* localiza,
                       const MenuPesquisa& menu, const AcoesPesquisa& acoes);

// The dialog's pop-up menu (its PopupMenu1, Localizar1, OK1, Cancela1) with
// the buttons and items wired to its B_OKClick, B_CancelaClick and
// B_LocalizaClick; Enter calls enter.
template <class Dialogo>
void MontaMenuEAcoes(Dialogo* d, std::function<void()> enter) {
  const MenuPesquisa menu = MontaMenuPesquisa(d, std::move(enter));
  d->PopupMenu1 = menu.PopupMenu1;
  d->Localizar1 = menu.Localizar1;
  d->OK1 = menu.OK1;
  d->Cancela1 = menu.Cancela1;
  LigaAcoesPesquisa(d, d->B_OK, d->B_Cancela, d->B_Localiza, menu,
                    {[d](QObject* s) { d->B_OKClick(s); }, [d](QObject* s) { d->B_CancelaClick(s); },
                     [d](QObject* s) { d->B_LocalizaClick(s); }});
}

// On show: the word box, its text selected, when the search panel is up;
// else the grid.
void FocoInicialPesquisa(ui::Form* form, QWidget* painel, QLineEdit* palavra, QWidget* grade);

// Enter in the word box of a visible search panel searches and goes on to
// the grid; elsewhere it confirms (ok is triggered).
void EnterPesquisa(ui::Form* form, QWidget* painel, QLineEdit* palavra, QWidget* grade,
                   const std::function<void()>& localiza, QAction* ok);

}  // namespace frame
