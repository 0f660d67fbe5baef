#include "ui/lookupcombo.h"

#include <QAbstractItemView>

#include "ui/guard.h"

namespace ui {

LookupCombo::LookupCombo(QWidget* parent) : QComboBox(parent) {
  setEditable(false);
  ui::on(this, &QComboBox::activated, this, [this](int index) {
    // The operator chose: the query goes to that row.
    if (query_ && query_->Active() && index >= 0 && query_->RecNo() != index + 1) {
      moving_ = true;
      try {
        query_->setRecNo(index + 1);
      } catch (...) {
        moving_ = false;
        throw;
      }
      moving_ = false;
    }
    if (OnClick) {
      auto h = OnClick;
      h();
    }
  });
}

LookupCombo::~LookupCombo() {
  if (query_ && watcher_) query_->removeCursorWatcher(watcher_);
}

void LookupCombo::setListSource(db::Query* q, const QString& keyField, const QString& listField) {
  if (query_ && watcher_) query_->removeCursorWatcher(watcher_);
  watcher_ = 0;
  query_ = q;
  keyField_ = keyField;
  listField_ = listField;
  if (q) watcher_ = q->addCursorWatcher([this] { followCursor(); });
  refresh();
}

void LookupCombo::refresh() {
  const QSignalBlocker block(this);
  clear();
  if (!query_ || !query_->Active()) return;
  const int col = query_->fieldIndex(listField_);
  if (col < 0) return;
  for (int r = 1; r <= query_->RecordCount(); ++r) addItem(query_->FieldAt(r, col).AsString());
  setCurrentIndex(query_->RecordCount() > 0 ? query_->RecNo() - 1 : -1);
}

void LookupCombo::followCursor() {
  if (moving_) return;
  if (!query_ || !query_->Active()) {
    const QSignalBlocker block(this);
    clear();
    return;
  }
  // Opened again (other rows): read them anew.
  const int col = query_->fieldIndex(listField_);
  const int row = query_->RecNo();
  if (count() != query_->RecordCount() ||
      (row > 0 && col >= 0 && itemText(row - 1) != query_->FieldAt(row, col).AsString())) {
    refresh();
    return;
  }
  const QSignalBlocker block(this);
  setCurrentIndex(query_->RecordCount() > 0 ? query_->RecNo() - 1 : -1);
}

rtl::Variant LookupCombo::KeyValue() const {
  if (!query_ || !query_->Active() || currentIndex() < 0) return rtl::Variant::null();
  const int col = query_->fieldIndex(keyField_);
  if (col < 0 || currentIndex() >= query_->RecordCount()) return rtl::Variant::null();
  return query_->FieldAt(currentIndex() + 1, col).AsVariant();
}

bool LookupCombo::setKeyValue(const rtl::Variant& v) {
  if (!query_ || !query_->Active()) return false;
  if (query_->Locate(keyField_, v)) return true;  // the watcher moves the choice
  const QSignalBlocker block(this);
  setCurrentIndex(-1);
  return false;
}

void LookupCombo::showPopup() {
  QComboBox::showPopup();
  popupUp_ = view() && view()->isVisible();
}

void LookupCombo::hidePopup() {
  // Qt hides the drop-down also when none is up (focus changes, the combo
  // hidden or freed): only the close of a real one is a close-up.
  const bool wasUp = popupUp_;
  popupUp_ = false;
  QComboBox::hidePopup();
  if (!wasUp) return;
  // Qt hides the drop-down before it applies the row taken in it: the
  // close-up runs after that, on the chosen row.
  QMetaObject::invokeMethod(
      this,
      [this] {
        if (OnCloseUp) ui::guard(OnCloseUp);
      },
      Qt::QueuedConnection);
}

}  // namespace ui
