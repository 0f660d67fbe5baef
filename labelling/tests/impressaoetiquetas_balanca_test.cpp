// The label screen's scale, from the scale simulator over a pseudo-terminal
// and over TCP: each model's frames on the weight labels, the confirmation
// lamp and button, re-arming when the box is taken off, the choice of
// scale, a TCP scale that drops, the scales that weigh on command, the
// reader's packets, and the scale file.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

#include "db/database.h"
#include "devices/clientsocket.h"
#include "devices/datapacket.h"
#include "devices/serialport.h"
#include "impressaoetiquetas_tela.h"
#include "labelling/u_impressaoetiquetas.h"
#include "models.h"
#include "scalesim.h"
#include "system/handlerwait.h"
#include "testsupport/env_guard.h"
#include "testsupport/frame_db_suite.h"
#include "testsupport/stationmapfile.h"
#include "ui/seam.h"

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace {

enum class Via { Pty, Tcp };

// A station item's frame layout, as the simulator's models send it.
struct Modelo {
  const char* nome;    // KOVAR_PCP.BALANCA
  const char* rotina;  // 'G': the station's generic layout
  int inicio, fim;     // frame characters
  int decimais;
  int posEstab, posPeso, tamanho;
  int tamanhoBuffer;  // the frame after its start character (TCP)
};

const Modelo kLider{"LIDER", "M", 2, 3, 3, 0, 0, 0, 9};
const Modelo kToledo{"TOLEDO", "M", 2, 3, 2, 0, 0, 0, 10};
const Modelo kLibraTek{"LIBRATEK", "M", 2, 3, 3, 0, 0, 0, 26};
const Modelo kDigitron{"DIGITRON", "M", 2, 3, 3, 2, 3, 6, 8};
// The serial packet keeps its start character, the TCP frame does not: the
// station's layout counts as each transport delivers.
const Modelo kGenericaSerial{"GENERICA", "G", 2, 10, 3, 2, 3, 6, 0};
const Modelo kGenericaTcp{"GENERICA", "G", 2, 10, 3, 1, 2, 6, 11};

std::unique_ptr<scalesim::FrameFormatter> formatador(const Modelo& m) {
  if (QByteArray(m.rotina) == "G") {
    scalesim::GenericFormatter::Layout l;
    l.start = "\x02";
    return std::make_unique<scalesim::GenericFormatter>(l);
  }
  return scalesim::formatterForModel(QString::fromLatin1(m.nome));
}

class BalancaTela : public FrameDbSuite, public ::testing::WithParamInterface<Via> {
 protected:
  static void SetUpTestSuite() {
    FrameDbSuite::SetUpTestSuite();
    tdb().exec(QStringLiteral(R"(
INSERT INTO kovar_pcp.balanca (id_balanca, nome_modelo_balanca, rotina)
VALUES (1, 'LIDER', 'M'), (2, 'TOLEDO', 'M'), (3, 'LIBRATEK', 'M'), (4, 'DIGITRON', 'M'), (5, 'GENERICA', 'G'),
       (6, 'PRIX', 'M');
INSERT INTO kovar_pcp.parametro_balanca (id_parametro_balanca, codigo_empresa, estacao, balanca,
                                         terminal_sem_porta_serial, tipo_leitor)
VALUES (1, 1, 'ETIQBAL01', 'LIDER', 0, 'N');
-- The product weighed, with the net weight a standard weight takes.
INSERT INTO kovar_ven.produto (sequencial_produto, codigo_produto, descricao, peso_liquido)
VALUES (1001, 1001, 'PICANHA', 4.5);
)"));
  }

  void SetUp() override {
    FrameDbSuite::SetUp();
    exec(QStringLiteral("DELETE FROM kovar_pcp.parametro_balanca_item"));
  }

  void TearDown() override {
    // No warning of a port that is missing, a scale not found ...
    for (const auto& m : scope_.shown()) ADD_FAILURE() << m.text.toStdString();
    tela_.reset();
    for (auto& s : sims_) s->stop();
    FrameDbSuite::TearDown();
  }

  // A simulator that sends only what a test sends; its serial port is COMn
  // (the station map) or its TCP port.
  scalesim::SimulatorThread& simulador(int comando = 0) {
    sims_.push_back(std::make_unique<scalesim::SimulatorThread>());
    auto& sim = *sims_.back();
    auto configura = [comando](scalesim::ScaleSimulator& s) {
      s.setSource(std::make_unique<scalesim::FrameSequence>(QList<QByteArray>{}, false));
      s.setCommandCode(comando);
    };
    if (GetParam() == Via::Pty) {
      const QString escravo = sim.startPty(configura);
      EXPECT_FALSE(escravo.isEmpty());
      mapa_ += QStringLiteral("COM%1=%2\n").arg(sims_.size() + 2).arg(escravo);
      mapaArquivo_.set(mapa_);
    } else {
      EXPECT_NE(sim.startTcp(configura), 0);
    }
    return sim;
  }

  // The scale item of the n-th simulator (1-based) for model m.
  void item(int id, int n, const Modelo& m, int padrao = 1, int prix = 0, int comando = 0) {
    const bool tcp = GetParam() == Via::Tcp;
    const int idBalanca = QByteArray(m.nome) == "LIDER"      ? 1
                          : QByteArray(m.nome) == "TOLEDO"   ? 2
                          : QByteArray(m.nome) == "LIBRATEK" ? 3
                          : QByteArray(m.nome) == "DIGITRON" ? 4
                          : QByteArray(m.nome) == "PRIX"     ? 6
                                                             : 5;
    exec(QStringLiteral(
             "INSERT INTO kovar_pcp.parametro_balanca_item (id_parametro_balanca_item, "
             "id_parametro_balanca, id_balanca, padrao, descricao_balanca, comunicacao, porta, ip, "
             "ip_porta, detectar_porta_serial, sleep, caracter_estab, caracter_zerada, "
             "utiliza_estabilizacao_balanca, tamanho_buffer, tamanho_string, numero_decimais, "
             "inicio_string, fim_string, posicoes_peso, posicoes_estab, quantidade_verificacao_peso, "
             "bits_segundos, bits_dados, bits_parada, protocolo_captura_peso, comando_leitura_balanca) "
             "VALUES (%1, 1, %2, %3, 'BALANCA %1', '%4', %5, %6, %7, 0, 0, '%8', 'I', 1, %9, %10, %11, "
             "%12, %13, %14, %15, 3, 9600, 8, 1, %16, %17)")
             .arg(id)
             .arg(idBalanca)
             .arg(padrao)
             .arg(tcp ? "I" : "S")
             .arg(tcp ? QStringLiteral("NULL") : QStringLiteral("'COM%1'").arg(n + 2))
             .arg(tcp ? QStringLiteral("'127.0.0.1'") : QStringLiteral("NULL"))
             .arg(tcp ? QString::number(sims_[n - 1]->simulator()->tcpPort()) : QStringLiteral("NULL"))
             .arg(QByteArray(m.rotina) == "G" ? "S" : "E")
             .arg(tcp ? m.tamanhoBuffer : 0)
             .arg(m.tamanho)
             .arg(m.decimais)
             .arg(m.inicio)
             .arg(m.fim)
             .arg(m.posPeso)
             .arg(m.posEstab)
             .arg(prix)
             .arg(comando));
  }

  // The screen weighing a product (limit 5 kg, weights validated, tare
  // 0.5 kg), with the station's scales listed and the default one chosen.
  TF_ImpressaoEtiquetas* abre() {
    tela_ = std::make_unique<TF_ImpressaoEtiquetas>(nullptr);
    TF_ImpressaoEtiquetas* t = tela_.get();
    t->FormCreate();
    t->qryBalanca->ParamByName(QStringLiteral("CODIGO_EMPRESA")).setAsInteger(1);
    t->qryBalanca->ParamByName(QStringLiteral("NOME_ESTACAO")).setAsString(QStringLiteral("ETIQBAL01"));
    t->qryBalanca->Open();
    t->parametrizado = true;
    t->CriaListaBalancas();
    // The confirmation reopens the details with the product's keys.
    t->Q_DetalhesProduto->setSQL(QStringLiteral(
        "SELECT CAST(5 AS numeric) AS limite_peso, 0 AS permite_peso_padrao, 'A' AS tipo_peso_padrao,\n"
        "       1001 AS codigo_produto, CAST(:ordem_producao AS numeric) o, CAST(:id_item_tabela_pcp AS text) i,\n"
        "       CAST(:codigo_produto AS text) c, CAST(:origem AS text) g"));
    t->Q_DetalhesProduto->Open();
    t->Label5->setText(QStringLiteral("PICANHA"));
    t->Edit2->setText(QStringLiteral("1001"));
    t->validaPesoMinimoMaximo = true;
    t->p_tara = 0.5;
    t->pesagemAtiva = true;
    t->Nova_Pesagem = true;
    escolhe(t, static_cast<int>(
                   t->qryBalanca->FieldByName(QStringLiteral("ID_PARAMETRO_BALANCA_ITEM")).AsInteger()));
    return t;
  }

  // Chooses the item of the n-th simulator.
  void escolhe(TF_ImpressaoEtiquetas* t, int item, int n = 1) {
    EXPECT_TRUE(t->cmbBalanca->setKeyValue(rtl::Variant(double(item))));
    t->cmbBalancaClick(t->cmbBalanca);
    if (GetParam() == Via::Tcp) {
      EXPECT_TRUE(t->ssClientBalanca->active());
      // The simulator sends to the clients it has taken in.
      EXPECT_TRUE(QTest::qWaitFor([&] { return sims_[n - 1]->simulator()->clientCount() == 1; }));
    } else {
      EXPECT_TRUE(t->ComPortBalanca->connected()) << t->ComPortBalanca->errorString().toStdString();
    }
    contaLeituras(t);
  }

  // What the screen has taken from its scale: serial packets, or socket reads
  // that left no partial frame behind.
  void contaLeituras(TF_ImpressaoEtiquetas* t) {
    QObject::disconnect(conexao_);
    if (GetParam() == Via::Pty) {
      conexao_ =
          QObject::connect(t->ComDataPacketBalanca, &devices::DataPacket::packet, t, [this] { ++lidos_; });
    } else {
      conexao_ = QObject::connect(t->ssClientBalanca, &devices::ClientSocket::readyRead, t, [this, t] {
        if (t->objBalanca->FStringSerial.isEmpty()) ++lidos_;
      });
    }
  }

  // Sends a reading of the n-th simulator and waits until the screen took it.
  void le(const Modelo& m, double kg, bool estavel = true, int n = 1) {
    const QByteArray f = formatador(m)->format({kg, estavel});
    const int antes = lidos_;
    sims_[n - 1]->configure([f](scalesim::ScaleSimulator& s) { s.send(f); });
    ASSERT_TRUE(QTest::qWaitFor([&] { return lidos_ > antes && sys::heldBack() == 0; })) << kg;
  }

  static bool armada(const TF_ImpressaoEtiquetas* t) {
    return t->BitBtn3->isEnabled() && t->LedConfirma->Active();
  }
  // The boxes the scale confirmed went to the confirmation, which refuses
  // them without a production order (its own tests record boxes): n times.
  void recusadasSemOrdem(int n) {
    int recusas = 0;
    for (const auto& m : scope_.shown())
      if (m.text.startsWith(QStringLiteral("Ordem de Produção inválida!"))) ++recusas;
    EXPECT_EQ(recusas, n);
    EXPECT_EQ(int(scope_.shown().size()), n);
    scope_.clear();
  }
  static QStringList pesos(const TF_ImpressaoEtiquetas* t) {
    return {t->lblPesoBruto->text(), t->lblPesoLiq->text()};
  }

  ui::seam::Scope scope_;
  devtest::StationMapFile mapaArquivo_;
  QString mapa_;
  EnvGuard estacao_{"ClientName", QByteArray("ETIQBAL01")};
  std::vector<std::unique_ptr<scalesim::SimulatorThread>> sims_;
  std::unique_ptr<TF_ImpressaoEtiquetas> tela_;
  QMetaObject::Connection conexao_;
  int lidos_ = 0;
};

TEST_P(BalancaTela, LiderQuatroLeiturasIguaisEAbaixoDoLimiteRecomeca) {
  simulador();
  item(1, 1, kLider);
  TF_ImpressaoEtiquetas* t = abre();
  for (int i = 0; i < 3; ++i) le(kLider, 12.345);
  EXPECT_FALSE(armada(t));  // three equal readings
  EXPECT_EQ(pesos(t), (QStringList{"012.345", "011.845"}));
  EXPECT_DOUBLE_EQ(t->Peso_Gravar, 12.345 - 0.5);
  le(kLider, 12.345);
  EXPECT_TRUE(armada(t));
  le(kLider, 12.345, false);  // moving: refused
  EXPECT_FALSE(armada(t));
  le(kLider, 12.345);  // the ring still holds the four
  EXPECT_TRUE(armada(t));
  le(kLider, 3);  // below the product's limit: the ring starts again
  EXPECT_FALSE(armada(t));
  for (int i = 0; i < 3; ++i) le(kLider, 12.345);
  EXPECT_FALSE(armada(t));
  le(kLider, 12.345);
  EXPECT_TRUE(armada(t));
  // Weighing off: frames are not read.
  t->pesagemAtiva = false;
  le(kLider, 20);
  EXPECT_EQ(pesos(t)[0], "012.345");
}

TEST_P(BalancaTela, ToledoCaracteresDeStatusEInstavelRecusado) {
  simulador();
  item(1, 1, kToledo);
  TF_ImpressaoEtiquetas* t = abre();
  le(kToledo, 8.25, false);
  EXPECT_FALSE(armada(t));
  EXPECT_EQ(pesos(t), (QStringList{"8.250", "7.750"}));
  le(kToledo, 8.25);
  EXPECT_FALSE(armada(t));  // one stable reading
  le(kToledo, 8.25);
  EXPECT_TRUE(armada(t));
  le(kToledo, 8.3, false);
  EXPECT_FALSE(armada(t));
  // With automatic weighing an accepted box waits for the scale to empty.
  t->CheckBox2->setChecked(true);
  le(kToledo, 9);
  le(kToledo, 9);
  EXPECT_FALSE(t->Nova_Pesagem);
  // Accepted: the scale-file switch went off and on again, which reset it.
  EXPECT_TRUE(t->b_Liga->isChecked());
  EXPECT_TRUE(t->Timer2->Enabled());
  EXPECT_DOUBLE_EQ(t->ligou, 1);
  le(kToledo, 9);
  le(kToledo, 9);
  EXPECT_FALSE(armada(t));
  le(kToledo, 0);
  EXPECT_TRUE(t->Nova_Pesagem);
  le(kToledo, 10);
  le(kToledo, 10);
  EXPECT_FALSE(t->Nova_Pesagem);  // accepted again
  // Without a product the readings are forgotten.
  t->Label5->setText(QStringLiteral("-"));
  le(kToledo, 10);
  EXPECT_EQ(t->nPeso1, 0);
  EXPECT_EQ(t->nPeso2, 0);
  recusadasSemOrdem(2);
}

TEST_P(BalancaTela, ToledoLiquidoDeUmQuiloNuncaAceito) {
  simulador();
  item(1, 1, kToledo);
  TF_ImpressaoEtiquetas* t = abre();
  t->Q_DetalhesProduto->Close();
  t->Q_DetalhesProduto->setSQL(QStringLiteral("SELECT CAST(1 AS numeric) AS limite_peso"));
  t->Q_DetalhesProduto->Open();
  le(kToledo, 1.5);
  le(kToledo, 1.5);
  EXPECT_FALSE(armada(t));  // 1.0 net
  le(kToledo, 1.6);
  le(kToledo, 1.6);
  EXPECT_TRUE(armada(t));
}

TEST_P(BalancaTela, LibraTekLinhaEstavel) {
  simulador();
  item(1, 1, kLibraTek);
  TF_ImpressaoEtiquetas* t = abre();
  le(kLibraTek, 22.5, false);  // not a stable line: not read
  EXPECT_EQ(pesos(t)[0], "0.00");
  le(kLibraTek, 22.5);
  EXPECT_EQ(pesos(t), (QStringList{"22.500", "22.000"}));
  EXPECT_FALSE(armada(t));
  le(kLibraTek, 22.5);
  EXPECT_TRUE(armada(t));
  le(kLibraTek, 0);
  EXPECT_FALSE(armada(t));
  EXPECT_TRUE(t->Nova_Pesagem);
  // A station without a serial port reads LIBRATEK weights as 0.
  t->parametrizado = false;
  le(kLibraTek, 22.5);
  EXPECT_EQ(pesos(t)[0], "0.000");
  EXPECT_FALSE(armada(t));
}

TEST_P(BalancaTela, DigitronNegativoContinuaNegativo) {
  simulador();
  item(1, 1, kDigitron);
  TF_ImpressaoEtiquetas* t = abre();
  t->Nova_Pesagem = false;
  le(kDigitron, -1.234);
  EXPECT_EQ(pesos(t), (QStringList{"-1.234", "-1.734"}));
  EXPECT_TRUE(t->Nova_Pesagem);  // below the limit: the box was taken off
  EXPECT_FALSE(armada(t));
  le(kDigitron, 14.2, false);
  EXPECT_FALSE(armada(t));
  EXPECT_EQ(pesos(t)[0], "14.200");
  le(kDigitron, 14.2);
  le(kDigitron, 14.2);
  EXPECT_TRUE(armada(t));
}

TEST_P(BalancaTela, GenericaPeloLayoutDaEstacao) {
  simulador();
  const Modelo& m = GetParam() == Via::Pty ? kGenericaSerial : kGenericaTcp;
  item(1, 1, m);
  TF_ImpressaoEtiquetas* t = abre();
  le(m, 7.5, false);
  EXPECT_FALSE(armada(t));
  EXPECT_EQ(pesos(t), (QStringList{"7.500", "7.000"}));
  le(m, 7.5);
  EXPECT_TRUE(armada(t));
  t->Nova_Pesagem = false;
  le(m, 7.5);
  EXPECT_FALSE(armada(t));  // the box already taken
  le(m, 4, false);          // moving below the limit: the next box may come
  EXPECT_TRUE(t->Nova_Pesagem);
}

TEST_P(BalancaTela, ModeloDesconhecidoNaoDaPeso) {
  simulador();
  item(1, 1, kLider);
  exec(QStringLiteral("UPDATE kovar_pcp.balanca SET nome_modelo_balanca = 'OUTRA' WHERE id_balanca = 1"));
  TF_ImpressaoEtiquetas* t = abre();
  for (int i = 0; i < 4; ++i) le(kLider, 12.345);
  exec(QStringLiteral("UPDATE kovar_pcp.balanca SET nome_modelo_balanca = 'LIDER' WHERE id_balanca = 1"));
  EXPECT_EQ(pesos(t)[0], "0.00");
  EXPECT_FALSE(armada(t));
}

TEST_P(BalancaTela, PesoPadraoIgnoraABalanca) {
  simulador();
  item(1, 1, kToledo);
  TF_ImpressaoEtiquetas* t = abre();
  t->CheckBox5->setChecked(true);
  // The product's standard weight is shown, not the scale's 9 kg.
  EXPECT_EQ(pesos(t)[0], "4.500");
  le(kToledo, 9);
  le(kToledo, 9);
  EXPECT_EQ(pesos(t)[0], "4.500");
  EXPECT_FALSE(armada(t));
}

// Choosing a scale connects to that one, not to the first.
TEST_P(BalancaTela, OutraBalancaConectaAEla) {
  auto& a = simulador();
  simulador();
  item(1, 1, kToledo, 1);
  item(2, 2, kLider, 0);
  TF_ImpressaoEtiquetas* t = abre();
  ASSERT_EQ(t->FListaDeBalanca.size(), GetParam() == Via::Pty ? 2u : 1u);
  le(kToledo, 9, true, 1);
  EXPECT_EQ(pesos(t)[0], "9.000");
  escolhe(t, 2, 2);
  if (GetParam() == Via::Tcp) {
    EXPECT_TRUE(QTest::qWaitFor([&] { return a.simulator()->clientCount() == 0; }));
  }
  // The other scale's reading is gone with it: the net is the empty scale's,
  // in the new scale's format, and nothing is there to confirm.
  EXPECT_EQ(pesos(t), (QStringList{"0.00", "-000.500"}));
  EXPECT_FALSE(t->LedConfirma->Active());
  EXPECT_FALSE(t->BitBtn3->isEnabled());
  le(kLider, 4.321, true, 2);
  EXPECT_EQ(pesos(t)[0], "004.321");
  // And back.
  escolhe(t, 1);
  le(kToledo, 6, true, 1);
  EXPECT_EQ(pesos(t)[0], "6.000");
}

// With plastic film the gross shown carries the packaging's tare; a change
// of scale still leaves the net of the empty scale, not the old box's.
TEST_P(BalancaTela, OutraBalancaComFilmeMostraOLiquidoDaBalancaVazia) {
  simulador();
  simulador();
  item(1, 1, kToledo, 1);
  item(2, 2, kToledo, 0);
  TF_ImpressaoEtiquetas* t = abre();
  t->vUtilizaEmbalagemPlastica = 1;
  t->taraAgregada = 0.55;
  le(kToledo, 9, true, 1);
  EXPECT_EQ(pesos(t), (QStringList{"9.050", "8.500"}));
  escolhe(t, 2, 2);
  EXPECT_EQ(pesos(t), (QStringList{"0.00", "-0.500"}));
}

// A new tare (a product, an order, a container) weighs the reading on the
// display again: the net never stays that of the tare before.
TEST_P(BalancaTela, OLiquidoSegueATaraNova) {
  simulador();
  item(1, 1, kToledo);
  TF_ImpressaoEtiquetas* t = abre();
  le(kToledo, 9);
  EXPECT_EQ(pesos(t), (QStringList{"9.000", "8.500"}));
  t->p_tara = 0.73;
  t->ReexibeLiquido();
  EXPECT_EQ(pesos(t), (QStringList{"9.000", "8.270"}));
  // The display only: the weight to record is the next frame's.
  EXPECT_DOUBLE_EQ(t->Peso_Gravar, 9 - 0.5);
  // A gross the screen wrote itself is no reading: the display follows the
  // tare as well.
  t->lblPesoBruto->setText(QStringLiteral("0.000"));
  t->p_tara = 0.64;
  t->ReexibeLiquido();
  EXPECT_EQ(pesos(t), (QStringList{"0.000", "-0.640"}));
  EXPECT_DOUBLE_EQ(t->Peso_Gravar, 9 - 0.5);
  t->p_tara = 0.715;
  t->ReexibeLiquido();
  EXPECT_EQ(pesos(t)[1], "-0.715");
  // Waiting for the scale's answer: nothing to weigh yet.
  t->lblPesoBruto->setText(QStringLiteral("Aguardando pesagem..."));
  t->lblPesoLiq->setText(QStringLiteral("0.000"));
  t->ReexibeLiquido();
  EXPECT_EQ(pesos(t), (QStringList{"Aguardando pesagem...", "0.000"}));
}

// A scale whose link goes: the lamp goes out and no weight is confirmed
// until the scale reads again, with fresh readings.
class BalancaTcp : public BalancaTela {};

TEST_P(BalancaTcp, BalancaQueCaiApagaERecusaAteLerDeNovo) {
  auto& sim = simulador();
  item(1, 1, kToledo);
  TF_ImpressaoEtiquetas* t = abre();
  t->Timer1Timer();
  EXPECT_TRUE(t->StatusBalanca->Active());
  le(kToledo, 9);
  le(kToledo, 9);
  ASSERT_TRUE(armada(t));
  sim.configure([](scalesim::ScaleSimulator& s) { s.hangUp(); });
  ASSERT_TRUE(QTest::qWaitFor([&] { return !t->ssClientBalanca->active(); }));
  ASSERT_TRUE(QTest::qWaitFor([&] { return !armada(t); }));
  EXPECT_FALSE(t->StatusBalanca->Active());
  EXPECT_FALSE(t->BitBtn3->isEnabled());
  // Chosen again it connects; one reading is not yet a stable weight.
  escolhe(t, 1);
  t->Timer1Timer();
  EXPECT_TRUE(t->StatusBalanca->Active());
  le(kToledo, 9);
  EXPECT_FALSE(armada(t));
  le(kToledo, 9);
  EXPECT_TRUE(armada(t));
}

// A scale that weighs on command: the operator's press only sends the
// command byte; the answer is read and confirms the box.
// The command goes down the serial line.
class BalancaSerial : public BalancaTela {};

// A scale item that detects its port: the port it names is silent, the scale
// reads on another one. Choosing the scale finds it there, reads it, and the
// item keeps the port found.
TEST_P(BalancaSerial, ADeteccaoAchaABalancaEmOutraPortaEGuardaAPorta) {
  simulador();  // COM3: silent
  // COM4: the scale, reading on its own.
  const QByteArray quadro = formatador(kToledo)->format({7.25, true});
  sims_.push_back(std::make_unique<scalesim::SimulatorThread>());
  auto& balanca = *sims_.back();
  const QString escravo = balanca.startPty([quadro](scalesim::ScaleSimulator& s) {
    s.setSource(std::make_unique<scalesim::FrameSequence>(QList<QByteArray>{quadro}, true));
    s.setInterval(5);
  });
  ASSERT_FALSE(escravo.isEmpty());
  mapa_ += QStringLiteral("COM4=%1\n").arg(escravo);
  mapaArquivo_.set(mapa_);
  ASSERT_TRUE(balanca.waitForFrames(2));
  item(1, 1, kToledo);
  exec(QStringLiteral("UPDATE kovar_pcp.parametro_balanca_item SET detectar_porta_serial = 1 "
                      "WHERE id_parametro_balanca_item = 1"));
  // The station's company is the operator's: the port found is recorded.
  exec(QStringLiteral("INSERT INTO kovar_fis.empresa (codigo_empresa, razao_social) SELECT 1, 'EMPRESA 1' "
                      "WHERE NOT EXISTS (SELECT 1 FROM kovar_fis.empresa WHERE codigo_empresa = 1)"));
  exec(QStringLiteral("INSERT INTO kovar.usuario_empresa (usuario, codigo_empresa) SELECT 'OPER1', 1 "
                      "WHERE NOT EXISTS (SELECT 1 FROM kovar.usuario_empresa WHERE usuario = 'OPER1' "
                      "AND codigo_empresa = 1)"));
  TF_ImpressaoEtiquetas* t = abre();
  EXPECT_EQ(t->ComPortBalanca->port(), QStringLiteral("COM4"));
  EXPECT_TRUE(t->ComPortBalanca->connected());
  EXPECT_EQ(valor(QStringLiteral("SELECT porta FROM kovar_pcp.parametro_balanca_item "
                                 "WHERE id_parametro_balanca_item = 1")),
            QStringLiteral("COM4"));
  EXPECT_TRUE(QTest::qWaitFor([&] { return pesos(t)[0] == QStringLiteral("7.250"); }));
}

TEST_P(BalancaSerial, ModoComandoSoEnviaOByteDoComando) {
  auto& sim = simulador(5);
  item(1, 1, kToledo, 1, 1, 5);
  TF_ImpressaoEtiquetas* t = abre();
  EXPECT_TRUE(armada(t));  // waiting for the press
  EXPECT_EQ(pesos(t), (QStringList{"Aguardando pesagem...", "0.000"}));
  sim.configure([](scalesim::ScaleSimulator& s) {
    s.setSource(std::make_unique<scalesim::ReadingSequence>(
        scalesim::formatterForModel(QStringLiteral("TOLEDO")), QList<scalesim::Reading>{{11.5, true}}));
  });
  t->Nova_Pesagem = false;
  const int antes = lidos_;
  t->BitBtn31Click(t->BitBtn3);
  EXPECT_TRUE(t->Nova_Pesagem);
  ASSERT_TRUE(QTest::qWaitFor([&] { return lidos_ > antes && sys::heldBack() == 0; }));
  EXPECT_EQ(sim.simulator()->received(), QByteArray("\x05"));
  // The answer was read; the confirmation's clean-up waits for the next
  // press (the first answer does not arm the button, the second confirms).
  EXPECT_DOUBLE_EQ(t->Peso_Gravar, 11);
  EXPECT_EQ(pesos(t), (QStringList{"Aguardando pesagem...", "0.000"}));
  EXPECT_TRUE(armada(t));
  // The answer asks for nothing more; the next press, one more byte.
  const int depois = lidos_;
  t->BitBtn31Click(t->BitBtn3);
  ASSERT_TRUE(QTest::qWaitFor([&] { return lidos_ > depois && sys::heldBack() == 0; }));
  EXPECT_EQ(sim.simulator()->received(), QByteArray("\x05\x05"));
  recusadasSemOrdem(1);
  // With the standard weight the press is no command.
  t->CheckBox5->setChecked(true);
  EXPECT_FALSE(t->PesagemPorComando(t->BitBtn3));
  EXPECT_FALSE(t->PesagemPorComando(t->ComDataPacketBalanca));
}

// The station's ports and sockets are made once per screen, in the order of
// the ports; the combo is locked with a single scale and hidden without a
// serial port; the connection lamp follows the chosen port.
TEST_P(BalancaSerial, ListaDeBalancasComboELampada) {
  simulador();
  item(1, 1, kLider);
  exec(QStringLiteral(
      "INSERT INTO kovar_pcp.parametro_balanca_item (id_parametro_balanca_item, "
      "id_parametro_balanca, id_balanca, padrao, descricao_balanca, comunicacao, ip, ip_porta) "
      "VALUES (2, 1, 2, 0, 'TCP', 'I', '127.0.0.1', 1)"));
  TF_ImpressaoEtiquetas* t = abre();
  ASSERT_EQ(t->FListaDeBalanca.size(), 2u);
  EXPECT_TRUE(qobject_cast<devices::SerialPort*>(t->BalancaDaLista(0)));
  EXPECT_TRUE(qobject_cast<devices::ClientSocket*>(t->BalancaDaLista(1)));
  EXPECT_EQ(t->BalancaDaLista(2), nullptr);
  EXPECT_EQ(t->BalancaDaLista(-1), nullptr);
  EXPECT_EQ(t->ComPortBalanca, t->BalancaDaLista(0));
  EXPECT_EQ(t->ComDataPacketBalanca->port(), t->BalancaDaLista(0));
  const QObject* primeiro = t->BalancaDaLista(0);
  exec(QStringLiteral("DELETE FROM kovar_pcp.parametro_balanca_item WHERE id_parametro_balanca_item = 2"));
  t->CriaListaBalancas();  // once per screen
  EXPECT_EQ(t->FListaDeBalanca.size(), 2u);
  EXPECT_EQ(t->BalancaDaLista(0), primeiro);

  t->AjustaComboBalanca();
  EXPECT_TRUE(t->cmbBalanca->isEnabled());
  EXPECT_FALSE(t->cmbBalanca->isHidden());
  t->qryBalanca->Close();
  t->qryBalanca->Open();  // one scale now
  t->AjustaComboBalanca();
  EXPECT_FALSE(t->cmbBalanca->isEnabled());
  t->parametroPeriferico.TerminalSemPortaSerial = 1;
  t->AjustaComboBalanca();
  EXPECT_TRUE(t->cmbBalanca->isHidden());
  EXPECT_TRUE(t->lblBalanca->isHidden());

  t->Timer1Timer();
  EXPECT_TRUE(t->StatusBalanca->Active());
  t->ComPortBalanca->close();
  t->Timer1Timer();
  EXPECT_FALSE(t->StatusBalanca->Active());
}

// A scanned code: the product code typed as the operator would, the scale
// file switch off, the banner and the piece count cleared.
TEST_P(BalancaSerial, CodigoLidoVaiParaOProduto) {
  simulador();
  item(1, 1, kLider);
  TF_ImpressaoEtiquetas* t = abre();
  t->Edit2->setEnabled(true);
  t->b_Liga->setChecked(true);
  EXPECT_TRUE(t->Timer2->Enabled());
  t->TolvekSpinEdit1->setValue(3);
  t->DataPacketLeitorPacket(QStringLiteral("  2002 \r\n"));
  // The product entry took it: this plant has no order for it, and the
  // refusal empties the product controls.
  ASSERT_FALSE(scope_.shown().empty());
  EXPECT_EQ(scope_.shown().front().text,
            QStringLiteral("Não existe Ordem de Produção ativa para o Produto 2002!"));
  scope_.clear();
  EXPECT_TRUE(t->Edit2->text().isEmpty());
  EXPECT_TRUE(t->Label5->text().isEmpty());
  EXPECT_EQ(t->TolvekSpinEdit1->value(), 0);
  EXPECT_FALSE(t->b_Liga->isChecked());
  EXPECT_FALSE(t->Timer2->Enabled());
  EXPECT_TRUE(t->DadosEntrada.isEmpty());
  // The reader's packet as it comes, its start character kept: the same code.
  t->Edit2->setEnabled(true);
  t->DataPacketLeitorPacket(QStringLiteral("\x02" "2002\r\n"));
  ASSERT_FALSE(scope_.shown().empty());
  EXPECT_EQ(scope_.shown().front().text,
            QStringLiteral("Não existe Ordem de Produção ativa para o Produto 2002!"));
  scope_.clear();
  // A disabled product field takes no code.
  t->Edit2->setEnabled(false);
  t->DataPacketLeitorPacket(QStringLiteral("3003"));
  EXPECT_TRUE(t->Edit2->text().isEmpty());
}

// The scale file: a scale program rewrites it with the current weight; with
// its switch on the screen reads it every half second and deletes it, so
// each weight is read once.
class ArquivoBalanca : public ImpressaoEtiquetasTela {
 protected:
  void SetUp() override {
    ImpressaoEtiquetasTela::SetUp();
    exec(QStringLiteral("DELETE FROM kovar_pcp.parametro_balanca_item"));
    exec(
        QStringLiteral("INSERT INTO kovar_pcp.balanca (id_balanca, nome_modelo_balanca, rotina) "
                       "VALUES (2, 'TOLEDO', 'M') ON CONFLICT DO NOTHING"));
    exec(
        QStringLiteral("INSERT INTO kovar_pcp.parametro_balanca_item (id_parametro_balanca_item, "
                       "id_parametro_balanca, id_balanca, padrao, descricao_balanca, comunicacao) "
                       "VALUES (1, 1, 2, 1, 'TOLEDO ARQUIVO', 'S')"));
  }

  TF_ImpressaoEtiquetas* abreComArquivo() {
    TF_ImpressaoEtiquetas* t = abre();
    login_->arquivo_balanca = arquivo_;
    login_->v_origem = QStringLiteral("D");
    t->qryBalanca->Close();
    t->qryBalanca->ParamByName(QStringLiteral("CODIGO_EMPRESA")).setAsInteger(1);
    t->qryBalanca->ParamByName(QStringLiteral("NOME_ESTACAO")).setAsString(QStringLiteral("ESTACAO01"));
    t->qryBalanca->Open();
    t->Q_DetalhesProduto->setSQL(QStringLiteral("SELECT CAST(5 AS numeric) AS limite_peso"));
    t->Q_DetalhesProduto->Open();
    t->validaPesoMinimoMaximo = true;
    t->Edit2->setText(QStringLiteral("1001"));
    t->lblTara->setText(QStringLiteral("0.500"));
    t->verifica_tara = true;
    return t;
  }

  // The scale program writes a weight; the timer reads it.
  void pesa(TF_ImpressaoEtiquetas* t, double kg) {
    ASSERT_TRUE(scalesim::writeScaleFile(arquivo_, QStringLiteral("TOLEDO"), kg));
    t->Timer2Timer();
    EXPECT_FALSE(QFile::exists(arquivo_)) << kg;
  }
  static bool armada(const TF_ImpressaoEtiquetas* t) {
    return t->BitBtn3->isEnabled() && t->LedConfirma->Active();
  }

  QString arquivo_ = pasta_.filePath(QStringLiteral("peso.txt"));
};

TEST_F(ArquivoBalanca, LigaMostraZeroAteEsvaziarETresLeiturasConfirmam) {
  TF_ImpressaoEtiquetas* t = abreComArquivo();
  ASSERT_TRUE(scalesim::writeScaleFile(arquivo_, QStringLiteral("TOLEDO"), 7));  // an old weight
  t->b_Liga->setChecked(true);
  EXPECT_TRUE(t->Timer2->Enabled());
  EXPECT_FALSE(QFile::exists(arquivo_));
  EXPECT_FALSE(armada(t));
  // A full box on the scale when switched on counts as 0 until emptied.
  for (int i = 0; i < 3; ++i) pesa(t, 12.5);
  EXPECT_EQ(t->lblPesoBruto->text(), "0.000");
  EXPECT_EQ(t->lblPesoLiq->text(), "-0.500");
  EXPECT_FALSE(armada(t));
  pesa(t, 3);  // emptied below the limit
  EXPECT_DOUBLE_EQ(t->ligou, 0);
  EXPECT_FALSE(armada(t));
  pesa(t, 12.5);
  pesa(t, 12.5);
  EXPECT_FALSE(armada(t));  // two readings
  pesa(t, 12.5);
  EXPECT_TRUE(armada(t));
  EXPECT_EQ(t->lblPesoBruto->text(), "12.500");
  EXPECT_DOUBLE_EQ(t->Peso_Gravar, 12);
  pesa(t, 13);
  EXPECT_FALSE(armada(t));
  t->b_Liga->setChecked(false);
  EXPECT_FALSE(t->Timer2->Enabled());
}

// Automatic weighing: the box the file's three readings accept goes to the
// confirmation, and the switch goes off and on again, so the same box still
// on the scale is not weighed a second time until the scale is emptied.
TEST_F(ArquivoBalanca, PesagemAutomaticaReligaEEsperaAEsvaziar) {
  TF_ImpressaoEtiquetas* t = abreComArquivo();
  // The confirmation reopens the details with the product's keys.
  t->Q_DetalhesProduto->Close();
  t->Q_DetalhesProduto->setSQL(QStringLiteral(
      "SELECT CAST(5 AS numeric) AS limite_peso, CAST(:ordem_producao AS numeric) o, "
      "CAST(:id_item_tabela_pcp AS text) i, CAST(:codigo_produto AS text) c, CAST(:origem AS text) g"));
  t->Q_DetalhesProduto->Open();
  t->parametrizado = true;
  t->CheckBox2->setChecked(true);
  t->b_Liga->setChecked(true);
  ui::seam::Scope scope;
  pesa(t, 3);  // empty
  for (int i = 0; i < 3; ++i) pesa(t, 12.5);
  const auto confirmacoes = [&scope] {
    int n = 0;
    for (const auto& m : scope.shown())
      if (m.text.startsWith(QStringLiteral("Ordem de Produção inválida!"))) ++n;
    return n;
  };
  EXPECT_EQ(confirmacoes(), 1);  // refused: this screen has no order
  EXPECT_TRUE(t->b_Liga->isChecked());
  for (int i = 0; i < 4; ++i) pesa(t, 12.5);
  EXPECT_EQ(confirmacoes(), 1);
  EXPECT_EQ(t->lblPesoBruto->text(), "0.000");
  // Emptied and a box again: weighed.
  pesa(t, 3);
  for (int i = 0; i < 3; ++i) pesa(t, 11);
  EXPECT_EQ(confirmacoes(), 2);
}

TEST_F(ArquivoBalanca, BalancaVaziaNuncaConfirma) {
  TF_ImpressaoEtiquetas* t = abreComArquivo();
  t->validaPesoMinimoMaximo = false;
  t->b_Liga->setChecked(true);
  for (int i = 0; i < 6; ++i) pesa(t, 0);
  EXPECT_FALSE(armada(t));
  EXPECT_EQ(t->lblPesoBruto->text(), "0.000");
}

TEST_F(ArquivoBalanca, SemProdutoOArquivoFica) {
  TF_ImpressaoEtiquetas* t = abreComArquivo();
  t->b_Liga->setChecked(true);
  t->Edit2->clear();
  ASSERT_TRUE(scalesim::writeScaleFile(arquivo_, QStringLiteral("TOLEDO"), 9));
  t->Timer2Timer();
  EXPECT_TRUE(QFile::exists(arquivo_));
  // A line it cannot use goes too.
  t->Edit2->setText(QStringLiteral("1001"));
  QFile f(arquivo_);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
  f.write("PB:xx\r\n");
  f.close();
  t->Timer2Timer();
  EXPECT_FALSE(QFile::exists(arquivo_));
  // With a scale file the serial packets are not read.
  t->pesagemAtiva = true;
  t->Label5->setText(QStringLiteral("PICANHA"));
  t->parametroPeriferico.CaracterInicio = 2;
  t->parametroPeriferico.CaracterFim = 3;
  t->parametroPeriferico.CaracterEstab = QStringLiteral("E");
  t->parametroPeriferico.NumeroDecimais = 2;
  const QString quadro = QString::fromLatin1(scalesim::ToledoFormatter().format({9, true}));
  t->ComDataPacketBalancaPacket(quadro);
  EXPECT_NE(t->lblPesoBruto->text(), "9.000");
}

std::string NomeDaVia(const ::testing::TestParamInfo<Via>& i) { return i.param == Via::Pty ? "Pty" : "Tcp"; }
INSTANTIATE_TEST_SUITE_P(Balanca, BalancaTela, ::testing::Values(Via::Pty, Via::Tcp), NomeDaVia);
INSTANTIATE_TEST_SUITE_P(Balanca, BalancaTcp, ::testing::Values(Via::Tcp), NomeDaVia);
INSTANTIATE_TEST_SUITE_P(Balanca, BalancaSerial, ::testing::Values(Via::Pty), NomeDaVia);

}  // namespace
