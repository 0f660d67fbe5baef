// The shared look-up dialog against the database: the statement it builds,
// confirmation and cancel, the word search in its case modes and
// comparisons, words searched literally, title sort, ROWID, errors.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <functional>

#include "db/database.h"
#include "frame/c_pesquisaglobal5.h"
#include "frame/shared_forms.h"
#include "rtl/exceptions.h"
#include "testsupport/errors.h"
#include "testsupport/frame_db_suite.h"
#include "ui/application.h"
#include "ui/seam.h"

namespace {

// The searches lean on these rows: 'ABC', 'xAbCx' and 'abd' hold "ab" when case is ignored, 'zzz'
// does not, and cod 12 beside 2 and 3 makes number and text comparison differ, since "12" sorts
// before "3" as text. Tests without an order field expect the rows back in this listed order.
const QString kNomes = QStringLiteral(
    "SELECT cod, nome FROM (VALUES (1, 'ABC'), (2, 'xAbCx'), (3, 'abd'), (12, 'zzz')) AS t(cod, nome)");
// SQL reads these names as O'Brien, a:b, c\d, cd and ab. The last two are the second and third
// without their special character, so a search that lost the colon or the backslash would hit them
// instead of, or besides, the wanted row.
const QString kLiterais = QStringLiteral(
    "SELECT cod, nome FROM (VALUES (1, 'O''Brien'), (2, 'a:b'), (3, 'c\\d'), (4, 'cd'), (5, 'ab')) AS t(cod, "
    "nome)");

using Acao = std::function<void(TF_PesquisaGlobal5*)>;

// The arguments of one Open call, with the values most tests want. Field numbers and the operator
// count from 1: resultField 1 returns cod, defaultField 2 preselects NOME, and defaultOperator 3
// is the third entry of Comparacoes(), Contendo.
struct Abertura {
  QString sql = kNomes;
  int resultField = 1;
  int defaultField = 2;
  int defaultOperator = 3;
  pgStyle style = pgWordSearch;
  QString orderField;
};

// Opens the shared dialog and runs acao once it is up in its modal loop; a
// dialog acao leaves open is cancelled, so a failing test never hangs.
rtl::Variant abre(const Abertura& a, const Acao& acao) {
  TF_PesquisaGlobal5* d = F_PesquisaGlobal5;
  // Open blocks in its modal loop, so the action is queued first and runs when that loop starts
  // handling events. Passing d as the context object drops the call if the dialog is destroyed
  // before then. The action is copied into the lambda, which runs later than this statement.
  QTimer::singleShot(0, d, [d, acao] {
    d->activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(d));
    // The offscreen platform does not activate a window shown again while it
    // still holds the platform's focus: make it the active one by hand.
    if (QApplication::activeWindow() != d) QApplication::setActiveWindow(d);
    acao(d);
    // An action that confirmed or closed the dialog has already set its result, which must not be
    // overwritten. Only a dialog still undecided is cancelled, and that is why tests whose search
    // leaves the dialog open expect a Null result.
    if (d->inModalLoop() && d->ModalResult() == ui::mrNone) d->setModalResult(ui::mrCancel);
  });
  // This returns after the loop has ended, so variables the action filled by reference can be
  // checked by the caller right after abre.
  return d->Open(a.sql, a.resultField, a.defaultField, a.defaultOperator, a.style, a.orderField);
}

// Reads the shown text of one column, counted from 0, row by row through the grid's model. Numbers
// therefore come back as strings such as "12", in the order the grid displays them.
QStringList coluna(TF_PesquisaGlobal5* d, int c) {
  QStringList v;
  auto* m = d->DBGrid1->model();
  for (int r = 0; r < m->rowCount(); ++r) v << m->index(r, c).data().toString();
  return v;
}

QStringList itens(QComboBox* c) {
  QStringList v;
  for (int i = 0; i < c->count(); ++i) v << c->itemText(i);
  return v;
}

QRadioButton* modo(TF_PesquisaGlobal5* d, char m) {
  // Any letter other than 'M' or 'N' selects the identical mode; the tables write 'I' for it.
  return m == 'M' ? d->RadioMaiuscula : m == 'N' ? d->RadioMinuscula : d->RadioIdentico;
}

// Chooses column, comparison and case mode, types the word and searches.
void pesquisa(TF_PesquisaGlobal5* d, const QString& campo, const QString& comparacao, char caso,
              const QString& palavra) {
  // findText matches the whole text including its case, so columns must be given as the box shows
  // them, "NOME" and not "nome". A text that is not found gives -1, which leaves the box with no
  // selection.
  d->ComboBox1->setCurrentIndex(d->ComboBox1->findText(campo));
  d->ComboBox2->setCurrentIndex(d->ComboBox2->findText(comparacao));
  modo(d, caso)->setChecked(true);
  d->Word_Search->setText(palavra);
  // The word has to be set before this click: the button is disabled while the box is empty, and
  // click() on a disabled button does nothing. A search that finds exactly one row also confirms
  // the dialog, though the rest of the caller's action still runs before Open returns.
  d->B_Localiza->click();
}

