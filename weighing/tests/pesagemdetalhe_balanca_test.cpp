// Scale packets on the weighing screens, from the scale simulator over a
// pseudo-terminal and over TCP: the weights shown, arming per screen, the
// racks' rise, the end of the reversal mode, the routine's error message,
// one confirmation per piece with "Pesagem Automática", and packets that
// arrive during a reading handled after it, in their order.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <QTimer>
#include <functional>
#include <memory>

#include "db/database.h"
#include "devices/clientsocket.h"
#include "devices/datapacket.h"
#include "devices/serialport.h"
#include "pesagemdetalhe_balanca.h"
#include "rtl/exceptions.h"
#include "scalesim.h"
#include "system/handlerwait.h"
#include "testsupport/frame_db_suite.h"
#include "testsupport/stationmapfile.h"
#include "ui/seam.h"
#include "weighing/u_armacaopesagem.h"
#include "weighing/u_pesagemdetalhe.h"

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace {

// A screen that logs each reading it handles and counts its confirmations
// (the confirmation itself is another concern: here it only marks the piece
// as stored, as the record does).
template <class Base>
class Tela : public Base {
 public:
  using Base::Base;
  QStringList log;  // "in:<weight digits>", "out:<weight digits>"
  int leituras = 0;
  int confirmacoes = 0;
  std::function<void(const QString&)> aoLer;  // before the reading
  std::function<void()> aoConfirmar;          // inside the confirmation

  void LeituraGenerica(const QString& v) override {
    const QString peso = v.mid(1, 6);
    log << QStringLiteral("in:") + peso;
    if (aoLer) aoLer(peso);
    Base::LeituraGenerica(v);
    log << QStringLiteral("out:") + peso;
    ++leituras;
  }
  void btnConfirmaClick(QObject*) override {
    ++confirmacoes;
    if (aoConfirmar) aoConfirmar();
    this->Nova_Pesagem = false;
  }
};

enum class Via { Pty, Tcp };

class LeituraBalanca : public FrameDbSuite, public ::testing::WithParamInterface<Via> {
 protected:
  void SetUp() override {
    FrameDbSuite::SetUp();
    // Frames only when a test sends one.
    auto semQuadros = [](scalesim::ScaleSimulator& s) {
      s.setSource(std::make_unique<scalesim::FrameSequence>(QList<QByteArray>{}, false));
    };
    if (GetParam() == Via::Pty) {
      const QString escravo = sim_.startPty(semQuadros);
      ASSERT_FALSE(escravo.isEmpty());
      mapa_.set(QStringLiteral("COM3=%1\n").arg(escravo));
    } else {
      porta_ = sim_.startTcp(semQuadros);
      ASSERT_NE(porta_, 0);
    }
  }

  void TearDown() override {
    tela_.reset();
    sim_.stop();
    FrameDbSuite::TearDown();
  }

  // The screen, its scale connected as the station's generic layout asks
  // ("S012345kg\r\n": stability at 1, six digits from 2, three decimals),
  // weighing open with a product (Pesando), threshold 10 kg, tare 2 kg.
  template <class T>
  T* abre() {
    auto* t = new T(nullptr);
    tela_.reset(t);
    t->FormCreate();
    pesagemteste::BalancaGenerica(*t);
    if (GetParam() == Via::Pty) {
      t->ComPortBalanca->setPort(QStringLiteral("COM3"));
      t->ComDataPacketBalanca->setStopString(QStringLiteral("\r\n"));
      EXPECT_TRUE(t->ComPortBalanca->open()) << t->ComPortBalanca->errorString().toStdString();
    } else {
      t->ssClientBalanca->setHost(QStringLiteral("127.0.0.1"));
      t->ssClientBalanca->setPort(porta_);
      EXPECT_TRUE(t->ssClientBalanca->open());
      EXPECT_TRUE(t->ssClientBalanca->waitForConnected(10000));
      EXPECT_TRUE(QTest::qWaitFor([this] { return sim_.simulator()->clientCount() == 1; }));
    }
    t->Pesando = true;
    t->Nova_Pesagem = true;
    t->PesoMinimoNovaPesagem = 10;
    t->edtTara->setValue(2);
    if (t->edtManualID) t->edtManualID->setText(QStringLiteral("0123456789012345"));
    t->edtProduto->setText(QStringLiteral("1001"));
    for (db::Query* q : {t->Q_DadosEtiqueta, t->Q_Produto}) {
      q->setSQL(QStringLiteral("SELECT 1 AS x"));
      q->Open();
    }
    return t;
  }

  static QByteArray quadro(double kg, bool estavel) {
    return scalesim::GenericFormatter().format({kg, estavel});
  }
  void manda(double kg, bool estavel = true) {
    const QByteArray f = quadro(kg, estavel);
    sim_.configure([f](scalesim::ScaleSimulator& s) { s.send(f); });
  }
  // Sends a reading and waits until the screen has handled it, and what it
  // held back meanwhile.
  template <class T>
  void le(T* t, double kg, bool estavel = true) {
    const QString fim = QStringLiteral("out:") + QString::fromLatin1(quadro(kg, estavel).mid(1, 6));
    const auto antes = t->log.count(fim);
    manda(kg, estavel);
    ASSERT_TRUE(QTest::qWaitFor([&] { return t->log.count(fim) > antes && sys::heldBack() == 0; })) << kg;
  }

  static bool armada(const TF_PesagemDetalhe* t) {
    return t->btnConfirma->isEnabled() && t->LedConfirma->Active();
  }
  static QStringList pesos(const TF_PesagemDetalhe* t) {
    return {t->txtPesoBruto->text(), t->txtTara->text(), t->txtPesoLiquido->text()};
  }

  devtest::StationMapFile mapa_;
  scalesim::SimulatorThread sim_;
  quint16 porta_ = 0;
  std::unique_ptr<TF_PesagemDetalhe> tela_;
};

using TQ = Tela<TF_QuarteioDetalhe>;
using TG = Tela<TF_PesagemGancheiraDetalhe>;
using TC = Tela<TF_PesagemGancheiraDetalheCorteMenor>;

TEST_P(LeituraBalanca, QuarteioArmaNoLimiteDepoisDeUmaLeituraNoLimiteOuAbaixo) {
  TQ* t = abre<TQ>();
  t->Nova_Pesagem = false;  // the last piece was confirmed
  le(t, 12.345);
  EXPECT_FALSE(armada(t));  // still that piece
  EXPECT_EQ(pesos(t), (QStringList{"12.345", "-2.000", "10.345"}));
  EXPECT_DOUBLE_EQ(VariaveisDaTela(TelaPesagem::Quarteio).PesoLido, 12.345 - 2);
  le(t, 20, false);
  EXPECT_FALSE(armada(t));
  EXPECT_FALSE(t->Nova_Pesagem);
  le(t, 10);  // at the threshold: re-armed and armed
  EXPECT_TRUE(t->Nova_Pesagem);
  EXPECT_TRUE(armada(t));
  le(t, 0);  // the scale emptied: nothing changes, the weights again
  EXPECT_TRUE(armada(t));
  EXPECT_EQ(pesos(t), (QStringList{"0.000", "-2.000", "-2.000"}));
  le(t, 9.5);  // a lighter piece
  EXPECT_FALSE(armada(t));
  le(t, 31.2);
  EXPECT_TRUE(armada(t));
  EXPECT_EQ(t->confirmacoes, 0);  // no "Pesagem Automática"
  // A closed weighing drops the packets.
  t->Pesando = false;
  le(t, 40);
  EXPECT_EQ(pesos(t)[0], "31.200");
  EXPECT_TRUE(armada(t));
}

TEST_P(LeituraBalanca, GancheiraSobeSobreOPesoDaGancheira) {
  TG* t = abre<TG>();
  t->edtTara->setValue(5);
  t->pesoGancheiraOLD = 0;  // the first piece of a rack: gross minus the rack and hook tare
  le(t, 30);
  EXPECT_EQ(pesos(t), (QStringList{"30.000", "-5.000", "25.000"}));
  EXPECT_TRUE(armada(t));
  t->pesoGancheiraOLD = 100;  // confirmed: the rack's gross weight now
  t->Nova_Pesagem = false;
  le(t, 112.5);  // the same piece still counts as hanging: no re-arm above the base
  EXPECT_FALSE(armada(t));
  le(t, 100);  // stable at the base: re-armed
  EXPECT_TRUE(t->Nova_Pesagem);
  le(t, 105);  // a rise under the threshold
  EXPECT_FALSE(armada(t));
  le(t, 112.5);
  EXPECT_EQ(pesos(t), (QStringList{"112.500", "-5.000", "12.500"}));
  EXPECT_DOUBLE_EQ(VariaveisDaTela(TelaPesagem::Gancheira).PesoLido, 12.5);
  EXPECT_TRUE(armada(t));
  // A typed label without its data never arms.
  t->Q_DadosEtiqueta->Close();
  le(t, 115);
  EXPECT_FALSE(armada(t));
  t->Q_DadosEtiqueta->Open();
  // A new rack settles: the old one still weighs, then the new empty one is the base.
  t->pesandoNovoPallet = true;
  le(t, 95);
  EXPECT_TRUE(t->pesandoNovoPallet);
  le(t, 40);
  EXPECT_FALSE(t->pesandoNovoPallet);
  EXPECT_DOUBLE_EQ(t->pesoGancheiraOLD, 40);
  le(t, 55);
  EXPECT_TRUE(armada(t));
  EXPECT_EQ(pesos(t), (QStringList{"55.000", "-5.000", "15.000"}));
}

TEST_P(LeituraBalanca, ModoDeEstornoTerminaNaQuedaDaPeca) {
  TG* g = abre<TG>();
  g->pesoGancheiraOLD = 100;
  g->Nova_Pesagem = false;  // the reversed piece was confirmed
  g->Estorno = true;
  g->lblMensagem->setText(QStringLiteral("outra"));
  for (const double kg : {112.0, 95.0, 90.5}) {
    le(g, kg);
    EXPECT_TRUE(g->Estorno) << kg;
    EXPECT_FALSE(armada(g)) << kg;
    EXPECT_EQ(g->lblMensagem->text(), weighing::kMensagemModoEstorno);
  }
  le(g, 80, false);  // unstable: not yet
  EXPECT_TRUE(g->Estorno);
  le(g, 90);  // the reversed piece left: the new base
  EXPECT_FALSE(g->Estorno);
  EXPECT_DOUBLE_EQ(g->pesoGancheiraOLD, 90);
  le(g, 102);
  EXPECT_TRUE(armada(g));
  EXPECT_EQ(g->lblMensagem->text(), weighing::kMensagemModoEstorno);  // G leaves its line as it was

  tela_.reset();
  TC* c = abre<TC>();
  c->pesoGancheiraOLD = 100;
  c->Estorno = true;
  le(c, 88);
  EXPECT_FALSE(c->Estorno);
  le(c, 89);
  EXPECT_EQ(c->lblMensagem->text(), weighing::kMensagemAguardandoPesagem);
  EXPECT_FALSE(armada(c));  // a rise of 1 kg
  c->edtProduto->clear();   // no product: never armed
  le(c, 120);
  EXPECT_FALSE(armada(c));
}

TEST_P(LeituraBalanca, ErroNaLeituraMostraSuaMensagemEATelaContinua) {
  TQ* t = abre<TQ>();
  t->chkPesagemAuto->setChecked(true);
  t->aoConfirmar = [] { throw rtl::Exception(QStringLiteral("Impressora desligada")); };
  ui::seam::Scope scope;
  le(t, 12);
  const auto shown = scope.shown();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].kind, "MessageDlg");
  EXPECT_EQ(shown[0].text, "Erro na Rotina de Pesagem Genérica. Erro:Impressora desligada");
  EXPECT_EQ(TF_PesagemDetalhe::TextoErroLeitura(QStringLiteral("x")),
            "Erro na Rotina de Pesagem Genérica. Erro:x");
  // The next packet is handled as usual.
  t->aoConfirmar = nullptr;
  t->chkPesagemAuto->setChecked(false);
  le(t, 14);
  EXPECT_EQ(pesos(t)[0], "14.000");
  EXPECT_EQ(scope.shown().size(), 1u);
}

