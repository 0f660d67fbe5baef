// The carcass label on the quartering and hook-rack screens against the
// database: the typed entry (padding, "PA", a box number), the validation at
// reading with its messages per screen and the scale switch, the side
// notation, the family's raw materials, and the re-validation at
// confirmation (already read, age of the carcass, carcass weighing, lines,
// species, the accepted label's data).
#include <gtest/gtest.h>

#include "db/database.h"
#include "frame/u_kovar.h"
#include "pesagemdetalhe_tela.h"

// Checks how two weighing screens, TF_QuarteioDetalhe and TF_PesagemGancheiraDetalhe, accept or
// refuse a carcass label, by comparing the messages shown and the state left in the screen with
// rows seeded in the database. The fixture seeds those rows once for the whole suite, so a test
// that changes them puts them back for the tests after it. A test opens a screen with cria, sets
// the product or the flags it needs, then hands the label to le (leaving the label field) or
// confirma (LerEtiqueta directly). Both return the messages captured meanwhile. A full label has
// 16 characters: R, thirteen digits of the slaughter record, the side and the piece.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace {

class PesagemCarcaca : public PesagemDetalheTela {
 protected:
  static void SetUpTestSuite() {
    FrameDbSuite::SetUpTestSuite();
    SemeiaTelas();
    tdb().exec(QStringLiteral(R"SQL(
UPDATE kovar_pcp.linha_producao SET desativar_controle_pc_produz = 0 WHERE id_linha_producao = 10;
INSERT INTO kovar_pcp.linha_producao (id_linha_producao, descricao, codigo_empresa, codigo_fabrica, tipo_processo,
                                      ativa, codigo_almoxarifado_producao, id_endereco_almoxarifado,
                                      dias_limite_data_abate, desativar_controle_pc_produz)
VALUES (11, 'B TENDAL SEM LIMITE', 1, '01', 'T', 1, 1, 5, NULL, 0);
INSERT INTO kovar_pcp.usuario_linha_producao (id_linha_producao, usuario) VALUES (11, 'OPER1');
INSERT INTO kovar_pcp.balanca (id_balanca, nome_modelo_balanca, rotina) VALUES (1, 'GENERICA', 'G');
INSERT INTO kovar_pcp.parametro_balanca_item (id_parametro_balanca_item, id_parametro_balanca, id_balanca, padrao,
                                              descricao_balanca, comunicacao)
VALUES (1, 1, 1, 1, 'BALANCA', 'S');
UPDATE kovar_pcp.parametros SET imprime_etiq_estoque_quartos = 1, tara_carretilha = NULL, tara_gancheira = NULL,
                                utiliza_bloq_mot_desclas_quart = NULL;
UPDATE kovar_pcp.parametro_numero_etiqueta SET formato_numero_caixa = '0000000';
INSERT INTO kovar_mat.material (codigo_material, descricao) VALUES (10, 'MEIA CARCACA'), (20, 'TRASEIRO');
INSERT INTO kovar_pcp.familia (id_familia, descricao, codigo_familia, referencia_rastreabilidade)
VALUES (1, 'QUARTOS', 'QB', '1');
INSERT INTO kovar_pcp.familia_materia_prima (id_familia, codigo_material) VALUES (1, 10), (1, 20);
INSERT INTO kovar_pcp.grupo (id_grupo, descricao, id_familia, codigo_grupo)
VALUES (1, 'TRASEIROS', 1, 'G1'), (2, 'ESPECIAIS', 1, 'G2');
INSERT INTO kovar_ven.produto (sequencial_produto, codigo_produto, descricao, id_grupo, codigo_material, tipo_peca,
                               sexo)
VALUES (1, 100, 'MEIA CARCACA BOI', NULL, 10, NULL, 'M'),
       (2, 200, 'CARCACA CLASSIFICADA', 1, 10, NULL, 'M'),
       (3, 301, 'TRASEIRO BOI', 1, 20, '1', 'M'),
       (4, 302, 'TRASEIRO ESPECIAL', 2, 20, '1', 'M'),
       (5, 303, 'PA BOI', 1, 20, '2', 'M');
INSERT INTO kovar_pcp.grupo_materia_prima (id_grupo, sequencial_produto) VALUES (1, 2);
INSERT INTO kovar_pcp.tabela_pcp (id_tabela_pcp, descricao, codigo_empresa, id_linha_producao, situacao, origem,
                                  prioridade, id_familia)
VALUES (100, 'TENDAL', 1, 10, 'A', 'T', 1, 1), (110, 'TENDAL SEM LIMITE', 1, 11, 'A', 'T', 1, 1);
INSERT INTO kovar_pcp.item_tabela_pcp (id_item_tabela_pcp, id_tabela_pcp, sequencial_produto)
VALUES (1, 100, 3), (2, 100, 4), (3, 100, 5), (4, 110, 3);
INSERT INTO kovar_pcp.ordem_producao (id_ordem_producao, id_tabela_pcp, sequencial_produto)
VALUES (1, 100, 1), (2, 110, 1);
INSERT INTO kovar_pec.especie_gado (id_especie_gado, descricao, sequencial_produto, sexo) VALUES (7, 'BOI', 1, 'M');
INSERT INTO kovar_pcp.parametro_quarteio_especie (sequencial_produto, id_especie_gado) VALUES (3, 7), (4, 7), (5, 7);
INSERT INTO kovar_pec.linha_abate (id_linha_abate, descricao) VALUES (1, 'TRILHO 1'), (2, 'TRILHO 2');
INSERT INTO kovar_pec.carcaca_pesagem (id_carcaca_pesagem, peso1, peso2, sequencial_produto_carcaca_1)
VALUES (900, 130.5, 128.25, 2), (901, 120, 119, NULL);
INSERT INTO kovar_pec.registro_abate (id_registro_abate, data_abate, id_especie, id_lote_abate, sequencia_abate,
                                      id_carcaca_pesagem, id_linha_abate, codigo_empresa, sexo, b1)
VALUES (123, date_trunc('day', LOCALTIMESTAMP(0)) + interval '6 hours', 7, 40, 15, 900, 1, 1, 'M', 1),
       (124, date_trunc('day', LOCALTIMESTAMP(0)) - interval '1 day', 7, 40, 16, 901, 1, 1, 'M', 0),
       (125, date_trunc('day', LOCALTIMESTAMP(0)), 7, 40, 17, NULL, 1, 1, 'M', 0),
       (126, date_trunc('day', LOCALTIMESTAMP(0)), 7, 40, 18, 901, 1, 1, 'M', 0);
INSERT INTO kovar_pcp.quarteio (id_quarteio, id_registro_abate, tipo_peca, banda, data_estorno)
VALUES (1, 126, 1, 1, NULL);
INSERT INTO kovar_pcp.parametro_quarteio_linha (sequencial_produto, id_linha_abate) VALUES (4, 2);
)SQL"));
  }

  // Screens are closed before the parameters are reset. The label pattern that one test sets to
  // letters has to return to NULL here, or later tests would see side 1 rewritten as A.
  void TearDown() override {
    fechaTelas();
    exec(
        QStringLiteral("UPDATE kovar_pcp.parametros SET validar_padrao_etq_rastreab = NULL, "
                       "padrao_etq_rastreabilidade = NULL, bloqueia_quarteio_pesagem_conf = NULL"));
    FrameDbSuite::TearDown();
  }

  // These two texts end up in the raw-material refusal, which prints the family as "QB - QUARTOS".
  void preparaEntrada(TF_EntradaPesagem* e) override {
    e->codigo_familia = QStringLiteral("QB");
    e->descricao_familia = QStringLiteral("QUARTOS");
  }

  // Types the label into the entry and leaves it; what it showed.
  static std::vector<ui::seam::Shown> le(TF_PesagemDetalhe* t, const QString& etiqueta, bool manual = false) {
    ui::seam::Scope scope;
    t->chkManual->setChecked(manual);
    t->edtManualID->setText(etiqueta);
    // The exit handler is called directly, so the result does not depend on real focus changes.
    // The scope opened above must already be alive, as it collects the messages the handler shows.
    t->edtManualIDExit(t->edtManualID);
    return scope.shown();
  }
  // Skips the exit handler and goes straight to LerEtiqueta, so the checks made on leaving the
  // field do not run first. That is why a piece 1 label can reach the confirmation checks on the
  // hook-rack screen, which refuses it in le.
  static std::vector<ui::seam::Shown> confirma(TF_PesagemDetalhe* t, const QString& etiqueta,
                                               bool manual = false) {
    ui::seam::Scope scope;
    t->chkManual->setChecked(manual);
    t->edtManualID->setText(etiqueta);
    t->LerEtiqueta();
    return scope.shown();
  }
};

TEST_F(PesagemCarcaca, GancheiraSoAceitaPontaDeAgulha) {
  auto* g = cria<TF_PesagemGancheiraDetalhe>(F_PesagemGancheiraDetalhe);
  // The last digit is the piece: both labels are record 123, side 1, with pieces 1 and 3. Pesando
  // is set again on each pass because the refusal before it has switched it off.
  for (const char* etiqueta : {"R000000000012311", "R000000000012313"}) {
    g->Pesando = true;
    const auto shown = le(g, QString::fromLatin1(etiqueta));
    ASSERT_EQ(shown.size(), 1u) << etiqueta;
    EXPECT_EQ(shown[0].text,
              QString::fromUtf8("\rOperação não permitida! O tipo de carcaça informado está errado! É "
                                "aceito somente o valor: 2 (Ponta de Agulha)!"));
    EXPECT_EQ(shown[0].fontSize, 18);
    EXPECT_FALSE(g->Pesando) << etiqueta;
    EXPECT_FALSE(g->erro);  // the clearing routine after the refusal
  }
  // The same label read on the quartering screen passes the piece check.
}

// A side that is neither 1, 2, A nor B is refused when the label is read,
// on both screens.
TEST_F(PesagemCarcaca, BandaInvalidaNaLeitura) {
  for (const bool gancheira : {false, true}) {
    SCOPED_TRACE(gancheira ? "G" : "Q");
    // The two arms of the conditional have different pointer types, so one is cast to the common
    // base and the other converts to it implicitly.
    TF_PesagemDetalhe* t = gancheira ? static_cast<TF_PesagemDetalhe*>(
                                           cria<TF_PesagemGancheiraDetalhe>(F_PesagemGancheiraDetalhe))
                                     : cria<TF_QuarteioDetalhe>(F_QuarteioDetalhe);
    t->Pesando = true;
    // The side is the last character but one, here C. The hook-rack label ends in piece 2, since
    // any other piece would be refused for its type and the side message would not be the one
    // seen.
    const auto shown = le(t, gancheira ? QStringLiteral("R0000000000123C2") : QStringLiteral("R0000000000123C1"));
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].text, QString::fromUtf8("\rOperação não permitida! O código da Banda da carcaça informada "
                                               "está errado! São aceitos somente os valores: 1 ou 2 ou A ou B"));
    EXPECT_EQ(shown[0].fontSize, 18);
    // Quartering clears the label; the hook-rack screen keeps it shown.
    EXPECT_EQ(t->edtManualID->text().isEmpty(), !gancheira);
    EXPECT_FALSE(t->Pesando);
    fechaTelas();
  }
}

