/*
 * Exercises opening, closing, detecting and storing the ports of a scale and a reader, using
 * simulated scales on pseudo-terminals or local TCP and a test database. A station map links COM
 * names to pseudo-terminal paths and has to be set before a port is opened. Closing a port writes
 * its settings to a file, which a station without configuration later loads. Warnings are captured
 * instead of shown, so the tests compare their number and text. The database bench is shared by
 * the suite, and SetUp puts back the rows and the folder that tests change.
 */
#include "peripherals/rotinas.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSettings>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTest>

#include "devices/clientsocket.h"
#include "devices/datapacket.h"
#include "devices/serialport.h"
#include "frame/datamodule_library.h"
#include "scalesim.h"
#include "testsupport/stationbench.h"
#include "ui/seam.h"

namespace {

using devices::ClientSocket;
using devices::DataPacket;
using devices::SerialPort;

const QString kAviso = QStringLiteral(".:: Advertência ::.");

// An empty name gives a pair of empty quotes, which is the text expected when no port is
// configured at all.
QString inexistente(const QString& porta) {
  return QStringLiteral("Porta de Comunicação parametrizada \"") + porta +
         QStringLiteral("\" não existe ou está indisponível.");
}

quint16 portaFechada() {
  QTcpServer s;
  // Port 0 lets the system pick a free number. Once the server is closed nothing listens there, so
  // a connection attempt fails.
  s.listen(QHostAddress::LocalHost, 0);
  const quint16 p = s.serverPort();
  s.close();
  return p;
}

// gtest builds a new fixture object for each test, so mensagens starts empty every time, while the
// static bench lives from SetUpTestSuite to TearDownTestSuite.
class Rotinas : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    bench = new pertest::StationBench(QStringLiteral("OPER_PERIF_ROTINAS"));
    // Two items of the same scale record: 500 is the standard one on COM3, and 501 holds a text
    // that is no port name, so that any write to it shows.
    bench->exec(QStringLiteral(
        "INSERT INTO kovar_fis.empresa (codigo_empresa, razao_social) VALUES (1, 'UM') ON CONFLICT DO "
        "NOTHING;"
        "INSERT INTO kovar.usuario_empresa (usuario, codigo_empresa) VALUES ('OPER_PERIF_ROTINAS', 1);"
        "INSERT INTO kovar_pcp.parametro_balanca (id_parametro_balanca, codigo_empresa, estacao) "
        "VALUES (10, 1, 'EST01');"
        "INSERT INTO kovar_pcp.parametro_balanca_item (id_parametro_balanca_item, id_parametro_balanca, "
        "padrao, porta,"
        " detectar_porta_serial) VALUES (500, 10, 1, 'COM3', 1), (501, 10, 0, 'ORIGINAL', 1);"));
  }
  static void TearDownTestSuite() {
    delete bench;
    bench = nullptr;
  }
  void SetUp() override {
    // Each test starts without a settings file.
    QDir(PastaTemporaria()).removeRecursively();
    // Detection and recording change these rows in the database for good; without the reset the
    // result of a test would depend on which ran before it.
    bench->exec(QStringLiteral(
        "UPDATE kovar_pcp.parametro_balanca_item SET porta = 'COM3' WHERE id_parametro_balanca_item = 500;"
        "UPDATE kovar_pcp.parametro_balanca_item SET porta = 'ORIGINAL' WHERE id_parametro_balanca_item = 501;"));
  }

  // A scale on a pseudo-terminal; empty frames: a silent line.
  QString escala(scalesim::SimulatorThread& sim, QList<QByteArray> frames, int intervaloMs = 5) {
    // The returned path is what a test pairs with a COM name in the station map.
    return sim.startPty([&](scalesim::ScaleSimulator& s) {
      s.setSource(std::make_unique<scalesim::FrameSequence>(frames));
      s.setInterval(intervaloMs);
    });
  }

  // A plain 9600, 8, 1 record. Parity, flow control and detection keep their defaults, so a test
  // that needs detection has to switch it on.
  static TParametrizacaoPeriferico balancaSerial(const QString& porta) {
    TParametrizacaoPeriferico p;
    p.Parametrizado = true;
    p.PortaComunicacao = porta;
    p.BitsSegundos = 9600;
    p.BitsDados = 8;
    p.BitsParada = 1;
    p.balancaComunicacao = QStringLiteral("S");
    // Names the row whose port detection and GravarPortaSerialBalanca update.
    p.id_parametro_balanca_item = 500.0;
    return p;
  }

  // Reads the stored row, since the record in memory still carries the old port after a detection.
  QString portaDoItem(int item) {
    return bench->value(QStringLiteral("SELECT porta FROM kovar_pcp.parametro_balanca_item "
                                       "WHERE id_parametro_balanca_item = %1")
                            .arg(item));
  }

  static inline pertest::StationBench* bench = nullptr;
  ui::seam::Scope mensagens;
};

