/*
 * Gives small dialogs a shared OK and Cancel frame: each button first makes the field in edit
 * finish its exit, then sets the modal result, and Enter moves between the fields.
 */
#include "frame/c_filter5.h"

#include "rtl/exceptions.h"
#include "ui/guard.h"

TFilter5::TFilter5(QWidget* owner) : ui::Form(owner), barra_(MontaBarraFerramentas5(this, QSize(67, 25))) {
  Panel_ToolBar = barra_.Panel_ToolBar;
  Bevel_Panel = barra_.Bevel_Panel;
  Panel_TopToolBar = barra_.Panel_TopToolBar;
  ToolBar1 = barra_.ToolBar1;
  setObjectName(QStringLiteral("Filter5"));
  setKeyPreview(true);
  SpeedButton2 = barra_.botao(QStringLiteral("SpeedButton2"), QStringLiteral("&OK"));
  SpeedButton1 = barra_.botao(QStringLiteral("SpeedButton1"), QStringLiteral("&Cancela"));
  ui::on(SpeedButton2, &QToolButton::clicked, this, [this] { SpeedButton2Click(SpeedButton2); });
  ui::on(SpeedButton1, &QToolButton::clicked, this, [this] { SpeedButton1Click(SpeedButton1); });
}

// A refusal of the exit handler keeps the dialog open (silent abort).
void TFilter5::SpeedButton2Click(QObject*) {
  if (!clearActiveControl()) rtl::Abort();
  setModalResult(ui::mrOk);
}

void TFilter5::SpeedButton1Click(QObject*) {
  // Cancelling passes the same test as OK, so a field whose exit handler refuses keeps the dialog
  // open here as well.
  if (!clearActiveControl()) rtl::Abort();
  setModalResult(ui::mrCancel);
}

void TFilter5::FormKeyPress(QObject*, QChar& Key) { navigateOnEnter(Key, EnterStyle::Dialog); }
