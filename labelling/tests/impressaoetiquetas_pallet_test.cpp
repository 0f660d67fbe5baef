// The label screen's pallets, with the scale simulator, the label thread and
// a printer sink: the first box opens a pallet; F4 closes one early (not an
// empty one) and prints its label; F6 takes the previous pallet back; one
// pallet per terminal for distinct pallets; an inactive pallet layout; and
// boxes confirmed until the programmed quantity close the pallet, print its
// label and open the next, never in a loop for an item without a quantity.
#include <gtest/gtest.h>

#include <QScopeGuard>

#include "impressaoetiquetas_pallet_tela.h"

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace {

TEST_F(PalletTela, PrimeiraCaixaAbrePalletEEnchendoFechaEAbreOProximo) {
  TF_ImpressaoEtiquetas* t = pronta();
  // The order item located: the panel and an open production pallet, its
  // creator the login of the station's session.
  EXPECT_TRUE(t->PnlPallet->isVisibleTo(t));
  const double primeiro = t->nId_Pallet;
  ASSERT_GT(primeiro, 0);
  EXPECT_EQ(valor(QStringLiteral(
                "SELECT concat_ws('/', situacao, origem, nome_terminal, id_item_tabela_pcp, "
                "sequencial_produto, codigo_almoxarifado, usuario_abertura) FROM kovar_pcp.pallet")),
            QStringLiteral("I/P/ESTACAO01/41/950/1/OPER1"));
  EXPECT_EQ(t->lb_Programado->text(), QStringLiteral("2"));
  EXPECT_EQ(t->lb_UndSaldo->text(), QStringLiteral("Cx"));

  caixa(t, 12.5);
  caixa(t, 13.5);
  sink_.waitForJobs(3);
  fimDosJobs();
  // Two boxes fill it: closed, its label printed after them, the next one open.
  EXPECT_EQ(pallets(), QStringLiteral("%1/C/2 %2/I/0").arg(qint64(primeiro)).arg(qint64(t->nId_Pallet)));
  caixa(t, 14.5);
  sink_.waitForJobs(4);
  const std::vector<QString> impressas = textos(fimDosJobs());
  EXPECT_EQ(mostradas(), QStringList());
  ASSERT_EQ(impressas.size(), 4u);
  EXPECT_EQ(impressas[2], QStringLiteral("^XA^FDP%1^FS^XZ").arg(qint64(primeiro)));
  EXPECT_TRUE(impressas[3].contains(QStringLiteral("14.000")));
  EXPECT_EQ(pallets(), QStringLiteral("%1/C/2 %2/I/1").arg(qint64(primeiro)).arg(qint64(t->nId_Pallet)));
  EXPECT_EQ(t->lb_Produzido->text(), QStringLiteral("1"));
  EXPECT_EQ(t->lb_Saldo->text(), QStringLiteral("1"));
  // The pallet's label is no box: the boxes around it are numbered one
  // after the other.
  EXPECT_EQ(valor(QStringLiteral("SELECT max(numero_caixa::bigint) - min(numero_caixa::bigint) "
                                 "FROM kovar_pcp.lote_entrada")),
            QStringLiteral("2"));
}

// An order item without a pallet layout: the full pallet's label is the
// company's homogeneous pallet layout.
TEST_F(PalletTela, SemLayoutNaOrdemOPalletSaiNoLayoutHomogeneo) {
  exec(QStringLiteral(
      "UPDATE kovar_pcp.item_tabela_pcp SET id_layout_etiqueta_pallet = NULL WHERE id_item_tabela_pcp = 41"));
  exec(QStringLiteral("UPDATE kovar_pcp.parametros SET layout_pallet_homogeneo = 1"));
  const auto volta = qScopeGuard(
      [] { tdb().exec(QStringLiteral("UPDATE kovar_pcp.parametros SET layout_pallet_homogeneo = NULL")); });
  TF_ImpressaoEtiquetas* t = pronta();
  EXPECT_TRUE(t->PnlPallet->isVisibleTo(t));
  const double primeiro = t->nId_Pallet;
  ASSERT_GT(primeiro, 0);
  caixa(t, 12.5);
  caixa(t, 13.5);
  // The pallet's label follows the box that filled it.
  EXPECT_TRUE(QTest::qWaitFor([&] { return sink_.jobCount() >= 3; }, 30000));
  const std::vector<QString> impressas = textos(fimDosJobs());
  EXPECT_EQ(mostradas(), QStringList());
  ASSERT_EQ(impressas.size(), 3u) << pallets().toStdString() << " " << mostradas().join(u'|').toStdString();
  EXPECT_EQ(impressas[2], QStringLiteral("^XA^FDP%1^FS^XZ").arg(qint64(primeiro)));
  EXPECT_EQ(pallets(), QStringLiteral("%1/C/2 %2/I/0").arg(qint64(primeiro)).arg(qint64(t->nId_Pallet)));
}

// A box confirmed while the previous box's job still waits: the pallet the
// previous box fills is closed before this box is labelled, so this box goes
// on the next pallet, never on the full one.
TEST_F(PalletTela, CaixaDeJobEmAndamentoContaNoPalletCheio) {
  exec(
      QStringLiteral("UPDATE kovar_pcp.item_tabela_pcp SET quantidade_produzida_pallet = 1 "
                     "WHERE id_item_tabela_pcp = 41"));
  TF_ImpressaoEtiquetas* t = pronta();
  const double primeiro = t->nId_Pallet;
  TravaEtiquetas trava;
  caixa(t, 12.5);  // its job waits for the lock
  EXPECT_EQ(caixas(), 0);
  // The second confirmation waits for the first box to be recorded; the
  // lock goes while it waits.
  QTimer::singleShot(200, t, [&trava] { trava.solta(); });
  caixa(t, 13.5);
  sink_.waitForJobs(4);
  fimDosJobs();
  EXPECT_EQ(mostradas(), QStringList());
  // Each box on a pallet of its own, each pallet closed with its label.
  const QString segundo =
      valor(QStringLiteral("SELECT id_pallet FROM kovar_pcp.lote_entrada WHERE peso = 13 AND id_pallet <> %1")
                .arg(primeiro));
  EXPECT_EQ(
      pallets(),
      QStringLiteral("%1/C/1 %2/C/1 %3/I/0").arg(qint64(primeiro)).arg(segundo).arg(qint64(t->nId_Pallet)));
  EXPECT_EQ(sink_.jobCount(), 4);
}

// Without a programmed quantity every new pallet would be full at once:
// none is closed, the boxes go on the one open pallet.
TEST_F(PalletTela, SemQuantidadeProgramadaNuncaFechaEmLaco) {
  exec(
      QStringLiteral("UPDATE kovar_pcp.item_tabela_pcp SET quantidade_produzida_pallet = NULL "
                     "WHERE id_item_tabela_pcp = 41"));
  TF_ImpressaoEtiquetas* t = pronta();
  caixa(t, 12.5);
  caixa(t, 13.5);
  sink_.waitForJobs(2);
  fimDosJobs();
  EXPECT_EQ(pallets(), QStringLiteral("%1/I/2").arg(qint64(t->nId_Pallet)));
  EXPECT_EQ(sink_.jobCount(), 2);
  EXPECT_FALSE(labelling::PalletCheio(0, 0));
  EXPECT_FALSE(labelling::PalletCheio(0, -3));
  EXPECT_TRUE(labelling::PalletCheio(2, 0));
  EXPECT_FALSE(labelling::PalletCheio(2, 1));
}

TEST_F(PalletTela, F4EncerraF6Reabre) {
  TF_ImpressaoEtiquetas* t = pronta();
  const double primeiro = t->nId_Pallet;
  // An empty pallet is not closed.
  mostradas();
  t->b_palletClick(t->b_pallet);
  EXPECT_EQ(mostradas(),
            QStringList{QStringLiteral(
                "Atenção! Não é possível encerrar um pallet que ainda não começou a ser produzido!")});
  EXPECT_EQ(pallets(), QStringLiteral("%1/I/0").arg(qint64(primeiro)));

  caixa(t, 12.5);
  sink_.waitForJobs(1);
  fimDosJobs();
  mostradas();
  ui::seam::answerNext(ui::mrYes);
  t->b_palletClick(t->b_pallet);
  sink_.waitForJobs(2);
  const std::vector<QString> impressas = textos(fimDosJobs());
  EXPECT_EQ(mostradas(),
            QStringList{QStringLiteral("Deseja encerrar o Pallet: %1 e emitir a etiqueta do mesmo?")
                            .arg(qint64(primeiro))});
  ASSERT_EQ(impressas.size(), 2u);
  EXPECT_EQ(impressas[1], QStringLiteral("^XA^FDP%1^FS^XZ").arg(qint64(primeiro)));
  const double segundo = t->nId_Pallet;
  EXPECT_GT(segundo, primeiro);
  EXPECT_EQ(pallets(), QStringLiteral("%1/C/1 %2/I/0").arg(qint64(primeiro)).arg(qint64(segundo)));
  // The new one is empty and an older one exists: F6 is offered.
  EXPECT_TRUE(t->b_reabrirpallet->isVisibleTo(t));
  EXPECT_EQ(t->b_reabrirpallet->text(), QStringLiteral("<F6> Reabrir %1").arg(qint64(primeiro)));
  ui::seam::answerNext(ui::mrYes);
  t->b_reabrirpalletClick(t->b_reabrirpallet);
  EXPECT_EQ(mostradas(), QStringList{QStringLiteral("Deseja reabrir o Pallet: %1 ?").arg(qint64(primeiro))});
  EXPECT_EQ(pallets(), QStringLiteral("%1/I/1 %2/E/0").arg(qint64(primeiro)).arg(qint64(segundo)));
  EXPECT_EQ(t->nId_Pallet, primeiro);
  EXPECT_EQ(t->lb_Pallet->text(), ids({primeiro}));
  // The next box goes on the reopened pallet, which it fills.
  caixa(t, 13.5);
  sink_.waitForJobs(4);
  fimDosJobs();
  EXPECT_EQ(
      valor(QStringLiteral("SELECT count(*) FROM kovar_pcp.lote_entrada WHERE id_pallet = %1").arg(primeiro)),
      QStringLiteral("2"));
}

// A reversal emptied room on the older pallet: it is the current one again
// and the empty newer one is cancelled, so the terminal keeps one open pallet.
TEST_F(PalletTela, EstornoVoltaAoPalletAnteriorECancelaOVazio) {
  TF_ImpressaoEtiquetas* t = pronta();
  const double primeiro = t->nId_Pallet;
  caixa(t, 12.5);
  sink_.waitForJobs(1);
  fimDosJobs();
  ui::seam::answerNext(ui::mrYes);
  t->b_palletClick(t->b_pallet);
  fimDosJobs();
  const double segundo = t->nId_Pallet;
  EXPECT_EQ(pallets(), QStringLiteral("%1/C/1 %2/I/0").arg(qint64(primeiro)).arg(qint64(segundo)));
  t->Estorno = true;
  t->habilitarPallet(1);
  EXPECT_EQ(t->nId_Pallet, primeiro);
  EXPECT_EQ(t->nId_PalletAnterior, 0);
  EXPECT_EQ(pallets(), QStringLiteral("%1/I/1 %2/E/0").arg(qint64(primeiro)).arg(qint64(segundo)));
  EXPECT_EQ(valor(QStringLiteral("SELECT count(*) FROM kovar_pcp.pallet WHERE situacao = 'I'")),
            QStringLiteral("1"));
  mostradas();
}

// Distinct pallets: each terminal has its own; otherwise the terminals share one.
TEST_F(PalletTela, UmPalletPorTerminalComPalletDistinto) {
  exec(QStringLiteral(
      "INSERT INTO kovar_pcp.pallet (id_pallet, situacao, origem, id_item_tabela_pcp, nome_terminal) "
      "VALUES (nextval('kovar_pcp.sq_pallet'), 'I', 'P', 41, 'ESTACAO02')"));
  const QString outro = valor(QStringLiteral("SELECT max(id_pallet) FROM kovar_pcp.pallet"));
  {
    TF_ImpressaoEtiquetas* t = pronta();
    EXPECT_EQ(ids({t->nId_Pallet}), outro);  // shared
    fecha();
  }
  exec(QStringLiteral(
      "UPDATE kovar_pcp.item_tabela_pcp SET pallet_distinto = 1 WHERE id_item_tabela_pcp = 41"));
  TF_ImpressaoEtiquetas* t = pronta();
  EXPECT_NE(ids({t->nId_Pallet}), outro);
  EXPECT_EQ(valor(QStringLiteral("SELECT nome_terminal FROM kovar_pcp.pallet WHERE id_pallet = %1")
                      .arg(t->nId_Pallet)),
            QStringLiteral("ESTACAO01"));
  EXPECT_EQ(valor(QStringLiteral("SELECT count(*) FROM kovar_pcp.pallet WHERE situacao = 'I'")),
            QStringLiteral("2"));
}

// An inactive pallet layout: the error, and the operation ends there: the
// pallet stays closed and no next pallet is opened, whether F4 closed it or
// the box that filled it.
TEST_F(PalletTela, LayoutDoPalletInativo) {
  TF_ImpressaoEtiquetas* t = pronta();
  caixa(t, 12.5);
  sink_.waitForJobs(1);
  fimDosJobs();
  const double primeiro = t->nId_Pallet;
  exec(QStringLiteral("UPDATE kovar_ven.layout_exp SET ativo = 0 WHERE id_layout_exp = 1"));
  mostradas();
  ui::seam::answerNext(ui::mrYes);
  t->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(t));
  QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : t, Qt::Key_F4);
  QApplication::processEvents();
  fimDosJobs();
  const QStringList m = mostradas();
  ASSERT_EQ(m.size(), 2);
  EXPECT_EQ(m[1], QStringLiteral("O Layout (1) encontra-se inativo! Por favor, verifique! "));
  EXPECT_EQ(sink_.jobCount(), 1);  // the box only
  EXPECT_EQ(pallets(), QStringLiteral("%1/C/1").arg(qint64(primeiro)));
  EXPECT_EQ(t->nId_Pallet, primeiro);

  // A box that fills the pallet: closed by the label job's refresh, the same
  // error, no next pallet.
  exec(QStringLiteral("UPDATE kovar_ven.layout_exp SET ativo = 1"));
  exec(QStringLiteral("DELETE FROM kovar_pcp.pallet"));
  exec(QStringLiteral("DELETE FROM kovar_pcp.lote_entrada"));
  t->habilitarPallet(1);
  const double segundo = t->nId_Pallet;
  caixa(t, 13.5);
  fimDosJobs();
  exec(QStringLiteral("UPDATE kovar_ven.layout_exp SET ativo = 0 WHERE id_layout_exp = 1"));
  mostradas();
  caixa(t, 14.5);
  fimDosJobs();
  EXPECT_EQ(mostradas(),
            QStringList{QStringLiteral("O Layout (1) encontra-se inativo! Por favor, verifique! ")});
  EXPECT_EQ(pallets(), QStringLiteral("%1/C/2").arg(qint64(segundo)));
}

}  // namespace