TEST_F(Rotinas, TheScalePortOpensWithTheRecordsSettingsAndPacketsArriveFramed) {
  scalesim::SimulatorThread sim;
  // The bytes are split so that a packet begins in one write and ends in the next, with noise in
  // front. One round holds two packets. The literals are broken up because a hex escape would
  // swallow hex digits that follow it.
  const QString pty = escala(sim, {"lixo\x02" "S00", "1234\x03" "\x02" "S001234\x03"});
  bench->setStationMap(QStringLiteral("COM3=%1\n").arg(pty));
  SerialPort porta;
  porta.setObjectName(QStringLiteral("ComPortBalanca"));
  DataPacket pacote;
  pacote.setPort(&porta);
  pacote.setStartString(QStringLiteral("\x02"));
  pacote.setStopString(QStringLiteral("\x03"));
  QStringList pacotes;
  QObject::connect(&pacote, &DataPacket::packet, &pacote, [&](const QString& t) { pacotes.append(t); });

  TParametrizacaoPeriferico p = balancaSerial(QStringLiteral("COM3"));
  // These values differ from those of balancaSerial, so a setting that is not passed on shows up.
  p.BitsSegundos = 1200;
  p.BitsDados = 7;
  p.Paridade = ppPar;
  p.ControleFluxo = cfHardware;
  ASSERT_TRUE(AbrirPortaBalanca(&porta, p));
  EXPECT_TRUE(porta.connected());
  ASSERT_TRUE(sim.line());
  // Speed and flow control are checked on the simulator's side of the line; the remaining settings
  // are read from the port object.
  EXPECT_EQ(sim.line()->baudRate, 1200);
  EXPECT_TRUE(sim.line()->hardwareFlow);
  EXPECT_EQ(porta.settings().dataBits, 7);
  EXPECT_EQ(porta.settings().parity, devices::Parity::Even);
  EXPECT_EQ(porta.settings().flowControl, devices::FlowControl::Hardware);
  EXPECT_EQ(porta.settings().stopBits, devices::StopBits::One);
  // The wait runs the event loop, without which no packet would be delivered. Three packets need
  // more than one round of the sequence.
  ASSERT_TRUE(QTest::qWaitFor([&] { return pacotes.size() >= 3; }, 10000));
  // The start and stop marks stay in the packet, and the noise before the first mark is gone.
  for (const QString& t : pacotes) EXPECT_EQ(t, QStringLiteral("\x02" "S001234\x03"));
  EXPECT_TRUE(mensagens.shown().empty());
  // Opening again closes first: the port is not "held" by itself.
  EXPECT_TRUE(AbrirPortaBalanca(&porta, p));
}

