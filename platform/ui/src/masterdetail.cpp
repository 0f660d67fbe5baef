/*
 * Shows two queries as a tree: master records at the top and, under each, the detail records whose
 * link equals its key. refresh() rebuilds the whole model from the queries; it runs when sources
 * or columns change and when followCursor() finds the row count different. The cursor is tied both
 * ways: a chosen row moves the master query, and the query's cursor watcher moves the current row.
 * moving_ is shared by both directions, so that one does not answer the other.
 */
#include "ui/masterdetail.h"

#include <QHeaderView>
#include <QItemSelectionModel>
#include <QSet>

#include "ui/dbgrid.h"
#include "ui/guard.h"

namespace ui {
namespace {
// Marks the title row that heads a master's details.
constexpr int kTitleRole = Qt::UserRole + 1;

bool titleRow(const QStandardItem* master) {
  return master && master->rowCount() > 0 && master->child(0, 0) &&
         master->child(0, 0)->data(kTitleRole).toBool();
}
}  // namespace

MasterDetailGrid::MasterDetailGrid(QWidget* parent)
    : QTreeView(parent), model_(new QStandardItemModel(this)) {
  // setModel() comes before the connection below because it gives the view the selection model
  // whose signal is used.
  setModel(model_);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setSelectionBehavior(QAbstractItemView::SelectRows);
  setSelectionMode(QAbstractItemView::SingleSelection);
  setRootIsDecorated(true);
  ui::on(selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this](const QModelIndex& now) {
    // A master row (or one of its details) chosen: the master query goes there.
    if (moving_ || !now.isValid() || !master_ || !master_->Active()) return;
    // A row under a master stands for that master. Tree rows count from 0 and records from 1, so
    // top row 4 is record 5.
    const QModelIndex top = now.parent().isValid() ? now.parent() : now;
    // Moving among the details of one master leaves the query alone.
    if (master_->RecNo() == top.row() + 1) return;
    moving_ = true;
    master_->setRecNo(top.row() + 1);
    moving_ = false;
  });
}

MasterDetailGrid::~MasterDetailGrid() {
  if (master_ && watcher_) master_->removeCursorWatcher(watcher_);
}

void MasterDetailGrid::setSources(db::Query* master, const QString& masterKey, db::Query* detail,
                                  const QString& detailLink) {
  // The watcher number belongs to the old query, so it is removed before master_ is replaced. Only
  // the master is watched.
  if (master_ && watcher_) master_->removeCursorWatcher(watcher_);
  watcher_ = 0;
  master_ = master;
  detail_ = detail;
  masterKey_ = masterKey;
  detailLink_ = detailLink;
  if (master) watcher_ = master->addCursorWatcher([this] { followCursor(); });
  refresh();
}

void MasterDetailGrid::setMasterColumns(const QStringList& fields, const QStringList& titles) {
  masterFields_ = fields;
  masterTitles_ = titles;
  refresh();
}

void MasterDetailGrid::setDetailColumns(const QStringList& fields, const QStringList& titles) {
  detailFields_ = fields;
  detailTitles_ = titles;
  refresh();
}

// An empty choice means every field of the query, as long as it is open; a closed one gives no
// columns.
QStringList MasterDetailGrid::shown(db::Query* q, const QStringList& chosen) const {
  if (!chosen.isEmpty() || !q || !q->Active()) return chosen;
  QStringList all;
  for (int i = 0; i < q->FieldCount(); ++i) all << q->fieldName(i);
  return all;
}

QStringList MasterDetailGrid::detailTitles() const {
  return detailTitles_.isEmpty() ? shown(detail_, detailFields_) : detailTitles_;
}

// Masks are stored under the upper-case field name, so case does not matter. Cells already built
// keep their text until the next refresh().
void MasterDetailGrid::setDisplayFormat(const QString& field, const QString& mask) {
  if (mask.isEmpty())
    formats_.remove(field.toUpper());
  else
    formats_.insert(field.toUpper(), mask);
}

QString MasterDetailGrid::texto(db::Query* q, int recNo, int column, const QString& field) const {
  // A negative column stands for a field not found: its cells stay empty.
  if (column < 0) return QString();
  return displayText(q->FieldAt(recNo, column), formats_.value(field.toUpper()));
}

