// The plant through a shift: one database on a cluster of the shift's own,
// the stations in processes of their own as real stations are (a
// quartering and a hook-rack station, label stations), each with its own
// simulators and printer sink, each driven through its screens by its
// script (testsupport/shift). Half-way through, with every station between
// two pieces, the database is restarted (pg_ctl restart -m fast); the
// stations go on without being restarted. At the end the database and the
// sinks are checked: no box number twice, no shelf slot twice, every box of
// the shift has its label at a sink or was undone with its reason, every
// reversal left consistent rows, every station ended clean (no sanitizer
// report). KOVAR_SHIFT_FULL=1 (./run shift --full) runs the long shift;
// KOVAR_SHIFT_KEEP=<folder> keeps its folder (sinks, logs, reports).
#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <memory>
#include <set>

#include "testsupport/plant.h"
#include "testsupport/privatecluster.h"
#include "testsupport/testdb.h"

namespace {

using testsupport::Plant;

struct Role {
  const char* station;
  const char* test;  // the script: Shift.<test>
  int pieces;
  int fullPieces;
  int first;  // the first slaughter record of its pieces
};

// The quartering station takes the hind- and forequarters, the hook-rack
// station the P.A. pieces of the same carcasses.
const Role kRoles[] = {
    {"QUARTEIO01", "Quarteio", 6, 40, 1},
    {"GANCHEIRA01", "Gancheira", 6, 24, 1},
    {"ETIQUETA01", "Etiqueta", 4, 30, 0},
    {"ETIQUETA02", "Etiqueta", 4, 30, 0},
};

bool full() { return qEnvironmentVariable("KOVAR_SHIFT_FULL") == QStringLiteral("1"); }

QString readAll(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// Lines "key value" of a station's report.
std::multimap<QString, QString> report(const QString& dir, const QString& station) {
  std::multimap<QString, QString> r;
  for (const QString& line : readAll(dir + u'/' + station + QStringLiteral(".report")).split(u'\n', Qt::SkipEmptyParts)) {
    const qsizetype sp = line.indexOf(u' ');
    r.emplace(line.left(sp), sp < 0 ? QString() : line.mid(sp + 1));
  }
  return r;
}

QString one(const std::multimap<QString, QString>& r, const char* key) {
  const auto it = r.find(QString::fromLatin1(key));
  return it == r.end() ? QString() : it->second;
}

class Shift : public ::testing::Test {
 protected:
  void SetUp() override {
    const QString keep = qEnvironmentVariable("KOVAR_SHIFT_KEEP");
    if (!keep.isEmpty()) {
      QDir(keep).removeRecursively();
      ASSERT_TRUE(QDir().mkpath(keep));
      dir_ = keep;
    } else {
      ASSERT_TRUE(tmp_.isValid());
      dir_ = tmp_.path();
    }
    cluster_ = std::make_unique<testsupport::PrivateCluster>();
    db_ = std::make_unique<testsupport::TestDatabase>(cluster_->dir());
    Plant::prepare(*db_);
    int records = 0;
    for (const Role& r : kRoles) records = std::max(records, r.first + (full() ? r.fullPieces : r.pieces) / 2);
    // The shift's own rows: the shift supervisor reverses, within the
    // plant's time; carcasses enough for the shift's pieces.
    db_->exec(QStringLiteral(R"SQL(
INSERT INTO kovar_pcp.parametro_usuario_estorno (codigo_empresa, usuario, tipo_permissao_estorno, forma_leitura)
VALUES (1, 'OPER1', 'T', 'M') ON CONFLICT DO NOTHING;
UPDATE kovar_rh.funcionario SET permite_impressao_2_via = 1 WHERE username = 'OPER1';
UPDATE kovar_pcp.parametros SET limite_tempo_estorno_etiqueta = 600, quantidade_segunda_via = 3
 WHERE codigo_empresa = 1;
INSERT INTO kovar_pec.carcaca_pesagem (id_carcaca_pesagem, peso1, peso2)
SELECT n, 130 + n % 9, 129 + n % 7 FROM generate_series(6, %1) n ON CONFLICT DO NOTHING;
INSERT INTO kovar_pec.registro_abate (id_registro_abate, data_abate, codigo_empresa, id_especie, sexo,
                                      sequencia_abate, id_lote_abate, id_carcaca_pesagem, id_linha_abate)
SELECT n, date_trunc('day', LOCALTIMESTAMP(0)) + interval '6 hours' + n * interval '1 minute', 1, 1, 'M', n, 1, n, 1
  FROM generate_series(6, %1) n ON CONFLICT DO NOTHING;
-- The orders are big enough for the long shift.
UPDATE kovar_pcp.item_tabela_pcp SET quantidade_produzir = 100000 WHERE id_tabela_pcp IN (2, 3, 4);
-- The label stations keep track of their stops, with the plant's reasons.
UPDATE kovar_pcp.parametros SET utiliza_controle_paradas = 1, tempo_ocioso_ctrl_paradas = 600 WHERE codigo_empresa = 1;
-- The picanha boxes go on pallets of three boxes, one pallet per station at
-- a time, each closed with its pallet label.
INSERT INTO kovar_ven.layout_exp (id_layout_exp, descricao, ativo, novo_layout, sql, layout_etiqueta,
                                  layout_etiqueta_300dpi)
VALUES (42, 'ETIQUETA PALLET', 1, 1,
        'SELECT p.id_pallet PALLET, count(l.id_lote_entrada) CAIXAS FROM kovar_pcp.pallet p '
        'LEFT JOIN kovar_pcp.lote_entrada l ON l.id_pallet = p.id_pallet WHERE p.id_pallet = :ID_PALLET '
        'GROUP BY p.id_pallet',
        '^XA^FDPALLET <<PALLET>>^FS^FDCaixas: <<CAIXAS>>^FS^XZ', '^XA^FDPALLET <<PALLET>>^FS^FDCaixas: <<CAIXAS>>^FS^XZ');
UPDATE kovar_pcp.item_tabela_pcp SET imprime_etiqueta_pallet = 1, id_layout_etiqueta_pallet = 42,
       quantidade_produzida_pallet = 3, unidade_produzida_pallet = 'C', pallet_distinto = 1
 WHERE id_item_tabela_pcp = 5;
-- A second label station, set up as the first.
CREATE TEMP TABLE estacao AS SELECT * FROM kovar_pcp.parametro_balanca WHERE estacao = 'ETIQUETA01';
UPDATE estacao SET id_parametro_balanca = 90, estacao = 'ETIQUETA02';
INSERT INTO kovar_pcp.parametro_balanca SELECT * FROM estacao;
CREATE TEMP TABLE itens AS SELECT * FROM kovar_pcp.parametro_balanca_item WHERE id_parametro_balanca = 1;
UPDATE itens SET id_parametro_balanca_item = id_parametro_balanca_item + 90, id_parametro_balanca = 90;
INSERT INTO kovar_pcp.parametro_balanca_item SELECT * FROM itens;
)SQL")
                  .arg(std::max(records + 1, 6)));
    baseline_ = value(QStringLiteral("SELECT coalesce(max(id_lote_entrada), 0) FROM kovar_pcp.lote_entrada"));
    quarteioBaseline_ = value(QStringLiteral("SELECT coalesce(max(id_quarteio), 0) FROM kovar_pcp.quarteio"));
  }

  QString value(const QString& sql) const { return db_->value(sql); }
  QStringList column(const QString& sql) const { return db_->column(sql); }

  std::unique_ptr<QProcess> start(const Role& r) {
    auto p = std::make_unique<QProcess>();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("KOVAR_SHIFT_DIR"), dir_);
    env.insert(QStringLiteral("KOVAR_SHIFT_CLUSTER"), cluster_->dir());
    env.insert(QStringLiteral("KOVAR_SHIFT_DB"), db_->name());
    env.insert(QStringLiteral("KOVAR_SHIFT_STATION"), QString::fromLatin1(r.station));
    env.insert(QStringLiteral("KOVAR_SHIFT_PIECES"), QString::number(full() ? r.fullPieces : r.pieces));
    env.insert(QStringLiteral("KOVAR_SHIFT_FIRST"), QString::number(r.first));
    p->setProcessEnvironment(env);
    p->setProcessChannelMode(QProcess::MergedChannels);
    p->setStandardOutputFile(dir_ + u'/' + QString::fromLatin1(r.station) + QStringLiteral(".log"));
    p->start(QStringLiteral(KOVAR_SHIFT_STATION_PATH),
             {QStringLiteral("--gtest_filter=Shift.") + QString::fromLatin1(r.test)});
    return p;
  }

  QTemporaryDir tmp_;
  QString dir_;
  std::unique_ptr<testsupport::PrivateCluster> cluster_;
  std::unique_ptr<testsupport::TestDatabase> db_;
  QString baseline_;
  QString quarteioBaseline_;
};

TEST_F(Shift, TheStationsGoThroughTheShiftAndTheRestartedDatabase) {
  std::vector<std::unique_ptr<QProcess>> stations;
  for (const Role& r : kRoles) {
    stations.push_back(start(r));
    ASSERT_TRUE(stations.back()->waitForStarted(30000)) << r.station;
  }
  // A station that ended (a failed script) waits for nothing.
  const auto running = [&](size_t i) {
    QProcess& p = *stations[i];
    return p.state() != QProcess::NotRunning && !p.waitForFinished(0);
  };

  // Every station that still runs waits between two pieces: the database
  // goes down and comes back under them.
  QElapsedTimer waited;
  waited.start();
  for (;;) {
    bool all = true;
    for (size_t i = 0; i < stations.size(); ++i)
      if (running(i) && !QFile::exists(dir_ + u'/' + QString::fromLatin1(kRoles[i].station) + QStringLiteral(".restart.at")))
        all = false;
    if (all) break;
    ASSERT_LT(waited.elapsed(), 300000) << "the stations never all reached the restart";
    QThread::msleep(100);
  }
  cluster_->restart();
  QFile go(dir_ + QStringLiteral("/restart.go"));
  ASSERT_TRUE(go.open(QIODevice::WriteOnly));
  go.close();

  // One bound for the whole shift, inside the test's own time limit: a
  // station that hangs is ended, so the cluster is still stopped after it.
  const qint64 bound = full() ? 1500000 : 600000;
  for (size_t i = 0; i < stations.size(); ++i) {
    QProcess& p = *stations[i];
    const QString station = QString::fromLatin1(kRoles[i].station);
    if (!p.waitForFinished(int(std::max<qint64>(1000, bound - waited.elapsed())))) {
      p.kill();
      p.waitForFinished(10000);
      ADD_FAILURE() << station.toStdString() << " did not end; its log: " << dir_.toStdString() << '/'
                    << station.toStdString() << ".log";
    }
    const QString log = readAll(dir_ + u'/' + station + QStringLiteral(".log"));
    EXPECT_EQ(p.exitStatus(), QProcess::NormalExit) << station.toStdString() << '\n' << log.toStdString();
    EXPECT_EQ(p.exitCode(), 0) << station.toStdString() << '\n' << log.toStdString();
    EXPECT_FALSE(log.contains(QStringLiteral("Sanitizer")) || log.contains(QStringLiteral("runtime error:")))
        << station.toStdString() << '\n'
        << log.toStdString();
  }

  // The sinks: every job of every station.
  QByteArray printed;
  for (const Role& r : kRoles) {
    const QDir labels(dir_ + u'/' + QString::fromLatin1(r.station) + QStringLiteral("-labels"));
    for (const QString& job : labels.entryList({QStringLiteral("job-*.prn")}, QDir::Files, QDir::Name)) {
      QFile f(labels.filePath(job));
      if (f.open(QIODevice::ReadOnly)) printed += f.readAll() + '\n';
    }
  }

  EXPECT_EQ(column(QStringLiteral("SELECT numero_caixa FROM kovar_pcp.lote_entrada WHERE numero_caixa IS NOT NULL "
                                  "GROUP BY numero_caixa HAVING count(*) > 1")),
            QStringList())
      << "box numbers given twice";
  EXPECT_EQ(column(QStringLiteral("SELECT id_prateleira || '/' || ordem FROM kovar_pcp.item_prateleira "
                                  "GROUP BY id_prateleira, ordem HAVING count(*) > 1")),
            QStringList())
      << "shelf slots taken twice";
  // A box of the shift: its label at a sink. An undone one: gone, with its reason.
  const QStringList boxes = column(QStringLiteral("SELECT numero_caixa FROM kovar_pcp.lote_entrada "
                                                  "WHERE id_lote_entrada > %1 ORDER BY id_lote_entrada")
                                       .arg(baseline_));
  EXPECT_FALSE(boxes.isEmpty());
  for (const QString& box : boxes)
    EXPECT_TRUE(printed.contains("^FD" + box.toLatin1() + "^FS")) << "box " << box.toStdString() << " has no label";
  EXPECT_EQ(column(QStringLiteral("SELECT n.numero_caixa FROM kovar_pcp.lote_entrada_nao_impresso n "
                                  "WHERE coalesce(n.motivo, '') = '' OR EXISTS (SELECT 1 FROM kovar_pcp.lote_entrada l "
                                  "WHERE l.id_lote_entrada = n.id_lote_entrada)")),
            QStringList())
      << "boxes undone without their reason, or still there";
  // A reversed weighing has its date and user, and its box stays labelled.
  EXPECT_EQ(column(QStringLiteral("SELECT id_quarteio FROM kovar_pcp.quarteio WHERE id_quarteio > %1 "
                                  "AND (data_estorno IS NULL) <> (usuario_estorno IS NULL)")
                       .arg(quarteioBaseline_)),
            QStringList())
      << "reversals half written";
  // The label stations' pallets: none over its three boxes, every closed one
  // with its label.
  EXPECT_EQ(column(QStringLiteral("SELECT p.id_pallet FROM kovar_pcp.pallet p JOIN kovar_pcp.lote_entrada l "
                                  "ON l.id_pallet = p.id_pallet WHERE p.origem = 'P' AND l.estorno = 0 "
                                  "GROUP BY p.id_pallet HAVING count(*) > 3")),
            QStringList())
      << "pallets over their boxes";
  const QStringList closed = column(
      QStringLiteral("SELECT id_pallet FROM kovar_pcp.pallet WHERE origem = 'P' AND situacao = 'C' ORDER BY 1"));
  for (const QString& pallet : closed)
    EXPECT_TRUE(printed.contains("^FDPALLET " + pallet.toLatin1() + "^FS")) << "pallet " << pallet.toStdString()
                                                                          << " closed without its label";
  std::printf("label stations' pallets closed: %lld\n", static_cast<long long>(closed.size()));
  // A stop: ended, with its reason.
  EXPECT_EQ(column(QStringLiteral("SELECT estacao_trabalho FROM kovar_pcp.controle_parada_producao "
                                  "WHERE data_hora_final IS NULL OR id_categoria_parada_motivo IS NULL")),
            QStringList())
      << "stops left open or without their reason";
  EXPECT_EQ(value(QStringLiteral("SELECT count(*) FROM kovar_pcp.controle_parada_producao")),
            QString::number(std::size(kRoles) - 2))
      << "one stop per label station";
  // A reversed box: its reason and the stock ledger's exit; a second copy:
  // its row and the box marked.
  EXPECT_EQ(column(QStringLiteral("SELECT l.numero_caixa FROM kovar_pcp.lote_entrada l WHERE l.id_lote_entrada > %1 "
                                  "AND l.estorno = 1 AND (l.id_motivo_estorno IS NULL OR NOT EXISTS (SELECT 1 FROM "
                                  "kovar_pcp.conta_corrente_lote c WHERE c.id_lote_entrada = l.id_lote_entrada AND "
                                  "c.estorno = 1 AND c.tipo_lancamento = 'S'))")
                       .arg(baseline_)),
            QStringList())
      << "boxes reversed without their reason or their ledger exit";
  EXPECT_EQ(column(QStringLiteral("SELECT s.id_lote_entrada FROM kovar_pcp.segunda_via s LEFT JOIN "
                                  "kovar_pcp.lote_entrada l ON l.id_lote_entrada = s.id_lote_entrada "
                                  "WHERE coalesce(l.segunda_via, 0) <> 1")),
            QStringList())
      << "second copies of boxes not marked";

  // Each station's weighings are all there; what each did, and its worst stall.
  std::printf("\nshift %s: boxes %lld (undone with their reason %s, reversed %s), sink jobs in total %lld, "
              "the database restarted once\n",
              full() ? "full" : "short", static_cast<long long>(boxes.size()),
              qPrintable(value(QStringLiteral("SELECT count(*) FROM kovar_pcp.lote_entrada_nao_impresso"))),
              qPrintable(value(QStringLiteral("SELECT count(*) FROM kovar_pcp.lote_entrada WHERE estorno = 1"))),
              static_cast<long long>(printed.count("^XA")));
  for (const Role& r : kRoles) {
    const QString station = QString::fromLatin1(r.station);
    const auto rep = report(dir_, station);
    const QString pieces = one(rep, "pieces");
    const QString reversals = one(rep, "reversals");
    EXPECT_EQ(value(QStringLiteral("SELECT count(*) FROM kovar_pcp.quarteio WHERE id_quarteio > %1 AND "
                                   "nome_terminal = '%2'")
                        .arg(quarteioBaseline_, station)),
              pieces.isEmpty() ? QStringLiteral("0") : pieces)
        << station.toStdString() << ": its weighed pieces, each once";
    std::printf("  %-12s pieces %s, boxes %s, reversals %s, second copies %s, racks %s, stops %s, sink jobs %s\n"
                "               worst stall (ms): shift %s (%s), the piece after the restart %s, opening %s\n",
                r.station, qPrintable(pieces), qPrintable(one(rep, "boxes")), qPrintable(reversals),
                qPrintable(one(rep, "second_copies")), qPrintable(one(rep, "racks")), qPrintable(one(rep, "stops")),
                qPrintable(one(rep, "labels")),
                qPrintable(one(rep, "stall_shift_ms")), qPrintable(one(rep, "stall_shift_at")),
                qPrintable(one(rep, "stall_restart_ms")),
                qPrintable(one(rep, "stall_open_ms")));
    for (auto [it, end] = rep.equal_range(QStringLiteral("fault")); it != end; ++it)
      std::printf("      fault: %s\n", qPrintable(it->second.left(300)));
    for (auto [it, end] = rep.equal_range(QStringLiteral("dialog")); it != end; ++it)
      std::printf("      shown: %s\n", qPrintable(it->second.left(160)));
  }
  std::fflush(stdout);
}

}  // namespace