TEST_F(PesagemCarcaca, LimiteDeDiasVazioSoAceitaCarcacaDeHoje) {
  auto* q = cria<TF_QuarteioDetalhe>(F_QuarteioDetalhe, 11, 110);
  q->Pesando = true;
  auto shown = confirma(q, QStringLiteral("R000000000012411"));
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].kind, QStringLiteral("TF_MensagemPadrao"));
  // The age is printed as (1), while the NULL limit leaves only a blank between the second
  // brackets.
  EXPECT_EQ(shown[0].text,
            QString::fromUtf8("Essa carcaça foi abatida a (1) dias! Não é permitido quartear carcaças "
                              "com mais de ( ) dias de abate!"));
  EXPECT_EQ(shown[0].fontSize, 18);
  // This refusal is silent, unlike the one for a downgrade motive, which must come with a sound.
  EXPECT_TRUE(shown[0].sounds.isEmpty());
  EXPECT_TRUE(q->erro);
  EXPECT_TRUE(q->erro_codigo_barras);
  EXPECT_FALSE(q->Pesando);
  EXPECT_TRUE(q->edtManualID->text().isEmpty());
}

TEST_F(PesagemCarcaca, MesmaEtiquetaDuasVezes) {
  auto* g = cria<TF_PesagemGancheiraDetalhe>(F_PesagemGancheiraDetalhe);
  // Weighed already (a weighing row not reversed), and read already (the
  // record's flag of side B, piece 1).
  for (const char* etiqueta : {"R000000000012611", "R0000000000123B1"}) {
    g->Pesando = true;
    // A product is typed first so that the empty field checked below proves the refusal cleared
    // it.
    g->edtProduto->setText(QStringLiteral("303"));
    const auto shown = confirma(g, QString::fromLatin1(etiqueta));
    ASSERT_EQ(shown.size(), 1u) << etiqueta;
    EXPECT_EQ(shown[0].text, QString::fromUtf8("Esta Etiqueta já foi lida!")) << etiqueta;
    EXPECT_EQ(shown[0].fontSize, 28) << etiqueta;
    EXPECT_TRUE(g->erro);
    EXPECT_TRUE(g->erro_codigo_barras);
    EXPECT_FALSE(g->Pesando);
    EXPECT_TRUE(g->edtProduto->text().isEmpty());
    EXPECT_TRUE(g->edtManualID->text().isEmpty());
  }
}

