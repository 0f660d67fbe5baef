// The label screen's product entry against the database: the product
// details row and its rules, the barcode and block checks, the slaughter
// destination's rules, the product search and the production-order label
// look-up.
#include <gtest/gtest.h>

#include "db/database.h"
#include "impressaoetiquetas_tela.h"
#include "labelling/u_impressaoetiquetas_consultas.h"
#include "labelling/u_impressaoetiquetas_entrada.h"
#include "rtl/datetime.h"
#include "rtl/exceptions.h"
#include "testsupport/frame_db_suite.h"
#include "ui/form.h"

using namespace labelling;

// GoogleTest finds this overload by argument-dependent lookup and prints a QString as quoted text
// when a check fails. The quotes make an empty string or stray spaces visible in the report.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace {

// Fixture for the checks that go straight to the queries and look-up functions, without a screen.
// The last details query stays in q_, and num and txt read from its current row, so detalhes has
// to run before either of them.
class ImpressaoEtiquetasProdutoSql : public FrameDbSuite {
 protected:
  // Runs once for the whole suite, so the tests share these rows, and a test that adds one has to
  // take it out again. The base's set-up comes first because tdb() is used right after it.
  static void SetUpTestSuite() {
    FrameDbSuite::SetUpTestSuite();
    tdb().exec(QStringLiteral(R"SQL(
INSERT INTO kovar_fis.empresa (codigo_empresa, razao_social, sif) VALUES (1, 'EMPRESA 1', '4321');
INSERT INTO kovar.usuario_empresa (usuario, codigo_empresa) VALUES ('OPER1', 1);
INSERT INTO kovar_pcp.linha_producao (id_linha_producao, descricao, codigo_empresa, tipo_processo, ativa)
VALUES (21, 'DESOSSA', 1, 'D', 1), (22, 'OUTRA', 1, 'D', 1);
INSERT INTO kovar_pcp.linha_producao_processo (id_linha_producao_processo, id_linha_producao, id_processo, agrupar)
VALUES (1, 22, 7, 1), (2, 22, 8, 1), (3, 22, 9, 2);
INSERT INTO kovar_ven.linha (id_linha, descricao, origem) VALUES (1, 'CORTES', 'P'), (2, 'CARNE COM OSSO', 'T');
INSERT INTO kovar_ven.layout_exp (id_layout_exp, descricao, ativo, id_idioma) VALUES (5, 'CAIXA', 1, 3);
INSERT INTO kovar_mat.material (codigo_material, descricao, id_layout_exp)
VALUES (500, 'PICANHA', 5), (501, 'ALCATRA', 5), (502, 'TRASEIRO', NULL), (503, 'BIFE', NULL);
INSERT INTO kovar_ven.embalagem (id_embalagem, descricao, peso) VALUES (1, 'CAIXA', 0.5);
INSERT INTO kovar_ven.produto (sequencial_produto, codigo_produto, descricao, id_linha, codigo_material,
                               id_embalagem, peso_liquido, quantidade_embalagem, dias_validade,
                               calcula_validade_sobre, exige_etiqueta_interna, utiliza_pre_pesagem, peso_bruto)
VALUES (900, 12345, 'PICANHA', 1, 500, 1, 9.5, 6, 30, NULL, 0, 1, 10),
       (901, 12346, 'ALCATRA', 1, 501, 1, 9.5, 6, 30, 'A', 1, 0, 10),
       (902, 777, 'TRASEIRO', 2, 502, NULL, 100, 1, 10, NULL, 0, 0, 100),
       (903, 778, 'BIFE', 1, 503, 1, 4.5, 2, 10, NULL, 0, 0, 5);
INSERT INTO kovar_ven.produto_ean (sequencial_produto, codigo_empresa, padrao, codigo_ean)
VALUES (900, 1, '13', '7890000000017'), (902, 1, '13', '7890000000024'), (903, 1, '13', '7890000000031');
-- 500 was blocked and freed again, 501 is blocked now.
INSERT INTO kovar_mat.historico_bloqueio_material (id_historico_bloqueio_material, codigo_material, tipo,
                                                   data_bloqueio)
VALUES (1, 500, 'B', '2026-01-01 08:00'), (2, 500, 'D', '2026-01-02 08:00'),
       (3, 501, 'D', '2026-01-01 08:00'), (4, 501, 'B', '2026-01-03 08:00');
INSERT INTO kovar_pec.destino_abate (id_destino_abate, descricao, mercado_interno, tipo_destino,
                                     utiliza_controle_peca, data_producao_data_abate, exige_etiqueta_interna)
VALUES (1, 'MERCADO INTERNO', 1, 'D', 1, 0, 0), (2, 'EXPORTACAO', 0, 'E', 0, 1, 1);
INSERT INTO kovar_ven.ordem_venda (id_ordem_venda, id_destino_abate) VALUES (50, 2);
INSERT INTO kovar_pcp.parametros (id_parametros, codigo_empresa, id_tabela_pcp, utiliza_controle_producao)
VALUES (1, 1, 210, 0);
INSERT INTO kovar_pcp.parametros_produto_retorno (id_parametros_produto_retorno, id_parametros,
                                                  sequencial_produto, retorno_mp_etiqueta_por_peca)
VALUES (1, 1, 900, NULL), (2, 1, 900, 1);
INSERT INTO kovar_pcp.parametro_lote (id_parametro_lote, numero_lote, descricao, operacao, codigo_empresa, origem)
VALUES (3, 33, 'LOTE 33', 'PR', 1, 'P');
INSERT INTO kovar_pcp.tabela_pcp (id_tabela_pcp, descricao, codigo_empresa, id_linha_producao, situacao, origem,
                                  prioridade, operacao, id_ordem_venda, lote_abate_etiqueta)
VALUES (210, 'DESOSSA', 1, 21, 'A', 'P', 1, 'P', NULL, NULL),
       (211, 'EXPORTACAO', 1, 21, 'A', 'P', 2, 'P', 50, 1),
       (220, 'PROCESSO', 1, 22, 'A', 'P', 1, 'P', NULL, NULL);
INSERT INTO kovar_pcp.item_tabela_pcp (id_item_tabela_pcp, id_tabela_pcp, sequencial_produto, situacao,
                                       quantidade_produzir, tolerancia, data_etiqueta, data_abate, id_idioma,
                                       limite_minimo_peso, percentual_variacao_embalagem, id_parametro_lote,
                                       prioridade_producao, id_processo, tipo_unidade_medida)
VALUES (11, 210, 900, 'A', 100, 10, '2026-03-01', '2026-02-20', NULL, NULL, 20, 3, 1, NULL, NULL),
       (12, 211, 901, 'A', 50, NULL, '2026-03-01', '2026-02-20', 4, 8, NULL, NULL, 1, 7, 'P'),
       (13, 211, 900, 'C', 10, NULL, NULL, NULL, NULL, NULL, NULL, NULL, 2, 7, NULL),
       (21, 220, 903, 'A', 10, NULL, NULL, NULL, NULL, NULL, NULL, NULL, 1, 8, NULL);
-- A box of 211's alcatra went into a boning weighing of the traseiro on
-- order 220's item.
INSERT INTO kovar_pcp.ordem_producao (id_ordem_producao, id_tabela_pcp, id_linha_producao, id_item_tabela_pcp)
VALUES (1, 220, 22, 21);
INSERT INTO kovar_pec.pesagem_desossa (id_pesagem_desossa, id_ordem_producao, sequencial_produto)
VALUES (1, 1, 902);
INSERT INTO kovar_pcp.saida_producao_processos (id_saida_producao_processos, id_item_tabela_pcp, id_pesagem_desossa)
VALUES (1, 12, 1);
INSERT INTO kovar_pcp.ficha_tecnica_item (id_ficha_tecnica_item, sequencial_produto, codigo_material, especie)
VALUES (1, 903, 502, 'M'), (2, 901, 502, 'E');
)SQL"));
  }

  // The company is set again before each test, once the base has done its own set-up. The rows
  // above belong to company 1.
  void SetUp() override {
    FrameDbSuite::SetUp();
    exec(QStringLiteral("CALL pkg_kovar.set_empresa(1)"));
  }

  // Opens the details query for an order, an item (a null Variant for none), a product code as
  // text and a line origin. The SQL is set before its parameters are bound, and both before Open.
  // The returned reference is to the query held in q_.
  db::Query& detalhes(double ordem, const rtl::Variant& item, const QString& codigo, const QString& origem) {
    // Replacing q_ destroys the query of the previous call, so a reference kept from an earlier
    // detalhes must not be used after this line.
    q_ = std::make_unique<db::Query>(banco());
    q_->setSQL(SqlDetalhesProduto());
    LigaDetalhesProduto(*q_, ordem, item, codigo, origem);
    q_->Open();
    return *q_;
  }
  double num(const char* c) { return q_->FieldByName(QLatin1String(c)).AsFloat(); }
  QString txt(const char* c) { return q_->FieldByName(QLatin1String(c)).AsString(); }

  std::unique_ptr<db::Query> q_;
};

TEST_F(ImpressaoEtiquetasProdutoSql, DetalhesComItemDaOrdem) {
  db::Query& q = detalhes(210, rtl::Variant(11.0), QStringLiteral("12345"), QStringLiteral("P"));
  // Exactly one row, although product 900 has two rows in parametros_produto_retorno: they must
  // not multiply the result.
  ASSERT_EQ(q.RecordCount(), 1);
  EXPECT_EQ(txt("DESCRICAO"), QStringLiteral("PICANHA"));
  EXPECT_DOUBLE_EQ(num("PESO_BRUTO"), 10);  // the product's own
  EXPECT_DOUBLE_EQ(num("ID_TABELA_PCP"), 210);
  EXPECT_DOUBLE_EQ(num("ID_ITEM_TABELA_PCP"), 11);
  EXPECT_DOUBLE_EQ(num("QUANTIDADE_PRODUZIR"), 110);  // 10 % tolerance
  // Item 11 leaves its unit null, and 'U' is what comes out then.
  EXPECT_EQ(txt("TIPO_UNIDADE_MEDIDA"), QStringLiteral("U"));
  // Shelf life from the label date (the default), language of the layout.
  EXPECT_EQ(q.FieldByName(QStringLiteral("DATA_VALIDADE")).AsDateTime(), rtl::EncodeDate(2026, 3, 31));
  EXPECT_DOUBLE_EQ(num("ID_IDIOMA"), 3);
  // No item minimum: gross less its packaging variation.
  EXPECT_DOUBLE_EQ(num("LIMITE_PESO"), 8);
  // Item 11 points to id_parametro_lote 3, whose numero_lote is 33. The number and the operation
  // are the lot's, not the id stored on the item.
  EXPECT_DOUBLE_EQ(num("NUMERO_LOTE"), 33);
  EXPECT_EQ(txt("OPERACAO_LOTE"), QStringLiteral("PR"));
  EXPECT_DOUBLE_EQ(num("EXIGE_ETIQUETA_INTERNA"), 0);
  // Order 210 has this column null, and it reads as 0.
  EXPECT_DOUBLE_EQ(num("LOTE_ABATE_ETIQUETA"), 0);
  // Of the product's two return rows, one null and one 1, the 1 is the value that comes through.
  EXPECT_DOUBLE_EQ(num("RETORNO_MP_ETIQUETA_POR_PECA"), 1);
  EXPECT_DOUBLE_EQ(num("IMPRIME_VALIDADE"), 1);
  EXPECT_EQ(txt("ORIGEM"), QStringLiteral("P"));
}

TEST_F(ImpressaoEtiquetasProdutoSql, DetalhesDoDestinoEDaOrdemDeVenda) {
  detalhes(211, rtl::Variant(12.0), QStringLiteral("12346"), QStringLiteral("P"));
  ASSERT_FALSE(q_->Eof());
  // Order 211 carries sale order 50, which leads to destination 2, the export one.
  EXPECT_DOUBLE_EQ(num("ID_ORDEM_VENDA"), 50);
  // Product 901 and destination 2 both have this switch at 1.
  EXPECT_DOUBLE_EQ(num("EXIGE_ETIQUETA_INTERNA"), 1);
  EXPECT_DOUBLE_EQ(num("LOTE_ABATE_ETIQUETA"), 1);
  // The item's own language, 4, wins over the 3 of the material's layout.
  EXPECT_DOUBLE_EQ(num("ID_IDIOMA"), 4);
  EXPECT_DOUBLE_EQ(num("LIMITE_PESO"), 8);  // the item's minimum
  // The item's own 'P' replaces the 'U' seen for item 11.
  EXPECT_EQ(txt("TIPO_UNIDADE_MEDIDA"), QStringLiteral("P"));
  // Shelf life from the slaughter date.
  EXPECT_EQ(q_->FieldByName(QStringLiteral("DATA_VALIDADE")).AsDateTime(), rtl::EncodeDate(2026, 3, 22));
}

TEST_F(ImpressaoEtiquetasProdutoSql, DetalhesSemItemEPorOrigem) {
  // Without an order item: the product alone, the line's origin decides.
  detalhes(0, rtl::Variant(), QStringLiteral("12345"), QStringLiteral("P"));
  ASSERT_EQ(q_->RecordCount(), 1);
  // Checked with IsNull rather than through num, so that a missing order is told apart from an
  // order 0.
  EXPECT_TRUE(q_->FieldByName(QStringLiteral("ID_TABELA_PCP")).IsNull());
  EXPECT_DOUBLE_EQ(num("LIMITE_PESO"), 3);  // gross less 70 %
  EXPECT_DOUBLE_EQ(num("QTD_MINIMA_PECAS"), 0);
  detalhes(0, rtl::Variant(), QStringLiteral("777"), QStringLiteral("T"));
  ASSERT_EQ(q_->RecordCount(), 1);
  // Compared with a tolerance because a percentage such as 90 % has no exact binary form.
  EXPECT_NEAR(num("LIMITE_PESO"), 10, 1e-9);  // 100 less 90 %
  // Product 12345 exists, but its line has origin 'P', so asking with 'T' gives no row.
  EXPECT_TRUE(detalhes(0, rtl::Variant(), QStringLiteral("12345"), QStringLiteral("T")).Eof());
  EXPECT_TRUE(detalhes(0, rtl::Variant(), QStringLiteral("99999"), QStringLiteral("P")).Eof());
  // A code that is not a number gives an empty result, not a conversion error from the database.
  EXPECT_TRUE(detalhes(0, rtl::Variant(), QStringLiteral("ABC"), QStringLiteral("P")).Eof());
}

TEST_F(ImpressaoEtiquetasProdutoSql, EanEBloqueio) {
  // Product 900 has a barcode row and utiliza_pre_pesagem 1, so both flags come back true.
  const ProdutoEan com = LeProdutoEan(banco(), QStringLiteral("12345"));
  EXPECT_TRUE(com.existe);
  EXPECT_TRUE(com.utilizaPrePesagem);
  // Product 12346 is registered but has no row in produto_ean: existe speaks of the barcode, not
  // of the product.
  EXPECT_FALSE(LeProdutoEan(banco(), QStringLiteral("12346")).existe);
  EXPECT_FALSE(LeProdutoEan(banco(), QStringLiteral("X1")).existe);
  // Only the latest history row counts.
  EXPECT_FALSE(ProdutoBloqueado(banco(), QStringLiteral("12345")));
  // Material 501 was freed on 1 January and blocked on the 3rd, so the block stands. Material 500
  // has the same two kinds of row in the opposite order.
  EXPECT_TRUE(ProdutoBloqueado(banco(), QStringLiteral("12346")));
  // A material with no history at all counts as not blocked.
  EXPECT_FALSE(ProdutoBloqueado(banco(), QStringLiteral("777")));
}

TEST_F(ImpressaoEtiquetasProdutoSql, RegraDoDestino) {
  // With no sale order the rule comes from the destination marked mercado_interno, row 1: piece
  // control on, production date not taken from the slaughter date.
  const RegraDestino interno = LeRegraDestino(banco(), rtl::Variant());
  EXPECT_TRUE(interno.encontrado);
  EXPECT_TRUE(interno.utilizaControlePeca);
  EXPECT_FALSE(interno.dataProducaoDataAbate);
  // Sale order 50 leads to destination 2, whose two switches are the reverse of row 1's, so a
  // mix-up of the rows would show.
  const RegraDestino venda = LeRegraDestino(banco(), rtl::Variant(50.0));
  EXPECT_TRUE(venda.encontrado);
  EXPECT_FALSE(venda.utilizaControlePeca);
  EXPECT_TRUE(venda.dataProducaoDataAbate);
  // A sale order that does not exist is reported as not found and does not fall back to the
  // domestic destination.
  EXPECT_FALSE(LeRegraDestino(banco(), rtl::Variant(51.0)).encontrado);
}

TEST_F(ImpressaoEtiquetasProdutoSql, PesquisaDeProdutos) {
  db::Query q(banco());
  // The -1 applies no process filter: item 11, listed below, has a null id_processo.
  q.setSQL(SqlPesquisaProduto(1, 21, -1));
  q.Open();
  QStringList codigos;
  // The codes are gathered into a list so that the comparison also catches an extra or repeated
  // product.
  for (; !q.Eof(); q.Next()) codigos << q.Fields(0).AsString();
  // The default order's picanha; the alcatra is blocked, item 13 closed.
  EXPECT_EQ(codigos, QStringList{QStringLiteral("12345")});
  // With the process panel: only items of that process.
  q.Close();
  q.setSQL(SqlPesquisaProduto(1, 22, 8));
  q.Open();
  EXPECT_TRUE(q.Eof());  // 220 has no production-hours history
  exec(
      QStringLiteral("INSERT INTO kovar_pcp.historico_horas_tabela_pcp (id_historico_horas_tabela_pcp, "
                     "id_tabela_pcp, situacao, data_inicio) VALUES (90, 220, 'A', now())"));
  // The SQL is unchanged. Closing and opening it again runs it anew, so that it sees the history
  // row just inserted.
  q.Close();
  q.Open();
  ASSERT_FALSE(q.Eof());
  EXPECT_EQ(q.Fields(0).AsString(), QStringLiteral("778"));
  EXPECT_EQ(q.Fields(3).AsString(), QStringLiteral("1"));
  // The rows are shared by the suite, and with this one left in, order 220 would no longer stand
  // for an order without production hours.
  exec(QStringLiteral("DELETE FROM kovar_pcp.historico_horas_tabela_pcp"));
}

// One statement serves both kinds of label, and the parameters bound before each Open choose the
// path. The check on ProdutoQueConsome at the end rests on ficha_tecnica_item: material 502
// appears there for product 903 with especie 'M' and for 901 with 'E', and the 'M' row is the one
// that answers.
TEST_F(ImpressaoEtiquetasProdutoSql, EtiquetaDeOrdem) {
  db::Query q(banco());
  q.setSQL(SqlBuscaOP());
  // A bare order id: the order's open items of the login's process.
  LigaBuscaOP(q, 211, rtl::Variant(7.0), QStringLiteral("21"), QString());
  q.Open();
  // Order 211 has two items of process 7. Item 13 is closed, which leaves item 12, the alcatra.
  ASSERT_EQ(q.RecordCount(), 1);
  EXPECT_EQ(q.FieldByName(QStringLiteral("CODIGO_PRODUTO")).AsString(), QStringLiteral("12346"));
  q.Close();
  // An unknown order gives an empty result. The query is closed before the new values are bound
  // and opened again after.
  LigaBuscaOP(q, 999, rtl::Variant(7.0), QStringLiteral("99"), QString());
  q.Open();
  EXPECT_TRUE(q.Eof());
  // An "OP" label follows the origin item to the destination order.
  q.Close();
  // The path is item 12 of order 211, its row in saida_producao_processos, boning weighing 1,
  // production order 1 and from there item 21 of order 220. The product code picks the origin item
  // within order 211.
  LigaBuscaOP(q, 211, rtl::Variant(7.0), QStringLiteral("OP"), QStringLiteral("12346"));
  q.Open();
  ASSERT_EQ(q.RecordCount(), 1);
  EXPECT_EQ(q.FieldByName(QStringLiteral("CODIGO_PRODUTO")).AsString(), QStringLiteral("778"));
  EXPECT_DOUBLE_EQ(q.FieldByName(QStringLiteral("ID_TABELA_PCP")).AsFloat(), 220);
  // The process is the destination item's 8, although 7 was bound as the login's.
  EXPECT_DOUBLE_EQ(q.FieldByName(QStringLiteral("ID_PROCESSO")).AsFloat(), 8);
  EXPECT_DOUBLE_EQ(q.FieldByName(QStringLiteral("POSSUI_PROCESSO_AGRUPADO")).AsFloat(), 2);
  // The product that consumes the weighed traseiro.
  EXPECT_EQ(ProdutoQueConsome(banco(), QStringLiteral("777")), QStringLiteral("778"));
  // Material 500 is in no ficha_tecnica_item row, so the answer is an empty string.
  EXPECT_EQ(ProdutoQueConsome(banco(), QStringLiteral("12345")), QString());
}

// ---- on the screen

class ImpressaoEtiquetasProduto : public ImpressaoEtiquetasTela {
 protected:
  // Opens the screen and enables the two entry fields by hand. A disabled Qt widget does not
  // accept the focus, which digitaEm needs to give them.
  TF_ImpressaoEtiquetas* abreComProduto() {
    TF_ImpressaoEtiquetas* t = abre();
    t->Edit2->setEnabled(true);
    t->edtEtiqueta->setEnabled(true);
    return t;
  }

