// The confirmation rules' look-ups against the database: the order item's
// planned and produced quantity (cancelled boxes left out), the family rows
// of a piece type, the destination's sex setting, the address with what
// occupies it per screen and the other products stored there, the weight
// limits, and the weighings of a carcass side.
#include <gtest/gtest.h>

#include "db/database.h"
#include "testsupport/frame_db_suite.h"
#include "weighing/u_consultaregras.h"

using namespace weighing;

namespace {

// Runs each rule look-up directly, with no screen, and compares its result with values worked out
// from one set of rows. Those rows go in once for the suite and the tests here issue look-ups
// only, so the fixture is the one thing they share and no test needs another to run first. Many
// expectations are counts or sums over it, and a row added for one rule can change the result of
// another: a new rack at address 2, for example, may alter both the occupancy and the
// other-product tests. The aliases Q, G and C pick the screen whose variant of a rule is being
// asked for.
constexpr auto Q = TelaPesagem::Quarteio;
constexpr auto G = TelaPesagem::Gancheira;
constexpr auto C = TelaPesagem::CorteMenor;

// Adds no state or per-test setup of its own: whatever a test needs beyond the inserted rows, such
// as the connection from banco(), comes from FrameDbSuite.
class ConsultaRegras : public FrameDbSuite {
 protected:
  // The base suite's setup has to run first, since the inserts go through its database. Ids are
  // reused across tables on purpose: rack 20, box 20 and the piece in it belong together, so a new
  // case is easiest to follow when it keeps that pairing. Order 77 is named by boxes 21 and 43 but
  // has no item row, which is how a box "of no order item" is made.
  static void SetUpTestSuite() {
    FrameDbSuite::SetUpTestSuite();
    tdb().exec(QStringLiteral(R"SQL(
INSERT INTO kovar.config_kovar (id_config_kovar, versao_controle_estoque) VALUES (1, 2);
INSERT INTO kovar_mat.material (codigo_material, descricao) VALUES (20, 'TRASEIRO'), (30, 'PA'), (40, 'DIANTEIRO');
INSERT INTO kovar_pcp.familia (id_familia, descricao, referencia_rastreabilidade)
VALUES (1, 'TRASEIROS', '1'), (2, 'PONTAS', '2'), (3, 'DIANTEIROS', '3');
INSERT INTO kovar_pcp.familia_materia_prima (id_familia, codigo_material) VALUES (1, 20), (2, 30), (3, 40);
INSERT INTO kovar_ven.produto (sequencial_produto, codigo_produto, descricao, codigo_material, sexo,
                               limite_peso_minimo, limite_peso_maximo, quarto_traseiro)
VALUES (1, 301, 'TRASEIRO BOI', 20, 'M', 50, 120, 1),
       (2, 302, 'PA BOI', 30, 'M', NULL, NULL, 0),
       (3, 303, 'DIANTEIRO BOI', 40, 'M', 40, 0, NULL),
       (4, 304, 'TRASEIRO VACA', 20, 'F', NULL, NULL, 1);
INSERT INTO kovar_pcp.parametro_lote (id_parametro_lote, valida_peso) VALUES (1, 1), (2, 0);
INSERT INTO kovar_pcp.tabela_pcp (id_tabela_pcp, codigo_empresa) VALUES (50, 1), (51, 1);
INSERT INTO kovar_pcp.item_tabela_pcp (id_item_tabela_pcp, id_tabela_pcp, sequencial_produto, quantidade_produzir,
                                       tipo_unidade_medida, limite_minimo_peso, limite_maximo_peso, id_parametro_lote)
VALUES (1, 50, 1, 10, 'U', 60, 110, 1),
       (2, 50, 2, NULL, 'K', NULL, NULL, 2),
       (3, 50, 3, 300, 'K', 0, 0, 1),
       (4, 51, 1, 5, 'U', NULL, NULL, NULL);
-- Boxes of order 50: product 1 counted, product 3 weighed, a cancelled box
-- among them; a box of another screen and one of another order do not count.
INSERT INTO kovar_pcp.lote_entrada (id_lote_entrada, id_tabela_pcp, sequencial_produto, peso, quarteio, cancelado)
VALUES (1, 50, 1, 80, 1, 0), (2, 50, 1, 81, 1, 0), (3, 50, 1, 82, 1, 1), (4, 50, 1, 83, NULL, 0),
       (5, 51, 1, 84, 1, 0), (6, 50, 3, 100.25, 1, 0), (7, 50, 3, 99.5, 1, NULL), (8, 50, 3, 500, 1, 1);

INSERT INTO kovar_pec.destino_abate (id_destino_abate, validar_sexo_carcaca_quarteio) VALUES (1, 1), (2, 0), (3, NULL);
INSERT INTO kovar_pec.lote_abate (id_lote_abate, id_destino_abate) VALUES (10, 1), (11, 2), (12, 99);
INSERT INTO kovar_pec.registro_abate (id_registro_abate, id_lote_abate, procedencia_final)
VALUES (100, 10, 2), (101, 11, NULL), (102, 12, NULL), (103, 10, 3);

INSERT INTO kovar_mat.almoxarifado (codigo_almoxarifado, descricao) VALUES (1, 'PRODUCAO');
INSERT INTO kovar_mat.endereco_almoxarifado (id_endereco_almoxarifado, descricao, busca, codigo_almoxarifado, ativo,
                                             alocado, tipo_endereco, numero_posicoes, modo_armazenagem,
                                             permite_misturar_produtos)
VALUES (1, 'POSICAO 1', 'C1-01', 1, 1, 1, 'U', 1, NULL, NULL),
       (2, 'COLETIVO', 'C1-02', 1, 1, 0, 'C', 10, 'P', 0),
       (3, 'INATIVO', 'C1-03', 1, 0, 0, 'C', 10, NULL, NULL),
       (4, 'SEM ALMOX', 'C1-04', 9, 1, 0, 'C', 10, NULL, NULL),
       (5, 'SEM BUSCA', NULL, 1, 1, 0, NULL, NULL, NULL, NULL),
       (6, 'MISTURA', 'C1-06', 1, 1, 0, 'C', 10, NULL, 0);
-- Racks at address 2: 20 allocated with a piece of an order, 21 allocated
-- without one, 22 allocated holding only a reversed piece, 23 the current
-- rack, 24 and 25 not allocated (25 with a reversed loose weighing at the
-- address), 26 at another address.
INSERT INTO kovar_pcp.pallet (id_pallet, id_endereco_almoxarifado, data_alocacao)
VALUES (20, 2, '2026-03-01'), (21, 2, '2026-03-01'), (22, 2, '2026-03-01'), (23, 2, '2026-03-01'),
       (24, 2, NULL), (25, 2, NULL), (26, 1, NULL), (27, 2, NULL),
       (40, 6, NULL), (41, 6, NULL), (42, 6, NULL), (43, 6, NULL), (44, 6, NULL), (45, 6, NULL);
INSERT INTO kovar_pcp.lote_entrada (id_lote_entrada, id_tabela_pcp, sequencial_produto, peso, cancelado, expedido,
                                    liberado_saida)
VALUES (20, 50, 3, 10, 0, 0, NULL), (21, 77, 3, 10, 0, 0, NULL), (22, 50, 3, 10, 0, 0, NULL),
       (23, 50, 1, 10, 0, 0, NULL), (24, 50, 2, 10, 1, 0, NULL), (25, 50, 2, 10, 0, 1, NULL),
       (26, 50, 2, 10, 0, 0, 1), (27, 50, 2, 10, 0, 0, 0),
       -- at address 6: cancelled, shipped, released, of no order item, reversed piece, in stock
       (40, 50, 2, 10, 1, 0, 0), (41, 50, 2, 10, 0, 1, 0), (42, 50, 2, 10, 0, 0, 1), (43, 77, 2, 10, 0, 0, 0),
       (44, 50, 2, 10, 0, 0, 0), (45, 51, 1, 10, 0, 0, NULL);
INSERT INTO kovar_pcp.quarteio (id_quarteio, id_endereco_almoxarifado, sequencial_produto, forma_pesagem, origem,
                                id_pallet, id_lote_entrada, data_estorno, id_registro_abate, banda, tipo_peca)
VALUES -- loose quartered pieces at address 1: two counted, then a reversed one, one on a rack, one of G
       (1, 1, 3, 'Q', 'Q', NULL, NULL, NULL, 200, 1, 3),
       (2, 1, 3, 'Q', 'Q', NULL, NULL, NULL, 200, 2, 3),
       (3, 1, 3, 'Q', 'Q', NULL, NULL, '2026-03-01', NULL, NULL, NULL),
       (4, 1, 2, 'Q', 'Q', 26, NULL, NULL, NULL, NULL, NULL),
       (5, 1, 4, 'Q', 'G', NULL, NULL, NULL, NULL, NULL, NULL),
       (6, 1, 4, 'Q', 'Q', NULL, NULL, NULL, NULL, NULL, NULL),
       -- rack pieces
       (10, 2, 3, 'Q', 'G', 20, 20, NULL, NULL, NULL, NULL),
       (11, 2, 3, 'Q', 'G', 21, 21, NULL, NULL, NULL, NULL),
       (12, 2, 3, 'Q', 'G', 22, 22, '2026-03-01', NULL, NULL, NULL),
       (13, 2, 1, 'Q', 'G', 23, 23, NULL, NULL, NULL, NULL),
       (14, 2, 2, 'Q', 'C', 24, 24, NULL, NULL, NULL, NULL),
       (15, 2, 2, 'Q', 'C', 25, NULL, '2026-03-01', NULL, NULL, NULL),
       (16, 2, 2, 'Q', 'C', 27, 25, NULL, NULL, NULL, NULL),
       (17, 2, 2, 'Q', 'C', 27, 26, NULL, NULL, NULL, NULL),
       (18, 2, 2, 'Q', 'C', 27, 27, NULL, NULL, NULL, NULL),
       (40, 6, 1, 'Q', 'G', 40, 40, NULL, NULL, NULL, NULL), (41, 6, 1, 'Q', 'G', 41, 41, NULL, NULL, NULL, NULL),
       (42, 6, 1, 'Q', 'G', 42, 42, NULL, NULL, NULL, NULL), (43, 6, 1, 'Q', 'G', 43, 43, NULL, NULL, NULL, NULL),
       (44, 6, 1, 'Q', 'G', 44, 44, '2026-03-01', NULL, NULL, NULL),
       (45, 6, 4, 'Q', 'G', 45, 45, NULL, NULL, NULL, NULL),
       -- carcass 300: side 1 had a hindquarter, reversed later; side 2 a P.A. piece (loose, 9)
       (30, NULL, 1, 'Q', 'Q', NULL, NULL, '2026-03-02', 300, 1, 1),
       (31, NULL, 2, 'Q', 'Q', NULL, NULL, NULL, 300, 2, 9),
       (32, NULL, 3, 'Q', 'Q', NULL, NULL, NULL, 301, 1, 3),
       (33, NULL, 2, 'Q', 'Q', NULL, NULL, '2026-03-02', 301, 2, 2);
)SQL"));
  }
};

// The item's unit decides how production is measured: product 301 has 'U' and its boxes are
// counted, product 303 has 'K' and their weights are summed. Only boxes with quarteio = 1 enter.
// Box 4 has NULL there, and boxes 20 to 27, also of order 50, do not set it, so they add nothing
// to either figure. The product code comes as text, and the blanks around " 301 " do not stop the
// match.
TEST_F(ConsultaRegras, QuantidadeDoItemDaOrdem) {
  // Counted boxes: 1, 2 and the cancelled box 3, whose piece was weighed.
  auto r = QuantidadeItemDaOrdem(banco(), 50, QStringLiteral(" 301 "));
  ASSERT_TRUE(r);
  EXPECT_DOUBLE_EQ(r->QUANTIDADE_PRODUZIR, 10);
  EXPECT_DOUBLE_EQ(r->QUANTIDADE_PRODUZIDA, 3);
  // Weighed: boxes 6, 7 and the cancelled 8.
  r = QuantidadeItemDaOrdem(banco(), 50, QStringLiteral("303"));
  ASSERT_TRUE(r);
  // 100.25 + 99.5 + 500 = 699.75. Boxes 20 and 22 are of the same order and product, 10 each, but
  // do not set quarteio and stay out of the sum.
  EXPECT_DOUBLE_EQ(r->QUANTIDADE_PRODUZIDA, 699.75);
  // No planned quantity, nothing produced.
  r = QuantidadeItemDaOrdem(banco(), 50, QStringLiteral("302"));
  // An item that exists gives a result even when its planned quantity is NULL and no box counts,
  // with both figures 0. An empty result is kept for a product that is not in the order.
  ASSERT_TRUE(r);
  EXPECT_DOUBLE_EQ(r->QUANTIDADE_PRODUZIR, 0);
  EXPECT_DOUBLE_EQ(r->QUANTIDADE_PRODUZIDA, 0);
  EXPECT_FALSE(QuantidadeItemDaOrdem(banco(), 50, QStringLiteral("304")));  // not an item
  EXPECT_FALSE(QuantidadeItemDaOrdem(banco(), 50, QStringLiteral("30A")));  // no number: no product
  EXPECT_FALSE(QuantidadeItemDaOrdem(banco(), 50, QString()));
  r = QuantidadeItemDaOrdem(banco(), 51, QStringLiteral("301"));
  ASSERT_TRUE(r);
  // Box 5 is the one counted. Box 45 is also of order 51 and product 301 but does not set
  // quarteio.
  EXPECT_DOUBLE_EQ(r->QUANTIDADE_PRODUZIDA, 1);
}

// A row is found when the family of the product's material has the piece type as its
// referencia_rastreabilidade. Product 1 has material 20, in family 1 with reference '1', so type 1
// matches and type 2 does not. Type 9 finds the family with reference '2', the same as type 2. One
// query object serves all the cases, so each call has to replace the previous result.
TEST_F(ConsultaRegras, FamiliaDaPeca) {
  db::Query q(banco());
  struct Caso {
    int tipo;
    double produto;
    bool linha;
  } casos[] = {{1, 1, true}, {2, 1, false}, {2, 2, true}, {9, 2, true},
               {3, 3, true}, {1, 3, false}, {0, 1, false}};
  for (const Caso& c : casos) {
    AbreParametroRendimento(q, c.tipo, c.produto);
    EXPECT_EQ(!q.IsEmpty(), c.linha) << c.tipo << " " << c.produto;
  }
}

// The screen decides which destination is read. Carcass 100 comes from lot 10, whose destination 1
// has the setting 1, and has final destination 2, whose setting is 0: Q reads 1 and G reads 0.
// Carcass 101 has no final destination, so G falls back to that of lot 11. For carcass 103 the
// destination is found but its setting is NULL, so encontrado is true with validar empty, which
// differs from not finding a destination.
TEST_F(ConsultaRegras, SexoDoDestino) {
  struct Caso {
    TelaPesagem tela;
    double registro;
    bool encontrado;
    std::optional<double> validar;
  } casos[] = {
      {Q, 100, true, 1.0},           {G, 100, true, 0.0},  // the final destination first
      {C, 103, true, std::nullopt},  {Q, 101, true, 0.0},
      {G, 101, true, 0.0},           {Q, 102, false, std::nullopt},  // the lot's destination does not exist
      {Q, 999, false, std::nullopt},
  };
  for (const Caso& c : casos) {
    const SexoDestinoAbate s = SexoDestinoDaCarcaca(banco(), c.tela, c.registro);
    EXPECT_EQ(s.encontrado, c.encontrado) << c.registro;
    EXPECT_EQ(s.validar, c.validar) << c.registro;
  }
}

// The last argument is the current rack, which is left out of the count; 0 leaves none out. Q
// counts loose pieces, G counts allocated racks and C counts racks not allocated. At address 1,
// piece 3 is reversed, piece 4 is on rack 26 and piece 5 has origin 'G', which leaves 3. Empty
// storage mode and mixing permission are read as "C" and 1.
TEST_F(ConsultaRegras, OcupacaoDoEndereco) {
  // Q at address 1: pieces 1, 2 and 6 (loose, not reversed, of the quartering).
  auto e = EnderecoComOcupacao(banco(), Q, 1, 0);
  ASSERT_TRUE(e);
  EXPECT_EQ(e->ENDERECO, "C1-01 - POSICAO 1");
  EXPECT_EQ(e->TIPO_ENDERECO, "U");
  EXPECT_DOUBLE_EQ(e->ALOCADO, 1);
  EXPECT_EQ(e->NUMERO_POSICOES, 1.0);
  EXPECT_DOUBLE_EQ(e->QUANTIDADE_ENDERECADA, 3);
  EXPECT_EQ(e->MODO_ARMAZENAGEM, "C");
  EXPECT_DOUBLE_EQ(e->PERMITE_MISTURAR_PRODUTOS, 1);
  // G at address 2: rack 20 only (21's box is of no order, 22's piece is
  // reversed, 23 is the current rack).
  e = EnderecoComOcupacao(banco(), G, 2, 23);
  ASSERT_TRUE(e);
  EXPECT_DOUBLE_EQ(e->QUANTIDADE_ENDERECADA, 1);
  EXPECT_EQ(e->MODO_ARMAZENAGEM, "P");
  EXPECT_DOUBLE_EQ(e->PERMITE_MISTURAR_PRODUTOS, 0);
  // With no current rack to leave out, rack 23 joins rack 20 and the count goes from 1 to 2.
  EXPECT_DOUBLE_EQ(EnderecoComOcupacao(banco(), G, 2, 0)->QUANTIDADE_ENDERECADA, 2);
  // C at address 2: racks 24 and 27 (25 holds a reversed loose weighing there).
  EXPECT_DOUBLE_EQ(EnderecoComOcupacao(banco(), C, 2, 0)->QUANTIDADE_ENDERECADA, 2);
  // Rack 24 is now the current one, so rack 27 alone remains. Without that exclusion rack 24
  // counts even though its box is cancelled.
  EXPECT_DOUBLE_EQ(EnderecoComOcupacao(banco(), C, 2, 24)->QUANTIDADE_ENDERECADA, 1);
  // Inactive, without a warehouse, unknown: no address.
  EXPECT_FALSE(EnderecoComOcupacao(banco(), Q, 3, 0));
  // Address 4 is active, but its warehouse 9 has no row, and that alone makes the address not
  // found.
  EXPECT_FALSE(EnderecoComOcupacao(banco(), Q, 4, 0));
  EXPECT_FALSE(EnderecoComOcupacao(banco(), G, 999, 0));
  e = EnderecoComOcupacao(banco(), Q, 5, 0);
  ASSERT_TRUE(e);
  // A NULL search code becomes an empty string in the joined text, so the separator and the
  // description remain.
  EXPECT_EQ(e->ENDERECO, " - SEM BUSCA");
  // The number of positions has no default: NULL stays empty, so a caller can tell "not set" from
  // 0.
  EXPECT_FALSE(e->NUMERO_POSICOES);
  EXPECT_DOUBLE_EQ(e->QUANTIDADE_ENDERECADA, 0);
}

// The last argument is the product being weighed, given by its sequential number and not its code:
// 2 stands for 302. One other product comes back at a time with its number of pieces, or nothing
// when there is no other.
TEST_F(ConsultaRegras, OutrosProdutosNoEndereco) {
  // Q: quartered pieces of products 302 (on a rack), 303 (two) and 304;
  // the product being weighed is left out.
  auto p = OutroProdutoNoEndereco(banco(), Q, 1, 2);
  ASSERT_TRUE(p);
  EXPECT_EQ(p->CODIGO_PRODUTO, "303");
  EXPECT_EQ(p->DESCRICAO, "DIANTEIRO BOI");
  // Pieces 1 and 2. Piece 3 is of the same product and address but reversed, so it is not counted.
  EXPECT_DOUBLE_EQ(p->QUANTIDADE, 2);
  p = OutroProdutoNoEndereco(banco(), Q, 1, 3);
  ASSERT_TRUE(p);
  EXPECT_EQ(p->CODIGO_PRODUTO, "302");
  EXPECT_DOUBLE_EQ(p->QUANTIDADE, 1);
  // G and C: pieces on racks whose boxes belong to an order item and are in
  // stock: rack 20 (303), rack 23 (301), rack 27 (302, its box 27; boxes 24,
  // 25 and 26 are cancelled, shipped and released).
  p = OutroProdutoNoEndereco(banco(), G, 2, 1);
  ASSERT_TRUE(p);
  EXPECT_EQ(p->CODIGO_PRODUTO, "303");
  // Piece 10 in box 20 is the one counted. Piece 11 is in a box of order 77, which has no item,
  // and piece 12 is reversed.
  EXPECT_DOUBLE_EQ(p->QUANTIDADE, 1);
  p = OutroProdutoNoEndereco(banco(), C, 2, 3);
  ASSERT_TRUE(p);
  EXPECT_EQ(p->CODIGO_PRODUTO, "301");
  EXPECT_DOUBLE_EQ(p->QUANTIDADE, 1);
  // Address 6: only the rack of box 45 holds stock of an order, and the
  // product is the box's.
  p = OutroProdutoNoEndereco(banco(), C, 6, 3);
  ASSERT_TRUE(p);
  EXPECT_EQ(p->CODIGO_PRODUTO, "301");
  // Piece 45 is recorded as product 4 while its box 45 holds product 1. Leaving out product 4
  // still returns 301, and leaving out product 1 returns nothing, so the exclusion also compares
  // the box's product.
  EXPECT_EQ(OutroProdutoNoEndereco(banco(), G, 6, 4)->CODIGO_PRODUTO, "301");
  EXPECT_FALSE(OutroProdutoNoEndereco(banco(), G, 6, 1));
  // Rack 26 stands at address 1, but its piece 4 has no box, and the other pieces there are loose,
  // so G finds nothing.
  EXPECT_FALSE(OutroProdutoNoEndereco(banco(), G, 1, 1));
}

// The order item's limits and the product's own come back side by side, 60 to 110 and 50 to 120
// for product 301, with no choice made between them here. The check flag comes from the item's lot
// parameter and the version from the general configuration.
TEST_F(ConsultaRegras, LimitesDePeso) {
  auto d = DadosFaixaPesoDoItem(banco(), 50, 1);
  ASSERT_TRUE(d);
  EXPECT_DOUBLE_EQ(d->pcp_peso_min, 60);
  EXPECT_DOUBLE_EQ(d->pcp_peso_max, 110);
  EXPECT_DOUBLE_EQ(d->prd_peso_min, 50);
  EXPECT_DOUBLE_EQ(d->prd_peso_max, 120);
  EXPECT_DOUBLE_EQ(d->valida_peso, 1);
  EXPECT_DOUBLE_EQ(d->versao_controle_estoque, 2);
  d = DadosFaixaPesoDoItem(banco(), 50, 2);
  ASSERT_TRUE(d);
  EXPECT_DOUBLE_EQ(d->valida_peso, 0);
  EXPECT_DOUBLE_EQ(d->pcp_peso_max, 0);                // empty limits read 0
  EXPECT_FALSE(DadosFaixaPesoDoItem(banco(), 50, 4));  // not an item
  EXPECT_FALSE(DadosFaixaPesoDoItem(banco(), 51, 1));  // an item without lot parameter
}

// Both look-ups go by carcass, side and piece type, and a reversed weighing still counts. Type 1
// is the hindquarter, types 2 and 9 both count as P.A., and type 3 is neither, which is why
// carcass 301 side 1 gives false twice. The product flag is true for 1 alone: 0, NULL and an
// unknown product all give false.
TEST_F(ConsultaRegras, PesagensDaBanda) {
  EXPECT_TRUE(TraseiroProduzido(banco(), 300, 1));  // reversed, still counts
  EXPECT_FALSE(TraseiroProduzido(banco(), 300, 2));
  EXPECT_FALSE(TraseiroProduzido(banco(), 301, 1));
  EXPECT_TRUE(PABaixada(banco(), 300, 2));  // a loose P.A. piece
  EXPECT_TRUE(PABaixada(banco(), 301, 2));  // reversed
  EXPECT_FALSE(PABaixada(banco(), 300, 1));
  EXPECT_FALSE(PABaixada(banco(), 301, 1));
  EXPECT_TRUE(ProdutoQuartoTraseiro(banco(), 1));
  EXPECT_FALSE(ProdutoQuartoTraseiro(banco(), 2));
  EXPECT_FALSE(ProdutoQuartoTraseiro(banco(), 3));  // empty
  EXPECT_FALSE(ProdutoQuartoTraseiro(banco(), 999));
}

}  // namespace
