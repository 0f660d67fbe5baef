// End to end on the demo plant: each weighing screen opened as the operator
// does (the entry screen's Pesagem), with its station's scale and the
// barcode reader on their pseudo-terminals: both ports held by the screen,
// F1 opening the weighing, a scanned code reaching the screen and a packet
// of blanks doing nothing; both ports let go when the screen closes.
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include "readersim.h"
#include "testsupport/plant.h"

namespace {

using testsupport::Plant;

// How many of this process's descriptors hold the device.
int abertos(const QString& device) {
  const QString alvo = QFileInfo(device).canonicalFilePath();
  int n = 0;
  const QDir fds(QStringLiteral("/proc/self/fd"));
  for (const QFileInfo& f : fds.entryInfoList(QDir::Files | QDir::System | QDir::NoDotAndDotDot))
    if (f.symLinkTarget() == alvo) ++n;
  return n;
}

struct Caso {
  const char* estacao;
  const char* entrada;
  const char* linha;  // the line chosen on the entry screen; empty: its default
  const char* tela;
  const char* porta;  // the station's scale
};

class PesagemNaPlanta : public ::testing::TestWithParam<Caso> {};

TEST_P(PesagemNaPlanta, AbreComBalancaELeitorDaEstacao) {
  const Caso c = GetParam();
  Plant plant(QString::fromLatin1(c.estacao));
  plant.load(QStringLiteral("pesamod"));
  const QString balanca = plant.scale(QString::fromLatin1(c.porta)).device();
  const QString leitor = plant.reader().slavePath();
  const int balancaAntes = abertos(balanca);
  const int leitorAntes = abertos(leitor);

  ASSERT_FALSE(plant.open(QString::fromLatin1(c.entrada)).isEmpty());
  if (*c.linha) {
    // The operator takes the line in the drop-down.
    auto* linhas = plant.find<QComboBox>(QStringLiteral("cmbLinha"));
    ASSERT_NE(linhas, nullptr);
    const int i = linhas->findText(QString::fromLatin1(c.linha));
    ASSERT_GE(i, 0);
    linhas->setFocus();
    linhas->showPopup();
    QTest::keyClick(linhas->view(), Qt::Key_Home);
    for (int k = 0; k < i; ++k) QTest::keyClick(linhas->view(), Qt::Key_Down);
    QTest::keyClick(linhas->view(), Qt::Key_Return);
    ASSERT_EQ(linhas->currentText(), QString::fromLatin1(c.linha));
  }
  // C asks for the printer port first; then F1 is the answer that keeps the
  // screen up.
  if (QByteArray(c.tela).endsWith("CorteMenor")) plant.answer(QStringLiteral("B_Sair"));
  plant.answer(QStringLiteral("btnAbrirPesagem"));

  // Checked from the screen's own modal loop, once it is up with the
  // weighing open (creation may run the event loop before that).
  bool visto = false;
  bool ocupado = false;
  QTimer quando;
  quando.setInterval(20);
  QObject::connect(&quando, &QTimer::timeout, &quando, [&] {
    if (visto || ocupado) return;
    QWidget* tela = plant.find(QString::fromLatin1(c.tela));
    auto* f1 = plant.find<QToolButton>(QStringLiteral("btnAbrirPesagem"));
    if (!tela || !tela->isVisible() || !f1 || f1->text() != QStringLiteral("F1-E&ncerrar Pesagem")) return;
    ocupado = true;
    visto = true;
    EXPECT_EQ(abertos(balanca), balancaAntes + 1) << "the scale port";
    EXPECT_EQ(abertos(leitor), leitorAntes + 1) << "the reader port";
    auto* mensagem = tela->findChild<QLabel*>(QStringLiteral("lblMensagem"));
    if (mensagem) mensagem->setText(QStringLiteral("lido"));
    QWidget* foco = tela->focusWidget();
    int mudancas = 0;
    QObject::connect(qApp, &QApplication::focusChanged, &quando, [&](QWidget*, QWidget* agora) {
      if (agora && agora->window() == tela) ++mudancas;
    });
    // Blanks do nothing; on the boning screen the code after them moves the
    // focus on once (the packets are handled in order). The other two read
    // a code as a carcass label, which their own tests cover.
    EXPECT_TRUE(plant.scan(QStringLiteral("   ")));
    if (QByteArray(c.tela).endsWith("CorteMenor")) {
      EXPECT_TRUE(plant.scan(QStringLiteral("ABC123")));
      EXPECT_TRUE(Plant::waitFor([&] { return tela->focusWidget() != foco; }));
      EXPECT_EQ(mudancas, 1);
    }
    tela->close();
  });
  quando.start();
  plant.find<QToolButton>(QStringLiteral("btnPesagem"))->click();
  EXPECT_TRUE(visto);
  EXPECT_TRUE(Plant::waitFor([&] {
    return abertos(balanca) == balancaAntes && abertos(leitor) == leitorAntes;
  })) << "the screen let its ports go";
  for (const auto& d : plant.dialogs())
    EXPECT_TRUE(d.name == QString::fromLatin1(c.tela) ||
                d.name == QStringLiteral("F_PesagemGancheiraImpressora"))
        << d.name.toStdString() << ": " << d.texts.join(u' ').toStdString();
  EXPECT_TRUE(plant.closeWindows());
}

INSTANTIATE_TEST_SUITE_P(
    Telas, PesagemNaPlanta,
    ::testing::Values(
        Caso{"QUARTEIO01", "Ex_F_Quarteio", "", "F_QuarteioDetalhe", "COM3"},
        Caso{"GANCHEIRA01", "Ex_F_PesagemGancheira", "GANCHEIRA", "F_PesagemGancheiraDetalhe", "COM4"},
        Caso{"DESOSSA01", "Ex_F_PesagemGancheira", "DESOSSA", "F_PesagemGancheiraDetalheCorteMenor", "COM5"}),
    [](const ::testing::TestParamInfo<Caso>& i) { return std::string(i.param.estacao); });

}  // namespace
