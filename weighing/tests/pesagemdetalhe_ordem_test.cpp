// The boning line's typed order and its piece traceability against the
// database: the order field's look-up and refusals, the piece-control
// decision with its panel, and the confirmation's piece balance.
#include <gtest/gtest.h>

#include <QTest>
#include <QTimer>

#include "db/database.h"
#include "frame/c_pesquisaglobal5.h"
#include "pesagemdetalhe_tela.h"
#include "weighing/u_entradapesagem.h"

// Drives the order field and the piece count of the weighing screens against a seeded database,
// typing through the same enter and exit handlers an operator sets off. One set of orders, items
// and weighings is stored for the suite, and the tests vary the boxed lots, the line's control
// switch, the order's operation and its sales order. A typed or searched order is judged first by
// what it leaves in the form, then the product entry decides on piece control and fills the panel,
// and the confirmation counts again from the database. The rows are shared, so a test that changes
// them depends on TearDown or its own closing deletes to put them back.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace {

using TC = TF_PesagemGancheiraDetalheCorteMenor;
using TG = TF_PesagemGancheiraDetalhe;

// Adds the boning orders to the screen fixture. The seeded order, item and weighing rows stay for
// the whole suite, so a number such as 6 allowed pieces holds in a test only while no earlier one
// has left extra items or lots behind.
class PesagemDetalheOrdem : public PesagemDetalheTela {
 protected:
  static void SetUpTestSuite() {
    FrameDbSuite::SetUpTestSuite();
    SemeiaTelas();
    // Order 211 keeps situacao 'A' like a running one; only its open history row, 'P', marks it as
    // stopped. Item 11 has factor 2 and order 210 has three boning weighings, hence 3 x 2 = 6
    // pieces; order 100 has one weighing, hence 2. Destination 2 has piece control off and is
    // reached only through sales order 50.
    tdb().exec(QStringLiteral(R"SQL(
UPDATE kovar_pcp.linha_producao SET desativar_controle_pc_produz = 0;
INSERT INTO kovar_pcp.linha_producao (id_linha_producao, descricao, codigo_empresa, codigo_fabrica, tipo_processo,
                                      ativa, codigo_almoxarifado_producao, id_endereco_almoxarifado)
VALUES (22, 'OUTRA DESOSSA', 1, '01', 'D', 1, 1, 5);
-- 210 running on line 21, 211 stopped, 212 on another line, 213 cancelled,
-- 214 running too.
INSERT INTO kovar_pcp.tabela_pcp (id_tabela_pcp, descricao, codigo_empresa, id_linha_producao, situacao, origem,
                                  prioridade, operacao)
VALUES (210, 'DESOSSA', 1, 21, 'A', 'P', 1, 'P'), (211, 'PARADA', 1, 21, 'A', 'P', 1, 'P'),
       (212, 'OUTRA LINHA', 1, 22, 'A', 'P', 1, 'P'), (213, 'CANCELADA', 1, 21, 'C', 'P', 1, 'P'),
       (214, 'SEGUNDA', 1, 21, 'A', 'P', 1, 'P'), (100, 'TENDAL', 1, 10, 'A', 'T', 1, 'P');
INSERT INTO kovar_pcp.historico_horas_tabela_pcp (id_historico_horas_tabela_pcp, id_tabela_pcp, situacao,
                                                  data_inicio, data_fim)
VALUES (1, 210, 'A', now(), NULL), (2, 211, 'A', now() - interval '1 hour', now()), (3, 211, 'P', now(), NULL),
       (4, 212, 'A', now(), NULL), (5, 213, 'A', now(), NULL), (6, 214, 'A', now(), NULL),
       (7, 100, 'A', now(), NULL);
INSERT INTO kovar_ven.produto (sequencial_produto, codigo_produto, descricao, tipo_peca, peso_liquido, dias_validade,
                               id_grupo)
VALUES (900, 12345, 'FILE MIGNON', '1', 2, 10, 7);
-- Each boning weighing is one head in; a head gives 2 pieces.
INSERT INTO kovar_pcp.item_tabela_pcp (id_item_tabela_pcp, id_tabela_pcp, sequencial_produto,
                                       fator_rastreabilidade_desossa)
VALUES (11, 210, 900, 2), (12, 100, 900, 2);
INSERT INTO kovar_pcp.ordem_producao (id_ordem_producao, id_tabela_pcp, id_linha_producao)
VALUES (1, 210, 21), (2, 100, 21);
INSERT INTO kovar_pec.pesagem_desossa (id_pesagem_desossa, id_ordem_producao)
VALUES (1, 1), (2, 1), (3, 1), (4, 2);
INSERT INTO kovar_pec.destino_abate (id_destino_abate, descricao, mercado_interno, tipo_destino, utiliza_controle_peca)
VALUES (1, 'MERCADO INTERNO', 1, 'D', 1), (2, 'EXPORTACAO', 0, 'E', 0);
INSERT INTO kovar_ven.ordem_venda (id_ordem_venda, id_destino_abate) VALUES (50, 2);
)SQL"));
  }

  // The screens are closed before their data changes under them. The two updates have no WHERE, so
  // they reset each line and each order whatever the test touched. Items and products added by a
  // test are not removed here: that test must delete them itself.
  void TearDown() override {
    fechaTelas();
    exec(QStringLiteral("UPDATE kovar_pcp.linha_producao SET desativar_controle_pc_produz = 0"));
    exec(QStringLiteral("UPDATE kovar_pcp.tabela_pcp SET operacao = 'P', id_ordem_venda = NULL"));
    exec(QStringLiteral("DELETE FROM kovar_pcp.lote_entrada"));
    FrameDbSuite::TearDown();
  }

  // The boning screen with the weighing open on order 210.
  TC* abreC() { return abre<TC>(F_PesagemGancheiraDetalheCorteMenor); }

  // The enter handler is passed along so that it runs ahead of the typing, as it does when the
  // cursor arrives. The result is the exit's answer: true when the field may be left, false when
  // the order was refused.
  bool digitaOrdem(TF_PesagemDetalhe* t, const QString& ordem) {
    return digitaEm(
        t->edtOrdemProducao, [t] { t->edtOrdemProducaoEnter(); }, ordem);
  }

  // pecas pieces of the product already boxed in order 210.
  static void produzidas(int pecas) {
    // Clearing first makes the call set the count and not add to it: 5 followed by 6 leaves 6
    // pieces, not 11. It also frees the fixed lot id 1 for the insert, and it removes lots of
    // other products, so it must run before a test adds its own.
    exec(QStringLiteral("DELETE FROM kovar_pcp.lote_entrada"));
    exec(QStringLiteral(
             "INSERT INTO kovar_pcp.lote_entrada (id_lote_entrada, numero_caixa, sequencial_produto, "
             "peso, quantidade, id_tabela_pcp, id_item_tabela_pcp) "
             "VALUES (1, '00000001', 900, 10, %1, 210, 11)")
             .arg(pecas));
  }
};

// An order number that is the same on leaving as on entering is let through without a look-up,
// even when a look-up would fail.
TEST_F(PesagemDetalheOrdem, MesmoNumeroNaSaidaNaoConsulta) {
  TC* c = abreC();
  // The closed pallet query is the witness here: adopting an order opens it again, so finding it
  // still closed shows that nothing was looked up.
  c->Q_Pallet->Close();
  // 211 is stopped: a look-up would refuse it.
  c->edtOrdemProducao->setText(QStringLiteral("211"));
  // The blanks around the number check that the comparison is made on the trimmed text.
  EXPECT_TRUE(digitaOrdem(c, QStringLiteral(" 211 ")));
  EXPECT_TRUE(textos().isEmpty()) << textos().join(u'|').toStdString();
  EXPECT_FALSE(c->Q_Pallet->Active());
  // The weighing stays on 210 although the field reads 211, since the order is adopted only by the
  // look-up.
  EXPECT_EQ(F_PesagemGancheira->id_tabela_pcp, 210);
  EXPECT_EQ(c->U.OrdemProducaoAnterior, 211);
  EXPECT_EQ(c->U.OrdemProducaoDigitada, 211);
}

// Two refusals with different texts, and the state each must leave: the product field emptied,
// weighing off, the pallet query closed and the weighing still on order 210.
TEST_F(PesagemDetalheOrdem, OrdemForaDaLinhaOuInativaRecusa) {
  const QString naoLocalizada = QStringLiteral(
      "ATENÇÃO! Ordem de Produção não localizada para a linha de produção 21. Por favor verifique.");
  struct Caso {
    const char* ordem;
    QString texto;
  };
  const Caso casos[] = {
      {"212", naoLocalizada},
      {"213", naoLocalizada},
      {"9999", naoLocalizada},
      {"211", QStringLiteral("ATENÇÃO! A Ordem de Produção 211 não está ativa no controle de produção. Por "
                             "favor verifique.")},
  };
  TC* c = abreC();
  for (const Caso& k : casos) {
    SCOPED_TRACE(k.ordem);
    // The same screen serves the four rounds, so the order, the product and the query are put back
    // each time. Starting from 210 also makes each typed number a change; an unchanged one would
    // skip the look-up.
    c->edtOrdemProducao->setText(QStringLiteral("210"));
    c->edtProduto->setText(QStringLiteral("12345"));
    c->Q_Pallet->Close();
    EXPECT_FALSE(digitaOrdem(c, QString::fromLatin1(k.ordem)));
    // One message per round, though the screen is reused: the list holds what the last typing
    // showed, not the sum of the rounds.
    ASSERT_EQ(mostradas_.size(), 1u);
    EXPECT_EQ(mostradas_[0].text, k.texto);
    EXPECT_TRUE(c->edtProduto->text().isEmpty());
    EXPECT_FALSE(c->Pesando);
    EXPECT_FALSE(c->Q_Pallet->Active());
    EXPECT_EQ(F_PesagemGancheira->id_tabela_pcp, 210);
  }
}

// Changing from 210 to another running order of the line moves the weighing to it, reopens the
// queries and drops the product, which had been entered under the old order.
TEST_F(PesagemDetalheOrdem, OrdemAtivaDaLinhaEAdotada) {
  TC* c = abreC();
  // Closed beforehand so that finding it active below can only come from the order's adoption.
  c->Q_Pallet->Close();
  c->edtProduto->setText(QStringLiteral("12345"));
  EXPECT_TRUE(digitaOrdem(c, QStringLiteral("214")));
  EXPECT_TRUE(textos().isEmpty()) << textos().join(u'|').toStdString();
  EXPECT_TRUE(c->Q_Pallet->Active());
  EXPECT_TRUE(c->Q_PesagemGancheira->Active());
  EXPECT_TRUE(c->edtProduto->text().isEmpty());
  EXPECT_EQ(F_PesagemGancheira->id_tabela_pcp, 214);
}

TEST_F(PesagemDetalheOrdem, PesquisaOfereceAsOrdensAtivasDaLinha) {
  TC* c = abreC();
  QStringList ordens;
  // Queued before the click because the click does not return until the dialog closes; the zero
  // timer fires inside the dialog's own event loop.
  QTimer::singleShot(0, F_PesquisaGlobal5, [&ordens] {
    db::Query* q = F_PesquisaGlobal5->Query();
    for (q->First(); !q->Eof(); q->Next()) ordens << q->Fields(0).AsString();
    // Reading the rows leaves the query at its end, so the cursor must go back to the wanted row
    // before OK: the screen takes the current row as the choice.
    q->Locate(QStringLiteral("Ordem Produção"), rtl::Variant(214));
    F_PesquisaGlobal5->setModalResult(ui::mrOk);
  });
  c->btnOrdemProducaoClick(c->btnOrdemProducao);
  // Sorted so that the check does not depend on the order in which the dialog lists its rows.
  ordens.sort();
  EXPECT_EQ(ordens, (QStringList{"210", "214"}));
  // The chosen order is adopted as if typed.
  EXPECT_EQ(c->edtOrdemProducao->text(), QStringLiteral("214"));
  EXPECT_EQ(F_PesagemGancheira->id_tabela_pcp, 214);
}

// The search button takes the cursor to the order field: a search given
// up leaves it there, with the order as it was.
TEST_F(PesagemDetalheOrdem, PesquisaDesistidaDeixaOCursorNaOrdem) {
  TC* c = abreC();
  c->edtOrdemProducao->setText(QStringLiteral("210"));
  // The cursor starts on the product so that finding it on the order afterwards is a real move.
  c->edtProduto->setFocus();
  ASSERT_EQ(c->window()->focusWidget(), c->edtProduto);
  QTimer::singleShot(0, F_PesquisaGlobal5, [] { F_PesquisaGlobal5->setModalResult(ui::mrCancel); });
  // A click through the widget, not a direct call of the handler, so that the focus changes that
  // come with a click take part.
  QTest::mouseClick(c->btnOrdemProducao, Qt::LeftButton);
  EXPECT_EQ(c->window()->focusWidget(), c->edtOrdemProducao);
  EXPECT_EQ(c->edtOrdemProducao->text(), QStringLiteral("210"));
}

// The remainder is the allowed pieces less those produced, and confirmation needs at least one
// left: 6 - 5 = 1 passes, 6 - 6 = 0 and 6 - 7 = -1 are refused.
TEST_F(PesagemDetalheOrdem, SaldoDePecasRecusaEmZeroEAlem) {
  // 3 heads x 2 = 6 pieces allowed.
  struct Caso {
    int produzidas;
    bool recusa;
    const char* restante;
  };
  const Caso casos[] = {{5, false, "1"}, {6, true, "0"}, {7, true, "-1"}};
  for (const Caso& k : casos) {
    SCOPED_TRACE(k.produzidas);
    produzidas(k.produzidas);
    TC* c = abreC();
    // The product is accepted even with nothing left; the balance blocks at the confirmation, not
    // at the entry.
    EXPECT_TRUE(digita(c, QStringLiteral("12345")));
    EXPECT_TRUE(c->utilizaControlePC);
    EXPECT_FALSE(c->gbRastreabilidadePc->isHidden());
    EXPECT_EQ(c->lblProduzidas->text(), QString::number(k.produzidas));
    EXPECT_EQ(c->lblPecasTotais->text(), QStringLiteral("6"));
    EXPECT_EQ(c->lblRestante->text(), QString::fromLatin1(k.restante));
    EXPECT_EQ(c->lblProduzidasGrupo->text(), QStringLiteral("0"));
    // Reset so that the flag checked below can only have been raised by the validation.
    c->erro = false;
    // A scope of its own collects just the messages of the confirmation.
    ui::seam::Scope scope;
    EXPECT_EQ(c->ValidaRastreabilidadePecas(), !k.recusa);
    EXPECT_EQ(c->erro, k.recusa);
    if (k.recusa) {
      ASSERT_EQ(scope.shown().size(), 1u);
      // The text carries the produced count in its first bracket and the remainder, negative
      // included, in the second: 7 pieces give (7) and (-1).
      EXPECT_EQ(scope.shown()[0].text,
                QStringLiteral("Rastreabilidade Ativada para esta OP!\r\rQuantidade de Peças informada (") +
                    QString::number(k.produzidas) +
                    QStringLiteral(") ultrapassou a quantidade restante possível(") +
                    QString::fromLatin1(k.restante) +
                    QStringLiteral(") em Relação a Matéria Prima que Entrou na Produção!"));
      EXPECT_TRUE(c->txtProduto->text().isEmpty());
    } else {
      EXPECT_TRUE(scope.shown().empty());
    }
    fechaTelas();
  }
}

// The group's pieces: each box of another product of the group divided by
// its own item's factor, the sum times this item's factor (2), rounded once.
TEST_F(PesagemDetalheOrdem, PecasDoGrupoArredondadasUmaVez) {
  exec(QStringLiteral(
      "INSERT INTO kovar_ven.produto (sequencial_produto, codigo_produto, descricao, tipo_peca, id_grupo) "
      "VALUES (901, 12346, 'APARA MIGNON', '1', 7)"));
  struct Caso {
    const char* fator;
    const char* grupo;
    const char* restante;
  };
  // The remainder is 6 less the group's figure: 6 - 0.67 = 5.33 and 6 - 0.29 = 5.71. No box of
  // product 900 itself exists, so nothing else is taken off.
  const Caso casos[] = {{"3", "0.67", "5.33"}, {"7", "0.29", "5.71"}};
  for (const Caso& k : casos) {
    SCOPED_TRACE(k.fator);
    // The lot goes before the item it names, and the item is stored anew with this round's factor
    // under the same id 13.
    tdb().exec(
        QStringLiteral(
            "DELETE FROM kovar_pcp.lote_entrada; DELETE FROM kovar_pcp.item_tabela_pcp WHERE "
            "id_item_tabela_pcp = 13;"
            "INSERT INTO kovar_pcp.item_tabela_pcp (id_item_tabela_pcp, id_tabela_pcp, sequencial_produto, "
            "fator_rastreabilidade_desossa) VALUES (13, 210, 901, %1);"
            "INSERT INTO kovar_pcp.lote_entrada (id_lote_entrada, numero_caixa, sequencial_produto, peso, "
            "quantidade, id_tabela_pcp, id_item_tabela_pcp) VALUES (2, '00000002', 901, 5, 1, 210, 13)")
            .arg(QString::fromLatin1(k.fator)));
    TC* c = abreC();
    EXPECT_TRUE(digita(c, QStringLiteral("12345")));
    EXPECT_FALSE(c->gbRastreabilidadePc->isHidden());
    EXPECT_EQ(c->lblProduzidasGrupo->text(), QString::fromLatin1(k.grupo));
    EXPECT_EQ(c->lblPecasTotais->text(), QStringLiteral("6"));
    EXPECT_EQ(c->lblRestante->text(), QString::fromLatin1(k.restante));
    fechaTelas();
  }
  // TearDown clears only the lots. Item 13 and product 901 must go here, since another test stores
  // rows under the same ids.
  tdb().exec(
      QStringLiteral("DELETE FROM kovar_pcp.lote_entrada; DELETE FROM kovar_pcp.item_tabela_pcp WHERE "
                     "id_item_tabela_pcp = 13;"
                     "DELETE FROM kovar_ven.produto WHERE sequencial_produto = 901"));
}

// The validation may not rely on the figure shown at entry: the panel says 1, but the recount
// after the new lot gives 6 - 6 = 0 and refuses.
TEST_F(PesagemDetalheOrdem, ConfirmacaoContaOSaldoDeNovo) {
  produzidas(5);
  TC* c = abreC();
  EXPECT_TRUE(digita(c, QStringLiteral("12345")));
  EXPECT_EQ(c->lblRestante->text(), QStringLiteral("1"));
  // A piece stored since the product was chosen uses the last one up.
  produzidas(6);
  ui::seam::Scope scope;
  EXPECT_FALSE(c->ValidaRastreabilidadePecas());
  EXPECT_TRUE(c->erro);
}

// Piece control needs the line's switch not to disable it and a destination that uses it. A sales
// order on the production order brings in its own destination: order 50 leads to destination 2,
// which has the control off.
TEST_F(PesagemDetalheOrdem, ControleDePecasPorDestinoELinha) {
  struct Caso {
    const char* nome;
    const char* sql;
    bool controle;
  };
  const Caso casos[] = {
      {"destino interno", "", true},
      {"linha desativa o controle", "UPDATE kovar_pcp.linha_producao SET desativar_controle_pc_produz = 1",
       false},
      {"destino da ordem de venda sem controle", "UPDATE kovar_pcp.tabela_pcp SET id_ordem_venda = 50",
       false},
  };
  for (const Caso& k : casos) {
    SCOPED_TRACE(k.nome);
    if (*k.sql) exec(QString::fromLatin1(k.sql));
    // Opened after the round's update, so the screen and the product entry both read the changed
    // rows.
    TC* c = abreC();
    EXPECT_TRUE(digita(c, QStringLiteral("12345")));
    EXPECT_EQ(c->utilizaControlePC, k.controle);
    EXPECT_EQ(c->gbRastreabilidadePc->isHidden(), !k.controle);
    ui::seam::Scope scope;
    // With the control off, the confirmation must pass without a message and without looking at
    // the balance.
    if (!k.controle) {
      EXPECT_TRUE(c->ValidaRastreabilidadePecas());
      EXPECT_TRUE(scope.shown().empty());
    }
    fechaTelas();
    // Run by hand so that one round's update does not reach the next. The pair keeps its balance
    // with the framework's own SetUp before the first round and TearDown after the last.
    TearDown();
    SetUp();
  }
}

// The first entry turns the control on. The line's switch is then set to disable it, but with
// operation 'PR' the decision is not taken again, so the earlier answer and the panel stay.
TEST_F(PesagemDetalheOrdem, OperacaoQueNaoProduzMantemOPainel) {
  TC* c = abreC();
  EXPECT_TRUE(digita(c, QStringLiteral("12345")));
  ASSERT_TRUE(c->utilizaControlePC);
  exec(QStringLiteral("UPDATE kovar_pcp.linha_producao SET desativar_controle_pc_produz = 1"));
  exec(QStringLiteral("UPDATE kovar_pcp.tabela_pcp SET operacao = 'PR'"));
  // Emptied so that the same code counts as a new entry; a code left unchanged would not be
  // handled again.
  c->edtProduto->clear();
  EXPECT_TRUE(digita(c, QStringLiteral("12345")));
  EXPECT_TRUE(c->utilizaControlePC);
  EXPECT_FALSE(c->gbRastreabilidadePc->isHidden());
}

// Calls the decision directly on the rack screen, with the query standing in for the last piece
// weighed.
TEST_F(PesagemDetalheOrdem, TendalMostraOPainelDaUltimaPeca) {
  auto* g = abre<TG>(F_PesagemGancheiraDetalhe);
  g->Q_PesagemGancheira->Close();
  // One constant row supplies the columns the decision works from: a producing operation, no sales
  // order, the product's code and item 12, which ties it to order 100. The cast gives the null
  // column a numeric type.
  g->Q_PesagemGancheira->setSQL(QStringLiteral(
      "SELECT 'P' OPERACAO, NULL::numeric ID_ORDEM_VENDA, '12345' CODIGO_PRODUTO, 12 ID_ITEM_TABELA_PCP"));
  g->Q_PesagemGancheira->Open();
  g->DecisaoControlePecas(g->Q_PesagemGancheira);
  EXPECT_TRUE(g->utilizaControlePC);
  EXPECT_FALSE(g->gbRastreabilidadePc->isHidden());
  // Order 100 took one head: 2 pieces allowed, none produced.
  EXPECT_EQ(g->lblPecasTotais->text(), QStringLiteral("2"));
  EXPECT_EQ(g->lblRestante->text(), QStringLiteral("2"));
}

// The group's pieces count each box by its own item's factor: divided by
// it, undivided when it is null or 0; the sum then by the item's factor.
TEST_F(PesagemDetalheOrdem, PecasDoGrupoPeloFatorDeCadaItem) {
  tdb().exec(QStringLiteral(R"SQL(
INSERT INTO kovar_ven.produto (sequencial_produto, codigo_produto, descricao, tipo_peca, peso_liquido, dias_validade,
                               id_grupo)
VALUES (901, 12346, 'FILE COSTELA', '1', 2, 10, 7), (902, 12347, 'FILE LOMBO', '1', 2, 10, 7),
       (903, 12348, 'FILE PEITO', '1', 2, 10, 7), (904, 12349, 'OUTRO GRUPO', '1', 2, 10, 8);
INSERT INTO kovar_pcp.item_tabela_pcp (id_item_tabela_pcp, id_tabela_pcp, sequencial_produto,
                                       fator_rastreabilidade_desossa)
VALUES (13, 210, 901, 2), (14, 210, 902, NULL), (15, 210, 903, 0), (16, 210, 904, 1);
)SQL"));
  // Must precede the insert below, because it deletes the stored lots.
  produzidas(1);
  // The last two lots would show up if counted: the group 8 box would add 9 / 1 x 2 = 18, and the
  // one on order 214 would add 8 / 2 x 2 = 8.
  exec(
      QStringLiteral("INSERT INTO kovar_pcp.lote_entrada (id_lote_entrada, numero_caixa, sequencial_produto, "
                     "peso, quantidade, "
                     "id_tabela_pcp, id_item_tabela_pcp) VALUES (2, '00000002', 901, 10, 6, 210, 13), "
                     "(3, '00000003', 902, 10, 4, 210, 14), (4, '00000004', 903, 10, 5, 210, 15), "
                     "(5, '00000005', 904, 10, 9, 210, 16), (6, '00000006', 901, 10, 8, 214, 13)"));
  TC* c = abreC();
  EXPECT_TRUE(digita(c, QStringLiteral("12345")));
  // (6 / 2 + 4 + 5) x 2; another group's box and another order's are not counted.
  EXPECT_EQ(c->lblProduzidasGrupo->text(), QStringLiteral("24"));
  EXPECT_EQ(c->lblProduzidas->text(), QStringLiteral("1"));
  EXPECT_EQ(c->lblPecasTotais->text(), QStringLiteral("6"));
  // The product's own piece and the group's both come off the total: 6 - 1 - 24 = -19. The panel
  // shows the negative figure as it is.
  EXPECT_EQ(c->lblRestante->text(), QStringLiteral("-19"));
  tdb().exec(
      QStringLiteral("DELETE FROM kovar_pcp.lote_entrada;"
                     "DELETE FROM kovar_pcp.item_tabela_pcp WHERE id_item_tabela_pcp IN (13, 14, 15, 16);"
                     "DELETE FROM kovar_ven.produto WHERE sequencial_produto IN (901, 902, 903, 904)"));
}

}  // namespace
