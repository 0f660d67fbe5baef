#include "labelling/u_loginliberacaopesagemdesossa.h"

#include "frame/u_kovar.h"

TF_LoginLiberacaoPesagemDesossa::TF_LoginLiberacaoPesagemDesossa(QWidget* owner)
    : TCF_Login(owner, QStringLiteral("Database_Login")) {
  setObjectName(QStringLiteral("F_LoginLiberacaoPesagemDesossa"));
  setWindowTitle(QStringLiteral("Login para Liberação"));
  resize(320, 150);
}

void TF_LoginLiberacaoPesagemDesossa::FormActivate() {
  Edit1->setText(UsuarioAtual());
  Edit2->setFocus();
}

void TF_LoginLiberacaoPesagemDesossa::FormKeyDown(QObject*, int& Key, Qt::KeyboardModifiers) {
  if (Key == Qt::Key_Return || Key == Qt::Key_Enter) {
    Key = 0;
    B_OkClick(this);
  } else if (Key == Qt::Key_Escape) {
    Key = 0;
    B_CancelClick(this);
  }
}

void TF_LoginLiberacaoPesagemDesossa::B_OkClick(QObject*) {
  Conected = ProvaSenha();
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
