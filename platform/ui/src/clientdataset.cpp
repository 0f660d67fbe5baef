/*
 * Keeps a table in memory, with one cursor (cur_) and one edit buffer. Edit, Insert and Append
 * fill buffer_ and change the state; field writes go to the buffer, and the stored rows stay as
 * they were until Post copies it back or Cancel drops it. Moving the cursor posts a pending row
 * first. Views follow through the signals rowsChanged, valuesChanged and currentChanged, while the
 * On, Before and After hooks let a screen step in, where a throwing BeforePost or BeforeDelete
 * stops the operation.
 */
#include "ui/clientdataset.h"

#include <algorithm>

#include "rtl/exceptions.h"

namespace ui {

namespace {
// An empty value matches only another empty one. One numeric side is enough to compare both as
// doubles; two texts must be equal, case included.
bool sameValue(const rtl::Variant& a, const rtl::Variant& b) {
  if (a.isEmpty() || b.isEmpty()) return a.isEmpty() && b.isEmpty();
  if (a.isNumeric() && b.isNumeric()) return a.toDouble() == b.toDouble();
  if (a.isNumeric() || b.isNumeric()) return a.toDouble() == b.toDouble();
  return a.toString() == b.toString();
}
}  // namespace

// ---- field -----------------------------------------------------------------

QString ClientField::FieldName() const { return ds_->fields_.value(index_); }
rtl::Variant ClientField::Value() const { return ds_->current(index_); }
bool ClientField::IsNull() const { return Value().isEmpty(); }
QString ClientField::AsString() const { return Value().toString(); }

// Null reads as 0. Text must be a whole number once trimmed: " 12 " gives 12, while "12.5" and
// "12a" throw.
std::int64_t ClientField::AsInteger() const {
  const rtl::Variant v = Value();
  if (v.isEmpty()) return 0;
  if (v.isNumeric()) return v.toInt();
  bool ok = false;
  const qlonglong i = v.toString().trimmed().toLongLong(&ok);
  if (!ok) throw rtl::EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(v.toString()));
  return i;
}

double ClientField::AsFloat() const {
  const rtl::Variant v = Value();
  if (v.isEmpty()) return 0;
  if (v.isNumeric()) return v.toDouble();
  bool ok = false;
  const double d = v.toString().trimmed().toDouble(&ok);
  if (!ok)
    throw rtl::EConvertError(QStringLiteral("'%1' is not a valid floating point value").arg(v.toString()));
  return d;
}

void ClientField::setValue(const rtl::Variant& v) { ds_->write(index_, v); }

// Cleared text is stored as null, so IsNull is true for it afterwards.
void ClientField::setAsString(const QString& s) {
  setValue(s.isEmpty() ? rtl::Variant::null() : rtl::Variant(s));
}

// ---- dataset ---------------------------------------------------------------

ClientDataSet::ClientDataSet(QObject* parent) : QObject(parent) {}

// Rows take their width from fields_ when created, so the names may change only while the dataset
// is closed.
void ClientDataSet::setFields(const QStringList& names) {
  if (Active()) throw rtl::Exception(QStringLiteral("Cannot perform this operation on an open dataset"));
  fields_ = names;
}

int ClientDataSet::fieldIndex(const QString& name) const {
  for (int i = 0; i < fields_.size(); ++i)
    if (fields_.at(i).compare(name, Qt::CaseInsensitive) == 0) return i;
  return -1;
}

ClientField ClientDataSet::FieldByName(const QString& name) {
  const int i = fieldIndex(name);
  if (i < 0) throw rtl::Exception(QStringLiteral("Field '%1' not found").arg(name));
  return ClientField(this, i);
}

void ClientDataSet::fire(const std::function<void()>& h) {
  if (!h) return;
  auto call = h;  // the handler may replace itself
  call();
}

void ClientDataSet::requireActive() const {
  if (!Active()) throw rtl::Exception(QStringLiteral("Cannot perform this operation on a closed dataset"));
}

