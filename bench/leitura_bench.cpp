// The label screen's scale readings: frames per second through each model's
// reading, a box going on, settling and coming off the scale.
#include <benchmark/benchmark.h>

#include <QString>
#include <vector>

#include "labelling/u_impressaoetiquetas_leitura.h"
#include "peripherals/u_rotinabalanca.h"

using namespace labelling;

namespace {

// Weights in grams: a box swings, settles, stays, then the scale is empty.
std::vector<std::pair<int, bool>> pesagens() {
  std::vector<std::pair<int, bool>> p;
  // The size is checked only between boxes, and each box adds 30 readings, so the list stops at
  // 137 whole boxes (4110 readings). It ends on an empty scale, which lets the benchmarks wrap to
  // the first box without cutting one short.
  for (int caixa = 0; p.size() < 4096; ++caixa) {
    // Targets stay within 8000 to 32999 g and jump about from box to box: 8000, 15919, 23838,
    // 31757, then 14676.
    const int alvo = 8000 + (caixa * 7919) % 25000;
    // The swing halves and changes side each time: -600, +300, -150, +75, -37, +18 g around the
    // target, all flagged unstable.
    for (int i = 0; i < 6; ++i) p.emplace_back(alvo + (i % 2 ? 1 : -1) * (600 >> i), false);
    for (int i = 0; i < 20; ++i) p.emplace_back(alvo, true);
    for (int i = 0; i < 4; ++i) p.emplace_back(0, true);
  }
  return p;
}

QString seis(int gramas) { return QStringLiteral("%1").arg(gramas, 6, 10, QLatin1Char('0')); }

LeituraContexto contexto(ModeloBalanca modelo) {
  LeituraContexto ctx;
  ctx.pesagemAtiva = true;
  ctx.parametrizado = true;
  ctx.detalhesAbertos = true;
  ctx.produto = QStringLiteral("PICANHA");
  ctx.limite_peso = 5.0;
  ctx.validaPesoMinimoMaximo = true;
  ctx.pesagemAutomatica = true;
  TParametrizacaoPeriferico& p = ctx.parametros;
  p.CaracterInicio = 2;
  // Must match the terminator that frame() writes: a carriage return (13) for Toledo, ETX (3) for
  // the others.
  p.CaracterFim = modelo == ModeloBalanca::Toledo ? 13 : 3;
  p.NumeroDecimais = 3;
  p.CaracterEstab = modelo == ModeloBalanca::Toledo ? "E" : modelo == ModeloBalanca::LibraTek ? "ST" : "S";
  p.CaracterOsc = modelo == ModeloBalanca::Toledo ? "M" : "I";
  // Counted from 1, these fit the default layout of frame(): STX, the status letter at 2, six
  // weight digits from 3.
  p.PosicoesInicioEstab = 2;
  p.PosicoesInicioPeso = 3;
  p.TamanhoString = 6;
  p.UtilizaEstabilizacaoBalanca = 1;
  return ctx;
}

QString frame(ModeloBalanca modelo, int gramas, bool estavel) {
  const QString stx = QStringLiteral("\x02");
  switch (modelo) {
    case ModeloBalanca::Lider:
      return stx + QString::number(gramas / 1000.0, 'f', 3) + (estavel ? "E" : "I") + "\x03";
    case ModeloBalanca::Toledo:
      return stx + "0" + (estavel ? "E" : "M") + "0" + seis(gramas) + "\r";
    case ModeloBalanca::LibraTek: {
      // The status and its padding always fill 18 characters, so the weight starts at a fixed
      // column: 8000 g gives six characters, twelve spaces, then 008.000.
      QString linha = QString::fromLatin1(estavel ? "ST,GS," : "US,GS,");
      linha +=
          QString(18 - linha.size(), u' ') + QString::number(gramas / 1000.0, 'f', 3).rightJustified(7, u'0');
      return stx + linha + "\x03";
    }
    default:
      return stx + (estavel ? "S" : "U") + seis(gramas) + "\x03";
  }
}

void BM_leitura(benchmark::State& state) {
  const auto modelo = static_cast<ModeloBalanca>(state.range(0));
  const LeituraContexto ctx = contexto(modelo);
  std::vector<QString> frames;
  // Frames are built before the timed loop, so their formatting stays out of the figures.
  for (const auto& [gramas, estavel] : pesagens()) frames.push_back(frame(modelo, gramas, estavel));
  // One state serves the whole run, since the reading of a frame can depend on those before it;
  // the frames must therefore go in order.
  EstadoLeitura estado;
  peripherals::TBalanca balanca;
  ConfiguraBalanca(ctx.parametros, balanca);
  const QString nome = modelo == ModeloBalanca::Lider      ? "LIDER"
                       : modelo == ModeloBalanca::Toledo   ? "TOLEDO"
                       : modelo == ModeloBalanca::LibraTek ? "LIBRATEK"
                                                           : "DIGITRON";
  std::size_t i = 0;
  std::int64_t aceitas = 0;
  for (auto _ : state) {
    const ResultadoLeitura r = LeituraBalanca(nome, frames[i], ctx, estado, balanca);
    if (r.pesagemAceita) {
      ++aceitas;
      // Marks the accepted box as no longer a new weighing, in the state handed to the next
      // reading.
      estado.Nova_Pesagem = false;
    }
    benchmark::DoNotOptimize(r);
    if (++i == frames.size()) i = 0;
  }
  state.SetItemsProcessed(state.iterations());
  state.SetLabel(nome.toStdString() + " frames");
  benchmark::DoNotOptimize(aceitas);
}
BENCHMARK(BM_leitura)
    ->Arg(static_cast<int>(ModeloBalanca::Lider))
    ->Arg(static_cast<int>(ModeloBalanca::Toledo))
    ->Arg(static_cast<int>(ModeloBalanca::LibraTek))
    ->Arg(static_cast<int>(ModeloBalanca::Digitron))
    ->ArgName("modelo");

// The generic layout: TBalanca's parse and the screen's decision.
void BM_leituraGenerica(benchmark::State& state) {
  LeituraContexto ctx = contexto(ModeloBalanca::Desconhecido);
  ctx.parametros.TipoRotinaBalanca = "G";
  // This layout has no STX, so both positions move down by one: in S008000kg the status is at 1
  // and the weight at 2 to 7.
  ctx.parametros.PosicoesInicioEstab = 1;
  ctx.parametros.PosicoesInicioPeso = 2;
  std::vector<QString> frames;
  for (const auto& [gramas, estavel] : pesagens())
    frames.push_back((estavel ? "S" : "M") + seis(gramas) + "kg\r\n");
  EstadoLeitura estado;
  peripherals::TBalanca balanca;
  ConfiguraBalanca(ctx.parametros, balanca);
  std::size_t i = 0;
  for (auto _ : state) {
    const ResultadoLeitura r = LeituraGenerica(frames[i], ctx, estado, balanca);
    if (r.pesagemAceita) estado.Nova_Pesagem = false;
    benchmark::DoNotOptimize(r);
    if (++i == frames.size()) i = 0;
  }
  state.SetItemsProcessed(state.iterations());
  state.SetLabel("frames");
}
BENCHMARK(BM_leituraGenerica);

}  // namespace

BENCHMARK_MAIN();
