// The label screen's order combo and products-to-produce grid, as the
// operator uses them: another order chosen in the combo (its drop-down
// opened by the keys) gives the product that order's details, pallet panel
// and products; the grid of a process line lists the order's items of the
// login's process with their progress, filtered to the station's products
// and sorted by description, code or weight produced, staying on the
// product it was on; a click on a product enters it while the product edit
// is open.
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QPushButton>

#include "impressaoetiquetas_caixa_tela.h"

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace {

class OrdemEProdutos : public ConfirmacaoCaixa {
 protected:
  static void SetUpTestSuite() {
    ConfirmacaoCaixa::SetUpTestSuite();
    // Process 5 of line 21. Order 410 has, besides the PICANHA CX item 41,
    // three items of the process; item 45 is closed. Order 420, also started,
    // has PICANHA CX as item 42 with pallets of 5 boxes, and ALCATRA CX. The
    // station outputs MAMINHA CX and FRALDA CX.
    tdb().exec(QStringLiteral(R"SQL(
UPDATE kovar_pcp.linha_producao SET permite_selecionar_op = 1 WHERE id_linha_producao = 21;
UPDATE kovar_pcp.item_tabela_pcp SET id_processo = 5 WHERE id_item_tabela_pcp = 41;
INSERT INTO kovar_pcp.processo (id_processo, descricao) VALUES (5, 'CORTE');
INSERT INTO kovar_pcp.linha_producao_processo (id_linha_producao_processo, id_linha_producao, id_processo, sequencia,
                                               pesagem_entrada, pesagem_saida, agrupar, imprimir_etiqueta)
VALUES (1, 21, 5, 1, 'M', 'M', 1, 1);
INSERT INTO kovar_ven.produto (sequencial_produto, codigo_produto, descricao, codigo_material, peso_liquido,
                               imprimir_etiqueta_producao, id_embalagem)
VALUES (951, 3005, 'ALCATRA CX', 600, 10, 1, 95), (952, 3002, 'MAMINHA CX', 600, 5, 1, 95),
       (953, 3003, 'FRALDA CX', 600, 8, 1, 95);
INSERT INTO kovar_ven.produto_ean (sequencial_produto, codigo_empresa, padrao, codigo_ean)
VALUES (952, 1, '13', '7890000000055');
INSERT INTO kovar_ven.layout_exp (id_layout_exp, descricao, ativo, novo_layout, sql, layout_etiqueta)
VALUES (1, 'PALLET', 1, 1, 'SELECT id_pallet PALLET FROM kovar_pcp.pallet WHERE id_pallet = :ID_PALLET',
        '^XA^FDP<<PALLET>>^FS^XZ');
INSERT INTO kovar_pcp.tabela_pcp (id_tabela_pcp, descricao, codigo_empresa, id_linha_producao, situacao, origem,
                                  prioridade, operacao)
VALUES (420, 'DESOSSA 2', 1, 21, 'A', 'P', 2, 'P');
INSERT INTO kovar_pcp.historico_horas_tabela_pcp (id_historico_horas_tabela_pcp, id_tabela_pcp, situacao, data_inicio)
VALUES (2, 420, 'A', now());
INSERT INTO kovar_pcp.item_tabela_pcp (id_item_tabela_pcp, id_tabela_pcp, sequencial_produto, situacao,
                                       quantidade_produzir, prioridade_producao, tipo_unidade_medida,
                                       id_parametro_lote, limite_minimo_peso, id_processo, imprime_etiqueta_pallet,
                                       id_layout_etiqueta_pallet, quantidade_produzida_pallet,
                                       unidade_produzida_pallet)
VALUES (43, 410, 951, 'A', 10, 2, 'U', 7, 1, 5, NULL, NULL, NULL, NULL),
       (44, 410, 952, 'A', 100, 3, 'P', 7, 1, 5, NULL, NULL, NULL, NULL),
       (45, 410, 953, 'C', 50, 4, 'P', 7, 1, 5, NULL, NULL, NULL, NULL),
       (42, 420, 950, 'A', 1000, 1, 'P', 7, 1, 5, 1, 1, 5, 'C'),
       (46, 420, 951, 'A', 10, 2, 'U', 7, 1, 5, NULL, NULL, NULL, NULL);
INSERT INTO kovar_pcp.linha_producao_proc_terminal (id_linha_producao_proc_terminal, id_linha_producao_processo,
                                                    id_parametro_balanca, tipo)
VALUES (1, 1, 1, 'S');
INSERT INTO kovar_pcp.linha_proc_terminal_produto (id_linha_proc_terminal_produto, id_linha_producao_proc_terminal,
                                                   sequencial_produto)
VALUES (1, 1, 952), (2, 1, 953);
)SQL"));
  }

  void SetUp() override {
    ConfirmacaoCaixa::SetUp();
    exec(QStringLiteral("DELETE FROM kovar_pcp.pallet"));
  }

  // The items' boxes: ALCATRA CX 20 kg in two boxes, MAMINHA CX 30 kg and
  // PICANHA CX 5 kg in one each.
  static void caixasDosItens() {
    tdb().exec(
        QStringLiteral("INSERT INTO kovar_pcp.lote_entrada (id_lote_entrada, numero_caixa, "
                       "sequencial_produto, peso, id_tabela_pcp, "
                       "id_item_tabela_pcp, producao) VALUES (901, 'A901', 951, 10, 410, 43, 1), (902, "
                       "'A902', 951, 10, 410, 43, 1), "
                       "(903, 'A903', 952, 30, 410, 44, 1), (904, 'A904', 950, 5, 410, 41, 1)"));
  }

  // The screen on the login's process 5, its process panels shown as the
  // login's line handling shows them, with both orders of PICANHA CX in the
  // combo.
  TF_ImpressaoEtiquetas* naLinhaDeProcessos() {
    TF_ImpressaoEtiquetas* t = pronta();
    login_->Q_Processo->Close();
    login_->Q_Processo->ParamByName(QStringLiteral("id_linha_producao")).setAsFloat(21);
    login_->Q_Processo->Open();
    EXPECT_TRUE(login_->Q_Processo->Locate(QStringLiteral("ID_PROCESSO"), rtl::Variant(5.0)));
    t->pnlProcesso->show();
    t->pnlProdutosProcessos->show();
    EXPECT_TRUE(t->pnlProcesso->isVisible());
    InsereClausulaIn(9, rtl::Variant(420.0));
    produto3001NaOrdem410(t);
    t->cmbPrioridadeOP->setEnabled(true);
    EXPECT_TRUE(t->cmbPrioridadeOP->setKeyValue(rtl::Variant(410.0)));
    t->cmbItens->setCurrentIndex(0);
    t->cmbClassificar->setCurrentIndex(0);
    t->AtualizaGradeProdutos();
    t->activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(t));
    return t;
  }

  // The products grid as the operator reads it, "code description percent
  // progress" from the top; the current row marked with "*".
  static QStringList grade(TF_ImpressaoEtiquetas* t) {
    ui::DBGrid* g = t->ctrlProdutos;
    const auto coluna = [g](const char* nome) {
      for (int c = 0; c < g->model()->columnCount(); ++c)
        if (g->fieldName(c) == QLatin1String(nome)) return c;
      ADD_FAILURE() << nome;
      return 0;
    };
    QStringList r;
    for (int i = 0; i < g->model()->rowCount(); ++i) {
      const auto celula = [&](const char* nome) {
        return g->model()->index(i, coluna(nome)).data().toString();
      };
      r << celula("CODIGO_PRODUTO") + u' ' + celula("DESCRICAO") + u' ' + celula("PERCENTUAL_PRODUZIDO") +
               u' ' + celula("DESCRICAO_PERCENTUAL") +
               (g->currentIndex().row() == i ? QStringLiteral(" *") : QString());
    }
    return r;
  }

  // A row of a combo taken as the operator takes it: the focus into it, its
  // drop-down opened by the keys (Alt+Down: F4 belongs to the pallet), up or
  // down to the row and Enter.
  static void escolhe(QComboBox* combo, int linha) {
    combo->setFocus();
    QApplication::processEvents();
    QTest::keyClick(combo, Qt::Key_Down, Qt::AltModifier);
    QApplication::processEvents();
    ASSERT_TRUE(combo->view()->isVisible());
    for (int i = combo->currentIndex(); i < linha; ++i) QTest::keyClick(combo->view(), Qt::Key_Down);
    for (int i = combo->currentIndex(); i > linha; --i) QTest::keyClick(combo->view(), Qt::Key_Up);
    QTest::keyClick(combo->view(), Qt::Key_Return);
    QApplication::processEvents();
    ASSERT_EQ(combo->currentIndex(), linha);
  }

  // A click on the description of the grid's row.
  static void clicaNoProduto(TF_ImpressaoEtiquetas* t, int linha) {
    ui::DBGrid* g = t->ctrlProdutos;
    int coluna = -1;
    for (int c = 0; c < g->model()->columnCount(); ++c)
      if (g->fieldName(c) == u"DESCRICAO") coluna = c;
    const QRect r = g->visualRect(g->model()->index(linha, coluna));
    ASSERT_TRUE(g->viewport()->rect().contains(r.center()));
    QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, r.center());
    QApplication::processEvents();
  }
};

