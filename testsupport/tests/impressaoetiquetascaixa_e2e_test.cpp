// The label station weighing boxes on the demo plant, as the operator does
// it through the host (the demo's own road): login at the boning exit line,
// F1, the station's TOLEDO chosen, the product's GTIN scanned, the pieces
// confirmed, a box settling on the scale and the confirm button: the box
// recorded with its columns and its label at the printer; the next box,
// heavier than the product's range, refused by the label service with
// nothing recorded.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QLabel>

#include "labelstation.h"
#include "printersink.h"
#include "testsupport/plant.h"

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace {

using testsupport::Plant;

QString daEstacao(const Plant& plant, const QString& coluna) {
  return plant.value(QStringLiteral("SELECT ") + coluna +
                     QStringLiteral(" FROM kovar_pcp.lote_entrada WHERE nome_terminal = 'ETIQUETA01'"));
}

TEST(LabelStation, AStableToledoFrameRecordsTheBoxAndPrintsItsLabel) {
  Plant plant(QStringLiteral("ETIQUETA01"));
  plant.load(QStringLiteral("etiqmod"));
  testsupport::PlantScale& toledo = plant.scale(QStringLiteral("COM4"));
  ASSERT_FALSE(plant.open(QStringLiteral("Ex_F_ImpressaoEtiquetasLogin")).isEmpty());
  // The screen comes up modally: F1 is the answer that keeps it up.
  plant.answer(QStringLiteral("B_Producao"));
  demostation::Box box;
  box.password = QStringLiteral("senha1");
  demostation::Hands hands;
  hands.scan = [&](const QString& code) { return plant.scan(code); };
  hands.load = [&](double kg) { toledo.setWeight(kg); };
  hands.labels = [&] { return plant.printer().jobCount(); };
  const QString road = demostation::weighBox(box, hands, [&](QWidget* tela) {
    EXPECT_EQ(tela->findChild<QLabel*>(QStringLiteral("lblPesoBruto"))->text(), QStringLiteral("12.500"));
    ASSERT_EQ(daEstacao(plant, QStringLiteral("count(*)")), QStringLiteral("1"));
    // The next box only after the scale was emptied; one outside the
    // product's 5 to 30 kg is refused by the label service.
    auto* confirma = tela->findChild<QAbstractButton*>(QStringLiteral("BitBtn3"));
    auto* bruto = tela->findChild<QLabel*>(QStringLiteral("lblPesoBruto"));
    const std::size_t vistos = plant.dialogs().size();
    toledo.setWeight(0);
    ASSERT_TRUE(Plant::waitFor([&] { return bruto->text() == u"0.000"; })) << bruto->text().toStdString();
    toledo.setWeight(40.5);
    ASSERT_TRUE(Plant::waitFor([&] { return confirma->isEnabled(); })) << bruto->text().toStdString();
    confirma->click();
    ASSERT_TRUE(Plant::waitFor([&] { return plant.dialogs().size() > vistos; })) << plant.dialogsText().toStdString();
    // As the operator sees it: the message's CR is a line break.
    EXPECT_TRUE(
        plant.dialogs()[vistos].texts.contains(QStringLiteral("Peso inválido!\nDeve estar entre 5.000 Kg e 30.000 Kg")))
        << plant.dialogsText().toStdString();
  });
  ASSERT_EQ(road, QString()) << plant.dialogsText().toStdString();
  EXPECT_EQ(daEstacao(plant, QStringLiteral("count(*)")), QStringLiteral("1"));
  EXPECT_EQ(plant.printer().jobCount(), 1);

  // The box: picanha of the exit order's item, net of the packaging's tare
  // (0.600 box, 0.040 outer, 6 x 0.015 inner), six pieces, the lot, the
  // line and the station.
  EXPECT_EQ(daEstacao(plant, QStringLiteral(
                                 "concat_ws('|', sequencial_produto, peso, quantidade::int, tara_total::numeric(9,3), "
                                 "id_tabela_pcp, id_item_tabela_pcp, id_parametro_lote, tipo_movimento, "
                                 "especie_movimento, id_linha_producao, nome_terminal, producao, "
                                 "data_impressa = current_date, data_validade = current_date + 30)")),
            QStringLiteral("2|11.770|6|0.730|4|5|1|61|PRD|4|ETIQUETA01|1|t|t"));
  // Its label, the demo's box label at 203 dpi, as the printer got it.
  ASSERT_EQ(plant.printer().jobs().size(), 1u);
  EXPECT_EQ(QString::fromUtf8(plant.printer().jobs()[0]).trimmed(),
            QStringLiteral("^XA^CI28^FO40,30^A0N,40,40^FDPICANHA RESFRIADA^FS^FO40,90^A0N,30,30^FDProduto: 1002^FS"
                           "^FO40,130^A0N,30,30^FDPeso liquido: 11.770 kg^FS^FO40,170^A0N,30,30^FDProducao: ") +
                daEstacao(plant, QStringLiteral("to_char(data_producao, 'DD/MM/YYYY')")) +
                QStringLiteral("^FS^FO40,220^BY2^BCN,80,Y,N,N^FD") + daEstacao(plant, QStringLiteral("numero_caixa")) +
                QStringLiteral("^FS^XZ"));
}

}  // namespace
