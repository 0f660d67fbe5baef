// Another operator at a psql prompt holds every shelf slot the label's box
// could take (SELECT ... FOR UPDATE in a transaction it leaves open): the
// server cannot stop that, so the label job bounds its own lock waits. The
// job ends within that bound with the server's lock timeout text, takes its
// box back ("01-") and sends no label; the other operator's transaction is
// left as it was.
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

TEtiqueta caixaNaPrateleira(const QString& numero) {
  TEtiqueta e;
  e.geraLoteEntrada = true;
  e.imprimeTesteira = true;
  e.qtdEtiquetas = 1;
  e.numeroCaixa = numero;
  e.portaImpressora = "ZEBRA1";
  e.idLayoutImpressao = 71;
  e.nomeTerminal = "ESTTRAVA1";
  e.sequencialProduto = 100;
  e.pesoLiquido = 5;
  e.idLinhaProducao = 5;
  e.atualizaPrateleira = true;
  e.tipoPrateleira = QStringLiteral("P");
  return e;
}

class GeraEtiquetaTesteiraTravada : public ::testing::Test {
 protected:
  GeraEtiquetaTesteiraTravada() {
    tdb.createLoginRole("ESTTRAVA1", "senha-trava-1");
    tdb.createLoginRole("ESTTRAVA2", "senha-trava-2");
    tdb.exec(
        "INSERT INTO kovar_fis.empresa (codigo_empresa, razao_social) VALUES (1, 'UM');"
        "INSERT INTO kovar.usuario_empresa (usuario, codigo_empresa) VALUES ('ESTTRAVA1', 1), ('ESTTRAVA2', "
        "1);"
        "INSERT INTO kovar_pcp.linha_producao (id_linha_producao, codigo_empresa) VALUES (5, 1);"
        "INSERT INTO kovar_ven.layout_exp (id_layout_exp, descricao, ativo, novo_layout, sql, "
        "layout_etiqueta) VALUES (71, 'caixa', 1, 1, 'SELECT CAST(:NUMERO_CAIXA AS varchar) CAIXA FROM "
        "dual', "
        "'^XA^FD<<CAIXA>>^FS^XZ');"
        "INSERT INTO kovar_pcp.prateleira (id_prateleira, sequencial_produto, corredor, numero_prateleira) "
        "VALUES (1, 100, 1, 1);"
        "INSERT INTO kovar_pcp.item_prateleira (id_item_prateleira, id_prateleira, ordem) "
        "VALUES (1, 1, 1), (2, 1, 2)");
    mapa.set("ZEBRA1=" + sink.url() + "\n");
  }

  testsupport::TestDatabase tdb;
  printersink::PrinterSink sink;
  devtest::StationMapFile mapa;
  EnvGuard estacao{"ClientName", QByteArray("ESTTRAVA1")};
};

TEST_F(GeraEtiquetaTesteiraTravada, AVagaPresaPorOutroOperadorEncerraOJobNoLimiteComOTextoDoServidor) {
  // The other operator, as its own station's session would be.
  auto outro = testsupport::connectStation(tdb.params("ESTTRAVA2", "senha-trava-2"));
  db::Database prende(QStringLiteral("prende"));
  prende.setHandle(outro.get());
  prende.startTransaction();
  db::Query q(prende);
  q.setSQL(QStringLiteral("SELECT id_item_prateleira FROM kovar_pcp.item_prateleira FOR UPDATE"));
  q.Open();
  q.Close();

  auto handle = testsupport::connectStation(tdb.params("ESTTRAVA1", "senha-trava-1"));
  frame::DBSync(nullptr, handle.get(), nullptr);
  ui::seam::Scope scope;
  TGeraEtiquetaTesteira::CriarEtq(caixaNaPrateleira(QStringLiteral("T1")), false);
  TGeraEtiquetaTesteira::AguardarTodos();

  EXPECT_EQ(tdb.value("SELECT count(*) FROM kovar_pcp.lote_entrada WHERE numero_caixa = 'T1'"),
            QStringLiteral("0"));
  EXPECT_EQ(
      tdb.value("SELECT concat_ws('|', motivo, usuario_criacao) FROM kovar_pcp.lote_entrada_nao_impresso "
                "WHERE numero_caixa = 'T1'"),
      QStringLiteral("01-canceling statement due to lock timeout|ESTTRAVA1"));
  EXPECT_EQ(sink.jobs().size(), 0u);
  // The other operator's slots are still its own, and free.
  EXPECT_TRUE(prende.inTransaction());
  prende.rollback();
  EXPECT_EQ(tdb.value("SELECT count(*) FROM kovar_pcp.item_prateleira WHERE id_lote_entrada IS NULL"),
            QStringLiteral("2"));
  frame::LibExit();
}

}  // namespace
