// F1 after the reprint mode, as the operator goes through it: from
// production into reprint (the question confirmed, the reprint's lot shown),
// F1 can be pressed again and ends the mode: the production lot, the
// toolbar's second copy and reversals back by right, F1 itself spent, and
// the next box is production. The reprint button pressed twice returns the
// operation to production but keeps the reprint until F1.
#include <gtest/gtest.h>

#include "impressaoetiquetas_lote.h"
#include "impressaoetiquetas_operador.h"

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace {

using Tela = TF_ImpressaoEtiquetas;

class ProducaoDepoisDaReimpressao : public OperadorNaTela {
 protected:
  static void SetUpTestSuite() {
    OperadorNaTela::SetUpTestSuite();
    LoteDoOperador(tdb(), 9, 20, QStringLiteral("REIMPRESSAO"), QStringLiteral("RE"));
    tdb().exec(QStringLiteral(R"SQL(
UPDATE kovar_pcp.linha_producao SET informar_qtde_pecas = 1 WHERE id_linha_producao = 21;
INSERT INTO kovar_rh.funcionario (nome, username, permite_reimpressao_etiquetas) VALUES ('OPERADOR', 'OPER1', 1);
INSERT INTO kovar_pcp.parametro_usuario_estorno (codigo_empresa, usuario, tipo_permissao_estorno, forma_leitura)
VALUES (1, 'OPER1', 'T', 'M');
)SQL"));
  }

  // The reprint button, its question confirmed.
  void reimpressao(Tela* t) {
    ui::seam::answerNext(QStringLiteral("SpeedButton2"));
    t->B_ReimpressaoClick(nullptr);
    QApplication::processEvents();
    EXPECT_EQ(mostradas(),
              QStringList{QStringLiteral("Passando para o Modo Reimpressão! Deseja continuar?")});
  }

  // 3001 entered, one piece, a 12.5 kg box weighed and F5.
  QStringList caixa(Tela* t) {
    EXPECT_EQ(entra(QStringLiteral("3001")), QStringList());
    pecas(1);
    le(0);
    pesa(12.5);
    EXPECT_TRUE(t->BitBtn3->isEnabled());
    return confirma();
  }
};

TEST_F(ProducaoDepoisDaReimpressao, F1EncerraAReimpressao) {
  Tela* t = inicia();
  EXPECT_FALSE(t->B_Producao->isEnabled());  // production runs
  reimpressao(t);
  ASSERT_EQ(t->Operacao, QStringLiteral("RE"));
  EXPECT_EQ(t->Label22->text(), QStringLiteral("20"));  // the reprint's lot
  EXPECT_TRUE(t->B_Producao->isEnabled());              // F1 ends the reprint

  tecla(Qt::Key_F1);
  EXPECT_EQ(mostradas(), QStringList());
  EXPECT_EQ(t->Operacao, QStringLiteral("PR"));
  EXPECT_FALSE(t->reimpressao);
  EXPECT_EQ(t->Label22->text(), QStringLiteral("10"));
  EXPECT_FALSE(t->B_Producao->isEnabled());
  EXPECT_TRUE(t->B_SegundaVia->isEnabled());
  EXPECT_TRUE(t->B_Estorno->isEnabled());
  EXPECT_TRUE(t->b_EstornaUltimaEtiqueta->isEnabled());
  EXPECT_TRUE(t->B_UltimaEtiqueta->isEnabled());
  EXPECT_TRUE(t->Edit2->isEnabled());
  EXPECT_EQ(foco(), QStringLiteral("Edit2"));
  EXPECT_TRUE(t->pesagemAtiva);
  // The next box is production, in the production lot.
  EXPECT_EQ(caixa(t), QStringList());
  EXPECT_EQ(gravadas(), QStringLiteral("12.000|-|1|0"));
  EXPECT_EQ(valor(QStringLiteral("SELECT id_parametro_lote FROM kovar_pcp.lote_entrada")),
            QStringLiteral("7"));
  EXPECT_TRUE(sink_.waitForJobs(1));
}

// The question's confirm button is offered to the employee whose username
// is the session's user (the login, on the station's own session) when it
// has the reprint right; otherwise only "No" is there.
TEST_F(ProducaoDepoisDaReimpressao, APerguntaOfereceAConfirmacaoAQuemTemODireito) {
  struct Caso {
    const char* nome;
    const char* direito;
    bool oferecida;
  } casos[] = {{"with the right", "1", true}, {"without it", "0", false}};
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nome);
    tdb().exec(QStringLiteral("UPDATE kovar_rh.funcionario SET permite_reimpressao_etiquetas = %1 "
                              "WHERE username = 'OPER1'")
                   .arg(QLatin1String(c.direito)));
    Tela* t = inicia();
    ui::seam::answerNext(QStringLiteral("SpeedButton3"));
    t->B_ReimpressaoClick(nullptr);
    QApplication::processEvents();
    const std::vector<ui::seam::Shown> vistas = scope_.shown();
    ASSERT_EQ(vistas.size(), 1u);
    EXPECT_EQ(vistas[0].text, QStringLiteral("Passando para o Modo Reimpressão! Deseja continuar?"));
    EXPECT_EQ(vistas[0].buttons.contains(QStringLiteral("&Sim")), c.oferecida)
        << vistas[0].buttons.join(u' ').toStdString();
    EXPECT_EQ(t->Operacao, QStringLiteral("PR"));  // not confirmed
    scope_.clear();
    fecha();
  }
  tdb().exec(QStringLiteral(
      "UPDATE kovar_rh.funcionario SET permite_reimpressao_etiquetas = 1 WHERE username = 'OPER1'"));
}

