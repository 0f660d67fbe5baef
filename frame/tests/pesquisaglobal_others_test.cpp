// The other look-up dialogs against the database: the statement split of the
// title sort (top level only), the sort's direction and its failure, the
// older dialog's bound word and results, the second dialog's differences,
// and the report dialog's active filter, ticks, colours and configuration.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <functional>

#include "db/database.h"
#include "frame/c_pesquisaglobal.h"
#include "frame/c_pesquisaglobal2.h"
#include "frame/c_pesquisaglobal5report.h"
#include "frame/shared_forms.h"
#include "rtl/exceptions.h"
#include "testsupport/errors.h"
#include "testsupport/frame_db_suite.h"
#include "ui/application.h"
#include "ui/seam.h"
#include "ui/style.h"

namespace {

// Runs acao once the dialog d is up in its modal loop; a dialog acao leaves
// open is cancelled, so a failing test never hangs.
template <class D, class Abre>
auto comDialogo(D* d, const std::function<void(D*)>& acao, Abre abre) {
  // The call is queued before abre() blocks and runs once the dialog's loop handles events; d as
  // the context drops it if the dialog is gone by then. As the dialog type is a template
  // parameter, the same helper serves all the look-up dialogs here.
  QTimer::singleShot(0, d, [d, acao] {
    d->activateWindow();
    if (QApplication::activeWindow() != d) QApplication::setActiveWindow(d);
    acao(d);
    // Cancels just a dialog that acao left undecided, so a result set by a click, a key or a
    // single-row search is kept.
    if (d->inModalLoop() && d->ModalResult() == ui::mrNone) d->setModalResult(ui::mrCancel);
  });
  // Whatever the given Open returns is passed on: a Variant for most dialogs, a list pointer for
  // the report dialog. It returns after the modal loop has ended.
  return abre();
}

// Takes a model and not a dialog, so it can also read the loose grids of the title sort tests.
// Values come back as their displayed text.
QStringList coluna(QAbstractItemModel* m, int c) {
  QStringList v;
  for (int r = 0; r < m->rowCount(); ++r) v << m->index(r, c).data().toString();
  return v;
}

QStringList itens(QComboBox* c) {
  QStringList v;
  for (int i = 0; i < c->count(); ++i) v << c->itemText(i);
  return v;
}

const QString kNomes = QStringLiteral(
    "SELECT cod, nome FROM (VALUES (1, 'ABC'), (2, 'xAbCx'), (3, 'abd'), (12, 'zzz')) AS t(cod, nome)");

class PesquisaOutras : public FrameDbSuite {
 protected:
  // These dialogs are shared by the tests. F_PesquisaGlobal takes its settings from members and
  // not from arguments of Open, so a mode or result field set by one test would still apply in the
  // next; the words left in the other two boxes are cleared for the same reason.
  void TearDown() override {
    F_PesquisaGlobal->WordSearch = false;
    F_PesquisaGlobal->ResultField = 1;
    F_PesquisaGlobal5Report->Word_Search->clear();
    F_PesquisaGlobal2->Word_Search->clear();
    FrameDbSuite::TearDown();
  }
};

}  // namespace

// ---- the split of the title sort ------------------------------------------------

TEST(OrdenaSql, SplitsAtTheTopLevelWhereAndOrderByOnly) {
  // The parts are cut exactly at the keywords and nothing is trimmed: the first statement gives
  // "select a from t ", " a > 1 " and " a", with the keywords themselves left out. Words inside
  // parentheses, quotes or comments, or within a longer name such as border_by, do not count, and
  // any white space may stand between ORDER and BY.
  struct {
    const char* sql;
    const char* cabeca;
    const char* condicao;  // nullptr: no WHERE
    const char* ordem;     // nullptr: no ORDER BY
  } casos[] = {
      {"select a from t where a > 1 order by a", "select a from t ", " a > 1 ", " a"},
      {"SELECT a FROM t WHERE a = 1", "SELECT a FROM t ", " a = 1", nullptr},
      {"select a from t Order\n  By b", "select a from t ", nullptr, " b"},
      {"select a from t", "select a from t", nullptr, nullptr},
      // A subquery's own WHERE and ORDER BY stay in their part.
      {"select * from (select a from t where a > 1 order by a) x where x.a < 5 order by 1",
       "select * from (select a from t where a > 1 order by a) x ", " x.a < 5 ", " 1"},
      {"select a, (select max(b) from u where u.a = t.a) m from t order by m",
       "select a, (select max(b) from u where u.a = t.a) m from t ", nullptr, " m"},
      // Quoted names, texts and comments holding the words.
      {"select \"a where b\", \"x order by\" from t where c = 'where' order by 1",
       "select \"a where b\", \"x order by\" from t ", " c = 'where' ", " 1"},
      {"select a from t -- where not here\n where a = 'it''s order by' /* order by */ order by a",
       "select a from t -- where not here\n ", " a = 'it''s order by' /* order by */ ", " a"},
      // A name that merely holds the word.
      {"select somewhere, border_by from t", "select somewhere, border_by from t", nullptr, nullptr},
      {"select a from t where a in (select b from u order by b)", "select a from t ",
       " a in (select b from u order by b)", nullptr},
  };
  for (const auto& c : casos) {
    const PartesSql p = SeparaSql(QString::fromUtf8(c.sql));
    EXPECT_EQ(p.cabeca, QString::fromUtf8(c.cabeca)) << c.sql;
    // The flags tell a missing part from one that is there, so the text of a part is compared only
    // where the table expects it.
    EXPECT_EQ(p.temWhere, c.condicao != nullptr) << c.sql;
    if (c.condicao) {
      EXPECT_EQ(p.condicao, QString::fromUtf8(c.condicao)) << c.sql;
    }
    EXPECT_EQ(p.temOrdem, c.ordem != nullptr) << c.sql;
    if (c.ordem) {
      EXPECT_EQ(p.ordem, QString::fromUtf8(c.ordem)) << c.sql;
    }
  }
}

