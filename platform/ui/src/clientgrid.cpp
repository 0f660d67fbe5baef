/*
 * Connects widgets to a ClientDataSet: a table model with its grid, and a line edit bound to one
 * field. Dataset signals refresh the model, the grid's current row and the edit's text; in the
 * other direction a row picked in the grid moves the dataset's cursor, and typed text goes into
 * its edit buffer. The flags moving_ and writing_ keep a change from echoing back to the widget it
 * came from.
 */
#include "ui/clientgrid.h"

#include <QApplication>
#include <QEvent>
#include <QItemSelectionModel>

#include "rtl/format.h"
#include "ui/guard.h"
#include "ui/style.h"

namespace ui {

// ---- model -----------------------------------------------------------------

void ClientModel::setDataSet(ClientDataSet* ds) {
  beginResetModel();
  if (ds_) disconnect(ds_, nullptr, this, nullptr);
  ds_ = ds;
  if (ds) {
    ui::on(ds, &ClientDataSet::rowsChanged, this, [this] {
      // The dataset has already changed when it signals, so the reset brackets nothing and just
      // makes the views read again. It also clears the grid's current index, which followCursor
      // then restores.
      beginResetModel();
      endResetModel();
    });
    ui::on(ds, &ClientDataSet::valuesChanged, this, [this] {
      // The signal names no field, so all cells are reported. Without rows there is no valid index
      // to report.
      if (rowCount() > 0) Q_EMIT dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
    });
  }
  endResetModel();
}

void ClientModel::setColumns(const QStringList& fields, const QStringList& titles) {
  beginResetModel();
  columns_ = fields;
  titles_ = titles;
  endResetModel();
}

// Without a column list the columns are the dataset's fields in order. A name the dataset lacks
// gives -1, which valueAt reads as null.
int ClientModel::fieldOfColumn(int column) const {
  if (!ds_) return -1;
  if (columns_.isEmpty()) return column < ds_->FieldCount() ? column : -1;
  return column < columns_.size() ? ds_->fieldIndex(columns_.at(column)) : -1;
}

int ClientModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() || !ds_ ? 0 : ds_->rowCount();
}

int ClientModel::columnCount(const QModelIndex& parent) const {
  if (parent.isValid() || !ds_) return 0;
  return columns_.isEmpty() ? ds_->FieldCount() : int(columns_.size());
}

QVariant ClientModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || !ds_ || role != Qt::DisplayRole) return {};
  // Shown as the grids over queries show theirs (dates, numbers).
  return rtl::VarToStr(ds_->valueAt(index.row(), fieldOfColumn(index.column())));
}

QVariant ClientModel::headerData(int section, Qt::Orientation o, int role) const {
  if (role != Qt::DisplayRole) return {};
  if (o == Qt::Vertical) return section + 1;
  // Titles go by position; columns beyond the list show the field name.
  if (section < titles_.size()) return titles_.at(section);
  const int f = fieldOfColumn(section);
  return ds_ && f >= 0 ? ds_->fieldNames().at(f) : QVariant();
}

// ---- grid ------------------------------------------------------------------

ClientGrid::ClientGrid(QWidget* parent) : QTableView(parent), model_(new ClientModel(this)) {
  // Must precede the connection below, because setModel gives the view a new selection model.
  setModel(model_);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setSelectionBehavior(QAbstractItemView::SelectRows);
  setSelectionMode(QAbstractItemView::SingleSelection);
  setTabKeyNavigation(false);
  ui::on(selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this](const QModelIndex& now) {
    auto* ds = model_->dataSet();
    if (moving_ || !ds || !ds->Active() || !now.isValid() || now.row() == ds->currentRow()) return;
    moving_ = true;
    try {
      ds->setRecNo(now.row() + 1);  // a row in edit is posted first; a refusal keeps it
    } catch (...) {
      // Cleared first, as followCursor does nothing while it is set. The selection then returns to
      // the row the dataset stayed on.
      moving_ = false;
      followCursor();
      throw;
    }
    moving_ = false;
    // AfterScroll or a post hook may have moved the cursor elsewhere, and those signals were
    // ignored while moving_ was set.
    followCursor();
  });
}

void ClientGrid::setDataSource(ClientDataSet* ds) {
  if (auto* old = model_->dataSet()) disconnect(old, nullptr, this, nullptr);
  // The model connects first so that on rowsChanged it is reset before followCursor asks it for an
  // index.
  model_->setDataSet(ds);
  if (ds) {
    ui::on(ds, &ClientDataSet::currentChanged, this, [this] { followCursor(); });
    ui::on(ds, &ClientDataSet::rowsChanged, this, [this] { followCursor(); });
  }
  followCursor();
}

void ClientGrid::followCursor() {
  if (moving_) return;
  auto* ds = model_->dataSet();
  if (!ds || ds->currentRow() < 0 || model_->columnCount() == 0) return;
  // Keeps the operator's column; after a reset there is none, so column 0 is taken.
  const int col = currentIndex().isValid() ? currentIndex().column() : 0;
  moving_ = true;
  setCurrentIndex(model_->index(ds->currentRow(), col));
  moving_ = false;
}

// ---- data-aware edit -------------------------------------------------------

DBEdit::DBEdit(QWidget* parent) : QLineEdit(parent) {
  // textEdited comes from typing, not from setText, so showField cannot trigger a write. On an
  // empty dataset the first key starts a new row.
  ui::on(this, &QLineEdit::textEdited, this, [this](const QString& text) {
    if (!ds_ || !ds_->Active()) return;
    writing_ = true;
    try {
      if (!ds_->editing()) ds_->Edit();
      ds_->FieldByName(field_).setAsString(text);
    } catch (...) {
      writing_ = false;
      throw;
    }
    writing_ = false;
  });
}

void DBEdit::setDataSource(ClientDataSet* ds, const QString& field) {
  if (ds_) disconnect(ds_, nullptr, this, nullptr);
  ds_ = ds;
  field_ = field;
  if (ds) {
    for (auto signal :
         {&ClientDataSet::rowsChanged, &ClientDataSet::valuesChanged, &ClientDataSet::currentChanged})
      ui::on(ds, signal, this, [this] { showField(); });
  }
  showField();
}

void DBEdit::changeEvent(QEvent* e) {
  QLineEdit::changeEvent(e);
  if (e->type() == QEvent::ReadOnlyChange)
    ui::setBackground(this, isReadOnly() ? palette().color(QPalette::Button)
                                         : QApplication::palette(this).color(QPalette::Base));
}

void DBEdit::showField() {
  if (writing_) return;
  QString t;
  if (ds_ && ds_->Active() && ds_->fieldIndex(field_) >= 0) t = ds_->FieldByName(field_).AsString();
  // Setting equal text would still move the caret and drop the selection.
  if (t != text()) setText(t);
  setReadOnly(!ds_ || !ds_->Active());
}

}  // namespace ui
