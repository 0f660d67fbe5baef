#pragma once
// TFilter5: the base of the modal OK/Cancel dialogs. OK and Cancela first
// clear the active control (its exit handler runs) and then set the modal
// result; Enter moves on, errors while the focus moves are ignored.
#include "frame/c_form5.h"
#include "ui/toolbar.h"

class TFilter5 : public ui::Form {
  Q_OBJECT
 public:
  explicit TFilter5(QWidget* owner = nullptr);
  QWidget* clientArea() const { return barra_.clientArea; }

  QFrame* Panel_ToolBar;
  QFrame* Bevel_Panel;
  QFrame* Panel_TopToolBar;
  ui::ToolBar* ToolBar1;
  QToolButton* SpeedButton2;  // &OK
  QToolButton* SpeedButton1;  // &Cancela

  virtual void SpeedButton2Click(QObject* Sender);
  virtual void SpeedButton1Click(QObject* Sender);

 protected:
  void FormKeyPress(QObject* Sender, QChar& Key) override;
  BarraFerramentas5 barra_;
};
