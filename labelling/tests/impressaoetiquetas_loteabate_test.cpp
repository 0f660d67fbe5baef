// The slaughter lots of a box at the label screen: the panel for an order
// that asks for them, the newest box's lots proposed, each row checked
// against the order's raw material, the piece total following every change,
// F5, and the destination's rule.
#include <gtest/gtest.h>

#include "frame/u_mensagem_padrao.h"
#include "rtl/exceptions.h"

#include <QTest>
#include "impressaoetiquetas_linha.h"

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace {

class LotesAbate : public EntradaNaLinha {
 protected:
  static void SetUpTestSuite() {
    EntradaNaLinha::SetUpTestSuite();
    tdb().exec(QStringLiteral(R"SQL(
INSERT INTO kovar_mat.material (codigo_material, descricao, id_layout_exp) VALUES (504, 'CUPIM', 5);
INSERT INTO kovar_ven.produto (sequencial_produto, codigo_produto, descricao, id_linha, codigo_material,
                               id_embalagem, peso_liquido, quantidade_embalagem, permite_peso_padrao)
VALUES (904, 12349, 'CUPIM', 1, 504, 1, 9.5, 6, 1);
INSERT INTO kovar_ven.produto_ean (sequencial_produto, codigo_empresa, padrao, codigo_ean)
VALUES (904, 1, '13', '7890000000048');
-- Order 302 asks for the slaughter lots of each box.
INSERT INTO kovar_pcp.tabela_pcp (id_tabela_pcp, descricao, codigo_empresa, id_linha_producao, situacao, origem,
                                  prioridade, operacao, data_programacao, lote_abate_etiqueta)
VALUES (302, 'LOTES', 1, 21, 'A', 'D', 2, 'P', NULL, 1);
INSERT INTO kovar_pcp.item_tabela_pcp (id_item_tabela_pcp, id_tabela_pcp, sequencial_produto, situacao,
                                       quantidade_produzir, prioridade_producao, tipo_unidade_medida)
VALUES (41, 302, 904, 'A', 100, 1, 'P');
-- Its raw material: sequence 5, and sequence 6 twice (lot numbers 1002 and
-- 1003); sequence 9 is another order's.
INSERT INTO kovar_pec.lote_abate (id_lote_abate, numero_lote, sequencia)
VALUES (71, 1001, 5), (72, 1002, 6), (73, 1003, 6), (74, 1004, 9);
INSERT INTO kovar_pcp.ordem_producao (id_ordem_producao, id_tabela_pcp, id_linha_producao) VALUES (80, 302, 21);
INSERT INTO kovar_pcp.ordem_producao_lote (id_ordem_producao_lote, id_ordem_producao, id_lote_abate)
VALUES (1, 80, 71), (2, 80, 72), (3, 80, 73);
-- Two earlier boxes of the product in the order; 501 is the newest.
INSERT INTO kovar_pcp.lote_entrada (id_lote_entrada, sequencial_produto, id_tabela_pcp, peso)
VALUES (500, 904, 302, 10), (501, 904, 302, 10);
INSERT INTO kovar_pcp.lote_entrada_lote_abate (id_lote_entrada_lote_abate, id_lote_entrada, id_lote_abate,
                                               quantidade_peca)
VALUES (1, 500, 71, 10), (2, 501, 71, 4), (3, 501, 72, 3);
INSERT INTO kovar_pec.destino_abate (id_destino_abate, descricao, mercado_interno, tipo_destino,
                                     lote_abate_testeira)
VALUES (1, 'MERCADO INTERNO', 1, 'D', 1), (2, 'EXPORTACAO', 0, 'E', 0);
INSERT INTO kovar_ven.ordem_venda (id_ordem_venda, id_destino_abate) VALUES (50, 2), (51, NULL);
)SQL"));
  }

  // The screen with product 12349 entered: the lot panel up for order 302,
  // the focus gone into it.
  TF_ImpressaoEtiquetas* abreComLotes() {
    TF_ImpressaoEtiquetas* t = abreNaLinha();
    t->activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(t));
    // Typed and left with Enter, as the operator does.
    t->Edit2->setFocus();
    QApplication::processEvents();
    t->Edit2->setText(QStringLiteral("12349"));
    ui::seam::Scope scope;
    QTest::keyClick(t->Edit2, Qt::Key_Return);
    mostradas_ = scope.shown();
    EXPECT_TRUE(textos().isEmpty()) << textos().join(u'|').toStdString();
    EXPECT_FALSE(t->pnlLoteAbate->isHidden());
    return t;
  }

  // The operator goes into the lot group.
  static void entraNoGrupo(TF_ImpressaoEtiquetas* t) {
    if (QWidget* f = QApplication::focusWidget()) f->clearFocus();
    QApplication::processEvents();
    t->dbeNumeroLote->setFocus();
    QApplication::processEvents();
  }

  // A row typed into the list and posted; what it showed is kept.
  void linha(TF_ImpressaoEtiquetas* t, const QString& sequencia, const QString& pecas) {
    ui::ClientDataSet* l = t->Q_LoteAbate;
    if (!l->editing()) l->Append();
    l->FieldByName(QStringLiteral("SEQUENCIA")).setAsString(sequencia);
    l->FieldByName(QStringLiteral("QUANTIDADE_PECA")).setAsString(pecas);
    ui::seam::Scope scope;
    try {
      l->Post();
    } catch (const rtl::EAbort&) {
    }
    mostradas_ = scope.shown();
  }

  static QStringList linhas(ui::ClientDataSet* l) {
    QStringList r;
    for (int i = 0; i < l->rowCount(); ++i)
      r << l->valueAt(i, l->fieldIndex(QStringLiteral("SEQUENCIA"))).toString() + u'/' +
               l->valueAt(i, l->fieldIndex(QStringLiteral("QUANTIDADE_PECA"))).toString() + u'/' +
               l->valueAt(i, l->fieldIndex(QStringLiteral("ID_LOTE_ABATE"))).toString();
    return r;
  }
};

TEST_F(LotesAbate, APrimeiraEntradaPropoeOsLotesDaUltimaCaixa) {
  // The product entry ends in the lot number: the group is entered.
  TF_ImpressaoEtiquetas* t = abreComLotes();
  EXPECT_EQ(QApplication::focusWidget(), t->dbeNumeroLote);
  EXPECT_FALSE(t->dbeQuantidadePecas->isReadOnly());
  // Sequence 6 is recorded as the order's lot of the higher number.
  EXPECT_EQ(linhas(t->Q_LoteAbate), (QStringList{"5/4/71", "6/3/73"}));
  EXPECT_EQ(t->TolvekSpinEdit1->value(), 7);
  EXPECT_FALSE(t->pesagemAtiva);
  EXPECT_FALSE(t->BitBtn3->isEnabled());
  EXPECT_TRUE(t->b_confirmaLote->isEnabled());
  EXPECT_FALSE(t->CheckBox5->isEnabled());  // the weighing controls are off
  // Entering again proposes nothing more.
  entraNoGrupo(t);
  EXPECT_EQ(t->Q_LoteAbate->RecordCount(), 2);
}

TEST_F(LotesAbate, OTotalDePecasSegueCadaMudanca) {
  TF_ImpressaoEtiquetas* t = abreComLotes();
  entraNoGrupo(t);
  ui::ClientDataSet* l = t->Q_LoteAbate;
  ASSERT_EQ(t->TolvekSpinEdit1->value(), 7);
  // Sequence 5's pieces from 4 to 6.
  ASSERT_TRUE(l->Locate(QStringLiteral("SEQUENCIA"), rtl::Variant(QStringLiteral("5"))));
  l->Edit();
  linha(t, QStringLiteral("5"), QStringLiteral("6"));
  EXPECT_TRUE(textos().isEmpty());
  EXPECT_EQ(t->TolvekSpinEdit1->value(), 9);
  // Only its lot changed: the total stays.
  l->Edit();
  linha(t, QStringLiteral("6"), QStringLiteral("6"));
  EXPECT_EQ(t->TolvekSpinEdit1->value(), 9);
  // A new row adds; "0" pieces pass untested and add nothing.
  linha(t, QStringLiteral("5"), QStringLiteral("2"));
  EXPECT_EQ(t->TolvekSpinEdit1->value(), 11);
  linha(t, QStringLiteral("9"), QStringLiteral("0"));
  EXPECT_TRUE(textos().isEmpty());
  EXPECT_EQ(l->RecordCount(), 4);
  EXPECT_EQ(t->TolvekSpinEdit1->value(), 11);
  // Ctrl+Delete removes the current row and its pieces.
  ASSERT_TRUE(l->Locate(QStringLiteral("QUANTIDADE_PECA"), rtl::Variant(QStringLiteral("2"))));
  int tecla = Qt::Key_Delete;
  t->DBCtrlGrid3KeyDown(tecla, Qt::ControlModifier);
  EXPECT_EQ(l->RecordCount(), 3);
  EXPECT_EQ(t->TolvekSpinEdit1->value(), 9);
  // Delete without Ctrl is left alone.
  tecla = Qt::Key_Delete;
  t->DBCtrlGrid3KeyDown(tecla, Qt::NoModifier);
  EXPECT_EQ(l->RecordCount(), 3);
}

TEST_F(LotesAbate, LinhaRecusadaFicaEmEdicaoComOMotivo) {
  TF_ImpressaoEtiquetas* t = abreComLotes();
  struct Caso {
    const char* sequencia;
    const char* pecas;
    const char* texto;
  };
  const Caso casos[] = {
      {"9", "2", "Lote de Abate 9 não informado na Matéria-Prima da OP!"},
      {"5", "-1", "É necessário Informar a Quantidade de Peças!"},
  };
  t->LimpaLotesAbate(302);
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.sequencia);
    linha(t, QString::fromLatin1(c.sequencia), QString::fromLatin1(c.pecas));
    ASSERT_EQ(textos(), QStringList{QString::fromUtf8(c.texto)});
    EXPECT_EQ(mostradas_[0].fontSize, 15);
    EXPECT_TRUE(mostradas_[0].sounds.isEmpty());
    EXPECT_EQ(t->Q_LoteAbate->state(), ui::ClientDataSet::dsInsert);
    EXPECT_EQ(t->Q_LoteAbate->RecordCount(), 0);
    EXPECT_EQ(t->TolvekSpinEdit1->value(), 0);
  }
  // Corrected, it posts.
  linha(t, QStringLiteral("5"), QStringLiteral("3"));
  EXPECT_TRUE(textos().isEmpty());
  EXPECT_EQ(linhas(t->Q_LoteAbate), QStringList{"5/3/71"});
  // A piece text that is not a number ends the post through the error path.
  t->Q_LoteAbate->Append();
  t->Q_LoteAbate->FieldByName(QStringLiteral("SEQUENCIA")).setAsString(QStringLiteral("5"));
  t->Q_LoteAbate->FieldByName(QStringLiteral("QUANTIDADE_PECA")).setAsString(QStringLiteral("x"));
  EXPECT_THROW(t->Q_LoteAbate->Post(), rtl::EConvertError);
  EXPECT_EQ(t->Q_LoteAbate->RecordCount(), 1);
}

