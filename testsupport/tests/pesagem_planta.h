#pragma once
// The weighing screens on the demo plant as the operator reaches them: the
// line taken in the entry screen's drop-down, Pesagem, F1 opening the
// weighing; the test's steps then run from the screen's own modal loop.
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QComboBox>
#include <QCoreApplication>
#include <QFile>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <functional>

#include "testsupport/plant.h"

namespace pesagemplanta {

using testsupport::Plant;

// The operator opens the line combo, goes to the line and takes it.
inline void EscolheLinha(Plant& plant, const QString& linha) {
  EXPECT_TRUE(plant.choose(QStringLiteral("cmbLinha"), linha)) << linha.toStdString();
}

struct Estacao {
  const char* estacao;
  const char* entrada;  // the entry screen's export
  const char* linha;    // the line chosen on the entry screen; empty: its default
  const char* tela;     // the weighing screen's objectName
  const char* porta;    // the station's scale
};

inline const Estacao kQuarteio{"QUARTEIO01", "Ex_F_Quarteio", "", "F_QuarteioDetalhe", "COM3"};
inline const Estacao kGancheira{"GANCHEIRA01", "Ex_F_PesagemGancheira", "GANCHEIRA",
                                "F_PesagemGancheiraDetalhe", "COM4"};
inline const Estacao kCorteMenor{"DESOSSA01", "Ex_F_PesagemGancheira", "DESOSSA",
                                 "F_PesagemGancheiraDetalheCorteMenor", "COM5"};

// The screen's printer port, as the demo's station file gives it: the sink.
inline void ImpressoraNoSink(Plant& plant) {
  QFile f(plant.stationFolder() + QStringLiteral("/PORTIMPRESSORA.INI"));
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  for (const char* tela :
       {"F_QuarteioDetalhe", "F_PesagemGancheiraDetalhe", "F_PesagemGancheiraDetalheCorteMenor"})
    f.write(QByteArray("[") + tela + "]\r\nPORTIMPRESSORA=ZEBRA\r\n");
}

// Opens the station's weighing screen from its entry screen (the module
// loaded) and runs passos once, from the screen's own modal loop, when it
// is up with the weighing open; passos closes the screen or it is closed
// after. True when passos ran.
inline bool NaTela(Plant& plant, const Estacao& e, const std::function<void(QWidget* tela)>& passos) {
  if (plant.open(QString::fromLatin1(e.entrada)).isEmpty()) return false;
  if (*e.linha) EscolheLinha(plant, QString::fromLatin1(e.linha));
  // C asks for the printer port first; then F1 is the answer that keeps the
  // screen up.
  if (QByteArray(e.tela).endsWith("CorteMenor")) plant.answer(QStringLiteral("B_Sair"));
  plant.answer(QStringLiteral("btnAbrirPesagem"));
  bool rodou = false;
  QTimer quando;
  quando.setInterval(20);
  QObject::connect(&quando, &QTimer::timeout, &quando, [&] {
    QWidget* tela = plant.find(QString::fromLatin1(e.tela));
    auto* f1 = plant.find<QToolButton>(QStringLiteral("btnAbrirPesagem"));
    if (!tela || !tela->isVisible() || !f1 || f1->text() != QStringLiteral("F1-E&ncerrar Pesagem")) return;
    quando.stop();
    rodou = true;
    passos(tela);
    if (tela->isVisible()) tela->close();
  });
  quando.start();
  auto* pesagem = plant.find<QToolButton>(QStringLiteral("btnPesagem"));
  if (!pesagem) return false;
  pesagem->click();
  return rodou;
}

}  // namespace pesagemplanta