TEST_F(PesagemCarcaca, CarcacaSemPesagem) {
  auto* q = cria<TF_QuarteioDetalhe>(F_QuarteioDetalhe);
  // Emptied beforehand so that the "( X )" expected below can only come from this refusal.
  q->U.HistoricoEstoque.clear();
  // Record 125 was slaughtered today, so its age is no obstacle; its id_carcaca_pesagem is NULL,
  // which is what this refusal reports.
  const auto shown = confirma(q, QStringLiteral("R000000000012511"));
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].text,
            QString::fromUtf8("Não foi encontrada a pesagem da carcaça para esta etiqueta lida!"));
  EXPECT_EQ(shown[0].fontSize, 18);
  EXPECT_EQ(q->U.HistoricoEstoque, QStringLiteral("( X )"));
  EXPECT_TRUE(q->erro);
  EXPECT_TRUE(q->erro_codigo_barras);
}

TEST_F(PesagemCarcaca, EntradaDigitadaPecaAvulsaEReescritaDaBanda) {
  auto* q = cria<TF_QuarteioDetalhe>(F_QuarteioDetalhe);
  // A loose P.A. piece: no message, the product entry as it was.
  q->edtProduto->setText(QStringLiteral("303"));
  EXPECT_TRUE(le(q, QStringLiteral("PA"), true).empty());
  // "PA" names no carcass, so the piece becomes 9 instead of a digit taken from a label, and the
  // label still counts as read.
  EXPECT_EQ(q->U.TipoPeca, 9);
  EXPECT_TRUE(q->U.EtiquetaLida);
  EXPECT_EQ(q->edtProduto->text(), QStringLiteral("303"));
  // Typed record, side and piece: filled up to a full label.
  q->vtipoPecaOld = 1;
  q->vidEspecieOld = 7;
  q->edtProduto->clear();
  le(q, QStringLiteral("12411"), true);
  // The five typed characters 12411 are record 124, side 1 and piece 1. An R and ten zeros in
  // front bring them to 16 characters.
  EXPECT_EQ(q->CodBarra, QStringLiteral("R000000000012411"));
  // Counts the characters added in front, not those typed: 16 - 5 = 11.
  EXPECT_EQ(q->qtd_dig, 11);
  EXPECT_EQ(q->edtManualID->text(), QStringLiteral("R000000000012411"));
  EXPECT_FALSE(q->erro);
  // The label panel shows the carcass.
  const auto painel = [q](const char* nome) {
    return q->findChild<QLabel*>(QString::fromLatin1(nome))->text();
  };
  EXPECT_EQ(painel("txtEspecie"), QStringLiteral("BOI"));
  EXPECT_EQ(painel("txtBanda"), QStringLiteral("1"));
  EXPECT_EQ(painel("txtTipo"), QStringLiteral("Traseiro"));
  // The slaughter sequence of record 124 (sequencia_abate), not a part of the label.
  EXPECT_EQ(painel("txtSequencia"), QStringLiteral("16"));
  // The company writes sides as letters.
  exec(
      QStringLiteral("UPDATE kovar_pcp.parametros SET validar_padrao_etq_rastreab = 1, "
                     "padrao_etq_rastreabilidade = 'A'"));
  // Only the side is rewritten, 1 to A; the record and the piece stay as they were. The label is
  // given complete and not as manual entry, so the rewriting does not depend on the filling up.
  le(q, QStringLiteral("R000000000012411"));
  EXPECT_EQ(q->edtManualID->text(), QStringLiteral("R0000000000124A1"));
}

