/*
 * Shows the rows of a query in a table and keeps the table's current row and the query's cursor on
 * the same record. The model copies the rows as formatted text on refresh, so painting never
 * touches the query. Moving in the grid sets the query's record number, while a watcher on the
 * query calls back to move the grid or, when the open state or row count changed, to read
 * everything again. Sorting by a column rewrites the ORDER BY of the SQL, reopens the query and
 * refreshes the grid.
 */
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
  // Keys are upper-cased so that lookups ignore case. The mask is applied while rows are copied,
  // so a change shows only after the next refresh.
  if (mask.isEmpty())
    formats_.remove(field.toUpper());
  else
    formats_.insert(field.toUpper(), mask);
}

QString displayText(const db::Field& f, const QString& mask) {
  if (f.IsNull()) return QString();
  const rtl::Variant v = f.AsVariant();
  // The mask applies to numbers only; other values take their plain text, and a null has already
  // given an empty string rather than a formatted zero.
  if (!mask.isEmpty() && v.isNumeric()) return rtl::FormatFloat(mask, v.toDouble());
  return rtl::VarToStr(v);
}

QString weightText(const db::Field& f) { return displayText(f, QStringLiteral("###0.000")); }

void QueryModel::setFieldTitle(const QString& field, const QString& title) {
  if (title.isEmpty())
    titles_.remove(field.toUpper());
  else
    titles_.insert(field.toUpper(), title);
  // Titles are looked up when the header is drawn, so a repaint is enough and no rows are read. A
  // title for a field not in the query is kept for later.
  if (fieldIndex(field) >= 0) Q_EMIT headerDataChanged(Qt::Horizontal, 0, columnCount() - 1);
}

void QueryModel::setQuery(db::Query* q) {
  query_ = q;
  refresh();
}

void QueryModel::refresh() {
  // The reset makes the view drop its current cell, which is why DBGrid::refresh notes the column
  // before and sets the cell again after.
  beginResetModel();
  fields_.clear();
  serverFields_.clear();
  rows_.clear();
  rightAligned_.clear();
  db::Query* q = query_.data();
  // With no query, or a closed one, the model ends up with neither rows nor columns.
  if (q && q->Active()) {
    const int n = q->FieldCount();
    for (int c = 0; c < n; ++c) {
      fields_ << q->fieldName(c);
      serverFields_ << q->serverFieldName(c);
    }
    QStringList masks;
    for (int c = 0; c < n; ++c) masks << formats_.value(fields_.at(c).toUpper());
    // Read in place: the cursor (and whoever watches it) stays where it is.
    const int count = q->RecordCount();
    rows_.reserve(std::size_t(count));
    // Numbers stand against the right edge, so their digits line up.
    rightAligned_.assign(std::size_t(n), false);
    std::vector<bool> visto(std::size_t(n), false);
    for (int r = 1; r <= count; ++r) {
      QStringList row;
      for (int c = 0; c < n; ++c) {
        const db::Field f = q->FieldAt(r, c);
        // The first non-null value of a column decides its alignment; a column of nulls stays on
        // the left.
        if (!visto[std::size_t(c)] && !f.IsNull()) {
          visto[std::size_t(c)] = true;
          rightAligned_[std::size_t(c)] = f.AsVariant().isNumeric();
        }
        row << displayText(f, masks.at(c));
      }
      rows_.push_back(row);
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
  if (index.isValid() && role == Qt::TextAlignmentRole) {
    const auto c = std::size_t(index.column());
    const bool direita = c < rightAligned_.size() && rightAligned_[c];
    // As a plain int: a flags type's metatype would be registered from this
    // library's copy of it and outlive the module once the host unloads it.
    return int(Qt::AlignVCenter | (direita ? Qt::AlignRight : Qt::AlignLeft));
  }
  if (!index.isValid() || role != Qt::DisplayRole) return {};
  const auto r = std::size_t(index.row());
  // The row list holds text only, so an index outside it gives an empty value instead of reading
  // past the end.
  if (r >= rows_.size() || index.column() >= rows_[r].size()) return {};
  return rows_[r].at(index.column());
}

QVariant QueryModel::headerData(int section, Qt::Orientation o, int role) const {
  if (role != Qt::DisplayRole) return {};
  // A field without a title of its own shows its name.
  if (o == Qt::Horizontal) return titles_.value(fieldName(section).toUpper(), fieldName(section));
  return section + 1;
}

// ---- grid ------------------------------------------------------------------

DBGrid::DBGrid(QWidget* parent) : QTableView(parent), model_(new QueryModel(this)) {
  // Must come before the connection to selectionModel(): setModel gives the view a new selection
  // model.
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
    // Records count from 1 and rows from 0, so row 0 is record 1. The comparison keeps a move that
    // came from the query from being sent back to it.
    if (q && q->Active() && now.isValid() && q->RecNo() != now.row() + 1) q->setRecNo(now.row() + 1);
  });
}

