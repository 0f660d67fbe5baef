// The box's label request at the label screen, weighed on the TOLEDO
// simulator and recorded by the label thread: the process fields from the
// line's process (a process sharing its grouping with another of the line is
// a process of production), the label printed by the process row, the rod
// count as shown; and the piece traceability counters the screen shows.
#include <gtest/gtest.h>

#include "impressaoetiquetas_caixa_tela.h"
#include "labelling/u_impressaoetiquetaquantidade.h"

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace {

class PedidoCaixa : public ConfirmacaoCaixa {
 protected:
  static void SetUpTestSuite() {
    ConfirmacaoCaixa::SetUpTestSuite();
    // Line 21's processes: 5 and 6 share grouping 1, 7 is alone in 2, 8 has
    // no process row's print flag.
    tdb().exec(QStringLiteral(R"SQL(
INSERT INTO kovar_pcp.processo (id_processo, descricao) VALUES (5, 'CORTE'), (6, 'EMBALAGEM'), (7, 'MOAGEM'),
                                                              (8, 'LIMPEZA');
INSERT INTO kovar_pcp.linha_producao_processo (id_linha_producao_processo, id_linha_producao, id_processo, sequencia,
                                               pesagem_entrada, pesagem_saida, agrupar, imprimir_etiqueta)
VALUES (1, 21, 5, 1, 'M', 'M', 1, 1), (2, 21, 6, 2, 'M', 'M', 1, 0), (3, 21, 7, 3, 'M', 'M', 2, 1),
       (4, 21, 8, 4, 'M', 'M', 3, NULL);
)SQL"));
  }

  // The login on process id of line 21, the screen's process panel shown
  // as the login's line handling shows it.
  void noProcesso(TF_ImpressaoEtiquetas* t, double id) {
    login_->Q_Processo->Close();
    login_->Q_Processo->ParamByName(QStringLiteral("id_linha_producao")).setAsFloat(21);
    login_->Q_Processo->Open();
    ASSERT_TRUE(login_->Q_Processo->Locate(QStringLiteral("ID_PROCESSO"), rtl::Variant(id)));
    t->pnlProcesso->show();
    ASSERT_TRUE(t->pnlProcesso->isVisible());
  }
};

TEST_F(PedidoCaixa, OsCamposDoProcessoVemDoProcessoDaLinha) {
  struct Caso {
    double processo;
    const char* gravado;  // utiliza_processo_producao|id_processo|agruparprocesso
    bool imprime;
  };
  const Caso casos[] = {
      {5, "1|5|1", true},   // grouped with 6
      {6, "1|6|1", false},  // its row prints no label
      {7, "0|7|2", true},   // alone in its grouping
      {8, "0|8|3", false},  // a print flag that is empty prints nothing
  };
  TF_ImpressaoEtiquetas* t = pronta();
  double kg = 12.5;
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.processo);
    const int antes = sink_.jobCount();
    noProcesso(t, c.processo);
    mostradas();
    t->Nova_Pesagem = true;
    le(0);
    pesa(kg += 1);
    fimDosJobs();
    EXPECT_EQ(mostradas(), QStringList());
    EXPECT_EQ(
        valor(QStringLiteral("SELECT concat_ws('|', utiliza_processo_producao, id_processo, agruparprocesso) "
                             "FROM kovar_pcp.lote_entrada ORDER BY id_lote_entrada DESC LIMIT 1")),
        QString::fromLatin1(c.gravado));
    EXPECT_EQ(sink_.jobCount() - antes, c.imprime ? 1 : 0);
  }
  EXPECT_EQ(caixas(), 4);
}

// The rods as the edit shows them ("1.000" for a thousand).
TEST_F(PedidoCaixa, AsVarasComoAEdicaoMostra) {
  TF_ImpressaoEtiquetas* t = pronta();
  t->MostraVaras(1000);
  ASSERT_EQ(t->edtVaras->text(), QStringLiteral("1.000"));
  pesa(12.5);
  fimDosJobs();
  EXPECT_EQ(valor(QStringLiteral("SELECT qtde_vara FROM kovar_pcp.lote_entrada")), QStringLiteral("1000"));
}