TEST_F(LotesAbate, F5ConfirmaOsLotesEDevolveAPesagem) {
  TF_ImpressaoEtiquetas* t = abreComLotes();
  entraNoGrupo(t);
  t->LimpaLotesAbate(302);  // an empty list
  {
    ui::seam::Scope vazio;
    t->b_confirmaLoteClick(t->b_confirmaLote);
    ASSERT_EQ(vazio.shown().size(), 1u);
    EXPECT_EQ(vazio.shown()[0].text, QStringLiteral("É necessário Informar Lote Abate e a Quantidade de Peças!"));
    EXPECT_FALSE(t->pesagemAtiva);
    EXPECT_FALSE(t->CheckBox5->isEnabled());
  }

  linha(t, QStringLiteral("5"), QStringLiteral("4"));
  ASSERT_EQ(linhas(t->Q_LoteAbate), QStringList{"5/4/71"}) << textos().join(u'|').toStdString();
  // A row begun and left blank is dropped.
  t->Q_LoteAbate->Append();
  ui::seam::Scope scope;
  t->b_confirmaLoteClick(t->b_confirmaLote);
  EXPECT_TRUE(scope.shown().empty()) << scope.shown()[0].text.toStdString();
  // The blank row the confirmation leaves carries no pieces.
  EXPECT_EQ(t->Q_LoteAbate->state(), ui::ClientDataSet::dsBrowse);
  EXPECT_EQ(t->Q_LoteAbate->RecordCount(), 2);
  EXPECT_EQ(t->TolvekSpinEdit1->value(), 4);
  EXPECT_TRUE(t->pesagemAtiva);
  EXPECT_TRUE(t->CheckBox5->isEnabled());
  EXPECT_FALSE(t->b_confirmaLote->isEnabled());
  // The next entry drops the blank row when it is the current one.
  ASSERT_TRUE(t->Q_LoteAbate->Locate(QStringLiteral("SEQUENCIA"), rtl::Variant::null()));
  t->CarregaUltimosLotesAbate();
  EXPECT_EQ(linhas(t->Q_LoteAbate), QStringList{"5/4/71"});
}

