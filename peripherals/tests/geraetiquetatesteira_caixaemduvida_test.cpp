// A box insert whose outcome the station cannot hear: a proxy between the
// station (an operator's login) and the server cuts the connection once the
// insert went out, after the server answered it or before the server saw it.
// Either way the box is undone once the connection is back ("05-"), nothing
// is printed for it, and the station goes on with the next label. And an
// insert held at the server past the station's reply timeout, whose backend
// is still at work when the station gives up on it.
#include <gtest/gtest.h>

#include <thread>

#include "db/database.h"
#include "frame/datamodule_library.h"
#include "frame/module_frame.h"
#include "frame/u_commitconfirmado.h"
#include "peripherals/u_geraetiquetatesteira.h"
#include "printersink.h"
#include "testsupport/backends.h"
#include "testsupport/env_guard.h"
#include "testsupport/stationmapfile.h"
#include "testsupport/stationsession.h"
#include "testsupport/tcpproxy.h"
#include "testsupport/testdb.h"
#include "ui/seam.h"

namespace {

using testsupport::TcpProxy;

TEtiqueta caixa(const QString& numero) {
  TEtiqueta e;
  e.geraLoteEntrada = true;
  e.imprimeTesteira = true;
  e.qtdEtiquetas = 1;
  e.numeroCaixa = numero;
  e.portaImpressora = "ZEBRA1";
  e.idLayoutImpressao = 71;
  e.nomeTerminal = "ESTDUVIDA";
  e.idLinhaProducao = 1;
  e.sequencialProduto = 100;
  e.pesoLiquido = 5;
  return e;
}

// The station's login, the box's layout and its printer.
class GeraEtiquetaTesteiraCaixaEmDuvida : public ::testing::Test {
 protected:
  GeraEtiquetaTesteiraCaixaEmDuvida() {
    tdb.createLoginRole("ESTDUVIDA", "senha-duvida");
    // The station's line is of its company.
    tdb.exec(
        "INSERT INTO kovar_fis.empresa (codigo_empresa, razao_social) VALUES (1, 'UM');"
        "INSERT INTO kovar.usuario_empresa (usuario, codigo_empresa) VALUES ('ESTDUVIDA', 1);"
        "INSERT INTO kovar_pcp.linha_producao (id_linha_producao, codigo_empresa) VALUES (1, 1)");
    tdb.exec(
        "INSERT INTO kovar_ven.layout_exp (id_layout_exp, descricao, ativo, novo_layout, sql, "
        "layout_etiqueta) "
        "VALUES (71, 'caixa', 1, 1, 'SELECT CAST(:NUMERO_CAIXA AS varchar) CAIXA FROM dual', "
        "'^XA^FD<<CAIXA>>^FS^XZ')");
    mapa.set("ZEBRA1=" + sink.url() + "\n");
  }

