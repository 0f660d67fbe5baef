#pragma once
// The label of the screens and message forms. It shows its text as written:
// operator, scanned and database texts never go through Qt's rich-text
// detection, so "Etiqueta <b>R123</b>" keeps its tags and an <img src=...>
// loads nothing. A CR in the text is a line break (Qt breaks only on LF);
// text() gives the text as it was set.
#include <QLabel>

namespace ui {

// The text as a widget shows it: CR and CR LF become LF.
QString displayText(const QString& text);

class Label : public QLabel {
 public:
  explicit Label(QWidget* parent = nullptr);
  explicit Label(const QString& text, QWidget* parent = nullptr);
  void setText(const QString& text);
  QString text() const;

 private:
  QString set_;    // as given
  QString shown_;  // as QLabel holds it
};

}  // namespace ui
