// The confirmation of a weighed piece on the three screens against the
// database: the refusals and their messages in order, what each leaves in
// the screen, the warehouse a carcass enters, the reversal mode, the closing
// steps, and the P.A. refusal that keeps the station armed without the
// scale confirming the same piece over and over.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTest>
#include <cstdint>
#include <cstdio>

#include "db/database.h"
#include "devices/datapacket.h"
#include "devices/serialport.h"
#include "pesagemdetalhe_tela.h"
#include "readersim.h"
#include "scalesim.h"
#include "testsupport/errors.h"
#include "weighing/u_entradapesagem.h"

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace {

// A screen whose record stage only notes what the confirmation handed it,
// and asks the P.A. rule as the record stage does before it writes.
template <class Base>
class Tela : public Base {
 public:
  using Base::Base;
  int gravacoes = 0;
  int confirmacoes = 0;
  double almoxarifadoGravado = -1;
  bool lancaNaGravacao = false;  // the record stage fails
  bool GravaPesagem() override {
    ++gravacoes;
    if (lancaNaGravacao) throw rtl::Exception(QStringLiteral("gravacao falhou"));
    almoxarifadoGravado = this->codigo_almox;
    if (this->U.IdRegistroAbate == 0) return true;
    return this->ValidaBaixaPA(this->U.TipoPeca, this->U.Banda, this->seq_produto, this->U.IdRegistroAbate);
  }
  void btnConfirmaClick(QObject* s) override {
    ++confirmacoes;
    Base::btnConfirmaClick(s);
  }
};

using TQ = Tela<TF_QuarteioDetalhe>;
using TG = Tela<TF_PesagemGancheiraDetalhe>;
using TC = Tela<TF_PesagemGancheiraDetalheCorteMenor>;

// Carcass 124, side 1: its hindquarter (Q) and its P.A. piece (the hook
// racks take P.A. pieces only); the P.A. piece of carcass 125, whose
// hindquarter was weighed; the hindquarter of 126, a third party's.
const QString kEtiquetaQ = QStringLiteral("R000000000012411");
const QString kEtiquetaG = QStringLiteral("R000000000012412");
const QString kEtiquetaPA = QStringLiteral("R000000000012512");
const QString kEtiquetaTerceiro = QStringLiteral("R000000000012611");

class PesagemDetalheConfirmacao : public PesagemDetalheTela {
 protected:
  static void SetUpTestSuite() {
    FrameDbSuite::SetUpTestSuite();
    SemeiaTelas();
    tdb().exec(pesagemteste::kSqlConfirmacao);
  }

  void SetUp() override {
    PesagemDetalheTela::SetUp();
    // The station's OK sound, so that it is told apart from the error beeps.
    QDir(pasta_.path()).mkpath(QStringLiteral("c/work"));
    QFile som(pasta_.filePath(QStringLiteral("c/work/ok.wav")));
    ASSERT_TRUE(som.open(QIODevice::WriteOnly));
    som.write("RIFF");
  }

  void TearDown() override {
    fechaTelas();
    exec(QStringLiteral("UPDATE kovar_pcp.historico_horas_tabela_pcp SET data_fim = NULL"));
    tdb().exec(QStringLiteral("UPDATE kovar_pcp.parametro_balanca SET tipo_leitor = 'L'"));
    FrameDbSuite::TearDown();
  }

  // The station's reader made a serial one, on the reader simulator.
  void leitorSerial() {
    const QString pty = leitor_.slavePath().isEmpty() ? leitor_.startPty() : leitor_.slavePath();
    ASSERT_FALSE(pty.isEmpty());
    mapa_.set(QStringLiteral("COM2=%1\n").arg(pty));
    tdb().exec(QStringLiteral(
        "UPDATE kovar_pcp.parametro_balanca\n"
        "   SET tipo_leitor = 'S', porta_leitor = 'COM2', string_inicio_leitor = chr(2),\n"
        "       string_fim_leitor = chr(13) || chr(10), bits_segundos_leitor = 9600, bits_dados_leitor = 8,\n"
        "       bits_parada_leitor = 1, paridade_leitor = 'ppNenhum', controle_fluxo_leitor = 'cfNenhum'"));
  }

  // The carcass label scanned at a serial-reader station.
  void escaneia(TF_PesagemDetalhe* t, const QString& etiqueta) {
    ASSERT_TRUE(t->ComPortLeitor->connected());
    QSignalSpy pacotes(t->ComDataPacketLeitor, &devices::DataPacket::packet);
    ui::seam::Scope scope;
    ASSERT_TRUE(leitor_.scan(etiqueta));
    ASSERT_TRUE(QTest::qWaitFor([&] { return pacotes.count() == 1; }));
    QApplication::processEvents();
    for (const auto& m : scope.shown()) ADD_FAILURE() << "label: " << m.text.toStdString();
    EXPECT_EQ(t->edtManualID->text(), etiqueta);
  }

  // The screen open with the carcass label read and the product typed, the
  // piece on the scale and the station armed.
  template <class T, class Global>
  T* armada(Global*& global, const QString& etiqueta, const QString& produto, double peso = 120,
            const QString& escaneada = QString()) {
    return arma(abre<T>(global), etiqueta, produto, peso, escaneada);
  }

  // Q with the hindquarter or G with the P.A. piece on its rack (0: none),
  // as armada.
  TF_PesagemDetalhe* armadaQouG(bool gancheira, double gancheiraId = 9, const QString& escaneada = QString()) {
    if (!gancheira) return armada<TQ>(F_QuarteioDetalhe, kEtiquetaQ, QStringLiteral("301"), 120, escaneada);
    auto* g = armada<TG>(F_PesagemGancheiraDetalhe, kEtiquetaG, QStringLiteral("303"), 120, escaneada);
    g->id_pallet = gancheiraId;
    return g;
  }

  // The label read (typed, or the one given scanned through the station's
  // serial reader), the product typed, the piece on the scale.
  template <class T>
  T* arma(T* t, const QString& etiqueta, const QString& produto, double peso = 120,
          const QString& escaneada = QString()) {
    if (!escaneada.isEmpty()) {
      escaneia(t, escaneada);
    } else if (t->edtManualID) {
      t->edtManualID->setText(etiqueta);
      ui::seam::Scope scope;
      t->edtManualIDExit(t->edtManualID);
      for (const auto& m : scope.shown()) ADD_FAILURE() << "label: " << m.text.toStdString();
    }
    if (!digita(t, produto)) ADD_FAILURE() << "product refused: " << textos().join(u'|').toStdString();
    for (const QString& m : textos()) ADD_FAILURE() << "product: " << m.toStdString();
    t->U.PesoLido = peso;
    t->Nova_Pesagem = true;
    t->btnConfirma->setEnabled(true);
    t->LedConfirma->setActive(true);
    return t;
  }

  // F5 (or the button) with what it shows kept.
  void confirma(TF_PesagemDetalhe* t) {
    ui::seam::Scope scope;
    t->ConfirmaPesagem();
    mostradas_ = scope.shown();
    sons_ = scope.sounds();
  }

  QStringList sons_;
  readersim::ReaderSimulator leitor_;
};

TEST_F(PesagemDetalheConfirmacao, CadaTelaConfirmaEUsaAArmacao) {
  {
    auto* q = armada<TQ>(F_QuarteioDetalhe, kEtiquetaQ, QStringLiteral("301"));
    confirma(q);
    EXPECT_TRUE(textos().isEmpty()) << textos().join(u'|').toStdString();
    EXPECT_EQ(q->gravacoes, 1);
    EXPECT_EQ(q->seq_produto, 3);
    EXPECT_EQ(q->id_item_tabela_pcp, 1);
    EXPECT_EQ(q->id_endereco_almox, 5);
    EXPECT_EQ(q->almoxarifadoGravado, 1);
    EXPECT_EQ(q->tipo_movimento_entrada, 51);
    EXPECT_EQ(q->tipo_movimento_saida, 52);
    EXPECT_FALSE(q->Nova_Pesagem);
    EXPECT_FALSE(q->btnConfirma->isEnabled());
    EXPECT_TRUE(q->edtManualID->text().isEmpty());
    fechaTelas();
  }
  {
    auto* g = armada<TG>(F_PesagemGancheiraDetalhe, kEtiquetaG, QStringLiteral("303"));
    g->id_pallet = 9;
    confirma(g);
    EXPECT_TRUE(textos().isEmpty()) << textos().join(u'|').toStdString();
    EXPECT_EQ(g->gravacoes, 1);
    EXPECT_EQ(g->id_layout, 2);
    EXPECT_FALSE(g->Nova_Pesagem);
    EXPECT_FALSE(g->btnConfirma->isEnabled());
    // The rack carries one product: its fields stay locked.
    EXPECT_FALSE(g->cbxEnderecamento->isEnabled());
    EXPECT_FALSE(g->edtTara->isEnabled());
    fechaTelas();
  }
  {
    auto* c = armada<TC>(F_PesagemGancheiraDetalheCorteMenor, QString(), QStringLiteral("601"));
    c->id_pallet = 9;
    c->pesandoNovoPallet = true;
    confirma(c);
    EXPECT_TRUE(textos().isEmpty()) << textos().join(u'|').toStdString();
    EXPECT_EQ(c->gravacoes, 1);
    EXPECT_EQ(c->seq_produto, 6);
    EXPECT_EQ(c->id_item_tabela_pcp, 11);
    EXPECT_FALSE(c->Nova_Pesagem);
    EXPECT_FALSE(c->pesandoNovoPallet);
  }
}

TEST_F(PesagemDetalheConfirmacao, QuarteioTaraNegativaSemEnderecoParaAntesDaEtiqueta) {
  auto* q = armada<TQ>(F_QuarteioDetalhe, kEtiquetaQ, QStringLiteral("301"));
  q->edtTara->setValue(-1);
  q->cbxEnderecamento->setKeyValue(rtl::Variant::null());
  q->U.EtiquetaLida = false;
  confirma(q);
  ASSERT_EQ(textos(), QStringList({QString::fromUtf8("Valor Tara (-1.00) não pode ser menor que zero!"),
                                   QString::fromUtf8("Atenção! Informe o Endereçamento")}));
  EXPECT_EQ(mostradas_[0].fontSize, 12);
  EXPECT_EQ(mostradas_[1].fontSize, 16);
  EXPECT_EQ(q->gravacoes, 0);
  // The label was not read again.
  EXPECT_FALSE(q->U.EtiquetaLida);
  // The piece's arming is used up: the OK sound after the messages.
  EXPECT_FALSE(q->Nova_Pesagem);
  ASSERT_FALSE(sons_.isEmpty());
  EXPECT_TRUE(sons_.last().contains(QStringLiteral("OK"), Qt::CaseInsensitive))
      << sons_.join(u'|').toStdString();
}

// A label typed over after its reading, its carcass no number, while the
// scale confirms: the refusals before the label's check come first, and the
// label's check is not reached (the piece's look-ups read nothing of it).
TEST_F(PesagemDetalheConfirmacao, EtiquetaDigitadaSemNumeroNaoPassaAFrenteDaTara) {
  auto* q = armada<TQ>(F_QuarteioDetalhe, kEtiquetaQ, QStringLiteral("301"));
  q->edtTara->setValue(-1);
  q->edtManualID->setText(QStringLiteral("R0000000000ABC11"));
  confirma(q);
  EXPECT_EQ(textos(), QStringList({QString::fromUtf8("Valor Tara (-1.00) não pode ser menor que zero!")}));
  EXPECT_EQ(q->gravacoes, 0);
}

TEST_F(PesagemDetalheConfirmacao, GancheiraSemGancheiraNaoGrava) {
  auto* g = armada<TG>(F_PesagemGancheiraDetalhe, kEtiquetaG, QStringLiteral("303"));
  g->id_pallet = 0;
  confirma(g);
  EXPECT_EQ(textos(), QStringList({QString::fromUtf8("É Necessário Iniciar uma Nova Gancheira!")}));
  EXPECT_EQ(mostradas_[0].fontSize, 18);
  EXPECT_EQ(g->gravacoes, 0);
  EXPECT_FALSE(g->Pesando);
  // The refused piece leaves the rack's fields open.
  EXPECT_TRUE(g->cbxEnderecamento->isEnabled());
}

TEST_F(PesagemDetalheConfirmacao, OrdemEncerradaDepoisDeArmar) {
  auto* q = armada<TQ>(F_QuarteioDetalhe, kEtiquetaQ, QStringLiteral("301"));
  exec(QStringLiteral(
      "UPDATE kovar_pcp.historico_horas_tabela_pcp SET data_fim = now() WHERE id_tabela_pcp = 100"));
  confirma(q);
  EXPECT_EQ(textos(),
            QStringList({QString::fromUtf8(
                "Não é possível Realizar a Pesagem, pois a Ordem de Produção 100, não esta Ativa!")}));
  EXPECT_EQ(q->gravacoes, 0);

  // C names the typed order; an empty one is no order and clears the product.
  fechaTelas();
  auto* c = armada<TC>(F_PesagemGancheiraDetalheCorteMenor, QString(), QStringLiteral("601"));
  c->id_pallet = 9;
  c->edtOrdemProducao->setText(QStringLiteral(" 100 "));
  confirma(c);
  ASSERT_FALSE(textos().isEmpty());
  EXPECT_EQ(
      textos()[0],
      QString::fromUtf8("Não é possível Realizar a Pesagem, pois a Ordem de Produção 100, não esta Ativa!"));
  EXPECT_EQ(c->gravacoes, 0);
  c->btnConfirma->setEnabled(true);
  c->edtOrdemProducao->clear();
  confirma(c);
  ASSERT_FALSE(textos().isEmpty());
  EXPECT_EQ(textos()[0], QString::fromUtf8("Não existe Ordem de Produção de Tendal ativa!"));
  // The product check that always runs then finds it cleared.
  EXPECT_TRUE(textos().contains(QString::fromUtf8("É necessário informar o Produto!")));
  EXPECT_TRUE(c->edtProduto->text().isEmpty());
}

// No order on the entry: Q and G clear the label field for the next label
// and keep the product, which the product check after it finds.
TEST_F(PesagemDetalheConfirmacao, SemOrdemLimpaAEtiquetaEGuardaOProduto) {
  for (const bool gancheira : {false, true}) {
    SCOPED_TRACE(gancheira ? "G" : "Q");
    TF_PesagemDetalhe* t = armadaQouG(gancheira);
    if (gancheira)
      F_PesagemGancheira->id_tabela_pcp = 0;
    else
      F_Quarteio->id_tabela_pcp = 0;
    const QString descricao = t->txtProduto->text();
    ASSERT_FALSE(descricao.isEmpty());
    confirma(t);
    EXPECT_EQ(textos(), QStringList{QString::fromUtf8("Não existe Ordem de Produção de Tendal ativa!")});
    EXPECT_EQ(t->edtProduto->text(), gancheira ? QStringLiteral("303") : QStringLiteral("301"));
    EXPECT_EQ(t->txtProduto->text(), descricao);
    EXPECT_TRUE(t->edtManualID->text().isEmpty());
    fechaTelas();
  }
}

// Another station closes the order while a refusal's message is up: the
// order's check after it reads the order again and says so.
TEST_F(PesagemDetalheConfirmacao, OrdemEncerradaEnquantoUmaRecusaEstavaNaTela) {
  const QString inativa =
      QString::fromUtf8("Não é possível Realizar a Pesagem, pois a Ordem de Produção 100, não esta Ativa!");
  struct Caso {
    const char* nome;
    bool gancheira;
    bool taraNegativa;
    const char* recusa;
  };
  const Caso casos[] = {
      {"Q, negative tare", false, true, "Valor Tara (-1.00) não pode ser menor que zero!"},
      {"G, no rack", true, false, "É Necessário Iniciar uma Nova Gancheira!"},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nome);
    TF_PesagemDetalhe* t = armadaQouG(c.gancheira, 0);
    if (c.taraNegativa) t->edtTara->setValue(-1);
    {
      ui::seam::Scope scope;
      ui::seam::answerForm(QStringLiteral("TF_Mensagem"), [](ui::Form&) {
        tdb().exec(QStringLiteral(
            "UPDATE kovar_pcp.historico_horas_tabela_pcp SET data_fim = now() WHERE id_tabela_pcp = 100"));
      });
      t->ConfirmaPesagem();
      mostradas_ = scope.shown();
    }
    EXPECT_EQ(textos(), QStringList({QString::fromUtf8(c.recusa), inativa}));
    EXPECT_FALSE(t->btnConfirma->isEnabled());
    fechaTelas();
    tdb().exec(QStringLiteral("UPDATE kovar_pcp.historico_horas_tabela_pcp SET data_fim = NULL"));
  }
}

