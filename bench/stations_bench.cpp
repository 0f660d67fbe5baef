// Label stations at scale: N = 1, 4 and 16 stations, each a process of its
// own with its own connection and printer sink, recording boxes through the
// label thread as the box confirmation asks for them (the screen's number,
// then the job), against one PostgreSQL server; then `pgbench -b
// simple-update` with as many clients on the same server, for scale.
//
//   bench/stations.sh            (starts a private cluster, runs this, stops it)
//
// Per N: boxes and statements per second of all stations together, round
// trips per box, pgbench's transactions per second and statements per
// second (5 per transaction: BEGIN, UPDATE, SELECT, INSERT, END), and the
// stations' statements per second as a ratio of pgbench's. Each N runs in
// three rounds of two windows, in turns: the stations on an operator's login
// (the row checks) and on the ERP owner's; "boxes_per_s_dono" is the owner's
// rate and "operador_sobre_dono" the operators' over it. KOVAR_BENCH_SECONDS
// sets each measured window (default 10 s). Loopback only; every process is
// bounded in time and ended by the run.
#include <benchmark/benchmark.h>
#include <libpq-fe.h>

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>
#include <memory>
#include <vector>

#include "db/database.h"
#include "frame/datamodule_library.h"
#include "peripherals/u_geraetiquetatesteira.h"
#include "printersink.h"
#include "testsupport/boxstation.h"
#include "testsupport/testdb.h"
#include "ui/seam.h"

namespace {

const QString kUsuario = QStringLiteral("OPERESTACOES");
constexpr int kMaximoCaixas = 200000;  // per station and window, whatever the speed

int segundos() {
  return qEnvironmentVariableIsSet("KOVAR_BENCH_SECONDS") ? qEnvironmentVariableIntValue("KOVAR_BENCH_SECONDS") : 10;
}

// ---- one station (a child process) ----

// --estacao N --banco DB --porta PORT --usuario USER --inicio MS --fim MS; the
// password in KOVAR_PGPASSWORD. Prints "caixas statements roundtrips" of its
// window.
int estacao(const QStringList& args) {
  auto arg = [&](const char* nome) { return args.value(args.indexOf(QLatin1String(nome)) + 1); };
  const int n = arg("--estacao").toInt();
  const qint64 inicio = arg("--inicio").toLongLong();
  const qint64 fim = arg("--fim").toLongLong();
  const QString nome = boxstation::NomeEstacao(n);
  printersink::PrinterSink sink;
  QTemporaryDir pasta;
  QFile mapa(pasta.filePath(QStringLiteral("station-map.ini")));
  if (!mapa.open(QIODevice::WriteOnly)) return 2;
  mapa.write(("ZEBRA=" + sink.url() + "\n").toUtf8());
  mapa.close();
  qputenv("KOVAR_STATION_MAP", mapa.fileName().toLocal8Bit());
  qputenv("ClientName", nome.toLatin1());
  const db::ConnParams params{{"host", "127.0.0.1"},
                              {"port", arg("--porta")},
                              {"dbname", arg("--banco")},
                              {"user", arg("--usuario")},
                              {"password", qEnvironmentVariable("KOVAR_PGPASSWORD")},
                              {"application_name", nome}};
  // The session as a station's data module makes it, for the owner too.
  std::unique_ptr<db::Handle> handle = db::Handle::connect(params);
  TDataModule_Library::PreparaSessao(*handle);
  TDataModule_Library::PoeEmpresa(*handle, 1);
  DataModule_Library = new TDataModule_Library;
  DataModule_Library->Database1.setHandle(handle.get());
  ui::seam::Scope mensagens;  // a message would wait for an operator: kept, never shown

  auto caixa = [&](int i) {
    const QString numero = boxstation::SorteiaNumeroCaixa();
    auto job = TGeraEtiquetaTesteira::CriarEtq(
        boxstation::PedidoCaixa(nome, QStringLiteral("ZEBRA"), 8 + (i * 7919 % 25000) / 1000.0, numero), false);
    job->WaitFor();
    return sink.waitForJobs(i + 1, 30000);
  };
  int feitas = 0;
  if (!caixa(feitas++)) return 3;  // the first box outside the window: connection and session warm
  while (QDateTime::currentMSecsSinceEpoch() < inicio) QThread::msleep(1);
  handle->resetStats();
  int caixas = 0;
  db::Stats s;
  while (QDateTime::currentMSecsSinceEpoch() < fim && caixas < kMaximoCaixas) {
    if (!caixa(feitas++)) return 3;
    ++caixas;
    s = handle->stats();
  }
  std::printf("%d %llu %llu %d\n", caixas, (unsigned long long)s.statements, (unsigned long long)s.roundTrips,
              int(mensagens.shown().size()));
  std::fflush(stdout);
  DataModule_Library->Database1.close();
  delete DataModule_Library;
  DataModule_Library = nullptr;
  return 0;
}

// ---- the run ----

QString pgbin(const char* programa) {
  QString dir = qEnvironmentVariable("KOVAR_PGBIN");
  if (dir.isEmpty()) {
    QStringList versoes = QDir(QStringLiteral("/usr/lib/postgresql")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    std::sort(versoes.begin(), versoes.end(), [](const QString& a, const QString& b) { return a.toInt() < b.toInt(); });
    if (!versoes.isEmpty()) dir = QStringLiteral("/usr/lib/postgresql/") + versoes.last() + QStringLiteral("/bin");
  }
  return dir + QLatin1Char('/') + QLatin1String(programa);
}

QString lerArquivo(const QString& caminho) {
  QFile f(caminho);
  return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()).trimmed() : QString();
}

struct Servidor {
  testsupport::TestDatabase db;
  QString senhaAdmin = lerArquivo(qEnvironmentVariable("KOVAR_TEST_CLUSTER") + QStringLiteral("/superuser.pw"));
  QString senha = QStringLiteral("estacoes-%1").arg(QCoreApplication::applicationPid());
  QString bancoPgbench = QStringLiteral("kovar_pgbench_%1").arg(QCoreApplication::applicationPid());
  bool pgbenchPronto = false;