TEST(OrdenaSql, AscendingThenDescendingThenAscendingAgain) {
  // The subquery has a WHERE and an ORDER BY of its own, so a split that ignored the parentheses
  // would change the inner order instead of adding an outer one.
  const QString base =
      QStringLiteral("select * from (select a from t where a > 0 order by a) x where x.a < 9");
  // The function gets no direction as an argument and gives back plain text. The direction has to
  // be told from the statement itself, which carries the last one at its end.
  const QString asc = OrdenaSqlPorColuna(base, QStringLiteral("nome"));
  EXPECT_EQ(asc, QStringLiteral("select * from (select a from t where a > 0 order by a) x where x.a < 9 "
                                "order by \"nome\" ASC /* ORDER ASC */"));
  // The ascending order is replaced and not added to, so the statement keeps one outer ORDER BY
  // however often it is sorted.
  const QString desc = OrdenaSqlPorColuna(asc, QStringLiteral("nome"));
  EXPECT_EQ(desc, QStringLiteral("select * from (select a from t where a > 0 order by a) x where x.a < 9 "
                                 "order by \"nome\" DESC /* ORDER DESC */"));
  // Sorting a third time must give the very text of the first, which shows that the statement does
  // not grow from click to click.
  EXPECT_EQ(OrdenaSqlPorColuna(desc, QStringLiteral("nome")), asc);
  // Another column starts ascending.
  EXPECT_TRUE(OrdenaSqlPorColuna(asc, QStringLiteral("cod"))
                  .endsWith(QStringLiteral("order by \"cod\" ASC /* ORDER ASC */")));
  // An order that is exactly the quoted name is dropped.
  EXPECT_EQ(OrdenaSqlPorColuna(QStringLiteral("select a from t order by \"a\""), QStringLiteral("a")),
            QStringLiteral("select a from t"));
  // Double quotes of the name are doubled.
  EXPECT_EQ(OrdenaSqlPorColuna(QStringLiteral("select 1 \"a\"\"b\""), QStringLiteral("a\"b")),
            QStringLiteral("select 1 \"a\"\"b\" order by \"a\"\"b\" ASC /* ORDER ASC */"));
}

// ---- the title sort on a grid ---------------------------------------------------

TEST_F(PesquisaOutras, OrdenaGridPorColunaTwiceSortsAscendingThenDescendingKeepingTheBinds) {
  db::Query q(banco());
  // The parameter lies outside the subquery, so it is in the part of the statement the sort takes
  // apart and puts together again. Its value leaves out the row 'zzz'.
  q.setSQL(QStringLiteral("SELECT * FROM (%1) x WHERE nome <> :fora").arg(kNomes));
  q.ParamByName(QStringLiteral("fora")).setAsString(QStringLiteral("zzz"));
  q.Open();
  ui::DBGrid grid;
  grid.setDataSource(&q);
  // The column index counts from 0, so 1 is nome. Each call rewrites the statement of the grid's
  // query and opens it again, which is why the bound value could get lost on the way.
  OrdenaGridPorColuna(&grid, 1);
  EXPECT_EQ(coluna(grid.model(), 1), (QStringList{"ABC", "abd", "xAbCx"}));
  OrdenaGridPorColuna(&grid, 1);
  EXPECT_EQ(coluna(grid.model(), 1), (QStringList{"xAbCx", "abd", "ABC"}));
  EXPECT_TRUE(q.text().endsWith(QStringLiteral("order by \"nome\" DESC /* ORDER DESC */")))
      << q.text().toStdString();
  // Another column starts ascending even though the last sort was descending. The missing 12 shows
  // that the bound 'zzz' is still in force after three sorts.
  OrdenaGridPorColuna(&grid, 0);
  EXPECT_EQ(coluna(grid.model(), 0), (QStringList{"1", "2", "3"}));
  grid.setDataSource(nullptr);
  // A grid without a query is left alone.
  ui::DBGrid vazio;
  OrdenaGridPorColuna(&vazio, 0);
}

