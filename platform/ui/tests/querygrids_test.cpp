// What the grids over queries show an operator: values under the library's
// format settings (short dates, numbers without the server's trailing zeros,
// masks where a screen gives one), the titles a screen gives, rows that follow
// the query when someone else opens or closes it, and a rack's pieces under
// their own titles. And an empty date edit that takes the digits typed.
#include <gtest/gtest.h>

#include <QApplication>
#include <QHeaderView>
#include <QTest>
#include <QVBoxLayout>

#include "db/database.h"
#include "rtl/format.h"
#include "testsupport/overdatabase.h"
#include "support/uitest.h"
#include "testsupport/testdb.h"
#include "ui/dateedit.h"
#include "ui/dbgrid.h"
#include "ui/form.h"
#include "ui/masterdetail.h"

using uitest::showActive;

namespace {

class Screen : public ui::Form {
 public:
  Screen() { layout = new QVBoxLayout(this); }
  template <class W>
  W* add(W* w) {
    layout->addWidget(w);
    return w;
  }
  QVBoxLayout* layout;
};

// The label screen's separators: "." for decimals.
struct PointSeparators {
  rtl::FormatSettings before = rtl::formatSettings();
  PointSeparators() { rtl::setSeparators(u'.', u','); }
  ~PointSeparators() { rtl::setFormatSettings(before); }
};

class Grids : public testsupport::OverDatabase {
 protected:
  static QString cell(QAbstractItemView* v, int row, int column) {
    return v->model()->data(v->model()->index(row, column)).toString();
  }
  static QString title(QAbstractItemView* v, int column) {
    return v->model()->headerData(column, Qt::Horizontal).toString();
  }

  PointSeparators separators_;
};

}  // namespace

TEST_F(Grids, ValuesShowInTheLibrarysFormatsAndTheTitlesGiven) {
  db::Query boxes(db_);
  boxes.setSQL(QStringLiteral(
      "SELECT '000123'::varchar numero_caixa, 12.5000::numeric(12,4) peso, 3.000::numeric(9,3) quantidade,\n"
      "       TIMESTAMP '2026-12-17 00:00:00' data_producao, TIMESTAMP '2026-12-17 14:03:22' data_etiqueta,\n"
      "       DATE '2026-12-18' data_validade, NULL::numeric tara"));
  boxes.Open();
  Screen s;
  auto* grid = s.add(new ui::DBGrid(&s));
  grid->setDataSource(&boxes);
  grid->setFieldTitle(QStringLiteral("quantidade"), QStringLiteral("Quantidade"));
  showActive(&s);
  const QStringList shown{"000123", "12.5", "3", "17/12/2026", "17/12/2026 14:03:22", "18/12/2026", ""};
  for (int c = 0; c < int(shown.size()); ++c) EXPECT_EQ(cell(grid, 0, c), shown.at(c)) << c;
  EXPECT_EQ(title(grid, 2), QStringLiteral("Quantidade"));
  EXPECT_EQ(title(grid, 1), QStringLiteral("PESO"));  // no title given: the field's name
  // A screen's mask wins for numbers.
  grid->setDisplayFormat(QStringLiteral("PESO"), QStringLiteral("###,###,###,##0.000"));
  EXPECT_EQ(cell(grid, 0, 1), QStringLiteral("12.500"));
  // The separators are the screen's.
  rtl::setSeparators(u',', u'.');
  grid->refresh();
  EXPECT_EQ(cell(grid, 0, 1), QStringLiteral("12,500"));
  EXPECT_EQ(cell(grid, 0, 3), QStringLiteral("17/12/2026"));
}

