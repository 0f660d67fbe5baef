#pragma once
// The weighing screens on the demo plant as the operator reaches them: the
// line taken in the entry screen's drop-down, Pesagem, F1 opening the
// weighing; the test's steps then run from the screen's own modal loop.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <functional>

#include "printersink.h"
#include "scalesim.h"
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

template <class T>
T* campo(QWidget* tela, const char* nome) {
  T* w = tela->findChild<T*>(QString::fromLatin1(nome));
  EXPECT_NE(w, nullptr) << nome;
  return w;
}

inline QString texto(QWidget* tela, const char* nome) {
  if (auto* l = tela->findChild<QLabel*>(QString::fromLatin1(nome))) return l->text();
  if (auto* e = tela->findChild<QLineEdit*>(QString::fromLatin1(nome))) return e->text();
  ADD_FAILURE() << "no field " << nome;
  return {};
}

// A key as the operator presses it on the screen.
inline void tecla(Plant& plant, QWidget* tela, int k, Qt::KeyboardModifiers m = Qt::NoModifier) {
  QWidget* foco = QApplication::focusWidget();
  if (foco && foco->window() == tela)
    plant.key(k, m);
  else
    QTest::keyClick(tela, Qt::Key(k), m);
}

inline QString kg3(double kg) { return QString::number(kg, 'f', 3); }

// The scale set to kg and read at the screen: six frames sent since, so the
// frames still on the line from before are behind it, and `mostra` (what
// the screen shows) holds. The screen may clear its fields itself: what it
// shows alone proves no reading.
inline bool balancaLida(testsupport::PlantScale& balanca, double kg, const std::function<bool()>& mostra) {
  balanca.setWeight(kg);
  const int quadros = balanca.simulator().framesSent();
  return Plant::waitFor([&] { return balanca.simulator().framesSent() >= quadros + 6 && mostra(); });
}

// One piece as the operator weighs it: the carcass label scanned, when the
// screen reads one (it brings the order's product for it, or the operator
// types produto), the
// scale read at `sem` (without the piece: the empty scale, or the rack with
// the pieces so far), the piece's load settled (`com`, the new reading) and
// F5 once the station is armed. False when it never armed.
inline bool pesa(Plant& plant, const Estacao& e, QWidget* tela, const QString& etiqueta, double sem,
                 double com, const QString& produto = {}) {
  auto& balanca = plant.scale(QString::fromLatin1(e.porta));
  auto* confirma = campo<QAbstractButton>(tela, "btnConfirma");
  auto* produtoEdit = campo<QLineEdit>(tela, "edtProduto");
  if (!confirma || !produtoEdit) return false;
  if (!etiqueta.isEmpty()) {
    auto* etiquetaEdit = campo<QLineEdit>(tela, "edtManualID");
    if (!etiquetaEdit) return false;
    EXPECT_TRUE(plant.scan(etiqueta));
    // The reader's packet moves the focus on, which reads the label.
    EXPECT_TRUE(Plant::waitFor([&] {
      return etiquetaEdit->text() == etiqueta && QApplication::focusWidget() != etiquetaEdit;
    })) << "the label read: "
        << etiquetaEdit->text().toStdString();
  }
  if (!produto.isEmpty() && produtoEdit->text().isEmpty()) {
    // Typed once the cursor is in the field: keys go where the focus is, and
    // a screen just shown may not have it yet.
    produtoEdit->window()->activateWindow();
    produtoEdit->setFocus();
    EXPECT_TRUE(Plant::waitFor([&] { return QApplication::focusWidget() == produtoEdit; }))
        << "the product field never had the cursor";
    EXPECT_TRUE(plant.type(produto));
    EXPECT_EQ(produtoEdit->text(), produto) << "the product typed";
    plant.key(Qt::Key_Tab);
  }
  EXPECT_TRUE(Plant::waitFor([&] { return !produtoEdit->text().isEmpty(); }))
      << "the label's product: " << texto(tela, "lblMensagem").toStdString();
  // The screen reads the scale without the piece, then with it.
  EXPECT_TRUE(balancaLida(balanca, sem, [&] { return texto(tela, "txtPesoBruto") == kg3(sem); }))
      << "read at " << sem << " kg: " << texto(tela, "txtPesoBruto").toStdString();
  balanca.setWeight(com);
  if (!Plant::waitFor([&] { return confirma->isEnabled(); })) {
    ADD_FAILURE() << "never armed at " << com << " kg: " << texto(tela, "lblMensagem").toStdString()
                  << " gross " << texto(tela, "txtPesoBruto").toStdString() << " net "
                  << texto(tela, "txtPesoLiquido").toStdString();
    for (const auto& d : plant.dialogs())
      ADD_FAILURE() << d.name.toStdString() << ": " << d.texts.join(u' ').toStdString();
    return false;
  }
  tecla(plant, tela, Qt::Key_F5);
  return true;
}

// The sink has n jobs (the event loop runs meanwhile: the screen's label
// jobs may need it).
inline bool etiquetas(Plant& plant, int n) {
  return Plant::waitFor([&] { return plant.printer().jobCount() >= n; });
}

}  // namespace pesagemplanta
