/*
 * Drives the base of the scanning dialogs with a simulated reader and checks what a code does on
 * its way in: it arrives as a packet or as typed text, is trimmed, lands in the number edit and
 * runs the edit's exit. The serial tests map the station's COM2 to a pseudo-terminal, so the port
 * is really opened and closed with the dialog. Dialogo records each exit, and the fixture collects
 * the messages that would have been shown. The other tests cover the message form and the function
 * keys.
 */
#include "peripherals/u_dialogoleitor.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QLayout>
#include <QSignalSpy>

#include "devices/datapacket.h"
#include "devices/serialport.h"
#include "frame/u_impressao_etiquetas_mensagem.h"
#include "peripherals/rotinas.h"
#include "readersim.h"
#include "testsupport/stationbench.h"
#include "ui/seam.h"

namespace {

// A scanning dialog: the number edit's exit records what it saw.
class Dialogo : public TF_DialogoLeitor {
 public:
  // Sets the reader's parameters by hand, so no stored station setup decides the test. tipoLeitor
  // makes the difference: "S" is the serial reader, and "L" is used for one that types like a
  // keyboard.
  explicit Dialogo(const QString& tipoLeitor) {
    parametroPeriferico.Parametrizado = true;
    parametroPeriferico.TipoLeitor = tipoLeitor;
    parametroPeriferico.PortaComunicacaoLeitor = QStringLiteral("COM2");
    parametroPeriferico.BitsSegundosLeitor = 9600;
    parametroPeriferico.BitsDadosLeitor = 8;
    parametroPeriferico.BitsParadaLeitor = 1;
    // Start and end marks must match those given to the ReaderSimulator in the serial test, or the
    // packet would not be recognised.
    parametroPeriferico.StringInicioLeitor = QStringLiteral("\x02");
    parametroPeriferico.StringFimLeitor = QStringLiteral("\r\n");
    // Somewhere for the focus to go after the number edit. clientArea() is its parent, and Qt
    // deletes it with the dialog.
    fim = new QLineEdit(clientArea());
    fim->setObjectName(QStringLiteral("fim"));
    clientArea()->layout()->addWidget(fim);
    setTabOrder(btnPesquisar, fim);
  }
  // Stands in for a real dialog's lookup: the text seen at each exit is kept, so a test can check
  // both the value and how often it ran.
  void edtEtiquetaExit() override { saidas << edtEtiqueta->text(); }
  // Showing the dialog is what opens the port; a dialog that is only constructed does not connect
  // here.
  void FormShow() override { ConectaLeitor(); }
  QStringList saidas;
  QLineEdit* fim;
};

class DialogoLeitor : public ::testing::Test {
 protected:
  // One bench for all tests of the suite, so a station map set by one test stays until another
  // replaces it.
  static void SetUpTestSuite() { bench = new pertest::StationBench(QStringLiteral("OPER_PERIF_DIALOGO")); }
  static void TearDownTestSuite() {
    delete bench;
    bench = nullptr;
  }
  // Each test starts with the temporary folder gone, so nothing left by the test before can affect
  // it.
  void SetUp() override { QDir(PastaTemporaria()).removeRecursively(); }

  // The events are run once so that showing and activating have taken effect before the test looks
  // at the port or the focus.
  static void mostra(Dialogo& d) {
    d.show();
    d.activateWindow();
    QApplication::processEvents();
  }

