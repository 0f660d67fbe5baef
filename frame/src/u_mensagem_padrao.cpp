/*
 * Shows a centred modal message whose window takes the size of its text, with an optional error
 * sound. MostrarMensagemPadrao may be called from a worker thread: it moves itself to the
 * application's thread before it touches a widget. It then sets the font, the text, the sound flag
 * and the visible button, fixes the size and runs the form modally. The sound flag is read in
 * FormShow, so it has to be set before that.
 */
#include "frame/u_mensagem_padrao.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QThread>
#include <QVBoxLayout>
#include <memory>

#include "rtl/strings.h"
#include "ui/application.h"
#include "ui/guard.h"
#include "ui/label.h"
#include "ui/synchronize.h"

TF_MensagemPadrao* F_MensagemPadrao = nullptr;

TF_MensagemPadrao::TF_MensagemPadrao(QWidget* owner) : ui::Form(owner) {
  setObjectName(QStringLiteral("F_MensagemPadrao"));
  setWindowTitle(QStringLiteral("Mensagem"));
  setPosition(Position::ScreenCenter);
  // No border icons under any window manager: some draw minimise, maximise
  // and close on every title bar they draw, whatever the hints ask, so the
  // form asks for no title bar; its lowered panel is its border.
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowStaysOnTopHint);
  setKeyPreview(true);
  auto* layout = new QVBoxLayout(this);
  pnlMsg = new ui::Panel(this);
  pnlMsg->setObjectName(QStringLiteral("pnlMsg"));
  pnlMsg->setBevel(ui::Panel::Bevel::Lowered);
  layout->addWidget(pnlMsg);
  auto* dentro = pnlMsg->layout();
  lblMsg = new ui::Label(pnlMsg);
  lblMsg->setObjectName(QStringLiteral("lblMsg"));
  lblMsg->setAlignment(Qt::AlignCenter);
  lblMsg->setWordWrap(true);
  lblMsg->setFont(ui::verdana(ui::pixelsToPoints(19), true));
  ui::setTextColor(lblMsg, ui::colorOf(ui::clRed));
  // A wrapping label could otherwise settle for a narrow, tall column; this keeps short lines on
  // one row.
  lblMsg->setMinimumWidth(420);
  dentro->addWidget(lblMsg);
  auto* botoes = new QHBoxLayout;
  botoes->addStretch();
  btnOk = new QPushButton(QStringLiteral("Ok"), pnlMsg);
  btnOk->setObjectName(QStringLiteral("btnOk"));
  // Enter presses Ok.
  btnOk->setDefault(true);
  btnSim = new QPushButton(QStringLiteral("&Sim"), pnlMsg);
  btnSim->setObjectName(QStringLiteral("btnSim"));
  btnNao = new QPushButton(QStringLiteral("&Não"), pnlMsg);
  btnNao->setObjectName(QStringLiteral("btnNao"));
  for (auto* b : {btnOk, btnSim, btnNao}) {
    b->setMinimumSize(100, 40);
    botoes->addWidget(b);
  }
  botoes->addStretch();
  // Unchecked cast: the panel's layout has to be a QVBoxLayout for the button row to go under the
  // label.
  static_cast<QVBoxLayout*>(dentro)->addLayout(botoes);
  ui::on(btnOk, &QPushButton::clicked, this, [this] { setModalResult(ui::mrOk); });
  ui::on(btnSim, &QPushButton::clicked, this, [this] { setModalResult(ui::mrYes); });
  ui::on(btnNao, &QPushButton::clicked, this, [this] { setModalResult(ui::mrNo); });
  PlayerErro = new ui::WavePlayer(this, QStringLiteral("c:\\work\\Erro.wav"));
  PlayerErro->setObjectName(QStringLiteral("PlayerErro"));
}

// Only the text and its size are replaced, since they live in lblMsg; the rest is what the base
// form reports.
ui::Form::MessageInfo TF_MensagemPadrao::messageInfo() const {
  MessageInfo m = ui::Form::messageInfo();
  m.text = lblMsg->text();
  m.fontSize = lblMsg->font().pointSize();
  return m;
}

void TF_MensagemPadrao::SomErro() { PlayerErro->play(); }

void TF_MensagemPadrao::FormShow() {
  if (DisparaSomErro) SomErro();
  // The form paints before the sound ends.
  ui::Application::instance().ProcessMessages();
}

void MostrarMensagemPadrao(const QString& texto, int tamanhoFonte, bool tocaSom) {
  auto* app = QCoreApplication::instance();
  // Widgets belong to the application's thread. The second entry, made through synchronize, finds
  // the threads equal and goes on to build the form. With no application object the test is
  // skipped.
  if (app && QThread::currentThread() != app->thread()) {
    // The lambda holds references to this call's arguments, so it must finish before this call
    // returns.
    ui::synchronize([&] { MostrarMensagemPadrao(texto, tamanhoFonte, tocaSom); });
    return;
  }
  auto& application = ui::Application::instance();
  application.createHandle();
  // The form's owner is the application's window, which is why createHandle comes first.
  std::unique_ptr<TF_MensagemPadrao> form(new TF_MensagemPadrao(application.handle()));
  ui::setFontSize(form->lblMsg, tamanhoFonte);
  form->lblMsg->setText(rtl::Trim(texto));
  form->DisparaSomErro = tocaSom;
  form->btnSim->hide();
  form->btnNao->hide();
  form->btnOk->show();
  // Its size is its text's, and fixed: a window manager then offers no
  // maximize button either.
  form->adjustSize();
  ui::fitToContents(form.get());
  // Has to follow the font, text and hide calls, because the size is worked out from them.
  form->setFixedSize(form->size());
  form->ShowModal();
}
