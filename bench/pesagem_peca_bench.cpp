// A weighed piece end to end on the quartering screen (Q) and the hook-rack
// screen (G): the carcass label read, the product typed, then the piece's
// stable frame from the scale, with automatic weighing: the run times that
// frame to the stock label's bytes at a printer sink, counts the
// connection's statements and round trips per piece (screen and label job
// together) and those the GUI thread waited for, and reads the stall meter.
// Each piece is taken back out of the database between pieces (not timed).
//
//   bash erp/cluster.sh start /tmp/kb && KOVAR_TEST_CLUSTER=/tmp/kb build/default/bench/pesagem_peca_bench
//
// Arguments: the screen (0 Q, 1 G) and the round trip added by a delay proxy
// between the station and the server (0: none). KOVAR_BENCH_PIECES: pieces
// per run (default 40 on Q, 4 on G).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QTest>
#include <algorithm>
#include <cstdio>
#include <vector>

#include "conexao_longe.h"
#include "pesagemdetalhe_tela.h"
#include "qt_bench_main.h"
#include "ui/stallmeter.h"

namespace {

class Bancada : public PesagemDetalheTela {
 public:
  static void Monta() {
    FrameDbSuite::SetUpTestSuite();
    SemeiaTelas();
    tdb().exec(pesagemteste::kSqlConfirmacao);
    tdb().exec(pesagemteste::kSqlEtiquetaEstoque);
    // The hindquarter is boxed and labelled at the quartering screen.
    tdb().exec(
        QStringLiteral("UPDATE kovar_ven.produto SET imprime_etiqueta_quarteio = 1, "
                       "forma_movimentacao = 'N' WHERE sequencial_produto = 3"));
    // The pieces' rows number after the weighed hindquarter's.
    tdb().exec(QStringLiteral("SELECT setval('kovar_pcp.sq_quarteio', 100)"));
    // Both screens print the piece's stock label on layout 1.
    tdb().exec(QStringLiteral("UPDATE kovar_pcp.parametros SET layout_gancheira = 1"));
  }
  static void Desmonta() { FrameDbSuite::TearDownTestSuite(); }
  void Abre() {
    SetUp();
    mapa_.set(QStringLiteral("ZEBRA=") + sink_.url() + QStringLiteral("\n"));
  }
  void Fecha() { TearDown(); }
  void TestBody() override {}

  // The piece as the operator brings it: the label read, the product typed,
  // the printer chosen, automatic weighing on.
  TF_PesagemDetalhe* Tela(bool gancheira) {
    TF_PesagemDetalhe* t = nullptr;
    if (gancheira)
      t = abre<TF_PesagemGancheiraDetalhe>(F_PesagemGancheiraDetalhe);
    else
      t = abre<TF_QuarteioDetalhe>(F_QuarteioDetalhe);
    balancaGenerica(t);
    t->PortaImpressora()->setEditText(QStringLiteral("ZEBRA"));
    t->edtTara->setValue(0);
    t->chkPesagemAuto->setChecked(true);
    if (gancheira) t->id_pallet = 9;
    return t;
  }
  bool Prepara(TF_PesagemDetalhe* t, bool gancheira) {
    // The carcass of 124 again: its earlier piece taken back out.
    exec(QStringLiteral("DELETE FROM kovar_pcp.quarteio WHERE id_quarteio <> 1"));
    exec(QStringLiteral("DELETE FROM kovar_pcp.lote_entrada"));
    exec(
        QStringLiteral("UPDATE kovar_pec.registro_abate SET a1 = 0, a2 = 0, a3 = 0, b1 = 0, b2 = 0, b3 = 0 "
                       "WHERE id_registro_abate = 124"));
    t->edtManualID->setText(gancheira ? QStringLiteral("R000000000012412")
                                      : QStringLiteral("R000000000012411"));
    {
      ui::seam::Scope scope;
      t->edtManualIDExit(t->edtManualID);
      if (!scope.shown().empty()) {
        std::fprintf(stderr, "label: %s\n", scope.shown()[0].text.toStdString().c_str());
        return false;
      }
    }
    if (!digita(t, gancheira ? QStringLiteral("303") : QStringLiteral("301"))) {
      std::fprintf(stderr, "product: %s\n", textos().join(u'|').toStdString().c_str());
      return false;
    }
    leBalanca(t, 0);
    return true;
  }
  using PesagemDetalheTela::handle;
  using PesagemDetalheTela::leBalanca;
  using PesagemDetalheTela::mostradas_;
  printersink::PrinterSink sink_;

