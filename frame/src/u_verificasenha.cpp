/*
 * A login dialog that proves a user name and password by connecting a separate database,
 * Database_Login, with the server settings of the shared one. The constructor builds the boxes and
 * prepares Query1 on the shared database; FormShow fills in the current user and resets the
 * result. The keys handled in FormKeyPress lead to SpeedButton2Click, which tries the connection
 * and leaves the outcome in Conectou. Success closes the dialog, while a failure keeps it open
 * with the password selected for retyping.
 */
#include "frame/u_verificasenha.h"

#include <QGridLayout>

#include "frame/u_kovar.h"
#include "rtl/exceptions.h"
#include "ui/label.h"
#include "ui/messages.h"

TF_VerificaSenha* F_VerificaSenha = nullptr;

namespace {

// Replaces the first line of that name (ignoring case), or adds one.
void defineParametro(QStringList& linhas, const QString& nome, const QString& valor) {
  const QString linha = nome + QLatin1Char('=') + valor;
  for (QString& l : linhas) {
    // The first '=' splits the line, so a value may itself hold one. A line without '=' gives -1
    // and is passed over.
    const qsizetype igual = l.indexOf(QLatin1Char('='));
    if (igual >= 0 && l.left(igual).trimmed().compare(nome, Qt::CaseInsensitive) == 0) {
      // The whole line goes, so "user name = ana" becomes "USER NAME=BIA", with the spelling of
      // nome.
      l = linha;
      return;
    }
  }
  linhas << linha;
}

void removeParametro(QStringList& linhas, const QString& nome) {
  // Unlike defineParametro, which stops at the first match, this drops repeated entries too.
  linhas.removeIf([&](const QString& l) {
    const qsizetype igual = l.indexOf(QLatin1Char('='));
    return igual >= 0 && l.left(igual).trimmed().compare(nome, Qt::CaseInsensitive) == 0;
  });
}

}  // namespace

TF_VerificaSenha::TF_VerificaSenha(QWidget* owner)
    : TFilter5(owner), Query1(std::make_unique<db::Query>(BancoDaBiblioteca())) {
  setObjectName(QStringLiteral("F_VerificaSenha"));
  setWindowTitle(QStringLiteral("Login"));
  // SpeedButton2Click opens this query to make sure the shared connection answers before its
  // settings are copied.
  Query1->add(QStringLiteral("SELECT /*PRG #4760*/ * FROM DUAL"));

  auto* grade = new QGridLayout(clientArea());
  Label1 = new ui::Label(QStringLiteral("Digite o nome do usuário e a senha"), clientArea());
  Label1->setObjectName(QStringLiteral("Label1"));
  Label2 = new ui::Label(QStringLiteral("Usuário"), clientArea());
  Label2->setObjectName(QStringLiteral("Label2"));
  Label3 = new ui::Label(QStringLiteral("Senha"), clientArea());
  Label3->setObjectName(QStringLiteral("Label3"));
  Usuario = new QLineEdit(clientArea());
  Usuario->setObjectName(QStringLiteral("Usuario"));
  ForcaCaixaDeLetras(Usuario, true);
  Senha = new QLineEdit(clientArea());
  Senha->setObjectName(QStringLiteral("Senha"));
  ForcaCaixaDeLetras(Senha, false);
  Senha->setEchoMode(QLineEdit::Password);
  // The echo mode hides the text on screen; these hints ask input methods, such as on-screen
  // keyboards, not to remember or predict it.
  Senha->setInputMethodHints(Qt::ImhHiddenText | Qt::ImhSensitiveData | Qt::ImhNoPredictiveText);
  Label2->setBuddy(Usuario);
  Label3->setBuddy(Senha);
  grade->addWidget(Label1, 0, 0, 1, 2);
  grade->addWidget(Label2, 1, 0);
  grade->addWidget(Usuario, 1, 1);
  grade->addWidget(Label3, 2, 0);
  grade->addWidget(Senha, 2, 1);
  setTabOrder(Usuario, Senha);
  ui::setOnExit(Usuario, [this] { return UsuarioExit(); });
  resize(300, 150);
  setPosition(Position::ScreenCenter);
}

TF_VerificaSenha::~TF_VerificaSenha() = default;

void TF_VerificaSenha::FormShow() {
  Usuario->setText(UsuarioAtual());
  // A success from an earlier showing must not count for this one.
  Conectou = false;
  if (Senha->isVisible() && Senha->isEnabled()) Senha->setFocus();
}

bool TF_VerificaSenha::UsuarioExit() {
  Usuario->setText(Usuario->text().toUpper());
  return true;
}

void TF_VerificaSenha::FormKeyPress(QObject* Sender, QChar& Key) {
  const bool nasCaixas = Sender == Usuario || Sender == Senha;
  if (nasCaixas && (Key == QChar(27) || (Key == QChar(13) && Sender == Senha))) {
    Key = QChar();
    SpeedButton2Click(SpeedButton2);
    return;
  }
  if (Key == QChar(13) && Sender == Usuario) {
    Key = QChar();
    // UsuarioExit runs through runOnExit before the focus moves; a false answer would keep it in
    // Usuario.
    if (ui::runOnExit(Usuario)) Senha->setFocus();
    return;
  }
  TFilter5::FormKeyPress(Sender, Key);
}

void TF_VerificaSenha::SpeedButton2Click(QObject*) {
  const QString usuario = Usuario->text().toUpper();
  bool conectou = false;
  try {
    Query1->Close();
    Query1->Open();
    db::Database& compartilhado = Query1->database();
    // The previous attempt's connection is dropped before its parameters are replaced.
    Database_Login.Desconecta();
    // This is a copy, so the edits below leave the shared database's parameters as they were.
    QStringList linhas = compartilhado.params();
    defineParametro(linhas, QStringLiteral("SERVER NAME"),
                    compartilhado.paramValue(QStringLiteral("SERVER NAME")));
    defineParametro(linhas, QStringLiteral("USER NAME"), usuario);
    // The password goes to the connection only, never into the lines.
    removeParametro(linhas, QStringLiteral("PASSWORD"));
    Database_Login.params() = linhas;
    // Letter case does not matter in either box: "Ana" and "Segredo" are tried as "ANA" and
    // "segredo".
    conectou = Database_Login.Conecta(compartilhado, usuario, Senha->text().toLower());
  } catch (...) {
    // The shared database unreachable: the same answer as wrong credentials.
    Database_Login.Desconecta();
    conectou = false;
  }
  if (conectou) {
    Conectou = true;
    // The form object can outlive its closing, so the password is not left in the box.
    Senha->clear();
    Close();
    return;
  }
  Conectou = false;
  ui::MessageDlg(TextoSenhaInvalida(), ui::MsgType::Error, ui::mbOK);
  Senha->setFocus();
  Senha->selectAll();
}