class PesquisaGlobal5 : public FrameDbSuite {
 protected:
  // The dialog is one instance shared by the tests, so its case mode and its word would carry
  // over. The test of the captions relies on this reset: it expects RadioMaiuscula checked and,
  // with an empty word, B_Localiza disabled.
  void TearDown() override {
    F_PesquisaGlobal5->RadioMaiuscula->setChecked(true);
    F_PesquisaGlobal5->Word_Search->clear();
    FrameDbSuite::TearDown();
  }
};

// Marker lines inside the built statement. The search condition goes on the line after the first
// one and the ORDER BY on the line after the second; both markers stay even when nothing follows
// them, which keeps the line positions predictable.
const QString kWhere = QStringLiteral("/* Clausula WHERE */");
const QString kOrder = QStringLiteral("/* Clausula ORDER BY */");

}  // namespace

TEST(PesquisaGlobal5Predicado, ComparisonTextsWildcardsAndUnknownComparisons) {
  EXPECT_EQ(TF_PesquisaGlobal5::Comparacoes(),
            (QStringList{"Iniciado", "Finalizado", "Contendo", "=", "<", "<=", ">", ">=", "<>"}));
  // Each row gives the comparison's caption, the SQL made of it around the placeholder, and the
  // value to bind. The three LIKE captions share one SQL text and differ only in where the value
  // gets its percent signs.
  struct {
    const char* op;
    const char* texto;
    const char* valor;
  } casos[] = {
      {"Contendo", "LIKE :P ESCAPE ''", "%a'b%"},
      {"Iniciado", "LIKE :P ESCAPE ''", "a'b%"},
      {"Finalizado", "LIKE :P ESCAPE ''", "%a'b"},
      {"=", "= :P", "a'b"},
      {"<", "< :P", "a'b"},
      {"<=", "<= :P", "a'b"},
      {">", "> :P", "a'b"},
      {">=", ">= :P", "a'b"},
      {"<>", "<> :P", "a'b"},
  };
  for (const auto& c : casos) {
    const QString op = QString::fromUtf8(c.op);
    EXPECT_EQ(TF_PesquisaGlobal5::Predicado(op, QStringLiteral(":P")), QString::fromUtf8(c.texto)) << c.op;
    // The word is trimmed before the wildcards are added: "  a'b " becomes "a'b", then "%a'b%" for
    // Contendo and "a'b%" for Iniciado. The apostrophe is not doubled, because the value is bound
    // and not written into the statement.
    EXPECT_EQ(TF_PesquisaGlobal5::ValorPredicado(op, QStringLiteral("  a'b ")), QString::fromUtf8(c.valor))
        << c.op;
  }
  // The comparison becomes part of the SQL text and cannot be bound like the word, so a caption
  // outside the list has to raise instead of being passed through.
  EXPECT_THROW(TF_PesquisaGlobal5::Predicado(QStringLiteral("; DROP"), QStringLiteral(":P")), rtl::Exception);
}

TEST_F(PesquisaGlobal5, TheSharedInstanceHasItsCaptionsAndControls) {
  TF_PesquisaGlobal5* d = F_PesquisaGlobal5;
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->objectName(), QStringLiteral("F_PesquisaGlobal5"));
  EXPECT_EQ(d->windowTitle(), QStringLiteral("Pesquisa "));
  EXPECT_EQ(d->B_OK->text(), QStringLiteral("&OK"));
  EXPECT_EQ(d->B_Cancela->text(), QStringLiteral("&Cancela"));
  EXPECT_EQ(d->B_Localiza->text(), QStringLiteral("&Localizar"));
  EXPECT_EQ(d->B_Localiza->toolTip(), QStringLiteral("Localiza um registro"));
  EXPECT_EQ(d->RadioMaiuscula->text(), QStringLiteral("&Maiúsculas"));
  EXPECT_EQ(d->RadioMinuscula->text(), QStringLiteral("Mi&núsculas"));
  EXPECT_EQ(d->RadioIdentico->text(), QStringLiteral("&Idêntico"));
  EXPECT_TRUE(d->RadioMaiuscula->isChecked());
  // The box must hold the same entries in the same order as Comparacoes(), since Open picks the
  // default comparison by its position.
  EXPECT_EQ(itens(d->ComboBox2), TF_PesquisaGlobal5::Comparacoes());
  EXPECT_FALSE(d->ComboBox1->isEditable());
  EXPECT_FALSE(d->ComboBox2->isEditable());
  EXPECT_EQ(d->Localizar1->text(), QStringLiteral("&Localizar"));
  EXPECT_EQ(d->Localizar1->shortcut(), QKeySequence(Qt::Key_F3));
  EXPECT_EQ(d->OK1->text(), QStringLiteral("OK"));
  EXPECT_EQ(d->OK1->shortcut(), QKeySequence(Qt::Key_Return));
  EXPECT_EQ(d->Cancela1->text(), QStringLiteral("Cancela"));
  EXPECT_EQ(d->Cancela1->shortcut(), QKeySequence(Qt::Key_Escape));
  // Localizar waits for a word.
  EXPECT_FALSE(d->B_Localiza->isEnabled());
  // The button follows the text as it changes: a single character enables it and clearing the box
  // disables it again, with no search or reopening in between.
  d->Word_Search->setText(QStringLiteral("x"));
  EXPECT_TRUE(d->B_Localiza->isEnabled());
  d->Word_Search->clear();
  EXPECT_FALSE(d->B_Localiza->isEnabled());
}

