/*
 * Shows a text in a frameless modal window that stays on top. The window holds two panels in one
 * grid cell: Panel1, with the text as its caption and three buttons, and above it pnlMsgLinhas,
 * with a wrapping label and one Ok button. The caption of Panel1 picks between them when the form
 * is shown, so the free functions fill or clear it before ShowModal. The caller waits there until
 * a button sets the modal result.
 */
#include "frame/u_mensagem.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>
#include <memory>

#include "rtl/strings.h"
#include "ui/application.h"
#include "ui/guard.h"
#include "ui/label.h"

TF_Mensagem* F_Mensagem = nullptr;

namespace {
QPushButton* botaoGrande(QWidget* pai, const QString& nome, const QString& texto) {
  auto* b = new QPushButton(texto, pai);
  b->setObjectName(nome);
  b->setMinimumSize(150, 45);
  b->setFont(ui::timesNewRoman(14, true));
  // In a QDialog a push button is auto-default unless told otherwise, and Enter would then press
  // it.
  b->setAutoDefault(false);
  return b;
}
}  // namespace

TF_Mensagem::TF_Mensagem(QWidget* owner) : ui::Form(owner) {
  setObjectName(QStringLiteral("F_Mensagem"));
  setWindowTitle(QStringLiteral("F_Mensagem"));
  setPosition(Position::ScreenCenter);
  setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
  // The design width holds; a longer text wraps and the form grows down.
  setFixedWidth(760);
  setMinimumHeight(222);
  resize(760, 222);
  const QFont fonte = ui::timesNewRoman(ui::pixelsToPoints(27), true);
  const QColor cor = ui::colorOf(ui::clDarkRed);

  auto* grade = new QGridLayout(this);
  grade->setContentsMargins(0, 0, 0, 0);
  Panel1 = new ui::Panel(this);
  Panel1->setObjectName(QStringLiteral("Panel1"));
  Panel1->setCaptionFont(fonte);
  Panel1->setCaptionColor(cor);
  Panel1->captionLabel()->setWordWrap(true);
  auto* botoes = new QHBoxLayout;
  botoes->addStretch();
  SpeedButton1 = botaoGrande(Panel1, QStringLiteral("SpeedButton1"), QStringLiteral("&Ok <F5>"));
  SpeedButton2 = botaoGrande(Panel1, QStringLiteral("SpeedButton2"), QStringLiteral("&Sim"));
  SpeedButton3 = botaoGrande(Panel1, QStringLiteral("SpeedButton3"), QStringLiteral("&Não"));
  for (auto* b : {SpeedButton1, SpeedButton2, SpeedButton3}) {
    b->setFocusPolicy(Qt::NoFocus);  // speed buttons
    botoes->addWidget(b);
  }
  botoes->addStretch();
  // The cast is unchecked: it needs the panel's own layout to be a QVBoxLayout, so the buttons
  // land below the caption.
  static_cast<QVBoxLayout*>(Panel1->layout())->addLayout(botoes);
  grade->addWidget(Panel1, 0, 0);

  // The multi-line panel lies over Panel1.
  pnlMsgLinhas = new QFrame(this);
  pnlMsgLinhas->setObjectName(QStringLiteral("pnlMsgLinhas"));
  pnlMsgLinhas->setFrameStyle(QFrame::Panel | QFrame::Raised);
  ui::setBackground(pnlMsgLinhas, palette().color(QPalette::Window));
  auto* linhas = new QVBoxLayout(pnlMsgLinhas);
  lblPnlMsg = new ui::Label(pnlMsgLinhas);
  lblPnlMsg->setObjectName(QStringLiteral("lblPnlMsg"));
  lblPnlMsg->setAlignment(Qt::AlignTop | Qt::AlignHCenter);
  lblPnlMsg->setWordWrap(true);
  lblPnlMsg->setFont(fonte);
  ui::setTextColor(lblPnlMsg, cor);
  linhas->addWidget(lblPnlMsg, 1);
  btnOkMsg = botaoGrande(pnlMsgLinhas, QStringLiteral("btnOkMsg"), QStringLiteral("&Ok <F5>"));
  linhas->addWidget(btnOkMsg, 0, Qt::AlignHCenter);
  // Same cell as Panel1, so both fill the window and the raise below decides which one is seen.
  grade->addWidget(pnlMsgLinhas, 0, 0);
  pnlMsgLinhas->raise();

  PlayerErro = new ui::WavePlayer(this, QStringLiteral("C:\\Work\\Erro.wav"));
  PlayerErro->setObjectName(QStringLiteral("PlayerErro"));

  ui::on(SpeedButton1, &QPushButton::clicked, this, [this] { setModalResult(ui::mrOk); });
  // Sim answers mrOk and Não answers mrCancel, not mrYes and mrNo; callers must test for those.
  ui::on(SpeedButton2, &QPushButton::clicked, this, [this] {
    clearActiveControl();
    setModalResult(ui::mrOk);
  });
  ui::on(SpeedButton3, &QPushButton::clicked, this, [this] {
    clearActiveControl();
    setModalResult(ui::mrCancel);
  });
  ui::on(btnOkMsg, &QPushButton::clicked, this, [this] { setModalResult(ui::mrOk); });
  // click() works on a covered or hidden button as long as it is enabled, so F5 also closes the
  // multi-line layout with mrOk.
  keys().add(Qt::Key_F5, [this] { SpeedButton1->click(); });
}

