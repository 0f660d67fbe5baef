#pragma once
// A read-only grid over a db::Query: the model copies the rows of the open
// query; the grid re-reads them when the query opens or closes (refresh()
// after an Open that runs an open query again); the current row follows the
// query's cursor and moves it; a click on a title emits TitleClick.
#include <QAbstractTableModel>
#include <QHash>
#include <QStringList>
#include <QTableView>
#include <vector>

#include "db/database.h"

namespace ui {

class QueryModel : public QAbstractTableModel {
  Q_OBJECT
 public:
  explicit QueryModel(QObject* parent = nullptr) : QAbstractTableModel(parent) {}
  void setQuery(db::Query* q);
  db::Query* query() const { return query_.data(); }
  // Re-reads the rows of the query (none when it is closed); keeps its cursor.
  void refresh();
  QString fieldName(int column) const;
  // As the server spelled it (db::Query::serverFieldName).
  QString serverFieldName(int column) const;
  int fieldIndex(const QString& name) const;  // ignoring case; -1 when missing
  // A number field drawn through a mask (rtl::FormatFloat), from the next
  // refresh on; without a mask a value is drawn under the library's format
  // settings (rtl::VarToStr: dates in the short date format, numbers without
  // trailing zeros).
  void setDisplayFormat(const QString& field, const QString& mask);
  // The title of a field's column (its name when none is set).
  void setFieldTitle(const QString& field, const QString& title);

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation o, int role = Qt::DisplayRole) const override;

 private:
  db::QueryPointer query_;  // null once the query is gone
  QStringList fields_;
  QStringList serverFields_;
  std::vector<QStringList> rows_;
  std::vector<bool> rightAligned_;
  QHash<QString, QString> formats_;  // upper-case field name -> mask
  QHash<QString, QString> titles_;   // upper-case field name -> title
};

// A value as a grid or a label shows it: through the mask when one is given
// (numbers only), otherwise under the library's format settings; empty for NULL.
QString displayText(const db::Field& f, const QString& mask = QString());
// A weight as the screens show it: three decimals with the library's
// decimal separator; empty for NULL.
QString weightText(const db::Field& f);

class DBGrid : public QTableView {
  Q_OBJECT
 public:
  explicit DBGrid(QWidget* parent = nullptr);
  ~DBGrid() override;
  void setDataSource(db::Query* q);
  db::Query* DataSource() const { return model_->query(); }
  QueryModel* queryModel() const { return model_; }
  // After the query opened again: re-reads the rows, hides the hidden fields
  // and puts the current row on the query's cursor.
  void refresh();
  // Fields never shown (a ROWID column, say), ignoring case.
  void hideField(const QString& name);
  // A number field drawn through a mask (see QueryModel), re-read at once.
  void setDisplayFormat(const QString& field, const QString& mask);
  void setFieldTitle(const QString& field, const QString& title);

  // The selected column, counted among the visible ones (0-based); -1 without columns.
  int SelectedIndex() const;
  void setSelectedIndex(int i);
  int visibleColumnCount() const;
  // Next visible column, the first after the last one; the focus stays.
  void nextColumn();
  QString fieldName(int column) const { return model_->fieldName(column); }
  QString serverFieldName(int column) const { return model_->serverFieldName(column); }

 Q_SIGNALS:
  void TitleClick(int column);  // model column of the clicked title

 private:
  std::vector<int> visibleColumns() const;
  void followQuery();
  QueryModel* model_;
  QStringList hidden_;
  int selected_ = 0;
  int watcher_ = 0;
  bool shownActive_ = false;  // the query's state the rows were read in
  bool refreshing_ = false;
};

// The sort rewrite of a query's SQL: deletes the lines from the last one that
// holds "/* Clausula ORDER BY */" to the end (without such a line appends
// "/* Clausula WHERE */"), then appends the marker and "ORDER BY "<field>""
// (inner double quotes doubled).
void setOrderBy(QStringList& sql, const QString& fieldName);
QString quotedIdentifier(const QString& name);

// Sorts the grid's query by the column's field, named as the server spelled
// it: hourglass cursor, SQL rewrite, re-open, refresh. Errors of the re-open
// reach the caller (the cursor is restored; the SQL keeps the new lines).
void sortByColumn(DBGrid* grid, int column);

}  // namespace ui