TEST_F(Rotinas, SerialValuesMapAsTheStationExpects) {
  scalesim::SimulatorThread sim;
  bench->setStationMap(QStringLiteral("COM3=%1\n").arg(escala(sim, {})));
  struct Caso {
    bool leitor;
    int taxa;
    int bits;
    double parada;
    TParidadePeriferico paridade;
    TControleFluxo fluxo;
    int taxaEsperada;
    int bitsEsperados;
    devices::StopBits paradaEsperada;
    devices::Parity paridadeEsperada;
    devices::FlowControl fluxoEsperado;
  };
  using S = devices::StopBits;
  using P = devices::Parity;
  using F = devices::FlowControl;
  // A rate or bit count that is not accepted leaves the port's former value, here 4800 and 7:
  // 12345 with 9 bits changes neither. The reader accepts fewer rates than the scale, so 1200
  // works for the scale and is ignored for the reader. Stop bits of 1 and 1.5 map directly, and
  // the other values here (2, 0 and 3) give two.
  const Caso casos[] = {
      {false, 1200, 8, 2, ppNenhum, cfNenhum, 1200, 8, S::Two, P::None, F::None},
      {false, 14400, 5, 1.5, ppImpar, cfSoftware, 14400, 5, S::OneAndHalf, P::Odd, F::Software},
      {false, 256000, 6, 0, ppMarca, cfHardware, 256000, 6, S::Two, P::Mark, F::Hardware},
      {false, 12345, 9, 1, ppEspaco, cfNenhum, 4800, 7, S::One, P::Space, F::None},  // rate and bits kept
      {true, 1200, 8, 1, ppPar, cfNenhum, 4800, 8, S::One, P::Even, F::None},        // not a reader rate
      {true, 38400, 7, 1.5, ppNenhum, cfHardware, 38400, 7, S::OneAndHalf, P::None, F::Hardware},
      {true, 115200, 4, 3, ppImpar, cfSoftware, 4800, 7, S::Two, P::Odd, F::Software},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(std::to_string(c.taxa) + (c.leitor ? " leitor" : " balanca"));
    // Lives for one round, so COM3 is free again for the next; a port still held would be refused.
    SerialPort porta;
    devices::SerialSettings antes;
    // Starting values that differ from the record's 9600 and 8, so a kept setting can be told from
    // one that was written.
    antes.baudRate = 4800;
    antes.dataBits = 7;
    porta.setSettings(antes);
    TParametrizacaoPeriferico p = balancaSerial(QStringLiteral("COM3"));
    if (c.leitor) {
      // The scale fields of the record stay at 9600, 8 and 1, so taking the wrong group of fields
      // would show in the checks.
      p.PortaComunicacaoLeitor = QStringLiteral("COM3");
      p.BitsSegundosLeitor = c.taxa;
      p.BitsDadosLeitor = c.bits;
      p.BitsParadaLeitor = c.parada;
      p.ParidadeLeitor = c.paridade;
      p.ControleFluxoLeitor = c.fluxo;
      DataPacket pacote;
      ASSERT_TRUE(AbrirPortaLeitor(&porta, &pacote, p));
    } else {
      p.BitsSegundos = c.taxa;
      p.BitsDados = c.bits;
      p.BitsParada = c.parada;
      p.Paridade = c.paridade;
      p.ControleFluxo = c.fluxo;
      ASSERT_TRUE(AbrirPortaBalanca(&porta, p));
    }
    EXPECT_EQ(porta.settings().baudRate, c.taxaEsperada);
    EXPECT_EQ(porta.settings().dataBits, c.bitsEsperados);
    EXPECT_EQ(porta.settings().stopBits, c.paradaEsperada);
    EXPECT_EQ(porta.settings().parity, c.paridadeEsperada);
    EXPECT_EQ(porta.settings().flowControl, c.fluxoEsperado);
  }
  EXPECT_TRUE(mensagens.shown().empty());
}

TEST_F(Rotinas, AMissingPortWarnsAndStaysClosed) {
  bench->setStationMap(QStringLiteral("COM9=/dev/kovar-nao-existe\n"));
  // Two ways for a port to be missing: COM5 has no entry in the map, COM9 has one whose device
  // does not exist. Both lead to the same warning.
  for (const char* nome : {"COM5", "COM9"}) {
    mensagens.clear();
    SerialPort porta;
    EXPECT_FALSE(AbrirPortaBalanca(&porta, balancaSerial(QString::fromLatin1(nome))));
    EXPECT_FALSE(porta.connected());
    // The scale's port in this record is COM3, so the reader's warning must take its name from
    // PortaComunicacaoLeitor.
    TParametrizacaoPeriferico p = balancaSerial(QStringLiteral("COM3"));
    p.PortaComunicacaoLeitor = QString::fromLatin1(nome);
    SerialPort leitor;
    DataPacket pacote;
    EXPECT_FALSE(AbrirPortaLeitor(&leitor, &pacote, p));
    EXPECT_FALSE(leitor.connected());
    const auto shown = mensagens.shown();
    // One warning from the scale and one from the reader.
    ASSERT_EQ(shown.size(), 2u) << nome;
    for (const auto& m : shown) {
      EXPECT_EQ(m.caption, kAviso);
      EXPECT_EQ(m.text, inexistente(QString::fromLatin1(nome)));
      EXPECT_EQ(m.buttons.size(), 1);
    }
  }
}

