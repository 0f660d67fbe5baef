// Scale frame parser: frames per second on a realistic scale stream.
#include <benchmark/benchmark.h>

#include <QString>
#include <vector>

#include "peripherals/u_rotinabalanca.h"

using peripherals::TBalanca;

namespace {

// A box put on the scale: the weight swings, settles, stays, then goes off;
// now and then an overload or a negative frame, as real indicators send.
std::vector<QString> streamRealista() {
  std::vector<QString> frames;
  int peso = 0;
  // The size is tested only between boxes, so the last box is finished and the stream ends
  // somewhat above 4096 frames.
  for (int caixa = 0; frames.size() < 4096; ++caixa) {
    const int alvo = 8000 + (caixa * 7919) % 25000;  // grams
    for (int i = 0; i < 6; ++i) {
      // The swing halves and changes sign each step: -600, +300, -150, +75, -37, +18 grams around
      // the target.
      peso = alvo + (i % 2 ? 1 : -1) * (600 >> i);
      frames.push_back(QStringLiteral("M%1kg\r\n").arg(peso, 6, 10, QLatin1Char('0')));
    }
    for (int i = 0; i < 20; ++i) frames.push_back(QStringLiteral("S%1kg\r\n").arg(alvo, 6, 10, QLatin1Char('0')));
    if (caixa % 5 == 0) frames.push_back(QStringLiteral("M OL   kg\r\n"));
    if (caixa % 7 == 0) frames.push_back(QStringLiteral("M-00012kg\r\n"));
    for (int i = 0; i < 4; ++i) frames.push_back(QStringLiteral("S000000kg\r\n"));
  }
  return frames;
}

// These settings must match the frames above: character 1 is the S or M mark, characters 2 to 7
// the weight, and with "kg", CR and LF a frame is 11 characters.
TBalanca parserDaEstacao(int modo) {
  TBalanca b;
  b.FPosicaoInicioPeso = 2;
  b.FTamanhoPeso = 6;
  b.FCasasDecimaisPeso = 3;
  b.FPosicaoCaracterEstabilizacao = 1;
  b.FCaracterPesoEstavel = QStringLiteral("S");
  b.FUtilizaEstabilizacaoBalanca = modo;
  b.FQuantidadeVerificacoesPeso = 3;
  b.FTamanhoBuffer = 11;
  return b;
}

void BM_processarString(benchmark::State& state) {
  const std::vector<QString> frames = streamRealista();
  TBalanca b = parserDaEstacao(static_cast<int>(state.range(0)));
  std::size_t i = 0;
  for (auto _ : state) {
    b.processarString(frames[i]);
    benchmark::DoNotOptimize(b.FPeso);
    benchmark::DoNotOptimize(b.FPesoEstavel);
    if (++i == frames.size()) i = 0;
  }
  state.SetItemsProcessed(state.iterations());
  state.SetLabel("frames");
}
BENCHMARK(BM_processarString)->Arg(1)->Arg(0)->ArgName("modo");

// TCP path: 64-character socket reads cut into frames, then parsed.
void BM_streamTcp(benchmark::State& state) {
  const std::vector<QString> frames = streamRealista();
  QString stream;
  // The start character makes each frame 12 characters, so a 64-character read holds five frames
  // and four characters of the next; most reads end inside a frame.
  for (const QString& f : frames) stream += QChar(2) + f;
  std::vector<QString> leituras;
  for (qsizetype i = 0; i < stream.size(); i += 64) leituras.push_back(stream.mid(i, 64));
  TBalanca b = parserDaEstacao(1);
  b.FCaracterInicioString = 2;
  std::int64_t lidos = 0;
  std::size_t i = 0;
  for (auto _ : state) {
    // The first call hands over the new read; the later ones pass an empty string to draw out
    // further frames until none comes back.
    for (QString f = b.geraStringLeitura(leituras[i]); !f.isEmpty(); f = b.geraStringLeitura(QString())) {
      b.processarString(f);
      ++lidos;
    }
    benchmark::DoNotOptimize(b.FPeso);
    if (++i == leituras.size()) i = 0;
  }
  // Reads yield differing numbers of frames, so the rate uses the frames counted, not the
  // iterations.
  state.SetItemsProcessed(lidos);
  state.SetLabel("frames");
}
BENCHMARK(BM_streamTcp);

}  // namespace

BENCHMARK_MAIN();