TEST_F(OrdemEProdutos, OutraOrdemNoComboLevaOProdutoParaEla) {
  TF_ImpressaoEtiquetas* t = naLinhaDeProcessos();
  ASSERT_EQ(t->cmbPrioridadeOP->count(), 2);
  EXPECT_TRUE(t->PnlPallet->isHidden());
  EXPECT_EQ(grade(t).size(), 4);
  // Order 420: its item's details, its pallets (one opened for the item),
  // its products.
  escolhe(t->cmbPrioridadeOP, 1);
  EXPECT_TRUE(t->cmbPrioridadeOP->Text().startsWith(QStringLiteral("420")))
      << t->cmbPrioridadeOP->Text().toStdString();
  EXPECT_EQ(t->id_tabela_pcp_old, QStringLiteral("410"));
  EXPECT_EQ(t->Q_DetalhesProduto->FieldByName(QStringLiteral("ID_TABELA_PCP")).AsString(),
            QStringLiteral("420"));
  EXPECT_EQ(t->Q_DetalhesProduto->FieldByName(QStringLiteral("ID_ITEM_TABELA_PCP")).AsString(),
            QStringLiteral("42"));
  EXPECT_TRUE(t->PnlPallet->isVisibleTo(t));
  ASSERT_GT(t->nId_Pallet, 0);
  EXPECT_EQ(valor(QStringLiteral("SELECT concat_ws('/', id_pallet, situacao, id_item_tabela_pcp, origem) "
                                 "FROM kovar_pcp.pallet")),
            QStringLiteral("%1/I/42/P").arg(qint64(t->nId_Pallet)));
  EXPECT_EQ(t->lb_Pallet->text(), QString::number(qint64(t->nId_Pallet)));
  EXPECT_EQ(t->lb_Programado->text(), QStringLiteral("5"));
  EXPECT_EQ(grade(t), (QStringList{QStringLiteral("3005 ALCATRA CX 0 0.0 / 105.0 KG *"),
                                   QStringLiteral("3001 PICANHA CX 0 0.0 / 1,000.0 KG")}));

  // Back to order 410: no pallets, its products again.
  escolhe(t->cmbPrioridadeOP, 0);
  EXPECT_TRUE(t->cmbPrioridadeOP->Text().startsWith(QStringLiteral("410")))
      << t->cmbPrioridadeOP->Text().toStdString();
  EXPECT_EQ(t->Q_DetalhesProduto->FieldByName(QStringLiteral("ID_ITEM_TABELA_PCP")).AsString(),
            QStringLiteral("41"));
  EXPECT_TRUE(t->PnlPallet->isHidden());
  EXPECT_EQ(grade(t).size(), 4);
  EXPECT_EQ(valor(QStringLiteral("SELECT count(*) FROM kovar_pcp.pallet")), QStringLiteral("1"));
  EXPECT_EQ(mostradas(), QStringList());
}

