/*
 * Message window answered with Sim, Não or OK, with an error sound played by FormShow. The answer
 * is left in resultado as 6, 7 or 1, and the modal result then closes the window. Instances
 * register themselves in a list in order of creation, which lets De find one by its parent and
 * lets the global pointer move to another when its own is destroyed.
 */
#include "frame/u_impressao_etiquetas_mensagem.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QVBoxLayout>
#include <algorithm>
#include <vector>

#include "ui/guard.h"
#include "ui/label.h"

TF_ImpressaoEtiquetasMensagem* F_ImpressaoEtiquetasMensagem = nullptr;

namespace {

// Living instances, oldest first.
std::vector<TF_ImpressaoEtiquetasMensagem*>& vivas() {
  static std::vector<TF_ImpressaoEtiquetasMensagem*> v;
  return v;
}

QPushButton* botao(QWidget* pai, const QString& nome, const QString& texto) {
  auto* b = new QPushButton(texto, pai);
  b->setObjectName(nome);
  b->setMinimumSize(150, 40);
  b->setFont(ui::timesNewRoman(14, true));
  // The keyboard focus stays where it was when the button is clicked.
  b->setFocusPolicy(Qt::NoFocus);  // speed buttons
  b->setAutoDefault(false);
  return b;
}

}  // namespace

TF_ImpressaoEtiquetasMensagem::TF_ImpressaoEtiquetasMensagem(QWidget* owner) : ui::Form(owner) {
  setObjectName(QStringLiteral("F_ImpressaoEtiquetasMensagem"));
  setWindowTitle(QStringLiteral("F_ImpressaoEtiquetasMensagem"));
  setPosition(Position::ScreenCenter);
  setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
  // The design width holds; a longer text wraps and the form grows down.
  setFixedWidth(896);
  setMinimumHeight(130);
  resize(896, 130);
  const QColor cor = ui::colorOf(ui::clDarkRed);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  Panel1 = new ui::Panel(this);
  Panel1->setObjectName(QStringLiteral("Panel1"));
  Panel1->setCaptionFont(ui::timesNewRoman(ui::pixelsToPoints(21), true));
  Panel1->setCaptionColor(cor);
  Panel1->captionLabel()->setWordWrap(true);
  layout->addWidget(Panel1);
  // Unchecked cast: it relies on ui::Panel laying itself out with a QVBoxLayout. Another layout
  // type there would break the insertions below.
  auto* dentro = static_cast<QVBoxLayout*>(Panel1->layout());
  Label1 = new ui::Label(Panel1);
  Label1->setObjectName(QStringLiteral("Label1"));
  Label1->setAlignment(Qt::AlignTop | Qt::AlignHCenter);
  Label1->setWordWrap(true);
  Label1->setFont(ui::timesNewRoman(ui::pixelsToPoints(24), true));
  ui::setTextColor(Label1, cor);
  // Position 0 puts the label above whatever the panel's layout already holds; the buttons are
  // added at the end.
  dentro->insertWidget(0, Label1);
  auto* botoes = new QHBoxLayout;
  botoes->addStretch();
  SpeedButton2 = botao(Panel1, QStringLiteral("SpeedButton2"), QStringLiteral("&Sim"));
  SpeedButton3 = botao(Panel1, QStringLiteral("SpeedButton3"), QStringLiteral("&Não"));
  SpeedButton1 = botao(Panel1, QStringLiteral("SpeedButton1"), QStringLiteral("&OK"));
  // Between the two stretches the buttons stay centred, in the order Sim, Não, OK.
  for (auto* b : {SpeedButton2, SpeedButton3, SpeedButton1}) botoes->addWidget(b);
  botoes->addStretch();
  dentro->addLayout(botoes);
  PopupMenu1 = new QMenu(this);
  PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
  No2 = PopupMenu1->addAction(QStringLiteral("Não"));
  No2->setObjectName(QStringLiteral("No2"));
  No2->setShortcut(QKeySequence(Qt::Key_Escape));
  No2->setShortcutContext(Qt::WidgetShortcut);  // the form's key map runs it
  No2->setVisible(false);
  PlayerErro = new ui::WavePlayer(this, QStringLiteral("C:\\Work\\Erro.wav"));
  PlayerErro->setObjectName(QStringLiteral("PlayerErro"));

  ui::on(SpeedButton2, &QPushButton::clicked, this, [this] { SpeedButton2Click(SpeedButton2); });
  ui::on(SpeedButton3, &QPushButton::clicked, this, [this] { SpeedButton3Click(SpeedButton3); });
  ui::on(SpeedButton1, &QPushButton::clicked, this, [this] { SpeedButton1Click(SpeedButton1); });
  ui::on(No2, &QAction::triggered, this, [this] { SpeedButton3Click(No2); });
  keys().add(Qt::Key_Escape, [this] { No2->trigger(); });
  // Last step on purpose: if the constructor threw earlier, the destructor would not run, and an
  // entry already in the list would dangle.
  vivas().push_back(this);
}

