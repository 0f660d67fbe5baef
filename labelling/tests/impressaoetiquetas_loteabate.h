#pragma once
// The label screen with an order that asks for the slaughter lots of each
// box (order 302 of product 12349): its raw-material lots, two earlier boxes
// with their lots, the slaughter destinations; the product entered so the
// lot panel is up, and the lot rows typed as the operator types them.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>

#include "frame/u_mensagem_padrao.h"
#include "impressaoetiquetas_linha.h"
#include "rtl/exceptions.h"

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

  // The screen with the lot panel up and an empty lot list, the cursor in
  // the lot number.
  TF_ImpressaoEtiquetas* comListaVazia() {
    TF_ImpressaoEtiquetas* t = abreComLotes();
    t->LimpaLotesAbate(302);
    t->dbeNumeroLote->setFocus();
    QApplication::processEvents();
    EXPECT_EQ(QApplication::focusWidget(), t->dbeNumeroLote);
    return t;
  }

  // Keys and text as the operator types them, into the focused control.
  static void tecla(Qt::Key k) {
    QTest::keyClick(QApplication::focusWidget(), k);
    QApplication::processEvents();
  }
  static void digita(const QString& texto) {
    QTest::keyClicks(QApplication::focusWidget(), texto);
    QApplication::processEvents();
  }
};
