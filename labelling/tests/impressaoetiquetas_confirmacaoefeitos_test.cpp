// What the box confirmation leaves on the screen, as the operator sees it
// after F5 or the scale's own confirmation: the confirm button and its lamp
// once the box is labelled (on a boning line and on a hanging-meat line), and
// after refusals before and after the box is taken (the button goes with
// it), with the weighing armed again in every case; the print date's
// caption still beside its edit.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QTest>
#include <functional>

#include "impressaoetiquetas_caixa_tela.h"

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace {

using Tela = TF_ImpressaoEtiquetas;

class EfeitosConfirmacao : public ConfirmacaoCaixa {
 protected:
  void TearDown() override {
    ConfirmacaoCaixa::TearDown();
    tdb().exec(
        QStringLiteral("UPDATE kovar_pcp.linha_producao SET tipo_processo = 'D' WHERE id_linha_producao = 21;"
                       "UPDATE kovar_ven.produto SET exige_etiqueta_interna = NULL"));
  }
};

struct Caso {
  const char* nome;
  const char* antes;                // SQL before the screen opens
  std::function<void(Tela*)> tela;  // the screen's state before the weighing
  QStringList vistas;               // the messages of the confirmation
  int caixas;                       // boxes recorded
  bool botao, lampada;              // BitBtn3 enabled, LedConfirma lit afterwards
  bool automatica = false;          // the scale confirms by itself (CheckBox2)
};

TEST_F(EfeitosConfirmacao, BotaoELampadaDepoisDoF5) {
  const auto nada = [](Tela*) {};
  const Caso casos[] = {
      {"boning line", "", nada, {}, 1, false, false},
      // The hanging-meat line enables its button once the box is taken, but
      // the scale's polling started again for the next box puts it out, on
      // both ways of confirming.
      {"hanging-meat line",
       "UPDATE kovar_pcp.linha_producao SET tipo_processo = 'T' WHERE id_linha_producao = 21",
       [this](Tela*) { login_->v_origem = QStringLiteral("T"); },
       {},
       1,
       false,
       false},
      {"hanging-meat line, automatic",
       "UPDATE kovar_pcp.linha_producao SET tipo_processo = 'T' WHERE id_linha_producao = 21",
       [this](Tela*) { login_->v_origem = QStringLiteral("T"); },
       {},
       1,
       false,
       false,
       true},
      {"boning line, automatic", "", nada, {}, 1, false, false, true},
      {"internal labels not read",
       "UPDATE kovar_ven.produto SET exige_etiqueta_interna = 1 WHERE sequencial_produto = 950",
       nada,
       {QStringLiteral("É necessário informar as etiquetas Internas <F3>")},
       0,
       true,
       true},
      {"pre-label not read",
       "",
       [](Tela* t) {
         t->vUtilizaPrePesagem = true;
         t->vPreEtiquetasID = 0;
       },
       {QStringLiteral("É Necessário ler a Pré-Etiqueta!")},
       0,
       false,
       true},
      {"no order",
       "",
       [](Tela* t) { t->vIdTabelaPcP = 0; },
       {QStringLiteral(
           "Ordem de Produção inválida!\nVerifique se a OP existe e foi iniciada pelo controle de "
           "Produção")},
       0,
       true,
       true},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nome);
    exec(QStringLiteral("DELETE FROM kovar_pcp.lote_entrada"));
    if (*c.antes) exec(QString::fromLatin1(c.antes));
    Tela* t = pronta();
    t->CheckBox2->setChecked(c.automatica);
    c.tela(t);
    mostradas();
    pesa(12.5);
    if (!c.automatica) {
      ASSERT_TRUE(t->BitBtn3->isEnabled());
      ASSERT_TRUE(t->LedConfirma->Active());
      QWidget* foco = QApplication::focusWidget();
      QTest::keyClick(foco ? foco : t, Qt::Key_F5);
      QApplication::processEvents();
    }
    fimDosJobs();
    EXPECT_EQ(mostradas(), c.vistas);
    EXPECT_EQ(caixas(), c.caixas);
    EXPECT_EQ(t->BitBtn3->isEnabled(), c.botao);
    EXPECT_EQ(t->LedConfirma->Active(), c.lampada);
    EXPECT_TRUE(t->pesagemAtiva);
    fecha();
    tdb().exec(
        QStringLiteral("UPDATE kovar_pcp.linha_producao SET tipo_processo = 'D' WHERE id_linha_producao = 21;"
                       "UPDATE kovar_ven.produto SET exige_etiqueta_interna = NULL"));
  }
}

// "Data Impressão" after a box: in its panel, beside its date edit, whether
// the line lets the operator change the date (its check boxes shown) or not.
TEST_F(EfeitosConfirmacao, ALegendaDaDataDeImpressaoFicaAoLadoDaDataDepoisDaCaixa) {
  for (const int permite : {0, 1}) {
    SCOPED_TRACE(permite);
    exec(QStringLiteral("DELETE FROM kovar_pcp.lote_entrada"));
    exec(QStringLiteral("UPDATE kovar_pcp.linha_producao SET permite_alt_dt_impres_sd_prd = %1 WHERE "
                        "id_linha_producao = 21")
             .arg(permite));
    Tela* t = pronta();
    t->CheckBox2->setChecked(false);
    pesa(12.5);
    ASSERT_TRUE(t->BitBtn3->isEnabled());
    QWidget* foco = QApplication::focusWidget();
    QTest::keyClick(foco ? foco : t, Qt::Key_F5);
    QApplication::processEvents();
    fimDosJobs();
    ASSERT_EQ(caixas(), 1);
    EXPECT_EQ(t->cbDataFixa->isVisible(), permite == 1);
    QLabel* legenda = t->lblDataImpressao;
    const QRect onde = legenda->geometry(), data = t->TolvekDateTimeEdit1->geometry();
    EXPECT_TRUE(legenda->isVisible());
    EXPECT_EQ(legenda->text(), QStringLiteral("&Data Impressão"));
    EXPECT_TRUE(t->pnlProduto->contentsRect().contains(onde))
        << onde.x() << "," << onde.y() << " " << onde.width() << "x" << onde.height();
    EXPECT_LE(onde.right(), data.left());
    EXPECT_NEAR(onde.center().y(), data.center().y(), 2) << onde.y() << " against " << data.y();
    fecha();
  }
  exec(
      QStringLiteral("UPDATE kovar_pcp.linha_producao SET permite_alt_dt_impres_sd_prd = NULL WHERE "
                     "id_linha_producao = 21"));
}

}  // namespace