TEST_F(Rotinas, APortHeldOpenInThisProcessDoesNotExist) {
  scalesim::SimulatorThread sim;
  bench->setStationMap(QStringLiteral("COM3=%1\n").arg(escala(sim, {})));
  SerialPort tela;
  ASSERT_TRUE(AbrirPortaBalanca(&tela, balancaSerial(QStringLiteral("COM3"))));
  // Existing means that the port can be opened now, so a port held by another object of the same
  // process is reported as absent.
  EXPECT_FALSE(PortaComunicacaoExiste(QStringLiteral("COM3")));
  SerialPort outra;
  EXPECT_FALSE(AbrirPortaBalanca(&outra, balancaSerial(QStringLiteral("COM3"))));
  ASSERT_EQ(mensagens.shown().size(), 1u);
  EXPECT_EQ(mensagens.shown()[0].text, inexistente(QStringLiteral("COM3")));
  // The name becomes available again as soon as the holder closes.
  FecharPorta(&tela);
  EXPECT_TRUE(PortaComunicacaoExiste(QStringLiteral("COM3")));
  EXPECT_FALSE(PortaComunicacaoExiste(QStringLiteral("COM4")));  // not in the map
}

TEST_F(Rotinas, AnUnknownComponentIsRefused) {
  QObject qualquer;
  ClientSocket socket;
  EXPECT_FALSE(AbrirPortaBalanca(&qualquer, balancaSerial(QStringLiteral("COM3"))));
  EXPECT_FALSE(AbrirPortaBalanca(nullptr, balancaSerial(QStringLiteral("COM3"))));
  // A ClientSocket is valid for a scale but not for a reader, which needs a serial port.
  EXPECT_FALSE(AbrirPortaLeitor(&socket, nullptr, balancaSerial(QStringLiteral("COM3"))));
  const auto shown = mensagens.shown();
  ASSERT_EQ(shown.size(), 3u);
  for (const auto& m : shown) {
    EXPECT_EQ(m.caption, kAviso);
    EXPECT_EQ(m.text, QStringLiteral("Dispositivo desconhecido.\rEntre em contato com o suporte técnico!"));
  }
  FecharPorta(&qualquer);  // nothing to do
  FecharPorta(nullptr);
}

