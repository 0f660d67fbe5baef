/*
 * Decodes fixed-width box labels through a scripted dialog and checks what the reader shows,
 * refuses or leaves alone. The fixture seeds one database with layouts keyed by code length,
 * boxes, company settings and products. Dialogo feeds a code to its base class, which uses the
 * layout for that length and calls back into the overrides. Some overrides answer questions
 * (company, box lookup, reprocessing) and the others record outcomes, so a test sets the answers
 * before calling Le and reads the records afterwards. Without reprocessing the outcome is a box
 * number or a complaint; with it, a product, a weight and a date.
 */
#include "peripherals/u_leitorcodigobarras.h"

#include <gtest/gtest.h>

#include "frame/datamodule_library.h"
#include "frame/u_kovar.h"
#include "testsupport/stationbench.h"

using namespace peripherals;

namespace {

// EAN-13, decimals, filler, box number (9), factory code (3), weight (6),
// production date YYMMDD, filler: 44 characters.
QString codigo44(const char* ean = "7891234567895", const char* caixa = "000123456",
                 const char* peso = "012345", const char* data = "240731") {
  // The widths add up to 13+1+2+9+3+6+6+4 = 44. The length picks the layout, so a replacement
  // argument must keep the width of its default. The decimals digit is fixed at 3, which makes
  // weight 012345 read as 12.345.
  return QString::fromLatin1(ean) + "3" + "00" + QString::fromLatin1(caixa) + "007" +
         QString::fromLatin1(peso) + QString::fromLatin1(data) + "9999";
}

// A label-number dialog as the reader sees it: its box query over
// LOTE_ENTRADA and a record of what it was told to show.
class Dialogo : public LeitorCodigoBarras {
 public:
  explicit Dialogo(const QString& tag = kTagNumeroEtiqueta)
      : LeitorCodigoBarras(BancoDaBiblioteca(), tag), Q_Etiqueta(BancoDaBiblioteca()) {
    Q_Etiqueta.setSQL(
        QStringLiteral("SELECT NUMERO_CAIXA FROM KOVAR_PCP.LOTE_ENTRADA WHERE NUMERO_CAIXA = :numero_caixa"));
  }
  db::Query Q_Etiqueta;
  // Company 1 is seeded with imprime_empresa 1, so by default the box looked up is number plus
  // factory code: 000123456007.
  rtl::Variant empresa = rtl::Variant(1);
  bool reprocessa = false;
  QStringList mensagens;
  QString caixa;
  bool produtoMostrado = false;
  bool inexistente = false;

  // The reader-packet handler: a code of a length without layout is ignored.
  void Le(const QString& codigo) {
    // Trimming comes before the length test: a trailing line end would turn 44 characters into 45,
    // a length with no layout here.
    DadosEntrada = codigo.trimmed();
    if (TemLayout(DadosEntrada.size())) InterpretaCodigoBarras();
  }

