// Shelf placement: one box per placement on 20 shelves of a product (one
// corridor, shelf numbers 1 to 20) holding 1,000, 5,000 or 50,000 slots, half
// of each shelf already taken, by 1 or 4 stations at once, each on a
// connection of its own; every round places 20 boxes and then frees them.
// The first station's screen queries its connection all along.
//
//   bash erp/cluster.sh start /tmp/kb && KOVAR_TEST_CLUSTER=/tmp/kb build/asan/bench/prateleira_bench
//
// Reports per run: placements per second (items_per_second), the mean time
// one station waits for a placement ("ms_colocacao"), and the longest the
// screen waited for one of its queries meanwhile ("tela_max_ms"). With
// "cheia" 0 the next order after the highest one taken is the rule that
// runs; with 1 the first shelf is full, so it is the lowest free order of
// each shelf number. Figures mean something in a Release build.
//
// BM_ColocarCaixaOperadorEDono places one box at a time over 50,000 slots,
// alternately on an operator's connection (the operators' role, its company's
// boxes, the row checks) and on the ERP owner's, and reports each one's mean
// time and their ratio ("operador_sobre_dono").
#include <benchmark/benchmark.h>

#include <QString>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

#include "db/database.h"
#include "peripherals/u_validacaoetiqueta.h"
#include "testsupport/testdb.h"

namespace {

constexpr int kPrateleiras = 20;
constexpr int kColocacoesPorRodada = 20;
constexpr int kPrimeiraCaixa = 1000000;
const QString kOperador = QStringLiteral("OPERPRATELEIRA");
const QString kSenhaOperador = QStringLiteral("prateleira-pw");

struct Estacao {
  std::unique_ptr<db::Handle> handle;
  std::unique_ptr<db::Database> banco;
};

struct Bancada {
  testsupport::TestDatabase db;
  int vagas = 0;
  int cheia = -1;
  std::vector<Estacao> estacoes;
  Estacao operador;

  Bancada() {
    for (int i = 0; i < 4; ++i) {
      Estacao e;
      e.handle = db.connectAdmin();
      e.handle->execute(
          QStringLiteral("SELECT set_config('search_path', '\"$user\", public, oracle', false)"));
      e.banco = std::make_unique<db::Database>(QStringLiteral("estacao"));
      e.banco->setHandle(e.handle.get());
      estacoes.push_back(std::move(e));
    }
    // The boxes are of the line of company 1, the operator's.
    db.exec(QStringLiteral(
                "INSERT INTO kovar_pcp.linha_producao (id_linha_producao, codigo_empresa) VALUES (1, 1);"
                "INSERT INTO kovar_pcp.prateleira (id_prateleira, sequencial_produto, corredor, "
                "numero_prateleira) "
                "  SELECT g, 100, 1, g FROM generate_series(1, %1) g;"
                "INSERT INTO kovar_pcp.lote_entrada (id_lote_entrada, numero_caixa, id_linha_producao) "
                "  SELECT %2 + g, 'B' || g, 1 FROM generate_series(1, %3) g;")
                .arg(kPrateleiras)
                .arg(kPrimeiraCaixa)
                .arg(4 * kColocacoesPorRodada));
    db.createLoginRole(kOperador, kSenhaOperador);
    db.exec(QStringLiteral("INSERT INTO kovar_fis.empresa (codigo_empresa, razao_social) VALUES (1, 'UM') "
                           "ON CONFLICT DO NOTHING;"
                           "INSERT INTO kovar.usuario_empresa (usuario, codigo_empresa) VALUES ('%1', 1)")
                .arg(kOperador));
    operador.handle = db.connect(kOperador, kSenhaOperador);
    operador.handle->execute(QStringLiteral("SET ROLE \"KOVAR_USER\""));
    operador.handle->execute(
        QStringLiteral("SELECT set_config('search_path', '\"$user\", public, oracle', false)"));
    operador.banco = std::make_unique<db::Database>(QStringLiteral("operador"));
    operador.banco->setHandle(operador.handle.get());
  }