// The reprint button again returns the operation to production with the
// product closed; the reprint holds until F1, which clears it.
TEST_F(ProducaoDepoisDaReimpressao, ReimpressaoDuasVezesEsperaOF1) {
  Tela* t = inicia();
  reimpressao(t);
  t->B_ReimpressaoClick(nullptr);
  QApplication::processEvents();
  EXPECT_EQ(mostradas(), QStringList());  // no question this time
  EXPECT_EQ(t->Operacao, QStringLiteral("PR"));
  EXPECT_TRUE(t->reimpressao);
  EXPECT_FALSE(t->Edit2->isEnabled());
  EXPECT_TRUE(t->B_Producao->isEnabled());
  tecla(Qt::Key_F1);
  EXPECT_FALSE(t->reimpressao);
  EXPECT_FALSE(t->B_Producao->isEnabled());
  EXPECT_TRUE(t->Edit2->isEnabled());
  EXPECT_EQ(foco(), QStringLiteral("Edit2"));
  EXPECT_EQ(caixa(t), QStringList());
  EXPECT_EQ(gravadas(), QStringLiteral("12.000|-|1|0"));
}

// A box confirmed in reprint mode prints: the order current when the mode
// began holds (its lot is the reprint's), the request is print-only and the
// label service records the box as a reprint (with the production flag it
// gives every box it records). With no order current the box is refused.
TEST_F(ProducaoDepoisDaReimpressao, ACaixaDaReimpressaoImprime) {
  Tela* t = inicia();
  EXPECT_EQ(caixa(t), QStringList());
  ASSERT_TRUE(sink_.waitForJobs(1));
  reimpressao(t);
  ASSERT_EQ(t->Operacao, QStringLiteral("RE"));
  EXPECT_EQ(caixa(t), QStringList());
  ASSERT_TRUE(sink_.waitForJobs(2));
  fimDosJobs();
  EXPECT_EQ(gravadas(), QStringLiteral("12.000|-|1|0 12.000|-|1|1"));
  EXPECT_EQ(
      valor(QStringLiteral("SELECT concat_ws('|', id_tabela_pcp, id_item_tabela_pcp, id_parametro_lote) "
                           "FROM kovar_pcp.lote_entrada WHERE reimpressao = 1")),
      QStringLiteral("410|41|9"));
  const QString numero =
      valor(QStringLiteral("SELECT numero_caixa FROM kovar_pcp.lote_entrada WHERE reimpressao = 1"));
  EXPECT_EQ(QString::fromLatin1(sink_.jobs()[1]).trimmed(),
            QStringLiteral("^XA^FD") + numero + QStringLiteral("^FS^FD12.000^FS^FD1^FS^XZ"));
  EXPECT_EQ(t->Operacao, QStringLiteral("RE"));
}

