/*
 * Shows exceptions to the operator one at a time in a frameless modal window. Translate queues
 * them, trata decides how each is handled, and mostraMensagem has the database turn the raw
 * message into the text shown. A message containing CTB_ONLINE opens the list of accounting
 * inconsistencies instead, and failures on that path return to the front of the same queue. The
 * raw message stays in sMensagemTecnica for the copy command.
 */
#include "frame/u_erro.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QHBoxLayout>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextDocument>
#include <QVBoxLayout>
#include <algorithm>
#include <memory>

#include "db/database.h"
#include "frame/u_kovar.h"
#include "frame/u_processarcontabilizacaoinconsistencia.h"
#include "rtl/exceptions.h"
#include "ui/application.h"
#include "ui/guard.h"
#include "ui/label.h"
#include "ui/style.h"

TF_Erro* F_Erro = nullptr;

namespace {

// Errors pass through to the caller; inconsistencias collects them.
void executa(const QString& sql) {
  db::Query q(BancoDaBiblioteca());
  q.add(sql);
  q.ExecSQL();
}

}  // namespace

TF_Erro::TF_Erro(QWidget* owner) : ui::Form(owner) {
  setObjectName(QStringLiteral("F_Erro"));
  setWindowTitle(QStringLiteral("Mensagem"));
  setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
  setPosition(Position::ScreenCenter);
  ui::setBackground(this, ui::colorOf(ui::clWhite));
  resize(460, 210);

  Memo1 = new QPlainTextEdit(this);
  Memo1->setObjectName(QStringLiteral("Memo1"));
  Memo1->setReadOnly(true);
  Memo1->setFrameStyle(QFrame::NoFrame);
  Memo1->setContextMenuPolicy(Qt::CustomContextMenu);
  ui::setBackground(Memo1, ui::colorOf(ui::clWhite));

  SpeedButton1 = new QPushButton(QStringLiteral("&OK"), this);
  SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
  SpeedButton1->setFocusPolicy(Qt::NoFocus);
  SpeedButton1->setFlat(true);

  PopupMenu1 = new QMenu(this);
  PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
  Copiarinformaestcnicas1 = PopupMenu1->addAction(QStringLiteral("Copiar informações técnicas"));
  Copiarinformaestcnicas1->setObjectName(QStringLiteral("Copiarinformaestcnicas1"));
  Fechar1 = PopupMenu1->addAction(QStringLiteral("Fechar"));
  Fechar1->setObjectName(QStringLiteral("Fechar1"));
  Fechar1->setShortcut(QKeySequence(Qt::Key_Return));
  Fechar1->setShortcutContext(Qt::WidgetShortcut);  // the form's key map runs it

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(Memo1, 1);
  auto* barra = new QHBoxLayout;
  barra->addStretch();
  barra->addWidget(SpeedButton1);
  layout->addLayout(barra);

  ui::on(SpeedButton1, &QPushButton::clicked, this, [this] { SpeedButton1Click(SpeedButton1); });
  ui::on(Fechar1, &QAction::triggered, this, [this] { SpeedButton1Click(Fechar1); });
  ui::on(Copiarinformaestcnicas1, &QAction::triggered, this,
         [this] { Copiarinformaestcnicas1Click(Copiarinformaestcnicas1); });
  // A scroll area reports this point in the coordinates of its viewport, hence the mapping through
  // it.
  ui::on(Memo1, &QWidget::customContextMenuRequested, this,
         [this](const QPoint& p) { PopupMenu1->popup(Memo1->viewport()->mapToGlobal(p)); });
  // Return and the keypad's Enter go through Fechar1 and so end in the same handler as the button,
  // which takes no focus.
  keys().add(Qt::Key_Return, [this] { Fechar1->trigger(); });
  keys().add(Qt::Key_Enter, Qt::KeypadModifier, [this] { Fechar1->trigger(); });
}

QString TF_Erro::InformacoesTecnicas() const {
  return QStringList{QStringLiteral("****** Mensagem Exibida ******"), Memo1->toPlainText(), QString(),
                     QStringLiteral("****** Mensagem Técnica ******"), sMensagemTecnica}
      .join(QLatin1Char('\n'));
}

void TF_Erro::Copiarinformaestcnicas1Click(QObject*) {
  QApplication::clipboard()->setText(InformacoesTecnicas());
}

void TF_Erro::SpeedButton1Click(QObject*) { setModalResult(ui::mrOk); }

ui::Form::MessageInfo TF_Erro::messageInfo() const {
  MessageInfo m = ui::Form::messageInfo();
  m.text = Memo1->toPlainText();
  m.fontSize = Memo1->font().pointSize();
  return m;
}

