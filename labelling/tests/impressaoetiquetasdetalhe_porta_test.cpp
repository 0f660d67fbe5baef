// "<F8> Configurar" of the label-number dialog at a station with a serial
// reader: the port's set-up dialog, the settings stored in PORT.INI and the
// port opened again with them (the line changes), Cancel keeping them.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QPointer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include "devices/datapacket.h"
#include "devices/serialport.h"
#include "dialogo_tela.h"
#include "impressaoetiquetas_tela.h"
#include "labelling/u_impressaoetiquetasdetalhe.h"
#include "readersim.h"
#include "system/inifile.h"
#include "testsupport/env_guard.h"
#include "testsupport/portsetup.h"

namespace {

using Detalhe = TF_ImpressaoEtiquetasDetalhe;

// These tests run the label-number dialog on a simulated serial reader, so a change made in the
// port's set-up can be followed to PORT.INI and to the line itself. SetUp maps COM2 to the
// simulator's pseudo-terminal before switching the station to a serial reader, and dialogo() then
// builds the dialog over a screen whose own reader port is closed. The answers for the set-up
// dialog are queued before the click that opens it. Each outcome is read in two independent
// places, through salvo() and through the simulator's baud rate.
class DetalhePorta : public ImpressaoEtiquetasTela {
 protected:
  void SetUp() override {
    ImpressaoEtiquetasTela::SetUp();
    pty_ = leitor_.startPty();
    ASSERT_FALSE(pty_.isEmpty());
    mapa_.set(QStringLiteral("COM2=%1\n").arg(pty_));
    exec(SqlEstacaoLeitorSerial());
  }

  void TearDown() override {
    // The pointer is null when the test never made a dialog or it is already gone, and deleting
    // null does nothing.
    delete dialogo_.data();
    exec(SqlEstacaoLeitorTeclado());
    ImpressaoEtiquetasTela::TearDown();
  }

  Detalhe* dialogo() {
    TF_ImpressaoEtiquetas* t = abre();
    t->ComPortLeitor->close();
    auto* d = new Detalhe(t);
    dialogo_ = d;
    ui::seam::Scope scope;
    d->show();
    QApplication::processEvents();
    return d;
  }

  // A missing file and a missing key both give an empty string, so a failed comparison does not
  // tell them apart.
  QString salvo(const char* chave) const {
    const auto ini = sys::IniFile::load(pasta_.path() + QStringLiteral("/MARVOLT/PORT.INI"));
    return ini ? ini->value(QStringLiteral("ComPortLeitor"), QLatin1String(chave)).value_or(QString())
               : QString();
  }

  readersim::ReaderSimulator leitor_;
  QString pty_;
  QPointer<Detalhe> dialogo_;
  QTemporaryDir pasta_;
  // Declared after pasta_ because its initializer reads that path; members are destroyed in
  // reverse, so the guard goes before the folder is removed.
  EnvGuard tmp_{"TMPDIR", pasta_.path().toUtf8()};
};

TEST_F(DetalhePorta, ConfigurarSetsTheReaderUpStoresItAndOpensItAgain) {
  Detalhe* d = dialogo();
  ASSERT_TRUE(d->ComPortLeitor->connected());
  ASSERT_TRUE(d->B_ConfigScanner->isVisible());
  ASSERT_EQ(leitor_.line()->baudRate, 9600);
  {
    ui::seam::Scope scope;
    devtest::RespondeVelocidade19200();
    QTest::mouseClick(d->B_ConfigScanner, Qt::LeftButton);
    ASSERT_EQ(scope.shown().size(), 1u);
    EXPECT_EQ(scope.shown()[0].name, QStringLiteral("SetupDialog"));
    EXPECT_EQ(scope.pendingAnswers(), 0);
  }
  EXPECT_EQ(salvo("BaudRate"), QStringLiteral("19200"));
  EXPECT_EQ(salvo("Port"), QStringLiteral("COM2"));
  ASSERT_TRUE(d->ComPortLeitor->connected());
  EXPECT_TRUE(d->ComLed3->Active());
  EXPECT_EQ(leitor_.line()->baudRate, 19200);
  // Codes are read again.
  QSignalSpy pacotes(d->DataPacketLeitor, &devices::DataPacket::packet);
  ASSERT_TRUE(leitor_.scan(QStringLiteral("000001")));
  EXPECT_TRUE(pacotes.wait(5000));

  // Cancel: nothing changes.
  {
    ui::seam::Scope scope;
    // Keys are pressed in the dialog before Escape, so Cancel is tried after some input and not on
    // an untouched form.
    devtest::RespondeConfiguracaoPorta({Qt::Key_Tab, Qt::Key_Up, Qt::Key_Escape});
    QTest::mouseClick(d->B_ConfigScanner, Qt::LeftButton);
    EXPECT_EQ(scope.pendingAnswers(), 0);
  }
  EXPECT_EQ(salvo("BaudRate"), QStringLiteral("19200"));
  ASSERT_TRUE(d->ComPortLeitor->connected());
  EXPECT_EQ(leitor_.line()->baudRate, 19200);

  // F8 is OK's key, not the set-up's.
  ui::seam::Scope scope;
  ui::seam::answerForm(QStringLiteral("SetupDialog"), ui::mrCancel);
  QApplication::setActiveWindow(d);
  QTest::keyClick(d->focusWidget() ? d->focusWidget() : d, Qt::Key_F8);
  // The queued answer is still pending, which shows that F8 never opened the set-up dialog.
  EXPECT_EQ(scope.pendingAnswers(), 1);
  EXPECT_TRUE(scope.shown().empty());
}

}  // namespace