// Up and Down in the lot rows: the row left is posted when it has pieces and
// dropped when not; Down past the last row begins a new one at the lot number.
TEST_F(LotesAbate, CimaEBaixoGravamOuDescartamALinhaEAcrescentamNoFim) {
  TF_ImpressaoEtiquetas* t = abreComLotes();
  ui::ClientDataSet* l = t->Q_LoteAbate;
  t->LimpaLotesAbate(302);  // an empty list
  t->dbeNumeroLote->setFocus();
  QApplication::processEvents();
  ASSERT_EQ(QApplication::focusWidget(), t->dbeNumeroLote);
  ui::seam::Scope scope;
  const auto tecla = [](Qt::Key k) {
    QTest::keyClick(QApplication::focusWidget(), k);
    QApplication::processEvents();
  };
  const auto digita = [](const QString& texto) {
    QTest::keyClicks(QApplication::focusWidget(), texto);
    QApplication::processEvents();
  };
  // A row typed in full: Down posts it and, at the end, begins the next.
  tecla(Qt::Key_Down);
  ASSERT_EQ(l->state(), ui::ClientDataSet::dsInsert);
  EXPECT_EQ(QApplication::focusWidget(), t->dbeNumeroLote);
  digita(QStringLiteral("5"));
  tecla(Qt::Key_Right);
  ASSERT_EQ(QApplication::focusWidget(), t->dbeQuantidadePecas);
  digita(QStringLiteral("3"));
  tecla(Qt::Key_Down);
  EXPECT_EQ(linhas(l), (QStringList{"5/3/71", "//"}));
  EXPECT_EQ(l->state(), ui::ClientDataSet::dsInsert);
  EXPECT_EQ(l->RecNo(), 2);
  EXPECT_EQ(QApplication::focusWidget(), t->dbeNumeroLote);
  EXPECT_EQ(t->TolvekSpinEdit1->value(), 3);
  // A lot number without pieces: Up drops the row.
  digita(QStringLiteral("6"));
  tecla(Qt::Key_Up);
  EXPECT_EQ(l->state(), ui::ClientDataSet::dsBrowse);
  EXPECT_EQ(linhas(l), QStringList{"5/3/71"});
  EXPECT_EQ(t->TolvekSpinEdit1->value(), 3);
  // With its pieces, Up posts it and goes to the row before.
  tecla(Qt::Key_Down);
  ASSERT_EQ(l->state(), ui::ClientDataSet::dsInsert);
  digita(QStringLiteral("6"));
  tecla(Qt::Key_Right);
  digita(QStringLiteral("2"));
  tecla(Qt::Key_Up);
  EXPECT_EQ(l->state(), ui::ClientDataSet::dsBrowse);
  EXPECT_EQ(linhas(l), (QStringList{"5/3/71", "6/2/73"}));
  EXPECT_EQ(t->TolvekSpinEdit1->value(), 5);
  EXPECT_EQ(l->RecNo(), 1);
  // Down short of the end only moves.
  tecla(Qt::Key_Down);
  EXPECT_EQ(l->state(), ui::ClientDataSet::dsBrowse);
  EXPECT_EQ(l->RecNo(), 2);
  EXPECT_EQ(l->RecordCount(), 2);
  EXPECT_TRUE(scope.shown().empty()) << scope.shown()[0].text.toStdString();
}

TEST_F(LotesAbate, ODestinoDaOrdemDeVendaOuOInternoPedeOsLotes) {
  TF_ImpressaoEtiquetas* t = abreNaLinha();
  struct Caso {
    double ordemVenda;
    bool exige;
  };
  // 50: export, which does not ask; 51 has no destination and 99 does not
  // exist: the domestic destination's rule.
  const Caso casos[] = {{50, false}, {51, true}, {99, true}};
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.ordemVenda);
    EXPECT_EQ(t->ExigeLoteAbateTesteira(c.ordemVenda), c.exige);
  }
  exec(QStringLiteral("UPDATE kovar_pec.destino_abate SET lote_abate_testeira = NULL WHERE id_destino_abate = 1"));
  EXPECT_FALSE(t->ExigeLoteAbateTesteira(51));
  exec(QStringLiteral("UPDATE kovar_pec.destino_abate SET lote_abate_testeira = 1 WHERE id_destino_abate = 1"));
}

}  // namespace