TEST_F(PesquisaGlobal5, OpenBuildsTheStatementAndPreselectsColumnAndComparison) {
  Abertura a;
  // The spaces and the upper case are deliberate. The field is trimmed and matched to the query's
  // column without regard to case, and the ORDER BY then quotes the column's real name, "nome"; a
  // quoted "NOME" would not exist in this statement.
  a.orderField = QStringLiteral(" NOME ");
  a.defaultOperator = 1;
  abre(a, [&](TF_PesquisaGlobal5* d) {
    // The caller's statement stays untouched on a line of its own, wrapped as a subquery named
    // PESQUISA. Conditions and order are then applied outside it, whatever the inner statement
    // contains.
    EXPECT_EQ(d->Query()->SQL(),
              (QStringList{"SELECT * FROM (", kNomes, ") PESQUISA", kWhere, kOrder, "ORDER BY \"nome\""}));
    EXPECT_EQ(coluna(d, 1), (QStringList{"ABC", "abd", "xAbCx", "zzz"}));
    EXPECT_EQ(itens(d->ComboBox1), (QStringList{"COD", "NOME"}));
    EXPECT_EQ(d->ComboBox1->currentText(), QStringLiteral("NOME"));
    EXPECT_EQ(d->ComboBox2->currentText(), QStringLiteral("Iniciado"));
    EXPECT_TRUE(d->Panel1->isVisible());
    EXPECT_TRUE(d->B_Localiza->isVisible());
    EXPECT_TRUE(d->Localizar1->isEnabled());
    EXPECT_EQ(QApplication::focusWidget(), d->Word_Search);
  });
  // Open closes the query before it returns, so the shared dialog holds no open result between
  // uses and its grid is empty.
  EXPECT_FALSE(F_PesquisaGlobal5->Query()->Active());
  EXPECT_EQ(F_PesquisaGlobal5->DBGrid1->model()->rowCount(), 0);

  // A word left in the box is selected, so typing replaces it.
  F_PesquisaGlobal5->Word_Search->setText(QStringLiteral("abc"));
  abre(Abertura{}, [&](TF_PesquisaGlobal5* d) {
    // Without an order field there is no ORDER BY line, but both markers are still there for a
    // later search or title click to build on.
    EXPECT_EQ(d->Query()->SQL(), (QStringList{"SELECT * FROM (", kNomes, ") PESQUISA", kWhere, kOrder}));
    EXPECT_EQ(d->ComboBox2->currentText(), QStringLiteral("Contendo"));
    EXPECT_EQ(d->Word_Search->selectedText(), QStringLiteral("abc"));
    EXPECT_TRUE(d->B_Localiza->isEnabled());
  });
}

TEST_F(PesquisaGlobal5, CancelReturnsNullWithARowSelectedAndOkTheCurrentRowsField) {
  // Every way out of the dialog that is tested here, with whether it counts as a confirmation. The
  // label in como is printed with a failure to tell which one it was.
  struct {
    const char* como;
    std::function<void(TF_PesquisaGlobal5*)> fim;
    bool ok;
  } casos[] = {
      {"B_Cancela", [](TF_PesquisaGlobal5* d) { d->B_Cancela->click(); }, false},
      {"Esc", [](TF_PesquisaGlobal5* d) { QTest::keyClick(d->DBGrid1, Qt::Key_Escape); }, false},
      {"closing the window", [](TF_PesquisaGlobal5* d) { d->close(); }, false},
      {"B_OK", [](TF_PesquisaGlobal5* d) { d->B_OK->click(); }, true},
      {"Enter in the grid", [](TF_PesquisaGlobal5* d) { QTest::keyClick(d->DBGrid1, Qt::Key_Return); }, true},
      {"double-click",
       [](TF_PesquisaGlobal5* d) { Q_EMIT d->DBGrid1->doubleClicked(d->DBGrid1->currentIndex()); }, true},
  };
  for (const auto& c : casos) {
    Abertura a;
    // Field 2 is nome, so a confirmed case must return a text; with the default field it would be
    // the row's cod.
    a.resultField = 2;
    const rtl::Variant v = abre(a, [&](TF_PesquisaGlobal5* d) {
      // The keyboard cases need the grid to have the focus, because Enter in the word box runs a
      // search instead of confirming.
      d->DBGrid1->setFocus();
      d->DBGrid1->setCurrentIndex(d->DBGrid1->model()->index(2, 0));  // abd
      // Making a grid row current moves the query's record with it. Model rows count from 0 and
      // RecNo from 1, so index 2 is record 3, the row 'abd' that OK must return.
      EXPECT_EQ(d->Query()->RecNo(), 3);
      c.fim(d);
    });
    if (c.ok)
      EXPECT_EQ(v, rtl::Variant(QStringLiteral("abd"))) << c.como;
    else
      EXPECT_TRUE(v.isNull()) << c.como;
    EXPECT_FALSE(F_PesquisaGlobal5->Query()->Active()) << c.como;
  }
}

