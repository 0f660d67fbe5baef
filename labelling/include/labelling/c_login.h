#pragma once
// TCF_Login: the login dialogs' common form. The user name, the password
// (masked, forced to lower case) and a connection of its own that proves
// them; the tool buttons run the descendant's OK and Cancel.
#include <QLabel>
#include <QLineEdit>

class QGridLayout;

#include "frame/c_filter5.h"
#include "frame/u_bancologin.h"

class TCF_Login : public TFilter5 {
  Q_OBJECT
 public:
  TCF_Login(QWidget* owner, const QString& nomeBanco);

  QLabel* Label1;    // "Usuário"
  QLabel* Label2;    // "Senha"
  QLineEdit* Edit1;  // user name
  QLineEdit* Edit2;  // password
  // Used only to prove the password.
  TBancoLogin Database_Login;

  virtual void B_OkClick(QObject* Sender) = 0;
  virtual void B_CancelClick(QObject* Sender) = 0;
  void SpeedButton2Click(QObject* Sender) override { B_OkClick(Sender); }
  void SpeedButton1Click(QObject* Sender) override { B_CancelClick(Sender); }

 protected:
  // Activation: the session user in Edit1, the focus in Edit2.
  void FormActivate() override;
  // Enter runs OK, Esc runs Cancel (once: the key ends here).
  void FormKeyDown(QObject* Sender, int& Key, Qt::KeyboardModifiers Shift) override;
  // Proves Edit1 and Edit2 (lower case) on Database_Login: its lines hold
  // only the user name. Errors are an answer, never raised.
  bool ProvaSenha();
  // The user id of the database's user list (0 when not listed).
  static int CodigoUsuario(const QString& usuario);
  // The body's layout: the login's own controls go above the user name.
  QGridLayout* grade_;
};