// The carcass's sex corrected at the slaughter office after the label was
// read: the confirmation's product rule refuses the piece.
TEST_F(PesagemDetalheConfirmacao, ORegraDoProdutoRecusaNaConfirmacao) {
  auto* q = armada<TQ>(F_QuarteioDetalhe, kEtiquetaQ, QStringLiteral("301"));
  tdb().exec(QStringLiteral("UPDATE kovar_pec.registro_abate SET sexo = 'F' WHERE id_registro_abate = 124"));
  confirma(q);
  tdb().exec(QStringLiteral("UPDATE kovar_pec.registro_abate SET sexo = 'M' WHERE id_registro_abate = 124"));
  EXPECT_EQ(textos(), QStringList{QString::fromUtf8("O Sexo do produto informado não confere com o sexo da carcaça!")});
  EXPECT_EQ(q->gravacoes, 0);
  EXPECT_TRUE(q->txtProduto->text().isEmpty());
}

TEST_F(PesagemDetalheConfirmacao, PesoZerado) {
  auto* q = armada<TQ>(F_QuarteioDetalhe, kEtiquetaQ, QStringLiteral("301"), 0);
  confirma(q);
  ASSERT_EQ(textos(), QStringList({QString::fromUtf8("Peso Zerado(0)!") + QChar(13) +
                                   QString::fromUtf8("Peso Inválido!!")}));
  EXPECT_EQ(mostradas_[0].fontSize, 24);
  EXPECT_EQ(q->gravacoes, 0);
}

