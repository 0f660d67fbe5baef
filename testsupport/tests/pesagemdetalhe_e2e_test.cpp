// End to end on the demo plant: each weighing screen opened as the operator
// does (the entry screen's Pesagem), with its station's scale and the
// barcode reader on their pseudo-terminals: both ports held by the screen,
// F1 opening the weighing, a scanned code reaching the screen and a packet
// of blanks doing nothing; both ports let go when the screen closes.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QLabel>

#include "pesagem_planta.h"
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

class PesagemNaPlanta : public ::testing::TestWithParam<pesagemplanta::Estacao> {};

TEST_P(PesagemNaPlanta, AbreComBalancaELeitorDaEstacao) {
  const pesagemplanta::Estacao c = GetParam();
  Plant plant(QString::fromLatin1(c.estacao));
  plant.load(QStringLiteral("pesamod"));
  const QString balanca = plant.scale(QString::fromLatin1(c.porta)).device();
  const QString leitor = plant.reader().slavePath();
  const int balancaAntes = abertos(balanca);
  const int leitorAntes = abertos(leitor);

  const bool visto = pesagemplanta::NaTela(plant, c, [&](QWidget* tela) {
    EXPECT_EQ(abertos(balanca), balancaAntes + 1) << "the scale port";
    EXPECT_EQ(abertos(leitor), leitorAntes + 1) << "the reader port";
    auto* mensagem = tela->findChild<QLabel*>(QStringLiteral("lblMensagem"));
    if (mensagem) mensagem->setText(QStringLiteral("lido"));
    QWidget* foco = tela->focusWidget();
    int mudancas = 0;
    QObject guarda;
    QObject::connect(qApp, &QApplication::focusChanged, &guarda, [&](QWidget*, QWidget* agora) {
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

INSTANTIATE_TEST_SUITE_P(Telas, PesagemNaPlanta,
                         ::testing::Values(pesagemplanta::kQuarteio, pesagemplanta::kGancheira,
                                           pesagemplanta::kCorteMenor),
                         [](const ::testing::TestParamInfo<pesagemplanta::Estacao>& i) {
                           return std::string(i.param.estacao);
                         });

}  // namespace