  // Types texto into a field and leaves it; what it showed is kept in
  // mostradas_. False when the field kept the focus.
  bool digitaEm(QLineEdit* campo, const std::function<void()>& entra, const QString& texto) {
    // Events are processed after the focus request so that pending focus changes are done before
    // the entry handler runs.
    campo->setFocus();
    QApplication::processEvents();
    // The enter handler is called explicitly where the test passes one; a null function skips this
    // step.
    if (entra) entra();
    campo->setText(texto);
    // The scope opens after the text is set, so what it records comes from leaving the field. Its
    // list is copied to mostradas_ before the scope ends, replacing that of the previous call.
    ui::seam::Scope scope;
    const bool saiu = ui::runOnExit(campo);
    mostradas_ = scope.shown();
    return saiu;
  }
  // Entry into the product edit, with Edit2Enter run first so that the state it resets is fresh.
  bool digita(TF_ImpressaoEtiquetas* t, const QString& codigo) {
    return digitaEm(
        t->Edit2, [t] { t->Edit2Enter(); }, codigo);
  }
  // Keys typed into the product edit, Enter included ("\r").
  void tecla(TF_ImpressaoEtiquetas* t, const QString& teclas) {
    ui::seam::Scope scope;
    for (QChar c : teclas) {
      // The handler takes the key by reference and may change or clear it, so it gets a copy, and
      // that copy decides what is typed.
      QChar k = c;
      t->Edit2KeyPress(k);
      // The handler is called directly and no real key event reaches the edit, so the character is
      // appended here. A key the handler set to null is dropped, and Enter is not text.
      if (!k.isNull() && k != u'\r') t->Edit2->setText(t->Edit2->text() + k);
    }
    mostradas_ = scope.shown();
  }
};

TEST_F(ImpressaoEtiquetasProduto, PorcionadoCurtoRecusado) {
  TF_ImpressaoEtiquetas* t = abreComProduto();
  const QString curto = QStringLiteral("F000123450125000117500042802202");
  // Guards the test's own data: this is the layout of the 36-character label in the next test,
  // without its last five characters.
  ASSERT_EQ(curto.size(), 31);
  // False means the edit kept the focus: a refused label does not let the operator move on.
  EXPECT_FALSE(digita(t, curto));
  EXPECT_EQ(textos(), QStringList{labelling::kPorcionadoInvalido});
  ASSERT_EQ(mostradas_.size(), 1u);
  EXPECT_EQ(mostradas_[0].fontSize, 15);
  // The refused reading leaves no trace, neither as the last product nor as a portioned label
  // read.
  EXPECT_TRUE(t->codigo_produto_old.isEmpty());
  EXPECT_FALSE(t->leituraEtiquetaPorcionado);
}

TEST_F(ImpressaoEtiquetasProduto, PorcionadoComCampoQueNaoENumeroTerminaSemRegistrar) {
  TF_ImpressaoEtiquetas* t = abreComProduto();
  t->Edit2Enter();
  // This label has the full 36 characters, so it gets past the length check and fails at the X,
  // where a digit is expected.
  t->Edit2->setText(QStringLiteral("F0001234X012500011750004280220261234"));
  // Edit2Exit is called directly so that the conversion error reaches the check.
  EXPECT_THROW(t->Edit2Exit(), rtl::EConvertError);
  EXPECT_FALSE(t->leituraEtiquetaPorcionado);
  // The reading is not half stored: the error comes before the flag or the product code is set.
  EXPECT_EQ(t->etiquetaPorcionado.codigoProduto, 0);
}

TEST_F(ImpressaoEtiquetasProduto, EtiquetaInternaDeOutroProdutoVolta) {
  TF_ImpressaoEtiquetas* t = abreComProduto();
  // The production already holds an internal label of product 12345. In its 22 digits the code
  // ends at the 18th, followed by four more; the label typed below has 777 ending at the same
  // place.
  t->etiquetaInterna.push_back(TEtiquetaInterna{1, 12345, QStringLiteral("1234567890000123451234")});
  t->Edit2->setText(QStringLiteral("12345"));
  // A label of product 777 typed into the edit.
  tecla(t, QStringLiteral("0000000000000007770000\r"));
  EXPECT_EQ(
      textos(),
      QStringList{QStringLiteral("Etiqueta pertence ao produto (777), diferente do produto da produção!")});
  ASSERT_EQ(mostradas_.size(), 1u);
  EXPECT_EQ(mostradas_[0].fontSize, 20);
  EXPECT_TRUE(mostradas_[0].sounds.isEmpty());
  // The edit shows the production's product again, not the digits of the refused label.
  EXPECT_EQ(t->Edit2->text(), QStringLiteral("12345"));
  EXPECT_TRUE(t->codigoProtudoEtiquetaInterna.isEmpty());
}

TEST_F(ImpressaoEtiquetasProduto, QRCodeSoEntreIgualEEComercial) {
  TF_ImpressaoEtiquetas* t = abreComProduto();
  t->Edit2Enter();
  // The equals sign starts the code and the ampersand ends it: from "=12&34" the 12 is kept, and
  // the 34 does not join it.
  tecla(t, QStringLiteral("=12&34"));
  EXPECT_EQ(t->codigoProtudoEtiquetaInterna, QStringLiteral("12"));
  EXPECT_TRUE(t->v_utilizaQRCODE);
  // Reading stops at the ampersand, while v_utilizaQRCODE stays on until the edit is entered
  // again.
  EXPECT_FALSE(t->v_lerQRCODE);
  // A new entry starts by hand again.
  t->codigoProtudoEtiquetaInterna.clear();
  t->Edit2Enter();
  EXPECT_FALSE(t->v_utilizaQRCODE);
}

TEST_F(ImpressaoEtiquetasProduto, EtiquetaDeOrdemNaoLocalizada) {
  TF_ImpressaoEtiquetas* t = abreComProduto();
  // The label reads OP, then order 999 padded with zeros, then product 12345. Unlike the short
  // portioned label, an order not found lets the focus leave, and the field is emptied for the
  // next reading.
  EXPECT_TRUE(digitaEm(t->edtEtiqueta, nullptr, QStringLiteral("OP00000099912345")));
  EXPECT_EQ(textos(), QStringList{QStringLiteral("Ordem de Produção não Localizada para a Etiqueta Lida!")});
  ASSERT_EQ(mostradas_.size(), 1u);
  EXPECT_EQ(mostradas_[0].fontSize, 15);
  EXPECT_TRUE(t->edtEtiqueta->text().isEmpty());
  // A blank entry looks nothing up.
  EXPECT_TRUE(digitaEm(t->edtEtiqueta, nullptr, QStringLiteral("   ")));
  // mostradas_ was replaced by the second entry, so the empty list speaks of the blank text alone.
  EXPECT_TRUE(textos().isEmpty());
}

}  // namespace
