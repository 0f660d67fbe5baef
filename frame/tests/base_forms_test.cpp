// The base forms: components, Enter navigation, Esc through the descendant's
// own close handler, OK after the exit handler, the screen name, title sort.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QStandardItemModel>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>
#include <memory>

#include "db/database.h"
#include "frame/c_filter5.h"
#include "frame/c_form5.h"
#include "rtl/exceptions.h"
#include "testsupport/errors.h"
#include "testsupport/overdatabase.h"
#include "ui/application.h"
#include "ui/seam.h"

namespace {

// Puts three edits on whichever base form is under test, in the order edt1, edt2, edt3, which is
// also their tab order. The base must offer clientArea().
template <class Base>
class Tela : public Base {
 public:
  explicit Tela(QWidget* owner = nullptr) : Base(owner) {
    this->setObjectName(QStringLiteral("F_TelaTeste"));
    auto* l = new QVBoxLayout(this->clientArea());
    // The loop runs over the addresses of the members, so each new edit is stored straight into
    // its field.
    for (auto** e : {&edt1, &edt2, &edt3}) {
      *e = new QLineEdit(this->clientArea());
      l->addWidget(*e);
    }
    edt1->setObjectName(QStringLiteral("edt1"));
    edt2->setObjectName(QStringLiteral("edt2"));
    edt3->setObjectName(QStringLiteral("edt3"));
  }
  QLineEdit *edt1, *edt2, *edt3;
};

// A descendant with its own close handler, as the screens have.
template <class Base>
class TelaComSair : public Tela<Base> {
 public:
  using Tela<Base>::Tela;
  // Counts the calls to the handler, refused ones included.
  int sairs = 0;
  bool deixaSair = true;
  void B_SairClick(QObject* Sender) override {
    ++sairs;
    // With deixaSair false the base handler is not reached and the form stays open.
    if (deixaSair) Base::B_SairClick(Sender);
  }
};

void mostraAtiva(QWidget* w) {
  w->show();
  w->activateWindow();
  // Key events need an active window to have a focus widget. A failed ASSERT leaves only this
  // helper, not the calling test.
  ASSERT_TRUE(QTest::qWaitForWindowActive(w));
}

void tecla(int key) {
  // The key goes to whatever holds the focus, not to a named edit, so the tests follow the focus
  // as a user would.
  QWidget* f = QApplication::focusWidget();
  ASSERT_NE(f, nullptr);
  QTest::keyClick(f, Qt::Key(key));
}

// Runs f once the form is in its modal loop.
void quandoModal(ui::Form* f, std::function<void()> acao) {
  // ShowModal blocks, so this must be called before it: the zero timer fires once the modal loop
  // handles events. With f as context, the action is dropped if the form dies first.
  QTimer::singleShot(0, f, [f, acao] {
    f->activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(f));
    acao();
  });
}

}  // namespace

TEST(BaseForms, ComponentsCaptionsAndHints) {
  std::unique_ptr<TF_Consult_Form5> c(ui::create<TF_Consult_Form5>(nullptr));
  EXPECT_EQ(c->windowTitle(), QStringLiteral("<Inserir um Título>"));
  EXPECT_TRUE(c->KeyPreview());
  struct {
    QToolButton* b;
    const char* name;
    const char* text;
    const char* hint;
  } botoes[] = {
      {c->B_Sair, "B_Sair", "&Sair", "Fechar a janela"},
      {c->B_Localiza, "B_Localiza", "&Localizar", "Localiza um registro"},
      {c->b_detalhe, "b_detalhe", "&Detalhes", ""},
      {c->b_imprime, "b_imprime", "&Imprime", ""},
      {c->b_grafico, "b_grafico", "&Gráfico", ""},
  };
  for (const auto& b : botoes) {
    EXPECT_EQ(b.b->objectName(), QString::fromUtf8(b.name));
    EXPECT_EQ(b.b->text(), QString::fromUtf8(b.text));
    EXPECT_EQ(b.b->toolTip(), QString::fromUtf8(b.hint));
    EXPECT_EQ(b.b->size(), QSize(70, 26));
  }
  // The form has not been shown, so isVisible() would be false for every button; isVisibleTo()
  // tells whether this one was hidden by itself.
  EXPECT_FALSE(c->b_grafico->isVisibleTo(c.get()));
  EXPECT_EQ(c->Sair1->text(), QStringLiteral("&Sair"));
  EXPECT_EQ(c->Sair1->shortcut(), QKeySequence(Qt::Key_Escape));
  for (const char* n : {"Panel_ToolBar", "Bevel_Panel", "Panel_TopToolBar", "ToolBar1", "Panel_Separator_1", "PopupMenu3"})
    EXPECT_NE(c->findChild<QObject*>(QString::fromLatin1(n)), nullptr) << n;

  std::unique_ptr<TF_Single_Form5> s(ui::create<TF_Single_Form5>(nullptr));
  EXPECT_EQ(s->B_Sair->toolTip(), QStringLiteral("Fechar a tela"));

  std::unique_ptr<TFilter5> f(new TFilter5);
  EXPECT_TRUE(f->KeyPreview());
  EXPECT_EQ(f->SpeedButton2->text(), QStringLiteral("&OK"));
  EXPECT_EQ(f->SpeedButton1->text(), QStringLiteral("&Cancela"));
  EXPECT_EQ(f->SpeedButton2->size(), QSize(67, 25));
}

