// The label screen's scale reading: our own time per frame on the screen,
// from a frame to the weight labels and the confirmation lamp, per model
// (each model's reading alone is in leitura_bench).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <memory>
#include <vector>

#include "frame/module_frame.h"
#include "labelling/u_impressaoetiquetas.h"
#include "models.h"
#include "qt_bench_main.h"

namespace {

enum class Modelo { Lider, Toledo, LibraTek, Digitron, Generica };

// The screen weighing a product, no confirmation: boxes of 8 to 33 kg, each
// a few moving frames, then stable ones, then the empty scale. There is no
// database here, so the product's details are closed: LIDER shows its
// frames and refuses them all.
struct Turno {
  std::unique_ptr<TF_ImpressaoEtiquetas> tela;
  std::vector<QString> quadros;
  explicit Turno(Modelo m) {
    frame::CreateSharedObjects();
    tela = std::make_unique<TF_ImpressaoEtiquetas>(nullptr);
    tela->FormCreate();
    TParametrizacaoPeriferico& p = tela->parametroPeriferico;
    p.CaracterInicio = 2;
    p.CaracterFim = m == Modelo::Generica ? 10 : 3;
    p.CaracterEstab = m == Modelo::Generica ? QStringLiteral("S") : QStringLiteral("E");
    p.CaracterOsc = QStringLiteral("I");
    p.NumeroDecimais = m == Modelo::Toledo ? 2 : 3;
    p.PosicoesInicioEstab = 2;
    p.PosicoesInicioPeso = 3;
    p.TamanhoString = 6;
    p.UtilizaEstabilizacaoBalanca = 1;
    p.TipoRotinaBalanca = m == Modelo::Generica ? QStringLiteral("G") : QStringLiteral("M");
    tela->ConfiguraBalanca();
    tela->parametrizado = true;
    tela->pesagemAtiva = true;
    tela->Nova_Pesagem = true;
    tela->validaPesoMinimoMaximo = true;
    tela->Label5->setText(QStringLiteral("PICANHA"));
    std::unique_ptr<scalesim::FrameFormatter> f;
    if (m == Modelo::Generica) {
      scalesim::GenericFormatter::Layout l;
      l.start = "\x02";
      l.unstableMark = "I";
      f = std::make_unique<scalesim::GenericFormatter>(l);
    } else {
      const char* nomes[] = {"LIDER", "TOLEDO", "LIBRATEK", "DIGITRON"};
      f = scalesim::formatterForModel(QString::fromLatin1(nomes[static_cast<int>(m)]));
    }
    for (int caixa = 0; quadros.size() < 4096; ++caixa) {
      const double alvo = (8000 + (caixa * 7919) % 25000) / 1000.0;
      for (int i = 0; i < 4; ++i)
        quadros.push_back(QString::fromLatin1(f->format({alvo + (i % 2 ? 0.3 : -0.3), false})));
      for (int i = 0; i < 6; ++i) quadros.push_back(QString::fromLatin1(f->format({alvo, true})));
      for (int i = 0; i < 3; ++i) quadros.push_back(QString::fromLatin1(f->format({0, true})));
    }
  }
  void le(Modelo m, const QString& q) {
    switch (m) {
      case Modelo::Lider:
        tela->LeituraLider(q);
        break;
      case Modelo::Toledo:
        tela->LeituraToledo(q);
        break;
      case Modelo::LibraTek:
        tela->LeituraLibraTek(q);
        break;
      case Modelo::Digitron:
        tela->LeituraDigitron(q);
        break;
      case Modelo::Generica:
        tela->LeituraGenerica(q);
        break;
    }
  }
};

void BM_TelaPorQuadro(benchmark::State& state) {
  const auto m = static_cast<Modelo>(state.range(0));
  Turno t(m);
  std::size_t i = 0;
  int armadas = 0;
  for (auto _ : state) {
    const bool antes = t.tela->BitBtn3->isEnabled();
    t.le(m, t.quadros[i]);
    armadas += !antes && t.tela->BitBtn3->isEnabled();
    if (++i == t.quadros.size()) i = 0;
  }
  const char* nomes[] = {"LIDER", "TOLEDO", "LIBRATEK", "DIGITRON", "generic"};
  state.SetItemsProcessed(state.iterations());
  state.counters["armed"] = armadas;
  state.SetLabel(std::string(nomes[static_cast<int>(m)]) + " frames on the screen");
}
BENCHMARK(BM_TelaPorQuadro)->DenseRange(0, 4)->ArgName("modelo");

}  // namespace

int main(int argc, char** argv) { return ExecutaBenchmarksQt(argc, argv); }