TEST_F(Grids, AGridFollowsItsQueryWhoeverOpensClosesOrMovesIt) {
  db::Query summary(db_);
  summary.setSQL(QStringLiteral("SELECT n FROM generate_series(1, :ate) n ORDER BY n DESC"));
  summary.ParamByName(QStringLiteral("ate")).setAsInteger(2);
  summary.Open();
  Screen s;
  auto* grid = s.add(new ui::DBGrid(&s));
  grid->setDataSource(&summary);
  int moves = 0;
  const int counter = summary.addCursorWatcher([&] { ++moves; });
  showActive(&s);
  ASSERT_EQ(grid->model()->rowCount(), 2);
  // As the label thread does after a box: closed and opened again, with one
  // row more; the grid shows it without being told.
  summary.Close();
  EXPECT_EQ(grid->model()->rowCount(), 0);
  summary.ParamByName(QStringLiteral("ate")).setAsInteger(3);
  summary.Open();
  ASSERT_EQ(grid->model()->rowCount(), 3);
  EXPECT_EQ(cell(grid, 0, 0), QStringLiteral("3"));
  // Reading the rows moved no cursor: only the close and the open were seen.
  EXPECT_EQ(moves, 2);
  // The query's cursor moves the grid's row, and the other way round.
  summary.Last();
  EXPECT_EQ(grid->currentIndex().row(), 2);
  grid->setCurrentIndex(grid->model()->index(1, 0));
  EXPECT_EQ(summary.RecNo(), 2);
  summary.removeCursorWatcher(counter);
  grid->setDataSource(nullptr);
}

TEST_F(Grids, ARacksPiecesLineUpUnderTheirOwnTitles) {
  db::Query racks(db_), pieces(db_);
  racks.setSQL(QStringLiteral(
      "SELECT * FROM (VALUES (501, 2, 41.5000), (502, 0, 0.0)) v(id_pallet, qtd_pecas, peso_liquido)"));
  pieces.setSQL(
      QStringLiteral("SELECT * FROM (VALUES (501, '10:01:02', '000101', 3001, 20.5000, 1.000, TIMESTAMP "
                     "'2026-12-17 00:00:00'),\n"
                     "                      (501, '10:05:00', '000102', 3001, 21.0, 1.000, NULL)) \n"
                     "       v(id_pallet, hora, etiqueta, produto, peso, pecas, data_impressa)"));
  racks.Open();
  pieces.Open();
  Screen s;
  auto* grid = s.add(new ui::MasterDetailGrid(&s));
  grid->setMasterColumns(
      {QStringLiteral("ID_PALLET"), QStringLiteral("QTD_PECAS"), QStringLiteral("PESO_LIQUIDO")},
      {QStringLiteral("Pallet"), QStringLiteral("Peças"), QStringLiteral("Peso Líquido")});
  const QStringList titles{"Hora", "Etiqueta", "Produto", "Peso", "Peças", "Data Impressão"};
  grid->setDetailColumns({QStringLiteral("HORA"), QStringLiteral("ETIQUETA"), QStringLiteral("PRODUTO"),
                          QStringLiteral("PESO"), QStringLiteral("PECAS"), QStringLiteral("DATA_IMPRESSA")},
                         titles);
  grid->setDisplayFormat(QStringLiteral("PESO"), QStringLiteral("##,###,##0.0"));
  grid->setSources(&racks, QStringLiteral("ID_PALLET"), &pieces, QStringLiteral("ID_PALLET"));
  showActive(&s);
  grid->expandMasters();
  // The grid's titles are the racks'; past them, where only the pieces have
  // values, the pieces' own. No column is untitled or titled by its number.
  const QStringList header{"Pallet", "Peças", "Peso Líquido", "Peso", "Peças", "Data Impressão"};
  for (int c = 0; c < int(header.size()); ++c) EXPECT_EQ(title(grid, c), header.at(c)) << c;
  EXPECT_EQ(grid->masterText(0, 1), QStringLiteral("2"));
  // The rack's pieces sit under a row of their own titles, each value in
  // the column of its title, drawn there.
  ASSERT_EQ(grid->detailCount(0), 2);
  EXPECT_EQ(grid->detailCount(1), 0);
  const QStringList first{"10:01:02", "000101", "3001", "20.5", "1", "17/12/2026"};
  const QModelIndex rack = grid->model()->index(0, 0);
  for (int c = 0; c < int(titles.size()); ++c) {
    SCOPED_TRACE(titles.at(c).toStdString());
    EXPECT_EQ(grid->detailTitleText(0, c), titles.at(c));
    EXPECT_EQ(grid->detailText(0, 0, c), first.at(c));
    const QRect t = grid->visualRect(grid->model()->index(0, c, rack));
    const QRect v = grid->visualRect(grid->model()->index(1, c, rack));
    EXPECT_TRUE(t.isValid() && v.isValid());
    EXPECT_EQ(t.left(), v.left());
    EXPECT_LT(t.top(), v.top());
  }
  EXPECT_EQ(grid->detailText(0, 1, 5), QString());
  // The title row is not a piece: it cannot be chosen.
  EXPECT_FALSE(grid->model()->flags(grid->model()->index(0, 1, rack)) & Qt::ItemIsSelectable);
}