// The counters of the piece traceability panel, by the screen's rules: the
// product's produced pieces over the item's factor, rounded up; the group's
// boxes over their own items' factors; the entry the heads of raw material
// weighed, without the factor.
TEST_F(PedidoCaixa, ContadoresDeRastreabilidadeDaTela) {
  tdb().exec(QStringLiteral(R"SQL(
INSERT INTO kovar_pcp.grupo (id_grupo, descricao) VALUES (7, 'TRASEIRO');
UPDATE kovar_ven.produto SET id_grupo = 7 WHERE sequencial_produto = 950;
INSERT INTO kovar_ven.produto (sequencial_produto, codigo_produto, descricao, codigo_material, id_grupo)
VALUES (951, 3002, 'MAMINHA CX', 600, 7), (960, 9001, 'TRASEIRO', 600, NULL), (961, 9002, 'DIANTEIRO', 600, NULL);
INSERT INTO kovar_pcp.grupo_materia_prima (id_grupo, sequencial_produto) VALUES (7, 960);
UPDATE kovar_pcp.item_tabela_pcp SET fator_rastreabilidade_desossa = 2 WHERE id_item_tabela_pcp = 41;
INSERT INTO kovar_pcp.item_tabela_pcp (id_item_tabela_pcp, id_tabela_pcp, sequencial_produto, situacao,
                                       quantidade_produzir, tipo_unidade_medida, fator_rastreabilidade_desossa)
VALUES (42, 410, 951, 'A', 100, 'P', 2);
INSERT INTO kovar_pcp.ordem_producao (id_ordem_producao, id_tabela_pcp, id_linha_producao) VALUES (95, 410, 21);
INSERT INTO kovar_pec.pesagem_desossa (id_pesagem_desossa, id_ordem_producao, sequencial_produto)
VALUES (95, 95, 960), (96, 95, 961);
)SQL"));
  exec(QStringLiteral(
      "INSERT INTO kovar_pcp.lote_entrada (id_lote_entrada, numero_caixa, sequencial_produto, id_tabela_pcp, "
      "id_item_tabela_pcp, quantidade, producao) VALUES (901, 'R1', 950, 410, 41, 5, 1), "
      "(902, 'R2', 950, 410, 41, 4, 0), (903, 'R3', 951, 410, 42, 3, 1)"));
  TF_ImpressaoEtiquetas* t = pronta();
  t->utilizaControlePC = true;
  t->ConfiguraDataImpressao();
  EXPECT_TRUE(t->gbRastreabilidadePc->isVisibleTo(t));
  const QStringList mostrados{t->lblPcProduzidas->text(), t->lblPcProduzidasGrupo->text(),
                              t->lblPcTotais->text(), t->lblPcRestante->text()};
  tdb().exec(QStringLiteral(R"SQL(
DELETE FROM kovar_pec.pesagem_desossa WHERE id_pesagem_desossa IN (95, 96);
DELETE FROM kovar_pcp.ordem_producao WHERE id_ordem_producao = 95;
DELETE FROM kovar_pcp.item_tabela_pcp WHERE id_item_tabela_pcp = 42;
UPDATE kovar_pcp.item_tabela_pcp SET fator_rastreabilidade_desossa = NULL WHERE id_item_tabela_pcp = 41;
DELETE FROM kovar_pcp.grupo_materia_prima;
DELETE FROM kovar_ven.produto WHERE sequencial_produto IN (951, 960, 961);
UPDATE kovar_ven.produto SET id_grupo = NULL WHERE sequencial_produto = 950;
DELETE FROM kovar_pcp.grupo;
)SQL"));
  // Produced 5 / 2 → 3; group 3 / 2 → 2; entry 1 head; remaining 1 - 5.
  EXPECT_EQ(mostrados, (QStringList{"3", "2", "1", "-4"}));
}

// A multiple-label run from the confirmation: the count dialog's gauge and
// status bar follow the labels; afterwards the confirmation is reset.
TEST_F(PedidoCaixa, EtiquetasMultiplasMostramOProgressoNoDialogo) {
  TF_ImpressaoEtiquetas* t = pronta();
  t->CheckBox1->setEnabled(true);  // a station with multiple labels
  t->CheckBox1->click();
  ASSERT_EQ(t->replicar, 1);
  ui::seam::answerForm(QStringLiteral("F_ImpressaoEtiquetaQuantidade"), [this, t](ui::Form& f) {
    auto& q = static_cast<TF_ImpressaoEtiquetaQuantidade&>(f);
    q.nedQtdEtq->setText(QStringLiteral("2"));
    q.SpeedButton2->click();
    fimDosJobs();
    t->v_gera_etiqueta->WaitFor();
  });
  pesa(12.5);
  fimDosJobs();
  EXPECT_EQ(caixas(), 2);
  EXPECT_EQ(t->F_Quantidade->Gauge1->value(), 2);
  EXPECT_EQ(t->F_Quantidade->BarEtiquetas->currentMessage(), QStringLiteral("Etiquetas Impressas: 2 de 2"));
  EXPECT_EQ(t->replicar, 0);
  EXPECT_FALSE(t->CheckBox1->isChecked());
  EXPECT_TRUE(t->clausula_in.isEmpty());
}

// The count dialog failing to show (it is up already when a box comes):
// the confirmation is reset all the same, as after a run.
TEST_F(PedidoCaixa, DialogoDeEtiquetasMultiplasQueFalhaDeixaAConfirmacaoLimpa) {
  TF_ImpressaoEtiquetas* t = pronta();
  t->CheckBox1->setEnabled(true);  // a station with multiple labels
  t->CheckBox1->click();
  t->clausula_in = QStringLiteral("'000000001'");
  bool ativa = false, ligado = true, habilitado = true, marcado = true;
  int replicar = -1;
  QString clausula = QStringLiteral("?");
  double pesos = -1;
  QTimer::singleShot(0, t, [&] {
    pesa(12.5);
    ativa = t->pesagemAtiva;
    ligado = t->LedConfirma->Active();
    habilitado = t->BitBtn3->isEnabled();
    marcado = t->CheckBox1->isChecked();
    replicar = t->replicar;
    clausula = t->clausula_in;
    pesos = t->peso_bruto_repl + t->peso_liq_repl + t->tara_repl;
    t->F_Quantidade->setModalResult(ui::mrCancel);
  });
  t->F_Quantidade->ShowModal();
  fimDosJobs();
  EXPECT_EQ(caixas(), 0);
  EXPECT_FALSE(habilitado);
  EXPECT_FALSE(ligado);
  EXPECT_FALSE(marcado);
  EXPECT_EQ(replicar, 0);
  EXPECT_EQ(clausula, QString());
  EXPECT_EQ(pesos, 0);
  EXPECT_TRUE(ativa);
}

}  // namespace
