// The quartering screen's record of a confirmed piece: from the record
// stage to the stock label's bytes at the printer sink (loopback TCP), per
// piece, with the database round trips it took.
//
//   bash erp/cluster.sh start /tmp/kb && KOVAR_TEST_CLUSTER=/tmp/kb
//   build/default/bench/pesagem_gravacao_bench
//
// Counters: "rt" round trips per piece (screen and label job), "rt_gravacao"
// those of the screen alone (the box number, the server time, the block and
// its commit, the label's parameters and layout check). Figures mean
// something in a Release build without sanitizers.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>

#include "db/database.h"
#include "frame/datamodule_library.h"
#include "frame/module_frame.h"
#include "peripherals/u_geraetiquetatesteira.h"
#include "printersink.h"
#include "testsupport/testdb.h"
#include "ui/application.h"
#include "ui/seam.h"
#include "weighing/u_pesagemdetalhe.h"
#include "weighing/u_quarteio.h"

namespace {

struct Bancada {
  testsupport::TestDatabase db;
  std::unique_ptr<db::Handle> handle;
  QTemporaryDir dir;
  printersink::PrinterSink sink;
  TF_QuarteioDetalhe* tela = nullptr;

  Bancada() {
    db.exec(QStringLiteral(R"SQL(
INSERT INTO kovar.config_kovar (id_config_kovar, versao_controle_estoque) VALUES (1, 2);
INSERT INTO kovar_fis.empresa (codigo_empresa, razao_social, sif) VALUES (1, 'EMPRESA 1', '4321');
INSERT INTO kovar.usuario_empresa (usuario, codigo_empresa) VALUES ('OPERB', 1);
INSERT INTO kovar_mat.almoxarifado (codigo_almoxarifado, descricao, codigo_empresa) VALUES (1, 'ALMOX 1', 1);
INSERT INTO kovar_mat.camara (id_camara, codigo_camara, descricao, numero_camara, tipo_camara)
VALUES (1, 1, 'PRODUCAO', 1, 'P');
INSERT INTO kovar_mat.endereco_almoxarifado (id_endereco_almoxarifado, descricao, codigo_almoxarifado, id_camara,
                                             ativo, busca)
VALUES (5, 'PISO PRODUCAO', 1, 1, 1, 'A');
INSERT INTO kovar_pcp.linha_producao (id_linha_producao, descricao, codigo_empresa, codigo_fabrica, tipo_processo,
                                      ativa, codigo_almoxarifado_producao, id_endereco_almoxarifado)
VALUES (10, 'A TENDAL', 1, '01', 'T', 1, 1, 5);
INSERT INTO kovar_pcp.usuario_linha_producao (id_linha_producao, usuario) VALUES (10, 'OPERB');
INSERT INTO kovar_pcp.parametro_balanca (id_parametro_balanca, codigo_empresa, estacao, balanca, tipo_leitor,
                                         terminal_sem_porta_serial, resolucao_impressora_zebra)
VALUES (1, 1, 'ESTBENCH', 'GENERICA', 'L', 1, '1');
INSERT INTO kovar_ven.layout_exp (id_layout_exp, descricao, ativo, id_idioma, novo_layout, sql, layout_etiqueta)
VALUES (1, 'QUARTEIO', 1, 3, 1,
        'SELECT numero_caixa CAIXA, to_char(peso, ''FM990.000'') PESO FROM kovar_pcp.lote_entrada '
        'WHERE id_lote_entrada = :ID_LOTE_ENTRADA',
        '^XA^FO50,50^A0N,40,40^FD<<CAIXA>>^FS^FO50,100^A0N,40,40^FD<<PESO>> kg^FS^XZ');
INSERT INTO kovar_mat.tipo_movimentacao (codigo_tipo_movimentacao, descricao, especie_relacionada)
VALUES (51, 'ENTRADA QUARTEIO', 'QRT'), (52, 'SAIDA QUARTEIO', NULL);
INSERT INTO kovar_pcp.parametros (id_parametros, codigo_empresa, layout_quarteio, tipo_mov_quarteio_entrada,
                                  tipo_mov_quarteio_saida, imprime_etiq_estoque_quartos)
VALUES (1, 1, 1, 51, 52, 1);
INSERT INTO kovar_pcp.parametro_numero_etiqueta (codigo_empresa, imprime_empresa) VALUES (1, 1);
INSERT INTO kovar_ven.produto (sequencial_produto, codigo_produto, descricao, forma_movimentacao)
VALUES (910, 5001, 'TRASEIRO ESTOQUE', 'N');
)SQL"));
    db.createLoginRole(QStringLiteral("OPERB"), QStringLiteral("senhab"));
    handle = db.connect(QStringLiteral("OPERB"), QStringLiteral("senhab"));
    qputenv("ClientName", "ESTBENCH");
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

Bancada& bancada() {
  static Bancada b;
  return b;
}

void BM_GravacaoAteEtiquetaNoSink(benchmark::State& state) {
  Bancada& b = bancada();
  std::uint64_t rtGravacao = 0;
  b.handle->resetStats();
  for (auto _ : state) {
    b.sink.clear();
    b.peca();
    const std::uint64_t antes = b.handle->stats().roundTrips;
    if (!b.tela->GravaPesagem()) state.SkipWithError("the piece was refused");
    rtGravacao += b.handle->stats().roundTrips - antes;
    TGeraEtiquetaTesteira::AguardarTodos();
    if (!b.sink.waitForJobs(1, 30000)) state.SkipWithError("no label at the sink");
  }
  const double pecas = double(state.iterations());
  state.SetItemsProcessed(state.iterations());
  state.counters["rt"] = benchmark::Counter(double(b.handle->stats().roundTrips) / pecas);
  state.counters["rt_gravacao"] = benchmark::Counter(double(rtGravacao) / pecas);
  state.counters["stmts"] = benchmark::Counter(double(b.handle->stats().statements) / pecas);
}
BENCHMARK(BM_GravacaoAteEtiquetaNoSink)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