TEST_F(PesquisaGlobal5, WordSearchInTheCaseModesAndComparisons) {
  struct {
    char caso;  // M(aiúsculas), N (minúsculas), I(dêntico)
    const char* comparacao;
    const char* palavra;
    std::vector<const char*> nomes;  // rows shown when the dialog stays
    int confirmado;                  // cod of the one row found, 0 when it stays
  } casos[] = {
      {'M', "Contendo", "abc", {"ABC", "xAbCx"}, 0},
      {'N', "Contendo", "ABC", {"ABC", "xAbCx"}, 0},
      {'I', "Contendo", "AbC", {}, 2},
      {'M', "Iniciado", " ab ", {"ABC", "abd"}, 0},
      {'M', "Finalizado", "cX", {}, 2},
      {'I', "Finalizado", "cx", {}, 0},  // no row: the dialog stays
      {'I', "=", "abd", {}, 3},
      {'M', ">", "X", {"xAbCx", "zzz"}, 0},
      {'M', "<>", "ABC", {"xAbCx", "abd", "zzz"}, 0},
      {'M', "<=", "ABD", {"ABC", "abd"}, 0},
  };
  for (const auto& c : casos) {
    Errors errors;
    const QString rotulo = QStringLiteral("%1 %2 %3").arg(QChar::fromLatin1(c.caso), c.comparacao, c.palavra);
    QStringList mostrados;
    // Starts at -1 so that an action that did not run cannot pass for a search with no rows.
    int linhas = -1;
    const rtl::Variant v = abre(Abertura{}, [&](TF_PesquisaGlobal5* d) {
      pesquisa(d, QStringLiteral("NOME"), QString::fromUtf8(c.comparacao), c.caso,
               QString::fromUtf8(c.palavra));
      // Read here because the query is closed once Open returns. Even when the search has
      // confirmed the dialog, the result set is still open at this point, inside the action.
      linhas = d->Query()->RecordCount();
      mostrados = coluna(d, 1);
      // A search with rows puts the grid on the first one. With no rows, as for 'I' "cx", there is
      // no current row to check.
      if (linhas > 0) {
        EXPECT_EQ(d->DBGrid1->currentIndex().row(), 0) << rotulo.toStdString();
      }
    });
    EXPECT_TRUE(errors.seen.isEmpty()) << rotulo.toStdString();
    // One row found means the dialog confirmed itself and returned that row's cod. Otherwise it
    // was still open and abre cancelled it, so the result is Null and the rows seen are compared
    // instead.
    if (c.confirmado) {
      EXPECT_EQ(v, rtl::Variant(c.confirmado)) << rotulo.toStdString();
      EXPECT_EQ(linhas, 1) << rotulo.toStdString();
    } else {
      EXPECT_TRUE(v.isNull()) << rotulo.toStdString();
      QStringList esperados;
      for (const char* n : c.nomes) esperados << QString::fromUtf8(n);
      EXPECT_EQ(mostrados, esperados) << rotulo.toStdString();
    }
  }
}

TEST_F(PesquisaGlobal5, TheWordIsABindAndTheSearchLineReplacesThePreviousOne) {
  abre(Abertura{}, [&](TF_PesquisaGlobal5* d) {
    // Two searches in a row: the second must take over the line of the first. Were the lines to
    // pile up, the expected statement below would hold a second WHERE.
    pesquisa(d, QStringLiteral("NOME"), QStringLiteral("Contendo"), 'M', QStringLiteral("abc"));
    pesquisa(d, QStringLiteral("NOME"), QStringLiteral("Iniciado"), 'M', QStringLiteral("ab"));
    EXPECT_EQ(
        d->Query()->SQL(),
        (QStringList{"SELECT * FROM (", kNomes, ") PESQUISA", kWhere,
                     "WHERE UPPER(CAST(\"nome\" AS text)) LIKE UPPER(:PALAVRA_PESQUISA) ESCAPE ''", kOrder}));
    // The bound value keeps the case the word was typed in and only gains the wildcard, "ab"
    // becoming "ab%". Upper-casing both sides is left to the UPPER calls in the statement.
    EXPECT_EQ(d->Query()->ParamByName(QStringLiteral("PALAVRA_PESQUISA")).value(), rtl::Variant("ab%"));
    // The identical mode with "<" drops both UPPER and the cast to text, so cod is compared in its
    // own type.
    pesquisa(d, QStringLiteral("COD"), QStringLiteral("<"), 'I', QStringLiteral("3"));
    EXPECT_EQ(d->Query()->SQL().at(4), QStringLiteral("WHERE \"cod\" < :PALAVRA_PESQUISA"));
    // Three lines of wrapped statement, the WHERE marker, one condition and the ORDER BY marker
    // make six, which puts the condition at index 4.
    EXPECT_EQ(d->Query()->SQL().size(), 6);
  });
}