TEST_F(PesagemCarcaca, PrimeiraLetraPorTela) {
  struct Caso {
    bool gancheira;
    int fonte;
    const char* texto;
  } casos[] = {
      {false, 18,
       "\rOperação não permitida! A Etiqueta Lida \"X000000000012411\" não é uma etiqueta de Rastreabilidade "
       "válida!"},
      {true, 18,
       "Operação não permitida! A Etiqueta Lida \"X000000000012411\" não é uma etiqueta de Rastreabilidade "
       "válida!"},
  };
  for (const Caso& c : casos) {
    TF_PesagemDetalhe* t =
        c.gancheira
            ? static_cast<TF_PesagemDetalhe*>(cria<TF_PesagemGancheiraDetalhe>(F_PesagemGancheiraDetalhe))
            : cria<TF_QuarteioDetalhe>(F_QuarteioDetalhe);
    t->Pesando = true;
    const auto shown = le(t, QStringLiteral("X000000000012411"));
    ASSERT_GE(shown.size(), 1u);
    EXPECT_EQ(shown[0].text, QString::fromUtf8(c.texto));
    EXPECT_EQ(shown[0].fontSize, c.fonte);
    fecha();
    // A pass opens only one of the two screens, but both pointers are deleted. Deleting a null
    // pointer does nothing, so this needs the pointer of a closed entry to be null again before
    // the next pass.
    delete F_Quarteio;
    delete F_PesagemGancheira;
  }
  // A lower-case "r" is a carcass label.
  auto* g = cria<TF_PesagemGancheiraDetalhe>(F_PesagemGancheiraDetalhe);
  g->edtManualID->setText(QStringLiteral("r000000000012412"));
  ui::seam::Scope scope;
  bool erro = false;
  // The validator is called directly and reports through the erro reference. The label ends in
  // piece 2, so the hook-rack piece rule cannot be what decides the result.
  g->ValidaEtiquetaRastreabilidade(g->edtManualID, QStringLiteral("r000000000012412"), erro);
  EXPECT_FALSE(erro);
}