TEST(BaseForms, EnterInTheLastControlWrapsToTheFirst) {
  std::unique_ptr<Tela<TF_Single_Form5>> t(ui::create<Tela<TF_Single_Form5>>(nullptr));
  mostraAtiva(t.get());
  t->edt1->setFocus();
  // Starting in edt1, three presses visit edt2 and edt3 and come back to edt1.
  for (QWidget* esperado : {static_cast<QWidget*>(t->edt2), static_cast<QWidget*>(t->edt3),
                            static_cast<QWidget*>(t->edt1)}) {
    tecla(Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), esperado);
  }
  // Tool buttons take no focus: Enter never lands on B_Sair.
  EXPECT_EQ(t->B_Sair->focusPolicy(), Qt::NoFocus);
}

TEST(BaseForms, EnterInAGridOnItsLastColumnSelectsTheFirstAndKeepsTheFocus) {
  std::unique_ptr<Tela<TF_Consult_Form5>> t(ui::create<Tela<TF_Consult_Form5>>(nullptr));
  auto* grid = new ui::DBGrid(t->clientArea());
  t->clientArea()->layout()->addWidget(grid);
  // Four columns make index 3 the last one. The model is declared after the form and so is
  // destroyed before it, which is why the grid lets go of it at the end.
  QStandardItemModel model(3, 4);
  grid->setModel(&model);
  mostraAtiva(t.get());
  grid->setFocus();
  // Starting in the last row as well shows that Enter goes from (2, 3) to (2, 0) and does not
  // leave the row.
  grid->setCurrentIndex(model.index(2, 3));
  tecla(Qt::Key_Return);
  EXPECT_EQ(grid->SelectedIndex(), 0);
  EXPECT_EQ(grid->currentIndex().row(), 2);
  EXPECT_EQ(QApplication::focusWidget(), grid);
  grid->setModel(nullptr);
}

TEST(BaseForms, EscRunsTheDescendantsOwnCloseHandler) {
  // Both levels that carry B_Sair, modal and modeless.
  auto caso = [](auto* t) {
    // Takes ownership of the raw pointer; the type is derived from the argument because caso
    // serves two different form classes.
    std::unique_ptr<std::remove_pointer_t<decltype(t)>> dono(t);
    t->deixaSair = false;
    quandoModal(t, [t] {
      tecla(Qt::Key_Escape);   // refused by the descendant: still open
      EXPECT_TRUE(t->inModalLoop());
      t->deixaSair = true;
      tecla(Qt::Key_Escape);
    });
    // Focus is given before ShowModal so that the first Esc has an edit to arrive at.
    t->edt1->setFocus();
    EXPECT_EQ(t->ShowModal(), ui::mrCancel);
    // The refused Esc counts 1 and the accepted one 2; the button click below makes it 3.
    EXPECT_EQ(t->sairs, 2);
    // The button and Esc behave alike.
    mostraAtiva(t);
    t->B_Sair->click();
    EXPECT_FALSE(t->isVisible());
    EXPECT_EQ(t->sairs, 3);
  };
  caso(ui::create<TelaComSair<TF_Single_Form5>>(nullptr));
  caso(ui::create<TelaComSair<TF_Consult_Form5>>(nullptr));
}

TEST(BaseForms, ScreenNameAndCreatedFlag) {
  // The flag is shared by the whole program and earlier tests create screens too, so it is lowered
  // first.
  frame::TelaCriada() = false;
  {
    std::unique_ptr<Tela<TF_Single_Form5>> t(ui::create<Tela<TF_Single_Form5>>(nullptr));
    EXPECT_TRUE(frame::TelaCriada());
    t->show();
    EXPECT_EQ(frame::TelaAtual(), QStringLiteral("F_TelaTeste"));
  }
  // The name is cleared when the screen is destroyed at the end of the block above.
  EXPECT_TRUE(frame::TelaAtual().isEmpty());
}

TEST(Filter5, OkRunsTheFocusedEditsExitHandlerBeforeTheModalResult) {
  std::unique_ptr<Tela<TFilter5>> d(new Tela<TFilter5>);
  // Starts at -1 so that a handler that never ran cannot be mistaken for one that saw mrNone.
  int resultadoNaSaida = -1;
  int saidas = 0;
  bool aceita = false;
  ui::setOnExit(d->edt2, [&] {
    ++saidas;
    resultadoNaSaida = d->ModalResult();
    return aceita;
  });
  quandoModal(d.get(), [&] {
    d->edt2->setFocus();
    // click() does not move the focus, so edt2 never loses it; its exit handler runs only because
    // the OK handler asks for it.
    d->SpeedButton2->click();  // refused: the dialog stays
    EXPECT_TRUE(d->inModalLoop());
    EXPECT_EQ(QApplication::focusWidget(), d->edt2);
    aceita = true;
    d->SpeedButton2->click();
  });
  EXPECT_EQ(d->ShowModal(), ui::mrOk);
  EXPECT_EQ(saidas, 2);
  // The second, accepted exit still saw mrNone, so the modal result is set after the handler has
  // agreed.
  EXPECT_EQ(resultadoNaSaida, ui::mrNone);
}