TEST_F(PesquisaGlobal5, ANonTextColumnIsComparedAsNumberOrAsText) {
  struct {
    char caso;
    const char* comparacao;
    const char* palavra;
    QStringList cods;
    int confirmado;
  } casos[] = {
      {'M', "Contendo", "2", {"2", "12"}, 0},
      {'I', "Iniciado", "1", {"1", "12"}, 0},
      {'I', "<", "3", {"1", "2"}, 0},        // as numbers
      {'M', "<", "3", {"1", "2", "12"}, 0},  // as texts, as the server's UPPER gives them
      {'I', "=", "12", {}, 12},
  };
  for (const auto& c : casos) {
    const QString rotulo = QStringLiteral("%1 %2 %3").arg(QChar::fromLatin1(c.caso), c.comparacao, c.palavra);
    QStringList mostrados;
    Abertura a;
    // Column 1 is cod, so the box must open on COD, not on the NOME that the default would give.
    a.defaultField = 1;
    const rtl::Variant v = abre(a, [&](TF_PesquisaGlobal5* d) {
      EXPECT_EQ(d->ComboBox1->currentText(), QStringLiteral("COD"));
      pesquisa(d, QStringLiteral("COD"), QString::fromUtf8(c.comparacao), c.caso,
               QString::fromUtf8(c.palavra));
      mostrados = coluna(d, 0);
    });
    if (c.confirmado) {
      EXPECT_EQ(v, rtl::Variant(c.confirmado)) << rotulo.toStdString();
    } else {
      EXPECT_TRUE(v.isNull()) << rotulo.toStdString();
      EXPECT_EQ(mostrados, c.cods) << rotulo.toStdString();
    }
  }
}

TEST_F(PesquisaGlobal5, QuotesColonsAndBackslashesAreSearchedLiterally) {
  // Each word holds a character with a meaning in SQL, in parameter syntax or in LIKE patterns,
  // and must find one row alone. "a:" with Iniciado finds a:b but not ab, and "c\d" finds c\d but
  // not cd. A second hit would leave the dialog open and give Null.
  struct {
    const char* comparacao;
    char caso;
    const char* palavra;
    int cod;
  } casos[] = {
      {"Contendo", 'M', "'b", 1},    {"=", 'I', "O'Brien", 1},     {"Contendo", 'M', ":b", 2},
      {"Iniciado", 'N', "a:", 2},    {"Contendo", 'M', "c\\d", 3}, {"=", 'I', "c\\d", 3},
      {"Finalizado", 'I', "\\d", 3},
  };
  for (const auto& c : casos) {
    const QString palavra = QString::fromUtf8(c.palavra);
    Abertura a;
    a.sql = kLiterais;
    QString texto;
    const rtl::Variant v = abre(a, [&](TF_PesquisaGlobal5* d) {
      pesquisa(d, QStringLiteral("NOME"), QString::fromUtf8(c.comparacao), c.caso, palavra);
      // Taken inside the action, after the search, so that it holds the statement with its
      // condition line.
      texto = d->Query()->text();
    });
    EXPECT_EQ(v, rtl::Variant(c.cod)) << c.comparacao << " " << c.palavra;
    // Looks only at what follows ") PESQUISA". The caller's own SQL before it may well contain the
    // word, as ":b" does inside 'a:b'; the part the dialog adds must carry the parameter's name
    // instead.
    EXPECT_FALSE(texto.section(QStringLiteral(") PESQUISA"), 1).contains(palavra)) << texto.toStdString();
  }
}

TEST_F(PesquisaGlobal5, TitleClicksKeepOneOrderByLineAndTheSearchKeepsTheOrder) {
  abre(Abertura{}, [&](TF_PesquisaGlobal5* d) {
    // Clicking the same title twice leaves the order ascending: this dialog does not switch
    // direction, and the second click replaces the ORDER BY line instead of adding another. Column
    // numbers count from 0, so 1 is nome.
    Q_EMIT d->DBGrid1->TitleClick(1);
    Q_EMIT d->DBGrid1->TitleClick(1);
    EXPECT_EQ(d->Query()->SQL(),
              (QStringList{"SELECT * FROM (", kNomes, ") PESQUISA", kWhere, kOrder, "ORDER BY \"nome\""}));
    EXPECT_EQ(coluna(d, 1), (QStringList{"ABC", "abd", "xAbCx", "zzz"}));
    // The condition goes in between the markers, so the order chosen by the title clicks stays in
    // force and the three rows come back sorted by name.
    pesquisa(d, QStringLiteral("NOME"), QStringLiteral("Contendo"), 'M', QStringLiteral("ab"));
    EXPECT_EQ(coluna(d, 1), (QStringList{"ABC", "abd", "xAbCx"}));
    Q_EMIT d->DBGrid1->TitleClick(0);
    Q_EMIT d->DBGrid1->TitleClick(0);
    const QStringList sql = d->Query()->SQL();
    EXPECT_EQ(
        sql.mid(3),
        (QStringList{kWhere, "WHERE UPPER(CAST(\"nome\" AS text)) LIKE UPPER(:PALAVRA_PESQUISA) ESCAPE ''",
                     kOrder, "ORDER BY \"cod\""}));
    // The quote in the filter text matters: the marker line also contains ORDER BY, but without a
    // quoted column after it, so it is not counted.
    EXPECT_EQ(sql.filter(QStringLiteral("ORDER BY \"")).size(), 1);
    EXPECT_EQ(coluna(d, 0), (QStringList{"1", "2", "3"}));  // the search's bind survived the re-open
  });
}