  static inline pertest::StationBench* bench = nullptr;
  // A member of the fixture, so each test has its own and sees only the messages shown during its
  // own run.
  ui::seam::Scope mensagens;
};

TEST_F(DialogoLeitor, SerialReaderOpenWhileShownAndACodeRunsTheExit) {
  readersim::ReaderSimulator leitor("\x02", "\r\n");
  const QString pty = leitor.startPty();
  ASSERT_FALSE(pty.isEmpty());
  // Set before the dialog is shown, since showing it opens COM2.
  bench->setStationMap(QStringLiteral("COM2=%1\n").arg(pty));
  Dialogo d(QStringLiteral("S"));
  mostra(d);
  ASSERT_TRUE(d.ComPortLeitor->connected());
  // While the dialog holds it the weighing screen cannot have it.
  EXPECT_FALSE(PortaComunicacaoExiste(QStringLiteral("COM2")));

  // The edit needs the focus first: the second exit expected below comes from the focus leaving
  // it.
  d.edtEtiqueta->setFocus();
  QApplication::processEvents();
  // Made before the scan, so that a quick packet cannot slip by unseen. The wait then runs events
  // for up to five seconds.
  QSignalSpy pacotes(d.ComDataPacketLeitor, &devices::DataPacket::packet);
  ASSERT_TRUE(leitor.scan(QStringLiteral("  000123  ")));
  ASSERT_TRUE(pacotes.wait(5000));
  EXPECT_EQ(d.CodBarra, QStringLiteral("000123"));
  EXPECT_EQ(d.edtEtiqueta->text(), QStringLiteral("000123"));
  // Once by the code, once by the focus leaving the edit.
  EXPECT_EQ(d.saidas, (QStringList{"000123", "000123"}));
  EXPECT_FALSE(d.ComPortLeitor->settings().discardNull);
  EXPECT_TRUE(mensagens.shown().empty());

  d.close();
  // Closing gives the port back, which the next line confirms through the same check that failed
  // while the dialog was open.
  EXPECT_FALSE(d.ComPortLeitor->connected());
  EXPECT_TRUE(PortaComunicacaoExiste(QStringLiteral("COM2")));
}

// The handler is called directly, without a port. CodBarra starts with an old value to show that a
// blank packet clears it rather than leaving it, while the edit and its exit are not touched.
TEST_F(DialogoLeitor, ABlankPacketDoesNothing) {
  Dialogo d(QStringLiteral("S"));
  d.CodBarra = QStringLiteral("antes");
  d.ComDataPacketLeitorPacket(QStringLiteral(" \r\n"));
  EXPECT_TRUE(d.CodBarra.isEmpty());
  EXPECT_TRUE(d.saidas.isEmpty());
  EXPECT_TRUE(d.edtEtiqueta->text().isEmpty());
}

// Discarding nulls is switched on for "S" only, and LimpaBufferLeitor leaves it off for every type
// tried. An empty type counts as not serial.
TEST_F(DialogoLeitor, DiscardingNullsOnlyForASerialReader) {
  struct Caso {
    const char* tipo;
    bool descarta;
  };
  for (const Caso& c : {Caso{"S", true}, Caso{"L", false}, Caso{"", false}}) {
    SCOPED_TRACE(c.tipo);
    Dialogo d(QString::fromLatin1(c.tipo));
    d.AtivaDescarteNulosLeitor();
    EXPECT_EQ(d.ComPortLeitor->settings().discardNull, c.descarta);
    d.LimpaBufferLeitor();
    EXPECT_FALSE(d.ComPortLeitor->settings().discardNull);
  }
}

TEST_F(DialogoLeitor, AKeyboardReaderOpensNoPort) {
  readersim::ReaderSimulator leitor;
  // The port is there and mapped, so staying unconnected is due to the reader's type and not to a
  // missing device.
  bench->setStationMap(QStringLiteral("COM2=%1\n").arg(leitor.startPty()));
  Dialogo d(QStringLiteral("L"));
  mostra(d);
  EXPECT_FALSE(d.ComPortLeitor->connected());
  EXPECT_TRUE(PortaComunicacaoExiste(QStringLiteral("COM2")));
  // A code typed by the reader reaches the edit as the packet would.
  d.CodBarra = QStringLiteral(" 77 ");
  d.TrataCodigoLido();
  EXPECT_EQ(d.edtEtiqueta->text(), QStringLiteral("77"));
  EXPECT_EQ(d.saidas, QStringList{"77"});
  d.close();
  EXPECT_TRUE(mensagens.shown().empty());
}

// The second dialog, with its own message form, is destroyed before the first shows anything. The
// first must still work afterwards, which a form shared between dialogs would put at risk.
TEST_F(DialogoLeitor, EachDialogItsOwnMessageForm) {
  auto primeiro = std::make_unique<Dialogo>(QStringLiteral("L"));
  TF_ImpressaoEtiquetasMensagem* dele = primeiro->MensagemEtiqueta();
  {
    Dialogo outro(QStringLiteral("L"));
    EXPECT_NE(outro.MensagemEtiqueta(), dele);
  }
  primeiro->MostraMensagemEtiqueta(QStringLiteral("Número de Etiqueta inexistente!"));
  primeiro->MostraMensagemEtiqueta(QStringLiteral("Linha 1\nLinha 2"), true);
  const auto shown = mensagens.shown();
  // Stops the test before shown[0] and shown[1] are read from a shorter list.
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_EQ(shown[0].kind, QStringLiteral("TF_ImpressaoEtiquetasMensagem"));
  EXPECT_EQ(shown[0].text, QStringLiteral("Número de Etiqueta inexistente!"));
  EXPECT_EQ(shown[0].buttons, QStringList{"&OK"});
  EXPECT_EQ(shown[1].text, QStringLiteral("Linha 1\nLinha 2"));
  // The form does not keep the last text once it has been shown, so an old message cannot appear
  // with the next one.
  EXPECT_TRUE(dele->Panel1->Caption().isEmpty());
}

// Keys are sent straight to the dialog's key table, without showing the window. Each counter must
// end at exactly 1: a key bound twice would give 2, and one tied to the wrong button would leave
// another counter at 0.
TEST_F(DialogoLeitor, KeysOfTheScanningDialogs) {
  struct Dlg : Dialogo {
    Dlg() : Dialogo(QStringLiteral("L")) {
      TeclasOkCancela();
      MontaConfigurar();
      QObject::connect(btnConfigurar, &QToolButton::clicked, [this] { ++configurar; });
    }
    void SpeedButton2Click(QObject*) override { ++ok; }
    void SpeedButton1Click(QObject*) override { ++cancela; }
    int ok = 0, cancela = 0, configurar = 0;
  } d;
  EXPECT_EQ(d.SpeedButton2->text(), QStringLiteral("<F5> &OK"));
  EXPECT_EQ(d.SpeedButton1->text(), QStringLiteral("<F4> &Cancel"));
  EXPECT_EQ(d.btnConfigurar->text(), QStringLiteral("<F8> Con&figurar"));
  EXPECT_TRUE(d.keys().dispatch(Qt::Key_F5, Qt::NoModifier));
  EXPECT_TRUE(d.keys().dispatch(Qt::Key_F4, Qt::NoModifier));
  EXPECT_TRUE(d.keys().dispatch(Qt::Key_F8, Qt::NoModifier));
  EXPECT_EQ(d.ok, 1);
  EXPECT_EQ(d.cancela, 1);
  EXPECT_EQ(d.configurar, 1);
}

}  // namespace
