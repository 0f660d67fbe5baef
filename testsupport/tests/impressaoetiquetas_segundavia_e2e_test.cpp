// The label station of the demo plant, through etiqmod's export as the host
// opens it: the operator logs in, F10 reprints a box as its second copy after
// the supervisor's password and the box and reason typed into the
// label-number dialog, then F11 reverses the same box with a reason; the
// printer sink gets the copy and the database the copy's row and the
// reversal.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QTest>

#include "etiquetas_planta.h"
#include "printersink.h"
#include "testsupport/plant.h"

namespace {

using testsupport::Plant;

using etiquetasplanta::InformaCaixa;
using etiquetasplanta::tecla;

TEST(LabelScreenE2E, SecondCopyAndReversalOfABoxAtTheLabelStation) {
  Plant plant(QStringLiteral("ETIQUETA01"));
  etiquetasplanta::SemeiaSegundaVia(plant);
  plant.load(QStringLiteral("etiqmod"));
  ASSERT_FALSE(plant.open(QStringLiteral("Ex_F_ImpressaoEtiquetasLogin")).isEmpty());
  auto* linha = plant.find<QComboBox>(QStringLiteral("DBLookupComboBox2"));
  auto* senha = plant.find<QLineEdit>(QStringLiteral("Edit2"));
  ASSERT_TRUE(linha && senha);
  linha->setCurrentIndex(linha->findText(QStringLiteral("SAIDA PRODUCAO DESOSSA")));
  Q_EMIT linha->activated(linha->currentIndex());

  bool copiaImpressa = false;
  // The label screen: F10, then F11 once the copy is printed, then closed.
  plant.answer([&](QWidget* tela) {
    tecla(tela, tela, Qt::Key_F10);
    copiaImpressa = Plant::waitFor([&] { return plant.printer().jobCount() >= 1; });
    tecla(tela, tela, Qt::Key_F11);
    tela->close();
  });
  // The supervisor's login: the operator's own password, Enter.
  plant.answer(etiquetasplanta::Supervisor(QStringLiteral("senha1")));
  plant.answer(InformaCaixa(QStringLiteral("019000001"), "Edit3", QStringLiteral("2")));
  plant.answer(InformaCaixa(QStringLiteral("019000001"), "edtMotivoEstorno", QStringLiteral("1")));

  senha->setFocus();
  ASSERT_TRUE(Plant::waitFor([&] { return senha->hasFocus(); }));
  ASSERT_TRUE(plant.type(QStringLiteral("senha1"), true));
  ASSERT_TRUE(Plant::waitFor([&] { return !plant.find(QStringLiteral("F_ImpressaoEtiquetasLogin")); }))
      << plant.dialogsText().toStdString();

  // What came up, in order: the screen, the login, the dialog twice, the
  // reversal's text.
  QStringList met;
  for (const testsupport::Dialog& d : plant.dialogs()) met << d.name;
  EXPECT_EQ(met.join(u' ').toStdString(),
            "F_ImpressaoEtiquetas F_VerificaSenha F_ImpressaoEtiquetasDetalhe F_ImpressaoEtiquetasDetalhe "
            "F_ImpressaoEtiquetasMensagem");

  // The copy: printed as the box was, recorded with its reason and station.
  EXPECT_TRUE(copiaImpressa) << plant.dialogsText().toStdString();
  const std::vector<QByteArray> jobs = plant.printer().jobs();
  ASSERT_EQ(jobs.size(), 1u) << plant.dialogsText().toStdString();
  EXPECT_TRUE(jobs[0].contains("019000001"));
  EXPECT_TRUE(jobs[0].contains("14.250"));
  EXPECT_EQ(plant.value(QStringLiteral("SELECT string_agg(concat_ws('/', id_lote_entrada, id_motivo_segunda_via, "
                                       "estacao), ' ') FROM kovar_pcp.segunda_via")),
            QStringLiteral("9001/2/ETIQUETA01"));
  // The reversal: the box reversed with its reason, the stock ledger's exit,
  // and the operator told.
  EXPECT_EQ(plant.value(QStringLiteral("SELECT concat_ws('/', segunda_via, estorno, id_motivo_estorno) "
                                       "FROM kovar_pcp.lote_entrada WHERE id_lote_entrada = 9001")),
            QStringLiteral("1/1/1"));
  EXPECT_EQ(plant.value(QStringLiteral("SELECT tipo_lancamento FROM kovar_pcp.conta_corrente_lote "
                                       "WHERE id_lote_entrada = 9001 AND estorno = 1")),
            QStringLiteral("S"));
  bool avisado = false;
  for (const testsupport::Dialog& d : plant.dialogs())
    if (d.texts.contains(QStringLiteral("Estorno de Etiqueta realizado com sucesso!"))) avisado = true;
  EXPECT_TRUE(avisado) << plant.dialogsText().toStdString();
  EXPECT_TRUE(plant.closeWindows());
}

}  // namespace