TEST_F(PesquisaOutras, AFailingOrderShowsErroNoFiltroRestoresTheFormerStatementAndStops) {
  db::Query q(banco());
  // The rows are listed as 2 then 1, so the order seen after the failure tells the unsorted
  // statement from a sorted one. The second column is of type json, for which PostgreSQL has no
  // ordering.
  q.setSQL(QStringLiteral(
      "SELECT cod, CAST('{}' AS json) AS dado FROM (VALUES (2), (1)) AS t(cod)\nWHERE cod > :m"));
  q.ParamByName(QStringLiteral("m")).setAsInteger(0);
  q.Open();
  // Kept as a list of lines, so that the restored statement has to match line by line and not just
  // in its meaning.
  const QStringList antes = q.SQL();
  ui::DBGrid grid;
  grid.setDataSource(&q);
  ui::seam::Scope scope;
  // The error message is modal; an answer is prepared so that the sort can go on without a user.
  ui::seam::answerNext(ui::mrOk);
  // json has no order; the action ends with the silent abort.
  EXPECT_THROW(OrdenaGridPorColuna(&grid, 1), rtl::EAbort);
  const auto shown = scope.shown();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].text, QStringLiteral("Erro no filtro!"));
  EXPECT_EQ(shown[0].caption, QStringLiteral("Erro"));
  // The former statement is put back and opened again, with the value of m still bound. The grid
  // shows 2 and 1 as before, so a failed sort leaves the user where he was.
  EXPECT_EQ(q.SQL(), antes);
  EXPECT_TRUE(q.Active());
  EXPECT_EQ(coluna(grid.model(), 0), (QStringList{"2", "1"}));
  EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
  grid.setDataSource(nullptr);
}

// ---- TF_PesquisaGlobal ----------------------------------------------------------

TEST_F(PesquisaOutras, PesquisaGlobalBindsTheWordInItsModesAndKeepsTheChosenRow) {
  TF_PesquisaGlobal* d = F_PesquisaGlobal;
  EXPECT_EQ(itens(d->ComboBox1), (QStringList{"Conteúdo", "Iniciado por", "Finalizado por"}));
  // Here the caller writes the whole statement, including the condition with its own :WordSearch
  // parameter; the dialog just supplies the value. UPPER stands on the column's side alone, so the
  // dialog has to upper-case the word itself.
  d->Query()->setSQL(QStringLiteral("SELECT * FROM (%1) x WHERE UPPER(nome) LIKE :WordSearch").arg(kNomes));
  d->ResultField = 1;
  d->WordSearch = true;
  // modo is the position in ComboBox1: containing, beginning with, ending with. " ab " is trimmed
  // and bound as "%AB%" and finds three rows; "ab" in mode 1 becomes "AB%" and loses xAbCx; "CX"
  // in mode 2 becomes "%CX". The last word matches nothing and must raise no error.
  struct {
    int modo;
    const char* palavra;
    QStringList nomes;
  } casos[] = {
      {0, " ab ", {"ABC", "xAbCx", "abd"}},
      {1, "ab", {"ABC", "abd"}},
      {2, "CX", {"xAbCx"}},
      {0, "'%:x", {}},
  };
  rtl::Variant v = comDialogo<TF_PesquisaGlobal>(
      d,
      [&](TF_PesquisaGlobal* d) {
        // The dialog opens with the word "%", which fits every name, so all four rows are there
        // before the first search.
        EXPECT_EQ(d->Word_Search->text(), QStringLiteral("%"));
        EXPECT_TRUE(d->Panel1->isVisible());
        EXPECT_EQ(d->DBGrid1->model()->rowCount(), 4);
        const QStringList sql = d->Query()->SQL();
        for (const auto& c : casos) {
          d->ComboBox1->setCurrentIndex(c.modo);
          d->Word_Search->setText(QString::fromUtf8(c.palavra));
          d->B_Localiza->click();
          EXPECT_EQ(coluna(d->DBGrid1->model(), 1), c.nomes) << c.palavra;
          EXPECT_EQ(d->Query()->SQL(), sql) << c.palavra;  // the word is only bound
        }
        // The value left by the last row of the table. The word "'%:x" is upper-cased and put
        // between wildcards, while the apostrophe, the percent sign and the colon in it pass
        // unchanged.
        EXPECT_EQ(d->Query()->ParamByName(QStringLiteral("WordSearch")).value(), rtl::Variant("%'%:X%"));
        // Enter in the word box searches and goes to the grid; Enter there confirms.
        d->ComboBox1->setCurrentIndex(1);
        // "x" at the beginning of a name fits xAbCx alone. The search leaves one row and yet the
        // dialog stays open, unlike TF_PesquisaGlobal5, so a second Enter, now in the grid, is
        // needed to confirm.
        d->Word_Search->setFocus();
        d->Word_Search->setText(QStringLiteral("x"));
        QTest::keyClick(d->Word_Search, Qt::Key_Return);
        EXPECT_EQ(QApplication::focusWidget(), d->DBGrid1);
        EXPECT_TRUE(d->inModalLoop());
        QTest::keyClick(d->DBGrid1, Qt::Key_Return);
      },
      [d] { return d->Open(); });
  EXPECT_EQ(v, rtl::Variant(2));
  // The chosen row's values can be read by column, counted from 1, after Open has closed the
  // query. The statement has two columns, so asking for the third raises an error.
  EXPECT_EQ(d->GetResults(2), rtl::Variant(QStringLiteral("xAbCx")));
  EXPECT_THROW(d->GetResults(3), rtl::Exception);
  EXPECT_FALSE(d->Query()->Active());

  // Cancel: Null, and no results left of the previous use.
  d->Query()->ParamByName(QStringLiteral("WordSearch")).clear();
  // The second use goes with the statement and the settings of the first, which are still set on
  // the dialog. After the cancel GetResults gives Null and not the xAbCx row chosen before.
  v = comDialogo<TF_PesquisaGlobal>(
      d, [](TF_PesquisaGlobal* d) { QTest::keyClick(d->DBGrid1, Qt::Key_Escape); },
      [d] { return d->Open(); });
  EXPECT_TRUE(v.isNull());
  EXPECT_TRUE(d->GetResults(1).isNull());
}

