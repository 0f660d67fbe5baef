// The label screen's product entry as the operator meets it on a line: the
// entry's refusals (no barcode, a blocked material, no active order), the
// order search's texts (an inactive default order, no candidate at all) and
// the lot in force (not granted to the operator, a reclassification lot).
#include <gtest/gtest.h>

#include "frame/u_impressao_etiquetas_mensagem.h"
#include "impressaoetiquetas_linha.h"

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace {

TEST_F(EntradaNaLinha, ProdutoRecusadoNaEntradaComOTextoDoMotivo) {
  struct Caso {
    const char* codigo;
    const char* texto;
  };
  const Caso casos[] = {
      {"12346", "É necessário configurar o código EAN no Cadastro de Produto!"},
      {"12347", "O Produto informado está bloqueado. Verifique!"},
  };
  TF_ImpressaoEtiquetas* t = abreNaLinha();
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.codigo);
    entra(t, QString::fromUtf8(c.codigo));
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

TEST_F(EntradaNaLinha, SemOrdemAtiva) {
  TF_ImpressaoEtiquetas* t = abreNaLinha();
  // No candidate at all: the order search says so and takes the product
  // controls away; the entry adds nothing of its own.
  entra(t, QStringLiteral("12348"));
  ASSERT_EQ(textos(), QStringList{QStringLiteral("Não existe Ordem de Produção ativa para o Produto 12348!")});
  EXPECT_EQ(mostradas_[0].fontSize, 13);
  EXPECT_TRUE(t->AbortaProcesso);
  EXPECT_FALSE(t->Edit2->isEnabled());
  EXPECT_FALSE(t->Q_DetalhesProduto->Active() && !t->Q_DetalhesProduto->IsEmpty());

  // An order programmed only for tomorrow is a candidate but not active yet.
  tdb().exec(QStringLiteral(R"SQL(
INSERT INTO kovar_pcp.tabela_pcp (id_tabela_pcp, descricao, codigo_empresa, id_linha_producao, situacao, origem,
                                  prioridade, operacao, data_programacao)
VALUES (309, 'AMANHA', 1, 21, 'A', 'D', 1, 'P', LOCALTIMESTAMP(0)::date + 1);
INSERT INTO kovar_pcp.item_tabela_pcp (id_item_tabela_pcp, id_tabela_pcp, sequencial_produto, situacao,
                                       quantidade_produzir, prioridade_producao, tipo_unidade_medida)
VALUES (39, 309, 903, 'A', 100, 1, 'P');
)SQL"));
  t->Habilita_Desabilita_Botoes(true);
  entra(t, QStringLiteral("12348"));
  ASSERT_EQ(mostradas_.size(), 1u) << textos().join(u'|').toStdString();
  EXPECT_EQ(mostradas_[0].kind, QStringLiteral("MessageDlg"));
  EXPECT_EQ(mostradas_[0].text,
            QStringLiteral("Não existe OP ativa ou usuário não tem permissão no turno da linha de produção ! "
                           "Por Favor verifique!"));
  tdb().exec(QStringLiteral("DELETE FROM kovar_pcp.item_tabela_pcp WHERE id_item_tabela_pcp = 39;"
                            "DELETE FROM kovar_pcp.tabela_pcp WHERE id_tabela_pcp = 309"));
}

TEST_F(EntradaNaLinha, OrdemPadraoInativaAvisaEDesligaOsBotoes) {
  TF_ImpressaoEtiquetas* t = abreNaLinha();
  entra(t, QStringLiteral("12345"));
  ASSERT_TRUE(textos().isEmpty()) << textos().join(u'|').toStdString();
  t->B_SegundaVia->setEnabled(true);
  t->B_Estorno->setEnabled(true);
  t->b_EstornaUltimaEtiqueta->setEnabled(true);
  // The order is made inactive while the station works on it.
  exec(QStringLiteral("UPDATE kovar_pcp.tabela_pcp SET situacao = 'I' WHERE id_tabela_pcp = 301"));
  ui::seam::Scope scope;
  t->LocalizaOrdemProducao(QStringLiteral("12345"));
  mostradas_ = scope.shown();
  ASSERT_FALSE(mostradas_.empty());
  EXPECT_EQ(mostradas_[0].text, QStringLiteral("A Ordem de Produção escolhida como padrão (") +
                                    t->cmbPrioridadeOP->Text() + QStringLiteral(") está Inativa! "));
  EXPECT_TRUE(t->cmbPrioridadeOP->Text().startsWith(QStringLiteral("301")))
      << t->cmbPrioridadeOP->Text().toStdString();
  EXPECT_EQ(mostradas_[0].fontSize, 13);
  EXPECT_FALSE(t->B_SegundaVia->isEnabled());
  EXPECT_FALSE(t->B_Estorno->isEnabled());
  EXPECT_FALSE(t->b_EstornaUltimaEtiqueta->isEnabled());
}

TEST_F(EntradaNaLinha, LoteDaOrdemConcedidoOuNao) {
  exec(QStringLiteral("UPDATE kovar_pcp.tabela_pcp SET data_programacao = LOCALTIMESTAMP(0)::date - 1 "
                      "WHERE id_tabela_pcp = 301"));
  TF_ImpressaoEtiquetas* t = abreNaLinha();
  // A reclassification lot on the order's item: its rules switch the mode on.
  exec(QStringLiteral("UPDATE kovar_pcp.item_tabela_pcp SET id_parametro_lote = 2 WHERE id_item_tabela_pcp = 31"));
  entra(t, QStringLiteral("12345"));
  EXPECT_TRUE(textos().isEmpty()) << textos().join(u'|').toStdString();
  EXPECT_EQ(t->Label22->text(), QStringLiteral("20"));
  EXPECT_EQ(t->Label16->text(), QStringLiteral("RECLASSIFICACAO"));
  EXPECT_TRUE(t->reclassifica);
  EXPECT_EQ(t->operacao_lote, QStringLiteral("RC"));

  // Granted to someone else only: no lot, with its text.
  exec(QStringLiteral("UPDATE kovar_pcp.parametro_lote_usuario SET usuario = 'OPERX1'"));
  ui::seam::Scope scope;
  t->BuscaLote();
  mostradas_ = scope.shown();
  EXPECT_TRUE(t->Label22->text().isEmpty());
  ASSERT_EQ(mostradas_.size(), 1u);
  EXPECT_EQ(t->F_Mensagem->Label1->text(),
            QStringLiteral("Lote não cadastrado nos lotes de produção para este tipo de operação ou usuário sem "
                           "permissão para o mesmo!"));
  exec(QStringLiteral("UPDATE kovar_pcp.tabela_pcp SET data_programacao = NULL WHERE id_tabela_pcp = 301"));
}

}  // namespace