TEST_F(OrdemEProdutos, GradeDeProdutosFiltraEOrdena) {
  caixasDosItens();
  TF_ImpressaoEtiquetas* t = naLinhaDeProcessos();
  const QString alcatra = QStringLiteral("3005 ALCATRA CX 19.05 20.0 / 105.0 KG");
  const QString fralda = QStringLiteral("3003 FRALDA CX 100 0.0 / 50.0 KG");  // closed
  const QString maminha = QStringLiteral("3002 MAMINHA CX 30 30.0 / 100.0 KG");
  const QString picanha = QStringLiteral("3001 PICANHA CX 0.5 5.0 / 1,000.0 KG");
  const QString atual = QStringLiteral(" *");
  // Every item of the process by description.
  EXPECT_EQ(grade(t), (QStringList{alcatra + atual, fralda, maminha, picanha}));
  // The operator goes down to MAMINHA CX; each order keeps it.
  t->Edit2->setEnabled(false);
  t->ctrlProdutos->setFocus();
  QApplication::processEvents();
  ASSERT_EQ(QApplication::focusWidget(), t->ctrlProdutos);
  QTest::keyClick(t->ctrlProdutos, Qt::Key_Down);
  QTest::keyClick(t->ctrlProdutos, Qt::Key_Down);
  QApplication::processEvents();
  ASSERT_EQ(grade(t), (QStringList{alcatra, fralda, maminha + atual, picanha}));
  struct Caso {
    int ordem;
    QStringList linhas;
  };
  const Caso casos[] = {
      {1, {picanha, maminha + atual, fralda, alcatra}},  // by code
      {2, {maminha + atual, alcatra, picanha, fralda}},  // the most produced first
      {0, {alcatra, fralda, maminha + atual, picanha}},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.ordem);
    escolhe(t->cmbClassificar, c.ordem);
    EXPECT_EQ(grade(t), c.linhas);
  }
  // This station's products only.
  escolhe(t->cmbItens, 1);
  ASSERT_EQ(t->cmbItens->currentText(), QStringLiteral("Minha Estação"));
  EXPECT_EQ(grade(t), (QStringList{fralda, maminha + atual}));
  // A click with the product edit closed changes nothing.
  clicaNoProduto(t, 0);
  EXPECT_EQ(t->Edit2->text(), QStringLiteral("3001"));
  // Order 420 has none of the station's products: the grid is empty.
  escolhe(t->cmbPrioridadeOP, 1);
  EXPECT_TRUE(grade(t).isEmpty());
  EXPECT_FALSE(t->Q_SaldoProducao->Active());
  escolhe(t->cmbItens, 0);
  EXPECT_EQ(grade(t).size(), 2);
}

