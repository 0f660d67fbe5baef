/*
 * Shows modal messages with a chosen set of buttons and returns the result of the one pressed. The
 * three public calls turn their arguments into a type, a button set, a caption and a default
 * index, and pass them to run(), which finds an owner and shows a MessageForm. The form builds its
 * buttons from kButtons, whose order rules both the layout and what the default index means.
 */
#include "ui/messages.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>
#include <algorithm>
#include <vector>
#include "ui/label.h"

#include "ui/application.h"

namespace ui {

namespace {

// One button that can be asked for. name becomes the object name, by which the form later finds No
// for the Escape key; caption is UTF-8 text shown to the operator.
struct ButtonKind {
  MsgButton bit;
  const char* name;
  const char* caption;
  int result;
};

// The order here is the order on screen and the one defaultIndex counts in, whatever the order of
// the bits: with Yes, No and Cancel asked for, index 1 is No and 2 is Cancel.
constexpr ButtonKind kButtons[] = {
    {mbYes, "Yes", "&Sim", mrYes},          {mbNo, "No", "&Não", mrNo},
    {mbOK, "OK", "OK", mrOk},               {mbAbort, "Abort", "&Abortar", mrAbort},
    {mbRetry, "Retry", "&Repetir", mrRetry}, {mbIgnore, "Ignore", "&Ignorar", mrIgnore},
    {mbCancel, "Cancel", "Cancelar", mrCancel},
};

// Custom has no title of its own and takes the application's name.
QString captionOf(MsgType t) {
  switch (t) {
    case MsgType::Warning:
      return QStringLiteral("Aviso");
    case MsgType::Error:
      return QStringLiteral("Erro");
    case MsgType::Information:
      return QStringLiteral("Informação");
    case MsgType::Confirmation:
      return QStringLiteral("Confirmação");
    case MsgType::Custom:
      break;
  }
  return QCoreApplication::applicationName();
}

// The modal window comes first, so a message raised from a dialog is owned by that dialog. Without
// any active window the application's handle is created and used.
QWidget* owner() {
  if (QWidget* w = QApplication::activeModalWidget()) return w;
  if (QWidget* w = QApplication::activeWindow()) return w;
  Application::instance().createHandle();
  return Application::instance().handle();
}

int run(const QString& text, MsgType type, MsgButtons buttons, const QString& caption, int defaultIndex) {
  MessageForm f(owner(), text, type, buttons, caption, defaultIndex);
  return f.ShowModal();
}

}  // namespace

MessageForm::MessageForm(QWidget* owner, const QString& text, MsgType type, MsgButtons buttons,
                         const QString& caption, int defaultIndex)
    : Form(owner), message_(new Label(this)) {
  setObjectName(QStringLiteral("MessageDlg"));
  setWindowTitle(caption.isEmpty() ? captionOf(type) : caption);
  setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint);
  auto* top = new QVBoxLayout(this);
  auto* row = new QHBoxLayout;
  // SP_CustomBase serves as the mark for no icon; Custom leaves it in place and no image is added.
  QStyle::StandardPixmap icon = QStyle::SP_CustomBase;
  switch (type) {
    case MsgType::Warning:
      icon = QStyle::SP_MessageBoxWarning;
      break;
    case MsgType::Error:
      icon = QStyle::SP_MessageBoxCritical;
      break;
    case MsgType::Information:
      icon = QStyle::SP_MessageBoxInformation;
      break;
    case MsgType::Confirmation:
      icon = QStyle::SP_MessageBoxQuestion;
      break;
    case MsgType::Custom:
      break;
  }
  if (icon != QStyle::SP_CustomBase) {
    auto* image = new QLabel(this);
    image->setObjectName(QStringLiteral("Image"));
    image->setPixmap(style()->standardIcon(icon).pixmap(32, 32));
    row->addWidget(image, 0, Qt::AlignTop);
  }
  message_->setObjectName(QStringLiteral("Message"));
  // Label is set to plain text, so tags within a message show as typed.
  message_->setText(text);
  message_->setWordWrap(true);
  message_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  row->addWidget(message_, 1);
  top->addLayout(row);
  auto* bar = new QHBoxLayout;
  bar->addStretch();
  std::vector<QPushButton*> made;
  QPushButton* cancel = nullptr;
  for (const auto& k : kButtons) {
    if (!(buttons & k.bit)) continue;
    auto* b = new QPushButton(QString::fromUtf8(k.caption), this);
    b->setObjectName(QString::fromLatin1(k.name));
    const int result = k.result;
    ui::on(b, &QPushButton::clicked, this, [this, result] { setModalResult(result); });
    bar->addWidget(b);
    made.push_back(b);
    if (k.bit == mbCancel) cancel = b;
  }
  bar->addStretch();
  top->addLayout(bar);
  if (made.empty()) {
    // A message always has a way out.
    auto* b = new QPushButton(QStringLiteral("OK"), this);
    b->setObjectName(QStringLiteral("OK"));
    ui::on(b, &QPushButton::clicked, this, [this] { setModalResult(mrOk); });
    // Index 1 lies between the two stretches, which keeps the button centred.
    bar->insertWidget(1, b);
    made.push_back(b);
  }
  // Esc: Cancel, else No, else OK (when that is the only way out).
  if (!cancel) {
    for (auto* b : made)
      if (b->objectName() == QLatin1String("No")) cancel = b;
  }
  // Abort, Retry and Ignore together leave cancel null, so Escape gets no entry here and the
  // operator must pick a button.
  if (!cancel && made.size() == 1) cancel = made.front();
  if (cancel) keys().add(Qt::Key_Escape, [cancel] { cancel->click(); });
  // made holds at least one button by now, so the upper bound is not below 0, as std::clamp needs.
  // Index 2 with only OK and Cancel ends on Cancel, at index 1.
  QPushButton* def = made[std::size_t(std::clamp(defaultIndex, 0, int(made.size()) - 1))];
  def->setDefault(true);
  def->setFocus();
}