void ClientDataSet::Open() {
  if (Active()) return;
  rows_.clear();
  state_ = dsBrowse;
  cur_ = -1;
  bof_ = eof_ = true;
  Q_EMIT rowsChanged();
}

// A row still in edit is discarded here, not posted.
void ClientDataSet::Close() {
  if (!Active()) return;
  rows_.clear();
  buffer_.clear();
  state_ = dsInactive;
  cur_ = -1;
  bof_ = eof_ = true;
  Q_EMIT rowsChanged();
  fire(AfterClose);
}

int ClientDataSet::RecordCount() const { return Active() ? int(rows_.size()) : 0; }

// The row being inserted counts here, though not in RecordCount, because it lives in buffer_ until
// posted.
int ClientDataSet::rowCount() const { return RecordCount() + (state_ == dsInsert ? 1 : 0); }

int ClientDataSet::RecNo() const { return rowCount() == 0 ? 0 : cur_ + 1; }

const ClientDataSet::Row* ClientDataSet::rowAt(int row) const {
  if (row < 0 || row >= rowCount()) return nullptr;
  if (editing() && row == cur_) return &buffer_;
  // Rows behind the one being inserted are shown one place lower than stored. With A, B, C stored
  // and an insert at 1, row 1 is the buffer, row 2 reads rows_[1] (B) and row 3 reads rows_[2]
  // (C).
  if (state_ == dsInsert && row > cur_) --row;
  return &rows_[std::size_t(row)];
}

rtl::Variant ClientDataSet::valueAt(int row, int field) const {
  // Bad rows and fields, -1 included, read as null, so views can ask without checking.
  const Row* r = rowAt(row);
  if (!r || field < 0 || field >= int(r->size())) return rtl::Variant::null();
  return (*r)[std::size_t(field)];
}

rtl::Variant ClientDataSet::current(int field) const {
  if (!Active() || cur_ < 0) return rtl::Variant::null();
  return valueAt(cur_, field);
}

void ClientDataSet::write(int field, const rtl::Variant& v) {
  if (!editing()) throw rtl::Exception(QStringLiteral("Dataset not in edit or insert mode"));
  if (field < 0 || field >= int(buffer_.size())) return;
  buffer_[std::size_t(field)] = v;
  Q_EMIT valuesChanged();
}

// Runs before every move and insert. If BeforePost throws, the exception passes through the caller
// too, and the cursor stays on the row in edit.
void ClientDataSet::checkBrowse() {
  requireActive();
  if (editing()) Post();
}

// Callers set bof_ and eof_ beforehand, so that listeners and AfterScroll find them up to date.
// Without a change of row nothing is reported.
void ClientDataSet::moveTo(int row) {
  if (row == cur_) return;
  cur_ = row;
  Q_EMIT currentChanged();
  fire(AfterScroll);
}

void ClientDataSet::First() {
  checkBrowse();
  bof_ = true;
  eof_ = rows_.empty();
  moveTo(rows_.empty() ? -1 : 0);
}

void ClientDataSet::Last() {
  checkBrowse();
  eof_ = true;
  bof_ = rows_.empty();
  moveTo(int(rows_.size()) - 1);
}

// The end is reached by failing to step, not by standing on the last row: with 3 rows, moving to
// row 2 leaves eof_ false, and the next call sets it and stays there. A loop until the end thus
// sees the last row.
void ClientDataSet::Next() {
  checkBrowse();
  if (cur_ + 1 < int(rows_.size())) {
    bof_ = false;
    eof_ = false;
    moveTo(cur_ + 1);
  } else {
    eof_ = true;
  }
}

void ClientDataSet::Prior() {
  checkBrowse();
  if (cur_ > 0) {
    eof_ = false;
    bof_ = false;
    moveTo(cur_ - 1);
  } else {
    bof_ = true;
  }
}

void ClientDataSet::setRecNo(int recNo) {
  checkBrowse();
  // Needed before the clamp, whose upper bound would be 0 and so below its lower bound of 1.
  if (rows_.empty()) return;
  bof_ = eof_ = false;
  moveTo(std::clamp(recNo, 1, int(rows_.size())) - 1);
}