TEST_F(PesagemDetalheConfirmacao, CarcacaDeTerceiroEntraNoAlmoxarifadoDoDono) {
  auto* q = armada<TQ>(F_QuarteioDetalhe, kEtiquetaTerceiro, QStringLiteral("301"));
  confirma(q);
  EXPECT_TRUE(textos().isEmpty()) << textos().join(u'|').toStdString();
  EXPECT_EQ(q->gravacoes, 1);
  EXPECT_EQ(q->almoxarifadoGravado, 2);
  fechaTelas();
  // The plant's own cattle stay in the address's warehouse.
  auto* g = armada<TG>(F_PesagemGancheiraDetalhe, kEtiquetaG, QStringLiteral("303"));
  g->id_pallet = 9;
  confirma(g);
  EXPECT_EQ(g->gravacoes, 1);
  EXPECT_EQ(g->almoxarifadoGravado, 1);
}

TEST_F(PesagemDetalheConfirmacao, ModoEstornoNaoGrava) {
  auto* g = armada<TG>(F_PesagemGancheiraDetalhe, kEtiquetaG, QStringLiteral("303"));
  g->id_pallet = 9;
  g->Estorno = true;
  confirma(g);
  EXPECT_TRUE(textos().isEmpty()) << textos().join(u'|').toStdString();
  EXPECT_EQ(g->gravacoes, 0);
  EXPECT_TRUE(g->Nova_Pesagem);  // the arming survives the reversal mode
  EXPECT_TRUE(g->cbxEnderecamento->isEnabled());
}

