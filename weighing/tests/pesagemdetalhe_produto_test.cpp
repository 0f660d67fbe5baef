// Product entry on the three weighing screens against the database: typed,
// scanned ("P" codes) and searched products, the order and label checks'
// messages, the gross-weight threshold and the tare with its parts.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include "db/database.h"
#include "frame/c_pesquisaglobal5.h"
#include "frame/u_kovar.h"
#include "pesagemdetalhe_tela.h"
#include "rtl/exceptions.h"
#include "testsupport/env_guard.h"
#include "testsupport/frame_db_suite.h"
#include "testsupport/stationmapfile.h"
#include "ui/application.h"
#include "ui/seam.h"
#include "weighing/u_pesagemdetalhe.h"
#include "weighing/u_pesagemgancheira.h"
#include "weighing/u_produtotara.h"
#include "weighing/u_quarteio.h"

// Enters products on the quartering, rack and boning screens in the ways an operator can, by
// typing, scanning and searching, and checks the fields, messages and weights that follow. The
// carcass-label routines are replaced by recording ones, so the tests see when the product entry
// calls them without running the real label check. An accepted product sets the threshold, then
// the tare and its parts, then the motives, and the failure tests stop that path at different
// points to show what has been done by then. Products and orders are stored once for the suite,
// and TearDown restores the columns that tests alter.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace {

// A screen whose carcass-label routines only record their calls; the label
// check refuses when told to.
template <class Base>
class Gravador : public Base {
 public:
  using Base::Base;
  // The calls in the order they came, each with its arguments, so one comparison checks sequence
  // and content together.
  QStringList chamadas;
  // Off by default, so the label passes unless a test asks for a refusal.
  bool recusaEtiqueta = false;
  // Raises the caller's flag on refusal and otherwise leaves it as it came; it shows no message,
  // so a refusal made here is silent.
  void ValidaEtiquetaRastreabilidade(QLineEdit* edit, const QString& texto, bool& erro) override {
    chamadas << QStringLiteral("ValidaEtiquetaRastreabilidade(%1,%2)").arg(edit->objectName(), texto);
    if (recusaEtiqueta) erro = true;
  }
  // Answers true so that the label field never holds the cursor back. Members of the base need
  // this-> here, because the base depends on the template parameter.
  bool edtManualIDExit(QObject*) override {
    chamadas << QStringLiteral("edtManualIDExit(%1)").arg(this->edtManualID->text());
    return true;
  }
};

using TQ = Gravador<TF_QuarteioDetalhe>;
using TG = Gravador<TF_PesagemGancheiraDetalhe>;
using TC = Gravador<TF_PesagemGancheiraDetalheCorteMenor>;

// The quartering screen's text for a product it cannot use; the other two screens show the next
// one for the same codes.
const QString kForaDaOrdem = QStringLiteral("Produto não encontrado nesta ordem de produção!");
const QString kNaoEncontrado = QStringLiteral("Produto não Encontrado!");
const QString kSemPesoBruto = QStringLiteral(
    "Produto sem Peso Bruto Informado no cadastro!\rAcesse o cadastro de Produtos e informe o Peso Bruto");