TEST_F(PesquisaGlobal5, ARowIdColumnIsNeitherShownNorOffered) {
  // An unquoted rowid and a quoted, mixed-case "RowId" must be treated alike, so the column is
  // recognised whatever its case.
  for (const char* nome : {"rowid", "\"RowId\""}) {
    Abertura a;
    a.sql = QStringLiteral(
                "SELECT 'r' || cod AS %1, cod, nome FROM (VALUES (1, 'ABC'), (2, 'abd')) AS t(cod, nome)")
                .arg(QString::fromUtf8(nome));
    a.resultField = 1;
    // Hiding the column changes no numbering. Default field 2 still counts the hidden one and
    // lands on COD, and result field 1 is the hidden column itself, which is why OK returns 'r2'
    // for the second row.
    const rtl::Variant v = abre(a, [&](TF_PesquisaGlobal5* d) {
      EXPECT_EQ(itens(d->ComboBox1), (QStringList{"COD", "NOME"})) << nome;
      EXPECT_EQ(d->ComboBox1->currentText(), QStringLiteral("COD"))
          << nome;  // the 2nd of the query's columns
      EXPECT_TRUE(d->DBGrid1->isColumnHidden(0)) << nome;
      EXPECT_EQ(d->DBGrid1->visibleColumnCount(), 2) << nome;
      // "a" matches both rows, which keeps the dialog open. The search reopens the query, so the
      // column would reappear if it had been hidden at the first opening alone.
      pesquisa(d, QStringLiteral("NOME"), QStringLiteral("Contendo"), 'M', QStringLiteral("a"));
      EXPECT_TRUE(d->DBGrid1->isColumnHidden(0)) << nome;  // hidden after every open
      d->DBGrid1->setCurrentIndex(d->DBGrid1->model()->index(1, 1));
      d->B_OK->click();
    });
    EXPECT_EQ(v, rtl::Variant(QStringLiteral("r2"))) << nome;  // still the caller's ResultField
  }
}

TEST_F(PesquisaGlobal5, SingleStyleShowsTheGridOnly) {
  Abertura a;
  a.style = pgSingle;
  const rtl::Variant v = abre(a, [&](TF_PesquisaGlobal5* d) {
    EXPECT_FALSE(d->Panel1->isVisible());
    EXPECT_FALSE(d->B_Localiza->isVisible());
    EXPECT_FALSE(d->Localizar1->isEnabled());
    EXPECT_EQ(QApplication::focusWidget(), d->DBGrid1);
    // Kept to show that F3 does nothing in this style: a search would have added a condition line.
    const QStringList antes = d->Query()->SQL();
    QTest::keyClick(d->DBGrid1, Qt::Key_F3);  // no search in this style
    EXPECT_EQ(d->Query()->SQL(), antes);
    // The grid starts on its first row, so one step down reaches the row with cod 2, and Enter
    // there confirms it.
    QTest::keyClick(d->DBGrid1, Qt::Key_Down);
    QTest::keyClick(d->DBGrid1, Qt::Key_Return);
  });
  EXPECT_EQ(v, rtl::Variant(2));
  // The next word-search use shows the panel again.
  abre(Abertura{}, [&](TF_PesquisaGlobal5* d) { EXPECT_TRUE(d->Panel1->isVisible()); });
}

TEST_F(PesquisaGlobal5, F3AndEnterInTheWordBoxSearchEnterThenGoesToTheGrid) {
  abre(Abertura{}, [&](TF_PesquisaGlobal5* d) {
    // A failing ASSERT here leaves only the lambda, not the test; abre then cancels the dialog and
    // the test runs on to its end.
    ASSERT_EQ(QApplication::focusWidget(), d->Word_Search);
    QTest::keyClicks(d->Word_Search, QStringLiteral("ab"));
    QTest::keyClick(d->Word_Search, Qt::Key_F3);
    EXPECT_EQ(coluna(d, 1), (QStringList{"ABC", "xAbCx", "abd"}));
    EXPECT_EQ(QApplication::focusWidget(), d->Word_Search);
    // Changing the comparison does not search by itself. It makes the Enter below give other rows
    // than F3 did, so the test can tell that Enter really ran a search.
    d->ComboBox2->setCurrentIndex(0);  // Iniciado: ABC, abd
    // Return is also the shortcut of OK1. In the word box it must search and move on to the grid,
    // and only a further Enter there would confirm; the modal loop is checked for that reason.
    QTest::keyClick(d->Word_Search, Qt::Key_Return);
    EXPECT_EQ(coluna(d, 1), (QStringList{"ABC", "abd"}));
    EXPECT_EQ(QApplication::focusWidget(), d->DBGrid1);
    EXPECT_TRUE(d->inModalLoop());
  });
}

