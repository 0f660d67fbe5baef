// The label screen's product entry as the operator meets it on a line: the
// entry's refusals (no barcode, a blocked material, no active order), the
// order search's texts (an inactive default order, no candidate at all) and
// the lot in force (not granted to the operator, a reclassification lot).
#include <gtest/gtest.h>

#include "impressaoetiquetas_tela.h"
#include "frame/u_impressao_etiquetas_mensagem.h"
#include "frame/u_kovar.h"
#include "labelling/u_impressaoetiquetas.h"
#include "ui/form.h"
#include "ui/seam.h"

// QString lives in the global namespace and gtest finds PrintTo through the argument's namespace,
// so this overload has to stay outside the anonymous namespace below. Without it a failed
// comparison would not print the text as a plain quoted string.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace {

// The rows are seeded once for the suite and shared by its tests, so whatever a test changes has
// to be put back before the next one runs. A test opens the screen with abreNaLinha, types
// products with entra and then checks mostradas_, which holds what the last captured step showed.
class EntradaNaLinha : public ImpressaoEtiquetasTela {
 protected:
  static void SetUpTestSuite() {
    ImpressaoEtiquetasTela::SetUpTestSuite();
    // Each of the products 12346 to 12348 lacks one thing only, so a refusal has a single possible
    // cause. 12346 has an item in order 301 but no barcode, 12347 has both but its material 502 is
    // blocked, and 12348 has a barcode and no block but no item. 12345 has everything: product
    // 900, item 31, order 301.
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
    // There is no WHERE on purpose of the reset: every grant goes back to OPER1, as seeded for
    // lots 1 and 2.
    exec(QStringLiteral("UPDATE kovar_pcp.parametro_lote_usuario SET usuario = 'OPER1'"));
    exec(QStringLiteral("UPDATE kovar_pcp.item_tabela_pcp SET id_parametro_lote = NULL"));
  }

  // The screen on line 21, the login's line row read as the login reads it.
  TF_ImpressaoEtiquetas* abreNaLinha() {
    TF_ImpressaoEtiquetas* t = abre();
    LimpaClausulaIn(0);
    InsereClausulaIn(0, rtl::Variant(QStringLiteral("D")));
    // An open query keeps the rows it has already read; closing and opening it makes it run again,
    // after list 0 was refilled with "D" alone.
    login_->Q_Linha->Close();
    login_->Q_Linha->Open();
    login_->v_origem = QStringLiteral("D");
    // The login and the screen each hold an origin, so both are set. "D" is the origin of the
    // seeded order 301 and of both lots.
    t->Origem = QStringLiteral("D");
    // "PR" is the operation of seeded lot 1; a value the screen already has is kept.
    if (t->Operacao.isEmpty()) t->Operacao = QStringLiteral("PR");
    // Qt gives no focus to a disabled widget, so entra's setFocus needs the edit enabled.
    t->Edit2->setEnabled(true);
    return t;
  }

  // The operator enters codigo and leaves the edit; what it showed is kept.
  void entra(TF_ImpressaoEtiquetas* t, const QString& codigo) {
    t->Edit2->setFocus();
    t->Edit2Enter();
    t->Edit2->setText(codigo);
    // Opened only after the enter handler and the typing, so that mostradas_ gets just what
    // leaving the edit shows.
    ui::seam::Scope scope;
    t->Edit2Exit();
    mostradas_ = scope.shown();
  }
};

TEST_F(EntradaNaLinha, ProdutoRecusadoNaEntradaComOTextoDoMotivo) {
  struct Caso {
    const char* codigo;
    const char* texto;
  };
  const Caso casos[] = {
      {"12346", "É necessário configurar o código EAN no Cadastro de Produto!"},
      {"12347", "O Produto informado está bloqueado. Verifique!"},
  };
  // Both refusals and the good product run on one screen, so state left behind by a refusal would
  // spoil the entry after it.
  TF_ImpressaoEtiquetas* t = abreNaLinha();
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.codigo);
    entra(t, QString::fromUtf8(c.codigo));
    // Has to be an ASSERT: the next line indexes the first message, which must exist.
    ASSERT_EQ(textos(), QStringList{QString::fromUtf8(c.texto)});
    EXPECT_EQ(mostradas_[0].fontSize, 15);
    // Forgotten: the same code typed again is a new entry.
    EXPECT_TRUE(t->codigo_produto_old.isEmpty());
    EXPECT_TRUE(t->Label16->text().isEmpty());
  }
  // A good product goes through to its details.
  entra(t, QStringLiteral("12345"));
  EXPECT_TRUE(textos().isEmpty()) << textos().join(u'|').toStdString();
  EXPECT_EQ(t->Label5->text(), QStringLiteral("PICANHA"));
  EXPECT_EQ(t->Detalhe(QStringLiteral("ID_TABELA_PCP")).toString(), QStringLiteral("301"));
}