// "Pesagem Automática": readings that come while the confirmation runs (its
// message on the screen) start no second confirmation of the piece.
TEST_P(LeituraBalanca, UmaConfirmacaoPorPecaComPesagemAutomatica) {
  TQ* t = abre<TQ>();
  t->chkPesagemAuto->setChecked(true);
  bool mandou = false;
  t->aoConfirmar = [&] {
    if (mandou) return;
    mandou = true;
    manda(12);
    manda(12.001);
    // The confirmation's message is up: the event loop runs until both came.
    EXPECT_TRUE(QTest::qWaitFor([&] { return sys::heldBack() >= (GetParam() == Via::Pty ? 2 : 1); }));
  };
  le(t, 12);
  EXPECT_EQ(t->confirmacoes, 1);
  le(t, 12.5);  // the piece is still there
  EXPECT_EQ(t->confirmacoes, 1);
  EXPECT_FALSE(armada(t));
  // Taken off and the next piece: one more.
  le(t, 0);
  le(t, 11);
  EXPECT_EQ(t->confirmacoes, 2);

  // Confirmed by hand (F5) while the scale keeps sending: the readings run
  // during its message and arm, but start no confirmation of their own.
  t->Nova_Pesagem = true;
  le(t, 13);  // armed and confirmed automatically
  EXPECT_EQ(t->confirmacoes, 3);
  t->Nova_Pesagem = true;
  t->chkPesagemAuto->setChecked(false);
  le(t, 13);
  ASSERT_TRUE(armada(t));
  t->chkPesagemAuto->setChecked(true);
  int duranteF5 = 0;
  t->aoConfirmar = [&] {
    const int antes = t->leituras;
    manda(13);
    EXPECT_TRUE(QTest::qWaitFor([&] { return t->leituras > antes; }));
    duranteF5 = t->leituras - antes;
  };
  t->btnConfirma->click();
  EXPECT_EQ(duranteF5, 1);
  EXPECT_EQ(t->confirmacoes, 4);
}

