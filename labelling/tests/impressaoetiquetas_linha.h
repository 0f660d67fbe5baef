/*
 * Seeds, once per suite, the rows that product entry on the label screen needs, and gives derived
 * fixtures the steps to open the screen and enter a code. A test calls abreNaLinha first, because
 * it enables the code edit that entra then fills, and afterwards reads in mostradas_ what leaving
 * the edit showed. Beside the plain product 12345, the other three each differ from it in one
 * point, so the code entered picks the case. The tests of a suite share these rows, so TearDown
 * puts back the columns a test may have changed.
 */
#pragma once
// The label screen on the operator's line: line 21 with its generic order
// 301, products with and without a barcode, a blocked material, lots granted
// to the operator; the login's line row read as the login reads it.
#include <gtest/gtest.h>

#include "frame/u_kovar.h"
#include "impressaoetiquetas_tela.h"
#include "labelling/u_impressaoetiquetas.h"
#include "ui/form.h"
#include "ui/seam.h"

class EntradaNaLinha : public ImpressaoEtiquetasTela {
 protected:
  static void SetUpTestSuite() {
    ImpressaoEtiquetasTela::SetUpTestSuite();
    tdb().exec(QStringLiteral(R"SQL(
UPDATE kovar_pcp.linha_producao SET permite_selecionar_op = 0, informar_qtde_pecas = 1
 WHERE id_linha_producao = 21;
UPDATE kovar_pcp.parametros SET utiliza_controle_producao = 0 WHERE codigo_empresa = 1;
INSERT INTO kovar_ven.linha (id_linha, descricao, origem) VALUES (1, 'CORTES', 'D');
INSERT INTO kovar_ven.layout_exp (id_layout_exp, descricao, ativo, id_idioma) VALUES (5, 'CAIXA', 1, 3);
INSERT INTO kovar_mat.material (codigo_material, descricao, id_layout_exp)
VALUES (500, 'PICANHA', 5), (501, 'ALCATRA', 5), (502, 'MAMINHA', 5), (503, 'FRALDA', 5);
INSERT INTO kovar_ven.embalagem (id_embalagem, descricao, peso) VALUES (1, 'CAIXA', 0.5);
INSERT INTO kovar_ven.produto (sequencial_produto, codigo_produto, descricao, id_linha, codigo_material,
                               id_embalagem, peso_liquido, quantidade_embalagem, permite_peso_padrao)
VALUES (900, 12345, 'PICANHA', 1, 500, 1, 9.5, 6, 1),
       (901, 12346, 'ALCATRA', 1, 501, 1, 9.5, 6, 1),
       (902, 12347, 'MAMINHA', 1, 502, 1, 9.5, 6, 1),
       (903, 12348, 'FRALDA', 1, 503, 1, 9.5, 6, 1);
-- 12346 has no barcode; 12347's material is blocked.
INSERT INTO kovar_ven.produto_ean (sequencial_produto, codigo_empresa, padrao, codigo_ean)
VALUES (900, 1, '13', '7890000000017'), (902, 1, '13', '7890000000024'), (903, 1, '13', '7890000000031');
INSERT INTO kovar_mat.historico_bloqueio_material (id_historico_bloqueio_material, codigo_material, tipo,
                                                   data_bloqueio)
VALUES (1, 502, 'B', '2026-01-03 08:00');
INSERT INTO kovar_pcp.parametro_lote (id_parametro_lote, numero_lote, descricao, operacao, codigo_empresa, origem,
                                      valida_peso, valida_qtde_peca, sobra_producao)
VALUES (1, 10, 'PRODUCAO', 'PR', 1, 'D', 1, 1, 0), (2, 20, 'RECLASSIFICACAO', 'RC', 1, 'D', 0, 0, 1);
INSERT INTO kovar_pcp.parametro_lote_usuario (id_parametro_lote, usuario) VALUES (1, 'OPER1'), (2, 'OPER1');
-- The line's generic order: every product but 12348 has an item in it.
INSERT INTO kovar_pcp.tabela_pcp (id_tabela_pcp, descricao, codigo_empresa, id_linha_producao, situacao, origem,
                                  prioridade, operacao, data_programacao)
VALUES (301, 'GENERICA', 1, 21, 'A', 'D', 1, 'P', NULL);
INSERT INTO kovar_pcp.item_tabela_pcp (id_item_tabela_pcp, id_tabela_pcp, sequencial_produto, situacao,
                                       quantidade_produzir, prioridade_producao, tipo_unidade_medida)
VALUES (31, 301, 900, 'A', 100, 1, 'P'), (32, 301, 901, 'A', 100, 2, 'P'), (33, 301, 902, 'A', 100, 3, 'P');
)SQL"));
  }

  void TearDown() override {
    ImpressaoEtiquetasTela::TearDown();
    exec(QStringLiteral("UPDATE kovar_pcp.tabela_pcp SET situacao = 'A' WHERE id_tabela_pcp = 301"));
    // Without a WHERE, this and the next update also reach lots and items that a derived suite
    // adds; a row that needs another user or a lot of its own would lose it after the first test.
    exec(QStringLiteral("UPDATE kovar_pcp.parametro_lote_usuario SET usuario = 'OPER1'"));
    exec(QStringLiteral("UPDATE kovar_pcp.item_tabela_pcp SET id_parametro_lote = NULL"));
  }

  // The screen on line 21, the login's line row read as the login reads it.
  TF_ImpressaoEtiquetas* abreNaLinha() {
    TF_ImpressaoEtiquetas* t = abre();
    LimpaClausulaIn(0);
    InsereClausulaIn(0, rtl::Variant(QStringLiteral("D")));
    // An open query keeps the rows it has read, so the line is closed and opened again once key 0
    // holds only "D".
    login_->Q_Linha->Close();
    login_->Q_Linha->Open();
    login_->v_origem = QStringLiteral("D");
    t->Origem = QStringLiteral("D");
    // An operation already set by opening the screen is kept; only an empty one becomes "PR".
    if (t->Operacao.isEmpty()) t->Operacao = QStringLiteral("PR");
    t->Edit2->setEnabled(true);
    return t;
  }

  // The operator enters codigo and leaves the edit; what it showed is kept.
  void entra(TF_ImpressaoEtiquetas* t, const QString& codigo) {
    t->Edit2->setFocus();
    t->Edit2Enter();
    t->Edit2->setText(codigo);
    // The scope starts after the enter handler and the typing, so mostradas_ holds only what
    // Edit2Exit showed, and each call replaces the result of the one before.
    ui::seam::Scope scope;
    t->Edit2Exit();
    mostradas_ = scope.shown();
  }
};
