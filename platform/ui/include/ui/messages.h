#pragma once
// The standard message dialog (icon, text, a button set) in two shapes:
// MessageDlg (type and buttons, caption by type) and MessageBox (caption and
// flags, as the screens' "Atenção" warnings use it). Both are message forms
// of the test seam (kind "MessageDlg", buttons named Yes, No, OK, Cancel,
// Abort, Retry, Ignore).
#include <QString>

#include "ui/form.h"
#include "ui/label.h"

class QLabel;

namespace ui {

enum class MsgType { Warning, Error, Information, Confirmation, Custom };

enum MsgButton : unsigned {
  mbYes = 1,
  mbNo = 2,
  mbOK = 4,
  mbCancel = 8,
  mbAbort = 16,
  mbRetry = 32,
  mbIgnore = 64,
};
using MsgButtons = unsigned;
inline constexpr MsgButtons mbYesNo = mbYes | mbNo;
inline constexpr MsgButtons mbYesNoCancel = mbYes | mbNo | mbCancel;
inline constexpr MsgButtons mbOKCancel = mbOK | mbCancel;

// Returns the modal result of the button (mrYes, mrNo, mrOk ...). An empty
// caption takes the type's ("Aviso", "Erro", "Informação", "Confirmação").
int MessageDlg(const QString& text, MsgType type, MsgButtons buttons, const QString& caption = QString());

// Flags of MessageBox: a button set, an icon and the default button.
enum MessageBoxFlag : unsigned {
  MB_OK = 0x0,
  MB_OKCANCEL = 0x1,
  MB_ABORTRETRYIGNORE = 0x2,
  MB_YESNOCANCEL = 0x3,
  MB_YESNO = 0x4,
  MB_RETRYCANCEL = 0x5,
  MB_ICONERROR = 0x10,
  MB_ICONQUESTION = 0x20,
  MB_ICONWARNING = 0x30,
  MB_ICONINFORMATION = 0x40,
  MB_DEFBUTTON2 = 0x100,
  MB_DEFBUTTON3 = 0x200,
};
// Returns IDOK (1), IDCANCEL (2), IDABORT (3), IDRETRY (4), IDIGNORE (5),
// IDYES (6) or IDNO (7): the modal results.
int MessageBox(const QString& text, const QString& caption, unsigned flags = MB_OK);

// Information without an icon; the caption is the application's name.
void ShowMessage(const QString& text);

// The dialog itself, for the few screens that keep one.
class MessageForm : public Form {
  Q_OBJECT
 public:
  MessageForm(QWidget* owner, const QString& text, MsgType type, MsgButtons buttons, const QString& caption,
              int defaultIndex = 0);
  MessageInfo messageInfo() const override;
  bool isMessageForm() const override { return true; }
  Label* Message() const { return message_; }

 private:
  Label* message_;
};

}  // namespace ui
