/*
 * Asks for a release login and leaves the outcome in Conected, Username and UserCode.
 */
#include "labelling/u_loginliberacaopesagemdesossa.h"

#include "frame/u_kovar.h"

TF_LoginLiberacaoPesagemDesossa::TF_LoginLiberacaoPesagemDesossa(QWidget* owner)
    : TCF_Login(owner, QStringLiteral("Database_Login")) {
  setObjectName(QStringLiteral("F_LoginLiberacaoPesagemDesossa"));
  setWindowTitle(QStringLiteral("Login para Liberação"));
  resize(320, 150);
}

void TF_LoginLiberacaoPesagemDesossa::B_OkClick(QObject*) {
  Conected = ProvaSenha();
  // The user is recorded only after a proven password; the window closes either way, so the
  // outcome lies in Conected.
  if (Conected) {
    Username = Edit1->text();
    UserCode = CodigoUsuario(Username);
  }
  Close();
}

void TF_LoginLiberacaoPesagemDesossa::B_CancelClick(QObject*) {
  Database_Login.Desconecta();
  Close();
}
