// The label screen's box confirmation end to end: its TOLEDO scale on a
// pseudo-terminal (the simulator), the screen, the label thread and a
// printer sink, on the screen's own test set-up. A box is the empty scale,
// then the box's weight until the screen takes it: the run times the last
// (stable) frame to the label's bytes at the sink, counts the connection's
// statements and round trips per box (screen and label thread together) and
// reads the stall meter over the whole run.
//
//   bash erp/cluster.sh start /tmp/kb && KOVAR_TEST_CLUSTER=/tmp/kb build/default/bench/caixa_bench
//
// KOVAR_BENCH_BOXES sets the boxes of the run (default 200 beside the
// server, 60 through the delay; each holds the screen's confirmation panel
// for its 800 ms, as on the plant). The argument is the round trip added by
// a delay proxy between the station and the server (0: none), a database at
// another site; "gui_round_trips_per_box" are those the GUI thread waited
// for. KOVAR_BENCH_DETAIL prints each box's figures to stderr.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QTest>
#include <algorithm>
#include <cstdio>
#include <vector>

#include "conexao_longe.h"
#include "impressaoetiquetas_caixa_tela.h"
#include "qt_bench_main.h"
#include "ui/stallmeter.h"

namespace {

class Bancada : public ConfirmacaoCaixa {
 public:
  static void Monta() { SetUpTestSuite(); }
  static void Desmonta() { TearDownTestSuite(); }
  void Abre() { SetUp(); }
  void Fecha() { TearDown(); }
  void TestBody() override {}
  using ConfirmacaoCaixa::caixas;
  using ConfirmacaoCaixa::fimDosJobs;
  using ConfirmacaoCaixa::handle;
  using ConfirmacaoCaixa::le;
  using ConfirmacaoCaixa::pronta;
  using ConfirmacaoCaixa::sink_;

  // The operator's connection through the delay proxy, for the run.
  struct Longe : ConexaoLonge {
    explicit Longe(int ms) : ConexaoLonge(tdb(), handle_, ms) {}
  };
};

void BM_QuadroEstavelAteEtiqueta(benchmark::State& state) {
  const int atraso = int(state.range(0));
  const int n = qEnvironmentVariableIsSet("KOVAR_BENCH_BOXES")
                    ? qEnvironmentVariableIntValue("KOVAR_BENCH_BOXES")
                : atraso > 0 ? 60
                             : 200;
  Bancada::Monta();
  for (auto _ : state) {
    Bancada::Longe longe(atraso);
    Bancada b;
    b.Abre();
    b.pronta();
    ui::StallMeter::start();
    std::vector<double> latencias;
    db::Handle* h = Bancada::handle();
    h->resetStats();
    db::resetThreadStats();
    ui::StallMeter::reset();
    QElapsedTimer total;
    total.start();
    const bool detalhe = qEnvironmentVariableIsSet("KOVAR_BENCH_DETAIL");
    double paradoMaximo = 0;
    for (int i = 0; i < n; ++i) {
      const double kg = 8 + (i * 7919 % 25000) / 1000.0;
      const db::Stats antesConexao = h->stats();
      const db::Stats antesGui = db::threadStats();
      if (detalhe) {
        std::fprintf(stderr, "BOX %d\n", i);
        ui::StallMeter::reset();
      }
      b.le(0);
      b.le(kg);
      QElapsedTimer t;
      t.start();
      b.le(kg);  // the frame the screen takes the box on
      // The screen serves the label thread's calls meanwhile.
      if (!QTest::qWaitFor([&] { return b.sink_.jobCount() > i; }, 30000)) {
        state.SkipWithError("a label is missing at the sink");
        break;
      }
      latencias.push_back(t.nsecsElapsed() / 1e6);
      b.fimDosJobs();  // the panel's time, as the operator takes the box off
      if (detalhe) {
        // Each box's own figures, to find what makes the worst ones.
        const double parado = ui::StallMeter::report().longestMs;
        paradoMaximo = std::max(paradoMaximo, parado);
        std::fprintf(stderr, "BOX %d frame_to_label_ms %.1f stall_ms %.1f round_trips %llu gui %llu\n", i,
                     latencias.back(), parado,
                     (unsigned long long)(h->stats().roundTrips - antesConexao.roundTrips),
                     (unsigned long long)(db::threadStats().roundTrips - antesGui.roundTrips));
      }
    }
    const double segundos = total.nsecsElapsed() / 1e9;
    auto parado = ui::StallMeter::report();
    if (detalhe) parado.longestMs = std::max(parado.longestMs, paradoMaximo);
    const db::Stats s = h->stats();
    const db::Stats gui = db::threadStats();
    const int gravadas = Bancada::caixas();
    b.Fecha();
    if (latencias.empty()) break;
    std::sort(latencias.begin(), latencias.end());
    double soma = 0;
    for (double l : latencias) soma += l;
    state.counters["boxes"] = gravadas;
    state.counters["frame_to_label_ms_mean"] = soma / latencias.size();
    state.counters["frame_to_label_ms_p95"] =
        latencias[std::min(latencias.size() - 1, latencias.size() * 95 / 100)];
    state.counters["frame_to_label_ms_max"] = latencias.back();
    state.counters["round_trips_per_box"] = double(s.roundTrips) / gravadas;
    state.counters["statements_per_box"] = double(s.statements) / gravadas;
    state.counters["gui_round_trips_per_box"] = double(gui.roundTrips) / gravadas;
    state.counters["gui_statements_per_box"] = double(gui.statements) / gravadas;
    state.counters["longest_stall_ms"] = parado.longestMs;
    state.counters["boxes_per_s"] = gravadas / segundos;
  }
  Bancada::Desmonta();
}
BENCHMARK(BM_QuadroEstavelAteEtiqueta)
    ->ArgName("added_rtt_ms")
    ->Arg(0)
    ->Arg(1)
    ->Arg(10)
    ->Iterations(1)
    ->Unit(benchmark::kSecond)
    ->UseRealTime();

}  // namespace

int main(int argc, char** argv) { return ExecutaBenchmarksQt(argc, argv); }