TEST(Filter5, CancelaAndEnterNavigationIgnoringExitErrors) {
  Errors errors;
  std::unique_ptr<Tela<TFilter5>> d(new Tela<TFilter5>);
  ui::setOnExit(d->edt1, []() -> bool { throw rtl::Exception(QStringLiteral("campo inválido")); });
  quandoModal(d.get(), [&] {
    d->edt1->setFocus();
    tecla(Qt::Key_Return);  // the error is ignored, the focus stays
    EXPECT_EQ(QApplication::focusWidget(), d->edt1);
    // Without this the throwing handler would still be attached when the focus leaves edt1 for
    // edt3.
    ui::setOnExit(d->edt1, nullptr);
    d->edt3->setFocus();
    tecla(Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), d->edt1);  // wrapped
    d->SpeedButton1->click();
  });
  EXPECT_EQ(d->ShowModal(), ui::mrCancel);
  // The exception was swallowed by the navigation and did not reach the collected errors either.
  EXPECT_TRUE(errors.seen.isEmpty());
}

// ---- title sort against the database -----------------------------------------

class CliqueTituloTest : public testsupport::OverDatabase {};

TEST_F(CliqueTituloTest, AddsThreeLinesThenReplacesTheLastTwoAndReportsABadField) {
  Errors errors;
  db::Query q(db_);
  // Neither column starts in order (2, 1, 3 and b, c, a), so a click that sorted nothing would be
  // noticed.
  const QString select = QStringLiteral("SELECT * FROM (VALUES (2, 'b'), (1, 'c'), (3, 'a')) AS t(cod, nome)");
  q.setSQL(select);
  q.Open();
  std::unique_ptr<TF_Consult_Form5> tela(ui::create<TF_Consult_Form5>(nullptr));
  auto* grid = new ui::DBGrid(tela->clientArea());
  grid->setDataSource(&q);
  tela->ligaCliqueTitulo(grid);
  // The grid gives the field name in capitals, while the ORDER BY line expected below quotes
  // "nome" in lower case: a quoted name must match the server's own spelling.
  ASSERT_EQ(grid->fieldName(1), QStringLiteral("NOME"));

  auto coluna = [&](int c) {
    QStringList v;
    for (int r = 0; r < grid->model()->rowCount(); ++r) v << grid->model()->index(r, c).data().toString();
    return v;
  };
  // Emitting the signal stands for the user's click on the title. The statement grows from one
  // line to four.
  Q_EMIT grid->TitleClick(1);
  EXPECT_EQ(q.SQL(), (QStringList{select, "/* Clausula WHERE */", "/* Clausula ORDER BY */", "ORDER BY \"nome\""}));
  EXPECT_EQ(coluna(1), (QStringList{"a", "b", "c"}));
  Q_EMIT grid->TitleClick(0);
  // The WHERE marker stays, and the last two lines are written anew instead of being added again.
  EXPECT_EQ(q.SQL(), (QStringList{select, "/* Clausula WHERE */", "/* Clausula ORDER BY */", "ORDER BY \"cod\""}));
  EXPECT_EQ(coluna(0), (QStringList{"1", "2", "3"}));
  Q_EMIT grid->TitleClick(0);  // always ascending, one ORDER BY line
  EXPECT_EQ(q.SQL().size(), 4);
  EXPECT_EQ(coluna(0), (QStringList{"1", "2", "3"}));
  EXPECT_TRUE(errors.seen.isEmpty());

  // A column the server cannot sort by: its error, and no stale rows.
  q.Close();
  // PostgreSQL has no ordering for json, so sorting by nome must fail. Only the first line
  // changes; the ORDER BY "cod" left from the last click still works for this Open.
  q.SQL()[0] = QStringLiteral("SELECT * FROM (VALUES (2, '{}'::json)) AS t(cod, nome)");
  q.Open();
  ASSERT_EQ(grid->fieldName(1), QStringLiteral("NOME"));
  Q_EMIT grid->TitleClick(1);
  ASSERT_EQ(errors.seen.size(), 1);
  EXPECT_TRUE(errors.seen[0].contains(QStringLiteral("json"))) << errors.seen[0].toStdString();
  // The failing path must also restore the mouse cursor.
  EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
  // The refused clause stays in the statement even though the grid is left empty.
  EXPECT_EQ(q.SQL().last(), QStringLiteral("ORDER BY \"nome\""));
  EXPECT_EQ(grid->model()->rowCount(), 0);
}