void TF_Mensagem::SomErro() { PlayerErro->play(); }

// A caption with more than blanks uncovers Panel1; an empty one leaves the multi-line panel on
// top. The caption must therefore be set before the form is shown.
void TF_Mensagem::FormShow() {
  if (!rtl::Trim(Panel1->Caption()).isEmpty()) pnlMsgLinhas->hide();
  SomErro();
}

ui::Form::MessageInfo TF_Mensagem::messageInfo() const {
  MessageInfo m = ui::Form::messageInfo();
  // isVisibleTo asks whether the panel would show along with the form, so the answer also holds
  // before the form is on screen.
  const bool linhas = pnlMsgLinhas->isVisibleTo(this);
  m.text = linhas ? lblPnlMsg->text() : Panel1->Caption();
  m.fontSize = linhas ? lblPnlMsg->font().pointSize() : Panel1->font().pointSize();
  m.buttons.clear();
  // A button inside a hidden panel counts as hidden too, so hiding Panel1 takes its three buttons
  // off the list.
  for (auto* b : {SpeedButton1, SpeedButton2, SpeedButton3, btnOkMsg})
    if (b->isVisibleTo(this)) m.buttons << b->text();
  return m;
}

void MostrarMensagem(const QString& texto, int tamanhoFonte) {
  auto& app = ui::Application::instance();
  std::unique_ptr<TF_Mensagem> form(app.CreateForm(F_Mensagem));
  form->Panel1->setCaption(QString());
  form->Panel1->hide();
  form->pnlMsgLinhas->show();
  form->lblPnlMsg->setText(texto);
  ui::setFontSize(form->lblPnlMsg, tamanhoFonte);
  app.ProcessMessages();
  form->ShowModal();
}

namespace {
// tamanhoTexto < 0: a one-line message in Panel1; 0: the multi-line panel at
// its design size.
void MostraNaTela(QWidget* dono, const QString& texto, int tamanhoPainel, int tamanhoTexto) {
  std::unique_ptr<TF_Mensagem> form(new TF_Mensagem(dono));
  F_Mensagem = form.get();
  struct Libera {
    // Declared after the form, so it is destroyed first: the global is null before the window
    // goes, also when ShowModal throws.
    ~Libera() { F_Mensagem = nullptr; }
  } libera;
  ui::setFontSize(form->Panel1, tamanhoPainel);
  if (tamanhoTexto >= 0) {
    form->Panel1->setCaption(QString());
    form->lblPnlMsg->setText(texto);
    if (tamanhoTexto > 0) ui::setFontSize(form->lblPnlMsg, tamanhoTexto);
  } else {
    form->Panel1->setCaption(texto);
  }
  form->SpeedButton1->setVisible(true);
  form->SpeedButton2->setVisible(false);
  form->SpeedButton3->setVisible(false);
  form->ShowModal();
}
}  // namespace

// The flag becomes a size: with font 14, linhas true passes 14 and fills the multi-line label,
// while false passes -1 and fills the caption of Panel1.
void MostrarMensagemTela(QWidget* dono, const QString& texto, int tamanhoFonte, bool linhas) {
  MostraNaTela(dono, texto, tamanhoFonte, linhas ? tamanhoFonte : -1);
}

void MostrarMensagemTelaLinhas(QWidget* dono, const QString& texto, int tamanhoPainel, int tamanhoTexto) {
  MostraNaTela(dono, texto, tamanhoPainel, tamanhoTexto);
}
