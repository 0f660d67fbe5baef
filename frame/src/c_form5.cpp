/*
 * Builds the common frame of the screens: one function lays a tool bar over an empty client area,
 * and three form classes stack on it, each adding window flags or buttons to what its base's
 * constructor has made. Button clicks run handler methods of the form, and Esc, the popup menu and
 * the close button share one path to Close. The name of the screen in use lives in process-wide
 * state, written when a screen shows and cleared when that same screen is destroyed.
 */
#include "frame/c_form5.h"

#include <QContextMenuEvent>
#include <QPrintDialog>
#include <QPrinter>
#include <QVBoxLayout>
#include <algorithm>

#include "rtl/exceptions.h"
#include "ui/application.h"
#include "ui/guard.h"
#include "ui/style.h"

namespace frame {

// Holds the object name of the screen shown last. FormShow and FormDestroy change it through the
// returned reference; it is empty until a first screen shows.
QString& TelaAtual() {
  static QString nome;
  return nome;
}

// Turns true at the end of FormCreate, once the events pending at that moment have run.
bool& TelaCriada() {
  static bool criada = false;
  return criada;
}

}  // namespace frame

// ---- tool bar --------------------------------------------------------------

void BarraFerramentas5::mostra(QToolButton* b, bool visivel) { ToolBar1->setWidgetVisible(b, visivel); }

// Sizes the button from tamanhoBotao, so that field must be set first. With a design size of 70 by
// 26, a caption that needs 92 pixels gives 92 by 26, and one that needs 40 stays at 70 by 26.
QToolButton* BarraFerramentas5::botao(const QString& nome, const QString& texto, const QString& dica,
                                      QToolButton* antes) {
  auto* b = new QToolButton(ToolBar1);
  b->setObjectName(nome);
  b->setText(texto);
  b->setToolTip(dica);
  // The design size is the least; a longer caption widens the button.
  b->setMinimumSize(tamanhoBotao);
  b->setFixedHeight(tamanhoBotao.height());
  b->resize(std::max(b->sizeHint().width(), tamanhoBotao.width()), tamanhoBotao.height());
  // A click leaves the focus in the field being edited, so the click alone does not run its exit
  // handler. Handlers that need the field settled call clearActiveControl first.
  b->setFocusPolicy(Qt::NoFocus);
  b->setToolButtonStyle(Qt::ToolButtonTextOnly);
  b->setAutoRaise(true);
  ToolBar1->insertWidget(antes ? ToolBar1->actionOf(antes) : nullptr, b);
  return b;
}

// Puts a layout on the form itself, and Qt allows one layout per widget, so a descendant lays out
// its own controls inside clientArea. The widgets belong to the form through Qt's parents; the
// returned struct only points at them.
BarraFerramentas5 MontaBarraFerramentas5(QWidget* form, QSize tamanhoBotao) {
  const QColor branco = ui::colorOf(ui::clWhite);
  BarraFerramentas5 b{};
  b.tamanhoBotao = tamanhoBotao;
  auto* layout = new QVBoxLayout(form);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);

  b.Panel_ToolBar = new QFrame(form);
  b.Panel_ToolBar->setObjectName(QStringLiteral("Panel_ToolBar"));
  b.Panel_ToolBar->setFrameStyle(QFrame::NoFrame);
  ui::setBackground(b.Panel_ToolBar, branco);
  auto* barra = new QVBoxLayout(b.Panel_ToolBar);
  barra->setContentsMargins(0, 0, 0, 0);
  barra->setSpacing(0);

  b.Panel_TopToolBar = new QFrame(b.Panel_ToolBar);
  b.Panel_TopToolBar->setObjectName(QStringLiteral("Panel_TopToolBar"));
  b.Panel_TopToolBar->setFixedHeight(4);
  ui::setBackground(b.Panel_TopToolBar, branco);
  barra->addWidget(b.Panel_TopToolBar);

  b.ToolBar1 = new ui::ToolBar(b.Panel_ToolBar);
  b.ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
  ui::setBackground(b.ToolBar1, branco);
  barra->addWidget(b.ToolBar1);
  b.Panel_Separator_1 = new QWidget(b.ToolBar1);
  b.Panel_Separator_1->setObjectName(QStringLiteral("Panel_Separator_1"));
  b.Panel_Separator_1->setFixedWidth(8);
  b.ToolBar1->addWidget(b.Panel_Separator_1);

  b.Bevel_Panel = new QFrame(b.Panel_ToolBar);
  b.Bevel_Panel->setObjectName(QStringLiteral("Bevel_Panel"));
  b.Bevel_Panel->setFrameStyle(QFrame::HLine | QFrame::Sunken);
  barra->addWidget(b.Bevel_Panel);
  layout->addWidget(b.Panel_ToolBar);

  b.clientArea = new QWidget(form);
  b.clientArea->setObjectName(QStringLiteral("clientArea"));
  // The stretch of 1 gives the client area the height that the tool bar leaves.
  layout->addWidget(b.clientArea, 1);
  return b;
}

// ---- TF_Global_Form5 -------------------------------------------------------

TF_Global_Form5::TF_Global_Form5(QWidget* owner)
    : ui::Form(owner), barra_(MontaBarraFerramentas5(this, QSize(70, 26))) {
  setPosition(Position::ScreenCenter);
  Panel_ToolBar = barra_.Panel_ToolBar;
  Bevel_Panel = barra_.Bevel_Panel;
  Panel_TopToolBar = barra_.Panel_TopToolBar;
  ToolBar1 = barra_.ToolBar1;
  Panel_Separator_1 = barra_.Panel_Separator_1;
  setObjectName(QStringLiteral("F_Global_Form5"));
  setWindowTitle(QStringLiteral("<Inserir um Título>"));
  // Single border: the size is the form's own.
  setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                 Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
}

