// The confirmation's rule routines on the weighing screens against the
// database: the order's planned quantity, the weight range, the storage
// address's capacity, the P.A. piece against the hindquarter and the product
// permission, each with the message the operator sees and the screen state
// it leaves.
#include <gtest/gtest.h>

#include <QApplication>
#include <memory>

#include "db/database.h"
#include "rtl/format.h"
#include "testsupport/frame_db_suite.h"
#include "ui/application.h"
#include "ui/seam.h"
#include "weighing/u_pesagemdetalhe.h"
#include "weighing/u_pesagemgancheira.h"
#include "weighing/u_quarteio.h"

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace {

const QChar CR(13);

// The routines under test are the screen's own; the entry screen only gives
// the order.
template <class T>
class Tela : public T {
 public:
  using T::OrdemEntrada;
  using T::T;
};

class RegrasPesagem : public FrameDbSuite {
 protected:
  static void SetUpTestSuite() {
    FrameDbSuite::SetUpTestSuite();
    tdb().exec(QStringLiteral(R"SQL(
INSERT INTO kovar.config_kovar (id_config_kovar, versao_controle_estoque) VALUES (1, 2);
INSERT INTO kovar_mat.material (codigo_material, descricao) VALUES (20, 'TRASEIRO');
INSERT INTO kovar_pcp.familia (id_familia, descricao, referencia_rastreabilidade) VALUES (1, 'TRASEIROS', '1');
INSERT INTO kovar_pcp.familia_materia_prima (id_familia, codigo_material) VALUES (1, 20);
INSERT INTO kovar_ven.produto (sequencial_produto, codigo_produto, descricao, sexo, limite_peso_minimo,
                               limite_peso_maximo, quarto_traseiro, codigo_material)
VALUES (1, 301, 'TRASEIRO BOI', 'M', NULL, NULL, 1, 20), (2, 302, 'PA BOI', 'M', NULL, NULL, 0, NULL),
       (3, 303, 'DIANTEIRO BOI', 'M', 40, 1500, 0, NULL), (4, 304, 'ACEM BOI', 'M', NULL, NULL, 0, NULL);
-- Carcass 600's lot goes where the sex is checked; 601's lot where it is
-- not, but the carcass ended in the first destination.
INSERT INTO kovar_pec.destino_abate (id_destino_abate, validar_sexo_carcaca_quarteio) VALUES (1, 1), (2, 0);
INSERT INTO kovar_pec.lote_abate (id_lote_abate, id_destino_abate) VALUES (10, 1), (11, 2);
INSERT INTO kovar_pec.registro_abate (id_registro_abate, id_lote_abate, procedencia_final)
VALUES (600, 10, NULL), (601, 11, 1);
INSERT INTO kovar_pcp.parametro_lote (id_parametro_lote, valida_peso) VALUES (1, 1);
INSERT INTO kovar_pcp.tabela_pcp (id_tabela_pcp, codigo_empresa) VALUES (50, 1);
INSERT INTO kovar_pcp.item_tabela_pcp (id_item_tabela_pcp, id_tabela_pcp, sequencial_produto, quantidade_produzir,
                                       tipo_unidade_medida, limite_minimo_peso, limite_maximo_peso, id_parametro_lote)
VALUES (1, 50, 1, 10, 'U', 60.5, 1250.5, 1), (2, 50, 3, 10, 'U', NULL, NULL, 1), (3, 50, 4, 10, 'U', NULL, NULL, 1);
-- Product 301: ten boxes produced. Product 303: nine and a cancelled one.
-- Product 304: nine.
INSERT INTO kovar_pcp.lote_entrada (id_lote_entrada, id_tabela_pcp, sequencial_produto, peso, quarteio, cancelado)
SELECT n, 50, 1, 80, 1, 0 FROM generate_series(1, 10) n;
INSERT INTO kovar_pcp.lote_entrada (id_lote_entrada, id_tabela_pcp, sequencial_produto, peso, quarteio, cancelado)
SELECT 10 + n, 50, 3, 80, 1, CASE WHEN n = 10 THEN 1 ELSE 0 END FROM generate_series(1, 10) n;
INSERT INTO kovar_pcp.lote_entrada (id_lote_entrada, id_tabela_pcp, sequencial_produto, peso, quarteio, cancelado)
SELECT 40 + n, 50, 4, 80, 1, 0 FROM generate_series(1, 9) n;

INSERT INTO kovar_mat.almoxarifado (codigo_almoxarifado, descricao) VALUES (1, 'PRODUCAO');
INSERT INTO kovar_mat.endereco_almoxarifado (id_endereco_almoxarifado, descricao, busca, codigo_almoxarifado, ativo,
                                             alocado, tipo_endereco, numero_posicoes, permite_misturar_produtos)
VALUES (1, 'POSICAO 1', 'C1-01', 1, 1, 1, 'U', 1, 1), (2, 'POSICAO 2', 'C1-02', 1, 1, 1, 'U', 1, 1),
       (3, 'COLETIVO', 'C1-03', 1, 1, 0, 'C', 5, 0);
INSERT INTO kovar_pcp.pallet (id_pallet, id_endereco_almoxarifado, data_alocacao) VALUES (20, 2, '2026-03-01');
INSERT INTO kovar_pcp.lote_entrada (id_lote_entrada, id_tabela_pcp, sequencial_produto, peso, cancelado, expedido)
VALUES (30, 50, 1, 10, 0, 0);
INSERT INTO kovar_pcp.quarteio (id_quarteio, id_endereco_almoxarifado, sequencial_produto, forma_pesagem, origem,
                                id_pallet, id_lote_entrada, data_estorno, id_registro_abate, banda, tipo_peca)
VALUES (1, 1, 3, 'Q', 'Q', NULL, NULL, NULL, NULL, NULL, NULL),
       (2, 2, 1, 'Q', 'G', 20, 30, NULL, NULL, NULL, NULL),
       (3, 3, 3, 'Q', 'Q', NULL, NULL, NULL, NULL, NULL, NULL),
       -- carcass 500: the hindquarter of side 1, reversed later; carcass 501: a P.A. piece of side 2
       (10, NULL, 1, 'Q', 'Q', NULL, NULL, '2026-03-02', 500, 1, 1),
       (11, NULL, 2, 'Q', 'Q', NULL, NULL, NULL, 501, 2, 2);
)SQL"));
  }

  void SetUp() override {
    FrameDbSuite::SetUp();
    ui::Application::instance().CreateForm(F_Quarteio);
    F_Quarteio->id_tabela_pcp = 50;
    ui::Application::instance().CreateForm(F_PesagemGancheira);
    F_PesagemGancheira->id_tabela_pcp = 50;
    q_.reset(new Tela<TF_QuarteioDetalhe>(F_Quarteio));
    q_->FormCreate();
    g_.reset(new Tela<TF_PesagemGancheiraDetalhe>(F_PesagemGancheira));
    g_->FormCreate();
    VariaveisDaTela(TelaPesagem::Quarteio) = VariaveisPesagem{};
    VariaveisDaTela(TelaPesagem::Gancheira) = VariaveisPesagem{};
  }

  void TearDown() override {
    g_.reset();
    q_.reset();
    delete F_Quarteio;
    delete F_PesagemGancheira;
    FrameDbSuite::TearDown();
  }

  // The one message a routine showed.
  static ui::seam::Shown UnicaMensagem(const ui::seam::Scope& scope) {
    const auto shown = scope.shown();
    EXPECT_EQ(shown.size(), 1u);
    return shown.empty() ? ui::seam::Shown{} : shown.front();
  }

  std::unique_ptr<Tela<TF_QuarteioDetalhe>> q_;
  std::unique_ptr<Tela<TF_PesagemGancheiraDetalhe>> g_;
};

TEST_F(RegrasPesagem, QuantidadeDaOrdemEsgotada) {
  // Ten boxes of ten; nine and a cancelled one, whose piece was weighed all
  // the same.
  for (const char* produto : {"301", "303"}) {
    ui::seam::Scope scope;
    q_->erro = false;
    q_->edtProduto->setText(QString::fromLatin1(produto));
    q_->ValidaQuantidadeOP();
    const auto m = UnicaMensagem(scope);
    EXPECT_EQ(m.kind, QStringLiteral("TF_Mensagem"));
    EXPECT_EQ(m.text, CR + QStringLiteral("Operação não permitida! A quantidade a produzir do produto \"") +
                          QString::fromLatin1(produto) + QStringLiteral("\"") + CR +
                          QStringLiteral(" na OP 50 foi esgotada!"));
    EXPECT_EQ(m.fontSize, 14);
    EXPECT_TRUE(q_->erro);
  }
  // Once erro is set it does nothing.
  {
    ui::seam::Scope scope;
    q_->ValidaQuantidadeOP();
    EXPECT_TRUE(scope.shown().empty());
  }
  // Nine boxes: one more may be produced; a product that is not an item of
  // the order passes.
  for (const char* produto : {"304", "302", ""}) {
    ui::seam::Scope scope;
    q_->erro = false;
    q_->edtProduto->setText(QString::fromLatin1(produto));
    q_->ValidaQuantidadeOP();
    EXPECT_TRUE(scope.shown().empty()) << produto;
    EXPECT_FALSE(q_->erro) << produto;
  }
}

TEST_F(RegrasPesagem, FaixaDePeso) {
  const QString faixa = QStringLiteral("Peso Inválido!!") + CR +
                        QStringLiteral("O peso deve estar entre 60.500 Kg e 1,250.500 Kg.");
  struct Caso {
    TF_PesagemDetalhe* tela;
    double peso;
    bool recusa;
  } casos[] = {{q_.get(), 60.5, false},   {q_.get(), 1250.5, false},  {q_.get(), 800, false},
               {q_.get(), 60.499, true},  {q_.get(), 1250.501, true}, {g_.get(), 60.5, false},
               {g_.get(), 1250.5, false}, {g_.get(), 2000, true}};
  for (const Caso& c : casos) {
    ui::seam::Scope scope;
    c.tela->erro = false;
    c.tela->U.PesoLido = c.peso;
    c.tela->ValidaFaixaPeso(1);
    EXPECT_EQ(c.tela->erro, c.recusa) << c.peso;
    if (c.recusa) {
      const auto m = UnicaMensagem(scope);
      EXPECT_EQ(m.kind, QStringLiteral("TF_MensagemPadrao"));
      EXPECT_EQ(m.text, faixa);
      EXPECT_EQ(m.fontSize, 24);
    } else {
      EXPECT_TRUE(scope.shown().empty()) << c.peso;
    }
  }
  // The product's limits when the item has none; a product not in the order
  // has no range; after a refusal the step does nothing.
  q_->erro = false;
  q_->U.PesoLido = 1600;
  {
    ui::seam::Scope scope;
    q_->ValidaFaixaPeso(3);
    EXPECT_EQ(UnicaMensagem(scope).text,
              QStringLiteral("Peso Inválido!!") + CR +
                  QStringLiteral("O peso deve estar entre 40.000 Kg e 1,500.000 Kg."));
    scope.clear();
    q_->ValidaFaixaPeso(3);
    EXPECT_TRUE(scope.shown().empty());
    q_->erro = false;
    q_->ValidaFaixaPeso(2);
    EXPECT_TRUE(scope.shown().empty());
    EXPECT_FALSE(q_->erro);
  }
}

TEST_F(RegrasPesagem, EnderecoUnicoOcupadoAntesDeAlocado) {
  // Both addresses are allocated single positions that already hold a loose
  // piece (Q, address 1) or an allocated rack with a piece of an order (G,
  // address 2): the "Único" message, not "já alocado".
  {
    ui::seam::Scope scope;
    EXPECT_FALSE(q_->ValidaEnderecoPallet(1, 1));
    const auto m = UnicaMensagem(scope);
    EXPECT_EQ(m.kind, QStringLiteral("TF_MensagemPadrao"));
    EXPECT_EQ(m.text,
              QStringLiteral("Operação não permitida! O Endereço \"C1-01 - POSICAO 1\" é do tipo Único e já "
                             "existe um Peças endereçado!"));
    EXPECT_EQ(m.fontSize, 15);
  }
  {
    ui::seam::Scope scope;
    EXPECT_FALSE(g_->ValidaEnderecoPallet(0, 1, 2));
    EXPECT_EQ(UnicaMensagem(scope).text,
              QStringLiteral("Operação não permitida! O Endereço \"C1-02 - POSICAO 2\" é do "
                             "tipo Único e já existe um Pallet endereçado!"));
  }
  // The rack being weighed does not occupy its own address: only allocated.
  {
    ui::seam::Scope scope;
    EXPECT_FALSE(g_->ValidaEnderecoPallet(20, 1, 2));
    EXPECT_EQ(UnicaMensagem(scope).text, QStringLiteral("Operação não permitida! Endereço já alocado!"));
  }
  // One product only at the collective address.
  {
    ui::seam::Scope scope;
    EXPECT_TRUE(q_->ValidaEnderecoPallet(3, 3));
    EXPECT_TRUE(scope.shown().empty());
    EXPECT_FALSE(q_->ValidaEnderecoPallet(1, 3));
    EXPECT_EQ(UnicaMensagem(scope).text,
              QStringLiteral(
                  "Já existem 1 Peças do Produto 303 - DIANTEIRO BOI endereçadas neste endereço, e não é "
                  "permitido misturar Produtos! Por favor, verifique!"));
    scope.clear();
    EXPECT_FALSE(q_->ValidaEnderecoPallet(1, 99));
    EXPECT_EQ(UnicaMensagem(scope).text,
              QStringLiteral("Operação não permitida! Endereço não localizado ou não disponível!"));
  }
  EXPECT_FALSE(q_->erro);  // the result tells, not erro
}

TEST_F(RegrasPesagem, PontaDeAgulhaAposTraseiro) {
  const QString paAposTraseiro = QStringLiteral(
      "Operação não permitida! Etiqueta de P.A. já baixada, foi produzido o quarto traseiro dessa carcaça.");
  // Side 1 of carcass 500 had its hindquarter weighed, and reversed since:
  // a P.A. piece of it is refused on both screens, loose (9) too.
  for (TF_PesagemDetalhe* tela :
       {static_cast<TF_PesagemDetalhe*>(q_.get()), static_cast<TF_PesagemDetalhe*>(g_.get())})
    for (const int tipo : {2, 9}) {
      ui::seam::Scope scope;
      EXPECT_FALSE(tela->ValidaBaixaPA(tipo, 1, 2, 500)) << tipo;
      const auto m = UnicaMensagem(scope);
      EXPECT_EQ(m.kind, QStringLiteral("TF_MensagemPadrao"));
      EXPECT_EQ(m.text, paAposTraseiro);
      EXPECT_EQ(m.fontSize, 15);
    }
  ui::seam::Scope scope;
  EXPECT_TRUE(q_->ValidaBaixaPA(2, 2, 2, 500));  // the other side
  EXPECT_TRUE(q_->ValidaBaixaPA(3, 1, 3, 500));  // a forequarter
  // A hindquarter after the P.A. piece of the same side.
  EXPECT_TRUE(q_->ValidaBaixaPA(1, 1, 1, 501));
  EXPECT_TRUE(scope.shown().empty());
  EXPECT_FALSE(q_->ValidaBaixaPA(1, 2, 1, 501));
  EXPECT_EQ(UnicaMensagem(scope).text,
            QStringLiteral("Operação não permitida! Não é possivel produzir quarto traseiro "
                           "dessa carcaça pois a etiqueta de P.A já foi baixada"));
}

TEST_F(RegrasPesagem, ProdutoNaoEncontrado) {
  // A code that names no product: "Produto não Encontrado!!" in 26 points;
  // the hook-rack screen also stops reading the scale.
  for (TF_PesagemDetalhe* tela :
       {static_cast<TF_PesagemDetalhe*>(q_.get()), static_cast<TF_PesagemDetalhe*>(g_.get())}) {
    ui::seam::Scope scope;
    tela->Pesando = true;
    tela->edtProduto->setText(QStringLiteral("999"));
    tela->ValidaProdutoQuarteio();
    // The product field's exit handler runs first and may have shown its own.
    ASSERT_FALSE(scope.shown().empty());
    const auto m = scope.shown().back();
    EXPECT_EQ(m.text, QStringLiteral("Produto não Encontrado!!"));
    EXPECT_EQ(m.fontSize, 26);
    EXPECT_TRUE(tela->erro);
    EXPECT_EQ(tela->Pesando, tela == q_.get());
  }
}

// The product the product field found, and a carcass label read.
void ProdutoEEtiqueta(TF_PesagemDetalhe* tela, int tipoPeca, int registro, const char* sexo) {
  tela->erro = false;
  tela->Pesando = true;
  tela->edtProduto->setText(QStringLiteral("301"));
  tela->txtProduto->setText(QStringLiteral("TRASEIRO BOI"));
  tela->edtManualID->setText(QStringLiteral("R000000000006001") + QString::number(tipoPeca));
  tela->Q_Produto->Close();
  tela->Q_Produto->setSQL(QStringLiteral("SELECT * FROM kovar_ven.produto WHERE codigo_produto = 301"));
  tela->Q_Produto->Open();
  tela->U.EtiquetaLida = true;
  tela->U.TipoPeca = tipoPeca;
  tela->U.IdRegistroAbate = registro;
  tela->U.SexoCarcaca = QString::fromLatin1(sexo);
}

TEST_F(RegrasPesagem, SexoDaCarcacaDiverge) {
  const QString sexo = QStringLiteral("O Sexo do produto informado não confere com o sexo da carcaça!");
  {
    ui::seam::Scope scope;
    ProdutoEEtiqueta(q_.get(), 1, 600, "F");
    q_->ValidaProdutoQuarteio();
    const auto m = UnicaMensagem(scope);
    EXPECT_EQ(m.kind, QStringLiteral("TF_Mensagem"));
    EXPECT_EQ(m.text, sexo);
    EXPECT_EQ(m.fontSize, 15);
    EXPECT_EQ(m.buttons, QStringList{QStringLiteral("&Ok <F5>")});
    EXPECT_TRUE(q_->erro);
    EXPECT_TRUE(q_->edtManualID->text().isEmpty());
    EXPECT_TRUE(q_->txtProduto->text().isEmpty());
    EXPECT_TRUE(q_->Pesando);  // the quartering screen goes on reading
  }
  // The quartering screen takes the lot's destination (no check); the
  // hook-rack screen the carcass's final one (checked) and stops reading.
  {
    ui::seam::Scope scope;
    ProdutoEEtiqueta(q_.get(), 1, 601, "F");
    q_->ValidaProdutoQuarteio();
    EXPECT_TRUE(scope.shown().empty());
    EXPECT_FALSE(q_->erro);
    ProdutoEEtiqueta(g_.get(), 1, 601, "F");
    g_->ValidaProdutoQuarteio();
    EXPECT_EQ(UnicaMensagem(scope).text, sexo);
    EXPECT_TRUE(g_->erro);
    EXPECT_FALSE(g_->Pesando);
  }
  // The same sex, or a carcass of unknown sex, passes.
  for (const char* s : {"M", ""}) {
    ui::seam::Scope scope;
    ProdutoEEtiqueta(q_.get(), 1, 600, s);
    q_->ValidaProdutoQuarteio();
    EXPECT_TRUE(scope.shown().empty()) << s;
    EXPECT_FALSE(q_->erro) << s;
  }
}

TEST_F(RegrasPesagem, FamiliaDaPecaEEtiquetaFaltando) {
  {
    ui::seam::Scope scope;
    ProdutoEEtiqueta(q_.get(), 3, 600, "M");  // a hindquarter product for a forequarter label
    q_->ValidaProdutoQuarteio();
    const auto m = UnicaMensagem(scope);
    EXPECT_EQ(m.text,
              QStringLiteral(
                  "Produto não pertence a família do Dianteiro!. Verifique no Parâmetros de Rendimento!!"));
    EXPECT_EQ(m.fontSize, 13);
    EXPECT_TRUE(q_->erro);
    EXPECT_TRUE(q_->edtManualID->text().isEmpty());
    EXPECT_EQ(q_->txtProduto->text(), QStringLiteral("TRASEIRO BOI"));
  }
  {
    ui::seam::Scope scope;
    ProdutoEEtiqueta(g_.get(), 1, 600, "M");
    g_->edtManualID->clear();
    g_->ValidaProdutoQuarteio();
    const auto m = UnicaMensagem(scope);
    EXPECT_EQ(m.text, QStringLiteral("É necessário informar o Código de Barras da Carcaça!"));
    EXPECT_EQ(m.fontSize, 20);
    EXPECT_TRUE(g_->erro);
    EXPECT_FALSE(g_->Pesando);
  }
}

}  // namespace