TEST_F(PesagemDetalheConfirmacao, RecusaPANaoSeRepeteACadaLeituraEstavel) {
  auto* q = armada<TQ>(F_QuarteioDetalhe, kEtiquetaPA, QStringLiteral("303"), 20);
  balancaGenerica(q);
  q->edtTara->setValue(0);
  q->chkPesagemAuto->setChecked(true);
  q->btnConfirma->setEnabled(false);
  auto le = [&](double kg, bool estavel = true) {
    ui::seam::Scope scope;
    leBalanca(q, kg, estavel);
    return scope.shown().size();
  };
  const QString recusa = QString::fromUtf8(
      "Operação não permitida! Etiqueta de P.A. já baixada, foi produzido o quarto traseiro dessa carcaça.");
  {
    ui::seam::Scope scope;
    leBalanca(q, 20);
    ASSERT_EQ(scope.shown().size(), 1u);
    EXPECT_EQ(scope.shown()[0].text, recusa);
  }
  EXPECT_EQ(q->confirmacoes, 1);
  // Still armed with the same piece: the next stable readings confirm nothing.
  EXPECT_TRUE(q->btnConfirma->isEnabled());
  EXPECT_TRUE(q->Nova_Pesagem);
  EXPECT_EQ(le(20), 0u);
  EXPECT_EQ(le(20.5), 0u);
  EXPECT_EQ(q->confirmacoes, 1);
  EXPECT_TRUE(q->btnConfirma->isEnabled());
  // F5 still confirms, and is refused again.
  confirma(q);
  EXPECT_EQ(q->confirmacoes, 2);
  EXPECT_EQ(textos(), QStringList({recusa}));
  // The piece leaves the scale; the next one is confirmed by the scale again.
  EXPECT_EQ(le(0), 0u);
  EXPECT_EQ(le(20), 1u);
  EXPECT_EQ(q->confirmacoes, 3);
}

