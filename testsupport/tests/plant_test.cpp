// End to end on the demo plant: the host's side loads each module into this
// process, hands it the connection and opens every screen export with every
// simulator of the plant mapped; and the harness's own hands (dialogs,
// keys, scans, the plant's data) do what the screens' tests rely on.
#include "testsupport/plant.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>
#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTcpSocket>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

#include <cstdio>

#include "host/host.h"
#include "readersim.h"
#include "ui/stallmeter.h"
#include "ui/testclock.h"

namespace {

using testsupport::Plant;

// What a pseudo-terminal delivers within the time, until it holds `until`.
QByteArray readDevice(const QString& path, const QByteArray& until, int timeoutMs = 10000) {
  const int fd = ::open(path.toLocal8Bit().constData(), O_RDWR | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) return {};
  QByteArray got;
  QDeadlineTimer deadline(timeoutMs);
  while (!got.contains(until) && !deadline.hasExpired()) {
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, 50) <= 0) continue;
    char buf[256];
    const ssize_t n = ::read(fd, buf, sizeof buf);
    if (n > 0) got.append(buf, n);
  }
  ::close(fd);
  return got;
}

TEST(EndToEnd, EachModuleOpensAndClosesEveryExportAgainstTheDemoPlant) {
  Plant plant;
  // The worst time the GUI thread went without serving its event loop while
  // a screen opened and closed (the load and the hand-over apart): reported,
  // not judged here (the budget holds for the default build, not this one).
  ui::StallMeter::start();
  ASSERT_TRUE(ui::StallMeter::running());
  double worst = 0;
  QString worstAt;
  int waits = 0;
  double waited = 0;
  for (const QString& name : {QStringLiteral("pesamod"), QStringLiteral("etiqmod")}) {
    SCOPED_TRACE(name.toStdString());
    host::Module& module = plant.load(name);
    const QStringList exports = module.screenExports();
    ASSERT_FALSE(exports.isEmpty());
    for (const QString& e : exports) {
      SCOPED_TRACE(e.toStdString());
      ui::StallMeter::reset();
      const QList<QWidget*> opened = plant.open(e);
      EXPECT_FALSE(opened.isEmpty()) << "the export opened no window";
      EXPECT_TRUE(plant.closeWindows());
      const ui::StallMeter::Report r = ui::StallMeter::report();
      if (r.longestMs > worst) {
        worst = r.longestMs;
        worstAt = name + u' ' + e;
      }
      waits += r.waits;
      waited += r.waitedMs;
    }
    EXPECT_TRUE(plant.dialogs().empty()) << plant.dialogs().front().texts.join(u' ').toStdString();
    plant.unload();
  }
  const QString line = QStringLiteral("worst stall %1 ms (%2); %3 waits of the screens, %4 ms")
                           .arg(worst, 0, 'f', 1)
                           .arg(worstAt)
                           .arg(waits)
                           .arg(waited, 0, 'f', 1);
  std::printf("stall meter: %s\n", qPrintable(line));
  RecordProperty("worst_stall_ms", QString::number(worst, 'f', 1).toStdString());
  RecordProperty("worst_stall_at", worstAt.toStdString());
}

