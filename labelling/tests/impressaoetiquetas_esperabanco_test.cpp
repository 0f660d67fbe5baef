// The label screen while the label thread's write waits for a synchronous
// standby that is gone (a cluster of the suite's own): the operator weighs
// a second box during the hold, whose confirmation needs the connection the
// thread holds. The screen shows the wait and is free again within a
// COMMIT's bound and its decision's, and what it says of each box is what
// the database holds: recorded and labelled, undone, or told as not
// recorded. The standby comes back within the bound or past it.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "frame/u_commitconfirmado.h"
#include "frame/u_erro.h"
#include "impressaoetiquetas_caixa_tela.h"
#include "testsupport/backends.h"
#include "testsupport/esperavista.h"
#include "ui/stallmeter.h"

namespace {

class EsperaDoBanco : public ConfirmacaoCaixa {
 protected:
  static void SetUpTestSuite() {
    UsaClusterProprio();
    ConfirmacaoCaixa::SetUpTestSuite();
    // Commits wait for a standby when one is named, as a plant's do; the
    // station's session takes it with its set-up's statements.
    testsupport::synchronousStandbyGone(tdb(), false);
  }
  static void TearDownTestSuite() {
    testsupport::synchronousStandbyGone(tdb(), false);
    ConfirmacaoCaixa::TearDownTestSuite();
    LargaClusterProprio();
  }
  void TearDown() override {
    testsupport::synchronousStandbyGone(tdb(), false);
    ui::Application::instance().setOnException(nullptr);
    ConfirmacaoCaixa::TearDown();
  }
};

QString numeroImpresso(const QByteArray& job) {
  return QString::fromUtf8(job).section("^FD", 1).section("^FS", 0, 0);
}

TEST_F(EsperaDoBanco, ASegundaCaixaNaEsperaDoStandbyMostraAEsperaETerminaNoLimite) {
  struct Caso {
    const char* nome;
    int voltaMs;  // the standby back this long after the first box's write began to wait
  };
  // Within the bound the hold lasts long enough for the scale to bring the
  // second box to its confirmation, on a loaded machine too.
  // Past the bound the standby stays away while the given-up box is decided.
  const Caso casos[] = {{"within the bound", 5000},
                        {"past the bound", kEsperaCommitMs + kEsperaConfirmacaoMs + 5000}};
  auto vigiaHandle = tdb().connectAdmin();
  db::Database vigia;
  vigia.setHandle(vigiaHandle.get());
  ui::Application::instance().setOnException([](const std::exception_ptr& e) {
    if (F_Erro) F_Erro->Translate(e);
  });
  ui::StallMeter::start();
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nome);
    pronta();
    // A box with the standby there: what a station draws ahead (its
    // sequences' values) is drawn, so that only the box's own write waits.
    pesa(11.0);
    const auto semCaixas = [&] {
      fimDosJobs();
      // Committed locally: the standby may already be named and gone.
      tdb().exec(QStringLiteral(
          "SELECT set_config('synchronous_commit', 'local', true); DELETE FROM kovar_pcp.lote_entrada; "
          "DELETE FROM kovar_pcp.lote_entrada_nao_impresso"));
      sink_.clear();
      mostradas();
      le(0);
    };
    semCaixas();
    testsupport::synchronousStandbyGone(tdb(), true);
    // The first box: the scale confirms it, its job's write waits at the
    // server. Now and then the server lets the first commit after the
    // standby's name through unheld: that box goes and another is weighed.
    bool presa = false;
    int tentativa = 0;
    for (; tentativa < 3 && !presa; ++tentativa) {
      if (tentativa > 0) semCaixas();
      pesa(12.5);
      presa = !testsupport::backendWaitingForStandby(vigia, QStringLiteral("OPER1"), 10000).isEmpty();
    }
    ASSERT_TRUE(presa);
    testsupport::StandbyBackAt volta(tdb(),
                                     std::chrono::steady_clock::now() + std::chrono::milliseconds(c.voltaMs));
    // The second box, weighed during the hold: its confirmation waits for the connection.
    testsupport::EsperaVista espera;
    ui::StallMeter::reset();
    le(0);
    pesa(13.75);
    const double paradaMs = ui::StallMeter::report().longestMs;
    const int pinturas = espera.pinturas;
    // The jobs end (past the bound, before the standby is back), then it is back.
    const auto jobs = fimDosJobs();
    volta.join();
    QApplication::processEvents();
    const QStringList vistas = mostradas();
    const QString ditas = vistas.join(u'\n');