TEST_F(Rotinas, ClosingStoresTheSettingsThatAStationWithoutConfigurationUses) {
  scalesim::SimulatorThread sim;
  bench->setStationMap(QStringLiteral("COM3=%1\n").arg(escala(sim, {"L123\r\n"})));
  const QString arquivo = PastaTemporaria() + QStringLiteral("PORT.INI");
  {
    // The block ends the life of both ports, so the second half can rely on the file alone.
    SerialPort balanca;
    // The object name becomes the group in the settings file, which lets the scale and the reader
    // share one file; a new port must carry the same name to find its values.
    balanca.setObjectName(QStringLiteral("ComPortBalanca"));
    FecharPorta(&balanca);  // not connected: nothing stored
    EXPECT_FALSE(QFile::exists(arquivo));
    TParametrizacaoPeriferico p = balancaSerial(QStringLiteral("COM3"));
    p.BitsSegundos = 19200;
    p.BitsParada = 2;
    p.Paridade = ppImpar;
    ASSERT_TRUE(AbrirPortaBalanca(&balanca, p));
    FecharPorta(&balanca);
    EXPECT_FALSE(balanca.connected());

    // The reader can use COM3 because the scale has just released it.
    SerialPort leitor;
    leitor.setObjectName(QStringLiteral("ComPortLeitor"));
    p.PortaComunicacaoLeitor = QStringLiteral("COM3");
    p.BitsSegundosLeitor = 4800;
    p.BitsDadosLeitor = 7;
    p.BitsParadaLeitor = 1;
    DataPacket pacote;
    ASSERT_TRUE(AbrirPortaLeitor(&leitor, &pacote, p));
    FecharPorta(&leitor);
  }
  ASSERT_TRUE(QFile::exists(arquivo));
  QSettings ini(arquivo, QSettings::IniFormat);
  EXPECT_EQ(ini.value(QStringLiteral("ComPortBalanca/Port")).toString(), QStringLiteral("COM3"));
  EXPECT_EQ(ini.value(QStringLiteral("ComPortBalanca/BaudRate")).toString(), QStringLiteral("19200"));
  EXPECT_EQ(ini.value(QStringLiteral("ComPortBalanca/StopBits")).toString(), QStringLiteral("2"));
  // Parity is stored as a word, not as a number.
  EXPECT_EQ(ini.value(QStringLiteral("ComPortBalanca/Parity")).toString(), QStringLiteral("Odd"));
  EXPECT_EQ(ini.value(QStringLiteral("ComPortLeitor/BaudRate")).toString(), QStringLiteral("4800"));

  const TParametrizacaoPeriferico semConfiguracao;
  SerialPort balanca;
  balanca.setObjectName(QStringLiteral("ComPortBalanca"));
  // With no configuration the scale takes the stored settings but returns false without opening,
  // and shows no warning. The reader below, given the same record, does open.
  EXPECT_FALSE(AbrirPortaBalanca(&balanca, semConfiguracao));  // takes the file, stays closed
  EXPECT_FALSE(balanca.connected());
  EXPECT_EQ(balanca.settings().port, QStringLiteral("COM3"));
  EXPECT_EQ(balanca.settings().baudRate, 19200);
  EXPECT_EQ(balanca.settings().parity, devices::Parity::Odd);

  SerialPort leitor;
  leitor.setObjectName(QStringLiteral("ComPortLeitor"));
  DataPacket pacote;
  pacote.setStopString(QStringLiteral("x"));  // the record's (empty) strings replace it
  // Connected before the port opens, so a packet that arrives at once is counted.
  QSignalSpy lidos(&pacote, &DataPacket::packet);
  ASSERT_TRUE(AbrirPortaLeitor(&leitor, &pacote, semConfiguracao));
  EXPECT_TRUE(leitor.connected());
  EXPECT_EQ(leitor.port(), QStringLiteral("COM3"));
  EXPECT_EQ(leitor.settings().baudRate, 4800);
  EXPECT_EQ(leitor.settings().dataBits, 7);
  EXPECT_TRUE(pacote.stopString().isEmpty());
  // With neither a start nor a stop string, incoming data is passed on without waiting for a mark.
  ASSERT_TRUE(lidos.wait(10000));
  EXPECT_TRUE(mensagens.shown().empty());
}

TEST_F(Rotinas, AStationWithoutConfigurationOrFileOpensNothing) {
  // SetUp removed the settings file, so the reader has no port name from either source and warns
  // with an empty one.
  const TParametrizacaoPeriferico semConfiguracao;
  SerialPort leitor;
  leitor.setObjectName(QStringLiteral("ComPortLeitor"));
  DataPacket pacote;
  EXPECT_FALSE(AbrirPortaLeitor(&leitor, &pacote, semConfiguracao));
  ASSERT_EQ(mensagens.shown().size(), 1u);
  EXPECT_EQ(mensagens.shown()[0].text, inexistente(QString()));
}

TEST_F(Rotinas, ASettingsFileThatCannotBeWrittenStillClosesThePort) {
  scalesim::SimulatorThread sim;
  bench->setStationMap(QStringLiteral("COM3=%1\n").arg(escala(sim, {})));
  // A folder with the file's name makes the write fail. Closing must go on regardless, or COM3
  // would stay held.
  ASSERT_TRUE(QDir().mkpath(PastaTemporaria() + QStringLiteral("PORT.INI")));  // a folder in its place
  SerialPort porta;
  porta.setObjectName(QStringLiteral("ComPortBalanca"));
  ASSERT_TRUE(AbrirPortaBalanca(&porta, balancaSerial(QStringLiteral("COM3"))));
  FecharPorta(&porta);
  EXPECT_FALSE(porta.connected());
  EXPECT_TRUE(PortaComunicacaoExiste(QStringLiteral("COM3")));
}

