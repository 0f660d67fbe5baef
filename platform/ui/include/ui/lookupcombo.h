#pragma once
// A lookup combo over a db::Query: the list shows the list field of the
// query's rows, the key field is its value, and the chosen row is the
// query's current row both ways (choosing a row moves the cursor; moving the
// cursor, opening or closing the query changes the choice).
//
//   cmbLinha->setListSource(Q_Linha, "ID_LINHA_PRODUCAO", "DESCRICAO");
//   Q_Linha->Open();                  // the combo lists the lines, on row 1
//   cmbLinha->KeyValue();             // ID_LINHA_PRODUCAO of the current row
//
// The query outlives the combo (both are members of the screen).
#include <QComboBox>
#include <functional>

#include "db/database.h"

namespace ui {

class LookupCombo : public QComboBox {
  Q_OBJECT
 public:
  explicit LookupCombo(QWidget* parent = nullptr);
  ~LookupCombo() override;

  void setListSource(db::Query* q, const QString& keyField, const QString& listField);
  db::Query* ListSource() const { return query_; }
  QString KeyField() const { return keyField_; }
  QString ListField() const { return listField_; }

  // The key of the chosen row; Null without one.
  rtl::Variant KeyValue() const;
  // Chooses the row whose key is v (the cursor moves to it); false and no
  // choice when no row has it.
  bool setKeyValue(const rtl::Variant& v);
  // The list field of the chosen row; empty without one.
  QString Text() const { return currentText(); }

  // After the operator chose a row (the cursor is on it), and when the
  // drop-down that was shown closes (never for a hide without one), from
  // the event loop once the row taken in it is the chosen one.
  std::function<void()> OnClick;
  std::function<void()> OnCloseUp;

  // Re-reads the rows (the query is followed by itself; this is for a
  // query whose rows were read without its cursor moving).
  void refresh();

 protected:
  void showPopup() override;
  void hidePopup() override;

 private:
  void followCursor();
  db::Query* query_ = nullptr;
  QString keyField_, listField_;
  int watcher_ = 0;
  bool moving_ = false;
  bool popupUp_ = false;
};

}  // namespace ui