// Rows the query holds on this side only (a box shown before the server
// recorded it) show as the rows it read: in their place, in the grid's
// formats, the current row on the new one; they go when it reads again.
TEST_F(Grids, TheGridShowsTheNewRowInItsPlaceAndFormatAndDropsItWithTheQuerysNextRead) {
  db::Query resumo(db_);
  resumo.setSQL(
      QStringLiteral("SELECT numero_caixa, peso, hora, id_lote_entrada FROM (VALUES\n"
                     "  ('000124'::varchar, 11.250::numeric(12,3), '10:05'::text, 24::bigint),\n"
                     "  ('000123', 10.000, '10:01', 23)) c (numero_caixa, peso, hora, id_lote_entrada)\n"
                     " ORDER BY id_lote_entrada DESC"));
  resumo.Open();
  Screen tela;
  auto* grid = tela.add(new ui::DBGrid(&tela));
  grid->setDataSource(&resumo);
  grid->setDisplayFormat(QStringLiteral("PESO"), QStringLiteral("###,###,###,##0.000"));
  grid->hideField(QStringLiteral("ID_LOTE_ENTRADA"));
  showActive(&tela);
  const auto linha = [grid](int row) {
    QStringList r;
    for (int c = 0; c < grid->model()->columnCount(); ++c) r << cell(grid, row, c);
    return r;
  };
  resumo.Next();
  ASSERT_EQ(grid->currentIndex().row(), 1);

  // At the first row, as a box shown at once.
  resumo.First();
  resumo.InsertRecord({{QStringLiteral("NUMERO_CAIXA"), rtl::Variant("000125")},
                       {QStringLiteral("PESO"), rtl::Variant(12.5)}});
  ASSERT_EQ(grid->model()->rowCount(), 3);
  EXPECT_EQ(linha(0), (QStringList{"000125", "12.500", "", ""}));
  EXPECT_EQ(linha(1), (QStringList{"000124", "11.250", "10:05", "24"}));
  EXPECT_EQ(grid->currentIndex().row(), 0);
  EXPECT_TRUE(grid->isColumnHidden(3));
  // After the last, the grid's row follows.
  resumo.AppendRecord({{QStringLiteral("NUMERO_CAIXA"), rtl::Variant("000100")}});
  ASSERT_EQ(grid->model()->rowCount(), 4);
  EXPECT_EQ(linha(3), (QStringList{"000100", "", "", ""}));
  EXPECT_EQ(grid->currentIndex().row(), 3);
  // The grid moves the query's cursor onto such a row too.
  grid->setCurrentIndex(grid->model()->index(0, 0));
  EXPECT_EQ(resumo.FieldByName(QStringLiteral("NUMERO_CAIXA")).AsString(), QStringLiteral("000125"));

  // Read again: only the server's rows.
  resumo.Close();
  resumo.Open();
  ASSERT_EQ(grid->model()->rowCount(), 2);
  EXPECT_EQ(linha(0), (QStringList{"000124", "11.250", "10:05", "24"}));
  grid->setDataSource(nullptr);
}

TEST(EmptyDateEdit, TakesTheDigitsFromItsFirstPositionHoweverTheFocusCame) {
  enum class How { Set, Tab, Click };
  for (How how : {How::Set, How::Tab, How::Click}) {
    SCOPED_TRACE(int(how));
    Screen s;
    auto* before = s.add(new QLineEdit(&s));
    auto* date = s.add(new ui::DateEdit(&s));
    showActive(&s);
    date->Clear();
    if (how == How::Set) {
      date->setFocus();
    } else if (how == How::Tab) {
      before->setFocus();
      QTest::keyClick(before, Qt::Key_Tab);
    } else {
      QTest::mouseClick(date, Qt::LeftButton, Qt::NoModifier, date->rect().center());
    }
    ASSERT_EQ(QApplication::focusWidget(), date);
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("17122026"));
    EXPECT_EQ(date->Text(), QStringLiteral("17/12/2026"));
  }
}