TEST_F(PesquisaGlobal5, ASearchTheServerRefusesKeepsThePreviousRows) {
  Errors errors;
  const rtl::Variant v = abre(Abertura{}, [&](TF_PesquisaGlobal5* d) {
    pesquisa(d, QStringLiteral("NOME"), QStringLiteral("Contendo"), 'M', QStringLiteral("ab"));
    // The statement of the last good search, with its condition, is what must come back after the
    // refused one.
    const QStringList sql = d->Query()->SQL();
    d->DBGrid1->setCurrentIndex(d->DBGrid1->model()->index(1, 0));
    // The identical mode compares cod as a number, so the server rejects "abc" when the statement
    // is opened and no result set comes of it.
    pesquisa(d, QStringLiteral("COD"), QStringLiteral("="), 'I', QStringLiteral("abc"));  // not a number
    ASSERT_EQ(errors.seen.size(), 1);
    EXPECT_TRUE(errors.seen[0].contains(QStringLiteral("abc"))) << errors.seen[0].toStdString();
    // A search that fails half-way must leave no wait cursor set for the application.
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_TRUE(d->inModalLoop());
    // The failed condition is taken out again and the former search reopened with its own word.
    // The grid returns to the row that was current, so OK still yields xAbCx's cod, 2, and not
    // that of the first row.
    EXPECT_EQ(d->Query()->SQL(), sql);
    EXPECT_TRUE(d->Query()->Active());
    EXPECT_EQ(coluna(d, 1), (QStringList{"ABC", "xAbCx", "abd"}));
    EXPECT_EQ(d->DBGrid1->currentIndex().row(), 1);
    d->B_OK->click();
  });
  EXPECT_EQ(v, rtl::Variant(2));
}

TEST_F(PesquisaGlobal5, ACallersFaultySqlReachesTheCallerWithoutShowingTheDialog) {
  // Open is called directly, not through abre: the statement fails before any modal loop runs, and
  // the action queued by abre would be left to fire later on a dialog that is not up.
  EXPECT_THROW(F_PesquisaGlobal5->Open(QStringLiteral("SELECT nada FROM tabela_que_nao_existe"), 1, 2, 3,
                                       pgWordSearch, QString()),
               db::EDatabaseError);
  EXPECT_FALSE(F_PesquisaGlobal5->isVisible());
  EXPECT_FALSE(F_PesquisaGlobal5->Query()->Active());
  // Usable again afterwards.
  Abertura b;
  b.resultField = 2;
  EXPECT_EQ(abre(b, [](TF_PesquisaGlobal5* d) { d->B_OK->click(); }), rtl::Variant(QStringLiteral("ABC")));
}

TEST_F(PesquisaGlobal5, TheSeamAnswersTheDialogAsAScreensTestWould) {
  ui::seam::Scope scope;
  // The two answers name the same dialog, once by its object name and once by its class name. They
  // are used in the order given, so the first Open ends with OK on the first row and the second is
  // cancelled.
  ui::seam::answerForm(QStringLiteral("F_PesquisaGlobal5"), QStringLiteral("B_OK"));
  ui::seam::answerForm(QStringLiteral("TF_PesquisaGlobal5"), QStringLiteral("B_Cancela"));
  EXPECT_EQ(F_PesquisaGlobal5->Open(kNomes, 2, 2, 3, pgWordSearch, QString()),
            rtl::Variant(QStringLiteral("ABC")));
  EXPECT_TRUE(F_PesquisaGlobal5->Open(kNomes, 1, 2, 3, pgWordSearch, QString()).isNull());
  const auto shown = scope.shown();
  // Both openings are recorded although no user acted, with the caption and the modal result each
  // one ended in.
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_EQ(shown[0].caption, QStringLiteral("Pesquisa "));
  EXPECT_EQ(shown[0].result, ui::mrOk);
  EXPECT_EQ(shown[1].result, ui::mrCancel);
}

TEST_F(PesquisaGlobal5, TheQueryFollowsADataModuleMadeAgain) {
  // Deleting the module also sets the global pointer to null, which the next line checks;
  // CreateSharedObjects then makes a new one in its place.
  delete DataModule_Library;
  ASSERT_EQ(DataModule_Library, nullptr);
  frame::CreateSharedObjects();  // only the data module was missing
  ASSERT_NE(DataModule_Library, nullptr);
  banco().setHandle(handle());
  Abertura a;
  a.resultField = 2;
  EXPECT_EQ(abre(a,
                 [](TF_PesquisaGlobal5* d) {
                   // Compares addresses: the dialog outlived the old module, so its query has to
                   // point at the new module's database and not keep the one that was destroyed.
                   EXPECT_EQ(&d->Query()->database(), &DataModule_Library->Database1);
                   d->B_OK->click();
                 }),
            rtl::Variant(QStringLiteral("ABC")));
}

