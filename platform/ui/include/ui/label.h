#pragma once
// The label of the screens and message forms. It shows its text as written:
// operator, scanned and database texts never go through Qt's rich-text
// detection, so "Etiqueta <b>R123</b>" keeps its tags and an <img src=...>
// loads nothing.
#include <QLabel>

namespace ui {

class Label : public QLabel {
 public:
  explicit Label(QWidget* parent = nullptr);
  explicit Label(const QString& text, QWidget* parent = nullptr);
};

}  // namespace ui