 protected:
  rtl::Variant EmpresaCodigoBarras() override { return empresa; }
  bool AbreEtiqueta(const QString& numero_caixa) override {
    // The same query serves repeated lookups, so it is closed before the parameter changes; the
    // new number takes effect at Open.
    Q_Etiqueta.Close();
    Q_Etiqueta.ParamByName(QStringLiteral("numero_caixa")).setAsString(numero_caixa);
    Q_Etiqueta.Open();
    return !Q_Etiqueta.IsEmpty();
  }
  bool Reprocessa() override { return reprocessa; }
  void MostraCaixa(const QString& numero_caixa) override { caixa = numero_caixa; }
  void MostraProduto() override { produtoMostrado = true; }
  void CaixaInexistente() override { inexistente = true; }
  void Mensagem(const QString& texto) override { mensagens << texto; }
};

class LeitorCodigoBarrasDb : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    bench = new pertest::StationBench(QStringLiteral("OPER_LEITOR_CODBARRAS"));
    // Positions count from 1: in layout 44 the box takes 17 to 25 and the factory code 26 to 28.
    // Layout 30 starts a 9-digit box at 25, so it would end at 33, past the code. Box 000123456 is
    // stored with and without 007, so both company settings find a row. EAN 17891234567895 has one
    // digit more than the label's 7891234567895, product 901 has no material and thus no
    // warehouse, and the last EAN holds LIKE wildcards.
    bench->exec(QString::fromUtf8(R"SQL(
INSERT INTO kovar_pcp.parametro_codigo_barras (id_parametro_codigo_barras, campo_chave, descricao)
VALUES (1, 44, 'Caixa 44'), (2, 20, 'Sem EAN'), (3, 30, 'Caixa fora do código');
INSERT INTO kovar_pcp.item_parametro_codigo_barras
  (id_item_param_codigo_barras, id_parametro_codigo_barras, sequencia, coluna_relacionada, posicao, qtd_digitos)
VALUES (10, 1, 1, 'EAN13', 1, 13), (11, 1, 2, 'NUMERO_DECIMAIS', 14, 1), (12, 1, 3, 'NUMERO_CAIXA', 17, 9),
       (13, 1, 4, 'CODIGO_FABRICA', 26, 3), (14, 1, 5, 'PESO_LIQUIDO', 29, 6), (15, 1, 6, 'DATA_PRODUCAO', 35, 6),
       (20, 2, 1, 'NUMERO_CAIXA', 1, 9), (21, 2, 2, 'PESO_LIQUIDO', 10, 6), (22, 2, 3, 'DATA_PRODUCAO', 16, 6),
       (30, 3, 1, 'NUMERO_CAIXA', 25, 9);
INSERT INTO kovar_pcp.parametro_numero_etiqueta (codigo_empresa, imprime_empresa) VALUES (1, 1), (2, 0);
INSERT INTO kovar_pcp.lote_entrada (id_lote_entrada, numero_caixa) VALUES (1, '000123456007'), (2, '000123456'),
       (3, '000000001');
INSERT INTO kovar_mat.material (codigo_material, codigo_almoxarifado) VALUES (500, 31);
INSERT INTO kovar_ven.produto (sequencial_produto, codigo_produto, descricao, codigo_material)
VALUES (900, 4711, 'Picanha', 500), (901, 4712, 'Sem material', NULL), (902, 4713, 'Alcatra', 500);
INSERT INTO kovar_ven.produto_ean (sequencial_produto, codigo_empresa, padrao, codigo_ean)
VALUES (900, 1, '13', '17891234567895'), (901, 1, '13', '7890000000001'), (902, 1, '13', '78_1%3456789X');
)SQL"));
  }
  static void TearDownTestSuite() {
    delete bench;
    bench = nullptr;
  }
  static inline pertest::StationBench* bench = nullptr;
};

TEST_F(LeitorCodigoBarrasDb, ConsultaDoLayoutPorCampoELeCampoVazioTodos) {
  Dialogo d;
  EXPECT_TRUE(d.Q_ParametoCodigoBarras.text().startsWith("SELECT /*PRG# 4903*/ I.*"));
  d.LocalizaParametros(44, QStringLiteral("NUMERO_CAIXA"));
  ASSERT_EQ(d.Q_ParametoCodigoBarras.RecordCount(), 1);
  EXPECT_EQ(d.Q_ParametoCodigoBarras.FieldByName("posicao").AsInteger(), 17);
  EXPECT_EQ(d.Q_ParametoCodigoBarras.FieldByName("qtd_digitos").AsInteger(), 9);
  // An empty field name drops the field filter, so the six columns of layout 44 come back, while
  // an unknown name gives no row.
  d.LocalizaParametros(44, QString());
  EXPECT_EQ(d.Q_ParametoCodigoBarras.RecordCount(), 6);
  EXPECT_EQ(LayoutDaConsulta(d.Q_ParametoCodigoBarras).Item("PESO_LIQUIDO").POSICAO, 29);
  d.LocalizaParametros(44, QStringLiteral("NAO_EXISTE"));
  EXPECT_TRUE(d.Q_ParametoCodigoBarras.IsEmpty());
  EXPECT_FALSE(d.TemLayout(43));

  // A screen's own copy, with its own tag or none.
  db::Query q(BancoDaBiblioteca());
  LocalizaParametros(q, 20, QStringLiteral("PESO_LIQUIDO"));
  EXPECT_TRUE(q.text().startsWith("SELECT I.*"));
  EXPECT_EQ(q.FieldByName("posicao").AsInteger(), 10);
}