// The refusals of the parameters and the line at each screen that runs them
// (the parameters changed once the screen is open, as the set-up would warn
// of them): the message and its size, nothing recorded, and the scale no
// longer read.
TEST_F(PesagemDetalheConfirmacao, RecusasDosParametrosEDaLinha) {
  enum Qual { Q, G, C };
  struct Caso {
    const char* nome;
    Qual tela;
    const char* altera;
    const char* volta;
    const char* texto;
    int fonte;
  };
  const Caso casos[] = {
      {"factory code Q", Q, "UPDATE kovar_pcp.linha_producao SET codigo_fabrica = NULL",
       "UPDATE kovar_pcp.linha_producao SET codigo_fabrica = '01'",
       "É Necessário Configurar o Código de Fábrica no Cadastro de Linha de Produção!", 14},
      {"empty factory code G", G, "UPDATE kovar_pcp.linha_producao SET codigo_fabrica = ''",
       "UPDATE kovar_pcp.linha_producao SET codigo_fabrica = '01'",
       "É Necessário Configurar o Código de Fábrica no Cadastro de Linha de Produção!", 14},
      {"factory code C", C, "UPDATE kovar_pcp.linha_producao SET codigo_fabrica = NULL",
       "UPDATE kovar_pcp.linha_producao SET codigo_fabrica = '01'",
       "É Necessário Configurar o Código de Fábrica no Cadastro de Linha de Produção!", 14},
      {"entry movement Q", Q, "UPDATE kovar_pcp.parametros SET tipo_mov_quarteio_entrada = NULL",
       "UPDATE kovar_pcp.parametros SET tipo_mov_quarteio_entrada = 51",
       "Informe o Tipo de Movimento de Entrada do Quarteio no Cadastro de Parâmetros de Produção!!", 12},
      {"entry movement G", G, "UPDATE kovar_pcp.parametros SET tipo_mov_quarteio_entrada = NULL",
       "UPDATE kovar_pcp.parametros SET tipo_mov_quarteio_entrada = 51",
       "Informe o Tipo de Movimento de Entrada do Quarteio no Cadastro de Parâmetros de Produção!!", 12},
      {"exit movement C", C, "UPDATE kovar_pcp.parametros SET tipo_mov_quarteio_saida = NULL",
       "UPDATE kovar_pcp.parametros SET tipo_mov_quarteio_saida = 52",
       "Informe o Tipo de Movimento de Saída do Quarteio no Cadastro de Parâmetros de Produção!!", 12},
      {"inactive layout Q", Q, "UPDATE kovar_ven.layout_exp SET ativo = 0 WHERE id_layout_exp = 1",
       "UPDATE kovar_ven.layout_exp SET ativo = 1 WHERE id_layout_exp = 1",
       "O Layout (1) encontra-se inativo! Por favor, verifique!", 12},
      {"inactive layout G", G, "UPDATE kovar_ven.layout_exp SET ativo = 0 WHERE id_layout_exp = 2",
       "UPDATE kovar_ven.layout_exp SET ativo = 1 WHERE id_layout_exp = 2",
       "O Layout (2) encontra-se inativo! Por favor, verifique! ", 12},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nome);
    // The line is read once at the entry: changed before the screen opens.
    const bool linha = QString::fromLatin1(c.altera).contains(QStringLiteral("linha_producao"));
    if (linha) exec(QString::fromUtf8(c.altera));
    TF_PesagemDetalhe* t = nullptr;
    int* gravacoes = nullptr;
    TF_EntradaPesagem* entrada = nullptr;
    if (c.tela == Q) {
      auto* q = armada<TQ>(F_QuarteioDetalhe, kEtiquetaQ, QStringLiteral("301"));
      q->ProcessoEtiqueta = true;
      t = q;
      gravacoes = &q->gravacoes;
      entrada = F_Quarteio;
    } else if (c.tela == G) {
      auto* g = armada<TG>(F_PesagemGancheiraDetalhe, kEtiquetaG, QStringLiteral("303"));
      g->id_pallet = 9;
      t = g;
      gravacoes = &g->gravacoes;
      entrada = F_PesagemGancheira;
    } else {
      auto* k = armada<TC>(F_PesagemGancheiraDetalheCorteMenor, QString(), QStringLiteral("601"));
      k->id_pallet = 9;
      t = k;
      gravacoes = &k->gravacoes;
      entrada = F_PesagemGancheira;
    }
    if (!linha) exec(QString::fromUtf8(c.altera));
    entrada->AbreParametros(rtl::Variant(1));
    t->Pesando = true;
    confirma(t);
    exec(QString::fromUtf8(c.volta));
    EXPECT_EQ(textos(), QStringList{QString::fromUtf8(c.texto)});
    if (!mostradas_.empty()) {
      EXPECT_EQ(mostradas_[0].fontSize, c.fonte);
    }
    EXPECT_EQ(*gravacoes, 0);
    EXPECT_FALSE(t->Pesando);
    fechaTelas();
  }
}