  Servidor() {
    boxstation::SemeiaPlanta(db, 16);
    db.createLoginRole(kUsuario, senha);
    // The stations write the boxes of the plant's company.
    db.exec(QStringLiteral("INSERT INTO kovar.usuario_empresa (usuario, codigo_empresa) VALUES ('") + kUsuario +
            QStringLiteral("', 1)"));
  }
  ~Servidor() { semBancoPgbench(); }

  void admin(const QString& sql) {
    db::ConnParams p = db.adminParams();
    for (auto& [k, v] : p)
      if (k == "dbname") v = QStringLiteral("postgres");
    PGconn* c = db::connectLibpq(p);
    PQclear(PQexec(c, sql.toUtf8().constData()));
    PQfinish(c);
  }
  void semBancoPgbench() { admin(QStringLiteral("DROP DATABASE IF EXISTS ") + bancoPgbench + QStringLiteral(" WITH (FORCE)")); }

  QProcess* pgbench(const QStringList& args) {
    auto* p = new QProcess;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("PGPASSWORD"), senhaAdmin);
    p->setProcessEnvironment(env);
    p->setProcessChannelMode(QProcess::MergedChannels);
    p->start(pgbin("pgbench"), QStringList{"-h", "127.0.0.1", "-p", db.port(), "-U", "kovar_admin"} + args);
    return p;
  }

  // tps of `pgbench -b simple-update` with c clients for the window; 0 on failure.
  double tpsPgbench(int clientes, QString* erro) {
    if (!pgbenchPronto) {
      semBancoPgbench();
      admin(QStringLiteral("CREATE DATABASE ") + bancoPgbench);
      std::unique_ptr<QProcess> init(pgbench({"-i", "-q", "-s", "4", bancoPgbench}));
      if (!init->waitForFinished(120000) || init->exitCode() != 0) {
        *erro = QString::fromUtf8(init->readAll());
        return 0;
      }
      pgbenchPronto = true;
    }
    std::unique_ptr<QProcess> run(pgbench({"-n", "-b", "simple-update", "-c", QString::number(clientes), "-j",
                                           QString::number(clientes), "-T", QString::number(segundos()),
                                           bancoPgbench}));
    if (!run->waitForFinished((segundos() + 60) * 1000)) {
      run->kill();
      run->waitForFinished();
    }
    const QString saida = QString::fromUtf8(run->readAll());
    const auto m = QRegularExpression(QStringLiteral("tps = ([0-9.]+) \\(without initial connection time\\)")).match(saida);
    if (!m.hasMatch()) *erro = saida;
    return m.hasMatch() ? m.captured(1).toDouble() : 0;
  }
};