// Reprocessing stays off, so the reader stops at the box. Company 1 looks up 000123456 + 007,
// company 2 the bare number, and company 3, which has no settings row, behaves like 2.
TEST_F(LeitorCodigoBarrasDb, CaixaPeloNumeroEEmpresa) {
  struct Caso {
    const char* nome;
    QString codigo;
    int empresa;
    const char* caixa;
    bool inexistente;
  } casos[] = {
      {"imprime_empresa 1: box and factory code", codigo44(), 1, "000123456007", false},
      {"imprime_empresa 0", codigo44(), 2, "000123456", false},
      {"no company row", codigo44(), 3, "000123456", false},
      {"no such box", codigo44("7891234567895", "999999999"), 2, "", true},
  };
  for (const Caso& c : casos) {
    Dialogo d;
    d.empresa = rtl::Variant(c.empresa);
    d.Le(c.codigo);
    EXPECT_EQ(d.caixa, QString::fromLatin1(c.caixa)) << c.nome;
    EXPECT_EQ(d.inexistente, c.inexistente) << c.nome;
    EXPECT_EQ(d.mensagens, c.inexistente ? QStringList{kEtiquetaInexistente} : QStringList{}) << c.nome;
    EXPECT_FALSE(d.produtoMostrado) << c.nome;
  }
}

TEST_F(LeitorCodigoBarrasDb, SemLayoutOuForaDoCodigoNadaAcontece) {
  for (const QString& codigo : {QString(43, u'1'), QString(30, u'1'), QString()}) {
    Dialogo d;
    // With reprocessing on, a missing box would not stop the decoding, so the silence must come
    // from the code itself: 43 has no layout, 30 has a box field beyond its end, and the empty
    // code has nothing to read.
    d.reprocessa = true;
    d.Le(codigo);
    EXPECT_TRUE(d.mensagens.isEmpty()) << codigo.size();
    EXPECT_TRUE(d.caixa.isEmpty() && !d.inexistente && !d.produtoMostrado) << codigo.size();
  }
}

TEST_F(LeitorCodigoBarrasDb, ReprocessoDecodificaOProduto) {
  Dialogo d;
  d.reprocessa = true;
  d.empresa = rtl::Variant(2);
  // Box 999999999 is not in LOTE_ENTRADA. Reprocessing skips the complaint that
  // CaixaPeloNumeroEEmpresa expects for it and goes on to the product.
  d.Le(codigo44("7891234567895", "999999999"));
  EXPECT_TRUE(d.mensagens.isEmpty()) << d.mensagens.join('|').toStdString();
  EXPECT_TRUE(d.produtoMostrado);
  EXPECT_EQ(d.codigo_produto, "4711");  // the EAN is part of the product's
  EXPECT_EQ(d.sequencial_produto, 900);
  EXPECT_EQ(d.codigo_almoxarifado, "31");
  EXPECT_EQ(d.casas, 3);
  EXPECT_DOUBLE_EQ(d.peso, 12.345);
  // The parts carry no leading zero: 240731 gives month "7", not "07", and the two-digit year 24
  // becomes 2024 in data_producao.
  EXPECT_EQ(d.ano + "/" + d.mes + "/" + d.dia, "24/7/31");
  EXPECT_EQ(rtl::toQDate(d.data_producao), QDate(2024, 7, 31));
  EXPECT_EQ(d.DadosEntrada, codigo44("7891234567895", "999999999"));
}

