// A box whose label went out counts as printed from the job's mark of the
// layout's use, in the statement the job runs for it anyway: no undo takes
// it back afterwards, whoever asks. A label whose file does not go out is
// still taken back ("04-"). The station's session is an operator's login,
// with and without the operators' role taken explicitly.
#include <gtest/gtest.h>

#include "db/database.h"
#include "frame/datamodule_library.h"
#include "frame/module_frame.h"
#include "peripherals/u_geraetiquetatesteira.h"
#include "printersink.h"
#include "testsupport/env_guard.h"
#include "testsupport/stationmapfile.h"
#include "testsupport/stationsession.h"
#include "testsupport/testdb.h"
#include "ui/seam.h"

namespace {

TEtiqueta caixa(const QString& numero, double layout, const QString& porta) {
  TEtiqueta e;
  e.geraLoteEntrada = true;
  e.imprimeTesteira = true;
  e.qtdEtiquetas = 1;
  e.numeroCaixa = numero;
  e.portaImpressora = porta;
  e.idLayoutImpressao = layout;
  e.nomeTerminal = "ESTIMPRESSA";
  e.sequencialProduto = 100;
  e.pesoLiquido = 5;
  e.idLinhaProducao = 5;
  return e;
}

// The station's login and company, a label layout of each format and the
// printer of the new one (the fixed one's port is mapped nowhere).
class GeraEtiquetaTesteiraImpressa : public ::testing::Test {
 protected:
  GeraEtiquetaTesteiraImpressa() {
    tdb.createLoginRole("ESTIMPRESSA", "senha-impressa");
    tdb.exec(
        "INSERT INTO kovar_fis.empresa (codigo_empresa, razao_social) VALUES (1, 'UM');"
        "INSERT INTO kovar.usuario_empresa (usuario, codigo_empresa) VALUES ('ESTIMPRESSA', 1);"
        "INSERT INTO kovar_pcp.linha_producao (id_linha_producao, codigo_empresa) VALUES (5, 1);"
        "INSERT INTO kovar_ven.layout_exp (id_layout_exp, descricao, ativo, novo_layout, sql, "
        "layout_etiqueta) "
        "VALUES (71, 'caixa', 1, 1, 'SELECT CAST(:NUMERO_CAIXA AS varchar) CAIXA FROM dual', "
        "'^XA^FD<<CAIXA>>^FS^XZ'), "
        "(72, 'fixo', 1, 0, 'SELECT CAST(:NUMERO_CAIXA AS varchar) CAIXA FROM dual', NULL);"
        "INSERT INTO kovar_ven.layout_exp_registro VALUES (7201, 72, 1, 0, NULL);"
        "INSERT INTO kovar_ven.layout_exp_campo (id_layout_exp_campo, id_layout_exp_registro, ordem, tipo, "
        "formato, tamanho, conteudo, elimina_espaco_vazio) VALUES (720101, 7201, 1, 'V', NULL, 10, 'CAIXA', "
        "0)");
    mapa.set("ZEBRA1=" + sink.url() + "\n");
  }

  QString valor(const QString& sql) { return tdb.value(sql); }