TEST(EndToEnd, AModulesTimerRunsOnTheClockTheTestMoves) {
  Plant plant;
  host::Module& module = plant.load(QStringLiteral("pesamod"));
  const QDateTime start(QDate(2026, 3, 2), QTime(6, 0, 0));
  plant.startClock(start);
  // A two-minute timer of the module's own copy of the toolkit.
  ASSERT_EQ(module.clock(QStringLiteral("timer 120000")), QStringLiteral("ok"));
  EXPECT_EQ(module.clock(QStringLiteral("now")), QString::number(start.toMSecsSinceEpoch()));
  EXPECT_EQ(plant.advanceClock(2 * 60 * 1000 - 1), 0);
  EXPECT_EQ(module.clock(QStringLiteral("shots")), QStringLiteral("0"));
  EXPECT_EQ(plant.advanceClock(1), 1);
  EXPECT_EQ(module.clock(QStringLiteral("shots")), QStringLiteral("1"));
  // The module's Now() and this process's clock moved as far.
  EXPECT_EQ(module.clock(QStringLiteral("now")), QString::number(start.addSecs(120).toMSecsSinceEpoch()));
  ASSERT_NE(plant.clock(), nullptr);
  EXPECT_EQ(plant.clock()->now(), start.addSecs(120));
  EXPECT_EQ(plant.advanceClock(2 * 60 * 1000 * 2), 2);
  EXPECT_EQ(module.clock(QStringLiteral("shots")), QStringLiteral("3"));
  // Keys typed at a scanner's pace move both clocks too.
  QLineEdit edit;
  edit.show();
  QApplication::setActiveWindow(&edit);
  edit.setFocus();
  ASSERT_TRUE(Plant::waitFor([&] { return edit.hasFocus(); }));
  ASSERT_TRUE(plant.type(QStringLiteral("12345")));
  const qint64 typed = 4 * readersim::KeyboardReader().msPerKey();
  EXPECT_EQ(module.clock(QStringLiteral("now")),
            QString::number(start.addSecs(6 * 60).addMSecs(typed).toMSecsSinceEpoch()));
  EXPECT_EQ(plant.clock()->now(), start.addSecs(6 * 60).addMSecs(typed));
  EXPECT_TRUE(module.clock(QStringLiteral("advance x")).startsWith(QStringLiteral("error: ")));
  // Back on the real clock, the timer waits for real time again.
  plant.stopClock();
  EXPECT_TRUE(module.clock(QStringLiteral("advance 1")).startsWith(QStringLiteral("error: ")));
  QCoreApplication::processEvents();
  EXPECT_EQ(module.clock(QStringLiteral("shots")), QStringLiteral("3"));
  plant.unload();
}

TEST(EndToEnd, EverySimulatorOfThePlantIsMappedAndSends) {
  Plant plant;
  QFile map(plant.stationMap());
  ASSERT_TRUE(map.open(QIODevice::ReadOnly));
  const QString text = QString::fromUtf8(map.readAll());
  const std::vector<testsupport::PlantScale*> scales = plant.scales();
  // The demo plant's stations: generic on COM1 and over TCP, LIDER, TOLEDO,
  // DIGITRON, LIBRATEK.
  ASSERT_EQ(scales.size(), 6u);
  for (testsupport::PlantScale* s : scales) {
    SCOPED_TRACE(s->port().toStdString() + " " + s->model().toStdString());
    s->setWeight(12.5, 0);
    if (s->device().isEmpty()) {
      ASSERT_TRUE(s->port().startsWith(QStringLiteral("tcp://127.0.0.1:")));
      const quint16 port = s->port().section(u':', -1).toUShort();
      EXPECT_EQ(plant.value(QStringLiteral("SELECT count(*) FROM kovar_pcp.parametro_balanca_item "
                                           "WHERE comunicacao = 'I' AND ip_porta = %1")
                                .arg(port)),
                QStringLiteral("1"));
      QTcpSocket c;
      c.connectToHost(QStringLiteral("127.0.0.1"), port);
      ASSERT_TRUE(c.waitForConnected(10000));
      ASSERT_TRUE(Plant::waitFor([&] { return c.bytesAvailable() >= 24; }));
      const QByteArray frames = c.readAll();
      EXPECT_TRUE(frames.contains("\x02S012500kg\r\n")) << frames.toPercentEncoding().toStdString();
    } else {
      EXPECT_TRUE(text.contains(s->port() + u'=' + s->device())) << text.toStdString();
      const QByteArray got = readDevice(s->device(), s->model() == u"GENERIC" ? "\n" : "\x03");
      EXPECT_FALSE(got.isEmpty());
    }
  }
  // The reader on the station's reader port, the printer sink as ZEBRA and LPT1.
  EXPECT_TRUE(text.contains(QStringLiteral("COM2=") + plant.reader().slavePath()));
  EXPECT_TRUE(text.contains(QStringLiteral("ZEBRA=tcp://127.0.0.1:")));
  EXPECT_TRUE(text.contains(QStringLiteral("LPT1=tcp://127.0.0.1:")));
  ASSERT_TRUE(plant.scan(QStringLiteral("7891000002001")));
  EXPECT_TRUE(readDevice(plant.reader().slavePath(), "\r\n")
                  .contains("\x02"
                            "7891000002001\r\n"));
}

