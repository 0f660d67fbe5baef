#pragma once
// TF_PesquisaGlobal: the older look-up dialog. The caller prepares the
// dialog's query (its SQL may use the parameter WordSearch), sets ResultField
// and WordSearch, then calls Open:
//
//   F_PesquisaGlobal->Query()->setSQL("SELECT ... WHERE UPPER(NOME) LIKE :WordSearch");
//   F_PesquisaGlobal->ResultField = 1;
//   F_PesquisaGlobal->WordSearch = true;
//   rtl::Variant v = F_PesquisaGlobal->Open();      // Null on cancel
//   rtl::Variant nome = F_PesquisaGlobal->GetResults(2);
//
// The typed word only ever travels as the bound value of WordSearch.
// OrdenaGridPorColuna is the title-click sort of any grid over a query.
#include <QPointer>
#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

#include "frame/c_form5.h"
#include "rtl/variant.h"
#include "ui/dbgrid.h"
#include "ui/form.h"
#include "ui/toolbar.h"

class QComboBox;
class QLineEdit;
class TDataModule_Library;

class TF_PesquisaGlobal : public ui::Form {
  Q_OBJECT
 public:
  explicit TF_PesquisaGlobal(QWidget* owner = nullptr);
  ~TF_PesquisaGlobal() override;

  // The dialog's query on "Data_Base", made on first use (and again when the
  // data module was made again). rtl::Exception without a data module.
  db::Query* Query();

  int ResultField = 1;      // 1-based
  bool WordSearch = false;  // shows the search panel

  // Opens the prepared query and shows the dialog: the ResultField-th column
  // of the chosen row, Null on cancel. Errors of the caller's SQL reach the
  // caller; the dialog is not shown then.
  rtl::Variant Open();
  // A column (1-based) of the row chosen by the last Open; Null after a cancel.
  rtl::Variant GetResults(int index) const;

  // The search modes of ComboBox1, in order.
  static const QStringList& Modos();
  // The value bound to WordSearch: the word trimmed and upper-cased, with the
  // mode's wildcards.
  static QString ValorWordSearch(int modo, const QString& palavra);

  QFrame* Panel_ToolBar;
  ui::ToolBar* ToolBar1;
  QToolButton* B_OK;
  QToolButton* B_Cancela;
  QToolButton* B_Localiza;
  QFrame* Panel1;
  QLineEdit* Word_Search;
  QComboBox* ComboBox1;
  ui::DBGrid* DBGrid1;
  QMenu* PopupMenu1;
  QAction* Localizar1;
  QAction* OK1;
  QAction* Cancela1;

  virtual void B_OKClick(QObject* Sender);
  virtual void B_CancelaClick(QObject* Sender);
  // Re-opens the query with the word; on a database error the previous rows stay.
  virtual void B_LocalizaClick(QObject* Sender);
  virtual void DBGrid1TitleClick(int Column);

 protected:
  void FormShow() override;
  void contextMenuEvent(QContextMenuEvent* e) override;

 private:
  void teclaEnter();
  BarraFerramentas5 barra_;
  std::unique_ptr<db::Query> query_;
  QPointer<TDataModule_Library> dados_;
  std::vector<rtl::Variant> resultados_;
};

// The three parts of a statement, split at its first top-level WHERE and its
// first top-level ORDER BY (never inside parentheses, quotes or comments).
struct PartesSql {
  QString cabeca;    // up to the WHERE (or the ORDER BY)
  QString condicao;  // after WHERE, up to the ORDER BY
  QString ordem;     // after ORDER BY
  bool temWhere = false;
  bool temOrdem = false;
};
PartesSql SeparaSql(const QString& sql);
// The statement sorted by the column (a server name, unquoted): ascending,
// or descending when it is ascending by that column already.
QString OrdenaSqlPorColuna(const QString& sql, const QString& coluna);
// Title-click sort of a grid over a query: a second click on a title reverses
// the order. A refused statement shows "Erro no filtro!", re-opens the
// former one and ends the action with the silent abort.
void OrdenaGridPorColuna(ui::DBGrid* grid, int Column);

extern TF_PesquisaGlobal* F_PesquisaGlobal;
