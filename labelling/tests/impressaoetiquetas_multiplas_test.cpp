// Multiple labels at the label screen, as the operator gets them: a product
// on standard weight, "&Múltiplas Etiquetas" ticked with the space bar, F5;
// the count dialog takes the number typed and Enter, the boxes are recorded
// and printed one per label; a zero count, a count above the parameters'
// ceiling and a cancel record nothing. Afterwards the switch is off and the
// next F5 prints one box.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "impressaoetiquetas_operador.h"
#include "labelling/u_impressaoetiquetaquantidade.h"

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace {

using Tela = TF_ImpressaoEtiquetas;

class MultiplasTela : public OperadorNaTela {
 protected:
  static void SetUpTestSuite() {
    OperadorNaTela::SetUpTestSuite();
    tdb().exec(QStringLiteral(R"SQL(
UPDATE kovar_ven.produto SET permite_peso_padrao = 1, tipo_peso_padrao = 'A' WHERE sequencial_produto = 950;
INSERT INTO kovar_rh.funcionario (nome, username, utiliza_peso_padrao) VALUES ('OPERADOR', 'OPER1', 1);
)SQL"));
  }

  void TearDown() override {
    OperadorNaTela::TearDown();
    exec(QStringLiteral("UPDATE kovar_pcp.parametros SET quantidade_max_etiq_multipla = NULL"));
  }

  // The product on its standard weight (10 kg net in its 0.5 kg box) and the
  // multiple labels ticked where the operator is.
  Tela* multiplas() {
    Tela* t = inicia();
    EXPECT_EQ(entra(QStringLiteral("3001")), QStringList());
    EXPECT_TRUE(t->CheckBox5->isChecked());
    EXPECT_TRUE(t->CheckBox1->isEnabled());
    t->CheckBox1->setFocus();
    QApplication::processEvents();
    EXPECT_EQ(foco(), QStringLiteral("CheckBox1"));
    tecla(Qt::Key_Space);
    EXPECT_TRUE(t->CheckBox1->isChecked());
    EXPECT_TRUE(t->BitBtn3->isEnabled());  // the standard weight was left
    return t;
  }

  // The count dialog as the operator answers it: each count typed over the
  // last and Enter, then "&Sair". What the dialog showed is kept.
  void contagens(const QStringList& digitadas) {
    ui::seam::answerForm(QStringLiteral("F_ImpressaoEtiquetaQuantidade"), [this, digitadas](ui::Form& f) {
      auto& q = static_cast<TF_ImpressaoEtiquetaQuantidade&>(f);
      ++dialogos_;
      teto_ = q.nedQtdEtq->text();
      for (const QString& n : digitadas) {
        q.nedQtdEtq->setFocus();
        q.nedQtdEtq->selectAll();
        QTest::keyClicks(q.nedQtdEtq, n);
        QTest::keyClick(q.nedQtdEtq, Qt::Key_Return);
        fimDosJobs();
        if (tela_->v_gera_etiqueta) tela_->v_gera_etiqueta->WaitFor();
      }
      q.B_Sair->click();
    });
  }

  // The texts shown, the count dialog left out.
  QStringList mensagens() {
    QStringList r;
    for (const auto& s : scope_.shown())
      if (s.kind != u"TF_ImpressaoEtiquetaQuantidade") r << s.text;
    scope_.clear();
    return r;
  }

  int dialogos_ = 0;
  QString teto_;  // the count the dialog offered
};

TEST_F(MultiplasTela, AContagemDigitadaGravaEImprimeUmaCaixaPorEtiqueta) {
  Tela* t = multiplas();
  contagens({QStringLiteral("3")});
  tecla(Qt::Key_F5);
  fimDosJobs();
  EXPECT_EQ(dialogos_, 1);
  EXPECT_EQ(mensagens(), QStringList());
  EXPECT_EQ(gravadas(), QStringLiteral("10.000|-|1|0 10.000|-|1|0 10.000|-|1|0"));
  EXPECT_EQ(valor(QStringLiteral("SELECT count(DISTINCT numero_caixa) FROM kovar_pcp.lote_entrada")),
            QStringLiteral("3"));
  ASSERT_TRUE(sink_.waitForJobs(3));
  EXPECT_EQ(sink_.jobCount(), 3);
  // The run is over: the switch off; the standard weight ready again.
  EXPECT_FALSE(t->CheckBox1->isChecked());
  EXPECT_TRUE(t->CheckBox5->isChecked());
  EXPECT_TRUE(t->BitBtn3->isEnabled());
  EXPECT_TRUE(t->LedConfirma->Active());
  // The next F5: one box, no dialog.
  EXPECT_EQ(confirma(), QStringList());
  EXPECT_EQ(dialogos_, 1);
  EXPECT_EQ(caixas(), 4);
}

// At a station whose scale writes a file, the switch that reads the file
// is back on and can be used after the run, without automatic weighing.
TEST_F(MultiplasTela, NaEstacaoDeArquivoDeBalancaALeituraVoltaLigada) {
  Tela* t = multiplas();
  QTemporaryDir pasta;
  ASSERT_TRUE(pasta.isValid());
  login_->arquivo_balanca = pasta.filePath(QStringLiteral("peso.txt"));
  ASSERT_FALSE(t->CheckBox2->isChecked());
  contagens({QStringLiteral("2")});
  tecla(Qt::Key_F5);
  fimDosJobs();
  EXPECT_EQ(mensagens(), QStringList());
  EXPECT_EQ(caixas(), 2);
  EXPECT_TRUE(t->b_Liga->isEnabled());
  EXPECT_TRUE(t->b_Liga->isChecked());
  login_->arquivo_balanca.clear();
}

// What the dialog refuses leaves no box: a zero count, a count above the
// ceiling (the ceiling offered as the count), nothing typed and the dialog
// left at once.
TEST_F(MultiplasTela, RecusasDoDialogoNaoGravamCaixas) {
  struct Caso {
    const char* nome;
    const char* teto;  // QUANTIDADE_MAX_ETIQ_MULTIPLA
    QStringList digitadas;
    QString oferecida;
    QStringList vistas;
  };
  const Caso casos[] = {
      {"zero",
       "NULL",
       {QStringLiteral("0")},
       QStringLiteral("0"),
       {QStringLiteral("Informe a quantidade de Etiquetas!")}},
      {"above the ceiling",
       "2",
       {QStringLiteral("3")},
       QStringLiteral("2"),
       {QStringLiteral(
           "A quantidade máxima de etiquetas múltiplas não pode exceder o valor de 2!\rEste parâmetro "
           "está definido na guia Etiquetas.")}},
      {"left at once", "NULL", {}, QStringLiteral("0"), {}},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nome);
    exec(QStringLiteral("UPDATE kovar_pcp.parametros SET quantidade_max_etiq_multipla = %1")
             .arg(QLatin1String(c.teto)));
    Tela* t = multiplas();
    dialogos_ = 0;
    mensagens();
    contagens(c.digitadas);
    tecla(Qt::Key_F5);
    fimDosJobs();
    EXPECT_EQ(dialogos_, 1);
    EXPECT_EQ(teto_, c.oferecida);
    EXPECT_EQ(mensagens(), c.vistas);
    EXPECT_EQ(caixas(), 0);
    EXPECT_EQ(sink_.jobCount(), 0);
    EXPECT_FALSE(t->CheckBox1->isChecked());
    EXPECT_TRUE(t->pesagemAtiva);
    fecha();
  }
}

}  // namespace
