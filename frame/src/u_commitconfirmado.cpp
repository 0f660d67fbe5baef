#include "frame/u_commitconfirmado.h"

#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QVariant>
#include <algorithm>
#include <optional>

#include "db/database.h"
#include "db/replywait.h"
#include "ui/cursor.h"
#include "ui/form.h"
#include "ui/style.h"

bool CommitEmDuvida(const std::exception& e) {
  const auto* d = dynamic_cast<const db::EDatabaseError*>(&e);
  return d && d->sqlState() == QLatin1String("08007");  // transaction resolution unknown
}

namespace {

constexpr const char* kLinhaDeEspera = "linhaDeEspera";

// The window the operator has in front: a modal form over the screen, or the screen.
QWidget* JanelaDaFrente() {
  if (QWidget* w = QApplication::activeModalWidget()) return w;
  if (QWidget* w = QApplication::activeWindow()) return w;
  if (QWidget* f = QApplication::focusWidget()) return f->window();
  return ui::windowInUse();
}

// The line shows the wait while a statement is slow, and what it showed
// before once it is over. With no line given, the window in front's own,
// or a band across its foot.
class AvisoEspera {
 public:
  explicit AvisoEspera(QLabel* linha)
      : linha_(linha), dada_(linha != nullptr), inicio_(dada_ ? nullptr : JanelaDaFrente()) {}
  ~AvisoEspera() { Ocultar(); }
  AvisoEspera(const AvisoEspera&) = delete;
  AvisoEspera& operator=(const AvisoEspera&) = delete;

  // Inside the wait: painted at once, nothing else of the screen runs.
  void Mostrar() {
    if (mostrado_) return;
    mostrado_ = true;
    cursor_.emplace();
    if (!dada_) linha_ = LinhaDaFrente();
    if (!linha_) return;
    antes_ = linha_->text();
    linha_->setText(TextoAguardandoBanco());
    linha_->show();
    linha_->raise();
    linha_->repaint();
  }

  void Ocultar() {
    if (!mostrado_) return;
    mostrado_ = false;
    cursor_.reset();
    if (faixa_) {
      delete faixa_.data();
      return;
    }
    if (linha_ && linha_->text() == TextoAguardandoBanco()) linha_->setText(antes_);
  }

 private:
  QLabel* LinhaDaFrente() {
    QWidget* janela = JanelaDaFrente();
    // A dialog the handler closed leaves no window active until the window
    // manager's word is read, which the wait does not do: the window the
    // operator acted on is still the one in front.
    if (!janela && inicio_ && inicio_->isVisible()) janela = inicio_;
    if (!janela) return nullptr;
    if (auto* linha = qobject_cast<QLabel*>(janela->property(kLinhaDeEspera).value<QObject*>()))
      if (linha->isVisibleTo(janela)) return linha;
    auto* faixa = new QLabel(janela);
    faixa->setObjectName(QStringLiteral("lblAguardandoBanco"));
    faixa->setAlignment(Qt::AlignCenter);
    faixa->setFont(ui::verdana(12, true));
    faixa->setAutoFillBackground(true);
    QPalette cores = faixa->palette();
    cores.setColor(QPalette::Window, QColor(0xFF, 0xFF, 0xC0));
    cores.setColor(QPalette::WindowText, Qt::black);
    faixa->setPalette(cores);
    const int altura = faixa->fontMetrics().height() * 2;
    faixa->setGeometry(0, std::max(0, janela->height() - altura), janela->width(), altura);
    faixa_ = faixa;
    return faixa;
  }

  QPointer<QLabel> linha_;
  bool dada_;
  QPointer<QWidget> inicio_;
  QPointer<QLabel> faixa_;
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

QString TextoCaixaNaoGravada(const QString& numeroCaixa) {
  return QStringLiteral("A conexão com o banco de dados caiu: a caixa ") + numeroCaixa +
         QStringLiteral(" não foi gravada! Nenhuma caixa tem este número.");
}

QString TextoAguardandoBanco() { return QStringLiteral("Aguardando o banco de dados..."); }

void DefineLinhaDeEspera(QWidget* tela, QLabel* linha) {
  if (tela) tela->setProperty(kLinhaDeEspera, QVariant::fromValue(static_cast<QObject*>(linha)));
}

void EsperaDaTela(const std::function<void()>& handler) {
  AvisoEspera aviso(nullptr);
  const db::ReplyWait espera(
      kEsperaCommitMs, kAvisoCommitMs, [&aviso] { aviso.Mostrar(); }, db::ReplyWait::Span::EachStatement,
      [&aviso] { aviso.Ocultar(); });
  handler();
}