Servidor& servidor() {
  static Servidor s;
  return s;
}

// Adds the boxes of n stations on the login in one window, with their
// statements, round trips and messages; false when a station failed.
struct Janela {
  double caixas = 0, comandos = 0, viagens = 0, mensagens = 0;
};
constexpr int kRodadas = 3;
bool janela(Servidor& srv, int n, const QString& usuario, const QString& senha, Janela* j) {
  const qint64 inicio = QDateTime::currentMSecsSinceEpoch() + 3000 + 200 * n;
  const qint64 fim = inicio + segundos() * 1000;
  std::vector<std::unique_ptr<QProcess>> estacoes;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("KOVAR_PGPASSWORD"), senha);
  for (int i = 1; i <= n; ++i) {
    auto p = std::make_unique<QProcess>();
    p->setProcessEnvironment(env);
    p->start(QCoreApplication::applicationFilePath(),
             {"--estacao", QString::number(i), "--banco", srv.db.name(), "--porta", srv.db.port(),
              "--usuario", usuario, "--inicio", QString::number(inicio), "--fim", QString::number(fim)});
    estacoes.push_back(std::move(p));
  }
  bool falhou = false;
  for (auto& p : estacoes) {
    if (!p->waitForFinished(int(fim - QDateTime::currentMSecsSinceEpoch()) + 60000)) {
      p->kill();
      p->waitForFinished();
    }
    const QStringList v = QString::fromUtf8(p->readAllStandardOutput()).trimmed().split(u' ');
    if (p->exitCode() != 0 || v.size() != 4) {
      falhou = true;
      continue;
    }
    j->caixas += v[0].toDouble();
    j->comandos += v[1].toDouble();
    j->viagens += v[2].toDouble();
    j->mensagens += v[3].toDouble();
  }
  return !falhou && j->caixas > 0;
}

void BM_Estacoes(benchmark::State& state) {
  const int n = int(state.range(0));
  Servidor& srv = servidor();
  for (auto _ : state) {
    // Three rounds, the first in each pair taking turns, so that neither
    // side always meets the warmer server or the longer tables.
    Janela op, dono;
    bool falhou = false;
    for (int r = 0; r < kRodadas && !falhou; ++r) {
      const bool operadorPrimeiro = r % 2 == 0;
      for (int lado = 0; lado < 2 && !falhou; ++lado)
        falhou = (lado == 0) == operadorPrimeiro
                     ? !janela(srv, n, kUsuario, srv.senha, &op)
                     : !janela(srv, n, QStringLiteral("kovar_admin"), srv.senhaAdmin, &dono);
    }
    if (falhou) {
      state.SkipWithError("a station failed");
      break;
    }
    const double janelaS = double(segundos()) * kRodadas;
    QString erro;
    const double tps = srv.tpsPgbench(n, &erro);
    if (tps == 0) {
      const std::string texto = ("pgbench failed: " + erro.left(300)).toStdString();
      state.SkipWithError(texto.c_str());
      break;
    }
    state.counters["stations"] = n;
    state.counters["boxes_per_s"] = op.caixas / janelaS;
    state.counters["stmts_per_s"] = op.comandos / janelaS;
    state.counters["stmts_per_box"] = op.comandos / op.caixas;
    state.counters["rt_per_box"] = op.viagens / op.caixas;
    state.counters["messages"] = op.mensagens + dono.mensagens;
    state.counters["boxes_per_s_dono"] = dono.caixas / janelaS;
    state.counters["rt_per_box_dono"] = dono.viagens / dono.caixas;
    state.counters["operador_sobre_dono"] = op.caixas / dono.caixas;
    state.counters["pgbench_tps"] = tps;
    state.counters["pgbench_stmts_per_s"] = tps * 5;
    state.counters["ratio_stmts"] = (op.comandos / janelaS) / (tps * 5);
  }
}
BENCHMARK(BM_Estacoes)->Arg(1)->Arg(4)->Arg(16)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  const QStringList args = app.arguments();
  if (args.contains(QStringLiteral("--estacao"))) return estacao(args);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