// Safe to enter again while a message is up: the modal loop can raise further errors, and such a
// call only queues its exception and returns. The outer call's loop then shows it, so windows do
// not stack.
void TF_Erro::Translate(QObject*, const std::exception_ptr& E) noexcept {
  if (!E) return;
  try {
    pendentes_.push_back({E, false});
    if (tratando_) return;  // shown once the one that is up has closed
    tratando_ = true;
    while (!pendentes_.empty()) {
      // Copied and removed before it is handled, because trata may push new entries onto the front
      // of the queue.
      const Pendente p = pendentes_.front();
      pendentes_.pop_front();
      try {
        trata(p);
      } catch (...) {
        // Showing failed (no window system, out of memory): the log keeps it.
        qWarning("%s", qUtf8Printable(rtl::exceptionMessage(p.erro)));
      }
    }
  } catch (...) {
  }
  tratando_ = false;
}

void TF_Erro::trata(const Pendente& p) {
  try {
    // Rethrown only to learn its type; the stored exception stays usable for the message below.
    std::rethrow_exception(p.erro);
  } catch (const rtl::EAbort&) {
    return;  // the silent abort shows nothing
  } catch (...) {
  }
  const QString mensagem = rtl::exceptionMessage(p.erro);
  // soMensagem marks failures of the inconsistency path. Without it, one whose own text contained
  // CTB_ONLINE would open the list again, and could do so endlessly.
  if (p.soMensagem || !mensagem.contains(QLatin1String("CTB_ONLINE"))) {
    mostraMensagem(mensagem);
    return;
  }
  // The posting's own message is not shown; what failed on the way is, first.
  std::deque<std::exception_ptr> falhas = inconsistencias();
  // Walked backwards because each push goes to the front: failures A and B are queued as B, then
  // A, and so are shown as A, B, ahead of whatever was waiting.
  for (auto it = falhas.rbegin(); it != falhas.rend(); ++it) pendentes_.push_front({*it, true});
}

void TF_Erro::mostraMensagem(const QString& mensagem) {
  // Set before the query, so the technical text is there whichever way the lookup ends.
  sMensagemTecnica = mensagem;
  QString texto;
  try {
    db::Query q(BancoDaBiblioteca());
    q.add(QStringLiteral("select pkg_erro.mensagem_erro(:1) mensagem from dual"));
    q.ParamByName(QStringLiteral("1")).setAsString(mensagem);
    q.Open();
    texto = q.Eof() ? QString() : q.FieldByName(QStringLiteral("mensagem")).AsString();
  } catch (...) {
    // Database unreachable or the statement failed: the raw message.
    texto = mensagem;
  }
  Memo1->setPlainText(texto);
  // No size of its own: the form grows down to its whole text.
  layout()->activate();
  // The width left for text after both document margins and 8 spare pixels; the wrapped height is
  // measured with at least 100.
  const int largura = Memo1->width() - 2 * int(Memo1->document()->documentMargin()) - 8;
  const int alto =
      Memo1->fontMetrics()
          .boundingRect(QRect(0, 0, std::max(largura, 100), 100000), Qt::TextWordWrap, ui::displayText(texto))
          .height();
  // The form's height without the memo, plus what the text needs, but never under 210. With a form
  // of 210, a memo of 160 and margins of 4, a text 300 high gives 50 + 300 + 8 + 8 = 366, while
  // one 40 high gives 106 and so 210. A short message thus shrinks the form again after a long
  // one.
  resize(width(),
         std::max(210, height() - Memo1->height() + alto + 2 * int(Memo1->document()->documentMargin()) + 8));
  ShowModal();
}

// Returns failures instead of throwing, at most one from each block, in the order they happened.
std::deque<std::exception_ptr> TF_Erro::inconsistencias() {
  std::deque<std::exception_ptr> falhas;
  try {
    executa(QStringLiteral("CALL pkg_inconsistencia_contabil.grava_inconsistencia()"));
    // Owned by this block, so the list form is destroyed before the clearing below starts.
    std::unique_ptr<TF_ProcessarContabilizacaoInconsistencia> lista(
        ui::Application::instance().CreateForm(F_ProcessarContabilizacaoInconsistencia));
    if (lista->AbreInconsistencias()) lista->ShowModal();
  } catch (...) {
    falhas.push_back(std::current_exception());
  }
  // Cleared whatever happened above.
  try {
    executa(QStringLiteral("CALL pkg_inconsistencia_contabil.zera_inconsistencia()"));
    executa(QStringLiteral("DELETE FROM KOVAR_FIS.INCONSISTENCIA_CONTABILIZACAO"));
  } catch (...) {
    falhas.push_back(std::current_exception());
  }
  return falhas;
}