// 12348 passes the barcode and block checks and fails only for want of an item in an active order.
// The order matters here: the text naming the product comes first, the general MessageDlg second.
TEST_F(EntradaNaLinha, SemOrdemAtivaAsDuasMensagens) {
  TF_ImpressaoEtiquetas* t = abreNaLinha();
  entra(t, QStringLiteral("12348"));
  ASSERT_EQ(mostradas_.size(), 2u) << textos().join(u'|').toStdString();
  EXPECT_EQ(mostradas_[0].text, QStringLiteral("Não existe Ordem de Produção ativa para o Produto 12348!"));
  EXPECT_EQ(mostradas_[0].fontSize, 13);
  EXPECT_EQ(mostradas_[1].kind, QStringLiteral("MessageDlg"));
  EXPECT_EQ(mostradas_[1].text,
            QStringLiteral("Não existe OP ativa ou usuário não tem permissão no turno da linha de produção ! "
                           "Por Favor verifique!"));
  // Holds whether the details query was left closed or was opened and found no row; IsEmpty is
  // asked only of an open query.
  EXPECT_FALSE(t->Q_DetalhesProduto->Active() && !t->Q_DetalhesProduto->IsEmpty());
}

TEST_F(EntradaNaLinha, OrdemPadraoInativaAvisaEDesligaOsBotoes) {
  TF_ImpressaoEtiquetas* t = abreNaLinha();
  entra(t, QStringLiteral("12345"));
  ASSERT_TRUE(textos().isEmpty()) << textos().join(u'|').toStdString();
  // Switched on beforehand, so that finding them off at the end proves the search did it.
  t->B_SegundaVia->setEnabled(true);
  t->B_Estorno->setEnabled(true);
  t->b_EstornaUltimaEtiqueta->setEnabled(true);
  // The order is made inactive while the station works on it.
  exec(QStringLiteral("UPDATE kovar_pcp.tabela_pcp SET situacao = 'I' WHERE id_tabela_pcp = 301"));
  ui::seam::Scope scope;
  // Called directly, without a new entry, so the order chosen by the first entry is still the one
  // in the combo.
  t->LocalizaOrdemProducao(QStringLiteral("12345"));
  mostradas_ = scope.shown();
  ASSERT_FALSE(mostradas_.empty());
  EXPECT_EQ(mostradas_[0].text, QStringLiteral("A Ordem de Produção escolhida como padrão (") +
                                    t->cmbPrioridadeOP->Text() + QStringLiteral(") está Inativa! "));
  // The expected text above is built from the combo itself and would match even if that were
  // empty; this pins it to order 301.
  EXPECT_TRUE(t->cmbPrioridadeOP->Text().startsWith(QStringLiteral("301")))
      << t->cmbPrioridadeOP->Text().toStdString();
  EXPECT_EQ(mostradas_[0].fontSize, 13);
  EXPECT_FALSE(t->B_SegundaVia->isEnabled());
  EXPECT_FALSE(t->B_Estorno->isEnabled());
  EXPECT_FALSE(t->b_EstornaUltimaEtiqueta->isEnabled());
}

TEST_F(EntradaNaLinha, LoteDaOrdemConcedidoOuNao) {
  // Gives the order yesterday's date instead of the seeded NULL, before the screen opens.
  exec(QStringLiteral("UPDATE kovar_pcp.tabela_pcp SET data_programacao = LOCALTIMESTAMP(0)::date - 1 "
                      "WHERE id_tabela_pcp = 301"));
  TF_ImpressaoEtiquetas* t = abreNaLinha();
  // A reclassification lot on the order's item: its rules switch the mode on.
  exec(QStringLiteral("UPDATE kovar_pcp.item_tabela_pcp SET id_parametro_lote = 2 WHERE id_item_tabela_pcp = 31"));
  entra(t, QStringLiteral("12345"));
  EXPECT_TRUE(textos().isEmpty()) << textos().join(u'|').toStdString();
  // The label shows the lot's number, not its id: item 31 now points to id_parametro_lote 2, whose
  // numero_lote is 20 and whose operation is "RC".
  EXPECT_EQ(t->Label22->text(), QStringLiteral("20"));
  EXPECT_EQ(t->Label16->text(), QStringLiteral("RECLASSIFICACAO"));
  EXPECT_TRUE(t->reclassifica);
  EXPECT_EQ(t->operacao_lote, QStringLiteral("RC"));

  // Granted to someone else only: no lot, with its text.
  exec(QStringLiteral("UPDATE kovar_pcp.parametro_lote_usuario SET usuario = 'OPERX1'"));
  ui::seam::Scope scope;
  // The product and its order stay on the screen; only the grant has changed, so the emptied lot
  // label comes from this search alone.
  t->BuscaLote();
  mostradas_ = scope.shown();
  EXPECT_TRUE(t->Label22->text().isEmpty());
  ASSERT_EQ(mostradas_.size(), 1u);
  EXPECT_EQ(t->F_Mensagem->Label1->text(),
            QStringLiteral("Lote não cadastrado nos lotes de produção para este tipo de operação ou usuário sem "
                           "permissão para o mesmo!"));
  // TearDown does not touch data_programacao, so the seeded NULL is put back here.
  exec(QStringLiteral("UPDATE kovar_pcp.tabela_pcp SET data_programacao = NULL WHERE id_tabela_pcp = 301"));
}

}  // namespace
