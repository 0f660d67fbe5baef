// The weighing entry screens on the demo plant, loaded by the host's side:
// each opens with the day's totals of its line, Localizar fills the grid
// for the date and the line the operator chooses, and Pesagem reaches the
// weighing screen of the line's kind (quartering, hook racks, boning).
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <ostream>

#include "pesagem_planta.h"
#include "testsupport/plant.h"

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace {

using testsupport::Plant;

// The grid's rows as "cell|cell|...", the titles first.
QStringList rowsOf(QAbstractItemView* grid) {
  QStringList rows;
  const QAbstractItemModel* m = grid->model();
  QStringList titles;
  for (int c = 0; c < m->columnCount(); ++c) titles << m->headerData(c, Qt::Horizontal).toString();
  rows << titles.join(u'|');
  for (int r = 0; r < m->rowCount(); ++r) {
    QStringList cells;
    for (int c = 0; c < m->columnCount(); ++c) cells << m->index(r, c).data().toString();
    rows << cells.join(u'|');
  }
  return rows;
}

void click(Plant& plant, const QString& button) {
  auto* b = plant.find<QAbstractButton>(button);
  ASSERT_NE(b, nullptr) << button.toStdString();
  b->click();
  QCoreApplication::processEvents();
}

// The working date, typed over the edit's mask.
void typeDate(Plant& plant, const QString& digits) {
  auto* date = plant.find<QLineEdit>(QStringLiteral("edtDataMovimento"));
  ASSERT_NE(date, nullptr);
  date->setFocus();
  ASSERT_TRUE(Plant::waitFor([&] { return date->hasFocus(); }));
  date->selectAll();
  plant.key(Qt::Key_Delete);
  plant.key(Qt::Key_Home);
  ASSERT_TRUE(plant.type(digits));
}

bool shown(const Plant& plant, const QString& form) {
  for (const testsupport::Dialog& d : plant.dialogs())
    if (d.name == form) return true;
  return false;
}

QString texts(const Plant& plant) {
  QStringList all;
  for (const testsupport::Dialog& d : plant.dialogs()) all << d.name + u':' + d.texts.join(u' ');
  return all.join(u'\n');
}

// The host opens the entry screen of the export; its grid and its line.
struct Entry {
  QAbstractItemView* grid = nullptr;
  QString line;
};
Entry openEntry(Plant& plant, const QString& screenExport) {
  plant.load(QStringLiteral("pesamod"));
  if (plant.open(screenExport).isEmpty()) return {};
  auto* combo = plant.find<QComboBox>(QStringLiteral("cmbLinha"));
  return {plant.find<QAbstractItemView>(QStringLiteral("DBGrid1")), combo ? combo->currentText() : QString()};
}

TEST(WeighingEntry, TheQuarteringScreenShowsTheDaysTotalsAndReachesItsWeighingScreen) {
  Plant plant(QStringLiteral("QUARTEIO01"));
  const Entry entry = openEntry(plant, QStringLiteral("Ex_F_Quarteio"));
  QAbstractItemView* grid = entry.grid;
  ASSERT_NE(grid, nullptr);
  EXPECT_EQ(entry.line, QStringLiteral("QUARTEIO"));
  const QStringList today{
      "Produto|Descrição|Qtde. Peças|Peso Bruto|Peso Líquido",
      "2002|QUARTO DIANTEIRO|1|91,4|91,25",
      "2001|QUARTO TRASEIRO|2|200,6|200,3",
  };
  EXPECT_EQ(rowsOf(grid), today);
  // Another day has nothing; Localizar on today again fills the grid.
  typeDate(plant, QStringLiteral("01012020"));
  click(plant, QStringLiteral("B_Localiza"));
  EXPECT_EQ(rowsOf(grid).size(), 1);
  typeDate(plant, QDate::currentDate().toString(QStringLiteral("ddMMyyyy")));
  click(plant, QStringLiteral("B_Localiza"));
  EXPECT_EQ(rowsOf(grid), today);
  // The line's Tendal order: the weighing screen opens (and is closed here).
  click(plant, QStringLiteral("btnPesagem"));
  EXPECT_TRUE(shown(plant, QStringLiteral("F_QuarteioDetalhe"))) << texts(plant).toStdString();
  EXPECT_EQ(plant.dialogs().size(), 1u) << texts(plant).toStdString();
  EXPECT_TRUE(plant.closeWindows());
}

TEST(WeighingEntry, TheHookScreenFillsTheDayOfTheChosenLineAndOpensTheScreenOfItsKind) {
  Plant plant(QStringLiteral("GANCHEIRA01"));
  const Entry entry = openEntry(plant, QStringLiteral("Ex_F_PesagemGancheira"));
  QAbstractItemView* grid = entry.grid;
  ASSERT_NE(grid, nullptr);
  // The first line of the hook screen is the boning line, with nothing today.
  EXPECT_EQ(entry.line, QStringLiteral("DESOSSA"));
  EXPECT_EQ(rowsOf(grid).size(), 1);
  // Its boning order opens the boning-line screen.
  click(plant, QStringLiteral("btnPesagem"));
  EXPECT_TRUE(shown(plant, QStringLiteral("F_PesagemGancheiraDetalheCorteMenor")))
      << texts(plant).toStdString();
  // The hook-rack line, chosen in the drop-down: its close runs Localizar.
  // The weighing screen opened above set the library's decimal point.
  pesagemplanta::EscolheLinha(plant, QStringLiteral("GANCHEIRA"));
  EXPECT_EQ(rowsOf(grid), (QStringList{"OP|Produto|Descrição|Qtde. Peças|Peso Bruto|Peso Líquido",
                                       "3|3001|MEIA CARCACA GANCHEIRA|2|223.4|221"}));
  click(plant, QStringLiteral("btnPesagem"));
  EXPECT_TRUE(shown(plant, QStringLiteral("F_PesagemGancheiraDetalhe"))) << texts(plant).toStdString();
  // The boning-line screen asked for its printer port as it opened.
  EXPECT_TRUE(shown(plant, QStringLiteral("F_PesagemGancheiraImpressora"))) << texts(plant).toStdString();
  EXPECT_EQ(plant.dialogs().size(), 3u) << texts(plant).toStdString();
  EXPECT_TRUE(plant.closeWindows());
}

}  // namespace
