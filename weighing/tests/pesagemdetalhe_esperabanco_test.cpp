// The quartering screen while the label thread's write waits for a
// synchronous standby that is gone (a cluster of the suite's own): the
// stock label of a weighed box goes out and its printed mark waits at the
// server; meanwhile the operator reads the next piece's label, whose checks
// need the connection the thread holds. The screen shows the wait on its
// message line and is free again within a COMMIT's bound and its
// decision's; the mark is the database's as the screen said. The standby
// comes back within the bound or past it.
#include <gtest/gtest.h>

#include <QTest>
#include <chrono>
#include <thread>

#include "frame/u_commitconfirmado.h"
#include "frame/u_erro.h"
#include "pesagemdetalhe_tela.h"
#include "printersink.h"
#include "testsupport/backends.h"
#include "testsupport/esperavista.h"
#include "ui/stallmeter.h"

namespace {

class EsperaDoBancoPesagem : public PesagemDetalheTela {
 protected:
  static void SetUpTestSuite() {
    UsaClusterProprio();
    FrameDbSuite::SetUpTestSuite();
    SemeiaTelas();
    SemeiaOrdens();
    tdb().exec(pesagemteste::kSqlEtiquetaEstoque);
    // Commits wait for a standby when one is named, as a plant's do; the
    // station's session takes it with its set-up's statements.
    testsupport::synchronousStandbyGone(tdb(), false);
  }
  static void TearDownTestSuite() {
    testsupport::synchronousStandbyGone(tdb(), false);
    PesagemDetalheTela::TearDownTestSuite();
    LargaClusterProprio();
  }
  void SetUp() override {
    PesagemDetalheTela::SetUp();
    mapa_.set(QStringLiteral("ZEBRA=") + sink_.url() + QStringLiteral("\n"));
  }
  void TearDown() override {
    testsupport::synchronousStandbyGone(tdb(), false);
    ui::Application::instance().setOnException(nullptr);
    aguardaEtiquetas();
    PesagemDetalheTela::TearDown();
  }

  printersink::PrinterSink sink_;
};

TEST_F(EsperaDoBancoPesagem, APecaLidaNaEsperaDoStandbyMostraAEsperaETerminaNoLimite) {
  struct Caso {
    const char* nome;
    int voltaMs;  // the standby back this long after the mark began to wait
  };
  const Caso casos[] = {{"within the bound", 2500},
                        {"past the bound", kEsperaCommitMs + kEsperaConfirmacaoMs + 2000}};
  auto vigiaHandle = tdb().connectAdmin();
  db::Database vigia;
  vigia.setHandle(vigiaHandle.get());
  // What escapes a handler meets the application's error form, as on a station.
  ui::Application::instance().setOnException([](const std::exception_ptr& e) {
    if (F_Erro) F_Erro->Translate(e);
  });
  ui::StallMeter::start();
  int caixa = 7000;
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nome);
    auto* q = abre<TF_QuarteioDetalhe>(F_QuarteioDetalhe);
    q->PortaImpressora()->setEditText(QStringLiteral("ZEBRA"));
    const QString numero = QString::number(++caixa);
    // The box as the weighing recorded it, by the station's login.
    exec(QStringLiteral(
             "INSERT INTO kovar_pcp.lote_entrada (id_lote_entrada, numero_caixa, peso, id_linha_producao) "
             "VALUES (%1, '%1', 61.234, 10)")
             .arg(caixa));
    sink_.clear();
    testsupport::synchronousStandbyGone(tdb(), true);
    // The weighed box's stock label: it goes out, and its mark waits.
    q->Imprime_Etiquetas(caixa, 3, 0, 0);
    ASSERT_FALSE(testsupport::backendWaitingForStandby(vigia, QStringLiteral("OPER1"), 10000).isEmpty());
    testsupport::StandbyBackAt volta(tdb(),
                                     std::chrono::steady_clock::now() + std::chrono::milliseconds(c.voltaMs));
    // The next piece's label, read as the operator types it.
    testsupport::EsperaVista espera;
    std::vector<ui::seam::Shown> leitura;
    double paradaMs = 0;
    {
      ui::seam::Scope scope;
      q->edtManualID->setFocus();
      QApplication::processEvents();
      q->edtManualID->clear();
      ui::StallMeter::reset();
      QTest::keyClicks(q->edtManualID, QStringLiteral("R000000000099911"));
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
      paradaMs = ui::StallMeter::report().longestMs;
      leitura = scope.shown();
    }
    const int pinturas = espera.pinturas;
    volta.join();
    aguardaEtiquetas();
    QApplication::processEvents();

    // The wait on the message line, gone once it was over, and the screen
    // free again within the bound.
    EXPECT_GT(pinturas, 0);
    EXPECT_EQ(espera.onde, QStringLiteral("lblMensagem"));
    EXPECT_NE(q->lblMensagem->text(), TextoAguardandoBanco());
    EXPECT_LT(paradaMs, kEsperaCommitMs + kEsperaConfirmacaoMs + 4000.0);
    // The read went on once the connection was free, to its refusal (no
    // such carcass's raw material on the order). The label job's word
    // comes apart.
    std::vector<ui::seam::Shown> todas = leitura;
    todas.insert(todas.end(), mostradas_.begin(), mostradas_.end());
    QStringList lidas, ditas;
    for (const auto& m : todas) (m.kind == QLatin1String("TF_Mensagem") ? lidas : ditas) << m.text;
    ASSERT_EQ(lidas.size(), 1) << lidas.join(u'|').toStdString() << " / " << ditas.join(u'|').toStdString();
    EXPECT_TRUE(lidas[0].contains(QStringLiteral("Operação não permitida!"))) << lidas[0].toStdString();
    // The label went out before its mark; the mark is committed (in time,
    // or at the server once its given-up backend was ended), as the job
    // said: nothing when in time, the database's silence past the bound.
    const auto jobs = sink_.jobs();
    ASSERT_EQ(jobs.size(), 1u);
    EXPECT_TRUE(jobs[0].contains(numero.toLatin1())) << jobs[0].toStdString();
    EXPECT_EQ(
        tdb().value(QStringLiteral("SELECT impressa FROM kovar_pcp.lote_entrada WHERE id_lote_entrada = %1")
                        .arg(caixa)),
        QStringLiteral("1"));
    if (c.voltaMs < kEsperaCommitMs) {
      EXPECT_TRUE(ditas.isEmpty()) << ditas.join(u'|').toStdString();
    } else {
      ASSERT_EQ(ditas.size(), 1) << ditas.join(u'|').toStdString();
      EXPECT_TRUE(ditas[0].contains(QStringLiteral("did not answer"))) << ditas[0].toStdString();
    }
    std::printf(
        "%s: screen without input %.0f ms at most, the wait painted %d times; the read said \"%s\"; "
        "the job said: %s\n",
        c.nome, paradaMs, pinturas, lidas[0].simplified().toUtf8().constData(),
        ditas.join(u'|').toUtf8().constData());
    fechaTelas();
  }
}

}  // namespace