// A click on a product of the grid while the product edit is open enters
// that product as if typed.
TEST_F(OrdemEProdutos, CliqueNaGradeEntraOProduto) {
  TF_ImpressaoEtiquetas* t = naLinhaDeProcessos();
  escolhe(t->cmbItens, 1);
  escolhe(t->cmbClassificar, 1);
  ASSERT_EQ(grade(t).value(0).left(15), QStringLiteral("3002 MAMINHA CX"));
  t->Edit2->setEnabled(true);
  mostradas();
  clicaNoProduto(t, 0);
  EXPECT_EQ(t->Edit2->text(), QStringLiteral("3002"));
  EXPECT_EQ(t->Label5->text(), QStringLiteral("MAMINHA CX"));
  EXPECT_EQ(t->Q_DetalhesProduto->FieldByName(QStringLiteral("ID_ITEM_TABELA_PCP")).AsString(),
            QStringLiteral("44"));
  EXPECT_EQ(mostradas(), QStringList());
}

}  // namespace

// The order chosen in the combo is the order of the box weighed next: the
// confirmation's fresh read of the orders stays on it, and the production
// summary shows the box there once its label job recorded it.
TEST_F(OrdemEProdutos, ACaixaVaiParaAOrdemEscolhidaNoCombo) {
  TF_ImpressaoEtiquetas* t = naLinhaDeProcessos();
  escolhe(t->cmbPrioridadeOP, 1);
  ASSERT_TRUE(t->cmbPrioridadeOP->Text().startsWith(QStringLiteral("420")));
  const double pallet = t->nId_Pallet;
  ASSERT_GT(pallet, 0);
  t->pesagemAtiva = true;
  t->Nova_Pesagem = true;
  pesa(12.5);
  fimDosJobs();
  EXPECT_EQ(valor(QStringLiteral("SELECT concat_ws('/', id_tabela_pcp, id_item_tabela_pcp, id_pallet) "
                                 "FROM kovar_pcp.lote_entrada")),
            QStringLiteral("420/42/%1").arg(qint64(pallet)));
  EXPECT_TRUE(t->cmbPrioridadeOP->Text().startsWith(QStringLiteral("420")));
  EXPECT_TRUE(t->PnlPallet->isVisibleTo(t));
  QApplication::processEvents();
  // The summary after the job's refresh: the box as recorded, its number,
  // weight and product.
  const QStringList resumo = linhas(t->DBCtrlGrid1);
  ASSERT_EQ(resumo.size(), 1) << resumo.join(u' ').toStdString();
  EXPECT_TRUE(resumo[0].startsWith(valor(QStringLiteral("SELECT numero_caixa FROM kovar_pcp.lote_entrada")) +
                                   QStringLiteral("|12.000|")))
      << resumo[0].toStdString();
  EXPECT_TRUE(resumo[0].endsWith(QStringLiteral("|3001"))) << resumo[0].toStdString();
  EXPECT_EQ(mostradas(), QStringList());
}