TEST_F(PesagemCarcaca, ConfirmacaoGuardaOsDadosDaCarcaca) {
  auto* g = cria<TF_PesagemGancheiraDetalhe>(F_PesagemGancheiraDetalhe);
  g->btnAbrirPesagemClick(g->btnAbrirPesagem);  // the weighing open
  EXPECT_TRUE(confirma(g, QStringLiteral("R0000000000124B2")).empty());
  EXPECT_FALSE(g->erro);
  EXPECT_TRUE(g->U.EtiquetaLida);
  EXPECT_EQ(g->U.IdRegistroAbate, 124);
  EXPECT_EQ(g->U.Banda, 2);
  EXPECT_EQ(g->U.TipoPeca, 2);
  EXPECT_EQ(g->U.IdCarcacaPesagem, 901);
  EXPECT_EQ(g->U.SexoCarcaca, QStringLiteral("M"));
  EXPECT_EQ(g->id_especie, 7);
  EXPECT_EQ(g->descricao_especie, QStringLiteral("7 - BOI"));
  EXPECT_EQ(g->id_linha_abate, 1);  // no line of side 2: the first side's
  EXPECT_EQ(g->descricao_linha, QStringLiteral("TRILHO 1"));
  EXPECT_TRUE(g->Pesando);
  // Typed short, the label is filled up; read short, it is invalid.
  g->Pesando = true;
  EXPECT_TRUE(confirma(g, QStringLiteral("124B2"), true).empty());
  EXPECT_EQ(g->edtManualID->text(), QStringLiteral("R0000000000124B2"));
  EXPECT_TRUE(g->Pesando);
  // This label has 15 characters, one short of a full one. With the manual box unchecked it is not
  // filled up, unlike the typed 124B2 above.
  const auto shown = confirma(g, QStringLiteral("R00000000001241"));
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].text, QString::fromUtf8("Código de Barras Inválido!"));
  EXPECT_EQ(shown[0].fontSize, 24);
  EXPECT_TRUE(g->erro);
  EXPECT_FALSE(g->Pesando);
  EXPECT_TRUE(g->edtManualID->text().isEmpty());
  // The boning line reads no label.
}