TEST_F(PesquisaOutras, PesquisaGlobalShowsRowIdAndSortsByTitleClicks) {
  TF_PesquisaGlobal* d = F_PesquisaGlobal;
  d->Query()->setSQL(QStringLiteral("SELECT 'r' || cod AS rowid, nome FROM (%1) x").arg(kNomes));
  // Field 2 is nome. WordSearch is false here, so the search panel stays hidden and the statement
  // needs no :WordSearch parameter.
  d->ResultField = 2;
  const rtl::Variant v = comDialogo<TF_PesquisaGlobal>(
      d,
      [](TF_PesquisaGlobal* d) {
        EXPECT_FALSE(d->Panel1->isVisible());
        EXPECT_FALSE(d->DBGrid1->isColumnHidden(0));
        // Two clicks on the same title give the descending order, as in OrdenaGridPorColuna,
        // whereas TF_PesquisaGlobal5 stays ascending. OK then takes the first row of the new
        // order, zzz.
        Q_EMIT d->DBGrid1->TitleClick(1);
        Q_EMIT d->DBGrid1->TitleClick(1);
        EXPECT_EQ(coluna(d->DBGrid1->model(), 1), (QStringList{"zzz", "xAbCx", "abd", "ABC"}));
        d->B_OK->click();
      },
      [d] { return d->Open(); });
  EXPECT_EQ(v, rtl::Variant(QStringLiteral("zzz")));
}

// ---- TF_PesquisaGlobal2 ---------------------------------------------------------

TEST_F(PesquisaOutras, PesquisaGlobal2PutsContendoFirstAndStaysOnASingleRow) {
  TF_PesquisaGlobal2* d = F_PesquisaGlobal2;
  const rtl::Variant v = comDialogo<TF_PesquisaGlobal2>(
      d,
      [](TF_PesquisaGlobal2* d) {
        EXPECT_EQ(itens(d->ComboBox2), TF_PesquisaGlobal2::Comparacoes());
        // The same number means different comparisons in the two dialogs: 1 is Contendo here and
        // Iniciado in TF_PesquisaGlobal5. A caller moved from one to the other would search
        // differently.
        EXPECT_EQ(d->ComboBox2->currentText(), QStringLiteral("Contendo"));  // DefaultOperator 1
        EXPECT_EQ(d->Query()->SQL().filter(QStringLiteral("ORDER BY \"")).size(), 0);
        // "zz" fits one row. TF_PesquisaGlobal5 would confirm it at once; this dialog waits for
        // the user, so Enter is sent to the grid afterwards.
        d->Word_Search->setText(QStringLiteral("zz"));
        d->B_Localiza->click();
        EXPECT_TRUE(d->inModalLoop());
        EXPECT_EQ(coluna(d->DBGrid1->model(), 1), (QStringList{"zzz"}));
        EXPECT_TRUE(d->Query()->SQL().join(QLatin1Char('\n')).contains(QStringLiteral(":PALAVRA_PESQUISA")));
        d->DBGrid1->setFocus();
        QTest::keyClick(d->DBGrid1, Qt::Key_Return);
      },
      [d] { return d->Open(kNomes, 2, 2, 1, pgWordSearch); });
  EXPECT_EQ(v, rtl::Variant(QStringLiteral("zzz")));
}