// ---- TF_Single_Form5 -------------------------------------------------------

TF_Single_Form5::TF_Single_Form5(QWidget* owner) : TF_Global_Form5(owner) {
  setObjectName(QStringLiteral("F_Single_Form5"));
  // Replaces the fixed-size dialog flags set by the base constructor: this window can be
  // minimised, and resized by the grip enabled below.
  setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                 Qt::WindowCloseButtonHint);
  setSizeGripEnabled(true);
  setKeyPreview(true);
  B_Sair = barra_.botao(QStringLiteral("B_Sair"), QStringLiteral("&Sair"), QStringLiteral("Fechar a tela"));
  PopupMenu3 = new QMenu(this);
  PopupMenu3->setObjectName(QStringLiteral("PopupMenu3"));
  Sair1 = PopupMenu3->addAction(QStringLiteral("&Sair"));
  Sair1->setObjectName(QStringLiteral("Sair1"));
  Sair1->setShortcut(QKeySequence(Qt::Key_Escape));
  Sair1->setShortcutContext(Qt::WidgetShortcut);  // the form's key map runs it
  ui::on(B_Sair, &QToolButton::clicked, this, [this] { B_SairClick(B_Sair); });
  ui::on(Sair1, &QAction::triggered, this, [this] { Sair1Click(Sair1); });
  // Esc triggers Sair1, whose handler clicks B_Sair, which ends in B_SairClick. Disabling either
  // the action or the button therefore stops Esc from closing the screen.
  keys().add(Qt::Key_Escape, [this] {
    if (Sair1->isEnabled()) Sair1->trigger();
  });
}

// During this destructor a call to FormDestroy reaches this class's version and not a
// descendant's, since the descendant's part of the object is already gone.
TF_Single_Form5::~TF_Single_Form5() { FormDestroy(); }

void TF_Single_Form5::FormCreate() {
  // Handlers of pending events run here, in the middle of creation and before TelaCriada turns
  // true.
  ui::Application::instance().ProcessMessages();
  frame::TelaCriada() = true;
}

void TF_Single_Form5::FormShow() { frame::TelaAtual() = objectName(); }

void TF_Single_Form5::FormDestroy() {
  // If screen A was shown and then B, destroying A leaves B's name in place.
  if (frame::TelaAtual() == objectName()) frame::TelaAtual().clear();
}

void TF_Single_Form5::B_SairClick(QObject*) { Close(); }

// Esc and the button behave alike, the descendant's own close handler included.
void TF_Single_Form5::Sair1Click(QObject*) { B_Sair->click(); }

void TF_Single_Form5::FormKeyPress(QObject*, QChar& Key) { navigateOnEnter(Key, EnterStyle::Screen); }

void TF_Single_Form5::contextMenuEvent(QContextMenuEvent* e) { PopupMenu3->popup(e->globalPos()); }

// ---- TF_Consult_Form5 ------------------------------------------------------

TF_Consult_Form5::TF_Consult_Form5(QWidget* owner) : TF_Single_Form5(owner) {
  setObjectName(QStringLiteral("F_Consult_Form5"));
  // Adds to the flags that the base constructor set; assigning a fresh set would lose the others.
  setWindowFlags(windowFlags() | Qt::WindowMaximizeButtonHint);
  // The consult buttons come before the close button.
  B_Localiza = barra_.botao(QStringLiteral("B_Localiza"), QStringLiteral("&Localizar"),
                            QStringLiteral("Localiza um registro"), B_Sair);
  b_detalhe = barra_.botao(QStringLiteral("b_detalhe"), QStringLiteral("&Detalhes"), QString(), B_Sair);
  b_imprime = barra_.botao(QStringLiteral("b_imprime"), QStringLiteral("&Imprime"), QString(), B_Sair);
  b_grafico = barra_.botao(QStringLiteral("b_grafico"), QStringLiteral("&Gráfico"), QString(), B_Sair);
  barra_.mostra(b_grafico, false);
  B_Sair->setToolTip(QStringLiteral("Fechar a janela"));
  ui::on(B_Localiza, &QToolButton::clicked, this, [this] { B_LocalizaClick(B_Localiza); });
}

// QPrinter is not a QObject, so no Qt parent frees it; the print dialog is a child of the form and
// needs no delete here.
TF_Consult_Form5::~TF_Consult_Form5() { delete printer_; }

// Creates the printer and its dialog on the first request and returns the same dialog afterwards,
// so both keep their state for the life of the form.
QPrintDialog* TF_Consult_Form5::PrintDialog1() {
  if (!printDialog_) {
    printer_ = new QPrinter;
    printDialog_ = new QPrintDialog(printer_, this);
    printDialog_->setObjectName(QStringLiteral("PrintDialog1"));
  }
  return printDialog_;
}

// Settles the field in edit and does no search of its own; a field that refuses to be left aborts
// the click.
void TF_Consult_Form5::B_LocalizaClick(QObject*) {
  if (!clearActiveControl()) rtl::Abort();
}

void TF_Consult_Form5::CliqueTitulo(ui::DBGrid* grid, int Column) { ui::sortByColumn(grid, Column); }

void TF_Consult_Form5::ligaCliqueTitulo(ui::DBGrid* grid) {
  ui::on(grid, &ui::DBGrid::TitleClick, this, [this, grid](int column) { CliqueTitulo(grid, column); });
}