TEST_F(PesagemCarcaca, QuarteioRecusaForaDaMateriaPrimaDaFamilia) {
  auto* q = cria<TF_QuarteioDetalhe>(F_QuarteioDetalhe);
  q->vtipoPecaOld = 1;
  q->vidEspecieOld = 7;
  // Record 123 points to weighing 900, whose classified product is sequence 2 (code 200). That
  // product is raw material of group 1 only, while 302 belongs to group 2, so the pair is refused
  // although 302 is an item of the order.
  q->edtProduto->setText(QStringLiteral("302"));  // in the order, not of a group of the classified carcass
  const auto shown = le(q, QStringLiteral("R000000000012311"));
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].text,
            QString::fromUtf8("\rAtenção!O Produto 200 - CARCACA CLASSIFICADA não esta parametrizado "
                              "como matéria-prima da família  QB - QUARTOS da carcaça lida"));
  EXPECT_EQ(shown[0].fontSize, 18);
}

TEST_F(PesagemCarcaca, ConfirmacaoAceitaEGuardaOsDados) {
  auto* q = cria<TF_QuarteioDetalhe>(F_QuarteioDetalhe);
  q->btnAbrirPesagemClick(q->btnAbrirPesagem);  // the weighing open
  q->edtProduto->setText(QStringLiteral("301"));
  EXPECT_TRUE(confirma(q, QStringLiteral("R000000000012411")).empty());
  EXPECT_FALSE(q->erro);
  EXPECT_TRUE(q->U.EtiquetaLida);
  EXPECT_EQ(q->U.IdRegistroAbate, 124);
  EXPECT_EQ(q->U.Banda, 1);
  EXPECT_EQ(q->U.TipoPeca, 1);
  EXPECT_EQ(q->U.IdCarcacaPesagem, 901);
  EXPECT_EQ(q->U.SexoCarcaca, QStringLiteral("M"));
  EXPECT_EQ(q->id_especie, 7);
  EXPECT_EQ(q->descricao_especie, QStringLiteral("7 - BOI"));
  EXPECT_EQ(q->id_linha_abate, 1);
  EXPECT_EQ(q->descricao_linha, QStringLiteral("TRILHO 1"));
  EXPECT_TRUE(q->Pesando);
  // A product only for another slaughter line.
  q->edtProduto->setText(QStringLiteral("302"));
  auto shown = confirma(q, QStringLiteral("R000000000012411"));
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].text,
            QString::fromUtf8("\rOperação não permitida! \rA carcaça lida pertence a linha  \"TRILHO "
                              "1\",  que não é permitida para esse produto."));
  EXPECT_TRUE(q->erro);
  // An invalid code.
  shown = confirma(q, QStringLiteral("R00000000001241"));
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].text, QString::fromUtf8("Código de Barras Inválido!"));
  EXPECT_EQ(shown[0].fontSize, 24);
}

// A product that is not an item of the order: refused at reading on both
// screens, with the product named.
TEST_F(PesagemCarcaca, ProdutoForaDaOrdemNaLeitura) {
  struct Caso {
    bool gancheira;
    // The hook-rack label is piece 2, otherwise the piece refusal would come ahead of the one
    // about the order.
    const char* etiqueta;
  } casos[] = {{false, "R000000000012411"}, {true, "R000000000012412"}};
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.gancheira ? "G" : "Q");
    TF_PesagemDetalhe* t =
        c.gancheira
            ? static_cast<TF_PesagemDetalhe*>(cria<TF_PesagemGancheiraDetalhe>(F_PesagemGancheiraDetalhe))
            : cria<TF_QuarteioDetalhe>(F_QuarteioDetalhe);
    // The two previous values are set through the quartering type only. The cast gives null on the
    // hook-rack pass, which skips them.
    if (auto* q = qobject_cast<TF_QuarteioDetalhe*>(t)) {
      q->vtipoPecaOld = 1;
      q->vidEspecieOld = 7;
    }
    t->Pesando = true;
    t->edtProduto->setText(QStringLiteral("100"));
    const auto shown = le(t, QString::fromLatin1(c.etiqueta));
    ASSERT_GE(shown.size(), 1u);
    EXPECT_EQ(shown[0].text,
              QString::fromUtf8("\rOperação não permitida! O produto MEIA CARCACA BOI não está "
                                "cadastrado na \rOP 100!"));
    EXPECT_EQ(shown[0].fontSize, 18);
    EXPECT_FALSE(t->Pesando);
    // Quartering clears the label with the product; the hook-rack screen
    // keeps the label shown.
    EXPECT_EQ(t->edtManualID->text().isEmpty(), !c.gancheira);
    fechaTelas();
  }
}