TEST_F(PesagemDetalheConfirmacao, RecusasDoEnderecoNaTela) {
  // An address made inactive once the screen listed it.
  auto* q = armada<TQ>(F_QuarteioDetalhe, kEtiquetaQ, QStringLiteral("301"));
  exec(QStringLiteral(
      "UPDATE kovar_mat.endereco_almoxarifado SET ativo = 0 WHERE id_endereco_almoxarifado = 5"));
  confirma(q);
  exec(QStringLiteral(
      "UPDATE kovar_mat.endereco_almoxarifado SET ativo = 1 WHERE id_endereco_almoxarifado = 5"));
  EXPECT_EQ(textos(), QStringList{QStringLiteral("Endereço do Almoxarifado Inválido!!")});
  EXPECT_EQ(q->gravacoes, 0);
  fechaTelas();

  // C, which asks for no typed address, with no address listed.
  auto* c = armada<TC>(F_PesagemGancheiraDetalheCorteMenor, QString(), QStringLiteral("601"));
  c->id_pallet = 9;
  c->Q_Enderecamento->Close();
  c->Pesando = true;
  confirma(c);
  EXPECT_EQ(textos(), QStringList{QStringLiteral("É necessário informar o Endereço do Almoxarifado!!")});
  EXPECT_EQ(mostradas_[0].fontSize, 12);
  EXPECT_EQ(c->gravacoes, 0);
  EXPECT_FALSE(c->Pesando);
}

