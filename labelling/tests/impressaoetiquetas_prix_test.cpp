// A station whose scale weighs on command (the Prix protocol), driven as its
// operator drives it: the product entered shows "Aguardando pesagem..." with
// the confirm button and its lamp on; F5 only sends the scale its command
// byte, and the scale's answer records and prints the box; a press the scale
// does not answer prints nothing; with the standard weight the press
// confirms by itself and no command goes out.
#include <gtest/gtest.h>

#include "impressaoetiquetas_operador.h"

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace {

using Tela = TF_ImpressaoEtiquetas;

const QString kAguardando = QStringLiteral("Aguardando pesagem...");

class PrixTela : public OperadorNaTela {
 protected:
  static void SetUpTestSuite() {
    OperadorNaTela::SetUpTestSuite();
    // The station's scale answers command 5 with a generic frame
    // (STX, "S", six digits of grams, "kg", CR LF).
    tdb().exec(QStringLiteral(R"SQL(
UPDATE kovar_pcp.parametro_balanca_item
   SET id_balanca = 1, caracter_estab = 'S', inicio_string = 2, fim_string = 10, numero_decimais = 3,
       posicoes_estab = 2, posicoes_peso = 3, tamanho_string = 6, protocolo_captura_peso = 1,
       comando_leitura_balanca = 5
 WHERE id_parametro_balanca_item = 1;
UPDATE kovar_ven.produto SET permite_peso_padrao = 1 WHERE sequencial_produto = 950;
)SQL"));
  }

  void TearDown() override {
    OperadorNaTela::TearDown();
    tdb().exec(QStringLiteral(
        "DELETE FROM kovar_rh.funcionario; UPDATE kovar_ven.produto SET tipo_peso_padrao = NULL"));
  }

  // The scale answers each command byte with the load on it (none: silent).
  void carga(std::optional<double> kg) {
    sim_.configure([kg](scalesim::ScaleSimulator& s) {
      s.setCommandCode(5);
      scalesim::GenericFormatter::Layout l;
      l.start = "\x02";
      if (kg)
        s.setSource(std::make_unique<scalesim::ReadingSequence>(
            std::make_unique<scalesim::GenericFormatter>(l), QList<scalesim::Reading>{{*kg, true}}));
      else
        s.setSource(std::make_unique<scalesim::FrameSequence>(QList<QByteArray>{}, false));
    });
  }

  Tela* comProduto() {
    Tela* t = inicia();
    // The lamp's pause after each attempt, short for the test.
    t->TimerEtiquetaLida->setInterval(50);
    EXPECT_EQ(t->parametroPeriferico.protocoloBalancaPrix, 1);
    // Shown and started without a product, the screen waits for none.
    EXPECT_NE(t->lblPesoBruto->text(), kAguardando);
    EXPECT_EQ(entra(QStringLiteral("3001")), QStringList());
    EXPECT_EQ(t->Label5->text(), QStringLiteral("PICANHA CX"));
    return t;
  }

  static QByteArray recebido(const scalesim::SimulatorThread& s) { return s.simulator()->received(); }
};

TEST_F(PrixTela, APesagemPorComandoGravaACaixaComARespostaDaBalanca) {
  carga(12.5);
  Tela* t = comProduto();
  // Waiting for the operator's press.
  EXPECT_EQ(t->lblPesoBruto->text(), kAguardando);
  EXPECT_EQ(t->lblPesoLiq->text(), QStringLiteral("0.000"));
  EXPECT_TRUE(t->BitBtn3->isEnabled());
  EXPECT_TRUE(t->LedConfirma->Active());
  EXPECT_FALSE(t->CheckBox2->isChecked());
  EXPECT_EQ(caixas(), 0);

  const int antes = lidos_;
  tecla(Qt::Key_F5);
  ASSERT_TRUE(QTest::qWaitFor([&] { return lidos_ > antes && sys::heldBack() == 0; }));
  fimDosJobs();
  EXPECT_EQ(recebido(sim_), QByteArray("\x05"));
  EXPECT_EQ(mostradas(), QStringList());
  // The answer's 12.5 kg less the 0.5 kg box, printed.
  EXPECT_EQ(gravadas(), QStringLiteral("12.000|-|1|0"));
  ASSERT_TRUE(sink_.waitForJobs(1));
  EXPECT_EQ(QString::fromLatin1(sink_.jobs()[0]).trimmed(),
            QStringLiteral("^XA^FD") +
                valor(QStringLiteral("SELECT numero_caixa FROM kovar_pcp.lote_entrada")) +
                QStringLiteral("^FS^FD12.000^FS^FD1^FS^XZ"));
  // Ready for the next press.
  EXPECT_EQ(t->lblPesoBruto->text(), kAguardando);
  EXPECT_EQ(t->lblPesoLiq->text(), QStringLiteral("0.000"));
  EXPECT_TRUE(t->BitBtn3->isEnabled());
  EXPECT_TRUE(t->LedConfirma->Active());

  // The next box: one more byte, one more box.
  carga(11);
  const int depois = lidos_;
  tecla(Qt::Key_F5);
  ASSERT_TRUE(QTest::qWaitFor([&] { return lidos_ > depois && sys::heldBack() == 0; }));
  fimDosJobs();
  EXPECT_EQ(recebido(sim_), QByteArray("\x05\x05"));
  EXPECT_EQ(gravadas(), QStringLiteral("12.000|-|1|0 10.500|-|1|0"));
}

// The press alone never prints: a scale that does not answer leaves no box
// and the screen waiting as before.
TEST_F(PrixTela, APressaoSemRespostaNaoImprime) {
  carga(std::nullopt);
  Tela* t = comProduto();
  const int enviados = sim_.framesSent();
  tecla(Qt::Key_F5);
  ASSERT_TRUE(QTest::qWaitFor([&] { return recebido(sim_) == QByteArray("\x05"); }));
  QApplication::processEvents();
  fimDosJobs();
  EXPECT_EQ(sim_.framesSent(), enviados);
  EXPECT_EQ(mostradas(), QStringList());
  EXPECT_EQ(caixas(), 0);
  EXPECT_EQ(sink_.jobCount(), 0);
  EXPECT_TRUE(t->Nova_Pesagem);
  EXPECT_EQ(t->lblPesoBruto->text(), kAguardando);
  EXPECT_TRUE(t->BitBtn3->isEnabled());
  EXPECT_TRUE(t->LedConfirma->Active());
}

// An answer nobody pressed for confirms nothing: one that comes while a
// dialog has the weighing off, and a second one after the press's box was
// confirmed. No box number is drawn, nothing prints, nothing is shown, and
// the screen waits for the operator's press as before.
TEST_F(PrixTela, UmaRespostaAtrasadaNaoConfirma) {
  carga(12.5);
  Tela* t = comProduto();
  const QByteArray resposta = [] {
    scalesim::GenericFormatter::Layout l;
    l.start = "\x02";
    return scalesim::GenericFormatter(l).format({12.5, true});
  }();
  const auto chega = [&] {
    const int antes = lidos_;
    sim_.configure([resposta](scalesim::ScaleSimulator& s) { s.send(resposta); });
    ASSERT_TRUE(QTest::qWaitFor([&] { return lidos_ > antes && sys::heldBack() == 0; }));
    fimDosJobs();
  };
  // A sequence's state is the owner's to read, not a station's.
  const auto sequencia = [] {
    return tdb().value(QStringLiteral("SELECT last_value FROM kovar_pcp.sq_numero_caixa"));
  };
  const QString numero = sequencia();

  // A dialog up: the weighing is off while it waits for the operator.
  t->pesagemAtiva = false;
  chega();
  t->pesagemAtiva = true;
  EXPECT_EQ(mostradas(), QStringList());
  EXPECT_EQ(caixas(), 0);
  EXPECT_EQ(sink_.jobCount(), 0);
  EXPECT_EQ(sequencia(), numero);
  EXPECT_EQ(t->lblPesoBruto->text(), kAguardando);
  EXPECT_TRUE(t->BitBtn3->isEnabled());
  EXPECT_TRUE(t->LedConfirma->Active());

  // The press's box, then a late second answer.
  const int antes = lidos_;
  tecla(Qt::Key_F5);
  ASSERT_TRUE(QTest::qWaitFor([&] { return lidos_ > antes && sys::heldBack() == 0; }));
  ASSERT_TRUE(sink_.waitForJobs(1));
  fimDosJobs();
  EXPECT_EQ(gravadas(), QStringLiteral("12.000|-|1|0"));
  const QString depois = sequencia();
  chega();
  EXPECT_EQ(mostradas(), QStringList());
  EXPECT_EQ(gravadas(), QStringLiteral("12.000|-|1|0"));
  EXPECT_EQ(sink_.jobCount(), 1);
  EXPECT_EQ(sequencia(), depois);
  EXPECT_EQ(t->lblPesoBruto->text(), kAguardando);
  EXPECT_TRUE(t->BitBtn3->isEnabled());
}

// With the standard weight the scale is not asked: F5 records the weight
// typed, and no "Aguardando pesagem..." follows.
TEST_F(PrixTela, ComPesoPadraoAConfirmacaoNaoPedePesagem) {
  tdb().exec(
      QStringLiteral("UPDATE kovar_ven.produto SET tipo_peso_padrao = 'A' WHERE sequencial_produto = 950;"
                     "INSERT INTO kovar_rh.funcionario (nome, username, utiliza_peso_padrao) "
                     "VALUES ('OPERADOR', 'OPER1', 1)"));
  carga(12.5);
  Tela* t = comProduto();
  ASSERT_TRUE(t->CheckBox5->isChecked());
  EXPECT_EQ(foco(), QStringLiteral("ndtPesoPadrao"));
  EXPECT_NE(t->lblPesoBruto->text(), kAguardando);
  tecla(Qt::Key_Return);  // the standard weight as proposed: 10 kg and the box
  ASSERT_TRUE(t->BitBtn3->isEnabled());
  EXPECT_EQ(confirma(), QStringList());
  EXPECT_EQ(recebido(sim_), QByteArray());
  EXPECT_EQ(gravadas(), QStringLiteral("10.000|-|1|0"));
  EXPECT_NE(t->lblPesoBruto->text(), kAguardando);
}

}  // namespace
