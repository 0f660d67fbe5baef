// End to end on the demo plant: hook pieces go onto a storage pallet. A
// piece is hung and weighed as the operator does it (F6, the carcass label
// scanned, the load on the TOLEDO, F5); its box is named by the carcass
// label, its stock label carries that code, and it hangs on its rack. Then
// "Montar Gancheira": the storage pallet's label, then through the reader
// the piece just weighed, which the assembly refuses (its box has a
// pallet, the rack), and a piece the ERP has taken off its rack, which
// goes onto the pallet; the chamber typed, F5 and Yes: the pallet stands at
// the chamber's address.
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QToolButton>
#include <ostream>

#include "pesagem_planta.h"
#include "printersink.h"
#include "testsupport/env_guard.h"
#include "testsupport/plant.h"

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace {

using pesagemplanta::campo;
using pesagemplanta::etiquetas;
using pesagemplanta::pesa;
using pesagemplanta::tecla;
using pesagemplanta::texto;
using testsupport::Plant;

const pesagemplanta::Estacao& G = pesagemplanta::kGancheira;

// Record 1, side 2, P.A. piece: the half carcass the rack takes.
const QString kPeca = QStringLiteral("R000000000000122");
// Yesterday's record 6's, weighed then and taken off its rack since.
const QString kForaDaGancheira = QStringLiteral("R000000000000622");

// The assembly's reader is the station's COM2, as its PORT.INI names it.
void LeitorDaMontagem(const QString& pastaTemporaria) {
  ASSERT_TRUE(QDir().mkpath(pastaTemporaria + QStringLiteral("/MARVOLT")));
  QFile f(pastaTemporaria + QStringLiteral("/MARVOLT/PORT.INI"));
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write("[ComPort3]\r\nPort=COM2\r\nBaudRate=9600\r\n");
}

QStringList linhasDaGrade(QWidget* tela) {
  QStringList r;
  auto* grade = tela->findChild<QAbstractItemView*>(QStringLiteral("grdEndPallet"));
  if (!grade || !grade->model()) return r;
  const QAbstractItemModel* m = grade->model();
  for (int i = 0; i < m->rowCount(); ++i) {
    QStringList celulas;
    for (int c = 0; c < m->columnCount(); ++c) celulas << m->index(i, c).data().toString();
    r << celulas.join(u'|');
  }
  return r;
}

TEST(MontagemGancheiraNaPlanta, APecaNaGancheiraERecusadaEAQueSaiuDelaVaiParaOPallet) {
  QTemporaryDir temporaria;
  ASSERT_TRUE(temporaria.isValid());
  EnvGuard tmp("TMPDIR", temporaria.path().toUtf8());
  LeitorDaMontagem(temporaria.path());
  Plant plant(QString::fromLatin1(G.estacao));
  pesagemplanta::ImpressoraNoSink(plant);
  plant.load(QStringLiteral("pesamod"));
  const QString rack = plant.value(QStringLiteral(
      "SELECT CASE WHEN is_called THEN last_value + 1 ELSE last_value END FROM kovar_pcp.sq_pallet"));

  ASSERT_TRUE(pesagemplanta::NaTela(plant, G, [&](QWidget* tela) {
    tecla(plant, tela, Qt::Key_F6);
    EXPECT_EQ(texto(tela, "lblPallet"), rack);
    ASSERT_TRUE(pesa(plant, G, tela, kPeca, 0, 122.4, QStringLiteral("3001")));
    // The rack label with its first piece, then the piece's stock label.
    ASSERT_TRUE(etiquetas(plant, 2)) << texto(tela, "lblMensagem").toStdString();
  }));
  EXPECT_EQ(
      plant.value(QStringLiteral("SELECT concat_ws('|', l.numero_caixa, l.id_pallet, q.id_pallet) FROM "
                                 "kovar_pcp.lote_entrada l JOIN kovar_pcp.quarteio q "
                                 "ON q.id_lote_entrada = l.id_lote_entrada WHERE q.id_registro_abate = 1")),
      kPeca + u'|' + rack + u'|' + rack)
      << "the box named by the carcass label, on its rack";
  const auto jobs = plant.printer().jobs();
  ASSERT_EQ(jobs.size(), 2u);
  EXPECT_TRUE(jobs[1].contains("^BCN,80,Y,N,N^FD" + kPeca.toLatin1() + "^FS")) << jobs[1].toStdString();

  // Montar Gancheira, from the entry screen the weighing went back to.
  const size_t vistos = plant.dialogs().size();
  bool montou = false;
  const auto passos = [&](QWidget* tela) {
    ASSERT_EQ(tela->objectName(), QStringLiteral("F_PesagemGancheiraMontagemPallet"));
    auto* pallet = campo<QLineEdit>(tela, "edtPallet");
    ASSERT_NE(pallet, nullptr);
    ASSERT_TRUE(Plant::waitFor([&] { return QApplication::focusWidget() == pallet; }));
    ASSERT_TRUE(plant.scan(QStringLiteral("P100")));
    ASSERT_TRUE(Plant::waitFor([&] { return pallet->text() == u"P100"; })) << pallet->text().toStdString();
    // The piece on its rack: a box of a pallet already assembled.
    const QString recusa = QStringLiteral("Esta Etiqueta pertence ao Pallet \"") + rack +
                           QStringLiteral("\" que já esta montado!");
    plant.answer(QStringLiteral("OK"));
    ASSERT_TRUE(plant.scan(kPeca));
    ASSERT_TRUE(Plant::waitFor([&] { return plant.dialogsText().contains(recusa); }))
        << plant.dialogsText().toStdString();
    EXPECT_TRUE(linhasDaGrade(tela).isEmpty());
    // The message gone, the screen is the operator's window again (as the
    // window manager makes it), the cursor in the emptied code field.
    auto* codigo = campo<QLineEdit>(tela, "EdtCodBar");
    ASSERT_NE(codigo, nullptr);
    EXPECT_EQ(tela->focusWidget(), codigo);
    EXPECT_TRUE(codigo->text().isEmpty());
    tela->activateWindow();
    EXPECT_TRUE(Plant::waitFor([&] { return QApplication::focusWidget() == codigo; }));
    ASSERT_TRUE(plant.scan(kForaDaGancheira));
    ASSERT_TRUE(Plant::waitFor([&] { return linhasDaGrade(tela).size() == 1; }))
        << plant.dialogsText().toStdString();
    EXPECT_EQ(linhasDaGrade(tela),
              QStringList{QStringLiteral("100|Normal|MEIA CARCACA GANCHEIRA|124.85|1|") + kForaDaGancheira});
    // The chamber: its first shared address comes with it.
    tecla(plant, tela, Qt::Key_F4);
    EXPECT_TRUE(plant.type(QStringLiteral("1"), true));
    EXPECT_EQ(texto(tela, "lblCamara"), QStringLiteral("CAMARA 01"));
    EXPECT_EQ(texto(tela, "lblEndereco"), QStringLiteral("C01-PISO"));
    plant.answer(QStringLiteral("Yes"));
    plant.answer(QStringLiteral("OK"));
    tecla(plant, tela, Qt::Key_F5);
    EXPECT_TRUE(Plant::waitFor([&] { return linhasDaGrade(tela).isEmpty(); }))
        << plant.dialogsText().toStdString();
    montou = true;
    tecla(plant, tela, Qt::Key_F1);
  };
  // A step that fails leaves the screen: it is closed all the same.
  plant.answer([&](QWidget* tela) {
    passos(tela);
    if (tela->isVisible()) tela->close();
  });
  auto* montar = plant.find<QToolButton>(QStringLiteral("btnMontarGancheira"));
  ASSERT_NE(montar, nullptr);
  montar->click();
  EXPECT_TRUE(montou);

  QStringList textos;
  for (size_t i = vistos; i < plant.dialogs().size(); ++i) textos << plant.dialogs()[i].texts.join(u' ');
  EXPECT_TRUE(textos.contains(QStringLiteral("Deseja realmente Confirmar o processo?")))
      << textos.join(u'\n').toStdString();
  EXPECT_TRUE(textos.contains(QStringLiteral("Processo de Entrada Concluído!")))
      << textos.join(u'\n').toStdString();
  // The piece off its rack on the pallet (its weighing keeps the rack),
  // the one on its rack still there, the pallet at the address of the
  // chamber.
  const auto palletEGancheira = [&](const QString& caixa) {
    return plant.value(
        QStringLiteral("SELECT concat_ws('|', l.id_pallet, q.id_pallet) FROM kovar_pcp.lote_entrada l "
                       "JOIN kovar_pcp.quarteio q ON q.id_lote_entrada = l.id_lote_entrada "
                       "WHERE l.numero_caixa = '") +
        caixa + u'\'');
  };
  const QString gancheiraDeOntem =
      plant.value(QStringLiteral("SELECT q.id_pallet FROM kovar_pcp.quarteio q JOIN kovar_pcp.lote_entrada l "
                                 "ON l.id_lote_entrada = q.id_lote_entrada WHERE l.numero_caixa = '") +
                  kForaDaGancheira + u'\'');
  EXPECT_FALSE(gancheiraDeOntem.isEmpty());
  EXPECT_EQ(palletEGancheira(kForaDaGancheira), QStringLiteral("100|") + gancheiraDeOntem);
  EXPECT_EQ(palletEGancheira(kPeca), rack + u'|' + rack);
  EXPECT_EQ(plant.value(QStringLiteral("SELECT concat_ws('|', id_endereco_almoxarifado, id_camara) FROM "
                                       "kovar_pcp.pallet WHERE id_pallet = 100")),
            QStringLiteral("2|1"));
}

}  // namespace
