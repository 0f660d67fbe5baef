#pragma once
// A master-detail grid over two db::Query: each master row expands to the
// detail rows whose link field equals the master's key (the rack rows and
// their pieces). The master rows follow the master query's cursor both
// ways; the grid re-reads both queries on refresh() (after they opened
// again). An expanded master shows its details under a row of the detail
// titles, each detail field in the column of its title, from the first; the
// grid's own header carries the master titles only.
#include <QHash>
#include <QStandardItemModel>
#include <QStringList>
#include <QTreeView>

#include "db/database.h"

namespace ui {

class MasterDetailGrid : public QTreeView {
  Q_OBJECT
 public:
  explicit MasterDetailGrid(QWidget* parent = nullptr);
  ~MasterDetailGrid() override;

  // masterKey of a master row matches detailLink of its detail rows.
  void setSources(db::Query* master, const QString& masterKey, db::Query* detail, const QString& detailLink);
  // Fields shown (all when empty) and their titles.
  void setMasterColumns(const QStringList& fields, const QStringList& titles = {});
  void setDetailColumns(const QStringList& fields, const QStringList& titles = {});
  QStringList detailTitles() const;
  // A number field of either query drawn through a mask (rtl::FormatFloat),
  // from the next refresh on.
  void setDisplayFormat(const QString& field, const QString& mask);

  // Re-reads both queries; expanded masters (by key) stay expanded.
  void refresh();

  int masterCount() const;
  int detailCount(int masterRow) const;  // the title row not counted
  QString masterText(int masterRow, int column) const;
  QString detailText(int masterRow, int detailRow, int column) const;
  // The title row above a master's details (empty when it has none).
  QString detailTitleText(int masterRow, int column) const;
  bool isMasterExpanded(int masterRow) const;
  void setMasterExpanded(int masterRow, bool on);
  void expandMasters();  // every master row
  void collapseMasters();

 private:
  void followCursor();
  QStringList shown(db::Query* q, const QStringList& chosen) const;
  QString texto(db::Query* q, int recNo, int column, const QString& field) const;
  QStandardItemModel* model_;
  db::Query* master_ = nullptr;
  db::Query* detail_ = nullptr;
  QString masterKey_, detailLink_;
  QStringList masterFields_, masterTitles_, detailFields_, detailTitles_;
  QHash<QString, QString> formats_;  // upper-case field name -> mask
  int watcher_ = 0;
  bool moving_ = false;
};

}  // namespace ui