TEST_F(PesquisaGlobal5, AColumnNameWithADoubleQuoteIsQuotedWithTheQuoteDoubled) {
  Errors errors;
  Abertura a;
  // Inside a quoted SQL name a double quote is written twice, so the column is called Có"d. The
  // rows are listed as 3 then 1 so that a sort shows.
  a.sql =
      QStringLiteral("SELECT cod AS \"Có\"\"d\", nome FROM (VALUES (3, 'abd'), (1, 'ABC')) AS t(cod, nome)");
  a.defaultField = 1;
  const rtl::Variant v = abre(a, [&](TF_PesquisaGlobal5* d) {
    // This name is shown as written, unlike nome, which appears as NOME. The same text is what
    // pesquisa has to look for further down.
    EXPECT_EQ(d->ComboBox1->currentText(), QStringLiteral("Có\"d"));
    Q_EMIT d->DBGrid1->TitleClick(0);
    EXPECT_EQ(d->Query()->SQL().last(), QStringLiteral("ORDER BY \"Có\"\"d\""));
    EXPECT_EQ(coluna(d, 0), (QStringList{"1", "3"}));
    // cod 3 is a single row, so this search confirms the dialog, and the test expects its first
    // column, 3, as the result.
    pesquisa(d, QStringLiteral("Có\"d"), QStringLiteral("="), 'I', QStringLiteral("3"));
    EXPECT_EQ(d->Query()->SQL().at(4), QStringLiteral("WHERE \"Có\"\"d\" = :PALAVRA_PESQUISA"));
  });
  EXPECT_TRUE(errors.seen.isEmpty()) << errors.seen.join(QLatin1Char('\n')).toStdString();
  EXPECT_EQ(v, rtl::Variant(3));
}

// Columns named by quoted upper-case aliases beside an unquoted one: each is
// sorted and searched by the name the statement gives it.
TEST_F(PesquisaGlobal5, QuotedUpperCaseAliasesAndFoldedNamesAreSortedAndSearched) {
  // The two quoted aliases exist in upper case alone, while the unquoted sigla is folded to lower
  // case by the server. All three look upper-case in the grid, so the shown name does not tell how
  // to quote the column.
  const QString sql = QStringLiteral(
      "SELECT cod AS \"CODIGO\", nome AS \"NOME\", sigla FROM (VALUES (3, 'abd', 'z'), (1, 'ABC', 'y'),"
      " (2, 'xyz', 'x')) AS t(cod, nome, sigla)");
  // Each column gives a different row order, so sorting by the wrong one shows: by number 1, 2, 3;
  // by name ABC, abd, xyz, which is 1, 3, 2; by sigla x, y, z, which is 2, 1, 3.
  struct {
    const char* coluna;  // as the grid shows it
    const char* ordem;   // the ORDER BY line it gives
    QStringList cods;    // the rows' order
  } ordens[] = {
      {"CODIGO", "ORDER BY \"CODIGO\"", {"1", "2", "3"}},
      {"NOME", "ORDER BY \"NOME\"", {"1", "3", "2"}},
      {"SIGLA", "ORDER BY \"sigla\"", {"2", "1", "3"}},
  };
  for (const auto& o : ordens) {
    Errors errors;
    Abertura a;
    a.sql = sql;
    a.orderField = QString::fromUtf8(o.coluna);
    abre(a, [&](TF_PesquisaGlobal5* d) {
      EXPECT_EQ(d->Query()->SQL().last(), QString::fromUtf8(o.ordem)) << o.coluna;
      EXPECT_EQ(coluna(d, 0), o.cods) << o.coluna;
      // The title click names it the same way.
      Q_EMIT d->DBGrid1->TitleClick(d->DBGrid1->queryModel()->fieldIndex(QString::fromUtf8(o.coluna)));
      EXPECT_EQ(d->Query()->SQL().last(), QString::fromUtf8(o.ordem)) << o.coluna;
      EXPECT_EQ(coluna(d, 0), o.cods) << o.coluna;
    });
    EXPECT_TRUE(errors.seen.isEmpty())
        << o.coluna << ": " << errors.seen.join(QLatin1Char('\n')).toStdString();
  }
  // All run in the mode that ignores case and each finds a single row, so the dialog confirms
  // itself: "bd" lies in abd alone, and "Y" begins only the sigla 'y' of row 1.
  struct {
    const char* coluna;
    const char* comparacao;
    const char* palavra;
    int cod;  // the one row found
  } buscas[] = {
      {"CODIGO", "=", "2", 2},
      {"NOME", "Contendo", "bd", 3},
      {"SIGLA", "Iniciado", "Y", 1},
  };
  for (const auto& b : buscas) {
    Errors errors;
    Abertura a;
    a.sql = sql;
    const rtl::Variant v = abre(a, [&](TF_PesquisaGlobal5* d) {
      pesquisa(d, QString::fromUtf8(b.coluna), QString::fromUtf8(b.comparacao), 'M',
               QString::fromUtf8(b.palavra));
    });
    EXPECT_TRUE(errors.seen.isEmpty())
        << b.coluna << ": " << errors.seen.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(v, rtl::Variant(b.cod)) << b.coluna;
  }
}

TEST_F(PesquisaGlobal5, ADialogDestroyedWhileUpReturnsNull) {
  // A dialog of its own, because this one is destroyed; the shared instance is still needed by the
  // other tests. The QPointer turns null by itself when the object goes.
  QPointer<TF_PesquisaGlobal5> d = new TF_PesquisaGlobal5;
  // The deletion is carried out while Open is still in its modal loop. After the loop ends Open
  // must notice that its object is gone, read no member of it, and return Null.
  QTimer::singleShot(0, d, [d] { d->deleteLater(); });
  EXPECT_TRUE(d->Open(kNomes, 1, 2, 3, pgWordSearch, QString()).isNull());
  EXPECT_TRUE(d.isNull());
}
