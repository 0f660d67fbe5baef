#pragma once
// TF_VerificaSenha: the supervisor's approval at the station. It proves a
// typed database user and password by opening a second connection of its own
// to the server of the shared connection; the caller then checks that user's
// rights itself.
//
//   ui::Application::instance().CreateForm(F_VerificaSenha);
//   F_VerificaSenha->ShowModal();
//   if (F_VerificaSenha->Conectou) usuario = F_VerificaSenha->Usuario->text();
//   F_VerificaSenha->Release();
//
// The test connection (TBancoLogin) stays open until the form is destroyed.
#include <QLabel>
#include <QLineEdit>
#include <memory>

#include "db/database.h"
#include "frame/c_filter5.h"
#include "frame/u_bancologin.h"

class TF_VerificaSenha : public TFilter5 {
  Q_OBJECT
 public:
  explicit TF_VerificaSenha(QWidget* owner = nullptr);
  ~TF_VerificaSenha() override;

  QLabel* Label1;
  QLabel* Label2;      // "Usuário"
  QLabel* Label3;      // "Senha"
  QLineEdit* Usuario;  // upper-case input
  QLineEdit* Senha;    // lower-case input, masked
  // Used only for the credential test; its handle is the form's own.
  TBancoLogin Database_Login{QStringLiteral("Database_Senha")};
  // On the shared database: opening it makes sure that one is connected.
  std::unique_ptr<db::Query> Query1;
  bool Conectou = false;

  // OK: tries the typed credentials; closes the form when they connect,
  // otherwise shows "Senha e usuário não combinam !" and stays.
  void SpeedButton2Click(QObject* Sender) override;
  bool UsuarioExit();

  static QString TextoSenhaInvalida() { return QStringLiteral("Senha e usuário não combinam !"); }

 protected:
  void FormShow() override;
  void FormKeyPress(QObject* Sender, QChar& Key) override;
};

extern TF_VerificaSenha* F_VerificaSenha;