  testsupport::TestDatabase tdb;
  printersink::PrinterSink sink;
  devtest::StationMapFile mapa;
  EnvGuard estacao{"ClientName", QByteArray("ESTDUVIDA")};
};

QString textos(const ui::seam::Scope& scope) {
  QString avisos;
  for (const auto& s : scope.shown()) avisos += s.text + "\n";
  return avisos;
}

TEST_F(GeraEtiquetaTesteiraCaixaEmDuvida, AInsercaoSemRespostaEDesfeitaQuandoAConexaoVolta) {
  struct Caso {
    TcpProxy::Cut corte;
    const char* numero;
    const char* naoImpressa;  // the undo's record of the box: the server had it
  };
  const Caso casos[] = {{TcpProxy::Cut::AfterReply, "D0001", "1"},
                        {TcpProxy::Cut::BeforeRequest, "D0002", "0"}};
  // The station's session with and without the operators' role taken
  // explicitly (kept as a session step, so the connection made again takes
  // it too).
  int seguinte = 100;
  for (const bool papel : {false, true}) {
    SCOPED_TRACE(papel ? "SET ROLE" : "sem SET ROLE");
    TcpProxy proxy(tdb.port().toInt());
    auto handle = testsupport::connectStation(proxy.route(tdb.params("ESTDUVIDA", "senha-duvida")));
    if (papel) handle->runSessionStep("papel", "SET ROLE \"KOVAR_USER\"");
    frame::DBSync(nullptr, handle.get(), nullptr);
    std::uint64_t reconexoes = 0;
    for (const Caso& c0 : casos) {
      Caso c = c0;
      const QByteArray numero = (papel ? QByteArray("R") : QByteArray()) + c0.numero;
      c.numero = numero.constData();
      SCOPED_TRACE(c.numero);
      ui::seam::Scope scope;
      proxy.cutAt("INSERT INTO KOVAR_PCP.LOTE_ENTRADA", c.corte);
      TGeraEtiquetaTesteira::CriarEtq(caixa(c.numero), false);
      TGeraEtiquetaTesteira::AguardarTodos();
      EXPECT_TRUE(proxy.cutDone());
      const QString depois = QStringLiteral("D%1").arg(++seguinte);
      TGeraEtiquetaTesteira::CriarEtq(caixa(depois), false);
      TGeraEtiquetaTesteira::AguardarTodos();
      sink.waitForJobs(1);

      const QString avisos = textos(scope);
      EXPECT_TRUE(avisos.contains("Problemas ao gerar Etiqueta Testeira!")) << avisos.toStdString();
      // The undo removed the box the server had; with none there (the old
      // backend ended first), the operator is told its number as not
      // recorded. Never "may be": the undo's answer is final.
      EXPECT_EQ(avisos.contains(TextoCaixaNaoGravada(c.numero)), c.naoImpressa == QLatin1String("0"))
          << avisos.toStdString();
      EXPECT_FALSE(avisos.contains(TextoCaixaTalvezSemEtiqueta(c.numero))) << avisos.toStdString();
      // Nothing of the box is left that the station does not know of.
      EXPECT_EQ(tdb.value("SELECT count(*) FROM kovar_pcp.lote_entrada WHERE numero_caixa = '" +
                          QString::fromLatin1(c.numero) + "'"),
                "0");
      EXPECT_EQ(
          tdb.value("SELECT count(*) FROM kovar_pcp.lote_entrada_nao_impresso WHERE numero_caixa = '" +
                    QString::fromLatin1(c.numero) + "' AND motivo LIKE '05-Problemas ao gerar Etiqueta%'"),
          c.naoImpressa);
      // The station goes on: the next box is recorded and printed.
      EXPECT_EQ(
          tdb.value("SELECT count(*) FROM kovar_pcp.lote_entrada WHERE numero_caixa = '" + depois + "'"),
          "1");
      const auto jobs = sink.jobs();
      ASSERT_EQ(jobs.size(), 1u);
      EXPECT_EQ(QString::fromUtf8(jobs[0]).section("^FD", 1).section("^FS", 0, 0), depois);
      EXPECT_GT(handle->stats().reconnects, reconexoes);
      reconexoes = handle->stats().reconnects;
      sink.clear();
    }
    frame::LibExit();
  }
}

// Another session holds the id the station draws next, so the box's insert
// waits at the server past the station's reply timeout; it then lets the id
// go, and the held insert would commit. The moment moves across the rounds:
// the reply in time (the box printed), just as the station gives up (the
// insert commits before its backend is ended: the box undone, "05-"), or
// later (the backend ended first: no box, and the undo finds none, so the
// operator is told the number as not recorded). Never a box kept,
// unlabelled and untold, nor one told "may be" when the undo knew.
TEST_F(GeraEtiquetaTesteiraCaixaEmDuvida, AInsercaoPresaNoServidorEDesfeitaOuAvisadaDepoisDoFimDaSessao) {
  auto handle = testsupport::connectStation(tdb.params("ESTDUVIDA", "senha-duvida"));
  handle->setReplyTimeout(400);
  frame::DBSync(nullptr, handle.get(), nullptr);
  auto seguraHandle = tdb.connectAdmin();
  auto vigiaHandle = tdb.connectAdmin();
  db::Database segura, vigia;
  segura.setHandle(seguraHandle.get());
  vigia.setHandle(vigiaHandle.get());
  const auto valor = [&](const QString& sql) {
    db::Query q(vigia);
    q.setSQL(sql);
    q.Open();
    return q.Fields(0).AsString();
  };
  int impressas = 0, desfeitas = 0, avisadas = 0;
  constexpr int kRodadas = 20;
  for (int rodada = 0; rodada < kRodadas; ++rodada) {
    const QString numero = QStringLiteral("H%1").arg(rodada, 4, 10, QLatin1Char('0'));
    SCOPED_TRACE(numero.toStdString());
    const QString id = QString::number(valor("SELECT nextval('kovar_pcp.sq_lote_entrada')").toLongLong() + 1);
    segura.startTransaction();
    {
      db::Query q(segura);
      q.setSQL("INSERT INTO kovar_pcp.lote_entrada (id_lote_entrada, numero_caixa) VALUES (" + id +
               ", 'SEGURA')");
      q.ExecSQL();
    }
    QString velho;
    std::thread soltar([&] {
      velho = testsupport::backendAtWork(vigia, "ESTDUVIDA", "%INSERT INTO KOVAR_PCP.LOTE_ENTRADA%");
      std::this_thread::sleep_for(std::chrono::milliseconds(330 + rodada * 15));
      segura.rollback();
    });
    const auto reconexoes = handle->stats().reconnects;
    ui::seam::Scope scope;
    TGeraEtiquetaTesteira::CriarEtq(caixa(numero), false);
    TGeraEtiquetaTesteira::AguardarTodos();
    soltar.join();
    ASSERT_FALSE(velho.isEmpty());
    // The station gave up: the old backend ended before it went on.
    if (handle->stats().reconnects > reconexoes) {
      EXPECT_FALSE(testsupport::backendListed(vigia, velho)) << "the given-up insert is still at work";
    }
    const QString avisos = textos(scope);
    const bool avisada = avisos.contains(TextoCaixaNaoGravada(numero));
    EXPECT_FALSE(avisos.contains(TextoCaixaTalvezSemEtiqueta(numero))) << avisos.toStdString();
    const bool desfeita =
        valor("SELECT count(*) FROM kovar_pcp.lote_entrada_nao_impresso WHERE numero_caixa = '" + numero +
              "' AND motivo LIKE '05-Problemas ao gerar Etiqueta%'") == "1";
    const bool gravada =
        valor("SELECT count(*) FROM kovar_pcp.lote_entrada WHERE numero_caixa = '" + numero + "'") == "1";
    if (gravada) {
      // In time: recorded and printed, nothing told.
      sink.waitForJobs(1);
      const auto jobs = sink.jobs();
      ASSERT_EQ(jobs.size(), 1u);
      EXPECT_EQ(QString::fromUtf8(jobs[0]).section("^FD", 1).section("^FS", 0, 0), numero);
      EXPECT_FALSE(avisada || desfeita) << avisos.toStdString();
      ++impressas;
    } else {
      EXPECT_TRUE(avisos.contains("Problemas ao gerar Etiqueta Testeira!")) << avisos.toStdString();
      // Undone, or told: one of the two, never neither.
      EXPECT_NE(desfeita, avisada) << avisos.toStdString();
      EXPECT_TRUE(sink.jobs().empty());
      (desfeita ? desfeitas : avisadas)++;
    }
    // Nothing of the old backend lands later.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(valor("SELECT count(*) FROM kovar_pcp.lote_entrada WHERE numero_caixa = '" + numero + "'"),
              gravada ? "1" : "0");
    sink.clear();
  }
  std::printf("rounds: %d, printed %d, undone %d, told %d\n", kRodadas, impressas, desfeitas, avisadas);
  EXPECT_EQ(impressas + desfeitas + avisadas, kRodadas);
  EXPECT_GT(desfeitas + avisadas, 0);
  frame::LibExit();
}

}  // namespace
