#pragma once
// TF_PesquisaGlobal5: the shared look-up dialog. The caller hands it a
// SELECT; the operator narrows the rows by a word for a chosen column and
// comparison, sorts by a title click and confirms one row, whose ResultField-th
// column is returned (Null on cancel).
//
//   rtl::Variant v = F_PesquisaGlobal5->Open(sql, 1, 2, 3, pgWordSearch, QString());
//   if (v.isNull()) ...
//
// The word always travels as the bind parameter PALAVRA_PESQUISA; the column
// comes only from ComboBox1 and the comparison only from ComboBox2.
#include <QPointer>
#include <QString>
#include <QStringList>
#include <memory>

#include "frame/c_form5.h"
#include "rtl/variant.h"
#include "ui/dbgrid.h"
#include "ui/form.h"
#include "ui/toolbar.h"

class QComboBox;
class QLineEdit;
class QRadioButton;
class TDataModule_Library;

enum pgStyle { pgSingle = 0, pgWordSearch = 1 };

class TF_PesquisaGlobal5 : public ui::Form {
  Q_OBJECT
 public:
  explicit TF_PesquisaGlobal5(QWidget* owner = nullptr);
  ~TF_PesquisaGlobal5() override;

  // Positions are 1-based: ResultField and DefaultField in the query's column
  // list (ROWID counted), DefaultOperator in Comparacoes(). Errors of the
  // caller's SQL reach the caller; the dialog is not shown then.
  rtl::Variant Open(const QString& SQL, int ResultField, int DefaultField, int DefaultOperator, pgStyle Style,
                    const QString& OrderField);

  // The comparisons of ComboBox2, in order.
  static const QStringList& Comparacoes();
  // The comparison text of the WHERE line: valor is the expression that stands
  // for the word in the statement (its bind marker), never the word itself.
  // LIKE has no escape character, as on the ERP's server. rtl::Exception for
  // a comparison that is not one of Comparacoes().
  static QString Predicado(const QString& operador, const QString& valor);
  // The value bound for the word: trimmed, with the wildcards of the comparison.
  static QString ValorPredicado(const QString& operador, const QString& palavra);
  static QString nomeParametro() { return QStringLiteral("PALAVRA_PESQUISA"); }

  db::Query* Query() const { return query_.get(); }  // made on the first Open

  QFrame* Panel_ToolBar;
  ui::ToolBar* ToolBar1;
  QToolButton* B_OK;
  QToolButton* B_Cancela;
  QToolButton* B_Localiza;
  QFrame* Panel1;
  QLineEdit* Word_Search;
  QComboBox* ComboBox1;
  QComboBox* ComboBox2;
  QRadioButton* RadioMaiuscula;
  QRadioButton* RadioMinuscula;
  QRadioButton* RadioIdentico;
  ui::DBGrid* DBGrid1;
  QMenu* PopupMenu1;
  QAction* Localizar1;
  QAction* OK1;
  QAction* Cancela1;

  virtual void B_OKClick(QObject* Sender);
  virtual void B_CancelaClick(QObject* Sender);
  // The search: the previous condition is replaced by the chosen one; one
  // row found confirms it at once. On a database error the previous rows stay.
  virtual void B_LocalizaClick(QObject* Sender);
  virtual void DBGrid1TitleClick(int Column);
  virtual void DBGrid1DblClick(QObject* Sender);

 protected:
  // Whether the grid shows a column named ROWID (any case). It stays out of
  // ComboBox1 either way. Fixed for the dialog's life: the grid never shows a
  // field once hidden.
  enum class ColunaRowId { Oculta, Mostrada };
  TF_PesquisaGlobal5(QWidget* owner, ColunaRowId rowId);

  // After a search found achados rows: one row confirms at once, more go back
  // to the first. The dialogs built on this one change it here.
  virtual void PesquisaConcluida(int achados);
  void FormShow() override;
  void contextMenuEvent(QContextMenuEvent* e) override;

 private:
  void teclaEnter();
  db::Query& query();
  BarraFerramentas5 barra_;
  std::unique_ptr<db::Query> query_;
  QPointer<TDataModule_Library> dados_;
};

// The library's one instance, made at load (CreateSharedObjects).
extern TF_PesquisaGlobal5* F_PesquisaGlobal5;
