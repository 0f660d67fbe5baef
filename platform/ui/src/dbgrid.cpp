#include "ui/dbgrid.h"

#include <QHeaderView>
#include <QItemSelectionModel>
#include <algorithm>

#include "rtl/format.h"
#include "ui/cursor.h"
#include "ui/guard.h"

namespace ui {

// ---- model -----------------------------------------------------------------

void QueryModel::setDisplayFormat(const QString& field, const QString& mask) {
  if (mask.isEmpty())
    formats_.remove(field.toUpper());
  else
    formats_.insert(field.toUpper(), mask);
}

void QueryModel::setQuery(db::Query* q) {
  query_ = q;
  refresh();
}

void QueryModel::refresh() {
  beginResetModel();
  fields_.clear();
  serverFields_.clear();
  rows_.clear();
  if (query_ && query_->Active()) {
    const int n = query_->FieldCount();
    for (int c = 0; c < n; ++c) {
      fields_ << query_->fieldName(c);
      serverFields_ << query_->serverFieldName(c);
    }
    const int count = query_->RecordCount();
    if (count > 0) {
      const int keep = query_->RecNo();
      rows_.reserve(std::size_t(count));
      for (int r = 1; r <= count; ++r) {
        query_->setRecNo(r);
        QStringList row;
        for (int c = 0; c < n; ++c) {
          const db::Field f = query_->Fields(c);
          const QString mask = formats_.value(fields_.at(c).toUpper());
          row << (mask.isEmpty() || f.IsNull() ? f.AsString() : rtl::FormatFloat(mask, f.AsFloat()));
        }
        rows_.push_back(row);
      }
      query_->setRecNo(keep);
    }
  }
  endResetModel();
}

QString QueryModel::fieldName(int column) const {
  return column >= 0 && column < fields_.size() ? fields_.at(column) : QString();
}

QString QueryModel::serverFieldName(int column) const {
  return column >= 0 && column < serverFields_.size() ? serverFields_.at(column) : QString();
}

int QueryModel::fieldIndex(const QString& name) const {
  for (int i = 0; i < fields_.size(); ++i)
    if (fields_.at(i).compare(name, Qt::CaseInsensitive) == 0) return i;
  return -1;
}

int QueryModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(rows_.size()); }
int QueryModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : int(fields_.size());
}

QVariant QueryModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || role != Qt::DisplayRole) return {};
  const auto r = std::size_t(index.row());
  if (r >= rows_.size() || index.column() >= rows_[r].size()) return {};
  return rows_[r].at(index.column());
}

QVariant QueryModel::headerData(int section, Qt::Orientation o, int role) const {
  if (role != Qt::DisplayRole) return {};
  if (o == Qt::Horizontal) return fieldName(section);
  return section + 1;
}

// ---- grid ------------------------------------------------------------------

DBGrid::DBGrid(QWidget* parent) : QTableView(parent), model_(new QueryModel(this)) {
  setModel(model_);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setSelectionBehavior(QAbstractItemView::SelectItems);
  setSelectionMode(QAbstractItemView::SingleSelection);
  setTabKeyNavigation(false);
  horizontalHeader()->setSectionsClickable(true);
  ui::on(horizontalHeader(), &QHeaderView::sectionClicked, this,
         [this](int section) { Q_EMIT TitleClick(section); });
  ui::on(selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this](const QModelIndex& now) {
    // The grid's row is the query's cursor.
    auto* q = model_->query();
    if (q && q->Active() && now.isValid() && q->RecNo() != now.row() + 1) q->setRecNo(now.row() + 1);
  });
}

void DBGrid::setDataSource(db::Query* q) {
  model_->setQuery(q);
  refresh();
}

void DBGrid::hideField(const QString& name) {
  hidden_ << name;
  const int i = model_->fieldIndex(name);
  if (i >= 0) setColumnHidden(i, true);
}