TEST_F(PesquisaOutras, PesquisaGlobal2ShowsRowIdButDoesNotOfferIt) {
  TF_PesquisaGlobal2* d = F_PesquisaGlobal2;
  const QString sql = QStringLiteral("SELECT 'r' || cod AS \"RowId\", cod, nome FROM (%1) x").arg(kNomes);
  const rtl::Variant v = comDialogo<TF_PesquisaGlobal2>(
      d,
      [](TF_PesquisaGlobal2* d) {
        EXPECT_FALSE(d->DBGrid1->isColumnHidden(0));
        // All three columns are visible, though the list to search in leaves out RowId. Shown and
        // offered are two separate rules here, while the base dialog applies both to the column.
        EXPECT_EQ(d->DBGrid1->visibleColumnCount(), 3);
        EXPECT_EQ(itens(d->ComboBox1), (QStringList{"COD", "NOME"}));
        d->ComboBox1->setCurrentText(QStringLiteral("NOME"));
        d->Word_Search->setText(QStringLiteral("ab"));
        d->B_Localiza->click();
        // The search opens the query again, which in the base dialog is when the column gets
        // hidden; here it must stay visible.
        EXPECT_FALSE(d->DBGrid1->isColumnHidden(0));  // still shown after the search's open
        EXPECT_EQ(coluna(d->DBGrid1->model(), 0), (QStringList{"r1", "r2", "r3"}));
        d->B_OK->click();
      },
      [d, &sql] { return d->Open(sql, 1, 3, 1, pgWordSearch); });
  // Result field 1 is the RowId column, and the three rows found start at 'r1'.
  EXPECT_EQ(v, rtl::Variant(QStringLiteral("r1")));
  // The base dialog still hides it.
  EXPECT_TRUE(comDialogo<TF_PesquisaGlobal5>(
                  F_PesquisaGlobal5,
                  [](TF_PesquisaGlobal5* d) {
                    EXPECT_TRUE(d->DBGrid1->isColumnHidden(0));
                    EXPECT_EQ(d->DBGrid1->visibleColumnCount(), 2);
                  },
                  [&sql] { return F_PesquisaGlobal5->Open(sql, 1, 2, 1, pgWordSearch, QString()); })
                  .isNull());
}

// ---- TF_PesquisaGlobal5Report ---------------------------------------------------

namespace {
// The first column holds the tick and ativo tells active rows (1) from inactive ones (0). The row
// 'abd' is the only inactive one, so its absence or presence shows which situations the filter
// lets through.
const QString kSituacoes = QStringLiteral(
    "SELECT 0 AS sel, cod, nome, ativo FROM (VALUES (1, 'ABC', 1), (2, 'abd', 0), (3, 'xyz', 1)) AS t(cod, "
    "nome, "
    "ativo)");

using AcaoReport = std::function<void(TF_PesquisaGlobal5Report*)>;
// Open takes no arguments: the use is configured beforehand in parametrosPesquisa. It gives a null
// pointer for a cancel and a list for a confirmation, and that list may be empty.
std::unique_ptr<QStringList> abreReport(const AcaoReport& acao) {
  TF_PesquisaGlobal5Report* d = F_PesquisaGlobal5Report;
  return comDialogo<TF_PesquisaGlobal5Report>(d, acao, [d] { return d->Open(); });
}
}  // namespace