void MasterDetailGrid::refresh() {
  // Expanded masters are kept by key.
  QSet<QString> expanded;
  // Taken before clear() drops the items. Keys are used since a record may come back at another
  // row number.
  for (int r = 0; r < model_->rowCount(); ++r)
    if (isExpanded(model_->index(r, 0))) expanded << model_->item(r, 0)->data(Qt::UserRole).toString();
  model_->clear();
  const QStringList mf = shown(master_, masterFields_);
  const QStringList df = shown(detail_, detailFields_);
  // The wider list decides: with 2 master and 4 detail fields there are 4 columns, and headers 2
  // and 3 carry detail titles.
  const int columns = std::max<int>(int(mf.size()), int(df.size()));
  model_->setColumnCount(columns);
  const QStringList dt = detailTitles();
  // Past the master's columns only the details hold values: their titles.
  for (int c = 0; c < columns; ++c)
    model_->setHeaderData(c, Qt::Horizontal,
                          c >= mf.size()             ? dt.value(c)
                          : c < masterTitles_.size() ? masterTitles_.at(c)
                                                     : mf.at(c));
  QFont titleFont = font();
  titleFont.setBold(true);
  if (!master_ || !master_->Active()) return;
  const int keyCol = master_->fieldIndex(masterKey_);
  // At -1 no details are read at all: this covers a missing or closed detail query.
  const int linkCol = detail_ && detail_->Active() ? detail_->fieldIndex(detailLink_) : -1;
  std::vector<int> mcols, dcols;
  for (const auto& f : mf) mcols.push_back(master_->fieldIndex(f));
  if (linkCol >= 0)
    for (const auto& f : df) dcols.push_back(detail_->fieldIndex(f));
  for (int r = 1; r <= master_->RecordCount(); ++r) {
    QList<QStandardItem*> row;
    for (std::size_t i = 0; i < mcols.size(); ++i)
      row << new QStandardItem(texto(master_, r, mcols[i], mf.at(int(i))));
    // The first item must exist even without columns: it holds the key and is the parent of the
    // details.
    if (row.isEmpty()) row << new QStandardItem;
    const rtl::Variant key = keyCol >= 0 ? master_->FieldAt(r, keyCol).AsVariant() : rtl::Variant::null();
    row.first()->setData(key.toString(), Qt::UserRole);
    // An empty key is skipped, so it does not pair up with details whose link is empty too.
    if (linkCol >= 0 && !key.isEmpty()) {
      for (int d = 1; d <= detail_->RecordCount(); ++d) {
        const rtl::Variant link = detail_->FieldAt(d, linkCol).AsVariant();
        // Two numbers compare by value, so 7 matches 7.0 even where their texts differ; any other
        // pair compares as text.
        const bool same = key.isNumeric() && link.isNumeric() ? key.toDouble() == link.toDouble()
                                                              : key.toString() == link.toString();
        if (!same) continue;
        // The title row is made at the first match, so a master without details has no children
        // and nothing to expand. kTitleRole marks it for titleRow(), and it can't be selected.
        if (row.first()->rowCount() == 0) {
          QList<QStandardItem*> titles;
          for (int c = 0; c < std::max<int>(1, int(df.size())); ++c) {
            auto* t = new QStandardItem(dt.value(c));
            t->setFlags(Qt::ItemIsEnabled);
            t->setFont(titleFont);
            t->setBackground(palette().button());
            t->setForeground(palette().buttonText());
            t->setData(true, kTitleRole);
            titles << t;
          }
          row.first()->appendRow(titles);
        }
        QList<QStandardItem*> child;
        for (std::size_t i = 0; i < dcols.size(); ++i)
          child << new QStandardItem(texto(detail_, d, dcols[i], df.at(int(i))));
        if (child.isEmpty()) child << new QStandardItem;
        row.first()->appendRow(child);
      }
    }
    model_->appendRow(row);
  }
  // Expanding needs the rows in the model, so it waits until all are appended.
  for (int r = 0; r < model_->rowCount(); ++r)
    if (expanded.contains(model_->item(r, 0)->data(Qt::UserRole).toString()))
      setExpanded(model_->index(r, 0), true);
  // One row was appended per record, so followCursor() finds equal counts and does not call
  // refresh() again.
  followCursor();
}

void MasterDetailGrid::followCursor() {
  if (moving_) return;
  if (!master_ || !master_->Active()) {
    if (model_->rowCount() > 0) refresh();  // closed: no stale rows
    return;
  }
  if (model_->rowCount() != master_->RecordCount()) {
    refresh();
    return;
  }
  if (master_->RecordCount() == 0) return;
  // An open query with no records has returned above, so there is a current record to turn into a
  // row.
  const QModelIndex want = model_->index(master_->RecNo() - 1, 0);
  const QModelIndex cur = currentIndex();
  // A current detail row already under the wanted master is kept; otherwise the choice would jump
  // from the detail up to its master.
  if (cur.isValid() && (cur.parent().isValid() ? cur.parent() : cur) == want) return;
  moving_ = true;
  setCurrentIndex(want);
  moving_ = false;
}

int MasterDetailGrid::masterCount() const { return model_->rowCount(); }

// The title row is not counted: three details make four child rows, and the result is 3. A row
// that does not exist gives 0.
int MasterDetailGrid::detailCount(int masterRow) const {
  auto* it = model_->item(masterRow, 0);
  return it ? it->rowCount() - (titleRow(it) ? 1 : 0) : 0;
}

QString MasterDetailGrid::masterText(int masterRow, int column) const {
  auto* it = model_->item(masterRow, column);
  return it ? it->text() : QString();
}

// detailRow counts from 0 without the title row, so detail 0 is child row 1. A missing cell gives
// an empty string.
QString MasterDetailGrid::detailText(int masterRow, int detailRow, int column) const {
  auto* it = model_->item(masterRow, 0);
  auto* child = it ? it->child(detailRow + (titleRow(it) ? 1 : 0), column) : nullptr;
  return child ? child->text() : QString();
}

QString MasterDetailGrid::detailTitleText(int masterRow, int column) const {
  auto* it = model_->item(masterRow, 0);
  auto* title = titleRow(it) ? it->child(0, column) : nullptr;
  return title ? title->text() : QString();
}

bool MasterDetailGrid::isMasterExpanded(int masterRow) const {
  return isExpanded(model_->index(masterRow, 0));
}

void MasterDetailGrid::setMasterExpanded(int masterRow, bool on) {
  setExpanded(model_->index(masterRow, 0), on);
}

void MasterDetailGrid::expandMasters() {
  for (int r = 0; r < model_->rowCount(); ++r) setExpanded(model_->index(r, 0), true);
}

void MasterDetailGrid::collapseMasters() {
  for (int r = 0; r < model_->rowCount(); ++r) setExpanded(model_->index(r, 0), false);
}

}  // namespace ui