  testsupport::TestDatabase tdb;
  printersink::PrinterSink sink;
  devtest::StationMapFile mapa;
  EnvGuard estacao{"ClientName", QByteArray("ESTIMPRESSA")};
};

TEST_F(GeraEtiquetaTesteiraImpressa, ACaixaImpressaNaoEDesfeitaEAQueNaoSaiuE) {
  int seguinte = 0;
  for (const bool papel : {true, false}) {
    SCOPED_TRACE(papel ? "SET ROLE" : "sem SET ROLE");
    auto handle = db::Handle::connect(tdb.params("ESTIMPRESSA", "senha-impressa"));
    if (papel) handle->execute("SET ROLE \"KOVAR_USER\"");
    handle->execute("CALL kovar.set_nls_parameters()");
    handle->execute("CALL pkg_kovar.set_empresa(1)");
    frame::DBSync(nullptr, handle.get(), nullptr);
    ui::seam::Scope scope;

    // The new format's label out: the box printed, and no undo takes it back.
    const QString impressa = QStringLiteral("I%1").arg(++seguinte);
    TGeraEtiquetaTesteira::CriarEtq(caixa(impressa, 71, "ZEBRA1"), false);
    TGeraEtiquetaTesteira::AguardarTodos();
    ASSERT_TRUE(sink.waitForJobs(1));
    const QString id =
        valor("SELECT id_lote_entrada FROM kovar_pcp.lote_entrada WHERE numero_caixa = '" + impressa + "'");
    EXPECT_EQ(valor("SELECT concat_ws('|', impressa, usuario_criacao) FROM kovar_pcp.lote_entrada "
                    "WHERE id_lote_entrada = " +
                    id),
              "1|ESTIMPRESSA");
    for (const char* motivo : {"05-x", "04-Falha na impressão"}) {
      try {
        handle->execute("SELECT pkg_lote_entrada.desfazer_etiqueta(1, 1, " + id + ", '" +
                        QString::fromUtf8(motivo) + "', NULL, NULL)");
        ADD_FAILURE() << "undone: " << motivo;
      } catch (const db::EDatabaseError& e) {
        EXPECT_TRUE(e.message().contains("já foi impressa")) << e.message().toStdString();
      }
    }
    EXPECT_EQ(valor("SELECT count(*) FROM kovar_pcp.lote_entrada WHERE id_lote_entrada = " + id), "1");

    // The fixed format's file that does not go out: the box is taken back.
    const QString falhou = QStringLiteral("F%1").arg(++seguinte);
    TGeraEtiquetaTesteira::CriarEtq(caixa(falhou, 72, "LPT9"), false);
    TGeraEtiquetaTesteira::AguardarTodos();
    EXPECT_EQ(valor("SELECT count(*) FROM kovar_pcp.lote_entrada WHERE numero_caixa = '" + falhou + "'"),
              "0");
    EXPECT_EQ(valor("SELECT concat_ws('|', motivo, usuario_criacao) FROM kovar_pcp.lote_entrada_nao_impresso "
                    "WHERE numero_caixa = '" +
                    falhou + "'"),
              "04-Falha na impressão|ESTIMPRESSA");
    sink.clear();
    frame::LibExit();
  }
}

// A box's second label comes after its first went out: when the second
// fails (its layout's data gives no row), the box stays with its first
// label, nothing says it was not printed, and the job goes on with its next
// label.
TEST_F(GeraEtiquetaTesteiraImpressa, ASegundaEtiquetaQueFalhaDeixaACaixaDaPrimeira) {
  tdb.exec(
      "INSERT INTO kovar_ven.layout_exp (id_layout_exp, descricao, ativo, novo_layout, sql, layout_etiqueta) "
      "VALUES (74, 'sem dados', 1, 0, 'SELECT CAST(:NUMERO_CAIXA AS varchar) CAIXA FROM dual WHERE 1 = 0', "
      "NULL);"
      "INSERT INTO kovar_ven.layout_exp_registro VALUES (7401, 74, 1, 0, NULL);"
      "INSERT INTO kovar_ven.layout_exp_campo (id_layout_exp_campo, id_layout_exp_registro, ordem, tipo, "
      "formato, tamanho, conteudo, elimina_espaco_vazio) VALUES (740101, 7401, 1, 'V', NULL, 10, 'CAIXA', "
      "0)");
  auto handle = testsupport::connectStation(tdb.params("ESTIMPRESSA", "senha-impressa"));
  frame::DBSync(nullptr, handle.get(), nullptr);
  ui::seam::Scope scope;
  TEtiqueta e = caixa("S1", 71, "ZEBRA1");
  e.idLayoutImpressaoSecundaria = 74;
  e.qtdEtiquetas = 2;
  TGeraEtiquetaTesteira::CriarEtq(e, false);
  TGeraEtiquetaTesteira::AguardarTodos();
  EXPECT_TRUE(sink.waitForJobs(2));
  EXPECT_EQ(
      valor("SELECT string_agg(concat_ws('|', impressa, usuario_criacao), ',') FROM kovar_pcp.lote_entrada"),
      "1|ESTIMPRESSA,1|ESTIMPRESSA");
  EXPECT_EQ(valor("SELECT count(*) FROM kovar_pcp.lote_entrada_nao_impresso"), "0");
  int semDados = 0;
  for (const auto& m : scope.shown())
    if (m.text.startsWith("Etiqueta não impressa, faça a pesagem novamente.Layout (74)")) ++semDados;
  EXPECT_EQ(semDados, 2);
  frame::LibExit();
}

}  // namespace