// Where the cursor goes after the confirmation: the label field after a
// label refusal, or at a keyboard-reader station when the operator can type
// there; the product field otherwise.
TEST_F(PesagemDetalheConfirmacao, OFocoDepoisDaConfirmacao) {
  struct Caso {
    const char* nome;
    bool rotuloEditavel;
    bool semEtiqueta;
    const char* foco;
  };
  const Caso casos[] = {
      {"keyboard reader, label field open", true, false, "edtManualID"},
      {"label field read-only", false, false, "edtProduto"},
      {"no label typed", false, true, "edtManualID"},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nome);
    auto* q = armada<TQ>(F_QuarteioDetalhe, kEtiquetaQ, QStringLiteral("301"));
    q->edtManualID->setReadOnly(!c.rotuloEditavel);
    if (c.semEtiqueta) q->edtManualID->clear();
    q->edtTara->setFocus();
    confirma(q);
    if (c.semEtiqueta) {
      EXPECT_EQ(textos(), QStringList{QStringLiteral("É necessário informar o Código de Barras!")});
    }
    ASSERT_TRUE(q->focusWidget());
    EXPECT_EQ(q->focusWidget()->objectName(), QString::fromLatin1(c.foco));
    fechaTelas();
  }
}

// The same on a serial-reader station, where the next label comes from the
// reader (also when the operator typed this one), and on the hook-rack
// screen with either reader.
TEST_F(PesagemDetalheConfirmacao, OFocoDepoisDaConfirmacaoPorLeitorENaGancheira) {
  struct Caso {
    const char* nome;
    bool gancheira;
    bool serial;
    bool digitada;     // the label typed (F6 at a serial station)
    bool semEtiqueta;  // the label field emptied before F5
    const char* foco;
  };
  const Caso casos[] = {
      {"Q serial, label scanned", false, true, false, false, "edtProduto"},
      {"Q serial, label typed after F6", false, true, true, false, "edtProduto"},
      {"Q serial, no label", false, true, false, true, "edtManualID"},
      {"G keyboard, label typed", true, false, true, false, "edtManualID"},
      {"G keyboard, no label", true, false, true, true, "edtManualID"},
      {"G serial, label scanned", true, true, false, false, "edtProduto"},
      {"G serial, no label", true, true, false, true, "edtManualID"},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nome);
    if (c.serial) leitorSerial();
    TF_PesagemDetalhe* t = nullptr;
    if (!c.gancheira && c.serial && c.digitada) {
      // F6 opens the label field and closes the reader; the label typed.
      auto* q = abre<TQ>(F_QuarteioDetalhe);
      ASSERT_FALSE(q->chkManual->isChecked());
      QTest::keyClick(q->focusWidget() ? q->focusWidget() : q, Qt::Key_F6);
      ASSERT_TRUE(q->chkManual->isChecked());
      t = arma(q, kEtiquetaQ, QStringLiteral("301"));
    } else {
      const QString etiqueta = c.gancheira ? kEtiquetaG : kEtiquetaQ;
      t = armadaQouG(c.gancheira, 9, c.serial && !c.digitada ? etiqueta : QString());
    }
    if (c.semEtiqueta) t->edtManualID->clear();
    EXPECT_EQ(t->edtManualID->isReadOnly(), c.serial && !c.digitada) << "the label field as the station has it";
    t->edtTara->setFocus();
    confirma(t);
    if (c.semEtiqueta) {
      EXPECT_EQ(textos(), QStringList{QStringLiteral("É necessário informar o Código de Barras!")});
    } else {
      EXPECT_TRUE(textos().isEmpty()) << textos().join(u'|').toStdString();
    }
    ASSERT_TRUE(t->focusWidget());
    EXPECT_EQ(t->focusWidget()->objectName(), QString::fromLatin1(c.foco));
    fechaTelas();
    tdb().exec(QStringLiteral("UPDATE kovar_pcp.parametro_balanca SET tipo_leitor = 'L'"));
  }
}