DBGrid::~DBGrid() {
  // The watcher's callback holds this grid, so it must not stay with a query that outlives the
  // grid.
  if (db::Query* q = model_->query(); q && watcher_) q->removeCursorWatcher(watcher_);
}

void DBGrid::setDataSource(db::Query* q) {
  // The old query is reachable only through the model, so its watcher goes before the model takes
  // the new one.
  if (db::Query* old = model_->query(); old && watcher_) old->removeCursorWatcher(watcher_);
  watcher_ = 0;
  model_->setQuery(q);
  if (q) watcher_ = q->addCursorWatcher([this] { followQuery(); });
  refresh();
}

void DBGrid::followQuery() {
  if (refreshing_) return;
  db::Query* q = model_->query();
  if (!q) return;
  // Opened, closed or run again with other rows: read them again.
  if (q->Active() != shownActive_ || q->RecordCount() != model_->rowCount()) {
    refresh();
    return;
  }
  const auto cols = visibleColumns();
  if (q->RecordCount() == 0 || cols.empty()) return;
  const int row = q->RecNo() - 1;
  if (currentIndex().isValid() && currentIndex().row() == row) return;
  // Only the row follows the query; the operator's column stays, or the first visible one is taken
  // when there was no current cell.
  const int col = currentIndex().isValid() ? currentIndex().column() : cols.front();
  setCurrentIndex(model_->index(row, col));
}

void DBGrid::setFieldTitle(const QString& field, const QString& title) {
  model_->setFieldTitle(field, title);
}

void DBGrid::hideField(const QString& name) {
  // The name is remembered even if no such column exists yet, since refresh works out the hidden
  // columns again from this list.
  hidden_ << name;
  const int i = model_->fieldIndex(name);
  if (i >= 0) setColumnHidden(i, true);
}

void DBGrid::setDisplayFormat(const QString& field, const QString& mask) {
  model_->setDisplayFormat(field, mask);
  refresh();
}

void DBGrid::refresh() {
  // A position among the visible columns, read before the reset loses the current cell.
  const int col = std::max(0, SelectedIndex());
  refreshing_ = true;  // the moves made here are the grid's own
  model_->refresh();
  auto* q = model_->query();
  shownActive_ = q && q->Active();
  for (int c = 0; c < model_->columnCount(); ++c) {
    bool hide = false;
    for (const auto& h : hidden_)
      if (model_->fieldName(c).compare(h, Qt::CaseInsensitive) == 0) hide = true;
    // Set for each column both ways, so that one hidden under an earlier query shows again when
    // its new field is not hidden.
    setColumnHidden(c, hide);
  }
  // A column is at least as wide as its title and the values in view.
  QHeaderView* h = horizontalHeader();
  for (int c = 0; c < model_->columnCount(); ++c) {
    if (isColumnHidden(c) || h->sectionResizeMode(c) != QHeaderView::Interactive) continue;
    const int largura = std::max(sizeHintForColumn(c), h->sectionSizeHint(c));
    // Columns only grow here, so a wider setting by the operator survives a refresh.
    if (largura > columnWidth(c)) setColumnWidth(c, largura);
  }
  const auto cols = visibleColumns();
  if (q && q->Active() && q->RecordCount() > 0 && !cols.empty()) {
    const int row = std::clamp(q->RecNo() - 1, 0, q->RecordCount() - 1);
    // If fewer columns are visible now, the last one is used: position 4 with three columns left
    // becomes position 2.
    setCurrentIndex(model_->index(row, cols[std::size_t(std::min<int>(col, int(cols.size()) - 1))]));
  }
  refreshing_ = false;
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
  // Without a current cell the last requested position counts, cut to the columns there are.
  if (!currentIndex().isValid()) return std::min(selected_, int(cols.size()) - 1);
  auto it = std::find(cols.begin(), cols.end(), currentIndex().column());
  return it == cols.end() ? 0 : int(it - cols.begin());
}

void DBGrid::setSelectedIndex(int i) {
  const auto cols = visibleColumns();
  // The index counts visible columns only: with column 1 of four hidden, index 1 means column 2.
  // An index out of range changes nothing.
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
  // After the last visible column it goes back to the first, on the same row.
  setSelectedIndex(i + 1 >= n ? 0 : i + 1);
}

// ---- sorting ---------------------------------------------------------------

QString quotedIdentifier(const QString& name) {
  QString inner = name;
  // A quote inside the name is doubled, so that it does not end the identifier: a"b becomes
  // "a""b".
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
  // Whatever stood from the last marker line on was cut above, so sorting again replaces the
  // order. Five lines with the marker at index 3 keep the first three and end up as five again.
  sql << marker << QStringLiteral("ORDER BY ") + quotedIdentifier(fieldName);
}

void sortByColumn(DBGrid* grid, int column) {
  HourGlass wait;
  db::Query* q = grid ? grid->DataSource() : nullptr;
  if (!q) return;
  // Read before Close, because a refresh over the closed query empties the model's field names.
  const QString field = grid->serverFieldName(column);
  if (field.isEmpty()) return;  // no such column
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
