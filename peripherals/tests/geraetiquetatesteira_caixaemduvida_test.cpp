// A box insert whose outcome the station cannot hear: a proxy between the
// station (an operator's login) and the server cuts the connection once the
// insert went out, after the server answered it or before the server saw it.
// Either way the box is undone once the connection is back ("05-"), nothing
// is printed for it, and the station goes on with the next label.
#include <gtest/gtest.h>

#include "db/database.h"
#include "frame/datamodule_library.h"
#include "frame/module_frame.h"
#include "peripherals/u_geraetiquetatesteira.h"
#include "printersink.h"
#include "testsupport/env_guard.h"
#include "testsupport/stationmapfile.h"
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
  e.sequencialProduto = 100;
  e.pesoLiquido = 5;
  return e;
}

TEST(GeraEtiquetaTesteiraCaixaEmDuvida, AInsercaoSemRespostaEDesfeitaQuandoAConexaoVolta) {
  testsupport::TestDatabase tdb;
  tdb.createLoginRole("ESTDUVIDA", "senha-duvida");
  tdb.exec(
      "INSERT INTO kovar_ven.layout_exp (id_layout_exp, descricao, ativo, novo_layout, sql, layout_etiqueta) "
      "VALUES (71, 'caixa', 1, 1, 'SELECT CAST(:NUMERO_CAIXA AS varchar) CAIXA FROM dual', "
      "'^XA^FD<<CAIXA>>^FS^XZ')");
  printersink::PrinterSink sink;
  devtest::StationMapFile mapa;
  mapa.set("ZEBRA1=" + sink.url() + "\n");
  EnvGuard estacao("ClientName", QByteArray("ESTDUVIDA"));

  struct Caso {
    TcpProxy::Cut corte;
    const char* numero;
    const char* naoImpressa;  // the undo's record of the box: the server had it
  };
  const Caso casos[] = {{TcpProxy::Cut::AfterReply, "D0001", "1"},
                        {TcpProxy::Cut::BeforeRequest, "D0002", "0"}};
  TcpProxy proxy(tdb.port().toInt());
  auto handle = db::Handle::connect(proxy.route(tdb.params("ESTDUVIDA", "senha-duvida")));
  handle->execute("CALL kovar.set_nls_parameters()");
  frame::DBSync(nullptr, handle.get(), nullptr);
  int seguinte = 100;
  std::uint64_t reconexoes = 0;
  for (const Caso& c : casos) {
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

    QString avisos;
    for (const auto& s : scope.shown()) avisos += s.text + "\n";
    EXPECT_TRUE(avisos.contains("Problemas ao gerar Etiqueta Testeira!")) << avisos.toStdString();
    // Nothing of the box is left that the station does not know of.
    EXPECT_EQ(tdb.value("SELECT count(*) FROM kovar_pcp.lote_entrada WHERE numero_caixa = '" +
                        QString::fromLatin1(c.numero) + "'"),
              "0");
    EXPECT_EQ(
        tdb.value("SELECT count(*) FROM kovar_pcp.lote_entrada_nao_impresso WHERE numero_caixa = '" +
                  QString::fromLatin1(c.numero) + "' AND motivo LIKE '05-Problemas ao gerar Etiqueta%'"),
        c.naoImpressa);
    // The station goes on: the next box is recorded and printed.
    EXPECT_EQ(tdb.value("SELECT count(*) FROM kovar_pcp.lote_entrada WHERE numero_caixa = '" + depois + "'"),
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

}  // namespace