// G does not clear erro at entry: a piece refused before it is not recorded
// by the confirmation; Q and C start afresh.
TEST_F(PesagemDetalheConfirmacao, OErroAnteriorSoPesaNaGancheira) {
  auto* g = armada<TG>(F_PesagemGancheiraDetalhe, kEtiquetaG, QStringLiteral("303"));
  g->id_pallet = 9;
  g->erro = true;
  confirma(g);
  EXPECT_EQ(g->gravacoes, 0);
  EXPECT_FALSE(g->erro) << "the clearing of the closing steps";
  EXPECT_FALSE(g->btnConfirma->isEnabled());
  fechaTelas();
  auto* c = armada<TC>(F_PesagemGancheiraDetalheCorteMenor, QString(), QStringLiteral("601"));
  c->id_pallet = 9;
  c->erro = true;
  confirma(c);
  EXPECT_EQ(c->gravacoes, 1);
  fechaTelas();
  auto* q = armada<TQ>(F_QuarteioDetalhe, kEtiquetaQ, QStringLiteral("301"));
  q->erro = true;
  confirma(q);
  EXPECT_EQ(q->gravacoes, 1);
}

TEST_F(PesagemDetalheConfirmacao, AGancheiraLevaACarcacaDeTerceiroAoAlmoxarifadoDoDono) {
  auto* g = armada<TG>(F_PesagemGancheiraDetalhe, QStringLiteral("R000000000012612"), QStringLiteral("303"));
  g->id_pallet = 9;
  confirma(g);
  EXPECT_TRUE(textos().isEmpty()) << textos().join(u'|').toStdString();
  EXPECT_EQ(g->gravacoes, 1);
  EXPECT_EQ(g->almoxarifadoGravado, 2);
}

TEST_F(PesagemDetalheConfirmacao, OsCortesMenoresLarganONovoPalletQuandoAGravacaoFalha) {
  auto* c = armada<TC>(F_PesagemGancheiraDetalheCorteMenor, QString(), QStringLiteral("601"));
  c->id_pallet = 9;
  c->pesandoNovoPallet = true;
  c->lancaNaGravacao = true;
  Errors erros;
  {
    ui::seam::Scope scope;
    QTest::mouseClick(c->btnConfirma, Qt::LeftButton);
  }
  EXPECT_EQ(erros.seen, QStringList{QStringLiteral("gravacao falhou")});
  EXPECT_EQ(c->gravacoes, 1);
  EXPECT_FALSE(c->pesandoNovoPallet);
}

// What a confirmed piece's checks cost the station's connection, counted by
// the engine on the GUI thread: the look-ups that do not depend on each
// other go out together. Counts, not time: a read that comes back alone
// shows here. The first piece of a screen: its look-ups, the bar-code
// parameters, those the slaughter record binds, then the lists (G: its
// product read again and the two rack lists together).
TEST_F(PesagemDetalheConfirmacao, ViagensDaConfirmacaoDeUmaPeca) {
  struct Caso {
    const char* tela;
    std::uint64_t maximo;
  };
  for (const Caso& caso : {Caso{"Q", 4}, Caso{"G", 6}}) {
    SCOPED_TRACE(caso.tela);
    TF_PesagemDetalhe* t = nullptr;
    if (caso.tela[0] == 'Q') {
      t = armada<TQ>(F_QuarteioDetalhe, kEtiquetaQ, QStringLiteral("301"));
    } else {
      auto* g = armada<TG>(F_PesagemGancheiraDetalhe, kEtiquetaG, QStringLiteral("303"));
      g->id_pallet = 9;
      t = g;
    }
    db::resetThreadStats();
    confirma(t);
    const db::Stats s = db::threadStats();
    std::printf("piece %s: %llu round trips / %llu statements\n", caso.tela, (unsigned long long)s.roundTrips,
                (unsigned long long)s.statements);
    EXPECT_TRUE(textos().isEmpty()) << textos().join(u'|').toStdString();
    EXPECT_FALSE(t->Nova_Pesagem);
    EXPECT_LE(s.roundTrips, caso.maximo);
    // The statements and their order are the screen's: as many go out.
    EXPECT_GE(s.statements, s.roundTrips);
    fechaTelas();
  }
}

}  // namespace
