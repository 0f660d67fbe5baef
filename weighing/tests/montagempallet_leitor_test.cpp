// The pallet assembly at a station with a serial reader: the port opened
// from PORT.INI at show (or the message naming it), codes read by the
// reader as pallet and hook labels, "<F8> Configurar" with the port's set-up
// dialog (the settings stored and applied to the line, Cancel keeping them),
// and the settings stored when the screen closes.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QPointer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include "devices/datapacket.h"
#include "devices/serialport.h"
#include "pesagemdetalhe_semente.h"
#include "readersim.h"
#include "system/inifile.h"
#include "testsupport/env_guard.h"
#include "testsupport/frame_db_suite.h"
#include "testsupport/portsetup.h"
#include "testsupport/stationmapfile.h"
#include "ui/seam.h"
#include "weighing/u_pesagemgancheiramontagempallet.h"

namespace {

using Tela = TF_PesagemGancheiraMontagemPallet;

// Each test gets its own PORT.INI in a temporary folder, found through TMPDIR, and a simulated
// reader on a pseudo-terminal that the station map presents as COM2. The screen is made by abre(),
// so a test can still rewrite the file with grava() before the port is opened.
class MontagemLeitor : public FrameDbSuite {
 protected:
  static void SetUpTestSuite() {
    FrameDbSuite::SetUpTestSuite();
    // Must run before the script below, whose UPDATE changes only rows that already exist.
    tdb().exec(pesagemteste::kSqlTelas);
    // The layout takes 7 digits from position 2, so the label "R000010701" yields "0000107", the
    // box of lot 107. Pallet 701 is the one the tests read as "P701".
    tdb().exec(QStringLiteral(R"SQL(
UPDATE kovar_pcp.parametro_balanca SET tipo_leitor = 'S';
INSERT INTO kovar_pcp.parametro_codigo_barras (id_parametro_codigo_barras, campo_chave, descricao)
VALUES (1, 10, 'GARRAO');
INSERT INTO kovar_pcp.item_parametro_codigo_barras (id_item_param_codigo_barras, id_parametro_codigo_barras, sequencia,
                                                    coluna_relacionada, posicao, qtd_digitos)
VALUES (1, 1, 1, 'NUMERO_CAIXA', 2, 7);
INSERT INTO kovar_ven.produto (sequencial_produto, codigo_produto, descricao) VALUES (900, 12345, 'GARRAO TRASEIRO');
INSERT INTO kovar_pcp.pallet (id_pallet, data_abertura, usuario_abertura, situacao, tipo)
VALUES (701, LOCALTIMESTAMP(0), 'OPER1', 'C', 'M');
INSERT INTO kovar_pcp.lote_entrada (id_lote_entrada, numero_caixa, sequencial_produto, peso, quantidade, expedido,
                                    cancelado, estorno)
VALUES (107, '0000107', 900, 8.0, 1, 0, 0, 0);
)SQL"));
  }

  void SetUp() override {
    FrameDbSuite::SetUp();
    exec(QStringLiteral("CALL pkg_kovar.set_empresa(1)"));
    // The pseudo-terminal comes first because its path is known only once it has started, and the
    // map entry for COM2 needs it.
    pty_ = leitor_.startPty();
    ASSERT_FALSE(pty_.isEmpty());
    mapa_.set(QStringLiteral("COM2=%1\n").arg(pty_));
    arquivo_ = pasta_.path() + QStringLiteral("/MARVOLT/PORT.INI");
    QDir().mkpath(pasta_.path() + QStringLiteral("/MARVOLT"));
    grava(QStringLiteral("COM2"), 9600);
  }

  // The screen goes before the base class tears down its part. The QPointer is null if the screen
  // has already been deleted, which makes the delete harmless, and the global is cleared so that
  // it does not point at a dead screen.
  void TearDown() override {
    delete tela_.data();
    F_PesagemGancheiraMontagemPallet = nullptr;
    FrameDbSuite::TearDown();
  }

  void grava(const QString& porta, int velocidade) {
    devices::SerialSettings s;
    s.port = porta;
    s.baudRate = velocidade;
    // ASSERT leaves only this function, so a failed save marks the test as failed but the caller
    // goes on.
    ASSERT_TRUE(s.save(arquivo_, QStringLiteral("ComPort3")));
  }

  // The screen shown as "Montar Gancheira" shows it; what the show showed.
  QStringList abre() {
    auto* t = new Tela(nullptr);
    F_PesagemGancheiraMontagemPallet = t;
    tela_ = t;
    t->FormCreate();
    // Opened before show(), since the message about a port that cannot open is raised there. An
    // empty list returned means that the show had nothing to report.
    ui::seam::Scope scope;
    t->show();
    QApplication::processEvents();
    QStringList r;
    for (const auto& m : scope.shown()) r << m.text;
    return r;
  }

  // What PORT.INI holds for the reader.
  QString salvo(const char* chave) const {
    // Loads the file again on each call, so it sees what is on disk and not the screen's copy. A
    // missing file or key gives an empty text, which fails the comparison cleanly.
    const auto ini = sys::IniFile::load(arquivo_);
    return ini ? ini->value(QStringLiteral("ComPort3"), QLatin1String(chave)).value_or(QString()) : QString();
  }

  // A code through the reader, handled.
  void le(const QString& codigo) {
    // The spy exists before the code is sent, so the packet cannot be missed; wait() runs the
    // event loop in which the port is read, for up to 5 seconds.
    QSignalSpy pacotes(tela_->ComDataPacketLeitor, &devices::DataPacket::packet);
    ASSERT_TRUE(leitor_.scan(codigo));
    ASSERT_TRUE(pacotes.wait(5000)) << codigo.toStdString();
  }

  QStringList lista() const {
    QStringList r;
    ui::ClientDataSet& ds = *tela_->Q_EnderecamentoPallet;
    for (int i = 0; i < ds.RecordCount(); ++i)
      r << ds.valueAt(i, ds.fieldIndex(QStringLiteral("NUMERO_CAIXA"))).toString();
    return r;
  }

  // Sends the key to the focused control, as a keyboard would, or to the screen when nothing has
  // the focus. The set-up dialog runs inside this call, so its answers have to be queued before
  // it.
  void f8() {
    QWidget* foco = QApplication::focusWidget();
    QTest::keyClick(foco ? foco : tela_.data(), Qt::Key_F8);
  }

  // The "\r\n" ending has to match the reader's stop string, checked in the first test; otherwise
  // no packet would be completed.
  readersim::ReaderSimulator leitor_{"", "\r\n"};
  QString pty_;
  devtest::StationMapFile mapa_;
  QTemporaryDir pasta_;
  QString arquivo_;
  QPointer<Tela> tela_;
  EnvGuard cliente_{"ClientName", QByteArray("ESTACAO01")};
  // Uses pasta_, so it must stay declared after it: members are initialised in the order of
  // declaration.
  EnvGuard tmp_{"TMPDIR", pasta_.path().toUtf8()};
};

TEST_F(MontagemLeitor, TheReaderReadsPalletAndHookLabels) {
  EXPECT_TRUE(abre().isEmpty());
  Tela* t = tela_;
  ASSERT_TRUE(t->ComPort3->connected());
  EXPECT_EQ(t->ComPort3->port(), QStringLiteral("COM2"));
  EXPECT_EQ(t->ComDataPacketLeitor->stopString(), QStringLiteral("\r\n"));
  EXPECT_TRUE(t->EdtCodBar->isReadOnly());
  EXPECT_TRUE(t->B_CodBarManual->isVisible());
  EXPECT_TRUE(t->SpeedButton3->isVisible());
  EXPECT_EQ(QApplication::focusWidget(), t->edtPallet);

  ui::seam::Scope scope;
  // Lower case on purpose: the field must end up with "P701" and the pallet still be found.
  le(QStringLiteral("p701"));
  EXPECT_EQ(t->v_id_pallet, 701);
  EXPECT_EQ(t->edtPallet->text(), QStringLiteral("P701"));
  le(QStringLiteral("R000010701"));
  EXPECT_EQ(lista(), QStringList{QStringLiteral("0000107")});
  EXPECT_TRUE(t->EdtCodBar->text().isEmpty());
  // A second time: refused, the list as it was.
  le(QStringLiteral("R000010701"));
  ASSERT_EQ(scope.shown().size(), 1u);
  EXPECT_EQ(scope.shown()[0].text, QStringLiteral("Etiqueta já Lida neste Pallet!"));
  EXPECT_EQ(lista().size(), 1);

  // Closing stores the port's settings, as they are.
  grava(QStringLiteral("COM5"), 4800);
  // The file now says COM5 at 4800, but the screen still holds COM2 at 9600 and writes that back.
  // Edits made to PORT.INI while the screen is open are lost when it closes.
  t->close();
  EXPECT_FALSE(t->ComPort3->connected());
  EXPECT_EQ(salvo("Port"), QStringLiteral("COM2"));
  EXPECT_EQ(salvo("BaudRate"), QStringLiteral("9600"));
}

// The message names the port; the operator can still type codes, or set
// the reader's port up with F8.
TEST_F(MontagemLeitor, APortThatCannotOpenIsNamedAndCanBeSetUp) {
  // Replaces the COM2 of SetUp() before the show reads it; the station map has no entry for COM7.
  grava(QStringLiteral("COM7"), 9600);
  EXPECT_EQ(abre(), QStringList{QStringLiteral("Não foi possível iniciar o leitor na porta: COM7")});
  EXPECT_FALSE(tela_->ComPort3->connected());
  EXPECT_TRUE(tela_->B_CodBarManual->isVisible());
  ASSERT_TRUE(tela_->SpeedButton3->isVisible());
  {
    ui::seam::Scope scope;
    // COM7 up to COM2, OK.
    devtest::RespondeConfiguracaoPorta(
        {Qt::Key_Up, Qt::Key_Up, Qt::Key_Up, Qt::Key_Up, Qt::Key_Up, Qt::Key_Return});
    f8();
    // No answer left over proves that the dialog took every key; a single entry shown means that
    // opening the port again raised no further message.
    EXPECT_EQ(scope.pendingAnswers(), 0);
    ASSERT_EQ(scope.shown().size(), 1u) << scope.shown().back().text.toStdString();
  }
  EXPECT_TRUE(tela_->ComPort3->connected());
  EXPECT_EQ(salvo("Port"), QStringLiteral("COM2"));
  le(QStringLiteral("P701"));
  EXPECT_EQ(tela_->v_id_pallet, 701);
}

TEST_F(MontagemLeitor, F8SetsThePortUpStoresItAndOpensItAgain) {
  abre();
  Tela* t = tela_;
  // This is the speed seen on the pseudo-terminal itself. Checking it besides the file and
  // ComPort3 proves that a new setting really reaches the line.
  ASSERT_EQ(leitor_.line()->baudRate, 9600);
  {
    ui::seam::Scope scope;
    devtest::RespondeVelocidade19200();
    f8();
    ASSERT_EQ(scope.shown().size(), 1u);
    EXPECT_EQ(scope.shown()[0].name, QStringLiteral("SetupDialog"));
    EXPECT_EQ(scope.pendingAnswers(), 0);
  }
  EXPECT_EQ(salvo("BaudRate"), QStringLiteral("19200"));
  EXPECT_EQ(salvo("Port"), QStringLiteral("COM2"));
  ASSERT_TRUE(t->ComPort3->connected());
  EXPECT_EQ(t->ComPort3->settings().baudRate, 19200);
  EXPECT_EQ(leitor_.line()->baudRate, 19200);
  le(QStringLiteral("P701"));
  EXPECT_EQ(t->v_id_pallet, 701) << "the reader is read again";

  // Cancel: the settings stay as they were, the port open again.
  {
    ui::seam::Scope scope;
    // Tab and Up change a value before Escape, so the unchanged settings below show that Cancel
    // discards an edit.
    devtest::RespondeConfiguracaoPorta({Qt::Key_Tab, Qt::Key_Up, Qt::Key_Escape});
    f8();
    EXPECT_EQ(scope.pendingAnswers(), 0);
  }
  EXPECT_EQ(salvo("BaudRate"), QStringLiteral("19200"));
  ASSERT_TRUE(t->ComPort3->connected());
  EXPECT_EQ(leitor_.line()->baudRate, 19200);
}

}  // namespace
