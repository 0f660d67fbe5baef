#pragma once
// A client-side dataset: rows held in memory with named fields, a cursor,
// append / insert / edit / post / cancel / delete, and the events the
// screens hook. A grid (ClientGrid) and data-aware edits (DBEdit) show it.
//
//   ds.setFields({"SEQUENCIA", "QUANTIDADE_PECA"});
//   ds.Open();
//   ds.BeforePost = [&] { if (bad) rtl::Abort(); };   // an abort keeps the row in edit
//   ds.Append(); ds.FieldByName("SEQUENCIA").setAsString("12"); ds.Post();
//
// Events, in their order:
//   Append / Insert:  (posts a row in edit first) OnNewRecord, AfterInsert, AfterScroll
//   Edit:             AfterEdit
//   Post:             BeforePost (abort or throw: nothing posted), AfterPost
//   Cancel:           AfterCancel; after an insert also AfterScroll
//   Delete:           (an inserted row is cancelled) BeforeDelete, AfterDelete, AfterScroll
//   moves:            (posts a row in edit first) AfterScroll when the row changed
//   Close:            AfterClose (the rows are gone)
// Handlers run on the caller's stack: their exceptions reach the caller.
#include <QObject>
#include <QStringList>
#include <functional>
#include <vector>

#include "rtl/variant.h"

namespace ui {

class ClientDataSet;

// One field of the current row (of the row being edited while in edit).
class ClientField {
 public:
  ClientField(ClientDataSet* ds, int index) : ds_(ds), index_(index) {}
  QString FieldName() const;
  rtl::Variant Value() const;
  bool IsNull() const;
  QString AsString() const;        // empty for Null
  std::int64_t AsInteger() const;  // 0 for Null; EConvertError for a text that is no number
  double AsFloat() const;
  // Writes need edit or insert state.
  void setValue(const rtl::Variant& v);
  void setAsString(const QString& s);  // empty text is Null
  void setAsInteger(std::int64_t i) { setValue(rtl::Variant(i)); }
  void setAsFloat(double d) { setValue(rtl::Variant(d)); }
  void Clear() { setValue(rtl::Variant::null()); }

 private:
  ClientDataSet* ds_;
  int index_;
};

class ClientDataSet : public QObject {
  Q_OBJECT
 public:
  enum State { dsInactive, dsBrowse, dsEdit, dsInsert };

  explicit ClientDataSet(QObject* parent = nullptr);

  void setFields(const QStringList& names);  // while closed
  QStringList fieldNames() const { return fields_; }
  int FieldCount() const { return int(fields_.size()); }
  int fieldIndex(const QString& name) const;     // ignoring case; -1 when missing
  ClientField FieldByName(const QString& name);  // rtl::Exception when missing
  ClientField Fields(int i) { return ClientField(this, i); }

  void Open();   // an empty dataset on the first row
  void Close();  // drops every row
  bool Active() const { return state_ != dsInactive; }
  State state() const { return state_; }
  bool editing() const { return state_ == dsEdit || state_ == dsInsert; }

  int RecordCount() const;  // the posted rows
  int RecNo() const;        // 1-based; 0 when empty (the row being inserted counts)
  void setRecNo(int recNo);
  bool IsEmpty() const { return RecordCount() == 0 && state_ != dsInsert; }
  bool Eof() const { return eof_; }
  bool Bof() const { return bof_; }
  void First();
  void Next();
  void Prior();
  void Last();
  bool Locate(const QString& field, const rtl::Variant& value);

  void Append();  // a new row at the end
  void Insert();  // a new row before the current one
  void Edit();
  void Post();
  void Cancel();
  void Delete();

  // For views: the value of a row (0-based) without moving the cursor, the
  // row being edited or inserted included. rowCount() counts that row.
  int rowCount() const;
  rtl::Variant valueAt(int row, int field) const;
  int currentRow() const { return cur_; }  // 0-based; -1 when empty

  std::function<void()> OnNewRecord;
  std::function<void()> AfterInsert;
  std::function<void()> AfterEdit;
  std::function<void()> BeforePost;
  std::function<void()> AfterPost;
  std::function<void()> AfterCancel;
  std::function<void()> BeforeDelete;
  std::function<void()> AfterDelete;
  std::function<void()> AfterScroll;
  std::function<void()> AfterClose;

 Q_SIGNALS:
  void rowsChanged();     // rows added, removed, or the set opened or closed
  void valuesChanged();   // a value of the current row (or of a posted row)
  void currentChanged();  // the cursor went to another row

 private:
  friend class ClientField;
  using Row = std::vector<rtl::Variant>;
  void requireActive() const;
  void checkBrowse();  // posts a row in edit or insert
  void newRow(int at);
  void moveTo(int row);
  void fire(const std::function<void()>& h);
  const Row* rowAt(int row) const;
  rtl::Variant current(int field) const;
  void write(int field, const rtl::Variant& v);

  QStringList fields_;
  std::vector<Row> rows_;
  State state_ = dsInactive;
  int cur_ = -1;  // current row; in insert state the place of the new row
  Row buffer_;    // the row being edited or inserted
  int beforeInsert_ = -1;
  bool bof_ = true, eof_ = true;
};

}  // namespace ui
