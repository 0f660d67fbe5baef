/*
 * Runs the login dialog: the user name starts from UsuarioAtual, the password is typed, and Enter
 * and Escape act as the two buttons. ProvaSenha tests the typed pair by opening Database_Login, a
 * connection kept apart from the library's, and answers yes or no. CodigoUsuario looks a name up
 * through the library's connection instead, so it does not depend on that test.
 */
#include "labelling/c_login.h"

#include <QGridLayout>

#include "db/database.h"
#include "frame/u_kovar.h"
#include "ui/label.h"

TCF_Login::TCF_Login(QWidget* owner, const QString& nomeBanco) : TFilter5(owner), Database_Login(nomeBanco) {
  setPosition(Position::ScreenCenter);
  SpeedButton2->setToolTip(QStringLiteral("Loga o usuário"));
  SpeedButton1->setToolTip(QStringLiteral("Fecha a tela"));
  grade_ = new QGridLayout(clientArea());
  Label1 = new ui::Label(QStringLiteral("Usuário"), clientArea());
  Label1->setObjectName(QStringLiteral("Label1"));
  Label2 = new ui::Label(QStringLiteral("Senha"), clientArea());
  Label2->setObjectName(QStringLiteral("Label2"));
  Edit1 = new QLineEdit(clientArea());
  Edit1->setObjectName(QStringLiteral("Edit1"));
  Edit2 = new QLineEdit(clientArea());
  Edit2->setObjectName(QStringLiteral("Edit2"));
  Edit2->setEchoMode(QLineEdit::Password);
  Edit2->setInputMethodHints(Qt::ImhHiddenText | Qt::ImhSensitiveData | Qt::ImhNoPredictiveText);
  ForcaCaixaDeLetras(Edit2, false);
  Label1->setBuddy(Edit1);
  Label2->setBuddy(Edit2);
  grade_->addWidget(Label1, 10, 0);
  grade_->addWidget(Edit1, 10, 1);
  grade_->addWidget(Label2, 11, 0);
  grade_->addWidget(Edit2, 11, 1);
  setTabOrder(Edit1, Edit2);
}

void TCF_Login::FormActivate() {
  Edit1->setText(UsuarioAtual());
  Edit2->setFocus();
}

void TCF_Login::FormKeyDown(QObject*, int& Key, Qt::KeyboardModifiers) {
  if (Key == Qt::Key_Return || Key == Qt::Key_Enter) {
    // The key is zeroed before the click so that the press counts as used and is not processed
    // again.
    Key = 0;
    B_OkClick(this);
  } else if (Key == Qt::Key_Escape) {
    Key = 0;
    B_CancelClick(this);
  }
}

// Drops the previous attempt's connection and parameters first, so each try stands on its own. An
// exception of whatever kind counts as a failed login.
bool TCF_Login::ProvaSenha() {
  Database_Login.Desconecta();
  Database_Login.params().clear();
  Database_Login.params() << QStringLiteral("USERNAME=") + Edit1->text();
  // The password goes to the connection only, never into the lines.
  try {
    return Database_Login.Conecta(BancoDaBiblioteca(), Edit1->text(), Edit2->text().toLower());
  } catch (...) {
    return false;
  }
}

int TCF_Login::CodigoUsuario(const QString& usuario) {
  db::Query q(BancoDaBiblioteca());
  q.setSQL(QStringLiteral("SELECT /*PRG# 4901*/ user_id id FROM all_users WHERE username = :usuario"));
  q.ParamByName(QStringLiteral("usuario")).setAsString(usuario);
  q.Open();
  // 0 stands for a name that all_users does not hold.
  return q.Eof() ? 0 : static_cast<int>(q.FieldByName(QStringLiteral("id")).AsInteger());
}