TEST_F(Rotinas, SettingsGoToTheGivenFolder) {
  SerialPort porta;
  porta.setObjectName(QStringLiteral("ComPortBalanca"));
  porta.setPort(QStringLiteral("COM8"));
  const QString pasta = bench->folder() + QStringLiteral("/outra");
  QDir().mkpath(pasta);
  // The port was never opened, so saving needs just its settings. The folder is given without a
  // final slash, and the file still lands inside it.
  SalvarConfiguracaoPorta(&porta, pasta, QStringLiteral("P.INI"));
  const auto lidas = devices::SerialSettings::load(pasta + QStringLiteral("/P.INI"), QStringLiteral("ComPortBalanca"));
  ASSERT_TRUE(lidas);
  EXPECT_EQ(lidas->port, QStringLiteral("COM8"));
  // A folder name of blanks counts as none and falls back to the temporary folder.
  SalvarConfiguracaoPorta(&porta, QStringLiteral("  "), QStringLiteral("PORT.INI"));
  EXPECT_TRUE(QFile::exists(PastaTemporaria() + QStringLiteral("PORT.INI")));
}

TEST_F(Rotinas, DetectionFindsTheScaleOnAnotherPortAndRecordsIt) {
  scalesim::SimulatorThread mudo1, balanca, mudo3;
  const QString com1 = escala(mudo1, {});
  const QString com2 = escala(balanca, {"S000750kg\r\n"});
  const QString com3 = escala(mudo3, {});
  bench->setStationMap(QStringLiteral("COM1=%1\nCOM2=%2\nCOM3=%3\n").arg(com1, com2, com3));
  // Detection listens to each port for a short time, so the scale must already be sending or its
  // port would be taken for silent.
  ASSERT_TRUE(balanca.waitForFrames(2));  // something is waiting on the line

  SerialPort porta;
  const TParametrizacaoPeriferico p = [] {
    TParametrizacaoPeriferico r = balancaSerial(QStringLiteral("COM3"));
    r.detectar_porta_serial = 1;
    return r;
  }();
  // COM3 is silent but opens, so detection starts from a working port that delivers no data.
  ASSERT_TRUE(AbrirPortaBalanca(&porta, p));
  DetectarPortaBalanca(p, &porta);
  EXPECT_TRUE(porta.connected());
  // The port object ends up open on the port that was found, and the database row follows it. The
  // record p is const and still says COM3.
  EXPECT_EQ(porta.port(), QStringLiteral("COM2"));
  EXPECT_EQ(portaDoItem(500), QStringLiteral("COM2"));
  EXPECT_TRUE(mensagens.shown().empty());
}

TEST_F(Rotinas, DetectionOnTheConfiguredPortWritesNothing) {
  scalesim::SimulatorThread balanca;
  bench->setStationMap(QStringLiteral("COM2=%1\n").arg(escala(balanca, {"S000750kg\r\n"})));
  ASSERT_TRUE(balanca.waitForFrames(2));
  SerialPort porta;
  TParametrizacaoPeriferico p = balancaSerial(QStringLiteral("COM2"));
  p.detectar_porta_serial = 1;
  // Item 501 stores ORIGINAL, so even writing the unchanged name COM2 would be noticed.
  p.id_parametro_balanca_item = 501.0;
  ASSERT_TRUE(AbrirPortaBalanca(&porta, p));
  // Opening comes first and two more frames after it, so there is fresh data on the line when
  // detection listens.
  ASSERT_TRUE(balanca.waitForFrames(balanca.framesSent() + 2));
  DetectarPortaBalanca(p, &porta);
  EXPECT_EQ(porta.port(), QStringLiteral("COM2"));
  EXPECT_TRUE(porta.connected());
  EXPECT_EQ(portaDoItem(501), QStringLiteral("ORIGINAL"));
}

TEST_F(Rotinas, ASilentStationEndsInTheWarningWithinItsWaits) {
  scalesim::SimulatorThread mudo1, mudo3;
  bench->setStationMap(QStringLiteral("COM1=%1\nCOM3=%2\n").arg(escala(mudo1, {}), escala(mudo3, {})));
  SerialPort porta;
  TParametrizacaoPeriferico p = balancaSerial(QStringLiteral("COM3"));
  p.detectar_porta_serial = 1;
  ASSERT_TRUE(AbrirPortaBalanca(&porta, p));
  QElapsedTimer relogio;
  relogio.start();
  DetectarPortaBalanca(p, &porta);
  // The expected time is about 372 ms, from 3 times 31 times 4; the large margin keeps a slow
  // machine from failing the test.
  EXPECT_LT(relogio.elapsed(), 20000);  // 3 lines of 31 x 4 ms; a generous bound
  const auto shown = mensagens.shown();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].kind, QStringLiteral("MessageDlg"));
  EXPECT_EQ(shown[0].text, QStringLiteral("Atenção! Balança não localizada! Verifique se a Balança está ligada e "
                                          "conectada na Estação de Trabalho!!"));
  // A failed search leaves the configured port in the database.
  EXPECT_EQ(portaDoItem(500), QStringLiteral("COM3"));
}

