// The label thread: one print-only job of 100 labels (new-format layout, one
// row each) to the printer sink on loopback TCP.
//
//   bash erp/cluster.sh start /tmp/kb && KOVAR_TEST_CLUSTER=/tmp/kb build/h-x/bench/labelthread_bench
//
// Reports labels per second (items_per_second) and the database statements
// per label (the counter "stmts"). Figures mean something in a Release build
// without sanitizers; stop the cluster with `bash erp/cluster.sh stop /tmp/kb`.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>

#include "db/database.h"
#include "frame/datamodule_library.h"
#include "peripherals/u_geraetiquetatesteira.h"
#include "printersink.h"
#include "testsupport/testdb.h"
#include "qt_bench_main.h"

namespace {

constexpr int kEtiquetas = 100;

struct Bancada {
  testsupport::TestDatabase db;
  std::unique_ptr<db::Handle> handle;
  QTemporaryDir dir;
  printersink::PrinterSink sink;

  Bancada() {
    db.exec(
        "INSERT INTO kovar_ven.layout_exp (id_layout_exp, descricao, ativo, novo_layout, sql, "
        "layout_etiqueta) VALUES "
        "(70, 'caixa', 1, 1, 'SELECT CAST(:NUMERO_CAIXA AS varchar) CAIXA, CAST(:PESO AS numeric) PESO FROM "
        "dual', "
        "'^XA^FO50,50^A0N,40,40^FD<<CAIXA>>^FS^FO50,100^A0N,40,40^FD<<PESO>> kg^FS^XZ');");
    handle = db.connectAdmin();
    handle->execute("SELECT set_config('pkg_kovar.empresa', '1', false)");
    qputenv("ClientName", "ESTBENCH");
    const QString mapa = dir.filePath("station-map.ini");
    QFile f(mapa);
    if (f.open(QIODevice::WriteOnly)) f.write(("ZEBRA1=" + sink.url() + "\n").toUtf8());
    f.close();
    qputenv("KOVAR_STATION_MAP", mapa.toLocal8Bit());
    if (!DataModule_Library) DataModule_Library = new TDataModule_Library;
    DataModule_Library->Database1.setHandle(handle.get());
  }
  ~Bancada() {
    DataModule_Library->Database1.close();
    delete DataModule_Library;
    DataModule_Library = nullptr;
  }
};

Bancada& bancada() {
  static Bancada b;
  return b;
}

void BM_TrabalhoSoImpressao(benchmark::State& state) {
  Bancada& b = bancada();
  TEtiqueta e;
  e.imprimeTesteira = true;
  e.qtdEtiquetas = kEtiquetas;
  e.numeroCaixa = "ISENTO";
  e.pesoLiquido = 12.5;
  e.portaImpressora = "ZEBRA1";
  e.idLayoutImpressao = 70;
  b.handle->resetStats();
  for (auto _ : state) {
    b.sink.clear();
    auto job = TGeraEtiquetaTesteira::CriarEtq(e, false);
    job->WaitFor();
    if (!b.sink.waitForJobs(kEtiquetas, 30000)) state.SkipWithError("labels missing at the sink");
  }
  const double etiquetas = double(state.iterations()) * kEtiquetas;
  state.SetItemsProcessed(std::int64_t(etiquetas));
  state.counters["stmts"] = benchmark::Counter(double(b.handle->stats().statements) / etiquetas);
}
BENCHMARK(BM_TrabalhoSoImpressao)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) { return ExecutaBenchmarksQt(argc, argv); }