TEST_F(PesquisaOutras, ReportFiltersActiveRowsAndRefusesNeitherSituation) {
  TF_PesquisaGlobal5Report* d = F_PesquisaGlobal5Report;
  d->parametrosPesquisa.Sql = kSituacoes;
  // Without multiple selection the result field counts every column including SEL, so 3 is nome.
  // With it the count begins after SEL.
  d->parametrosPesquisa.ResultField = 3;
  const auto lista = abreReport([](TF_PesquisaGlobal5Report* d) {
    // No name for the active column was configured, so the dialog found ativo among the query's
    // columns by itself.
    EXPECT_EQ(d->CampoAtivo(), QStringLiteral("ATIVO"));
    EXPECT_EQ(d->Query()->SQL().first(), QStringLiteral("SELECT T.*  FROM ("));
    EXPECT_EQ(itens(d->ComboBox1), (QStringList{"SEL", "COD", "NOME"}));  // the active column is left out
    EXPECT_EQ(d->ComboBox1->currentText(), QStringLiteral("COD"));
    // The default operator is 3 here as well, but this dialog's list starts with Contendo, then
    // Iniciado, so the third entry is Finalizado and not Contendo.
    EXPECT_EQ(d->ComboBox2->currentText(), QStringLiteral("Finalizado"));
    EXPECT_TRUE(d->CheckAtivos->isChecked());
    EXPECT_FALSE(d->CheckInativos->isChecked());
    // The search ran at the opening: active rows only.
    EXPECT_EQ(coluna(d->DBGrid1->model(), 2), (QStringList{"ABC", "xyz"}));
    struct {
      bool ativos, inativos;
      QStringList nomes;
    } casos[] = {
        {false, true, {"abd"}},
        {true, true, {"ABC", "abd", "xyz"}},
    };
    // Each round sets both boxes and searches again, since ticking alone is not relied on to
    // refresh the rows. With both ticked all three rows are back.
    for (const auto& c : casos) {
      d->CheckAtivos->setChecked(c.ativos);
      d->CheckInativos->setChecked(c.inativos);
      d->ComboBox1->setCurrentIndex(d->ComboBox1->findText(QStringLiteral("NOME")));
      d->Localizar1->trigger();  // empty word: the filter alone
      EXPECT_EQ(coluna(d->DBGrid1->model(), 2), c.nomes);
    }
    // Neither: the message, no search, the rows stay.
    ui::seam::Scope scope;
    ui::seam::answerNext(ui::mrOk);
    // Saved to show that the refused search does not touch the statement; the rows of the last
    // good search stay on screen as well.
    const QStringList sql = d->Query()->SQL();
    d->CheckAtivos->setChecked(false);
    d->CheckInativos->setChecked(false);
    d->Word_Search->setText(QStringLiteral("a"));
    d->B_Localiza->click();
    const auto shown = scope.shown();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].text, QStringLiteral("Informe uma das situações, \"Ativo\" ou \"Inativo\" !"));
    EXPECT_EQ(d->Query()->SQL(), sql);
    EXPECT_EQ(coluna(d->DBGrid1->model(), 2), (QStringList{"ABC", "abd", "xyz"}));
    // A word with both situations: the bound word and the active condition.
    d->CheckAtivos->setChecked(true);
    d->ComboBox2->setCurrentIndex(0);  // Contendo
    // The apostrophe is part of the bound word, so this is an ordinary search with no result and
    // not an error in the statement.
    d->Word_Search->setText(QStringLiteral("b'"));
    d->B_Localiza->click();
    EXPECT_EQ(d->DBGrid1->model()->rowCount(), 0);
    d->Word_Search->setText(QStringLiteral("b"));
    d->CheckInativos->setChecked(false);
    // "b" is in ABC and abd, but abd is inactive and filtered out. That leaves one row, which the
    // dialog confirms, giving the nome of ABC.
    d->B_Localiza->click();  // one row: confirmed at once
  });
  ASSERT_NE(lista, nullptr);
  EXPECT_EQ(*lista, (QStringList{"ABC"}));
}

// Quoted upper-case aliases: the title sort of the older dialogs and the
// report dialog's word search and active filter name them as written.
TEST_F(PesquisaOutras, QuotedUpperCaseAliasesAreSortedAndFilteredByTheirOwnNames) {
  Errors errors;
  // The three names exist in upper case alone. A sort or a filter that folded them to lower case
  // would name columns the statement does not have, and the server would refuse it.
  const QString aliases = QStringLiteral(
      "SELECT cod AS \"CODIGO\", nome AS \"NOME\", ativo AS \"ATIVO\" FROM (VALUES (1, 'ABC', 1), (2, 'abd', "
      "0),"
      " (3, 'xyz', 1)) AS t(cod, nome, ativo)");
  db::Query q(banco());
  q.setSQL(aliases);
  q.Open();
  ui::DBGrid grid;
  grid.setDataSource(&q);
  // Two calls are needed to see the descending order; each one names the column again, so both
  // directions are tried with the quoted alias.
  OrdenaGridPorColuna(&grid, 1);
  OrdenaGridPorColuna(&grid, 1);
  EXPECT_TRUE(q.text().endsWith(QStringLiteral("order by \"NOME\" DESC /* ORDER DESC */")))
      << q.text().toStdString();
  EXPECT_EQ(coluna(grid.model(), 1), (QStringList{"xyz", "abd", "ABC"}));
  grid.setDataSource(nullptr);

  TF_PesquisaGlobal5Report* d = F_PesquisaGlobal5Report;
  d->parametrosPesquisa.Sql = aliases;
  // Field 1 is CODIGO, as there is no tick column and no multiple selection in this use.
  d->parametrosPesquisa.ResultField = 1;
  const auto lista = abreReport([](TF_PesquisaGlobal5Report* d) {
    EXPECT_EQ(d->CampoAtivo(), QStringLiteral("ATIVO"));
    EXPECT_EQ(coluna(d->DBGrid1->model(), 1), (QStringList{"ABC", "xyz"}));  // the active rows
    d->ComboBox1->setCurrentIndex(d->ComboBox1->findText(QStringLiteral("NOME")));
    d->ComboBox2->setCurrentIndex(d->ComboBox2->findText(QStringLiteral("Contendo")));
    // "y" occurs only in xyz, which is an active row, so the search ends with a single row and
    // returns its code, 3, as text.
    d->Word_Search->setText(QStringLiteral("y"));
    d->B_Localiza->click();  // one row: confirmed at once
  });
  EXPECT_TRUE(errors.seen.isEmpty()) << errors.seen.join(QLatin1Char('\n')).toStdString();
  ASSERT_NE(lista, nullptr);
  EXPECT_EQ(*lista, (QStringList{"3"}));
}

