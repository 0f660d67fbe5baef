// What a box costs the station's connection, counted by the engine: the
// round trips and statements of a box from the stable frame to its label,
// those the GUI thread waits for (the confirmation and the label job's
// steps on the screen) and those of the label thread. Counts, not time: a
// read that comes back one by one shows here.
#include <gtest/gtest.h>

#include <cstdio>

#include "impressaoetiquetas_caixa_tela.h"

namespace {

struct Custo {
  db::Stats confirmacao;  // the GUI thread, from the frame to the job's start
  db::Stats tela;         // the GUI thread in all (the job's steps on the screen too)
  db::Stats total;        // the connection
};

class ViagensCaixa : public ConfirmacaoCaixa {
 protected:
  // One box weighed and labelled; the label job is held until the
  // confirmation ended, so what each thread waited for is its own.
  Custo caixa(double kg) {
    Custo c;
    const int antes = sink_.jobCount();
    le(0);
    handle()->resetStats();
    db::resetThreadStats();
    {
      TravaEtiquetas trava;
      pesa(kg);
      c.confirmacao = db::threadStats();
    }
    EXPECT_TRUE(sink_.waitForJobs(antes + 1));
    fimDosJobs();
    QApplication::processEvents();
    c.tela = db::threadStats();
    c.total = handle()->stats();
    std::printf(
        "box %.3f: connection %llu round trips / %llu statements; GUI thread %llu / %llu "
        "(confirmation %llu / %llu)\n",
        kg, (unsigned long long)c.total.roundTrips, (unsigned long long)c.total.statements,
        (unsigned long long)c.tela.roundTrips, (unsigned long long)c.tela.statements,
        (unsigned long long)c.confirmacao.roundTrips, (unsigned long long)c.confirmacao.statements);
    return c;
  }
};

TEST_F(ViagensCaixa, UmaCaixaEmPoucasViagens) {
  TF_ImpressaoEtiquetas* t = pronta();
  mostradas();
  // The first box reads what a connection reads once.
  caixa(12.5);
  for (const double kg : {11.25, 13.75}) {
    SCOPED_TRACE(kg);
    const Custo c = caixa(kg);
    // The label thread's 4 (its reads with the box id drawn before the
    // insert, so that a lost reply can be undone; the insert; the label
    // rows; the layout mark) and the screen's 3: the confirmation's reads
    // together, the box number, and the summary once, after the insert
    // (the last box's reading stands for the request's until then).
    EXPECT_LE(c.total.roundTrips, 7u);
    EXPECT_LE(c.tela.roundTrips, 3u);
    EXPECT_LE(c.confirmacao.roundTrips, 2u);
    // The statements and their order are the screen's: as many go out.
    EXPECT_GE(c.total.statements, c.total.roundTrips);
  }
  EXPECT_EQ(caixas(), 3);
  EXPECT_EQ(mostradas(), QStringList());
  // The summary shows the boxes, the newest first.
  ASSERT_TRUE(t->Q_Resumo->Active());
  EXPECT_EQ(t->Q_Resumo->RecordCount(), 3);
  t->Q_Resumo->First();
  EXPECT_EQ(t->Q_Resumo->FieldByName(QStringLiteral("PESO")).AsFloat(), 13.25);
}

}  // namespace