TEST_F(PesagemCarcaca, RecusaDaLinhaDeAbateLevaOCursorAEtiqueta) {
  auto* q = cria<TF_QuarteioDetalhe>(F_QuarteioDetalhe);
  q->edtProduto->setText(QStringLiteral("302"));
  // The cursor is put on the tare first, so finding it on the label afterwards proves that the
  // refusal moved it. Qt gives no focus to a disabled widget, hence the enabling.
  q->edtTara->setEnabled(true);
  q->edtTara->setFocus();
  const auto shown = confirma(q, QStringLiteral("R000000000012411"));
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_TRUE(shown[0].text.contains(QStringLiteral("TRILHO 1"))) << shown[0].text.toStdString();
  ASSERT_TRUE(q->focusWidget());
  EXPECT_EQ(q->focusWidget()->objectName(), QStringLiteral("edtManualID"));
}

// A product that allows other species: the cursor on the label too, on both
// screens; the hook-rack scale stops.
TEST_F(PesagemCarcaca, RecusaDaEspecieLevaOCursorAEtiqueta) {
  // Product 1 (code 100) now allows species 8 only, while record 124 is species 7, so the carcass
  // is refused on both screens.
  tdb().exec(QStringLiteral(
      "INSERT INTO kovar_pec.especie_gado (id_especie_gado, descricao, sequencial_produto, sexo) "
      "VALUES (8, 'BUFALO', 1, 'M');"
      "INSERT INTO kovar_pcp.parametro_quarteio_especie (sequencial_produto, id_especie_gado) VALUES (1, 8)"));
  for (const bool gancheira : {false, true}) {
    SCOPED_TRACE(gancheira ? "G" : "Q");
    TF_PesagemDetalhe* t = gancheira ? static_cast<TF_PesagemDetalhe*>(
                                           cria<TF_PesagemGancheiraDetalhe>(F_PesagemGancheiraDetalhe))
                                     : cria<TF_QuarteioDetalhe>(F_QuarteioDetalhe);
    t->edtProduto->setText(QStringLiteral("100"));
    t->edtTara->setEnabled(true);
    t->edtTara->setFocus();
    t->Pesando = true;
    const auto shown = confirma(t, QStringLiteral("R000000000012411"));
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_TRUE(shown[0].text.contains(QString::fromUtf8("A carcaça lida é da espécie \"7 - BOI\"")))
        << shown[0].text.toStdString();
    EXPECT_TRUE(t->erro);
    ASSERT_TRUE(t->focusWidget());
    EXPECT_EQ(t->focusWidget()->objectName(), QStringLiteral("edtManualID"));
    // Quartering leaves Pesando on after this refusal and the hook-rack screen switches it off.
    EXPECT_EQ(t->Pesando, !gancheira);
    fechaTelas();
  }
  // While these rows stand, product 100 admits no species 7 carcass. The parameter row goes first
  // because it names the species removed after it.
  tdb().exec(QStringLiteral(
      "DELETE FROM kovar_pcp.parametro_quarteio_especie WHERE sequencial_produto = 1;"
      "DELETE FROM kovar_pec.especie_gado WHERE id_especie_gado = 8"));
}