// With A and then B made by Cria, destroying B points the global back to A, while destroying A
// leaves it on B. After the last one it is null.
TF_ImpressaoEtiquetasMensagem::~TF_ImpressaoEtiquetasMensagem() {
  auto& v = vivas();
  v.erase(std::remove(v.begin(), v.end(), this), v.end());
  if (F_ImpressaoEtiquetasMensagem == this) F_ImpressaoEtiquetasMensagem = v.empty() ? nullptr : v.back();
}

// Only this way of creating sets the global pointer; the constructor alone just joins the list.
TF_ImpressaoEtiquetasMensagem* TF_ImpressaoEtiquetasMensagem::Cria(QWidget* owner) {
  auto* f = new TF_ImpressaoEtiquetasMensagem(owner);
  F_ImpressaoEtiquetasMensagem = f;
  return f;
}

// Searches from the newest back, so with several windows under one parent the latest is returned,
// and null when there is none. A null owner matches a window without a parent.
TF_ImpressaoEtiquetasMensagem* TF_ImpressaoEtiquetasMensagem::De(const QWidget* owner) {
  auto& v = vivas();
  for (auto it = v.rbegin(); it != v.rend(); ++it)
    if ((*it)->parent() == owner) return *it;
  return nullptr;
}

void TF_ImpressaoEtiquetasMensagem::SomErro() { PlayerErro->play(); }

void TF_ImpressaoEtiquetasMensagem::FormShow() {
  // Kept between messages: a short one after a long one has the design size.
  resize(width(), minimumHeight());
  SomErro();
}

void TF_ImpressaoEtiquetasMensagem::SpeedButton2Click(QObject*) {
  if (montagem_pallet) LimpaBufferPortaPallet(nullptr);
  clearActiveControl();
  // Stored before the modal result, so the answer is in place when the modal call returns.
  resultado = 6;
  setModalResult(ui::mrOk);
}

// Serves both the Não button and No2, the action Escape triggers, so both answer 7 with mrCancel.
void TF_ImpressaoEtiquetasMensagem::SpeedButton3Click(QObject*) {
  if (montagem_pallet) LimpaBufferPortaPallet(nullptr);
  clearActiveControl();
  resultado = 7;
  setModalResult(ui::mrCancel);
}

void TF_ImpressaoEtiquetasMensagem::SpeedButton1Click(QObject*) {
  if (montagem_pallet) LimpaBufferPortaPallet(nullptr);
  // OK and Sim both close with mrOk; only resultado, 1 against 6, tells them apart.
  resultado = 1;
  setModalResult(ui::mrOk);
}

// The panel's caption wins when it has text; otherwise Label1 holds the message. Text and font
// size come from the same choice.
ui::Form::MessageInfo TF_ImpressaoEtiquetasMensagem::messageInfo() const {
  MessageInfo m = ui::Form::messageInfo();
  const bool curta = !Panel1->Caption().isEmpty();
  m.text = curta ? Panel1->Caption() : Label1->text();
  m.fontSize = curta ? Panel1->font().pointSize() : Label1->font().pointSize();
  return m;
}

void LimpaBufferPortaPallet(QWidget*) noexcept {}