// Keeps one set of products in orders 100 and 210. Tests that change product 900 or the quartering
// parameters rely on TearDown to bring back the values the expected weights are built on.
class PesagemDetalheProduto : public PesagemDetalheTela {
 protected:
  // The base suite, the screens' rows and the orders are stored first, since the items below refer
  // to orders 100 and 210.
  static void SetUpTestSuite() {
    FrameDbSuite::SetUpTestSuite();
    SemeiaTelas();
    SemeiaOrdens();
    // Each product stands for one outcome. 777 is an item of neither order; 12346 has no weights;
    // 12347 has an individual packaging of -3, which makes its tare negative; 12348 differs in
    // forma_movimentacao 'S'; 12349 is of piece type 3 and only in order 100. Product 900 has one
    // motive in the quartering table and two in the product's, so the row count tells which table
    // was read.
    tdb().exec(QStringLiteral(R"SQL(
-- 12345: gross 60 + 0.2 + 0.8 + 0.5 = 61.5; packaging tare 1.5.
INSERT INTO kovar_ven.produto (sequencial_produto, codigo_produto, descricao, tipo_peca, codigo_material,
                               id_embalagem, quantidade_embalagem, embalagem_individual, embalagem_coletiva,
                               peso_liquido, tipo_classificacao, utiliza_gancheira, dias_validade,
                               imprime_etiqueta_quarteio, forma_movimentacao, id_grupo)
VALUES (900, 12345, 'TRASEIRO CCO', '1', 500, 1, 1, 0.2, 0.5, 60, 'CCO', 1, 30, 1, NULL, 7),
       (901, 12346, 'SEM PESO', '1', 500, NULL, NULL, NULL, NULL, NULL, 'CCO', 0, NULL, 0, NULL, 7),
       (902, 12347, 'EMBALAGEM NEGATIVA', '1', 500, NULL, 1, -3, 0, 50, NULL, 0, 10, 0, NULL, 7),
       (903, 777, 'FORA DA ORDEM', '1', 500, 1, 1, 0.2, 0.5, 60, NULL, 0, 10, 0, NULL, 7),
       (904, 12348, 'SEM CAIXA DE ESTOQUE', '1', 500, 1, 1, 0.2, 0.5, 60, NULL, 0, 10, 0, 'S', 7),
       (905, 12349, 'DIANTEIRO', '3', 500, 1, 1, 0.2, 0.5, 40, NULL, 0, 10, 0, NULL, 8);
INSERT INTO kovar_pcp.item_tabela_pcp (id_item_tabela_pcp, id_tabela_pcp, sequencial_produto)
VALUES (1, 100, 900), (2, 100, 901), (3, 100, 902), (4, 100, 904), (5, 100, 905),
       (11, 210, 900), (12, 210, 901), (13, 210, 902), (14, 210, 904);
INSERT INTO kovar_pcp.parametro_quarteio_especie (sequencial_produto, id_especie_gado)
VALUES (900, 1), (901, 1), (902, 1), (903, 1), (904, 1), (905, 1);
INSERT INTO kovar_pec.motivo_desclassificacao (id_motivo_desclassificacao, sigla, descricao)
VALUES (1, 'HEM', 'HEMATOMA'), (2, 'CON', 'CONTUSAO');
INSERT INTO kovar_pcp.parametro_quarteio_motivo (sequencial_produto, id_motivo_desclassificacao) VALUES (900, 1);
INSERT INTO kovar_pec.motivo_desclass_quarteio (sequencial_produto, id_motivo_desclassificacao)
VALUES (900, 1), (900, 2);
)SQL"));
  }

  // Closes the screens before restoring the rows they read. The values put back are those the
  // tests count on: a threshold of 50 %, the quartering motives, and product 900 as CCO on a hook
  // rack without tares of its own.
  void TearDown() override {
    fechaTelas();
    exec(
        QStringLiteral("UPDATE kovar_pcp.parametros SET limite_peso_minimo_quarteio = 50, "
                       "utiliza_bloq_mot_desclas_quart = 0"));
    exec(
        QStringLiteral("UPDATE kovar_ven.produto SET tara_carretilha = NULL, tara_gancheira = NULL, "
                       "tipo_classificacao = 'CCO', utiliza_gancheira = 1 WHERE sequencial_produto = 900"));
    FrameDbSuite::TearDown();
  }
};

// Follows one accepted product through all it loads, then an overwritten tare, then an unchanged
// field.
TEST_F(PesagemDetalheProduto, ProdutoAceitoCarregaLimiarTaraEMotivos) {
  auto* q = abre<TQ>(F_QuarteioDetalhe);
  // The blanks check that the code is trimmed; the stored code below has none.
  EXPECT_TRUE(digita(q, QStringLiteral(" 12345 ")));
  EXPECT_TRUE(textos().isEmpty()) << textos().join(u'|').toStdString();
  // Leaving the label's field for the product's reads the label first.
  EXPECT_EQ(q->chamadas, (QStringList{"edtManualIDExit(R000000000000111)",
                                      "ValidaEtiquetaRastreabilidade(edtProduto,R000000000000111)"}));
  EXPECT_EQ(q->txtProduto->text(), QStringLiteral("TRASEIRO CCO"));
  EXPECT_EQ(q->U.ProdutoDigitado, QStringLiteral("12345"));
  EXPECT_EQ(q->U.DiasValidade, 30);
  EXPECT_DOUBLE_EQ(q->PesoMinimoNovaPesagem, 30.75);  // 50 % of 61.5
  EXPECT_TRUE(q->produtoImprimeEtiqueta);
  EXPECT_TRUE(q->Pesando);
  EXPECT_FALSE(q->erro);
  EXPECT_EQ(q->lblMensagem->text(), TF_PesagemDetalhe::TextoMensagemAguardando());
  // Packaging 1.5, the company's trolley 0.7 and hook 2.5.
  EXPECT_DOUBLE_EQ(q->valor_tara, 1.5);
  EXPECT_DOUBLE_EQ(q->tara_produto, 1.5);
  EXPECT_DOUBLE_EQ(q->tara_caixa, 0.8);
  EXPECT_DOUBLE_EQ(q->tara_embalagem, 0.7);
  EXPECT_DOUBLE_EQ(q->p_pesoCarretilha, 0.7);
  EXPECT_DOUBLE_EQ(q->p_pesoGancheira, 2.5);
  EXPECT_DOUBLE_EQ(q->edtTara->Value(), 4.7);
  // utiliza_bloq_mot_desclas_quart 0: the quartering parameters' motives.
  EXPECT_TRUE(q->Q_ParametroQuarteioProdutoMotivo->Active());
  EXPECT_EQ(q->Q_ParametroQuarteioProdutoMotivo->RecordCount(), 1);
  EXPECT_FALSE(q->Q_MotivoDesclassificacaoProduto->Active());

  // The operator overwrites the tare.
  q->edtTara->setValue(3.25);
  // Setting the value does not move the focus, so the exit handler is called by hand; it is what
  // copies the typed tare into valor_tara.
  EXPECT_TRUE(q->edtTara->OnExit());
  EXPECT_DOUBLE_EQ(q->valor_tara, 3.25);

  // Leaving the field unchanged reloads nothing.
  exec(QStringLiteral("UPDATE kovar_pcp.parametros SET limite_peso_minimo_quarteio = 10"));
  q->chamadas.clear();
  EXPECT_TRUE(digita(q, QStringLiteral("12345")));
  EXPECT_TRUE(q->chamadas.isEmpty());
  EXPECT_DOUBLE_EQ(q->PesoMinimoNovaPesagem, 30.75);
}

TEST_F(PesagemDetalheProduto, LimiarDoPercentualDoParametro) {
  // Set before the screen opens, so that the percentage and the source of the motives are already
  // in place when the product is entered.
  exec(
      QStringLiteral("UPDATE kovar_pcp.parametros SET limite_peso_minimo_quarteio = 80, "
                     "utiliza_bloq_mot_desclas_quart = 1"));
  auto* c = abre<TC>(F_PesagemGancheiraDetalheCorteMenor);
  EXPECT_TRUE(digita(c, QStringLiteral("12345")));
  EXPECT_TRUE(textos().isEmpty()) << textos().join(u'|').toStdString();
  EXPECT_DOUBLE_EQ(c->PesoMinimoNovaPesagem, 49.2);  // 80 % of 61.5
  EXPECT_TRUE(c->Pesando);
  EXPECT_TRUE(c->chamadas.isEmpty()) << "no label check at the boning line";
  // Product 900 is item 1 in order 100 and item 11 in order 210; 11 shows that the look-up keeps
  // to the boning order.
  EXPECT_EQ(c->Q_Produto->FieldByName(QStringLiteral("ID_ITEM_TABELA_PCP")).AsInteger(), 11);
  // utiliza_bloq_mot_desclas_quart 1: the motives registered for the product.
  EXPECT_TRUE(c->Q_MotivoDesclassificacaoProduto->Active());
  EXPECT_EQ(c->Q_MotivoDesclassificacaoProduto->RecordCount(), 2);
}

// Runs four codes through the three screens. They differ in the message, in whether weighing is
// switched off and in which fields are emptied, so each screen has its own expectations.
TEST_F(PesagemDetalheProduto, ProdutoDesconhecidoPorTela) {
  struct Caso {
    const char* codigo;
    const char* porque;
  } casos[] = {{"777", "not in the order"},
               {"99999", "no such product"},
               {"ABC", "not a number"},
               {"12348", "moves no stock box: G and C only"}};
  for (const Caso& c : casos) {
    const QString codigo = QString::fromLatin1(c.codigo);
    // 12348 is in both orders, so the quartering screen accepts it; the other two refuse it for
    // how it moves stock.
    const bool soGC = codigo == QLatin1String("12348");
    {
      auto* q = abre<TQ>(F_QuarteioDetalhe);
      // Turned on first, because the check is whether a refusal switches it off.
      q->Pesando = true;
      const bool saiu = digita(q, codigo);
      if (soGC) {
        EXPECT_TRUE(textos().isEmpty()) << c.porque;
      } else {
        EXPECT_FALSE(saiu) << c.porque;
        ASSERT_EQ(mostradas_.size(), 1u) << c.porque;
        EXPECT_EQ(mostradas_[0].text, kForaDaOrdem) << c.porque;
        EXPECT_EQ(mostradas_[0].fontSize, 24) << c.porque;
        EXPECT_FALSE(mostradas_[0].sounds.isEmpty()) << c.porque;
        EXPECT_TRUE(q->erro) << c.porque;
        EXPECT_TRUE(q->Pesando) << "Q leaves packets flowing: " << c.porque;
        EXPECT_EQ(q->edtProduto->text(), codigo) << c.porque;
        EXPECT_TRUE(q->txtProduto->text().isEmpty()) << c.porque;
        EXPECT_TRUE(q->lblMensagem->text().isEmpty()) << c.porque;
      }
      fecha();
      // The weighing form goes as well as the detail screen, so the next round starts from a new
      // one.
      delete F_Quarteio;
    }
    for (int tela = 0; tela < 2; ++tela) {
      // The two screen types have no conversion to each other, so one branch is cast to the common
      // base and the other follows.
      TF_PesagemDetalhe* t = tela == 0 ? static_cast<TF_PesagemDetalhe*>(abre<TG>(F_PesagemGancheiraDetalhe))
                                       : abre<TC>(F_PesagemGancheiraDetalheCorteMenor);
      t->Pesando = true;
      EXPECT_FALSE(digita(t, codigo)) << c.porque << tela;
      ASSERT_EQ(mostradas_.size(), 1u) << c.porque << tela;
      EXPECT_EQ(mostradas_[0].text, kNaoEncontrado) << c.porque << tela;
      EXPECT_EQ(mostradas_[0].fontSize, 24) << c.porque << tela;
      EXPECT_TRUE(t->erro) << c.porque << tela;
      EXPECT_FALSE(t->Pesando) << c.porque << tela;
      // G clears the product text as well.
      EXPECT_EQ(t->edtProduto->text().isEmpty(), tela == 0) << c.porque << tela;
      fecha();
      delete F_PesagemGancheira;
    }
  }
}

// A product refused after one that was found: its description goes with it
// on every screen, so no description stands beside a code it is not of.
TEST_F(PesagemDetalheProduto, ProdutoRecusadoDepoisDeUmAceitoLevaADescricao) {
  // Round 0 is the quartering screen, 1 the rack screen and 2 the boning screen.
  for (int tela = 0; tela < 3; ++tela) {
    SCOPED_TRACE(tela);
    TF_PesagemDetalhe* t = tela == 0   ? static_cast<TF_PesagemDetalhe*>(abre<TQ>(F_QuarteioDetalhe))
                           : tela == 1 ? static_cast<TF_PesagemDetalhe*>(abre<TG>(F_PesagemGancheiraDetalhe))
                                       : abre<TC>(F_PesagemGancheiraDetalheCorteMenor);
    EXPECT_TRUE(digita(t, QStringLiteral("12345")));
    EXPECT_EQ(t->txtProduto->text(), QStringLiteral("TRASEIRO CCO"));
    // The first entry left a description behind, so an empty field below proves that the refusal
    // cleared it.
    EXPECT_FALSE(digita(t, QStringLiteral("99999")));
    ASSERT_EQ(mostradas_.size(), 1u);
    EXPECT_EQ(mostradas_[0].text, tela == 0 ? kForaDaOrdem : kNaoEncontrado);
    EXPECT_TRUE(t->txtProduto->text().isEmpty()) << t->txtProduto->text().toStdString();
    fecha();
    // Each round opens only one of the two forms but deletes both. That relies on the unused
    // pointer being null, for which delete does nothing, and on a deleted form's pointer being
    // reset before the next round.
    delete F_Quarteio;
    delete F_PesagemGancheira;
  }
}

// The product is in both orders but has no weights. Unlike an unknown code it lets the cursor
// leave the field, yet it raises the error flag and leaves no description.
TEST_F(PesagemDetalheProduto, ProdutoSemPesoBruto) {
  for (int tela = 0; tela < 3; ++tela) {
    TF_PesagemDetalhe* t = tela == 0   ? static_cast<TF_PesagemDetalhe*>(abre<TQ>(F_QuarteioDetalhe))
                           : tela == 1 ? static_cast<TF_PesagemDetalhe*>(abre<TG>(F_PesagemGancheiraDetalhe))
                                       : abre<TC>(F_PesagemGancheiraDetalheCorteMenor);
    t->Pesando = true;
    EXPECT_TRUE(digita(t, QStringLiteral("12346"))) << tela;
    ASSERT_EQ(mostradas_.size(), 1u) << tela;
    EXPECT_EQ(mostradas_[0].text, kSemPesoBruto) << tela;
    // The one size that differs here: the messages for an unknown product use 24.
    EXPECT_EQ(mostradas_[0].fontSize, 22) << tela;
    EXPECT_FALSE(mostradas_[0].sounds.isEmpty()) << tela;
    EXPECT_TRUE(t->erro) << tela;
    EXPECT_EQ(t->Pesando, tela == 0) << "only Q leaves Pesando as it was";
    EXPECT_TRUE(t->txtProduto->text().isEmpty()) << tela;
    fecha();
    delete F_Quarteio;
    delete F_PesagemGancheira;
  }
}

// The trolley and hook come from the product when it has its own and from the company otherwise.
// The trolley needs class CCO and the hook also needs utiliza_gancheira. With the product's own
// figures the field reads 1.5 + 0.9 + 3.1 = 5.5.
TEST_F(PesagemDetalheProduto, ComposicaoDaTara) {
  struct Caso {
    const char* nome;
    const char* produto;  // the product row's changes
    double tara, carretilha, gancheira;
  } casos[] = {
      {"CCO on a hook rack: the company's trolley and hook",
       "tipo_classificacao = 'CCO', utiliza_gancheira = 1", 4.7, 0.7, 2.5},
      {"CCO without hook rack", "tipo_classificacao = 'CCO', utiliza_gancheira = 0", 2.2, 0.7, 0},
      {"the product's own tares", "tara_carretilha = 0.9, tara_gancheira = 3.1", 5.5, 0.9, 3.1},
      {"not CCO: packaging only", "tipo_classificacao = 'CON', tara_carretilha = 0.9", 1.5, 0, 0},
  };
  for (const Caso& c : casos) {
    // A case names only the columns it changes, so the row goes back to its start each round. The
    // third case depends on this: it sets two tares and expects CCO with a hook rack.
    exec(
        QStringLiteral("UPDATE kovar_ven.produto SET tara_carretilha = NULL, tara_gancheira = NULL, "
                       "tipo_classificacao = 'CCO', utiliza_gancheira = 1 WHERE sequencial_produto = 900"));
    exec(QStringLiteral("UPDATE kovar_ven.produto SET %1 WHERE sequencial_produto = 900").arg(c.produto));
    auto* g = abre<TG>(F_PesagemGancheiraDetalhe);
    EXPECT_TRUE(digita(g, QStringLiteral("12345"))) << c.nome;
    EXPECT_DOUBLE_EQ(g->edtTara->Value(), c.tara) << c.nome;
    EXPECT_DOUBLE_EQ(g->p_pesoCarretilha, c.carretilha) << c.nome;
    EXPECT_DOUBLE_EQ(g->p_pesoGancheira, c.gancheira) << c.nome;
    // The same in the four cases, because valor_tara leaves out the trolley and the hook.
    EXPECT_DOUBLE_EQ(g->valor_tara, 1.5) << c.nome;
    EXPECT_TRUE(g->Pesando) << c.nome;
    fecha();
    delete F_PesagemGancheira;
  }
}

// A negative tare shows one warning and then aborts the handler, so the steps before the tare have
// taken effect and those after it have not.
TEST_F(PesagemDetalheProduto, TaraNegativaAvisaEAbortaEmSilencio) {
  auto* q = abre<TQ>(F_QuarteioDetalhe);
  // A marker text: a handler that ran to its end would have replaced it.
  q->lblMensagem->setText(QStringLiteral("antes"));
  EXPECT_FALSE(digita(q, QStringLiteral("12347")));
  EXPECT_TRUE(abortou_);
  // A single message, so the abort adds none of its own to the warning.
  ASSERT_EQ(mostradas_.size(), 1u);
  EXPECT_EQ(mostradas_[0].kind, QStringLiteral("MessageDlg"));
  EXPECT_EQ(mostradas_[0].text, weighing::kTaraNegativa);
  EXPECT_TRUE(mostradas_[0].text.startsWith(
      QStringLiteral("ATENÇÃO! Valor da tara do produto não pode ser menor que zero! ")));
  // -3 for the individual packaging, 0 for the collective one and no box, as the product has none
  // assigned.
  EXPECT_DOUBLE_EQ(q->valor_tara, -3);
  EXPECT_FALSE(q->Pesando);
  EXPECT_EQ(q->lblMensagem->text(), QStringLiteral("antes")) << "the rest of the handler did not run";
  EXPECT_EQ(q->edtProduto->text(), QStringLiteral("12347"));
  // The threshold is set before the tare is computed (gross 47).
  EXPECT_DOUBLE_EQ(q->PesoMinimoNovaPesagem, 23.5);
  // The motives are loaded after the tare, so their query was not reached.
  EXPECT_FALSE(q->Q_ParametroQuarteioProdutoMotivo->Active());
}

// The label is checked before the product is looked up: a refusal empties the field, stops the
// weighing and leaves the product query closed.
TEST_F(PesagemDetalheProduto, EtiquetaRecusadaLimpaOProduto) {
  auto* g = abre<TG>(F_PesagemGancheiraDetalhe);
  g->recusaEtiqueta = true;
  // Turned on beforehand so that the refusal can be seen to switch it off.
  g->Pesando = true;
  EXPECT_FALSE(digita(g, QStringLiteral("12345")));
  EXPECT_TRUE(textos().isEmpty());
  EXPECT_TRUE(g->edtProduto->text().isEmpty());
  EXPECT_FALSE(g->Pesando);
  EXPECT_FALSE(g->Q_Produto->Active());

  // G without a label read: nothing happens at all.
  g->recusaEtiqueta = false;
  g->chamadas.clear();
  // A closed label query means that no label has been read. The exit then lets the cursor go,
  // without a label check, a look-up or a message.
  g->Q_DadosEtiqueta->Close();
  EXPECT_TRUE(digita(g, QStringLiteral("12345")));
  EXPECT_TRUE(g->chamadas.isEmpty());
  EXPECT_FALSE(g->Q_Produto->Active());
}

// The second letter of a scanned "P" code decides where it goes: "PX" fills the product field and
// "PA" the label field.
TEST_F(PesagemDetalheProduto, CodigoLidoPeloLeitor) {
  auto* q = abre<TQ>(F_QuarteioDetalhe);
  // A product code: its ten digits; the exit handler runs as the focus moves on.
  q->edtProduto->setFocus();
  QApplication::processEvents();
  // Called directly so that the product field has been entered before the packet arrives, which
  // the exit needs to see a change.
  q->edtProdutoEnter();
  {
    ui::seam::Scope scope;
    // The line end is part of the packet and must be dropped, and the leading zeros go too:
    // 0000012345 becomes 12345.
    q->ComDataPacketLeitorPacket(QStringLiteral("PX0000012345\r\n"));
    EXPECT_TRUE(scope.shown().empty());
  }
  EXPECT_EQ(q->edtProduto->text(), QStringLiteral("12345"));
  EXPECT_EQ(q->txtProduto->text(), QStringLiteral("TRASEIRO CCO"));
  EXPECT_TRUE(
      q->chamadas.contains(QStringLiteral("ValidaEtiquetaRastreabilidade(edtProduto,R000000000000111)")));

  // "PA": a loose-piece carcass label, to the label field's exit at once.
  q->chamadas.clear();
  // Set directly and handed to the routine, which skips the packet reading already covered above.
  q->CodBarra = QStringLiteral("PA0000012345");
  q->TrataCodigoLido();
  EXPECT_EQ(q->edtManualID->text(), QStringLiteral("PA0000012345"));
  EXPECT_EQ(q->chamadas, QStringList{"edtManualIDExit(PA0000012345)"});
  // The carcass label must not disturb the product entered before it.
  EXPECT_EQ(q->edtProduto->text(), QStringLiteral("12345"));

  // C reads no codes.
  fecha();
  auto* c = abre<TC>(F_PesagemGancheiraDetalheCorteMenor);
  // The same code that filled the product field on the quartering screen leaves it empty here.
  c->CodBarra = QStringLiteral("PX0000012345");
  c->TrataCodigoLido();
  EXPECT_TRUE(c->edtProduto->text().isEmpty());
}

// The search dialog's rows for the screen's label and order.
QStringList codigosDaPesquisa(TF_PesagemDetalhe* t) {
  QStringList codigos;
  // The timer is queued first because the click below blocks until the dialog closes. For the same
  // reason the callback may hold a reference to the local list: it has run before the function
  // returns.
  QTimer::singleShot(0, F_PesquisaGlobal5, [&codigos] {
    db::Query* q = F_PesquisaGlobal5->Query();
    for (q->First(); !q->Eof(); q->Next()) codigos << q->Fields(0).AsString();
    // Cancelled, so that reading the rows leaves the screen's product untouched.
    F_PesquisaGlobal5->setModalResult(ui::mrCancel);
  });
  t->btnProdutoClick(t->btnProduto);
  return codigos;
}

// The full labels differ only in their last character, which gives the piece type and so the
// products offered. The last label is two characters shorter, has no piece type and gets the five
// products of the order; 777 is in no list because it is not an item.
TEST_F(PesagemDetalheProduto, PesquisaPorTipoDePeca) {
  auto* q = abre<TQ>(F_QuarteioDetalhe);
  struct Caso {
    const char* etiqueta;
    QStringList codigos;
  } casos[] = {
      {"R000000000000111", {"12345", "12346", "12347", "12348"}},  // hindquarter: 1, 4, 6
      {"R000000000000113", {"12349"}},                             // forequarter: 3, 6
      {"R000000000000117", {}},                                    // no list: nothing offered
      {"R00000000000011X", {}},
      {"R0000000000001", {"12345", "12346", "12347", "12348", "12349"}},  // no piece type yet
  };
  for (const Caso& c : casos) {
    // Only the text is set: the search reads the piece type from the field, so the label's exit
    // need not run.
    q->edtManualID->setText(QString::fromLatin1(c.etiqueta));
    QStringList codigos = codigosDaPesquisa(q);
    // Sorted, since the order of the dialog's rows is not what is checked.
    codigos.sort();
    EXPECT_EQ(codigos, c.codigos) << c.etiqueta;
  }
  EXPECT_TRUE(q->edtProduto->text().isEmpty()) << "cancelled: nothing chosen";

  // The carcass's product groups narrow it further.
  exec(QStringLiteral(
      "INSERT INTO kovar_pcp.grupo (id_grupo, id_familia) VALUES (8, 1) ON CONFLICT DO NOTHING"));
  exec(QStringLiteral(
      "INSERT INTO kovar_pcp.grupo_materia_prima (id_grupo, sequencial_produto) VALUES (8, 903) "
      "ON CONFLICT DO NOTHING"));
  q->Q_DadosEtiqueta->Close();
  // A constant row ties the label to carcass product 903, for which group 8 has just been
  // registered.
  q->Q_DadosEtiqueta->setSQL(
      QStringLiteral("SELECT 1 TIPO, 1 ID_ESPECIE, 903 SEQUENCIAL_PRODUTO_CARCACA FROM DUAL"));
  q->Q_DadosEtiqueta->Open();
  // The short label applies no piece-type filter, so the group alone narrows the list: only 12349
  // is in group 8.
  q->edtManualID->setText(QStringLiteral("R0000000000001"));
  EXPECT_EQ(codigosDaPesquisa(q), QStringList{"12349"});

  // G needs a label first.
  fecha();
  delete F_Quarteio;
  auto* g = abre<TG>(F_PesagemGancheiraDetalhe);
  g->Q_DadosEtiqueta->Close();
  ui::seam::Scope scope;
  // No timer is queued to close a dialog, because the missing label must stop the search before
  // one opens.
  g->btnProdutoClick(g->btnProduto);
  ASSERT_EQ(scope.shown().size(), 1u);
  EXPECT_EQ(scope.shown()[0].text, QStringLiteral("É Necessário Informar a Etiqueta!"));
  EXPECT_EQ(scope.shown()[0].fontSize, 24);
  EXPECT_TRUE(g->erro);
  EXPECT_FALSE(g->Pesando);
}

// The key is sent to the field itself, so the test covers the path from the keyboard to the search
// and not only the button's handler.
TEST_F(PesagemDetalheProduto, F3NoCampoDoProdutoAbreAPesquisa) {
  auto* q = abre<TQ>(F_QuarteioDetalhe);
  q->edtProduto->setFocus();
  QApplication::processEvents();
  bool aberta = false;
  QTimer::singleShot(0, F_PesquisaGlobal5, [&aberta] {
    // The timer could fire in another event loop, so the callback asks whether the dialog is
    // really running modally.
    aberta = F_PesquisaGlobal5->inModalLoop();
    F_PesquisaGlobal5->setModalResult(ui::mrCancel);
  });
  QTest::keyClick(q->edtProduto, Qt::Key_F3);
  EXPECT_TRUE(aberta);
}

// A product picked in the dialog goes through the same entry as a typed one, down to the full tare
// of 4.7.
TEST_F(PesagemDetalheProduto, PesquisaEscolheOProduto) {
  auto* c = abre<TC>(F_PesagemGancheiraDetalheCorteMenor);
  QTimer::singleShot(0, F_PesquisaGlobal5, [] {
    db::Query* q = F_PesquisaGlobal5->Query();
    // Order 210 has four items; 12348 is left out because of its forma_movimentacao, which leaves
    // three.
    EXPECT_EQ(q->RecordCount(), 3) << "the order's items that move stock";
    EXPECT_TRUE(q->Locate(QStringLiteral("Código"), rtl::Variant(12345)));
    // Pressing the button, instead of setting the result, also runs what the dialog does on OK.
    F_PesquisaGlobal5->B_OK->click();
  });
  ui::seam::Scope scope;
  c->btnProdutoClick(c->btnProduto);
  EXPECT_EQ(c->edtProduto->text(), QStringLiteral("12345"));
  EXPECT_EQ(c->txtProduto->text(), QStringLiteral("TRASEIRO CCO"));
  EXPECT_DOUBLE_EQ(c->edtTara->Value(), 4.7);
}

// Small look-ups that answer 0 when there is nothing to return.
TEST_F(PesagemDetalheProduto, BuscasPequenas) {
  auto* q = abre<TQ>(F_QuarteioDetalhe);
  EXPECT_EQ(q->BuscaSequencialProduto(QStringLiteral("12345")), 900);
  EXPECT_EQ(q->BuscaSequencialProduto(QStringLiteral("424242")), 0);
  // The whole text is taken as the code, quotes included, so it matches no product and gives 0
  // like an unknown one.
  EXPECT_EQ(q->BuscaSequencialProduto(QStringLiteral("12345' OR '1'='1")), 0);
  EXPECT_EQ(q->IdiomaLayout(1), 3);
  EXPECT_EQ(q->IdiomaLayout(2), 0);  // null
  // A layout that does not exist gives the same 0 as one whose language is null, so callers cannot
  // tell the two apart.
  EXPECT_EQ(q->IdiomaLayout(99), 0);
  // The result is a ready comma-separated list, here for piece type 2.
  EXPECT_EQ(q->TiposPecaPermitidos(2), QStringLiteral("2, 4, 6"));
}

}  // namespace
