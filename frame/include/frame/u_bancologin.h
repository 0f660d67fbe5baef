#pragma once
// Proving a typed database user and password: a database object whose
// connection is its own, opened to the server of the shared connection with
// those credentials. The supervisor login and the label station's logins
// prove passwords this way; the caller then checks that user's rights.
//
//   TBancoLogin Database_Login{"Database_Login_Etiqueta"};
//   if (Database_Login.Conecta(BancoDaBiblioteca(), usuario, senha)) ...
//
// The password travels only as a libpq keyword value (PQconnectdbParams),
// never in a conninfo text, a parameter line or a log; the server, port and
// database are the shared connection's, whatever the parameter lines say.
#include <QLineEdit>
#include <QString>
#include <memory>

#include "db/database.h"

class TBancoLogin : public db::Database {
 public:
  explicit TBancoLogin(QString name);
  ~TBancoLogin();

  // Drops any earlier connection, then connects as usuario (upper-cased: the
  // database's user names are) with senha as given. False, and no
  // connection, for a wrong password, an unknown or locked user, a lost
  // server or a shared database without a connection. An empty user or
  // password is refused without trying: libpq would take the station's own
  // (PGUSER, PGPASSWORD, the password file) in their place.
  bool Conecta(const db::Database& compartilhado, const QString& usuario, const QString& senha);
  // Closes the connection (the database detached first).
  void Desconecta();

 private:
  std::unique_ptr<db::Handle> conexao_;
};

// The edit's character case: whatever is typed or pasted is turned to it.
void ForcaCaixaDeLetras(QLineEdit* edit, bool maiusculas);
