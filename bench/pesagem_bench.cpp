// The weighing screen's scale reading: our own time from a frame to the
// armed (or disarmed) screen, the pause apart, and the stall meter while a
// scale streams through a 10-minute shift on the test clock.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <memory>

#include "frame/module_frame.h"
#include "ui/stallmeter.h"
#include "ui/testclock.h"
#include "weighing/u_pesagemdetalhe.h"
#include "qt_bench_main.h"

namespace {

// A quartering screen weighing, no confirmation: pieces of 8 to 33 kg, each
// a few unstable frames, then stable ones, then the empty scale.
struct Turno {
  std::unique_ptr<TF_QuarteioDetalhe> tela;
  std::vector<QString> quadros;
  Turno() {
    frame::CreateSharedObjects();
    tela = std::make_unique<TF_QuarteioDetalhe>(nullptr);
    tela->FormCreate();
    TParametrizacaoPeriferico& p = tela->parametroPeriferico;
    p.PosicoesInicioEstab = 1;
    p.CaracterEstab = QStringLiteral("S");
    p.PosicoesInicioPeso = 2;
    p.TamanhoString = 6;
    p.NumeroDecimais = 3;
    p.UtilizaEstabilizacaoBalanca = 1;
    tela->ConfiguraBalanca();
    tela->Pesando = true;
    tela->PesoMinimoNovaPesagem = 4;
    for (int peca = 0; quadros.size() < 4096; ++peca) {
      const int alvo = 8000 + (peca * 7919) % 25000;  // grams
      for (int i = 0; i < 4; ++i)
        quadros.push_back(
            QStringLiteral("U%1kg\r\n").arg(alvo + (i % 2 ? 300 : -300), 6, 10, QLatin1Char('0')));
      for (int i = 0; i < 6; ++i)
        quadros.push_back(QStringLiteral("S%1kg\r\n").arg(alvo, 6, 10, QLatin1Char('0')));
      for (int i = 0; i < 3; ++i) quadros.push_back(QStringLiteral("S000000kg\r\n"));
    }
  }
};

void BM_QuadroAteArmar(benchmark::State& state) {
  Turno t;
  t.tela->parametroPeriferico.TempoEspera = 0;
  std::size_t i = 0;
  int armadas = 0;
  for (auto _ : state) {
    const bool antes = t.tela->btnConfirma->isEnabled();
    t.tela->ProcessaPacoteBalanca(t.quadros[i]);
    QCoreApplication::sendPostedEvents(t.tela.get());
    armadas += !antes && t.tela->btnConfirma->isEnabled();
    if (++i == t.quadros.size()) i = 0;
  }
  state.counters["shown"] = t.tela->txtPesoBruto->text().toDouble();
  state.SetItemsProcessed(state.iterations());
  state.counters["armed"] = armadas;
  state.SetLabel("frames");
}
BENCHMARK(BM_QuadroAteArmar);

// Ten minutes of a scale sending 10 frames a second, TempoEspera 100 ms,
// on the test clock: the longest stretch the GUI thread did not serve its
// event loop.
void BM_TurnoDeDezMinutos(benchmark::State& state) {
  Turno t;
  t.tela->parametroPeriferico.TempoEspera = 100;
  double pior = 0;
  int armadas = 0;
  for (auto _ : state) {
    ui::seam::TestClock relogio;
    ui::StallMeter::reset();
    std::size_t i = 0;
    for (int n = 0; n < 10 * 60 * 10; ++n) {
      const bool antes = t.tela->btnConfirma->isEnabled();
      t.tela->ProcessaPacoteBalanca(t.quadros[i]);
      QCoreApplication::processEvents();
      armadas += !antes && t.tela->btnConfirma->isEnabled();
      if (++i == t.quadros.size()) i = 0;
    }
    const auto r = ui::StallMeter::report();
    if (r.longestMs > pior) pior = r.longestMs;
    state.counters["waits"] = r.waits;
    state.counters["waited_ms"] = r.waitedMs;
  }
  state.counters["longest_stall_ms"] = pior;
  state.counters["armed"] = armadas;
}
BENCHMARK(BM_TurnoDeDezMinutos)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return ExecutaBenchmarksQt(argc, argv, [] { ui::StallMeter::start(); }); }