TEST_F(PesquisaOutras, ReportMultipleSelectionReturnsTheTickedRowsOrTheOnlyOne) {
  TF_PesquisaGlobal5Report* d = F_PesquisaGlobal5Report;
  // With one row in the grid, OK returns it whether ticked or not, and once. With several rows the
  // ticks alone decide: ticking all and then none gives an empty list, not the current row and not
  // a null pointer.
  struct {
    const char* como;
    QString sql;
    AcaoReport acao;
    QStringList esperado;
  } casos[] = {
      {"one row, not ticked",
       QStringLiteral("SELECT 0 AS sel, 7 AS cod, 'um' AS nome"),
       [](TF_PesquisaGlobal5Report* d) {
         // Marcado and Marca take the row's number counted from 1 and not its cod, which is 7
         // here.
         EXPECT_FALSE(d->Marcado(1));
         d->B_OK->click();
       },
       {"7"}},
      {"one row, ticked",
       QStringLiteral("SELECT 0 AS sel, 7 AS cod, 'um' AS nome"),
       [](TF_PesquisaGlobal5Report* d) {
         d->Marca(1, true);
         d->B_OK->click();
       },
       {"7"}},
      {"ticks of the caller and inverted",
       QStringLiteral(
           "SELECT sel, cod, nome FROM (VALUES (1, 1, 'a'), (0, 2, 'b'), (0, 3, 'c')) t(sel, cod, nome)"),
       [](TF_PesquisaGlobal5Report* d) {
         // The first row comes with sel = 1, so it is ticked from the start. Inverting clears it
         // and ticks the other two, which gives 2 and 3.
         EXPECT_TRUE(d->Marcado(1));
         EXPECT_TRUE(d->PanelSelecao->isVisible());
         d->B_InverteSelecao->click();
         d->B_OK->click();
       },
       {"2", "3"}},
      {"all, then none",
       QStringLiteral("SELECT sel, cod, nome FROM (VALUES (0, 1, 'a'), (0, 2, 'b')) t(sel, cod, nome)"),
       [](TF_PesquisaGlobal5Report* d) {
         d->B_MarcaTodos->click();
         EXPECT_TRUE(d->Marcado(1) && d->Marcado(2));
         d->B_DesmarcaTodos->click();
         d->B_OK->click();
       },
       {}},
      {"a click on the tick column, then a double-click",
       QStringLiteral(
           "SELECT sel, cod, nome FROM (VALUES (0, 1, 'a'), (0, 2, 'b'), (0, 3, 'c')) t(sel, cod, nome)"),
       [](TF_PesquisaGlobal5Report* d) {
         // A click in column 0 ticks row 1. The double-click then falls on another column of row
         // 3: it ticks that row too and confirms, so both come back.
         Q_EMIT d->DBGrid1->clicked(d->DBGrid1->model()->index(0, 0));
         d->DBGrid1->setCurrentIndex(d->DBGrid1->model()->index(2, 1));
         Q_EMIT d->DBGrid1->doubleClicked(d->DBGrid1->currentIndex());
       },
       {"1", "3"}},
  };
  for (const auto& c : casos) {
    // The configuration is filled in again for each round because Open puts it back to its
    // defaults when it ends.
    d->parametrosPesquisa.Sql = c.sql;
    d->parametrosPesquisa.utilizaMultiplasSelecao = true;
    d->parametrosPesquisa.ResultField = 1;  // the column after SEL
    const auto lista = abreReport(c.acao);
    ASSERT_NE(lista, nullptr) << c.como;
    EXPECT_EQ(*lista, c.esperado) << c.como;
  }
}

