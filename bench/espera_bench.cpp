// How long the screen takes no input while the label thread's write waits
// for a synchronous standby that is gone: a cluster of the bench's own with
// a standby named that is not there, a label job recording its box on the
// station's one connection, and one second later an operator's action (a
// handler's read on the GUI thread, run through the event guard as every
// handler is). The standby comes back after hold seconds. The figure
// "sem_entrada_s" is how long the handler kept the GUI thread.
//
//   build/asan/bench/espera_bench
//
// Takes about a minute (each hold is waited out in real time).
#include <benchmark/benchmark.h>

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <atomic>
#include <chrono>
#include <thread>

#include "db/database.h"
#include "frame/datamodule_library.h"
#include "frame/module_frame.h"
#include "peripherals/u_geraetiquetatesteira.h"
#include "qt_bench_main.h"
#include "testsupport/privatecluster.h"
#include "testsupport/testdb.h"
#include "ui/application.h"
#include "ui/guard.h"
#include "ui/seam.h"
#include "ui/synchronize.h"

namespace {

struct Bancada {
  testsupport::PrivateCluster cluster;
  testsupport::TestDatabase db{cluster.dir()};
  std::unique_ptr<db::Handle> handle;
  std::unique_ptr<db::Handle> vigiaHandle;
  db::Database vigia;
  QTemporaryDir dir;

  Bancada() {
    handle = db.connectAdmin();
    handle->execute("SELECT set_config('pkg_kovar.empresa', '1', false)");
    vigiaHandle = db.connectAdmin();
    vigia.setHandle(vigiaHandle.get());
    qputenv("ClientName", "ESTESPERA");
    const QString mapa = dir.filePath("station-map.ini");
    QFile f(mapa);
    if (f.open(QIODevice::WriteOnly)) f.write("\n");
    f.close();
    qputenv("KOVAR_STATION_MAP", mapa.toLocal8Bit());
    frame::CreateSharedObjects();
    DataModule_Library->Database1.setHandle(handle.get());
    db.exec("ALTER SYSTEM SET synchronous_commit = on");
  }
  ~Bancada() {
    semStandby(false);
    DataModule_Library->Database1.close();
  }

  // A statement of the station's waiting for the standby at the server.
  bool esperandoStandby() {
    for (int i = 0; i < 3000; ++i) {
      if (!db.value(
                 "SELECT pid FROM pg_stat_activity WHERE usename = 'kovar_admin' AND wait_event = 'SyncRep'")
               .isEmpty())
        return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
  }

  void semStandby(bool fora) {
    db.exec(fora ? "ALTER SYSTEM SET synchronous_standby_names = 'fantasma'"
                 : "ALTER SYSTEM RESET synchronous_standby_names");
    db.exec("SELECT pg_reload_conf()");
    for (int i = 0; i < 500 && db.value("SHOW synchronous_standby_names").isEmpty() == fora; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
};

Bancada& bancada() {
  static Bancada b;
  return b;
}

void BM_TelaDuranteEsperaDoStandby(benchmark::State& state) {
  Bancada& b = bancada();
  const int seguraMs = int(state.range(0)) * 1000;
  int caixa = 0;
  for (auto _ : state) {
    ui::seam::Scope scope;
    b.semStandby(true);
    TEtiqueta e;
    e.geraLoteEntrada = true;
    e.imprimeTesteira = false;
    e.qtdEtiquetas = 1;
    e.numeroCaixa = QStringLiteral("E%1").arg(++caixa, 6, 10, QLatin1Char('0'));
    e.nomeTerminal = QStringLiteral("ESTESPERA");
    e.sequencialProduto = 100;
    e.pesoLiquido = 5;
    auto job = TGeraEtiquetaTesteira::CriarEtq(e, false);
    if (!b.esperandoStandby()) {
      state.SkipWithError("no write of the job was seen waiting for the standby");
      b.semStandby(false);
      ui::waitFor([&] { return job->processoTerminado(); });
      break;
    }
    const auto inicio = std::chrono::steady_clock::now();
    std::thread volta([&] {
      std::this_thread::sleep_until(inicio + std::chrono::milliseconds(seguraMs));
      b.semStandby(false);
    });
    std::this_thread::sleep_until(inicio + std::chrono::seconds(1));
    QElapsedTimer relogio;
    relogio.start();
    ui::guard([&] {
      db::Query q(DataModule_Library->Database1);
      q.setSQL(QStringLiteral("SELECT session_user FROM dual"));
      q.Open();
    });
    const double semEntrada = relogio.elapsed() / 1000.0;
    state.SetIterationTime(semEntrada);
    state.counters["sem_entrada_s"] = semEntrada;
    ui::waitFor([&] { return job->processoTerminado(); });
    volta.join();
    job.reset();
    TGeraEtiquetaTesteira::AguardarTodos();
  }
}
BENCHMARK(BM_TelaDuranteEsperaDoStandby)
    ->Arg(5)
    ->Arg(30)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kSecond);

}  // namespace

int main(int argc, char** argv) { return ExecutaBenchmarksQt(argc, argv); }