TEST_F(Rotinas, DetectionOnlyWhenSwitchedOn) {
  scalesim::SimulatorThread mudo;
  bench->setStationMap(QStringLiteral("COM3=%1\n").arg(escala(mudo, {})));
  SerialPort porta;
  // The line is silent, so a search would end in the warning; no message means that none was made.
  const TParametrizacaoPeriferico p = balancaSerial(QStringLiteral("COM3"));  // detectar_porta_serial 0
  ASSERT_TRUE(AbrirPortaBalanca(&porta, p));
  DetectarPortaBalanca(p, &porta);
  EXPECT_TRUE(porta.connected());
  EXPECT_TRUE(mensagens.shown().empty());
}

TEST_F(Rotinas, SamplingAPort) {
  scalesim::SimulatorThread mudo, balanca;
  bench->setStationMap(QStringLiteral("COM1=%1\nCOM2=%2\n").arg(escala(mudo, {}), escala(balanca, {"P1\r\n"})));
  ASSERT_TRUE(balanca.waitForFrames(1));
  SerialPort porta;
  // An empty sample means silence, not failure: the port has been opened and stays open.
  EXPECT_TRUE(LerAmostraPorta(&porta, QStringLiteral("COM1")).isEmpty());
  EXPECT_TRUE(porta.connected());
  EXPECT_EQ(porta.port(), QStringLiteral("COM1"));
  // The same object moves from COM1 to COM2. More than one frame may have gathered, so only the
  // beginning is compared.
  EXPECT_TRUE(LerAmostraPorta(&porta, QStringLiteral("COM2")).startsWith(QStringLiteral("P1")));
  EXPECT_TRUE(porta.connected());
  // The port held before is closed even though the new one cannot be opened, so after an empty
  // sample connected() tells silence from a missing port.
  EXPECT_TRUE(LerAmostraPorta(&porta, QStringLiteral("COM7")).isEmpty());  // not in the map
  EXPECT_FALSE(porta.connected());
  EXPECT_TRUE(LerAmostraPorta(nullptr, QStringLiteral("COM2")).isEmpty());
}

TEST_F(Rotinas, RecordingThePortHasNoCommitOfItsOwn) {
  TParametrizacaoPeriferico p = balancaSerial(QStringLiteral("COM3"));
  // A blank name is ignored, so the stored port is not wiped.
  GravarPortaSerialBalanca(p, QStringLiteral("   "));
  EXPECT_EQ(portaDoItem(500), QStringLiteral("COM3"));
  db::Database& banco = DataModule_Library->Database1;
  // The write joins the caller's transaction and disappears with its rollback. Outside a
  // transaction, as in the last call, it takes effect directly.
  banco.startTransaction();
  GravarPortaSerialBalanca(p, QStringLiteral("COM4"));
  banco.rollback();
  EXPECT_EQ(portaDoItem(500), QStringLiteral("COM3"));
  GravarPortaSerialBalanca(p, QStringLiteral("COM4"));
  EXPECT_EQ(portaDoItem(500), QStringLiteral("COM4"));
}

