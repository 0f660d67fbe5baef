/*
 * Checks a user name and password by opening a second connection to the server the shared database
 * is already on. TBancoLogin owns that connection, and Conecta drops the former one before each
 * attempt.
 */
#include "frame/u_bancologin.h"

#include <QValidator>

namespace {

class CaixaDeLetras : public QValidator {
 public:
  CaixaDeLetras(QObject* parent, bool maiusculas) : QValidator(parent), maiusculas_(maiusculas) {}
  State validate(QString& input, int&) const override {
    // Rewrites the text instead of refusing it, so typed and pasted letters both end up in the
    // chosen case.
    input = maiusculas_ ? input.toUpper() : input.toLower();
    return Acceptable;
  }

 private:
  bool maiusculas_;
};

// Overwrites a text that held a secret before its memory is freed.
void apaga(QString& s) {
  // Filling a shared text would first detach it and blank only the new copy, so a shared one is
  // just released.
  if (!s.isDetached()) {
    s = QString();
    return;
  }
  s.fill(QChar(u'\0'));
  s.clear();
}

}  // namespace

void ForcaCaixaDeLetras(QLineEdit* edit, bool maiusculas) {
  edit->setValidator(new CaixaDeLetras(edit, maiusculas));
}

TBancoLogin::TBancoLogin(QString name) : db::Database(std::move(name)) {}

// Needed here: conexao_ is destroyed before the base class, which would still hold its raw handle.
TBancoLogin::~TBancoLogin() { Desconecta(); }

void TBancoLogin::Desconecta() {
  close();
  conexao_.reset();
}

bool TBancoLogin::Conecta(const db::Database& compartilhado, const QString& usuario, const QString& senha) {
  Desconecta();
  const QString nome = usuario.toUpper();
  if (nome.isEmpty() || senha.isEmpty()) return false;
  try {
    const db::Handle& servidor = compartilhado.requireHandle();
    db::ConnParams params{{QStringLiteral("host"), servidor.serverHost()},
                          {QStringLiteral("port"), servidor.serverPort()},
                          {QStringLiteral("dbname"), servidor.databaseName()},
                          {QStringLiteral("user"), nome},
                          {QStringLiteral("password"), senha},
                          {QStringLiteral("connect_timeout"), QStringLiteral("10")}};
    try {
      conexao_ = db::Handle::connect(params);
    } catch (...) {
      // Index 4 is the password by its place in the list above: host 0, port 1, dbname 2, user 3.
      // Reordering the list means changing both calls.
      apaga(params[4].second);
      throw;
    }
    apaga(params[4].second);
    setHandle(conexao_.get());
    return connected();
  } catch (...) {
    // Wrong credentials, a locked account or a lost server: one answer.
    Desconecta();
    return false;
  }
}