// A product made of a hindquarter and its P.A.: refused when the other
// piece of that side was read already.
TEST_F(PesagemCarcaca, ComposicaoComOutraPecaJaLida) {
  // Product 3 (code 301) gets product 6, a piece 2 product, as its component. Confirming the
  // hindquarter then also depends on piece 2 of the same side.
  tdb().exec(QStringLiteral(R"SQL(
INSERT INTO kovar_mat.material (codigo_material, descricao) VALUES (30, 'PA');
INSERT INTO kovar_pcp.familia (id_familia, descricao, codigo_familia, referencia_rastreabilidade)
VALUES (2, 'PAS', 'PS', '2');
INSERT INTO kovar_pcp.familia_materia_prima (id_familia, codigo_material) VALUES (2, 30);
INSERT INTO kovar_ven.produto (sequencial_produto, codigo_produto, descricao, codigo_material, tipo_peca, sexo)
VALUES (6, 304, 'PA COMPOSTA', 30, '2', 'M');
INSERT INTO kovar_ven.composicao_rastreabilidade (sequencial_produto, sequencial_produto_filho) VALUES (3, 6);
)SQL"));
  auto* q = cria<TF_QuarteioDetalhe>(F_QuarteioDetalhe);
  q->btnAbrirPesagemClick(q->btnAbrirPesagem);
  q->edtProduto->setText(QStringLiteral("301"));
  // The P.A. of side A not read: accepted.
  EXPECT_TRUE(confirma(q, QStringLiteral("R0000000000124A1")).empty());
  EXPECT_FALSE(q->erro);
  // The column joins side and piece: a2 is side A, piece 2. The label read is A1, whose own flag
  // is not touched, so the refusal that follows comes from the component.
  exec(QStringLiteral("UPDATE kovar_pec.registro_abate SET a2 = 1 WHERE id_registro_abate = 124"));
  q->edtProduto->setText(QStringLiteral("301"));
  const auto shown = confirma(q, QStringLiteral("R0000000000124A1"));
  // Put back before the first ASSERT, because a failed ASSERT leaves the test function at once and
  // would skip the clean-up.
  tdb().exec(
      QStringLiteral("UPDATE kovar_pec.registro_abate SET a2 = 0 WHERE id_registro_abate = 124;"
                     "DELETE FROM kovar_ven.composicao_rastreabilidade"));
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].text, QString::fromUtf8("Esta Etiqueta já foi lida!"));
  EXPECT_EQ(shown[0].fontSize, 28);
  EXPECT_TRUE(q->erro);
  EXPECT_TRUE(q->erro_codigo_barras);
  EXPECT_TRUE(q->edtProduto->text().isEmpty());
}

// The quartering parameters allow some motives for a product: a carcass
// downgraded for another one is refused at confirmation.
TEST_F(PesagemCarcaca, MotivoDeDesclassificacaoNaoPermitido) {
  // Product 3 allows motive 1 (HEM) only, while record 124 carries both HEM and CON. One allowed
  // motive is not enough: the message names CON, the one outside the list. The refusal is expected
  // with the parameter at 0, where the seed has NULL.
  tdb().exec(QStringLiteral(R"SQL(
UPDATE kovar_pcp.parametros SET utiliza_bloq_mot_desclas_quart = 0;
INSERT INTO kovar_pec.motivo_desclassificacao (id_motivo_desclassificacao, sigla, descricao)
VALUES (1, 'HEM', 'HEMATOMA'), (2, 'CON', 'CONTUSAO');
INSERT INTO kovar_pcp.parametro_quarteio_motivo (sequencial_produto, id_motivo_desclassificacao) VALUES (3, 1);
INSERT INTO kovar_pec.historico_anomalia (id_historico_anomalia, id_registro_abate, motivo_desclassificacao)
VALUES (1, 124, 'HEM'), (2, 124, 'CON');
)SQL"));
  auto* q = cria<TF_QuarteioDetalhe>(F_QuarteioDetalhe);
  // The product's allowed motives, as its entry leaves them.
  q->edtProduto->setText(QStringLiteral("301"));
  // The query is closed and opened again so that it runs with the new parameter. The value is the
  // product's sequence, 3, not the typed code 301.
  q->Q_ParametroQuarteioProdutoMotivo->Close();
  q->Q_ParametroQuarteioProdutoMotivo->ParamByName(QStringLiteral("sequencial_produto")).setAsFloat(3);
  q->Q_ParametroQuarteioProdutoMotivo->Open();
  const auto shown = confirma(q, QStringLiteral("R000000000012411"));
  tdb().exec(QStringLiteral(R"SQL(
UPDATE kovar_pcp.parametros SET utiliza_bloq_mot_desclas_quart = NULL;
DELETE FROM kovar_pec.historico_anomalia; DELETE FROM kovar_pcp.parametro_quarteio_motivo;
DELETE FROM kovar_pec.motivo_desclassificacao;
)SQL"));
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].kind, QStringLiteral("TF_MensagemPadrao"));
  EXPECT_EQ(
      shown[0].text,
      QString::fromUtf8("Operação não Permitida! Etiqueta lida Desclassificada com o Motivo CON, Motivo "
                        "Desclassificação não permitido para este Produto, verifique os Parâmetros do "
                        "Quarteio."));
  EXPECT_EQ(shown[0].fontSize, 24);
  EXPECT_FALSE(shown[0].sounds.isEmpty());
  EXPECT_TRUE(q->erro);
  EXPECT_TRUE(q->erro_codigo_barras);
  EXPECT_TRUE(q->edtManualID->text().isEmpty());
}

}  // namespace
