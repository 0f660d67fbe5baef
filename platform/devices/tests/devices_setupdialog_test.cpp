// The port's set-up dialog driven from the keyboard: it shows the port's
// settings, OK applies the ones chosen to the open line, Cancel (Esc) keeps
// the port as it was.
#include "devices/setupdialog.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>

#include "scalesim.h"
#include "testsupport/stationmapfile.h"
#include "ui/seam.h"

namespace {

using devices::SerialPort;
using devices::SetupDialog;

struct SetupDialogTest : ::testing::Test {
  devtest::StationMapFile map;
  scalesim::SimulatorThread sim;
  SerialPort port;

  void SetUp() override {
    const QString pty = sim.startPty([](scalesim::ScaleSimulator&) {});
    ASSERT_FALSE(pty.isEmpty());
    map.set(QStringLiteral("COM3=%1\n").arg(pty));
    port.setPort(QStringLiteral("COM3"));
    ASSERT_TRUE(port.open()) << port.errorString().toStdString();
    ASSERT_EQ(sim.line()->baudRate, 9600);
  }

  // Shows the dialog for the port, acting on it with the keys; what it
  // showed when it came up.
  bool mostra(std::initializer_list<Qt::Key> keys, QStringList* mostrado = nullptr, QString* foco = nullptr) {
    ui::seam::Scope scope;
    ui::seam::answerForm(QStringLiteral("SetupDialog"), [&](ui::Form& f) {
      auto& d = static_cast<SetupDialog&>(f);
      QApplication::setActiveWindow(&f);
      if (mostrado)
        *mostrado = {d.cmbPorta->currentText(),      d.cmbVelocidade->currentText(),
                     d.cmbBitsDados->currentText(),  d.cmbParidade->currentText(),
                     d.cmbBitsParada->currentText(), d.cmbControleFluxo->currentText()};
      if (foco && f.focusWidget()) *foco = f.focusWidget()->objectName();
      for (Qt::Key k : keys) QTest::keyClick(f.focusWidget() ? f.focusWidget() : &f, k);
    });
    return devices::ShowSetupDialog(port);
  }
};

TEST_F(SetupDialogTest, OkAppliesTheChosenSettingsToTheOpenLine) {
  QStringList mostrado;
  QString foco;
  // Port, then the rate two steps up (19200), the data bits as they are,
  // even parity, two stop bits (the last), hardware flow control; Enter.
  EXPECT_TRUE(mostra({Qt::Key_Tab, Qt::Key_Down, Qt::Key_Down, Qt::Key_Tab, Qt::Key_Tab, Qt::Key_Down,
                      Qt::Key_Tab, Qt::Key_End, Qt::Key_Tab, Qt::Key_Down, Qt::Key_Return},
                     &mostrado, &foco));
  EXPECT_EQ(mostrado,
            (QStringList{QStringLiteral("COM3"), QStringLiteral("9600"), QStringLiteral("8"),
                         QStringLiteral("Nenhuma"), QStringLiteral("1"), QStringLiteral("Nenhum")}));
  EXPECT_EQ(foco, QStringLiteral("cmbPorta"));
  const devices::SerialSettings& s = port.settings();
  EXPECT_EQ(s.port, QStringLiteral("COM3"));
  EXPECT_EQ(s.baudRate, 19200);
  EXPECT_EQ(s.dataBits, 8);
  EXPECT_EQ(s.parity, devices::Parity::Even);
  EXPECT_EQ(s.stopBits, devices::StopBits::Two);
  EXPECT_EQ(s.flowControl, devices::FlowControl::Hardware);
  ASSERT_TRUE(port.connected());
  const auto line = sim.line();
  ASSERT_TRUE(line);
  EXPECT_EQ(line->baudRate, 19200);
  EXPECT_TRUE(line->twoStopBits);
  EXPECT_TRUE(line->hardwareFlow);
}

TEST_F(SetupDialogTest, CancelLeavesThePortAsItWas) {
  port.setBaudRate(31250);  // a rate the list does not offer is kept as it is
  const devices::SerialSettings antes = port.settings();
  QStringList mostrado;
  EXPECT_FALSE(
      mostra({Qt::Key_Tab, Qt::Key_Down, Qt::Key_Tab, Qt::Key_Tab, Qt::Key_Down, Qt::Key_Escape}, &mostrado));
  EXPECT_EQ(mostrado.value(1), QStringLiteral("31250"));
  EXPECT_EQ(port.settings(), antes);
  // OK without a change applies what the port had.
  EXPECT_TRUE(mostra({Qt::Key_Return}));
  EXPECT_EQ(port.settings(), antes);
}

}  // namespace