    // The wait was shown (the screen has no message line: the band), and
    // the screen was free again within the bound, never waiting blind.
    EXPECT_GT(pinturas, 0);
    EXPECT_EQ(espera.onde, QStringLiteral("lblAguardandoBanco"));
    EXPECT_LT(paradaMs, kEsperaCommitMs + kEsperaConfirmacaoMs + 4000.0);
    EXPECT_EQ(F_ImpressaoEtiquetas->findChild<QLabel*>(QStringLiteral("lblAguardandoBanco")), nullptr);

    // The screen keeps its order and product, and no box is refused as one
    // with no order: a box not recorded is told why.
    EXPECT_EQ(F_ImpressaoEtiquetas->vIdTabelaPcP, 410);
    EXPECT_EQ(F_ImpressaoEtiquetas->Detalhe(QStringLiteral("ID_TABELA_PCP")).toString(),
              QStringLiteral("410"));
    EXPECT_EQ(F_ImpressaoEtiquetas->Edit2->text(), QStringLiteral("3001"));
    EXPECT_FALSE(ditas.contains(QStringLiteral("Ordem de Produção não informada!"))) << ditas.toStdString();

    // What the screen said is what the database holds.
    QStringList impressas;
    for (const auto& j : jobs) impressas << numeroImpresso(j);
    const QStringList gravadas =
        tdb().column(QStringLiteral("SELECT numero_caixa FROM kovar_pcp.lote_entrada"));
    for (const QString& n : gravadas)
      EXPECT_TRUE(impressas.contains(n)) << n.toStdString() << ": recorded, no label";
    const QStringList desfeitas = tdb().column(QStringLiteral(
        "SELECT numero_caixa FROM kovar_pcp.lote_entrada_nao_impresso WHERE motivo LIKE '05-%'"));
    if (!desfeitas.isEmpty()) {
      EXPECT_TRUE(ditas.contains(QStringLiteral("Problemas ao gerar Etiqueta Testeira!")))
          << ditas.toStdString();
    }
    for (const QString& n : desfeitas) EXPECT_FALSE(gravadas.contains(n)) << n.toStdString();
    for (const QString& v : vistas)
      if (v.contains(QStringLiteral(" não foi gravada!"))) {
        const QString n = v.section(QStringLiteral("a caixa "), 1).section(u' ', 0, 0);
        EXPECT_EQ(v, TextoCaixaNaoGravada(n));
        EXPECT_FALSE(gravadas.contains(n)) << n.toStdString();
      }
    if (c.voltaMs < kEsperaCommitMs) {
      // Back in time: both boxes recorded and labelled, nothing said.
      EXPECT_EQ(gravadas.size(), 2) << ditas.toStdString();
      EXPECT_EQ(impressas.size(), 2);
      EXPECT_TRUE(vistas.isEmpty()) << ditas.toStdString();
    } else {
      // The first box's write was given up and decided by its undo, whose
      // own commit does not wait for the standby that is gone: never "may be".
      EXPECT_LT(gravadas.size(), 2) << ditas.toStdString();
      EXPECT_FALSE(vistas.isEmpty());
      // Neither box recorded: the second is told apart from the first.
      if (gravadas.isEmpty()) {
        EXPECT_GE(vistas.size(), 2) << ditas.toStdString();
      }
      EXPECT_FALSE(ditas.contains(QStringLiteral("pode ter ficado gravada"))) << ditas.toStdString();
    }
    std::printf(
        "%s: first box held at weighing %d; screen without input %.0f ms at most, the wait painted %d "
        "times; recorded %lld, undone %lld; said: %s\n",
        c.nome, tentativa, paradaMs, pinturas, (long long)gravadas.size(), (long long)desfeitas.size(),
        ditas.toUtf8().replace('\n', " | ").constData());
    fecha();
  }
}

}  // namespace