TEST_F(Rotinas, ATcpScaleConnectsAndDelivers) {
  scalesim::ScaleSimulator sim;
  sim.setSource(std::make_unique<scalesim::FrameSequence>(QList<QByteArray>{"\x02" "S001500\x03"}));
  sim.setInterval(10);
  // A port above 32767: the record holds it whole.
  quint16 porto = 0;
  // Tries numbers from 40100 until one can be listened on; startTcp gives 0 for a number that
  // fails, which keeps the loop going.
  for (quint16 candidato = 40100; candidato < 40300 && !porto; ++candidato) porto = sim.startTcp(candidato);
  // Numbers above 32767 do not fit a signed 16-bit value and would turn negative if the record
  // stored them that way.
  ASSERT_GT(porto, 32767);
  ClientSocket socket;
  TParametrizacaoPeriferico p;
  p.Parametrizado = true;
  p.balancaComunicacao = QStringLiteral("I");
  p.balancaIP = QStringLiteral("127.0.0.1");
  p.balancaIpPorta = porto;
  QSignalSpy lidos(&socket, &ClientSocket::readyRead);
  // False does not mean failure for a socket: the connection is still under way, and
  // BalancaIPConectada waits for its outcome.
  EXPECT_FALSE(AbrirPortaBalanca(&socket, p));  // the connection completes later
  EXPECT_TRUE(BalancaIPConectada(&socket));
  ASSERT_TRUE(lidos.wait(10000));
  EXPECT_TRUE(socket.receiveText().contains(QStringLiteral("S001500")));
  EXPECT_TRUE(mensagens.shown().empty());
  // Reopening drops the old connection first.
  EXPECT_FALSE(AbrirPortaBalanca(&socket, p));
  EXPECT_TRUE(BalancaIPConectada(&socket));
  FecharPorta(&socket);
  EXPECT_FALSE(socket.active());
}

TEST_F(Rotinas, ATcpScaleThatIsNotThereFailsWithinTheWait) {
  ClientSocket socket;
  // balancaComunicacao is left unset; the ClientSocket passed in is enough to choose the TCP path.
  TParametrizacaoPeriferico p;
  p.Parametrizado = true;
  p.balancaIP = QStringLiteral("127.0.0.1");
  p.balancaIpPorta = portaFechada();
  EXPECT_FALSE(AbrirPortaBalanca(&socket, p));
  QElapsedTimer relogio;
  relogio.start();
  EXPECT_FALSE(BalancaIPConectada(&socket));
  EXPECT_LT(relogio.elapsed(), 5000);
  const auto shown = mensagens.shown();
  // The failure is reported once over both calls, with address and port joined as the port name.
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].caption, kAviso);
  EXPECT_EQ(shown[0].text, QStringLiteral("Porta de Comunicação parametrizada \"127.0.0.1:%1\" não existe ou está "
                                          "indisponível.")
                               .arg(p.balancaIpPorta));
}

TEST_F(Rotinas, AnUnusableTcpAddressWarnsAtOnce) {
  ClientSocket socket;
  TParametrizacaoPeriferico p;
  p.Parametrizado = true;
  p.balancaIP = QStringLiteral("127.0.0.1");
  // Nothing can be reached on port 0, so the warning comes from AbrirPortaBalanca itself, with no
  // wait for a connection.
  p.balancaIpPorta = 0;
  EXPECT_FALSE(AbrirPortaBalanca(&socket, p));
  const auto shown = mensagens.shown();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].caption, kAviso);
  EXPECT_TRUE(shown[0].text.startsWith(QStringLiteral("Não foi possível abrir a porta de comunicação \"127.0.0.1:0\n")))
      << shown[0].text.toStdString();
  // The text must be longer than the fixed beginning, which shows that a reason follows; its
  // wording is left open.
  EXPECT_GT(shown[0].text.size(), QStringLiteral("Não foi possível abrir a porta de comunicação \"127.0.0.1:0\n").size());
  EXPECT_FALSE(BalancaIPConectada(nullptr));
}

TEST_F(Rotinas, TemporaryFolderAndCharacterReplacement) {
  const QString pasta = PastaTemporaria();
  EXPECT_EQ(pasta, bench->tmpdir() + QStringLiteral("/MARVOLT/"));
  // SetUp deleted this folder, so PastaTemporaria must create it when called. Its result ends in a
  // slash, and callers append a file name directly.
  EXPECT_TRUE(QDir(pasta).exists());
  // All occurrences are replaced: both A characters in 0012A3A become 1.
  EXPECT_EQ(SubstituirCaractere(QStringLiteral("0012A3A"), QLatin1Char('A'), QLatin1Char('1')),
            QStringLiteral("0012131"));
  EXPECT_EQ(SubstituirCaractere(QStringLiteral("B"), QLatin1Char('A'), QLatin1Char('1')), QStringLiteral("B"));
  EXPECT_EQ(SubstituirCaractere(QString(), QLatin1Char('A'), QLatin1Char('1')), QString());
}

}  // namespace
