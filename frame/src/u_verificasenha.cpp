#include "frame/u_verificasenha.h"

#include <QGridLayout>
#include <QGuiApplication>
#include <QScreen>
#include <QValidator>

#include "frame/u_kovar.h"
#include "rtl/exceptions.h"
#include "ui/label.h"
#include "ui/messages.h"

TF_VerificaSenha* F_VerificaSenha = nullptr;

namespace {

// The edit's character case: whatever is typed or pasted is turned to it.
class CaixaDeLetras : public QValidator {
 public:
  CaixaDeLetras(QObject* parent, bool maiusculas) : QValidator(parent), maiusculas_(maiusculas) {}
  State validate(QString& input, int&) const override {
    input = maiusculas_ ? input.toUpper() : input.toLower();
    return Acceptable;
  }

 private:
  bool maiusculas_;
};

// Replaces the first line of that name (ignoring case), or adds one.
void defineParametro(QStringList& linhas, const QString& nome, const QString& valor) {
  const QString linha = nome + QLatin1Char('=') + valor;
  for (QString& l : linhas) {
    const qsizetype igual = l.indexOf(QLatin1Char('='));
    if (igual >= 0 && l.left(igual).trimmed().compare(nome, Qt::CaseInsensitive) == 0) {
      l = linha;
      return;
    }
  }
  linhas << linha;
}

void removeParametro(QStringList& linhas, const QString& nome) {
  linhas.removeIf([&](const QString& l) {
    const qsizetype igual = l.indexOf(QLatin1Char('='));
    return igual >= 0 && l.left(igual).trimmed().compare(nome, Qt::CaseInsensitive) == 0;
  });
}

// Overwrites a text that held a secret before its memory is freed.
void apaga(QString& s) {
  if (!s.isDetached()) {
    s = QString();
    return;
  }
  s.fill(QChar(u'\0'));
  s.clear();
}

}  // namespace

TF_VerificaSenha::TF_VerificaSenha(QWidget* owner)
    : TFilter5(owner), Query1(std::make_unique<db::Query>(BancoDaBiblioteca())) {
  setObjectName(QStringLiteral("F_VerificaSenha"));
  setWindowTitle(QStringLiteral("Login"));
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
  Usuario->setValidator(new CaixaDeLetras(Usuario, true));
  Senha = new QLineEdit(clientArea());
  Senha->setObjectName(QStringLiteral("Senha"));
  Senha->setValidator(new CaixaDeLetras(Senha, false));
  Senha->setEchoMode(QLineEdit::Password);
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
}

TF_VerificaSenha::~TF_VerificaSenha() { desconectaLogin(); }

void TF_VerificaSenha::desconectaLogin() {
  Database_Login.close();
  loginHandle_.reset();
}

void TF_VerificaSenha::FormShow() {
  if (const QScreen* tela = screen() ? screen() : QGuiApplication::primaryScreen()) {
    QRect r = frameGeometry();
    r.moveCenter(tela->availableGeometry().center());
    move(r.topLeft());
  }
  Usuario->setText(UsuarioAtual());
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
    if (ui::runOnExit(Usuario)) Senha->setFocus();
    return;
  }
  TFilter5::FormKeyPress(Sender, Key);
}

void TF_VerificaSenha::SpeedButton2Click(QObject*) {
  const QString usuario = Usuario->text().toUpper();
  // An empty user or password would let libpq take the station's own
  // (PGUSER, PGPASSWORD, the password file) in their place.
  bool conectou = false;
  if (!usuario.isEmpty() && !Senha->text().isEmpty()) {
    try {
      Query1->Close();
      Query1->Open();
      db::Database& compartilhado = Query1->database();
      const db::Handle& servidor = compartilhado.requireHandle();
      desconectaLogin();
      QStringList linhas = compartilhado.params();
      defineParametro(linhas, QStringLiteral("SERVER NAME"),
                      compartilhado.paramValue(QStringLiteral("SERVER NAME")));
      defineParametro(linhas, QStringLiteral("USER NAME"), usuario);
      // The password goes to the connection only, never into the lines.
      removeParametro(linhas, QStringLiteral("PASSWORD"));
      Database_Login.params() = linhas;
      // The same server as the shared connection, whatever the lines say.
      db::ConnParams params{{QStringLiteral("host"), servidor.serverHost()},
                            {QStringLiteral("port"), servidor.serverPort()},
                            {QStringLiteral("dbname"), servidor.databaseName()},
                            {QStringLiteral("user"), usuario},
                            {QStringLiteral("password"), Senha->text().toLower()},
                            {QStringLiteral("connect_timeout"), QStringLiteral("10")}};
      try {
        loginHandle_ = db::Handle::connect(params);
      } catch (...) {
        apaga(params[4].second);
        throw;
      }
      apaga(params[4].second);
      Database_Login.setHandle(loginHandle_.get());
      conectou = Database_Login.connected();
    } catch (...) {
      // Wrong credentials, a locked account or a lost server: one answer.
      desconectaLogin();
      conectou = false;
    }
  }
  if (conectou) {
    Conectou = true;
    Senha->clear();
    Close();
    return;
  }
  Conectou = false;
  ui::MessageDlg(TextoSenhaInvalida(), ui::MsgType::Error, ui::mbOK);
  Senha->setFocus();
  Senha->selectAll();
}