  // The operator's connection through the delay proxy, for the run.
  struct Longe : ConexaoLonge {
    explicit Longe(int ms) : ConexaoLonge(tdb(), handle_, ms) {}
  };
};

void BM_PecaQuadroEstavelAteEtiqueta(benchmark::State& state) {
  const bool gancheira = state.range(0) == 1;
  const int atraso = int(state.range(1));
  // G's screen stops confirming after its fifth piece on one opening here
  // (it waits for the product again): its runs hold four.
  const int n = qEnvironmentVariableIsSet("KOVAR_BENCH_PIECES")
                    ? qEnvironmentVariableIntValue("KOVAR_BENCH_PIECES")
                : gancheira ? 4
                            : 40;
  Bancada::Monta();
  for (auto _ : state) {
    Bancada::Longe longe(atraso);
    Bancada b;
    b.Abre();
    TF_PesagemDetalhe* t = b.Tela(gancheira);
    ui::StallMeter::start();
    std::vector<double> latencias;
    db::Stats total{}, gui{};
    double parado = 0;
    for (int i = 0; i < n; ++i) {
      if (!b.Prepara(t, gancheira)) {
        state.SkipWithError("the piece was refused before the scale");
        break;
      }
      b.sink_.clear();
      const double kg = 100 + (i * 7919 % 25000) / 1000.0;
      Bancada::handle()->resetStats();
      db::resetThreadStats();
      ui::StallMeter::reset();
      QElapsedTimer relogio;
      relogio.start();
      {
        ui::seam::Scope scope;
        Bancada::leBalanca(t, kg);  // the stable frame the screen confirms on
        if (!scope.shown().empty()) {
          std::fprintf(stderr, "piece: %s\n", scope.shown()[0].text.toStdString().c_str());
          state.SkipWithError("the piece was refused");
          break;
        }
      }
      ui::seam::Scope job;
      if (!QTest::qWaitFor([&] { return b.sink_.jobCount() > 0; }, 30000)) {
        for (const auto& m : job.shown())
          std::fprintf(stderr, "piece %d: %s\n", i, m.text.toStdString().c_str());
        std::fprintf(stderr, "piece %d: %s\n", i, t->lblMensagem->text().toStdString().c_str());
        state.SkipWithError("a label is missing at the sink");
        break;
      }
      latencias.push_back(relogio.nsecsElapsed() / 1e6);
      TGeraEtiquetaTesteira::AguardarTodos();
      const db::Stats s = Bancada::handle()->stats();
      const db::Stats g = db::threadStats();
      total.roundTrips += s.roundTrips;
      total.statements += s.statements;
      gui.roundTrips += g.roundTrips;
      gui.statements += g.statements;
      parado = std::max(parado, ui::StallMeter::report().longestMs);
      b.leBalanca(t, 0);  // the piece leaves the scale
    }
    b.Fecha();
    if (latencias.empty()) break;
    const double pecas = double(latencias.size());
    std::sort(latencias.begin(), latencias.end());
    double soma = 0;
    for (double l : latencias) soma += l;
    state.counters["pieces"] = pecas;
    state.counters["frame_to_label_ms_mean"] = soma / pecas;
    state.counters["frame_to_label_ms_p95"] =
        latencias[std::min(latencias.size() - 1, latencias.size() * 95 / 100)];
    state.counters["frame_to_label_ms_max"] = latencias.back();
    state.counters["round_trips_per_piece"] = double(total.roundTrips) / pecas;
    state.counters["statements_per_piece"] = double(total.statements) / pecas;
    state.counters["gui_round_trips_per_piece"] = double(gui.roundTrips) / pecas;
    state.counters["gui_statements_per_piece"] = double(gui.statements) / pecas;
    state.counters["longest_stall_ms"] = parado;
  }
  Bancada::Desmonta();
}
BENCHMARK(BM_PecaQuadroEstavelAteEtiqueta)
    ->ArgNames({"rack", "added_rtt_ms"})
    ->ArgsProduct({{0, 1}, {0, 1, 10}})
    ->Iterations(1)
    ->Unit(benchmark::kSecond)
    ->UseRealTime();

}  // namespace

int main(int argc, char** argv) { return ExecutaBenchmarksQt(argc, argv); }
