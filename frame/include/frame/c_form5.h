#pragma once
// The base forms of the screens: TF_Global_Form5 (the white tool bar),
// TF_Single_Form5 (close button, Esc, Enter navigation, the current screen
// name) and TF_Consult_Form5 (search, detail, print and graph buttons, title
// sort of a grid).
//
// Descendants put their controls in clientArea(), override the handlers and
// call the base one as the inherited handler. Create them with ui::create<T>
// (or Application::CreateForm) so the most derived FormCreate runs; a
// descendant's FormDestroy runs from its own destructor.
#include <QAction>
#include <QFrame>
#include <QMenu>
#include <QSize>
#include <QString>
#include <QToolButton>

#include "ui/dbgrid.h"
#include "ui/form.h"
#include "ui/toolbar.h"

class QPrintDialog;
class QPrinter;

// The white tool bar at the top of the base forms.
struct BarraFerramentas5 {
  QFrame* Panel_ToolBar;
  QFrame* Bevel_Panel;
  QFrame* Panel_TopToolBar;
  ui::ToolBar* ToolBar1;
  QWidget* Panel_Separator_1;
  QWidget* clientArea;
  QSize tamanhoBotao;
  // A tool button of the bar (no focus, like the speed buttons), at the end
  // or before the button antes.
  QToolButton* botao(const QString& nome, const QString& texto, const QString& dica = QString(),
                     QToolButton* antes = nullptr);
  // Shows or hides a button of the bar.
  void mostra(QToolButton* b, bool visivel);
};
BarraFerramentas5 MontaBarraFerramentas5(QWidget* form, QSize tamanhoBotao);

class TF_Global_Form5 : public ui::Form {
  Q_OBJECT
 public:
  explicit TF_Global_Form5(QWidget* owner = nullptr);
  QWidget* clientArea() const { return barra_.clientArea; }

  QFrame* Panel_ToolBar;
  QFrame* Bevel_Panel;
  QFrame* Panel_TopToolBar;
  ui::ToolBar* ToolBar1;
  QWidget* Panel_Separator_1;

 protected:
  BarraFerramentas5 barra_;
};

class TF_Single_Form5 : public TF_Global_Form5 {
  Q_OBJECT
 public:
  explicit TF_Single_Form5(QWidget* owner = nullptr);
  ~TF_Single_Form5() override;

  QToolButton* B_Sair;
  QMenu* PopupMenu3;
  QAction* Sair1;

  virtual void FormCreate();
  virtual void FormDestroy();
  virtual void B_SairClick(QObject* Sender);
  virtual void Sair1Click(QObject* Sender);

 protected:
  void FormShow() override;
  void FormKeyPress(QObject* Sender, QChar& Key) override;
  void contextMenuEvent(QContextMenuEvent* e) override;
};

class TF_Consult_Form5 : public TF_Single_Form5 {
  Q_OBJECT
 public:
  explicit TF_Consult_Form5(QWidget* owner = nullptr);
  ~TF_Consult_Form5() override;

  QToolButton* B_Localiza;
  QToolButton* b_detalhe;
  QToolButton* b_imprime;
  QToolButton* b_grafico;
  QPrintDialog* PrintDialog1();  // made on first use

  // Clears the active control so a pending edit is committed by its exit
  // handler first; a refusal ends the descendant's search (silent abort).
  virtual void B_LocalizaClick(QObject* Sender);
  // Sorts the grid's query by the clicked column (bind it with ligaCliqueTitulo).
  virtual void CliqueTitulo(ui::DBGrid* grid, int Column);
  void ligaCliqueTitulo(ui::DBGrid* grid);

 private:
  QPrinter* printer_ = nullptr;
  QPrintDialog* printDialog_ = nullptr;
};

namespace frame {
// The library-wide state the screens keep: the current screen's name and
// whether a screen has been created. Nothing reads them but the tests.
QString& TelaAtual();
bool& TelaCriada();
}  // namespace frame