void DBGrid::setDisplayFormat(const QString& field, const QString& mask) {
  model_->setDisplayFormat(field, mask);
  refresh();
}

void DBGrid::refresh() {
  const int col = std::max(0, SelectedIndex());
  model_->refresh();
  for (int c = 0; c < model_->columnCount(); ++c) {
    bool hide = false;
    for (const auto& h : hidden_)
      if (model_->fieldName(c).compare(h, Qt::CaseInsensitive) == 0) hide = true;
    setColumnHidden(c, hide);
  }
  // A column is at least as wide as its title and the values in view.
  QHeaderView* h = horizontalHeader();
  for (int c = 0; c < model_->columnCount(); ++c) {
    if (isColumnHidden(c) || h->sectionResizeMode(c) != QHeaderView::Interactive) continue;
    const int largura = std::max(sizeHintForColumn(c), h->sectionSizeHint(c));
    if (largura > columnWidth(c)) setColumnWidth(c, largura);
  }
  auto* q = model_->query();
  const auto cols = visibleColumns();
  if (q && q->Active() && q->RecordCount() > 0 && !cols.empty()) {
    const int row = std::clamp(q->RecNo() - 1, 0, q->RecordCount() - 1);
    setCurrentIndex(model_->index(row, cols[std::size_t(std::min<int>(col, int(cols.size()) - 1))]));
  }
}

std::vector<int> DBGrid::visibleColumns() const {
  std::vector<int> v;
  if (!model()) return v;
  for (int c = 0; c < model()->columnCount(); ++c)
    if (!isColumnHidden(c)) v.push_back(c);
  return v;
}

int DBGrid::visibleColumnCount() const { return int(visibleColumns().size()); }

int DBGrid::SelectedIndex() const {
  const auto cols = visibleColumns();
  if (cols.empty()) return -1;
  if (!currentIndex().isValid()) return std::min(selected_, int(cols.size()) - 1);
  auto it = std::find(cols.begin(), cols.end(), currentIndex().column());
  return it == cols.end() ? 0 : int(it - cols.begin());
}

void DBGrid::setSelectedIndex(int i) {
  const auto cols = visibleColumns();
  if (cols.empty() || i < 0 || i >= int(cols.size())) return;
  selected_ = i;  // remembered also without rows
  if (model()->rowCount() == 0) return;
  const int row = currentIndex().isValid() ? currentIndex().row() : 0;
  setCurrentIndex(model()->index(row, cols[std::size_t(i)]));
}

void DBGrid::nextColumn() {
  const int n = visibleColumnCount();
  if (n == 0) return;
  const int i = SelectedIndex();
  setSelectedIndex(i + 1 >= n ? 0 : i + 1);
}

// ---- sorting ---------------------------------------------------------------

QString quotedIdentifier(const QString& name) {
  QString inner = name;
  inner.replace(QLatin1Char('"'), QStringLiteral("\"\""));
  return QLatin1Char('"') + inner + QLatin1Char('"');
}

void setOrderBy(QStringList& sql, const QString& fieldName) {
  static const QString marker = QStringLiteral("/* Clausula ORDER BY */");
  int last = -1;
  for (int i = 0; i < sql.size(); ++i)
    if (sql.at(i).contains(marker)) last = i;
  if (last >= 0) {
    while (sql.size() > last) sql.removeLast();
  } else {
    sql << QStringLiteral("/* Clausula WHERE */");
  }
  sql << marker << QStringLiteral("ORDER BY ") + quotedIdentifier(fieldName);
}

void sortByColumn(DBGrid* grid, int column) {
  HourGlass wait;
  db::Query* q = grid ? grid->DataSource() : nullptr;
  if (!q) return;
  const QString field = grid->serverFieldName(column);
  q->Close();
  setOrderBy(q->SQL(), field);
  try {
    q->Open();
  } catch (...) {
    grid->refresh();  // shows the closed query: no stale rows
    throw;
  }
  grid->refresh();
}

}  // namespace ui
