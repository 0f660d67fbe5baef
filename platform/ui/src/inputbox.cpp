/*
 * Asks the operator for one line of text in a modal dialog. InputBox() picks an owner window, runs
 * an InputForm on the stack and returns the edited text after OK, or the given default after any
 * other result. Keys and mouse share one path: Return, Enter and Escape click the buttons, whose
 * handlers set the modal result that ends ShowModal().
 */
#include "ui/inputbox.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "ui/application.h"
#include "ui/guard.h"

namespace ui {

InputForm::InputForm(QWidget* owner, const QString& caption, const QString& prompt, const QString& padrao)
    : Form(owner), prompt_(new QLabel(prompt, this)), edit_(new QLineEdit(padrao, this)) {
  setObjectName(QStringLiteral("InputBox"));
  setWindowTitle(caption);
  setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint);
  setKeyPreview(true);
  prompt_->setObjectName(QStringLiteral("Prompt"));
  edit_->setObjectName(QStringLiteral("Edit"));
  auto* top = new QVBoxLayout(this);
  top->addWidget(prompt_);
  top->addWidget(edit_);
  auto* bar = new QHBoxLayout;
  bar->addStretch();
  auto* ok = new QPushButton(QStringLiteral("OK"), this);
  ok->setObjectName(QStringLiteral("OK"));
  auto* cancel = new QPushButton(QStringLiteral("Cancelar"), this);
  cancel->setObjectName(QStringLiteral("Cancel"));
  bar->addWidget(ok);
  bar->addWidget(cancel);
  top->addLayout(bar);
  ui::on(ok, &QPushButton::clicked, this, [this] { setModalResult(mrOk); });
  ui::on(cancel, &QPushButton::clicked, this, [this] { setModalResult(mrCancel); });
  keys().add(Qt::Key_Return, [ok] { ok->click(); });
  keys().add(Qt::Key_Enter, [ok] { ok->click(); });
  keys().add(Qt::Key_Escape, [cancel] { cancel->click(); });
  // With the default selected, the first character typed replaces it.
  edit_->selectAll();
  edit_->setFocus();
}

Form::MessageInfo InputForm::messageInfo() const {
  MessageInfo m = Form::messageInfo();
  m.kind = QStringLiteral("InputBox");
  m.text = prompt_->text();
  m.fontSize = prompt_->font().pointSize();
  return m;
}

QString InputBox(const QString& caption, const QString& prompt, const QString& padrao) {
  QWidget* dono = QApplication::activeModalWidget();
  if (!dono) dono = QApplication::activeWindow();
  // With no window active, the application's handle is created before it is asked for, so the form
  // still gets an owner.
  if (!dono) {
    Application::instance().createHandle();
    dono = Application::instance().handle();
  }
  InputForm f(dono, caption, prompt, padrao);
  // Cancel and an unchanged text accepted with OK both return padrao: the caller gets the same
  // answer.
  return f.ShowModal() == mrOk ? f.Edit()->text() : padrao;
}

}  // namespace ui