Form::MessageInfo MessageForm::messageInfo() const {
  MessageInfo m = Form::messageInfo();
  m.kind = QStringLiteral("MessageDlg");
  m.text = message_->text();
  m.fontSize = message_->font().pointSize();
  return m;
}

// An empty caption is replaced in the form by the title for the type, such as Aviso. The first
// button made is the default.
int MessageDlg(const QString& text, MsgType type, MsgButtons buttons, const QString& caption) {
  return run(text, type, buttons, caption, 0);
}

// Takes Windows-style flags: the lowest four bits choose the buttons, the next four the icon.
// MB_YESNO with MB_ICONQUESTION and MB_DEFBUTTON2 gives Sim and Não, the question icon, and Não as
// the default. Unlisted values fall back to a lone OK and to no icon.
int MessageBox(const QString& text, const QString& caption, unsigned flags) {
  MsgButtons b = mbOK;
  switch (flags & 0xF) {
    case MB_OKCANCEL:
      b = mbOKCancel;
      break;
    case MB_ABORTRETRYIGNORE:
      b = mbAbort | mbRetry | mbIgnore;
      break;
    case MB_YESNOCANCEL:
      b = mbYesNoCancel;
      break;
    case MB_YESNO:
      b = mbYesNo;
      break;
    case MB_RETRYCANCEL:
      b = mbRetry | mbCancel;
      break;
    default:
      break;
  }
  MsgType t = MsgType::Custom;
  switch (flags & 0xF0) {
    case MB_ICONERROR:
      t = MsgType::Error;
      break;
    case MB_ICONQUESTION:
      t = MsgType::Confirmation;
      break;
    case MB_ICONWARNING:
      t = MsgType::Warning;
      break;
    case MB_ICONINFORMATION:
      t = MsgType::Information;
      break;
    default:
      break;
  }
  // The third button is tested first and wins if both bits are set.
  const int def = (flags & MB_DEFBUTTON3) ? 2 : (flags & MB_DEFBUTTON2) ? 1 : 0;
  // The application's name is filled in here, before the form would choose a title by type.
  return run(text, t, b, caption.isEmpty() ? QCoreApplication::applicationName() : caption, def);
}

// Custom with an empty caption: no icon, and the application's name as title.
void ShowMessage(const QString& text) { run(text, MsgType::Custom, mbOK, QString(), 0); }

}  // namespace ui
