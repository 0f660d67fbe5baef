#pragma once
// A commit whose outcome the station finds out: when the connection went
// while the COMMIT was with the server, the server may have committed or
// not, and the station asks once the connection is back (and the lost
// connection's backend has ended, so the answer is final).
#include <QString>
#include <exception>
#include <functional>

class QLabel;
class QWidget;
namespace db {
class Database;
}  // namespace db

// How long an operator waits for a COMMIT before the station gives its
// connection up (the handle's reply timeout when shorter), and after how
// long the wait is shown.
inline constexpr int kEsperaCommitMs = 10000;
inline constexpr int kAvisoCommitMs = 500;
// How long, all told, finding out a given-up COMMIT's outcome may take:
// making the connection again (its session prepared) and the look-up.
inline constexpr int kEsperaConfirmacaoMs = 5000;
// The longest a statement of a label job or of a screen's write waits for a
// row another session holds (a login at a psql prompt may hold one
// indefinitely): past it the statement fails with the server's text and its
// work is undone, the connection kept. Well within a statement's bound, so
// the operator is told what held it rather than that the server was silent.
inline constexpr int kEsperaMaximaTravaMs = 3000;

// Commits the open transaction of banco. A slow COMMIT shows
// TextoAguardandoBanco on linha (when given) and the hourglass until its
// outcome is known. With the COMMIT's outcome unknown, asks through gravado
// (true when the transaction's work is there; its statement makes the
// connection again), all of it within kEsperaConfirmacaoMs: found, it
// returns as a commit does; not found, it raises the loss of the
// transaction; when it cannot ask, it raises the doubt (CommitEmDuvida).
void CommitConfirmado(db::Database& banco, const std::function<bool()>& gravado, QLabel* linha = nullptr);
bool CommitEmDuvida(const std::exception& e);
// Whether the query (one :id bind) finds a row on banco.
bool ExisteRegistro(db::Database& banco, const QString& sql, double id);
// The warning for a box the database may hold without its label.
QString TextoCaixaTalvezSemEtiqueta(const QString& numeroCaixa);
// The warning for a box the database is known not to hold.
QString TextoCaixaNaoGravada(const QString& numeroCaixa);
// The screens' line while the station waits for the database.
QString TextoAguardandoBanco();
// The line of tela that shows TextoAguardandoBanco while the station waits;
// a screen of none shows it on a band across its foot.
void DefineLinhaDeEspera(QWidget* tela, QLabel* linha);
// What each of the library's handlers runs inside: every statement it runs
// (its own, or one waiting for the connection while the label thread's
// holds it) is given up after kEsperaCommitMs, and one slower than
// kAvisoCommitMs shows the hourglass and TextoAguardandoBanco on the line
// of the window in front until it is over.
void EsperaDaTela(const std::function<void()>& handler);
