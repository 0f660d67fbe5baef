#pragma once
// The standard one-line input box: a caption, a prompt, an edit and OK /
// Cancel. A message form of the test seam (kind "InputBox", text the prompt,
// the edit named "Edit", buttons "OK" and "Cancel").
#include <QString>

#include "ui/form.h"

class QLabel;
class QLineEdit;

namespace ui {

// The text typed when OK ends it; padrao otherwise.
QString InputBox(const QString& caption, const QString& prompt, const QString& padrao);

class InputForm : public Form {
  Q_OBJECT
 public:
  InputForm(QWidget* owner, const QString& caption, const QString& prompt, const QString& padrao);
  MessageInfo messageInfo() const override;
  bool isMessageForm() const override { return true; }
  QLineEdit* Edit() const { return edit_; }

 private:
  QLabel* prompt_;
  QLineEdit* edit_;
};

}  // namespace ui