bool ClientDataSet::Locate(const QString& field, const rtl::Variant& value) {
  checkBrowse();
  const int f = fieldIndex(field);
  if (f < 0) throw rtl::Exception(QStringLiteral("Field '%1' not found").arg(field));
  for (int r = 0; r < int(rows_.size()); ++r) {
    if (sameValue(rows_[std::size_t(r)][std::size_t(f)], value)) {
      bof_ = eof_ = false;
      moveTo(r);
      return true;
    }
  }
  // A miss leaves the cursor and both end flags alone.
  return false;
}

// The state changes before the signals so that rowCount already includes the new row, and
// OnNewRecord can write default values into the buffer. beforeInsert_ must be saved before cur_
// moves, as Cancel returns to it.
void ClientDataSet::newRow(int at) {
  buffer_.assign(std::size_t(fields_.size()), rtl::Variant::null());
  beforeInsert_ = cur_;
  state_ = dsInsert;
  cur_ = at;
  bof_ = eof_ = false;
  Q_EMIT rowsChanged();
  Q_EMIT currentChanged();
  fire(OnNewRecord);
  fire(AfterInsert);
  fire(AfterScroll);
}

void ClientDataSet::Append() {
  checkBrowse();
  newRow(int(rows_.size()));
}

void ClientDataSet::Insert() {
  checkBrowse();
  newRow(cur_ < 0 ? 0 : cur_);
}

void ClientDataSet::Edit() {
  requireActive();
  if (editing()) return;
  // With no row to edit, editing starts a new one.
  if (rows_.empty()) {
    newRow(0);
    return;
  }
  buffer_ = rows_[std::size_t(cur_)];
  state_ = dsEdit;
  fire(AfterEdit);
}

void ClientDataSet::Post() {
  requireActive();
  if (!editing()) return;
  fire(BeforePost);        // an abort leaves the row in edit
  if (!editing()) return;  // the handler cancelled it
  if (state_ == dsInsert) {
    rows_.insert(rows_.begin() + cur_, buffer_);
  } else {
    rows_[std::size_t(cur_)] = buffer_;
  }
  state_ = dsBrowse;
  buffer_.clear();
  // No rowsChanged is needed after an insert: 3 stored rows plus the buffer counted as 4, and 4
  // are stored now.
  Q_EMIT valuesChanged();
  fire(AfterPost);
}

void ClientDataSet::Cancel() {
  requireActive();
  if (!editing()) return;
  const bool inserted = state_ == dsInsert;
  state_ = dsBrowse;
  buffer_.clear();
  if (inserted) {
    // Back on the row that was current before the insert.
    cur_ = std::min(beforeInsert_, int(rows_.size()) - 1);
    Q_EMIT rowsChanged();
    Q_EMIT currentChanged();
  } else {
    Q_EMIT valuesChanged();
  }
  fire(AfterCancel);
  if (inserted) fire(AfterScroll);
}

void ClientDataSet::Delete() {
  requireActive();
  if (state_ == dsInsert) {
    Cancel();
    return;
  }
  if (rows_.empty())
    throw rtl::Exception(QStringLiteral("Cannot perform this operation on an empty dataset"));
  // Pending edits of the row are dropped rather than posted, since the row itself goes.
  if (state_ == dsEdit) {
    state_ = dsBrowse;
    buffer_.clear();
  }
  fire(BeforeDelete);
  // With 3 rows and cur_ at 2, the cursor ends on 1; deleting the only row leaves it at -1.
  rows_.erase(rows_.begin() + cur_);
  // The row that took its place; the last one when the deleted row was last.
  cur_ = std::min(cur_, int(rows_.size()) - 1);
  eof_ = rows_.empty();
  bof_ = rows_.empty();
  Q_EMIT rowsChanged();
  Q_EMIT currentChanged();
  fire(AfterDelete);
  fire(AfterScroll);
}

}  // namespace ui