  // The slots of the size, half of each shelf taken; the boxes of the runs free.
  void preparar(int total, int comCheia) {
    if (total != vagas || comCheia != cheia) {
      const int porPrateleira = total / kPrateleiras;
      db.exec(
          QStringLiteral(
              "DELETE FROM kovar_pcp.item_prateleira; DELETE FROM kovar_pcp.lote_entrada WHERE numero_caixa "
              "LIKE 'F%';"
              "INSERT INTO kovar_pcp.lote_entrada (id_lote_entrada, numero_caixa, id_linha_producao) "
              "  SELECT g, 'F' || g, 1 FROM generate_series(1, %1) g;"
              "INSERT INTO kovar_pcp.item_prateleira (id_item_prateleira, id_prateleira, ordem, "
              "id_lote_entrada) "
              "  SELECT g, (g - 1) / %2 + 1, (g - 1) % %2 + 1, CASE WHEN (g - 1) % %2 < %2 / 2 THEN g END "
              "    FROM generate_series(1, %3) g;"
              "UPDATE kovar_pcp.item_prateleira SET id_lote_entrada = id_item_prateleira "
              " WHERE %4 = 1 AND id_prateleira = 1;")
              .arg(total)
              .arg(porPrateleira)
              .arg(total)
              .arg(comCheia));
      // On its own: a statement list runs as one transaction, where VACUUM cannot.
      db.exec(QStringLiteral("VACUUM ANALYZE kovar_pcp.item_prateleira"));
      vagas = total;
      cheia = comCheia;
    }
    db.exec(QStringLiteral(
                "UPDATE kovar_pcp.item_prateleira SET id_lote_entrada = NULL WHERE id_lote_entrada > %1")
                .arg(kPrimeiraCaixa));
  }
};

Bancada& bancada() {
  static Bancada b;
  return b;
}

void BM_ColocarCaixaNaPrateleira(benchmark::State& state) {
  Bancada& b = bancada();
  const int vagas = int(state.range(0));
  const int nEstacoes = int(state.range(1));
  const int comCheia = int(state.range(2));
  double segundosEstacoes = 0, telaMaxMs = 0;
  std::int64_t colocacoes = 0, falhas = 0;
  for (auto _ : state) {
    state.PauseTiming();
    b.preparar(vagas, comCheia);
    state.ResumeTiming();
    std::atomic<int> proxima{0}, terminadas{0};
    std::atomic<std::int64_t> naoColocadas{0};
    std::vector<double> segundos(size_t(nEstacoes), 0);
    double telaMax = 0;
    std::vector<std::thread> ts;
    for (int s = 0; s < nEstacoes; ++s)
      ts.emplace_back([&, s] {
        for (;;) {
          const int i = proxima++;
          if (i >= kColocacoesPorRodada) break;
          const auto t0 = std::chrono::steady_clock::now();
          try {
            if (!ColocarCaixaNaPrateleira(*b.estacoes[size_t(s)].banco, "P", 100, QString(),
                                          rtl::Variant(double(kPrimeiraCaixa + 1 + i))))
              ++naoColocadas;
          } catch (...) {
            ++naoColocadas;
          }
          segundos[size_t(s)] += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        }
        ++terminadas;
      });
    std::thread tela([&] {
      db::Query q(*b.estacoes[0].banco);
      q.setSQL(QStringLiteral("SELECT count(*) N FROM kovar_ven.produto"));
      while (terminadas.load() < nEstacoes) {
        const auto t0 = std::chrono::steady_clock::now();
        try {
          q.Open();
          q.Close();
        } catch (...) {
        }
        telaMax = std::max(
            telaMax,
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
      }
    });
    for (auto& t : ts) t.join();
    tela.join();
    for (double x : segundos) segundosEstacoes += x;
    telaMaxMs = std::max(telaMaxMs, telaMax);
    colocacoes += kColocacoesPorRodada;
    falhas += naoColocadas.load();
  }
  state.SetItemsProcessed(colocacoes);
  state.counters["ms_colocacao"] =
      benchmark::Counter(1000.0 * segundosEstacoes / double(std::max<std::int64_t>(1, colocacoes)));
  state.counters["tela_max_ms"] = benchmark::Counter(telaMaxMs);
  state.counters["nao_colocadas"] = benchmark::Counter(double(falhas));
}
BENCHMARK(BM_ColocarCaixaNaPrateleira)
    ->ArgsProduct({{1000, 5000, 50000}, {1, 4}, {0, 1}})
    ->ArgNames({"vagas", "estacoes", "cheia"})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// One placement after another over 50,000 slots, taking turns: the
// operator's, then the owner's, each box freed before the next.
void BM_ColocarCaixaOperadorEDono(benchmark::State& state) {
  Bancada& b = bancada();
  double segundos[2] = {0, 0};
  std::int64_t colocacoes[2] = {0, 0}, falhas = 0;
  for (auto _ : state) {
    state.PauseTiming();
    b.preparar(50000, 0);
    state.ResumeTiming();
    for (int i = 0; i < kColocacoesPorRodada; ++i) {
      const int quem = i % 2;  // 0: the operator, 1: the owner
      db::Database& banco = quem == 0 ? *b.operador.banco : *b.estacoes[0].banco;
      const auto t0 = std::chrono::steady_clock::now();
      try {
        if (!ColocarCaixaNaPrateleira(banco, "P", 100, QString(),
                                      rtl::Variant(double(kPrimeiraCaixa + 1 + i))))
          ++falhas;
      } catch (...) {
        ++falhas;
      }
      segundos[quem] += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
      ++colocacoes[quem];
    }
  }
  const double operadorMs = 1000.0 * segundos[0] / double(std::max<std::int64_t>(1, colocacoes[0]));
  const double donoMs = 1000.0 * segundos[1] / double(std::max<std::int64_t>(1, colocacoes[1]));
  state.SetItemsProcessed(colocacoes[0] + colocacoes[1]);
  state.counters["operador_ms"] = benchmark::Counter(operadorMs);
  state.counters["dono_ms"] = benchmark::Counter(donoMs);
  state.counters["operador_sobre_dono"] = benchmark::Counter(donoMs > 0 ? operadorMs / donoMs : 0);
  state.counters["nao_colocadas"] = benchmark::Counter(double(falhas));
}
BENCHMARK(BM_ColocarCaixaOperadorEDono)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