// A reprint is still a box: a product the screen did not find, or nothing
// on the scale, is refused with the request's own text, and nothing is
// recorded or printed.
TEST_F(ProducaoDepoisDaReimpressao, ReimpressaoSemProdutoOuSemPesoRecusaACaixa) {
  struct Caso {
    const char* nome;
    const char* produto;
    double kg;
    const char* recusa;
  } casos[] = {{"product not found", "9999", 12.5, "Informe o Produto!"},
               {"nothing on the scale", "3001", 0, "Peso inválido!\rPeso 0(zerado)!"}};
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nome);
    Tela* t = inicia();
    reimpressao(t);
    ASSERT_EQ(t->Operacao, QStringLiteral("RE"));
    entra(QString::fromLatin1(c.produto));
    if (foco() == QStringLiteral("TolvekSpinEdit1")) pecas(1);
    le(0);
    pesa(c.kg);
    tecla(Qt::Key_F5);
    fimDosJobs();
    const QStringList vistas = mostradas();
    EXPECT_TRUE(vistas.contains(QString::fromUtf8(c.recusa))) << vistas.join(u'|').toStdString();
    EXPECT_EQ(caixas(), 0);
    EXPECT_EQ(sink_.jobCount(), 0);
    fecha();
  }
}

// (Production, as the fixture leaves it.) A box confirmed is not confirmed
// again: the same load still on the scale arms nothing until the scale is
// emptied; the next load is weighed.
TEST_F(ProducaoDepoisDaReimpressao, AMesmaCargaNaoArmaDeNovo) {
  Tela* t = inicia();
  EXPECT_EQ(caixa(t), QStringList());
  ASSERT_EQ(caixas(), 1);
  pesa(12.5);
  EXPECT_FALSE(t->BitBtn3->isEnabled());
  EXPECT_FALSE(t->LedConfirma->Active());
  tecla(Qt::Key_F5);
  fimDosJobs();
  EXPECT_EQ(caixas(), 1);
  le(0);
  pesa(11);
  EXPECT_TRUE(t->BitBtn3->isEnabled());
}

// (Production.) Each of the operator's actions reads the plant as it is
// now: the product's packaging changed in the ERP, the product entered
// again shows the new tare.
TEST_F(ProducaoDepoisDaReimpressao, OProdutoEntradaDeNovoLeAEmbalagemDeAgora) {
  Tela* t = inicia();
  EXPECT_EQ(entra(QStringLiteral("3001")), QStringList());
  EXPECT_EQ(t->lblTara->text(), QStringLiteral("0.500"));
  tdb().exec(QStringLiteral("UPDATE kovar_ven.embalagem SET peso = 0.75 WHERE id_embalagem = 95"));
  const QStringList vistas = entra(QStringLiteral("3001"));
  tdb().exec(QStringLiteral("UPDATE kovar_ven.embalagem SET peso = 0.5 WHERE id_embalagem = 95"));
  EXPECT_EQ(vistas, QStringList());
  EXPECT_EQ(t->lblTara->text(), QStringLiteral("0.750"));
}

TEST_F(ProducaoDepoisDaReimpressao, ReimpressaoSemOrdemRecusaACaixa) {
  Tela* t = inicia();
  reimpressao(t);
  t->Q_OrdemProducao->Close();  // no order listed when the mode began
  entra(QStringLiteral("3001"));
  le(0);
  pesa(12.5);
  tecla(Qt::Key_F5);
  fimDosJobs();
  EXPECT_TRUE(mostradas().contains(QStringLiteral(
      "Ordem de Produção inválida!\nVerifique se a OP existe e foi iniciada pelo controle de Produção")));
  EXPECT_EQ(caixas(), 0);
  EXPECT_EQ(sink_.jobCount(), 0);
}

}  // namespace
