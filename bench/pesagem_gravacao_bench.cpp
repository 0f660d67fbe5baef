// The quartering screen's record of a confirmed piece: from the record
// stage to the stock label's bytes at the printer sink (loopback TCP), per
// piece, with the database round trips it took.
//
//   bash erp/cluster.sh start /tmp/kb && KOVAR_TEST_CLUSTER=/tmp/kb
//   build/default/bench/pesagem_gravacao_bench
//
// Counters: "rt" round trips per piece (screen and label job), "rt_gravacao"
// those of the screen alone (the box number, the server time, the block and
// its commit, the label's parameters and layout check), "stmts" statements
// per piece. The record runs as the confirmation runs it, in the piece's
// read scope with its look-ups read ahead (read_scope 1; 0: each read
// alone, as before the scope). added_rtt_ms: the round trip added by a
// delay proxy between the station and the server (0: none).
// Figures mean something in a Release build without sanitizers.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <memory>

#include "../weighing/tests/pesagemdetalhe_semente.h"
#include "db/database.h"
#include "frame/datamodule_library.h"
#include "frame/module_frame.h"
#include "peripherals/u_geraetiquetatesteira.h"
#include "printersink.h"
#include "qt_bench_main.h"
#include "testsupport/tcpproxy.h"
#include "testsupport/testdb.h"
#include "ui/application.h"
#include "ui/seam.h"
#include "weighing/u_pesagemdetalhe.h"
#include "weighing/u_quarteio.h"

namespace {

struct Bancada {
  testsupport::TestDatabase db;
  std::unique_ptr<testsupport::TcpProxy> proxy;
  std::unique_ptr<db::Handle> handle;
  QTemporaryDir dir;
  printersink::PrinterSink sink;
  TF_QuarteioDetalhe* tela = nullptr;

  Bancada() {
    // The screens' test rows, the stock label reading its box.
    db.exec(pesagemteste::kSqlTelas);
    db.exec(pesagemteste::kSqlEtiquetaEstoque);
    db.exec(QStringLiteral(R"SQL(
INSERT INTO kovar_ven.produto (sequencial_produto, codigo_produto, descricao, forma_movimentacao)
VALUES (910, 5001, 'TRASEIRO ESTOQUE', 'N');
)SQL"));
    // The password the other programs of the cluster log in with.
    db.createLoginRole(QStringLiteral("OPER1"), QStringLiteral("senha1"));
    // Through the proxy, with no delay until a run asks for one.
    proxy = std::make_unique<testsupport::TcpProxy>(db.port().toInt());
    db::ConnParams p = db.params(QStringLiteral("OPER1"), QStringLiteral("senha1"));
    for (auto& [k, v] : p)
      if (k == u"port") v = QString::number(proxy->port());
    handle = db::Handle::connect(p);
    qputenv("ClientName", "ESTACAO01");
    qputenv("KOVAR_STATION_DIR", dir.path().toLocal8Bit());
    const QString mapa = dir.filePath(QStringLiteral("station-map.ini"));
    QFile f(mapa);
    if (f.open(QIODevice::WriteOnly))
      f.write((QStringLiteral("ZEBRA=") + sink.url() + QStringLiteral("\n")).toUtf8());
    f.close();
    qputenv("KOVAR_STATION_MAP", mapa.toLocal8Bit());
    frame::CreateSharedObjects();
    DataModule_Library->Database1.setHandle(handle.get());
    handle->execute(QStringLiteral("CALL pkg_kovar.set_empresa(1)"));

    // The screen as its entry screen opens it, with the weighing open.
    ui::seam::Scope scope;
    ui::Application::instance().CreateForm(F_Quarteio);
    F_Quarteio->show();
    F_Quarteio->cmbLinha->setKeyValue(10);
    F_Quarteio->B_LocalizaClick(F_Quarteio->B_Localiza);
    F_Quarteio->id_tabela_pcp = 100;
    F_Quarteio->ativa = true;
    tela = new TF_QuarteioDetalhe(F_Quarteio);
    F_QuarteioDetalhe = tela;
    tela->FormCreate();
    tela->show();
    QApplication::processEvents();
    tela->btnAbrirPesagemClick(tela->btnAbrirPesagem);
    tela->PortaImpressora()->setEditText(QStringLiteral("ZEBRA"));
    tela->Q_Produto->setSQL(QStringLiteral("SELECT 'N' FORMA_MOVIMENTACAO FROM dual"));
    tela->Q_Produto->Open();
  }
  ~Bancada() {
    TGeraEtiquetaTesteira::AguardarTodos();
    delete tela;
    F_QuarteioDetalhe = nullptr;
    delete F_Quarteio;
    DataModule_Library->Database1.close();
  }

  // A piece that passed every check.
  void peca() {
    tela->ProcessoEtiqueta = true;
    tela->seq_produto = 910;
    tela->U.PesoLido = 61.234;
    tela->valor_tara = 1.5;
    tela->tipo_movimento_entrada = 51;
    tela->especie_movimento = QStringLiteral("QRT");
    tela->id_layout = 1;
    tela->codigo_almox = 1;
    tela->id_endereco_almox = 5;
    tela->U.TipoPeca = 1;
    tela->U.Banda = 1;
    tela->U.IdRegistroAbate = 0;
    tela->CodBarra = QStringLiteral("R000000000000111");
  }
};

// Goes before the application does: its screens are widgets.
std::unique_ptr<Bancada> g_bancada;

Bancada& bancada() {
  if (!g_bancada) g_bancada = std::make_unique<Bancada>();
  return *g_bancada;
}

void BM_GravacaoAteEtiquetaNoSink(benchmark::State& state) {
  Bancada& b = bancada();
  b.proxy->setDelay(int(state.range(0)));
  std::uint64_t rtGravacao = 0;
  b.handle->resetStats();
  for (auto _ : state) {
    b.sink.clear();
    b.peca();
    const std::uint64_t antes = b.handle->stats().roundTrips;
    if (state.range(1) == 1) {
      db::ReadScope leituras(DataModule_Library->Database1);
      b.tela->LeituraDaPeca(leituras);
      if (!b.tela->GravaPesagem()) state.SkipWithError("the piece was refused");
    } else if (!b.tela->GravaPesagem()) {
      state.SkipWithError("the piece was refused");
    }
    rtGravacao += b.handle->stats().roundTrips - antes;
    TGeraEtiquetaTesteira::AguardarTodos();
    if (!b.sink.waitForJobs(1, 30000)) state.SkipWithError("no label at the sink");
  }
  const double pecas = double(state.iterations());
  state.SetItemsProcessed(state.iterations());
  state.counters["rt"] = benchmark::Counter(double(b.handle->stats().roundTrips) / pecas);
  state.counters["rt_gravacao"] = benchmark::Counter(double(rtGravacao) / pecas);
  state.counters["stmts"] = benchmark::Counter(double(b.handle->stats().statements) / pecas);
  b.proxy->setDelay(0);
}
BENCHMARK(BM_GravacaoAteEtiquetaNoSink)
    ->ArgNames({"added_rtt_ms", "read_scope"})
    ->ArgsProduct({{0, 1, 10}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  return ExecutaBenchmarksQt(argc, argv, {}, [] { g_bancada.reset(); });
}
