// A grid over a query shows the rows the query holds on this side only (a
// box shown before the server recorded it) as it shows the rows it read:
// in their place, in the grid's formats, the current row on the new one;
// and they go from the grid when the query reads again.
#include <gtest/gtest.h>

#include <QVBoxLayout>

#include "db/database.h"
#include "rtl/format.h"
#include "support/uitest.h"
#include "testsupport/testdb.h"
#include "ui/dbgrid.h"
#include "ui/form.h"

namespace {

struct PointSeparators {
  rtl::FormatSettings before = rtl::formatSettings();
  PointSeparators() { rtl::setSeparators(u'.', u','); }
  ~PointSeparators() { rtl::setFormatSettings(before); }
};

class GridClientRows : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    tdb_ = new testsupport::TestDatabase;
    handle_ = tdb_->connectAdmin().release();
  }
  static void TearDownTestSuite() {
    delete handle_;
    handle_ = nullptr;
    delete tdb_;
    tdb_ = nullptr;
  }
  void SetUp() override { db_.setHandle(handle_); }
  void TearDown() override { db_.setHandle(nullptr); }

  static QStringList linha(QAbstractItemView* v, int row) {
    QStringList r;
    for (int c = 0; c < v->model()->columnCount(); ++c)
      r << v->model()->data(v->model()->index(row, c)).toString();
    return r;
  }

  static inline testsupport::TestDatabase* tdb_ = nullptr;
  static inline db::Handle* handle_ = nullptr;
  db::Database db_;
  PointSeparators separators_;
};

TEST_F(GridClientRows, TheGridShowsTheNewRowInItsPlaceAndFormatAndDropsItWithTheQuerysNextRead) {
  db::Query resumo(db_);
  resumo.setSQL(
      QStringLiteral("SELECT numero_caixa, peso, hora, id_lote_entrada FROM (VALUES\n"
                     "  ('000124'::varchar, 11.250::numeric(12,3), '10:05'::text, 24::bigint),\n"
                     "  ('000123', 10.000, '10:01', 23)) c (numero_caixa, peso, hora, id_lote_entrada)\n"
                     " ORDER BY id_lote_entrada DESC"));
  resumo.Open();
  ui::Form tela;
  auto* grid = new ui::DBGrid(&tela);
  (new QVBoxLayout(&tela))->addWidget(grid);
  grid->setDataSource(&resumo);
  grid->setDisplayFormat(QStringLiteral("PESO"), QStringLiteral("###,###,###,##0.000"));
  grid->hideField(QStringLiteral("ID_LOTE_ENTRADA"));
  uitest::showActive(&tela);
  resumo.Next();
  ASSERT_EQ(grid->currentIndex().row(), 1);

  // At the first row, as a box shown at once.
  resumo.First();
  resumo.InsertRecord({{QStringLiteral("NUMERO_CAIXA"), rtl::Variant("000125")},
                       {QStringLiteral("PESO"), rtl::Variant(12.5)}});
  ASSERT_EQ(grid->model()->rowCount(), 3);
  EXPECT_EQ(linha(grid, 0), (QStringList{"000125", "12.500", "", ""}));
  EXPECT_EQ(linha(grid, 1), (QStringList{"000124", "11.250", "10:05", "24"}));
  EXPECT_EQ(grid->currentIndex().row(), 0);
  EXPECT_TRUE(grid->isColumnHidden(3));
  // After the last, the grid's row follows.
  resumo.AppendRecord({{QStringLiteral("NUMERO_CAIXA"), rtl::Variant("000100")}});
  ASSERT_EQ(grid->model()->rowCount(), 4);
  EXPECT_EQ(linha(grid, 3), (QStringList{"000100", "", "", ""}));
  EXPECT_EQ(grid->currentIndex().row(), 3);
  // The grid moves the query's cursor onto such a row too.
  grid->setCurrentIndex(grid->model()->index(0, 0));
  EXPECT_EQ(resumo.FieldByName(QStringLiteral("NUMERO_CAIXA")).AsString(), QStringLiteral("000125"));

  // Read again: only the server's rows.
  resumo.Close();
  resumo.Open();
  ASSERT_EQ(grid->model()->rowCount(), 2);
  EXPECT_EQ(linha(grid, 0), (QStringList{"000124", "11.250", "10:05", "24"}));
  grid->setDataSource(nullptr);
}

}  // namespace
