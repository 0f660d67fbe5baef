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
#include <QFile>
#include <QLineEdit>
#include <QMessageBox>
#include <QTcpSocket>
#include <QVBoxLayout>

#include "host/host.h"
#include "readersim.h"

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
  for (const QString& name : {QStringLiteral("pesamod"), QStringLiteral("etiqmod")}) {
    SCOPED_TRACE(name.toStdString());
    host::Module& module = plant.load(name);
    const QStringList exports = module.screenExports();
    ASSERT_FALSE(exports.isEmpty());
    for (const QString& e : exports) {
      SCOPED_TRACE(e.toStdString());
      const QList<QWidget*> opened = plant.open(e);
      EXPECT_FALSE(opened.isEmpty()) << "the export opened no window";
      EXPECT_TRUE(plant.closeWindows());
    }
    EXPECT_TRUE(plant.dialogs().empty()) << plant.dialogs().front().texts.join(u' ').toStdString();
    plant.unload();
  }
  // STALL METER: report here the worst time the GUI thread went without
  // serving its event loop during the run above, once platform/ui has the
  // meter (RecordProperty("worst_stall_ms", ...)); the budget is 16 ms of
  // our own code in the default build.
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
       "1"},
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