TEST_P(LeituraBalanca, PacotesDuranteAEsperaDepoisDaLeituraNaOrdem) {
  TQ* t = abre<TQ>();
  t->parametroPeriferico.TempoEspera = 20;
  int retidos = 0;
  t->aoLer = [&](const QString& peso) {
    if (peso != "001000") return;
    manda(2);
    manda(3);
    // Inside the pause: the event loop runs until the two readings came
    // (held back while this one waits).
    QTimer::singleShot(0, t, [&] {
      EXPECT_TRUE(QTest::qWaitFor([&] { return sys::heldBack() >= (GetParam() == Via::Pty ? 2 : 1); }));
      retidos = sys::heldBack();
    });
  };
  le(t, 1);
  ASSERT_GE(retidos, 1);
  if (GetParam() == Via::Pty) {
    ASSERT_TRUE(QTest::qWaitFor([&] { return t->leituras == 3; }));
    EXPECT_EQ(t->log,
              (QStringList{"in:001000", "out:001000", "in:002000", "out:002000", "in:003000", "out:003000"}));
    EXPECT_EQ(pesos(t)[0], "3.000");
  } else {
    // A socket read takes what came: the two frames may be one packet.
    ASSERT_TRUE(QTest::qWaitFor([&] { return t->leituras >= 2 && sys::heldBack() == 0; }));
    ASSERT_GE(t->log.size(), 4);
    EXPECT_EQ(t->log.mid(0, 3), (QStringList{"in:001000", "out:001000", "in:002000"}));
    for (int i = 0; i < t->log.size(); ++i)
      EXPECT_TRUE(t->log[i].startsWith(i % 2 == 0 ? "in:" : "out:")) << t->log.join(' ').toStdString();
  }
}

INSTANTIATE_TEST_SUITE_P(Balanca, LeituraBalanca, ::testing::Values(Via::Pty, Via::Tcp),
                         [](const auto& i) { return i.param == Via::Pty ? "Pty" : "Tcp"; });

}  // namespace
