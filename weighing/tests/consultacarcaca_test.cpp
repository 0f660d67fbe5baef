// The carcass label's look-ups against the database: the check-weighing
// gates, the label's details, the order's raw material and products, the
// family's raw materials, the lines and species allowed, the read flags
// (only from the fixed list of columns), the composition, the carcass
// weighing with its motives and the weighings already recorded.
#include <gtest/gtest.h>

#include "db/database.h"
#include "rtl/datetime.h"
#include "testsupport/frame_db_suite.h"
#include "weighing/u_consultacarcaca.h"

using namespace weighing;

namespace {

// The tests share rows entered once for the suite, so changing one row can move the results of
// several tests. Animal 123 is the full case, with both sides weighed, two lines, flags and
// motives. Others leave things out: 125 has no carcass weighing, 124 no second line, and 127
// belongs to a company without parameters.
class ConsultaCarcaca : public FrameDbSuite {
 protected:
  static void SetUpTestSuite() {
    // Runs first, because the insert below needs the database the base suite prepares.
    FrameDbSuite::SetUpTestSuite();
    // Products have a sequence and a code, and the tests pass one or the other: sequence 3 is code
    // 301, 6 is 304, 7 is 305. The family comes through the product's group, so 301 is in family 1
    // and 304 in family 2. Of the two quartering rows, the second has a reversal date and must not
    // count.
    tdb().exec(QStringLiteral(R"SQL(
INSERT INTO kovar_pcp.parametros (id_parametros, codigo_empresa) VALUES (1, 1);
INSERT INTO kovar_mat.material (codigo_material, descricao) VALUES (10, 'MEIA CARCACA'), (20, 'TRASEIRO'), (30, 'PA');
INSERT INTO kovar_pcp.familia (id_familia, descricao, codigo_familia, referencia_rastreabilidade)
VALUES (1, 'QUARTOS', 'QB', 1), (2, 'PONTAS', 'PA', 2);
INSERT INTO kovar_pcp.familia_materia_prima (id_familia, codigo_material) VALUES (1, 10), (1, 20), (2, 30);
INSERT INTO kovar_pcp.grupo (id_grupo, descricao, id_familia, codigo_grupo)
VALUES (1, 'TRASEIROS', 1, 'G1'), (2, 'DIANTEIROS', 1, 'G2'), (3, 'OUTRA FAMILIA', 2, 'G3');
INSERT INTO kovar_ven.produto (sequencial_produto, codigo_produto, descricao, id_grupo, codigo_material, tipo_peca, sexo)
VALUES (1, 100, 'MEIA CARCACA BOI', NULL, 10, NULL, 'M'),
       (2, 200, 'CARCACA CLASSIFICADA', 1, 10, NULL, 'M'),
       (3, 301, 'TRASEIRO BOI', 1, 20, '1', 'M'),
       (4, 302, 'TRASEIRO ESPECIAL', 1, 20, '4', 'M'),
       (5, 303, 'DIANTEIRO BOI', 2, 20, '3', 'M'),
       (6, 304, 'PA BOI', 3, 30, '2', 'M'),
       (7, 305, 'TRASEIRO COM PA', 1, 20, '1', 'M');
INSERT INTO kovar_pcp.grupo_materia_prima (id_grupo, sequencial_produto) VALUES (1, 2), (2, 2), (3, 2);
INSERT INTO kovar_pcp.item_tabela_pcp (id_item_tabela_pcp, id_tabela_pcp, sequencial_produto)
VALUES (1, 50, 3), (2, 50, 4), (3, 50, 6), (4, 51, 5);
INSERT INTO kovar_pcp.ordem_producao (id_ordem_producao, id_tabela_pcp, sequencial_produto, data_abate)
VALUES (1, 50, 1, NULL), (2, 51, 1, '2026-03-02 00:00:00');
INSERT INTO kovar_pec.especie_gado (id_especie_gado, descricao, sequencial_produto, sexo)
VALUES (7, 'BOI', 1, 'M'), (8, 'VACA', 1, 'F');
INSERT INTO kovar_pec.linha_abate (id_linha_abate, descricao) VALUES (1, 'TRILHO 1'), (2, 'TRILHO 2');
INSERT INTO kovar_pec.carcaca_pesagem (id_carcaca_pesagem, peso1, peso2, sequencial_produto_carcaca_1)
VALUES (900, 130.5, 128.25, 2), (901, 120, 119, NULL);
INSERT INTO kovar_pec.registro_abate (id_registro_abate, data_abate, id_especie, id_lote_abate, sequencia_abate,
                                      id_carcaca_pesagem, id_linha_abate, id_linha_abate_b, codigo_empresa, sexo,
                                      a1, a2, b3)
VALUES (123, '2026-03-01 06:30:00', 7, 40, 15, 900, 1, 2, 1, 'M', 1, 0, 1),
       (124, '2026-03-01 06:40:00', 8, 40, 16, 901, 1, NULL, 1, 'F', 0, 0, 0),
       (125, '2026-03-01 06:50:00', 7, 40, 17, NULL, NULL, NULL, 1, 'M', 0, 0, 0),
       (126, '2026-03-01 07:00:00', 7, 40, 9, 901, 1, NULL, 1, 'M', 0, 0, 0),
       (127, '2026-03-01 07:10:00', 7, 40, 12, 901, 1, NULL, 2, 'M', 0, 0, 0);
INSERT INTO kovar_pec.carcaca_pesagem_conferencia (id_carcaca_pesagem_conferencia, id_carcaca_pesagem,
                                                    id_registro_abate, banda, peso_conferencia, situacao)
VALUES (1, 900, 123, 1, 129.0, 'L'), (2, 900, 123, 1, 131.0, 'B'), (3, 900, 123, 2, 127.5, 'B'),
       (4, 901, 124, NULL, 118.0, 'L');
INSERT INTO kovar_pec.historico_abertura_camara_item (id_historico_abertura_camara, id_registro_abate, banda,
                                                       conferir_pesagem)
VALUES (1, 123, 1, 1), (1, 125, 1, 1),
       (2, 123, 1, 1), (2, 124, 1, 1), (2, 125, 1, 1), (2, 125, 2, 1), (2, 126, 2, 1), (2, 127, 1, 1),
       (2, 126, 1, 0);
INSERT INTO kovar_pec.historico_anomalia (id_historico_anomalia, id_registro_abate, motivo_desclassificacao)
VALUES (2, 123, 'HEM'), (1, 123, 'CON');
INSERT INTO kovar_ven.composicao_rastreabilidade (sequencial_produto, sequencial_produto_filho)
VALUES (7, 3), (7, 6);
INSERT INTO kovar_pcp.parametro_quarteio_linha (sequencial_produto, id_linha_abate) VALUES (3, 2), (4, 1);
INSERT INTO kovar_pcp.parametro_quarteio_especie (sequencial_produto, id_especie_gado)
VALUES (3, 7), (4, 7), (4, 8), (5, 7);
INSERT INTO kovar_pcp.quarteio (id_quarteio, id_registro_abate, tipo_peca, banda, data_estorno)
VALUES (1, 124, 1, 1, NULL), (2, 124, 3, 1, LOCALTIMESTAMP(0));
)SQL"));
  }
};

TEST_F(ConsultaCarcaca, ConferenciaDaBanda) {
  // The latest check weighing of side 1 is not released, an earlier one is.
  auto c = UltimaConferenciaCarcaca(banco(), 123, 1);
  ASSERT_TRUE(c);
  // 131.0 comes from the later of side 1's two rows, although that one is not released.
  EXPECT_DOUBLE_EQ(c->pesoConferencia, 131.0);
  EXPECT_DOUBLE_EQ(c->pesoQuente, 130.5);
  // Taken from row 1, the one with situation L, and not from the row that gave the weight.
  EXPECT_DOUBLE_EQ(c->idLiberada, 1);
  // Side 2: none released, the hot weight of side 2.
  c = UltimaConferenciaCarcaca(banco(), 123, 2);
  ASSERT_TRUE(c);
  EXPECT_DOUBLE_EQ(c->pesoQuente, 128.25);
  // Zero stands for no released row; the side's own row still gives the weights.
  EXPECT_DOUBLE_EQ(c->idLiberada, 0);
  // No check weighing at all gives an empty result, unlike a side whose weighing is not released.
  EXPECT_FALSE(UltimaConferenciaCarcaca(banco(), 125, 1));
}

// The result lists slaughter sequences, not animal ids: 126 has sequence 9 and 125 has 17. The
// order is by number, since as text 17 would come before 9. Opening 1 also holds 123, and using it
// instead would lose the 9.
TEST_F(ConsultaCarcaca, CamaraSemConferencia) {
  // The latest opening holding 123/1 is 2: 123/1 is released, 124 has a
  // released check weighing without side, 125 has none (both sides count
  // once), 126/2 none, 126/1 needs none, 127's company has no parameters.
  EXPECT_EQ(SequenciasSemConferencia(banco(), 123, 1), "9,17");
  EXPECT_EQ(SequenciasSemConferencia(banco(), 124, 2), "");  // in no opening
}

// The last two arguments are the side and the piece type. Two products come back: the species'
// one, sequence 1, and the one the side was classified as, sequence 2, whose description is
// preferred when present.
TEST_F(ConsultaCarcaca, DadosEtiqueta) {
  db::Query q(banco());
  AbreDadosEtiqueta(q, 123, 1, 2);
  ASSERT_EQ(q.RecordCount(), 1);
  EXPECT_EQ(q.FieldByName("DESCRICAO_ESPECIE").AsString(), "BOI");
  EXPECT_EQ(q.FieldByName("BANDA").AsInteger(), 1);
  EXPECT_EQ(q.FieldByName("DESCRICAO_TIPO").AsString(), "Ponta de Agulha");
  EXPECT_EQ(q.FieldByName("SEQUENCIA_ABATE").AsInteger(), 15);
  EXPECT_EQ(q.FieldByName("ID_LOTE_ABATE").AsInteger(), 40);
  EXPECT_EQ(q.FieldByName("SEQUENCIAL_PRODUTO").AsInteger(), 1);
  EXPECT_EQ(q.FieldByName("SEXO").AsString(), "M");
  EXPECT_EQ(q.FieldByName("SEQUENCIAL_PRODUTO_CARCACA").AsInteger(), 2);
  EXPECT_EQ(q.FieldByName("DESCRICAO_PRODUTO").AsString(), "CARCACA CLASSIFICADA");
  EXPECT_EQ(q.FieldByName("DESCRICAO_PRODUTO_ESTOQUE").AsString(), "200 - CARCACA CLASSIFICADA");
  EXPECT_EQ(q.FieldByName("GRUPO_PRODUTO_ESTOQUE").AsString(), "G1 - TRASEIROS");
  // Side 2 was not classified: the species' raw material.
  AbreDadosEtiqueta(q, 123, 2, 3);
  ASSERT_EQ(q.RecordCount(), 1);
  // Only the first side's product column was filled, so 0 here means not classified, and code and
  // description fall back to the species' product 100.
  EXPECT_EQ(q.FieldByName("SEQUENCIAL_PRODUTO_CARCACA").AsInteger(), 0);
  EXPECT_EQ(q.FieldByName("CODIGO_PRODUTO").AsString(), "100");
  EXPECT_EQ(q.FieldByName("DESCRICAO_PRODUTO").AsString(), "MEIA CARCACA BOI");
  EXPECT_EQ(q.FieldByName("DESCRICAO_PRODUTO_ESTOQUE").AsString(), "");
  EXPECT_EQ(q.FieldByName("DESCRICAO_TIPO").AsString(), "Dianteiro");
  AbreDadosEtiqueta(q, 999, 1, 1);
  // An unknown animal still leaves an open query, just without rows.
  EXPECT_TRUE(q.Active());
  EXPECT_EQ(q.RecordCount(), 0);
}

// Three outcomes must stay apart: a raw material without a date gives a filled optional holding
// null, one with a date gives that date, and a product that is not the order's raw material gives
// an empty optional.
TEST_F(ConsultaCarcaca, MateriaPrimaEProdutosDaOrdem) {
  const auto semData = DataAbateMateriaPrimaOrdem(banco(), 1, 50);
  ASSERT_TRUE(semData);
  EXPECT_TRUE(semData->isNull());
  const auto comData = DataAbateMateriaPrimaOrdem(banco(), 1, 51);
  ASSERT_TRUE(comData);
  EXPECT_EQ(rtl::toQDate(comData->toDateTime()), QDate(2026, 3, 2));
  EXPECT_FALSE(DataAbateMateriaPrimaOrdem(banco(), 2, 50));
  EXPECT_TRUE(ProdutoNaOrdem(banco(), 50, 3));
  EXPECT_FALSE(ProdutoNaOrdem(banco(), 50, 5));
}

// The arguments are family, raw material sequence, product code, item table and a list of piece
// types; an empty code or list does not filter. 301 is of type 1 and 302 of type 4, so "1, 4, 6"
// keeps both and "3, 6" keeps neither.
TEST_F(ConsultaCarcaca, MateriaPrimaDaFamilia) {
  // Products of family 1 in groups fed by the classified product 2, items of
  // order 50: 301 and 302 (group 1); 303 is in order 51 only, 304 in family 2.
  EXPECT_EQ(ProdutosMateriaPrimaFamilia(banco(), 1, 2, "", 50, ""), QStringList({"301", "302"}));
  EXPECT_EQ(ProdutosMateriaPrimaFamilia(banco(), 1, 2, "302", 50, ""), QStringList({"302"}));
  // 304 is in table 50, but its family is 2.
  EXPECT_EQ(ProdutosMateriaPrimaFamilia(banco(), 1, 2, "304", 50, ""), QStringList());
  EXPECT_EQ(ProdutosMateriaPrimaFamilia(banco(), 1, 2, "", 50, "1, 4, 6"), QStringList({"301", "302"}));
  EXPECT_EQ(ProdutosMateriaPrimaFamilia(banco(), 1, 2, "", 50, "3, 6"), QStringList());
  EXPECT_EQ(ProdutosMateriaPrimaFamilia(banco(), 1, 2, "", 51, ""), QStringList({"303"}));
  EXPECT_EQ(ProdutosMateriaPrimaFamilia(banco(), 1, 3, "", 50, ""), QStringList());  // not a raw material
  // The quotes are compared as part of the code, and no product has such a code.
  EXPECT_EQ(ProdutosMateriaPrimaFamilia(banco(), 1, 2, "301' OR '1'='1", 50, ""), QStringList());
}

// Species, item table and piece type must all match: 301 takes species 7 only, while 302 takes 7
// and 8 but is of type 4.
TEST_F(ConsultaCarcaca, EspecieELinhaDoProduto) {
  EXPECT_EQ(ProdutosDaEspecieNaOrdem(banco(), 7, 50, 1), QStringList({"301"}));
  EXPECT_EQ(ProdutosDaEspecieNaOrdem(banco(), 8, 50, 4), QStringList({"302"}));
  EXPECT_EQ(ProdutosDaEspecieNaOrdem(banco(), 8, 50, 1), QStringList());
  EXPECT_TRUE(EspecieCadastradaProduto(banco(), 3, 7));
  EXPECT_FALSE(EspecieCadastradaProduto(banco(), 3, 8));
  // Product 6 has no species rows: this check says no, while EspeciePermitida below says yes.
  EXPECT_FALSE(EspecieCadastradaProduto(banco(), 6, 7));  // no rows: not listed
  EXPECT_TRUE(EspeciePermitida(banco(), 3, 7));
  EXPECT_FALSE(EspeciePermitida(banco(), 3, 8));
  EXPECT_TRUE(EspeciePermitida(banco(), 6, 8));  // no rows: any species
  EXPECT_TRUE(LinhaAbatePermitida(banco(), 3, 2));
  EXPECT_FALSE(LinhaAbatePermitida(banco(), 3, 1));
  EXPECT_TRUE(LinhaAbatePermitida(banco(), 5, 1));  // no rows: any line
}

TEST_F(ConsultaCarcaca, RegistroAbateELinhas) {
  RegistroAbateCarcaca r = LeRegistroAbate(banco(), 123);
  EXPECT_DOUBLE_EQ(r.idEspecie, 7);
  EXPECT_EQ(rtl::toQDate(r.dataAbate.toDateTime()), QDate(2026, 3, 1));
  EXPECT_DOUBLE_EQ(r.idLinhaAbate, 1);
  EXPECT_EQ(r.descricaoLinha, "TRILHO 1");
  EXPECT_DOUBLE_EQ(r.idLinhaAbateB, 2);
  EXPECT_EQ(r.descricaoLinhaB, "TRILHO 2");
  r = LeRegistroAbate(banco(), 124);  // no side-2 line: the first side's
  EXPECT_DOUBLE_EQ(r.idLinhaAbateB, 1);
  EXPECT_EQ(r.descricaoLinhaB, "TRILHO 1");
  r = LeRegistroAbate(banco(), 999);
  // An unknown animal gives a record with zero and null fields, not an error.
  EXPECT_DOUBLE_EQ(r.idEspecie, 0);
  EXPECT_TRUE(r.dataAbate.isNull());
  EXPECT_EQ(DescricaoEspecie(banco(), 7), "7 - BOI");
  // With no species found both halves are empty and only the separator remains.
  EXPECT_EQ(DescricaoEspecie(banco(), 0), " - ");
}

// The last argument names a flag column, and a row comes back only if that flag is 1. Text outside
// the list, lower case included, still opens the query but finds nothing.
TEST_F(ConsultaCarcaca, EtiquetaJaLidaSoPelaListaDeColunas) {
  struct Caso {
    std::int64_t id;
    const char* campo;
    int linhas;
  } casos[] = {
      {123, "A1", 1},        {123, "A2", 0}, {123, "B3", 1},
      {124, "A1", 0},        {123, "11", 0},  // a numeric side matches no flag
      {123, "A1 OR 1=1", 0}, {123, "a1", 0}, {123, "", 0},
  };
  db::Query q(banco());
  for (const Caso& c : casos) {
    AbreRegistroAbate(q, c.id, c.campo);
    EXPECT_TRUE(q.Active()) << c.campo;
    EXPECT_EQ(q.RecordCount(), c.linhas) << c.campo;
  }
}

TEST_F(ConsultaCarcaca, ComposicaoDoProduto) {
  db::Query q(banco());
  // 305 is made of a hindquarter (family 1, reference 1) and a P.A. (2).
  AbreVerificaComposicao(q, "305", 1);
  // Asked with reference 1, the query leaves out the part of that reference: 301 goes and 304, of
  // reference 2, stays.
  ASSERT_EQ(q.RecordCount(), 1);
  EXPECT_EQ(q.FieldByName("REFERENCIA").AsInteger(), 2);
  // Neither part has reference 3, so both come back.
  AbreVerificaComposicao(q, "305", 3);
  EXPECT_EQ(q.RecordCount(), 2);
  AbreVerificaComposicao(q, "301", 3);
  EXPECT_EQ(q.RecordCount(), 0);
}

TEST_F(ConsultaCarcaca, PesagemDaCarcacaEMotivos) {
  auto p = LePesagemCarcaca(banco(), 123);
  ASSERT_TRUE(p);
  EXPECT_DOUBLE_EQ(p->idCarcacaPesagem, 900);
  EXPECT_EQ(p->sexo, "M");
  // HEM was inserted first, so the order of insertion does not decide the list.
  EXPECT_EQ(p->motivos, QStringList({"CON", "HEM"}));
  p = LePesagemCarcaca(banco(), 124);
  ASSERT_TRUE(p);
  // A weighing without motives gives one empty entry, not an empty list, so code that counts
  // entries finds 1.
  EXPECT_EQ(p->motivos, QStringList({""}));
  EXPECT_FALSE(LePesagemCarcaca(banco(), 125));  // no carcass weighing
  EXPECT_FALSE(LePesagemCarcaca(banco(), 999));
}

// The last two arguments are piece type and side, the reverse of AbreDadosEtiqueta. Type 1 on side
// 1 of animal 124 is the one row not reversed.
TEST_F(ConsultaCarcaca, PesagensJaGravadas) {
  db::Query q(banco());
  AbreVerificaRastreabilidade(q, 124, 1, 1);
  EXPECT_EQ(q.RecordCount(), 1);
  AbreVerificaRastreabilidade(q, 124, 3, 1);  // reversed
  EXPECT_EQ(q.RecordCount(), 0);
  AbreVerificaRastreabilidade(q, 124, 1, 2);
  EXPECT_EQ(q.RecordCount(), 0);
}

}  // namespace
