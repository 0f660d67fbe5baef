// The label thread across a database restart: the server halted (every
// session cut at once) and started again while a station prints one box a
// second. The station prints again without a host restart, and no box stays
// recorded without its label, its undo or the operator told its number.
#include <gtest/gtest.h>

#include <QDateTime>
#include <QSet>
#include <memory>

#include "db/database.h"
#include "frame/datamodule_library.h"
#include "frame/module_frame.h"
#include "frame/u_kovar.h"
#include "peripherals/u_geraetiquetatesteira.h"
#include "printersink.h"
#include "testsupport/env_guard.h"
#include "testsupport/privatecluster.h"
#include "testsupport/stationmapfile.h"
#include "testsupport/testdb.h"
#include "ui/seam.h"
#include "ui/synchronize.h"

namespace {

QString caixa(int i) { return QStringLiteral("R%1").arg(i, 4, 10, QLatin1Char('0')); }

// Serves the GUI thread for a while (the jobs' calls included).
void serve(int ms) {
  const qint64 until = QDateTime::currentMSecsSinceEpoch() + ms;
  ui::waitFor([&] { return QDateTime::currentMSecsSinceEpoch() >= until; });
}

TEST(GeraEtiquetaTesteiraReconexao, OServidorReiniciadoNoMeioDaProducaoNaoDeixaCaixaSemEtiqueta) {
  testsupport::PrivateCluster cluster;
  testsupport::TestDatabase tdb(cluster.dir());
  // 71 prints the box number; 73 too, but its data query takes its time, so
  // the server can be halted while the box is recorded and its label not out.
  tdb.exec(
      "INSERT INTO kovar_ven.layout_exp (id_layout_exp, descricao, ativo, novo_layout, sql, layout_etiqueta) "
      "VALUES "
      "(71, 'caixa', 1, 1, 'SELECT CAST(:NUMERO_CAIXA AS varchar) CAIXA FROM dual', '^XA^FD<<CAIXA>>^FS^XZ'),"
      "(73, 'lenta', 1, 1, 'SELECT CAST(:NUMERO_CAIXA AS varchar) CAIXA FROM dual WHERE pg_sleep(30) IS NOT "
      "NULL',"
      " '^XA^FD<<CAIXA>>^FS^XZ')");
  printersink::PrinterSink sink;
  devtest::StationMapFile mapa;
  mapa.set("ZEBRA1=" + sink.url() + "\n");
  EnvGuard estacao("ClientName", QByteArray("ESTRECON"));

  // The host's connection, handed over as the host does.
  auto handle = tdb.connectAdmin();
  handle->execute("SELECT set_config('pkg_kovar.empresa', '3', false)");
  handle->execute("CALL kovar.set_nls_parameters()");
  ui::seam::Scope scope;
  frame::DBSync(nullptr, handle.get(), nullptr);

  constexpr int kCaixas = 12, kLenta = 3, kVolta = 6;
  std::vector<PGeraEtiquetaTesteira> jobs;
  for (int i = 1; i <= kCaixas; ++i) {
    TEtiqueta e;
    e.geraLoteEntrada = true;
    e.imprimeTesteira = true;
    e.qtdEtiquetas = 1;
    e.numeroCaixa = caixa(i);
    e.portaImpressora = "ZEBRA1";
    e.idLayoutImpressao = i == kLenta ? 73 : 71;
    e.nomeTerminal = "ESTRECON";
    e.sequencialProduto = 100;
    e.pesoLiquido = 5;
    jobs.push_back(TGeraEtiquetaTesteira::CriarEtq(e, false));
    if (i == kLenta) {
      // Halted once the box is recorded and its data query runs.
      auto admin = tdb.connectAdmin();
      db::Database outra;
      outra.setHandle(admin.get());
      db::Query gravada(outra);
      gravada.setSQL("SELECT count(*) FROM kovar_pcp.lote_entrada WHERE numero_caixa = :c");
      gravada.ParamByName("c").setAsString(caixa(kLenta));
      ui::waitFor([&] {
        gravada.Open();
        return gravada.Fields(0).AsInteger() == 1;
      });
      gravada.Close();
      outra.close();
      serve(300);
      cluster.halt();
    }
    if (i == kVolta - 1) cluster.resume();
    serve(1000);
  }
  TGeraEtiquetaTesteira::AguardarTodos();

  QSet<QString> impressas;
  for (const QByteArray& job : sink.jobs())
    impressas << QString::fromUtf8(job).section("^FD", 1).section("^FS", 0, 0);
  QString avisos;
  for (const auto& s : scope.shown()) avisos += s.text + "\n";
  // Printing again after the restart, the host's session as it was.
  for (int i = kVolta; i <= kCaixas; ++i) EXPECT_TRUE(impressas.contains(caixa(i))) << caixa(i).toStdString();
  EXPECT_GE(handle->stats().reconnects, 1u);
  db::Query q(DataModule_Library->Database1);
  q.setSQL(
      "SELECT pkg_kovar.get_empresa()::text E, current_setting('DateStyle') D, "
      "coalesce(string_agg(numero_caixa, ',' ORDER BY numero_caixa), '') C "
      "FROM kovar_pcp.lote_entrada");
  q.Open();
  EXPECT_EQ(q.FieldByName("E").AsString(), "3");
  EXPECT_EQ(q.FieldByName("D").AsString(), "ISO, DMY");
  // Every box recorded went out, or the operator was told its number.
  for (const QString& c : q.FieldByName("C").AsString().split(',', Qt::SkipEmptyParts))
    EXPECT_TRUE(impressas.contains(c) || avisos.contains(c)) << c.toStdString() << "\n"
                                                             << avisos.toStdString();
  EXPECT_FALSE(impressas.contains(caixa(kLenta)));
  EXPECT_TRUE(avisos.contains("A conexão com o banco de dados caiu: a caixa " + caixa(kLenta)))
      << avisos.toStdString();

  q.Close();
  jobs.clear();
  frame::LibExit();
}

}  // namespace
