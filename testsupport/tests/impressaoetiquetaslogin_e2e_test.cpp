// The label station's login on the demo plant, opened by etiqmod's export
// as the host opens it: the operator's lines, the station's printer port,
// a wrong password refused and a good one reaching the label screen.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QTest>

#include "testsupport/plant.h"

namespace {

using testsupport::Plant;

TEST(LabelLogin, TheExportOpensTheLoginOnTheDemoPlant) {
  Plant plant(QStringLiteral("ETIQUETA01"));
  plant.load(QStringLiteral("etiqmod"));
  ASSERT_FALSE(plant.open(QStringLiteral("Ex_F_ImpressaoEtiquetasLogin")).isEmpty());
  EXPECT_TRUE(plant.dialogs().empty()) << plant.dialogsText().toStdString();
  auto* linha = plant.find<QComboBox>(QStringLiteral("DBLookupComboBox2"));
  auto* usuario = plant.find<QLineEdit>(QStringLiteral("Edit1"));
  auto* senha = plant.find<QLineEdit>(QStringLiteral("Edit2"));
  auto* porta = plant.find<QComboBox>(QStringLiteral("ComboBox1"));
  ASSERT_TRUE(linha && usuario && senha && porta);
  // OPER1 prints boning, offal and hanging-room labels: every line of the plant.
  QStringList linhas;
  for (int i = 0; i < linha->count(); ++i) linhas << linha->itemText(i);
  EXPECT_EQ(linhas, (QStringList{"DESOSSA", "GANCHEIRA", "QUARTEIO", "SAIDA PRODUCAO DESOSSA"}));
  EXPECT_EQ(usuario->text(), Plant::login());
  EXPECT_EQ(porta->currentText(), QStringLiteral("ZEBRA"));

  // The label station's line; a wrong password first.
  linha->setCurrentIndex(linha->findText(QStringLiteral("SAIDA PRODUCAO DESOSSA")));
  Q_EMIT linha->activated(linha->currentIndex());
  senha->setFocus();
  ASSERT_TRUE(Plant::waitFor([&] { return senha->hasFocus(); }));
  ASSERT_TRUE(plant.type(QStringLiteral("errada"), true));
  ASSERT_TRUE(Plant::waitFor([&] { return !plant.dialogs().empty(); }));
  ASSERT_EQ(plant.dialogs().size(), 1u) << plant.dialogsText().toStdString();
  EXPECT_TRUE(plant.dialogs()[0].texts.contains(QStringLiteral("Senha e usuário não combinam !")))
      << plant.dialogsText().toStdString();
  EXPECT_EQ(plant.value(QStringLiteral("SELECT porta_impressora_1 FROM kovar_pcp.parametro_balanca "
                                       "WHERE estacao = 'ETIQUETA01'")),
            QStringLiteral("ZEBRA"));

  // The right one: the label screen is made and shown, and closing it
  // closes the login too.
  senha->clear();
  QApplication::setActiveWindow(senha->window());
  senha->setFocus();
  ASSERT_TRUE(Plant::waitFor([&] { return senha->hasFocus(); }));
  ASSERT_TRUE(plant.type(QStringLiteral("senha1"), true));
  ASSERT_TRUE(Plant::waitFor([&] {
    for (const testsupport::Dialog& d : plant.dialogs())
      if (d.name == QLatin1String("F_ImpressaoEtiquetas")) return true;
    return false;
  })) << plant.dialogsText().toStdString();
  // Its set-up on the demo plant warns of nothing: the wrong password's
  // message and the screen itself are all that showed.
  QStringList outros;
  for (const testsupport::Dialog& d : plant.dialogs())
    if (d.name != QLatin1String("F_ImpressaoEtiquetas") &&
        !d.texts.contains(QStringLiteral("Senha e usuário não combinam !")))
      outros << d.name + u':' + d.texts.join(u' ');
  EXPECT_TRUE(outros.isEmpty()) << outros.join(u'\n').toStdString();
  EXPECT_TRUE(Plant::waitFor([&] { return !plant.find(QStringLiteral("F_ImpressaoEtiquetasLogin")); }));
  EXPECT_TRUE(plant.closeWindows());
}

}  // namespace