TEST_F(PesquisaOutras, ReportRowColoursAndTheConfigurationReset) {
  TF_PesquisaGlobal5Report* d = F_PesquisaGlobal5Report;
  d->parametrosPesquisa.Sql = kSituacoes;
  d->parametrosPesquisa.utilizaMultiplasSelecao = true;
  d->parametrosPesquisa.nomeCampoAtivo = QStringLiteral("ativo");
  // The single style hides the word box but not the active and inactive boxes, so the filter still
  // works through Localizar1.
  d->parametrosPesquisa.Style = pgSingle;
  const auto lista = abreReport([](TF_PesquisaGlobal5Report* d) {
    EXPECT_FALSE(d->Word_Search->isVisible());
    EXPECT_TRUE(d->CheckAtivos->isVisible());
    d->CheckInativos->setChecked(true);
    d->Localizar1->trigger();
    ASSERT_EQ(coluna(d->DBGrid1->model(), 2), (QStringList{"ABC", "abd", "xyz"}));
    // Marca counts rows from 1 while CoresLinha counts from 0, so the row ticked here is the one
    // asked for as CoresLinha(2).
    d->Marca(3, true);
    // An active row that is not ticked has black text and no background of its own. An inactive
    // one turns red, and a ticked one gets white text on a fixed background.
    EXPECT_EQ(d->CoresLinha(0).texto, QColor(Qt::black));
    EXPECT_FALSE(d->CoresLinha(0).fundo.isValid());
    EXPECT_EQ(d->CoresLinha(1).texto, ui::colorOf(ui::clRed));
    EXPECT_EQ(d->CoresLinha(2).texto, ui::colorOf(ui::clWhite));
    EXPECT_EQ(d->CoresLinha(2).fundo, ui::colorOf(6956042));
    Q_EMIT d->DBGrid1->TitleClick(2);  // no sort here
    EXPECT_EQ(coluna(d->DBGrid1->model(), 2), (QStringList{"ABC", "abd", "xyz"}));
    // A row is ticked at this point, but a cancel gives a null pointer all the same and the tick
    // is not returned.
    d->B_Cancela->click();
  });
  EXPECT_EQ(lista, nullptr);
  // Back to the defaults after a cancel, and after a confirmed use.
  const auto padrao = [d] {
    const TParametrosPesquisa& p = d->parametrosPesquisa;
    EXPECT_TRUE(p.Sql.isEmpty());
    EXPECT_EQ(p.ResultField, rtl::Variant(1));
    EXPECT_EQ(p.DefaultField, rtl::Variant(2));
    EXPECT_EQ(p.DefaultOperator, rtl::Variant(3));
    EXPECT_TRUE(p.nomeCampoAtivo.isEmpty());
    EXPECT_EQ(p.Style, pgWordSearch);
    EXPECT_FALSE(p.utilizaMultiplasSelecao);
  };
  padrao();
  d->parametrosPesquisa.Sql = kNomes;
  d->parametrosPesquisa.ResultField = 2;
  const auto ok = abreReport([](TF_PesquisaGlobal5Report* d) {
    // kNomes has no active column: nothing is filtered, the situation boxes are hidden and each
    // row would count as an ordinary one for the colours.
    EXPECT_TRUE(d->CampoAtivo().isEmpty());
    EXPECT_FALSE(d->CheckAtivos->isVisible());
    EXPECT_EQ(d->CoresLinha(0).texto, QColor(Qt::black));
    d->B_OK->click();
  });
  ASSERT_NE(ok, nullptr);
  EXPECT_EQ(*ok, (QStringList{"ABC"}));
  padrao();
  // A caller's faulty SQL reaches it, and the configuration is reset too.
  d->parametrosPesquisa.Sql = QStringLiteral("SELECT nada FROM tabela_que_nao_existe");
  // The error comes out of Open before any list exists. The reset has to happen on this path too,
  // or the faulty statement would stay configured for the next caller.
  EXPECT_THROW(d->Open(), db::EDatabaseError);
  padrao();
}

TEST_F(PesquisaOutras, ReportSearchTheServerRefusesKeepsTheRowsAndTicks) {
  Errors errors;
  TF_PesquisaGlobal5Report* d = F_PesquisaGlobal5Report;
  d->parametrosPesquisa.Sql = kSituacoes;
  d->parametrosPesquisa.utilizaMultiplasSelecao = true;
  // With multiple selection the fields count after SEL, so 2 is nome here and the ticked row comes
  // back as "abd".
  d->parametrosPesquisa.ResultField = 2;
  const auto lista = abreReport([&](TF_PesquisaGlobal5Report* d) {
    // The dialog opens with the active rows alone; this search brings in 'abd', the inactive row
    // that is ticked next by its position, 2.
    d->CheckInativos->setChecked(true);
    d->Localizar1->trigger();
    d->Marca(2, true);
    const QStringList sql = d->Query()->SQL();
    d->ComboBox1->setCurrentIndex(d->ComboBox1->findText(QStringLiteral("COD")));
    d->ComboBox2->setCurrentIndex(d->ComboBox2->findText(QStringLiteral("=")));
    // The identical mode makes the server compare cod as a number, which is what it refuses for
    // "abc". In the mode that ignores case both sides would be texts and the search would just
    // find nothing.
    d->RadioIdentico->setChecked(true);
    d->Word_Search->setText(QStringLiteral("abc"));  // not a number
    d->B_Localiza->click();
    EXPECT_EQ(errors.seen.size(), 1);
    EXPECT_EQ(d->Query()->SQL(), sql);
    EXPECT_EQ(coluna(d->DBGrid1->model(), 2), (QStringList{"ABC", "abd", "xyz"}));
    // Going back to the former statement opens the query again, and the user's ticks have to live
    // through that although the database knows nothing of them.
    EXPECT_TRUE(d->Marcado(2));
    d->B_OK->click();
  });
  // The fixture's TearDown does not reset this dialog's case mode, so the test does it itself for
  // the ones that follow.
  d->RadioMaiuscula->setChecked(true);
  ASSERT_NE(lista, nullptr);
  EXPECT_EQ(*lista, (QStringList{"abd"}));
}