TEST(EndToEnd, TheDemoPlantHasItsLinesStationsProductsAndOrders) {
  Plant plant;
  struct Case {
    const char* what;
    const char* sql;
    const char* expected;
  } cases[] = {
      {"factory code", "SELECT string_agg(DISTINCT codigo_fabrica, ',') FROM kovar_pcp.linha_producao", "01"},
      {"process letters",
       "SELECT string_agg(tipo_processo, '' ORDER BY id_linha_producao) FROM kovar_pcp.linha_producao",
       "DTTD"},
      {"lines without an active order",
       "SELECT count(*) FROM kovar_pcp.linha_producao l WHERE NOT EXISTS (SELECT 1 FROM kovar_pcp.tabela_pcp "
       "t "
       " JOIN kovar_pcp.historico_horas_tabela_pcp h ON h.id_tabela_pcp = t.id_tabela_pcp "
       " WHERE t.id_linha_producao = l.id_linha_producao AND h.situacao IN ('A', 'S') AND h.data_fim IS NULL "
       "   AND t.data_encerramento IS NULL)",
       "0"},
      {"label line processes",
       "SELECT count(*) FROM kovar_pcp.linha_producao_processo WHERE id_linha_producao = 4", "3"},
      {"stations without a scale",
       "SELECT count(*) FROM kovar_pcp.parametro_balanca p WHERE NOT EXISTS (SELECT 1 FROM "
       " kovar_pcp.parametro_balanca_item i WHERE i.id_parametro_balanca = p.id_parametro_balanca AND "
       "i.padrao = 1)",
       "0"},
      {"products without a tare or a GTIN-13",
       "SELECT count(*) FROM kovar_ven.produto p LEFT JOIN kovar_ven.embalagem e ON e.id_embalagem = "
       "p.id_embalagem "
       " WHERE e.peso IS NULL OR NOT EXISTS (SELECT 1 FROM kovar_ven.produto_ean x "
       " WHERE x.sequencial_produto = p.sequencial_produto AND x.padrao = '13')",
       "0"},
      {"layouts for 203 and 300 dpi",
       "SELECT count(*) FROM kovar_ven.layout_exp WHERE layout_etiqueta LIKE '^XA%' AND "
       "layout_etiqueta_300dpi LIKE '^XA%'",
       "3"},
      {"printer resolutions",
       "SELECT string_agg(DISTINCT resolucao_impressora_zebra, ',') FROM kovar_pcp.parametro_balanca", "1,2"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(plant.value(QString::fromUtf8(c.sql)), QString::fromUtf8(c.expected)) << c.what;
  // Every GTIN-13 carries its check digit.
  const QStringList eans =
      plant.value(QStringLiteral("SELECT string_agg(codigo_ean, ',') FROM kovar_ven.produto_ean"))
          .split(u',');
  ASSERT_EQ(eans.size(), 6);
  for (const QString& ean : eans) {
    ASSERT_EQ(ean.size(), 13);
    int sum = 0;
    for (int i = 0; i < 12; ++i) sum += ean[i].digitValue() * (i % 2 ? 3 : 1);
    EXPECT_EQ((10 - sum % 10) % 10, ean[12].digitValue()) << ean.toStdString();
  }
}

TEST(EndToEnd, DialogsAreAnsweredOrClosedAndRecorded) {
  Plant plant;
  plant.answer(QStringLiteral("No"));
  EXPECT_EQ(QMessageBox::question(nullptr, QStringLiteral("Pergunta"), QStringLiteral("Apagar a caixa?")),
            QMessageBox::No);
  // No answer queued: recorded and closed, the test goes on.
  QMessageBox::warning(nullptr, QStringLiteral("Aviso"), QStringLiteral("Sem resposta"));
  ASSERT_EQ(plant.dialogs().size(), 2u);
  EXPECT_EQ(plant.dialogs()[0].caption, QStringLiteral("Pergunta"));
  EXPECT_TRUE(plant.dialogs()[0].texts.contains(QStringLiteral("Apagar a caixa?")));
  EXPECT_EQ(plant.dialogs()[0].answer, QStringLiteral("No"));
  EXPECT_EQ(plant.dialogs()[1].answer, QString());
}

// A dialog shown over another: when it closes, the one under it is active
// again but not met again: it is not closed.
TEST(EndToEnd, TheDialogUnderAClosedOneStaysUp) {
  Plant plant;
  QDialog tela;
  tela.setObjectName(QStringLiteral("F_Tela"));
  auto* abre = new QPushButton(QStringLiteral("Abrir"), &tela);
  abre->setObjectName(QStringLiteral("btnAbrir"));
  bool aindaAberta = false;
  // The click comes from the harness's own watch: the warning comes after it.
  QObject::connect(abre, &QPushButton::clicked, &tela, [&] {
    QTimer::singleShot(0, &tela, [&] {
      QMessageBox::warning(&tela, QStringLiteral("Aviso"), QStringLiteral("Por cima"));
      // The harness looks at the active window many times meanwhile.
      QTest::qWait(150);
      aindaAberta = tela.isVisible();
      tela.accept();
    });
  });
  plant.answer(QStringLiteral("btnAbrir"));
  EXPECT_EQ(tela.exec(), QDialog::Accepted);
  EXPECT_TRUE(aindaAberta);
  ASSERT_EQ(plant.dialogs().size(), 2u);
  EXPECT_EQ(plant.dialogs()[0].name, QStringLiteral("F_Tela"));
  EXPECT_EQ(plant.dialogs()[0].answer, QStringLiteral("btnAbrir"));
  EXPECT_TRUE(plant.dialogs()[1].texts.contains(QStringLiteral("Por cima")));
}

TEST(EndToEnd, ControlsAreFoundByNameAndTypedInto) {
  Plant plant;
  QWidget form;
  form.setObjectName(QStringLiteral("F_Teste"));
  auto* layout = new QVBoxLayout(&form);
  auto* edit = new QLineEdit(&form);
  edit->setObjectName(QStringLiteral("Edit2"));
  layout->addWidget(edit);
  form.show();
  QApplication::setActiveWindow(&form);
  ASSERT_EQ(plant.find<QLineEdit>(QStringLiteral("Edit2")), edit);
  EXPECT_EQ(plant.find(QStringLiteral("F_Teste")), &form);
  EXPECT_EQ(plant.find(QStringLiteral("NaoExiste")), nullptr);
  edit->setFocus();
  ASSERT_TRUE(Plant::waitFor([&] { return edit->hasFocus(); }));
  int enters = 0;
  QObject::connect(edit, &QLineEdit::returnPressed, edit, [&] { ++enters; });
  ASSERT_TRUE(plant.type(QStringLiteral("1002"), true));
  EXPECT_EQ(edit->text(), QStringLiteral("1002"));
  EXPECT_EQ(enters, 1);
  plant.key(Qt::Key_Backspace);
  EXPECT_EQ(edit->text(), QStringLiteral("100"));
}

}  // namespace
