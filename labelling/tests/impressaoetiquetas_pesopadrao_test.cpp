// The standard weight at the label screen, driven as the operator drives it:
// the product entered ticks "Peso Padrão" for an operator who may use it and
// proposes the product's weight with its box; the weight typed and Enter arm
// the confirmation, F5 records it, the scale meanwhile ignored; unticked,
// the scale weighs again. A variable standard weight weighs on the scale and
// records the product's registered weight when the reading is within its
// tolerance, the weighed one beside it; outside, the box is refused.
#include <gtest/gtest.h>

#include "impressaoetiquetas_operador.h"

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace {

using Tela = TF_ImpressaoEtiquetas;

class PesoPadraoTela : public OperadorNaTela {
 protected:
  static void SetUpTestSuite() {
    OperadorNaTela::SetUpTestSuite();
    // 3001 weighs 10 kg net; as a variable standard weight, 0.5 kg less or
    // 1 kg more.
    tdb().exec(QStringLiteral(
        "UPDATE kovar_ven.produto SET permite_peso_padrao = 1, variacao_peso_padrao_minimo = 0.5, "
        "variacao_peso_padrao_maximo = 1 WHERE sequencial_produto = 950"));
  }

  void TearDown() override {
    OperadorNaTela::TearDown();
    tdb().exec(QStringLiteral(
        "DELETE FROM kovar_rh.funcionario; UPDATE kovar_ven.produto SET tipo_peso_padrao = NULL;"
        "UPDATE kovar_pcp.linha_producao SET informar_qtde_pecas = NULL"));
  }

  // The line asks for the pieces: the scale weighs once they are given.
  static void pedePecas() {
    exec(QStringLiteral(
        "UPDATE kovar_pcp.linha_producao SET informar_qtde_pecas = 1 WHERE id_linha_producao = 21"));
  }

  // The product's kind of standard weight and the operator's right.
  static void padrao(const char* tipo, int direito) {
    tdb().exec(
        QStringLiteral("UPDATE kovar_ven.produto SET tipo_peso_padrao = '%1' WHERE sequencial_produto = 950;"
                       "INSERT INTO kovar_rh.funcionario (nome, username, utiliza_peso_padrao) "
                       "VALUES ('OPERADOR', 'OPER1', %2)")
            .arg(QLatin1String(tipo))
            .arg(direito));
  }

  Tela* comProduto() {
    Tela* t = inicia();
    EXPECT_EQ(entra(QStringLiteral("3001")), QStringList());
    EXPECT_EQ(t->Label5->text(), QStringLiteral("PICANHA CX"));
    return t;
  }

  // The standard weight edit's text replaced by the operator's, and Enter.
  void digitaPeso(Tela* t, const QString& kg) {
    ASSERT_EQ(foco(), QStringLiteral("ndtPesoPadrao"));
    t->ndtPesoPadrao->selectAll();
    digita(kg);
    tecla(Qt::Key_Return);
  }
};

TEST_F(PesoPadraoTela, PesoPadraoDigitadoEConfirmado) {
  padrao("A", 1);
  Tela* t = comProduto();
  // Ticked by the entry, the product's 10 kg with its 0.5 kg box proposed.
  EXPECT_TRUE(t->CheckBox5->isVisibleTo(t));
  EXPECT_TRUE(t->CheckBox5->isChecked());
  EXPECT_TRUE(t->CheckBox5->isEnabled());
  EXPECT_FALSE(t->CheckBox2->isEnabled());
  EXPECT_FALSE(t->CheckBox2->isChecked());
  EXPECT_TRUE(t->CheckBox1->isEnabled());
  EXPECT_FALSE(t->cbPesoPadraoVariavel->isVisibleTo(t));
  EXPECT_TRUE(t->ndtPesoPadrao->isVisibleTo(t));
  EXPECT_EQ(t->ndtPesoPadrao->text(), QStringLiteral("10.500"));
  EXPECT_EQ(pesos(t), (QStringList{"10.500", "0.500", "10.000"}));
  EXPECT_EQ(foco(), QStringLiteral("ndtPesoPadrao"));
  EXPECT_FALSE(t->BitBtn3->isEnabled());  // until the weight is left
  EXPECT_FALSE(t->LedConfirma->Active());

  digitaPeso(t, QStringLiteral("11"));
  EXPECT_EQ(pesos(t), (QStringList{"11.000", "0.500", "10.500"}));
  EXPECT_TRUE(t->BitBtn3->isEnabled());
  EXPECT_TRUE(t->LedConfirma->Active());
  // The scale is not read meanwhile.
  pesa(20);
  EXPECT_EQ(pesos(t), (QStringList{"11.000", "0.500", "10.500"}));
  EXPECT_EQ(caixas(), 0);

  EXPECT_EQ(confirma(), QStringList());
  EXPECT_EQ(gravadas(), QStringLiteral("10.500|-|1|0"));
  // Ready for the next box of the same weight.
  EXPECT_TRUE(t->BitBtn3->isEnabled());
  EXPECT_TRUE(t->LedConfirma->Active());
  EXPECT_EQ(confirma(), QStringList());
  EXPECT_EQ(gravadas(), QStringLiteral("10.500|-|1|0 10.500|-|1|0"));
  EXPECT_TRUE(sink_.waitForJobs(2));

  // A weight of 0 confirms nothing.
  t->ndtPesoPadrao->setFocus();
  QApplication::processEvents();
  digitaPeso(t, QStringLiteral("0"));
  EXPECT_FALSE(t->BitBtn3->isEnabled());
  EXPECT_FALSE(t->LedConfirma->Active());
  EXPECT_EQ(confirma(), QStringList());
  EXPECT_EQ(caixas(), 2);
}

// Unticked by the operator, the weights go back to 0 and the scale weighs
// the next box.
TEST_F(PesoPadraoTela, DesmarcadoABalancaVoltaAPesar) {
  padrao("A", 1);
  Tela* t = comProduto();
  t->CheckBox5->setFocus();
  QApplication::processEvents();
  ASSERT_EQ(foco(), QStringLiteral("CheckBox5"));
  tecla(Qt::Key_Space);
  EXPECT_FALSE(t->CheckBox5->isChecked());
  EXPECT_FALSE(t->ndtPesoPadrao->isVisibleTo(t));
  EXPECT_EQ(pesos(t), (QStringList{"0.000", "0.500", "0.000"}));
  EXPECT_FALSE(t->BitBtn3->isEnabled());
  EXPECT_FALSE(t->LedConfirma->Active());
  EXPECT_TRUE(t->CheckBox2->isEnabled());
  pesa(12.5);
  EXPECT_EQ(pesos(t), (QStringList{"12.500", "0.500", "12.000"}));
  ASSERT_TRUE(t->BitBtn3->isEnabled());
  EXPECT_EQ(confirma(), QStringList());
  EXPECT_EQ(gravadas(), QStringLiteral("12.000|-|1|0"));
}

// Without the operator's right the switch stays off and cannot be ticked:
// the scale weighs.
TEST_F(PesoPadraoTela, SemDireitoDoOperadorPesaNaBalanca) {
  padrao("A", 0);
  pedePecas();
  Tela* t = comProduto();
  pecas(2);
  EXPECT_FALSE(t->CheckBox5->isChecked());
  EXPECT_FALSE(t->CheckBox5->isEnabled());
  EXPECT_FALSE(t->ndtPesoPadrao->isVisibleTo(t));
  EXPECT_FALSE(t->CheckBox1->isEnabled());
  pesa(12.5);
  ASSERT_TRUE(t->BitBtn3->isEnabled());
  EXPECT_EQ(confirma(), QStringList());
  EXPECT_EQ(gravadas(), QStringLiteral("12.000|-|1|0"));
  EXPECT_EQ(valor(QStringLiteral("SELECT quantidade::int FROM kovar_pcp.lote_entrada")), QStringLiteral("2"));
}

// The variable standard weight: the scale weighs; within 9.5 to 11 kg net
// (both bounds allowed) the box is recorded with the registered 10 kg and the
// weighed weight beside it; outside, the tolerance is told and no box goes.
TEST_F(PesoPadraoTela, PesoPadraoVariavelDentroEForaDaTolerancia) {
  padrao("V", 1);
  pedePecas();
  Tela* t = comProduto();
  pecas(2);
  EXPECT_TRUE(t->cbPesoPadraoVariavel->isVisibleTo(t));
  EXPECT_TRUE(t->cbPesoPadraoVariavel->isChecked());
  EXPECT_FALSE(t->cbPesoPadraoVariavel->isEnabled());
  EXPECT_FALSE(t->CheckBox5->isVisibleTo(t));
  EXPECT_FALSE(t->CheckBox5->isChecked());
  EXPECT_FALSE(t->CheckBox1->isEnabled());
  EXPECT_FALSE(t->ndtPesoPadrao->isVisibleTo(t));
  const QString fora = QStringLiteral("Peso Líquido Inválido\nDeve estar entre 9.500 Kg e 11.000 Kg !");
  struct Caso {
    double bruto;       // on the scale, with the 0.5 kg box
    const char* caixa;  // recorded: "weight|weighed", empty when refused
  };
  const Caso casos[] = {
      {10.9, "10.000|10.400"}, {10.0, "10.000|9.500"}, {11.5, "10.000|11.000"}, {9.9, ""}, {11.6, ""},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.bruto);
    exec(QStringLiteral("DELETE FROM kovar_pcp.lote_entrada"));
    le(0);  // the last box taken off
    mostradas();
    pesa(c.bruto);
    ASSERT_TRUE(t->BitBtn3->isEnabled());
    const QStringList vistas = confirma();
    if (*c.caixa) {
      EXPECT_EQ(vistas, QStringList());
      EXPECT_EQ(gravadas(), QString::fromLatin1(c.caixa) + QStringLiteral("|1|0"));
    } else {
      EXPECT_EQ(vistas, QStringList{fora});
      EXPECT_EQ(caixas(), 0);
    }
  }
  EXPECT_EQ(sink_.jobCount(), 3);
}

}  // namespace
