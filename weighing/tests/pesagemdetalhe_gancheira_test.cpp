// Hook racks on the hook-rack and boning-line screens against the database:
// F6 starting a rack or continuing the last one still on the scale, the
// boning line's rack mode, the rack weight carried from piece to piece and
// the rack label printed at a printer sink.
#include <gtest/gtest.h>

#include <QTest>
#include <memory>

#include "db/database.h"
#include "frame/u_kovar.h"
#include "peripherals/u_geraetiquetatesteira.h"
#include "pesagemdetalhe_tela.h"
#include "printersink.h"
#include "weighing/u_armacaopesagem.h"
#include "weighing/u_entradapesagem.h"

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace {

using TC = TF_PesagemGancheiraDetalheCorteMenor;
using TG = TF_PesagemGancheiraDetalhe;

class PesagemDetalheGancheira : public PesagemDetalheTela {
 protected:
  static void SetUpTestSuite() {
    FrameDbSuite::SetUpTestSuite();
    SemeiaTelas();
    // Rack 500 of today on the Tendal line at this station: two pieces,
    // 10.2 kg net. The rack label reads the rack by its id.
    tdb().exec(QStringLiteral(R"SQL(
INSERT INTO kovar_ven.produto (sequencial_produto, codigo_produto, descricao) VALUES (900, 12345, 'QUARTO TRASEIRO');
INSERT INTO kovar_pcp.pallet (id_pallet, data_abertura, usuario_abertura, situacao, tipo, nome_terminal)
VALUES (500, LOCALTIMESTAMP(0), 'OPER1', 'C', 'M', 'ESTACAO01');
INSERT INTO kovar_pcp.lote_entrada (id_lote_entrada, numero_caixa, sequencial_produto, peso, quantidade, id_pallet)
VALUES (9001, '0000001', 900, 6.2, 1, 500), (9002, '0000002', 900, 4.0, 1, 500);
INSERT INTO kovar_pcp.quarteio (id_quarteio, codigo_almoxarifado, sequencial_produto, data_movimentacao, peso, tara,
                                id_linha_producao, origem, id_pallet, nome_terminal, id_lote_entrada)
VALUES (1, 1, 900, LOCALTIMESTAMP(0), 6.2, 2.5, 10, 'G', 500, 'ESTACAO01', 9001),
       (2, 1, 900, LOCALTIMESTAMP(0), 4.0, 0, 10, 'G', 500, 'ESTACAO01', 9002);
)SQL"));
    tdb().exec(pesagemteste::kSqlEtiquetaPallet);
  }

  void TearDown() override {
    // A label job still running finishes before the screen and the
    // connection go.
    EXPECT_TRUE(QTest::qWaitFor([] { return TFixCriticalSection::Instancia().Livre(); }));
    PesagemDetalheTela::TearDown();
    exec(QStringLiteral("UPDATE kovar_pcp.parametros SET layout_gancheira = 2"));
    exec(QStringLiteral("UPDATE kovar_ven.layout_exp SET ativo = 1 WHERE id_layout_exp = 2"));
  }

  static void tecla(QWidget* tela, int key) {
    QWidget* alvo = tela->focusWidget() ? tela->focusWidget() : tela;
    QTest::keyClick(alvo, Qt::Key(key));
  }

  static double proximoPallet() { return ProximoSequencial(QStringLiteral("KOVAR_PCP.SQ_PALLET")) + 1; }

  // G with rack 500 in its list and the piece weight shown.
  TG* abreGComPeso(double peca, double minimo = 5) {
    TG* g = abre<TG>(F_PesagemGancheiraDetalhe);
    EXPECT_EQ(g->Q_Pallet->RecordCount(), 1);
    g->PesoMinimoNovaPesagem = minimo;
    g->edtTara->setValue(2.5);
    g->MostraPesos(peca + 2.5, 2.5, peca);
    return g;
  }

  // F6 with the answer to its question, if one comes; what it showed.
  std::vector<ui::seam::Shown> f6(QWidget* t, int resposta = ui::mrYes) {
    ui::seam::Scope scope;
    ui::seam::answerNext(resposta);
    tecla(t, Qt::Key_F6);
    return scope.shown();
  }
};

TEST_F(PesagemDetalheGancheira, F6ComBalancaVaziaIniciaPalletNovo) {
  TG* g = abreGComPeso(0);
  g->valor_tara = 3.1;  // the tare of the last confirmation
  g->edtProduto->setText(QStringLiteral("12345"));
  g->pesoGancheiraOLD = 55;
  g->Estorno = true;
  const double novo = proximoPallet();
  EXPECT_TRUE(f6(g).empty()) << "no question with an empty scale";
  EXPECT_EQ(g->id_pallet, novo);
  EXPECT_EQ(g->lblPallet->text(), QString::number(novo, 'f', 0));
  EXPECT_EQ(g->lblContador->text(), QStringLiteral("0"));
  EXPECT_TRUE(g->IniciandoNovoPallet);
  EXPECT_TRUE(g->pesandoNovoPallet);
  EXPECT_FALSE(g->Estorno);
  EXPECT_EQ(g->pesoGancheiraOLD, 0);
  EXPECT_DOUBLE_EQ(g->edtTara->Value(), 3.1) << "the last tare carries over";
  // Address, product and tare open again for the new rack.
  EXPECT_TRUE(g->edtProduto->text().isEmpty());
  EXPECT_FALSE(g->edtProduto->isReadOnly());
  EXPECT_TRUE(g->edtTara->isEnabled());
  EXPECT_TRUE(g->cbxEnderecamento->isEnabled());
  EXPECT_EQ(g->focusWidget(), g->edtManualID);

  // The weighing closed: the panel shows no weight, still a new rack.
  tecla(g, Qt::Key_F1);
  ASSERT_TRUE(g->txtPesoLiquido->text().isEmpty());
  EXPECT_TRUE(f6(g).empty());
  EXPECT_EQ(g->id_pallet, novo + 1);
}

struct CasoUltimo {
  double peca;  // the piece weight shown; rack 500 holds 10.2 kg net
  double minimo;
  bool pergunta;
};

class UltimoPalletNaBalanca : public PesagemDetalheGancheira,
                              public ::testing::WithParamInterface<CasoUltimo> {};

TEST_P(UltimoPalletNaBalanca, PerguntaSoComOPesoDoUltimoPallet) {
  const CasoUltimo c = GetParam();
  TG* g = abreGComPeso(c.peca, c.minimo);
  const double novo = proximoPallet();
  // No: nothing changes.
  const auto nao = f6(g, ui::mrNo);
  if (c.pergunta) {
    ASSERT_EQ(nao.size(), 1u);
    EXPECT_EQ(nao[0].kind, QStringLiteral("MessageDlg"));
    EXPECT_EQ(nao[0].text,
              QStringLiteral("Possui Peso na Balança, Deseja Continuar com o Último Pallet Pesado?"));
    EXPECT_EQ(nao[0].buttons, (QStringList{QStringLiteral("&Sim"), QStringLiteral("&Não")}));
    EXPECT_EQ(g->id_pallet, 0) << "no rack started";
    EXPECT_TRUE(g->lblPallet->text().isEmpty());
    EXPECT_FALSE(g->IniciandoNovoPallet);
    // Yes: rack 500 goes on, its row written, its pieces counted, the
    // present reading its base.
    const auto sim = f6(g, ui::mrYes);
    ASSERT_EQ(sim.size(), 1u);
    EXPECT_EQ(g->id_pallet, 500);
    EXPECT_EQ(g->lblPallet->text(), QStringLiteral("500"));
    EXPECT_EQ(g->lblContador->text(), QStringLiteral("2"));
    EXPECT_FALSE(g->IniciandoNovoPallet);
    EXPECT_FALSE(g->pesandoNovoPallet);
    EXPECT_DOUBLE_EQ(g->pesoGancheiraOLD, 2.5 + c.peca);
  } else {
    EXPECT_TRUE(nao.empty());
    EXPECT_EQ(g->id_pallet, novo);
    EXPECT_TRUE(g->IniciandoNovoPallet);
    EXPECT_EQ(g->pesoGancheiraOLD, 0);
  }
}

INSTANTIATE_TEST_SUITE_P(Casos, UltimoPalletNaBalanca,
                         ::testing::Values(CasoUltimo{10.3, 5, true},     // exactly 0.1 kg above
                                           CasoUltimo{10.1, 5, true},     // exactly 0.1 kg below
                                           CasoUltimo{10.301, 5, false},  // a gram beyond
                                           CasoUltimo{10.3, 10.3, false}  // not above the threshold
                                           ));

TEST_F(PesagemDetalheGancheira, PesoDaGancheiraPassaDePecaEmPeca) {
  TG* g = abreGComPeso(0);
  f6(g);
  g->valor_tara = 2.5;
  // The first piece of a rack started with an empty scale weighs the reading
  // minus the tare; the rack then weighs that piece plus the tare.
  g->MostraPesos(42.5, 2.5, weighing::PesoDaPeca(TelaPesagem::Gancheira, 42.5, 2.5, g->pesoGancheiraOLD));
  EXPECT_EQ(g->txtPesoLiquido->text(), QStringLiteral("40.000"));
  g->U.PesoLido = 40;
  g->AtualizaPesoGancheira();
  EXPECT_DOUBLE_EQ(g->pesoGancheiraOLD, 42.5);
  // The next piece weighs its rise.
  EXPECT_DOUBLE_EQ(weighing::PesoDaPeca(TelaPesagem::Gancheira, 72.5, 2.5, g->pesoGancheiraOLD), 30);
  g->U.PesoLido = 30;
  g->AtualizaPesoGancheira();
  EXPECT_DOUBLE_EQ(g->pesoGancheiraOLD, 72.5);
}

TEST_F(PesagemDetalheGancheira, ModoGancheiraDosCortesMenores) {
  TC* c = abre<TC>(F_PesagemGancheiraDetalheCorteMenor);
  // Ticked at design: rack mode, F6 and F9 usable.
  EXPECT_TRUE(c->chkGancheira->isChecked());
  EXPECT_TRUE(c->btnGancheira->isEnabled());
  EXPECT_TRUE(c->btnEtiquetaPallet->isEnabled());
  EXPECT_TRUE(c->IniciandoNovoPallet);
  EXPECT_TRUE(c->pesandoNovoPallet);
  c->pesoGancheiraOLD = 30;  // the base stays until the reading settles it

  // Each switch of the mode starts a rack.
  for (const bool ticado : {false, true, false}) {
    const double novo = proximoPallet();
    c->erro = true;
    c->IniciandoNovoPallet = false;
    c->chkGancheira->click();
    ASSERT_EQ(c->chkGancheira->isChecked(), ticado);
    EXPECT_EQ(c->btnGancheira->isEnabled(), ticado);
    EXPECT_EQ(c->btnEtiquetaPallet->isEnabled(), ticado);
    EXPECT_EQ(c->id_pallet, novo);
    EXPECT_TRUE(c->IniciandoNovoPallet);
    EXPECT_TRUE(c->pesandoNovoPallet);
    EXPECT_FALSE(c->erro);
    EXPECT_EQ(c->pesoGancheiraOLD, 30);
    EXPECT_FALSE(c->edtProduto->isReadOnly());
    EXPECT_FALSE(c->edtOrdemProducao->isReadOnly());
  }
  // Rack mode off: F6 starts nothing; every recorded piece gets a rack of
  // its own, and the rack weight is not carried.
  const double atual = c->id_pallet;
  EXPECT_TRUE(f6(c).empty());
  EXPECT_EQ(c->id_pallet, atual);
  // Rack mode on: F6 starts a rack, with no question whatever the scale shows.
  c->chkGancheira->click();
  const double novo = proximoPallet();
  c->MostraPesos(12.5, 2.5, 10.2);
  EXPECT_TRUE(f6(c).empty());
  EXPECT_EQ(c->id_pallet, novo);
}

TEST_F(PesagemDetalheGancheira, F1DosCortesMenoresIniciaPallet) {
  TC* c = abre<TC>(F_PesagemGancheiraDetalheCorteMenor);
  tecla(c, Qt::Key_F1);  // close
  c->chkGancheira->setChecked(false);
  c->chkGancheiraClick(c->chkGancheira);
  const double novo = proximoPallet();
  tecla(c, Qt::Key_F1);  // open: one rack, without rack mode
  EXPECT_EQ(c->id_pallet, novo);
  EXPECT_TRUE(c->IniciandoNovoPallet);
  EXPECT_FALSE(c->btnGancheira->isEnabled());
}

class EtiquetaPallet : public PesagemDetalheGancheira {
 protected:
  void SetUp() override {
    PesagemDetalheGancheira::SetUp();
    mapa_.set(QStringLiteral("ZEBRA=%1\n").arg(sink_.url()));
  }
  printersink::PrinterSink sink_;
};

TEST_F(EtiquetaPallet, ImprimeOPalletPeloLayoutDaGancheira) {
  for (const bool corteMenor : {false, true}) {
    sink_.clear();
    TF_PesagemDetalhe* t =
        corteMenor ? static_cast<TF_PesagemDetalhe*>(abre<TC>(F_PesagemGancheiraDetalheCorteMenor))
                   : abre<TG>(F_PesagemGancheiraDetalhe);
    t->PortaImpressora()->setEditText(QStringLiteral("ZEBRA"));
    ui::seam::Scope scope;
    t->ImprimeEtiquetaPallet(500);
    EXPECT_TRUE(QTest::qWaitFor([] { return TFixCriticalSection::Instancia().Livre(); }));
    for (const auto& m : scope.shown()) ADD_FAILURE() << m.text.toStdString();
    ASSERT_TRUE(QTest::qWaitFor([&] { return sink_.jobCount() == 1; }));
    EXPECT_EQ(sink_.jobs()[0], QByteArray("^XA^FDP500 OPER1^FS^XZ\r\n"));
    fechaTelas();
  }
}

TEST_F(EtiquetaPallet, SemLayoutOuLayoutInativoNaoImprime) {
  struct Caso {
    const char* sql;
    const char* texto;
  };
  for (const Caso& c : {Caso{"UPDATE kovar_pcp.parametros SET layout_gancheira = NULL",
                             "É necessário configurar o Layout de Etiqueta da Gancheira!!!"},
                        Caso{"UPDATE kovar_ven.layout_exp SET ativo = 0 WHERE id_layout_exp = 2",
                             " O Layout (2) encontra-se inativo! Por favor, verifique! "}}) {
    TG* g = abre<TG>(F_PesagemGancheiraDetalhe);
    g->PortaImpressora()->setEditText(QStringLiteral("ZEBRA"));
    // Found at the print: the parameters are read afresh for each label.
    exec(QString::fromUtf8(c.sql));
    ui::seam::Scope scope;
    g->ImprimeEtiquetaPallet(500);
    const auto shown = scope.shown();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].kind, QStringLiteral("TF_Mensagem"));
    EXPECT_EQ(shown[0].text, QString::fromUtf8(c.texto));
    EXPECT_EQ(shown[0].fontSize, 15);
    EXPECT_EQ(shown[0].buttons, QStringList{QStringLiteral("&Ok <F5>")});
    EXPECT_TRUE(TFixCriticalSection::Instancia().Livre()) << "nothing printed";
    fechaTelas();
    exec(QStringLiteral("UPDATE kovar_pcp.parametros SET layout_gancheira = 2"));
    exec(QStringLiteral("UPDATE kovar_ven.layout_exp SET ativo = 1 WHERE id_layout_exp = 2"));
  }
  EXPECT_EQ(sink_.jobCount(), 0);
}

}  // namespace