// The cases use a missing box with reprocessing on, and differ in the one part that stops the
// decoding; 240231 fails as 31 February. An EAN without a product stops with no message.
TEST_F(LeitorCodigoBarrasDb, ReprocessoMensagens) {
  struct Caso {
    const char* nome;
    QString codigo;
    QString mensagem;
  } casos[] = {
      {"no warehouse", codigo44("7890000000001", "999999999"), kAlmoxarifadoNaoEncontrado},
      {"zero weight", codigo44("7891234567895", "999999999", "000000"), kPesoProdutoZero},
      {"a letter in the weight", codigo44("7891234567895", "999999999", "01A345"), kPesoProdutoInvalido},
      {"impossible date", codigo44("7891234567895", "999999999", "012345", "240231"), kDataInvalida},
      {"no product for the EAN", codigo44("5555555555555", "999999999"), ""},
  };
  for (const Caso& c : casos) {
    Dialogo d;
    d.reprocessa = true;
    d.Le(c.codigo);
    EXPECT_EQ(d.mensagens, c.mensagem.isEmpty() ? QStringList{} : QStringList{c.mensagem}) << c.nome;
    EXPECT_FALSE(d.produtoMostrado) << c.nome;
    // A message clears the code; a silent stop leaves it to the caller.
    EXPECT_EQ(d.DadosEntrada.isEmpty(), !c.mensagem.isEmpty()) << c.nome;
  }
}

TEST_F(LeitorCodigoBarrasDb, LayoutSemEanNaoEncontraProdutoNenhum) {
  Dialogo d;
  d.reprocessa = true;
  // Layout 20 reads box 999999999 and weight 012345 but defines no EAN13 column. The missing EAN
  // must end the search, not act as an empty pattern that matches the first product.
  d.Le(QStringLiteral("99999999901234524073"));
  EXPECT_TRUE(d.mensagens.isEmpty());
  EXPECT_FALSE(d.produtoMostrado);
  EXPECT_TRUE(d.codigo_produto.isEmpty());
}

// The EAN is searched as a substring, so its wildcards have to be escaped. Unescaped, "789_" would
// match 17891234567895 through "7891", and "%" would match any EAN. An empty text finds nothing,
// and a lone backslash is an ordinary character that no seeded EAN contains.
TEST_F(LeitorCodigoBarrasDb, CuringasDoEanSaoLiterais) {
  db::Query q(BancoDaBiblioteca());
  EXPECT_EQ(EncontraProduto(q, "78_1%3456789X"), "4713");
  EXPECT_EQ(EncontraProduto(q, "_1%3"), "4713");
  EXPECT_EQ(EncontraProduto(q, "%"), "4713");  // only the EAN that holds a '%'
  EXPECT_EQ(EncontraProduto(q, "789_"), "");   // no EAN holds "789_"
  EXPECT_EQ(EncontraProduto(q, "7891234"), "4711");
  EXPECT_EQ(EncontraProduto(q, ""), "");
  EXPECT_EQ(EncontraProduto(q, "\\"), "");
}

TEST_F(LeitorCodigoBarrasDb, ImprimeEmpresaDaEmpresa) {
  EXPECT_EQ(ImprimeEmpresa(BancoDaBiblioteca(), rtl::Variant(1)), 1);
  EXPECT_EQ(ImprimeEmpresa(BancoDaBiblioteca(), rtl::Variant(2)), 0);
  // Company 77 has no row and gives the same 0 as a stored 0.
  EXPECT_EQ(ImprimeEmpresa(BancoDaBiblioteca(), rtl::Variant(77)), 0);
}

}  // namespace
