#include "frame/u_commitconfirmado.h"

#include <QLabel>
#include <QPointer>
#include <optional>

#include "db/database.h"
#include "db/replywait.h"
#include "ui/cursor.h"

bool CommitEmDuvida(const std::exception& e) {
  const auto* d = dynamic_cast<const db::EDatabaseError*>(&e);
  return d && d->sqlState() == QLatin1String("08007");  // transaction resolution unknown
}

namespace {

// The line shows the wait while a COMMIT is slow, and what it showed before
// once the outcome is known.
class AvisoEspera {
 public:
  explicit AvisoEspera(QLabel* linha) : linha_(linha) {}
  ~AvisoEspera() {
    if (mostrado_ && linha_ && linha_->text() == TextoAguardandoBanco()) linha_->setText(antes_);
  }
  AvisoEspera(const AvisoEspera&) = delete;
  AvisoEspera& operator=(const AvisoEspera&) = delete;

  // Inside the COMMIT's wait: painted at once, nothing else of the screen runs.
  void Mostrar() {
    if (mostrado_) return;
    mostrado_ = true;
    cursor_.emplace();
    if (!linha_) return;
    antes_ = linha_->text();
    linha_->setText(TextoAguardandoBanco());
    linha_->repaint();
  }

 private:
  QPointer<QLabel> linha_;
  QString antes_;
  bool mostrado_ = false;
  std::optional<ui::HourGlass> cursor_;
};

}  // namespace

void CommitConfirmado(db::Database& banco, const std::function<bool()>& gravado, QLabel* linha) {
  AvisoEspera aviso(linha);
  const auto mostrar = [&aviso] { aviso.Mostrar(); };
  try {
    const db::ReplyWait espera(kEsperaCommitMs, kAvisoCommitMs, mostrar);
    banco.commit();
  } catch (const db::EDatabaseError& e) {
    if (!CommitEmDuvida(e)) throw;
    // The question reconnects, and the lost connection's backend is ended
    // first: what it finds is final. All of it within its own bound, the
    // new session's steps included: the operator still waits.
    bool encontrado = false;
    try {
      const db::ReplyWait decisao(kEsperaConfirmacaoMs, kAvisoCommitMs, mostrar, db::ReplyWait::Span::Whole);
      encontrado = gravado();
    } catch (const db::EDatabaseError&) {
      throw e;
    }
    if (!encontrado)
      throw db::EDatabaseError(
          QStringLiteral("The connection to the database was lost: the open transaction was rolled back"),
          QStringLiteral("08006"));
  }
}

bool ExisteRegistro(db::Database& banco, const QString& sql, double id) {
  db::Query q(banco);
  q.setSQL(sql);
  q.ParamByName(QStringLiteral("id")).setAsFloat(id);
  q.Open();
  return !q.Eof();
}

QString TextoCaixaTalvezSemEtiqueta(const QString& numeroCaixa) {
  return QStringLiteral("A conexão com o banco de dados caiu: a caixa ") + numeroCaixa +
         QStringLiteral(" pode ter ficado gravada sem etiqueta! Verifique-a.");
}

QString TextoAguardandoBanco() { return QStringLiteral("Aguardando o banco de dados..."); }
