// The record of a confirmed piece on the three weighing screens against the
// database and a printer sink: the box number, the weighing, box and rack
// rows, the stock label printed only after the commit, the success text and
// each screen's failure path.
#include <gtest/gtest.h>

#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QPointer>
#include <thread>

#include "db/database.h"
#include "frame/u_commitconfirmado.h"
#include "frame/u_erro.h"
#include "peripherals/u_geraetiquetatesteira.h"
#include "pesagemdetalhe_tela.h"
#include "printersink.h"
#include "rtl/exceptions.h"
#include "testsupport/backends.h"
#include "testsupport/tcpproxy.h"
#include "ui/application.h"
#include "ui/seam.h"
#include "weighing/u_pesagemdetalhe.h"

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace {

// A screen whose carcass-label routines do nothing: the piece arrives here
// with its label already read.
template <class Base>
class Confirmada : public Base {
 public:
  using Base::Base;
  void ValidaEtiquetaRastreabilidade(QLineEdit*, const QString&, bool&) override {}
  bool edtManualIDExit(QObject*) override { return true; }
};

using TQ = Confirmada<TF_QuarteioDetalhe>;
using TG = Confirmada<TF_PesagemGancheiraDetalhe>;
using TC = Confirmada<TF_PesagemGancheiraDetalheCorteMenor>;

class PesagemDetalheGravacao : public PesagemDetalheTela {
 protected:
  static void SetUpTestSuite() {
    FrameDbSuite::SetUpTestSuite();
    // The station reaches the server through a proxy that can cut its
    // connection at a chosen statement.
    proxy_ = new testsupport::TcpProxy(tdb().port().toInt());
    delete handle_;
    handle_ =
        db::Handle::connect(proxy_->route(tdb().params(QStringLiteral("OPER1"), QStringLiteral("senha1"))))
            .release();
    SemeiaTelas();
    SemeiaOrdens();
    tdb().exec(pesagemteste::kSqlEtiquetaEstoque);
    tdb().exec(QStringLiteral(R"SQL(
INSERT INTO kovar_ven.produto (sequencial_produto, codigo_produto, descricao, tipo_peca, codigo_material,
                               id_embalagem, quantidade_embalagem, embalagem_individual, embalagem_coletiva,
                               peso_liquido, dias_validade, imprime_etiqueta_quarteio, forma_movimentacao)
VALUES (910, 5001, 'TRASEIRO ESTOQUE', '1', 500, 1, 1, 0.2, 0.5, 60, 30, 1, 'N'),
       (911, 5002, 'TRASEIRO SEM CAIXA', '1', 500, 1, 1, 0.2, 0.5, 60, 30, 1, 'S'),
       (912, 5003, 'TRASEIRO SEM FORMA', '1', 500, 1, 1, 0.2, 0.5, 60, 30, 1, NULL),
       (913, 5004, 'TRASEIRO SEM PESO', '1', 500, NULL, NULL, NULL, NULL, NULL, 30, 0, 'N');
INSERT INTO kovar_pcp.parametro_lote (id_parametro_lote, numero_lote, codigo_empresa) VALUES (41, 41, 1), (42, 42, 1);
-- The carcass weighing the pieces name, of a carcass of the plant's company.
INSERT INTO kovar_pec.carcaca_pesagem (id_carcaca_pesagem) VALUES (7);
INSERT INTO kovar_pec.registro_abate (id_registro_abate, codigo_empresa, id_carcaca_pesagem) VALUES (7007, 1, 7);
INSERT INTO kovar_pcp.item_tabela_pcp (id_item_tabela_pcp, id_tabela_pcp, sequencial_produto, id_parametro_lote)
VALUES (1, 100, 910, 41), (2, 100, 911, NULL), (3, 100, 912, NULL), (4, 100, 913, NULL), (11, 210, 910, 42);
INSERT INTO kovar_pcp.parametro_quarteio_especie (sequencial_produto, id_especie_gado)
VALUES (910, 1), (911, 1), (912, 1), (913, 1);
UPDATE kovar_ven.produto SET quarto_traseiro = 1 WHERE sequencial_produto = 912;
)SQL"));
  }

  static void TearDownTestSuite() {
    PesagemDetalheTela::TearDownTestSuite();
    delete proxy_;
    proxy_ = nullptr;
  }

  void SetUp() override {
    PesagemDetalheTela::SetUp();
    mapa_.set(QStringLiteral("ZEBRA=") + sink_.url() + QStringLiteral("\n"));
    exec(QStringLiteral("DELETE FROM kovar_pcp.quarteio"));
    exec(QStringLiteral("DELETE FROM kovar_pcp.lote_entrada"));
    exec(QStringLiteral("DELETE FROM kovar_pcp.pallet"));
  }

  void TearDown() override {
    etiquetas();
    exec(
        QStringLiteral("UPDATE kovar_pcp.parametro_numero_etiqueta SET formato_numero_caixa = NULL, "
                       "imprime_empresa = 0"));
    exec(QStringLiteral("UPDATE kovar_ven.layout_exp SET ativo = 1"));
    exec(QStringLiteral("UPDATE kovar_pcp.parametros SET layout_quarteio = 1"));
    tdb().exec(QStringLiteral("DROP TRIGGER IF EXISTS falha_quarteio ON kovar_pcp.quarteio"));
    PesagemDetalheTela::TearDown();
  }

  // The screen with a piece that passed every check: the product typed,
  // 61.234 kg net on the scale, tare 1.5, the line's address, hindquarter
  // of side 1 slaughtered two days before the working date.
  template <class T, class Global>
  T* confirmada(Global*& global, const QString& produto = QStringLiteral("5001")) {
    T* t = abre<T>(global);
    EXPECT_TRUE(digita(t, produto));
    EXPECT_TRUE(textos().isEmpty()) << textos().join(u'|').toStdString();
    t->PortaImpressora()->setEditText(QStringLiteral("ZEBRA"));
    t->seq_produto = BuscaSequencial(produto);
    // Q and C found the order item during the checks; G reads it itself.
    const bool c = t->Tela() == TelaPesagem::CorteMenor;
    t->id_parametro_lote = t->Tela() == TelaPesagem::Gancheira ? 0 : c ? 42 : 41;
    t->id_item_tabela_pcp = t->Tela() == TelaPesagem::Gancheira ? 0 : c ? 11 : 1;
    t->U.PesoLido = 61.234;
    t->valor_tara = 1.5;
    t->tipo_movimento_entrada = 51;
    t->especie_movimento = QStringLiteral("QRT");
    t->id_layout = 1;
    t->codigo_almox = 1;
    t->id_endereco_almox = 5;
    t->U.TipoPeca = t->Tela() == TelaPesagem::CorteMenor ? 0 : 1;
    t->U.Banda = t->Tela() == TelaPesagem::CorteMenor ? 0 : 1;
    t->U.IdCarcacaPesagem = t->Tela() == TelaPesagem::CorteMenor ? 0 : 7;
    t->U.IdRegistroAbate = 0;
    t->U.HistoricoEstoque.clear();
    t->U.DataMovimento = rtl::EncodeDate(2026, 3, 10);
    t->U.DataAbate = t->Tela() == TelaPesagem::CorteMenor ? rtl::Variant::null()
                                                          : rtl::Variant(rtl::EncodeDate(2026, 3, 8));
    t->CodBarra = t->Tela() == TelaPesagem::CorteMenor ? QString() : QStringLiteral("R000000000000111");
    return t;
  }

  static double BuscaSequencial(const QString& produto) {
    return valor(QStringLiteral("SELECT sequencial_produto FROM kovar_ven.produto WHERE codigo_produto = ") +
                 produto)
        .toDouble();
  }

  // Runs the record stage, keeping what it showed.
  bool grava(TF_PesagemDetalhe* t) {
    ui::seam::Scope scope;
    const bool seguiu = t->GravaPesagem();
    mostradas_ = scope.shown();
    return seguiu;
  }

  // Every label job ended: what reached the printer.
  // Every label job ended: what reached the printer. A job's message is a
  // failure of the test.
  // Every label job ended and the labels the sink took; n expected ones are
  // awaited, since the sink records a job only when it sees the connection end.
  std::vector<QByteArray> etiquetas(int n = 0) {
    ui::seam::Scope scope;
    TGeraEtiquetaTesteira::AguardarTodos();
    for (const auto& m : scope.shown()) ADD_FAILURE() << "label job: " << m.text.toStdString();
    if (n > 0) sink_.waitForJobs(n);
    return sink_.jobs();
  }

  // A weighing's COMMIT waits at the server while another session holds
  // advisory lock 6902 (its deferred check takes it); TearDown drops it.
  static void CommitEsperaTrava6902() {
    tdb().exec(QStringLiteral(R"SQL(
CREATE OR REPLACE FUNCTION public.espera_quarteio() RETURNS trigger LANGUAGE plpgsql AS $$
BEGIN PERFORM pg_advisory_xact_lock(6902); RETURN NULL; END $$;
CREATE CONSTRAINT TRIGGER falha_quarteio AFTER INSERT ON kovar_pcp.quarteio
  DEFERRABLE INITIALLY DEFERRED FOR EACH ROW EXECUTE FUNCTION public.espera_quarteio();
)SQL"));
  }

  static int linhas(const QString& tabela) {
    return valor("SELECT count(*) FROM kovar_pcp." + tabela).toInt();
  }
  // The value the sequence gives next (the ERP's owner peeks; a station draws).
  static qint64 proximo(const char* nome) {
    return tdb()
        .value(QStringLiteral("SELECT CASE WHEN is_called THEN last_value + 1 ELSE last_value END FROM "
                              "kovar_pcp.") +
               QLatin1String(nome))
        .toLongLong();
  }

  printersink::PrinterSink sink_;
  static inline testsupport::TcpProxy* proxy_ = nullptr;
};

TEST_F(PesagemDetalheGravacao, QuarteioGravaPecaCaixaEEtiquetaDepoisDoCommit) {
  auto* q = confirmada<TQ>(F_QuarteioDetalhe);
  q->ProcessoEtiqueta = true;
  const qint64 numero = proximo("sq_numero_caixa");
  EXPECT_TRUE(grava(q));
  EXPECT_TRUE(textos().isEmpty()) << textos().join(u'|').toStdString();
  EXPECT_FALSE(banco().inTransaction());

  // Eight digits without a format; the factory code is kept.
  const QString caixa = QStringLiteral("%1").arg(numero, 8, 10, QLatin1Char('0'));
  EXPECT_EQ(q->U.NumeroEtiqueta, caixa);
  EXPECT_EQ(q->U.CodigoFabrica, QStringLiteral("01"));

  EXPECT_EQ(
      valor("SELECT concat_ws('|', origem, forma_pesagem, peso, tara, banda, tipo_peca, id_carcaca_pesagem, "
            "codigo_almoxarifado, id_endereco_almoxarifado, sequencial_produto, id_linha_producao, "
            "id_tabela_pcp, nome_terminal, usuario_criacao, coalesce(id_pallet::text, '-'), "
            "coalesce(id_registro_abate::text, '-'), coalesce(historico_estoque, '-'), "
            "coalesce(id_lote_anterior::text, '-')) FROM kovar_pcp.quarteio"),
      QStringLiteral("Q|Q|61.234|1.5000|1|1|7|1|5|910|10|100|ESTACAO01|OPER1|-|-|-|-"));
  EXPECT_EQ(
      valor(
          "SELECT concat_ws('|', numero_caixa, to_char(data_producao, 'YYYY-MM-DD'), peso, tipo_movimento, "
          "especie_movimento, to_char(data_validade, 'YYYY-MM-DD'), quantidade, tipo_embalagem, tara_total, "
          "reimpressao, producao, reprocessamento, tara_embalagem, tara_caixa, id_idioma, "
          "to_char(data_impressa, 'YYYY-MM-DD'), codigo_sif, codigo_almoxarifado, id_endereco_almoxarifado, "
          "id_camara, quarteio, to_char(data_abate, 'YYYY-MM-DD'), id_tabela_pcp, corte_menor, "
          "quarteio_sem_corte_menor, id_parametro_lote, id_linha_producao, id_item_tabela_pcp, "
          "nome_terminal, coalesce(id_pallet::text, '-')) FROM kovar_pcp.lote_entrada"),
      caixa + QStringLiteral("|") + valor("SELECT to_char(localtimestamp, 'YYYY-MM-DD')") +
          QStringLiteral(
              "|61.234|51|QRT|2026-04-07|1.000|1|1.5000|0|1|0|0.7000|0.8000|3|2026-03-08|4321|1|5|1|1|"
              "2026-03-08|100|0|1|41|10|1|ESTACAO01|-"));
  // The weighing points at its box.
  EXPECT_EQ(valor("SELECT count(*) FROM kovar_pcp.quarteio q JOIN kovar_pcp.lote_entrada l "
                  "ON l.id_lote_entrada = q.id_lote_entrada"),
            QStringLiteral("1"));

  const auto jobs = etiquetas(1);
  ASSERT_EQ(jobs.size(), 1u);
  EXPECT_TRUE(jobs[0].startsWith(QByteArray("^XA^FD") + caixa.toLatin1() + QByteArray("^FS^FD61.234^FS^XZ")))
      << jobs[0].toStdString();
  EXPECT_FALSE(q->lblMensagem->text().contains(QStringLiteral("Gravada com Sucesso"))) << "the label says it";
}

TEST_F(PesagemDetalheGravacao, NumeroDaCaixaNoFormatoDaEmpresa) {
  exec(
      QStringLiteral("UPDATE kovar_pcp.parametro_numero_etiqueta SET formato_numero_caixa = '000000', "
                     "imprime_empresa = 1"));
  exec(QStringLiteral(
      "UPDATE kovar_pcp.linha_producao SET codigo_fabrica = '12' WHERE id_linha_producao = 10"));
  auto* q = confirmada<TQ>(F_QuarteioDetalhe);
  q->ProcessoEtiqueta = true;
  const qint64 numero = proximo("sq_numero_caixa");
  EXPECT_TRUE(grava(q));
  exec(QStringLiteral(
      "UPDATE kovar_pcp.linha_producao SET codigo_fabrica = '01' WHERE id_linha_producao = 10"));
  const QString caixa = QStringLiteral("%1").arg(numero, 6, 10, QLatin1Char('0')) + QStringLiteral("012");
  EXPECT_EQ(q->U.NumeroEtiqueta, caixa);
  EXPECT_EQ(valor("SELECT numero_caixa FROM kovar_pcp.lote_entrada"), caixa);
}

TEST_F(PesagemDetalheGravacao, QuarteioSemFormaDeEstoqueGravaSoAPesagem) {
  for (const char* produto : {"5002", "5003"}) {
    SCOPED_TRACE(produto);
    exec(QStringLiteral("DELETE FROM kovar_pcp.quarteio"));
    auto* q = confirmada<TQ>(F_QuarteioDetalhe, QString::fromLatin1(produto));
    q->ProcessoEtiqueta = true;
    const qint64 caixa = proximo("sq_lote_entrada");
    EXPECT_TRUE(grava(q));
    EXPECT_TRUE(textos().isEmpty()) << textos().join(u'|').toStdString();
    EXPECT_EQ(linhas("quarteio"), 1);
    EXPECT_EQ(valor("SELECT coalesce(id_lote_entrada::text, '-') FROM kovar_pcp.quarteio"),
              QStringLiteral("-"));
    EXPECT_EQ(linhas("lote_entrada"), 0);
    // The box id is drawn all the same: a drawn number is never returned.
    EXPECT_EQ(proximo("sq_lote_entrada"), caixa + 1);
    EXPECT_TRUE(etiquetas().empty());
    EXPECT_EQ(q->lblMensagem->text(),
              QStringLiteral("Etiqueta : ") + q->U.NumeroEtiqueta +
                  QStringLiteral(". Banda: A - Traseiro. Peso Liquido: 61.23, Gravada com "
                                 "Sucesso"));
    fechaTelas();
  }
}

TEST_F(PesagemDetalheGravacao, EtiquetaSoDeAlgunsProdutosUsaOCodigoDaCarcaca) {
  auto* q = confirmada<TQ>(F_QuarteioDetalhe);
  q->ProcessoEtiqueta = false;
  q->ProcessoEtiquetaProduto = true;
  ASSERT_TRUE(q->produtoImprimeEtiqueta);
  const qint64 numero = proximo("sq_numero_caixa");
  EXPECT_TRUE(grava(q));
  EXPECT_EQ(proximo("sq_numero_caixa"), numero) << "no number drawn";
  EXPECT_EQ(q->U.NumeroEtiqueta, QStringLiteral("R000000000000111"));
  EXPECT_EQ(valor("SELECT numero_caixa FROM kovar_pcp.lote_entrada"), QStringLiteral("R000000000000111"));
  const auto jobs = etiquetas(1);
  ASSERT_EQ(jobs.size(), 1u);
  EXPECT_TRUE(jobs[0].contains("R000000000000111"));

  // A product that prints no label: the success text instead.
  fechaTelas();
  exec(QStringLiteral(
      "UPDATE kovar_ven.produto SET imprime_etiqueta_quarteio = 0 WHERE sequencial_produto = 910"));
  q = confirmada<TQ>(F_QuarteioDetalhe);
  exec(QStringLiteral(
      "UPDATE kovar_ven.produto SET imprime_etiqueta_quarteio = 1 WHERE sequencial_produto = 910"));
  q->ProcessoEtiqueta = false;
  q->ProcessoEtiquetaProduto = true;
  q->U.TipoPeca = 9;
  q->U.Banda = 2;
  ASSERT_FALSE(q->produtoImprimeEtiqueta);
  sink_.clear();
  EXPECT_TRUE(grava(q));
  EXPECT_TRUE(etiquetas().empty());
  EXPECT_EQ(
      q->lblMensagem->text(),
      QStringLiteral("Etiqueta : R000000000000111. Banda: B - Traseiro Capote. Peso Liquido: 61.23, Gravada "
                     "com Sucesso"));
  EXPECT_EQ(valor("SELECT tipo_peca FROM kovar_pcp.quarteio ORDER BY id_quarteio DESC LIMIT 1"),
            QStringLiteral("2"));
}

// The label follows the product typed last: one without a gross weight,
// refused at its entry, leaves the quartering screen weighing it, and its
// piece prints no label of the product before it.
TEST_F(PesagemDetalheGravacao, ProdutoRecusadoNaoImprimeComoOAnterior) {
  auto* q = confirmada<TQ>(F_QuarteioDetalhe);
  q->ProcessoEtiqueta = false;
  q->ProcessoEtiquetaProduto = true;
  ASSERT_TRUE(q->produtoImprimeEtiqueta);
  EXPECT_TRUE(digita(q, QStringLiteral("5004")));
  ASSERT_EQ(textos().size(), 1);
  EXPECT_TRUE(textos()[0].contains(QStringLiteral("Peso Bruto"), Qt::CaseInsensitive))
      << textos()[0].toStdString();
  q->seq_produto = BuscaSequencial(QStringLiteral("5004"));
  sink_.clear();
  EXPECT_TRUE(grava(q));
  EXPECT_TRUE(etiquetas().empty());
  EXPECT_TRUE(q->lblMensagem->text().endsWith(QStringLiteral("Gravada com Sucesso")))
      << q->lblMensagem->text().toStdString();
  EXPECT_EQ(valor("SELECT sequencial_produto FROM kovar_pcp.quarteio"), QStringLiteral("913"));
}

// The stock label and its second copy are the box's own label, never an
// internal one: the line's company on both.
TEST_F(PesagemDetalheGravacao, EtiquetaESegundaViaComAEmpresaDaLinha) {
  exec(QStringLiteral(
      "UPDATE kovar_ven.layout_exp SET sql = 'SELECT numero_caixa CAIXA, CAST(:EMPRESA AS varchar) EMPRESA "
      "FROM kovar_pcp.lote_entrada WHERE id_lote_entrada = :ID_LOTE_ENTRADA', "
      "layout_etiqueta = '^XA^FD<<CAIXA>>^FS^FDE<<EMPRESA>>^FS^XZ' WHERE id_layout_exp = 1"));
  auto* q = confirmada<TQ>(F_QuarteioDetalhe);
  q->ProcessoEtiqueta = true;
  EXPECT_TRUE(grava(q));
  const QString caixa = q->U.NumeroEtiqueta;
  const double id =
      valor("SELECT id_lote_entrada FROM kovar_pcp.lote_entrada WHERE numero_caixa = '" + caixa + "'")
          .toDouble();
  q->Imprime_Etiquetas(id, 3, 1, 1);
  const auto jobs = etiquetas(2);
  tdb().exec(pesagemteste::kSqlEtiquetaEstoque);
  ASSERT_EQ(jobs.size(), 2u);
  for (const QByteArray& job : jobs)
    EXPECT_TRUE(job.startsWith("^XA^FD" + caixa.toLatin1() + "^FS^FDE1^FS^XZ")) << job.toStdString();
}

// The weighed box's label is printed in its layout's language.
TEST_F(PesagemDetalheGravacao, AEtiquetaSaiNoIdiomaDoLayout) {
  exec(QStringLiteral(
      "UPDATE kovar_ven.layout_exp SET id_idioma = 2, sql = 'SELECT numero_caixa CAIXA, "
      "CAST(CAST(:ID_IDIOMA AS integer) AS varchar) IDIOMA FROM kovar_pcp.lote_entrada "
      "WHERE id_lote_entrada = :ID_LOTE_ENTRADA', layout_etiqueta = '^XA^FD<<CAIXA>>^FS^FDI<<IDIOMA>>^FS^XZ' "
      "WHERE id_layout_exp = 1"));
  auto* q = confirmada<TQ>(F_QuarteioDetalhe);
  q->ProcessoEtiqueta = true;
  EXPECT_TRUE(grava(q));
  const QString caixa = q->U.NumeroEtiqueta;
  const auto jobs = etiquetas();
  tdb().exec(pesagemteste::kSqlEtiquetaEstoque);
  exec(QStringLiteral("UPDATE kovar_ven.layout_exp SET id_idioma = NULL WHERE id_layout_exp = 1"));
  ASSERT_EQ(jobs.size(), 1u);
  EXPECT_TRUE(jobs[0].startsWith("^XA^FD" + caixa.toLatin1() + "^FS^FDI2^FS^XZ")) << jobs[0].toStdString();
}

TEST_F(PesagemDetalheGravacao, FalhaNoBlocoNaoDeixaLinhaEMostraOTextoDoPacote) {
  auto* q = confirmada<TQ>(F_QuarteioDetalhe);
  q->ProcessoEtiqueta = true;
  // The next box id is taken already.
  exec(QStringLiteral("INSERT INTO kovar_pcp.lote_entrada (id_lote_entrada, numero_caixa) "
                      "VALUES (") +
       QString::number(proximo("sq_lote_entrada")) + QStringLiteral(", 'OUTRA')"));
  EXPECT_TRUE(grava(q));
  ASSERT_EQ(mostradas_.size(), 1u);
  EXPECT_EQ(mostradas_[0].kind, QStringLiteral("TF_MensagemPadrao"));
  EXPECT_EQ(mostradas_[0].text, QStringLiteral("Registro já cadastrado!"));
  EXPECT_EQ(mostradas_[0].fontSize, 12);
  EXPECT_FALSE(mostradas_[0].sounds.isEmpty());
  EXPECT_FALSE(banco().inTransaction());
  EXPECT_EQ(linhas("quarteio"), 0);
  EXPECT_EQ(linhas("lote_entrada"), 1) << "only the one that was there";
  EXPECT_TRUE(etiquetas().empty());
  // The carcass data and the product are cleared.
  EXPECT_TRUE(q->edtProduto->text().isEmpty());
  EXPECT_FALSE(q->erro);
}

TEST_F(PesagemDetalheGravacao, CommitRecusadoNaoImprimeEtiqueta) {
  // Checked at the commit: the block ran, its commit fails.
  tdb().exec(QStringLiteral(R"SQL(
CREATE OR REPLACE FUNCTION public.falha_quarteio() RETURNS trigger LANGUAGE plpgsql AS $$
BEGIN RAISE EXCEPTION 'ORA-20001: Estoque fechado para o dia'; END $$;
CREATE CONSTRAINT TRIGGER falha_quarteio AFTER INSERT ON kovar_pcp.quarteio
  DEFERRABLE INITIALLY DEFERRED FOR EACH ROW EXECUTE FUNCTION public.falha_quarteio();
)SQL"));
  for (int tela = 0; tela < 3; ++tela) {
    SCOPED_TRACE(tela);
    TF_PesagemDetalhe* t = nullptr;
    if (tela == 0)
      t = confirmada<TQ>(F_QuarteioDetalhe);
    else if (tela == 1)
      t = confirmada<TG>(F_PesagemGancheiraDetalhe);
    else
      t = confirmada<TC>(F_PesagemGancheiraDetalheCorteMenor);
    t->ProcessoEtiqueta = true;
    t->IniciandoNovoPallet = tela != 0;
    t->id_pallet = 0;
    if (tela == 2) {
      ui::seam::Scope scope;
      EXPECT_THROW(t->GravaPesagem(), std::exception) << "C passes the error on";
      EXPECT_TRUE(scope.shown().empty());
      EXPECT_TRUE(t->erro);
    } else {
      EXPECT_TRUE(grava(t));
      ASSERT_EQ(mostradas_.size(), 1u);
      EXPECT_TRUE(mostradas_[0].text.contains(QStringLiteral("Estoque fechado para o dia")))
          << mostradas_[0].text.toStdString();
    }
    EXPECT_FALSE(banco().inTransaction());
    EXPECT_EQ(linhas("quarteio") + linhas("lote_entrada") + linhas("pallet"), 0);
    EXPECT_TRUE(etiquetas().empty());
    if (tela != 0) {
      // The rack's first piece is still to come.
      EXPECT_TRUE(t->IniciandoNovoPallet);
      EXPECT_NE(t->id_pallet, 0);
    }
    if (tela == 1) {
      EXPECT_TRUE(t->erro);
      EXPECT_EQ(t->lblContador->text(), QStringLiteral("1")) << "the counter moves on a failure too";
      EXPECT_TRUE(t->tmMensagem->Enabled());
    }
    fechaTelas();
  }
}

TEST_F(PesagemDetalheGravacao, PrimeiraPecaDaGancheiraAbreOPallet) {
  auto* g = confirmada<TG>(F_PesagemGancheiraDetalhe);
  g->ProcessoEtiqueta = true;
  g->IniciandoNovoPallet = true;
  g->id_pallet = 0;
  g->U.DesmontarGancheiraAutomatica = 1;
  const qint64 pallet = proximo("sq_pallet");
  EXPECT_TRUE(grava(g));
  EXPECT_TRUE(textos().isEmpty()) << textos().join(u'|').toStdString();
  EXPECT_EQ(qint64(g->id_pallet), pallet);
  EXPECT_FALSE(g->IniciandoNovoPallet);
  EXPECT_EQ(g->lblContador->text(), QStringLiteral("1"));
  EXPECT_EQ(valor("SELECT concat_ws('|', id_pallet, coalesce(sequencial_produto::text, '-'), "
                  "id_endereco_almoxarifado, id_camara, destino, situacao, codigo_almoxarifado, "
                  "desmontar_automatico, "
                  "tipo, nome_terminal, usuario_abertura, usuario_encerramento, "
                  "(data_abertura IS NOT NULL AND data_encerramento IS NOT NULL)) FROM kovar_pcp.pallet"),
            QString::number(pallet) + QStringLiteral("|-|5|1|PRD|C|1|1|M|ESTACAO01|OPER1|OPER1|t"));
  EXPECT_EQ(valor("SELECT concat_ws('|', q.origem, q.id_pallet, l.id_pallet, l.id_item_tabela_pcp, "
                  "l.id_parametro_lote, q.id_tabela_pcp) FROM kovar_pcp.quarteio q "
                  "JOIN kovar_pcp.lote_entrada l ON l.id_lote_entrada = q.id_lote_entrada"),
            QStringLiteral("G|%1|%1|1|41|100").arg(pallet));
  EXPECT_EQ(etiquetas(1).size(), 1u);

  // The next piece of the rack writes no rack row.
  g->U.PesoLido = 58.5;
  EXPECT_TRUE(grava(g));
  EXPECT_EQ(linhas("pallet"), 1);
  EXPECT_EQ(valor("SELECT count(*) FROM kovar_pcp.quarteio WHERE id_pallet = " + QString::number(pallet)),
            QStringLiteral("2"));
  EXPECT_EQ(g->lblContador->text(), QStringLiteral("2"));
}

TEST_F(PesagemDetalheGravacao, CorteMenorGravaNaDataDeTrabalhoComAOrdemDigitada) {
  auto* c = confirmada<TC>(F_PesagemGancheiraDetalheCorteMenor);
  c->IniciandoNovoPallet = true;
  c->id_pallet = 0;
  c->edtOrdemProducao->setText(QStringLiteral(" 210 "));
  EXPECT_TRUE(grava(c));
  EXPECT_TRUE(textos().isEmpty()) << textos().join(u'|').toStdString();
  EXPECT_FALSE(c->IniciandoNovoPallet);
  EXPECT_EQ(
      valor("SELECT concat_ws('|', origem, to_char(data_movimentacao, 'YYYY-MM-DD'), "
            "coalesce(id_tabela_pcp::text, '-'), coalesce(tipo_peca::text, '-'), coalesce(banda::text, '-')) "
            "FROM kovar_pcp.quarteio"),
      QStringLiteral("C|2026-03-10|-|-|-"));
  // No slaughter date: the working date is the expiry's base.
  EXPECT_EQ(
      valor("SELECT concat_ws('|', id_tabela_pcp, to_char(data_producao, 'YYYY-MM-DD'), "
            "to_char(data_validade, 'YYYY-MM-DD'), coalesce(data_abate::text, '-'), id_item_tabela_pcp) "
            "FROM kovar_pcp.lote_entrada"),
      QStringLiteral("210|2026-03-10|2026-04-09|-|11"));
  EXPECT_EQ(valor("SELECT concat_ws('|', situacao, coalesce(id_camara::text, '-'), desmontar_automatico) "
                  "FROM kovar_pcp.pallet"),
            QStringLiteral("E|-|1"));
  EXPECT_FALSE(c->lblMensagem->text().contains(QStringLiteral("Gravada com Sucesso")))
      << "C shows no success text";
  EXPECT_EQ(etiquetas(1).size(), 1u);
}

TEST_F(PesagemDetalheGravacao, RecusaDoPAEncerraSemGravar) {
  auto* q = confirmada<TQ>(F_QuarteioDetalhe);
  q->ProcessoEtiqueta = true;
  // A P.A. piece of a side whose hindquarter was weighed already.
  exec(QStringLiteral(
      "INSERT INTO kovar_pcp.quarteio (id_quarteio, sequencial_produto, id_registro_abate, banda) "
      "VALUES (1, 912, 77, 1)"));
  q->U.TipoPeca = 2;
  q->U.IdRegistroAbate = 77;
  const qint64 numero = proximo("sq_numero_caixa");
  EXPECT_FALSE(grava(q));
  EXPECT_EQ(mostradas_.size(), 1u);
  EXPECT_EQ(linhas("quarteio"), 1) << "only the hindquarter";
  EXPECT_TRUE(etiquetas().empty());
  // The number was drawn before the check and is gone.
  EXPECT_EQ(proximo("sq_numero_caixa"), numero + 1);
  EXPECT_EQ(q->U.NumeroEtiqueta, QStringLiteral("%1").arg(numero, 8, 10, QLatin1Char('0')));
}

TEST_F(PesagemDetalheGravacao, EtiquetaSemLayoutOuInativaNaoImprime) {
  struct Caso {
    int tela;
    const char* ajuste;
    QString texto;
  } casos[] = {
      {0, "UPDATE kovar_pcp.parametros SET layout_quarteio = NULL",
       QStringLiteral("É necessário configurar o Layout de Etiqueta do Quarteio no Cadastro de Parâmetros de "
                      "Produção!!!")},
      {0, "UPDATE kovar_ven.layout_exp SET ativo = 0 WHERE id_layout_exp = 1",
       QStringLiteral("O Layout (1) encontra-se inativo! Por favor, verifique!")},
      {1, "UPDATE kovar_ven.layout_exp SET ativo = 0 WHERE id_layout_exp = 1",
       QStringLiteral("O Layout (1) encontra-se inativo! Por favor, verifique! ")},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.ajuste);
    TF_PesagemDetalhe* t = c.tela == 0 ? static_cast<TF_PesagemDetalhe*>(confirmada<TQ>(F_QuarteioDetalhe))
                                       : confirmada<TG>(F_PesagemGancheiraDetalhe);
    t->ProcessoEtiqueta = true;
    t->IniciandoNovoPallet = c.tela == 1;
    exec(QString::fromLatin1(c.ajuste));
    EXPECT_TRUE(grava(t));
    ASSERT_EQ(mostradas_.size(), 1u);
    EXPECT_EQ(mostradas_[0].kind, QStringLiteral("TF_Mensagem"));
    EXPECT_EQ(mostradas_[0].text, c.texto);
    EXPECT_EQ(mostradas_[0].fontSize, 15);
    // Recorded and committed without a label.
    EXPECT_EQ(linhas("lote_entrada"), 1);
    EXPECT_TRUE(etiquetas().empty());
    exec(QStringLiteral("UPDATE kovar_ven.layout_exp SET ativo = 1"));
    exec(QStringLiteral("UPDATE kovar_pcp.parametros SET layout_quarteio = 1"));
    exec(QStringLiteral("DELETE FROM kovar_pcp.lote_entrada"));
    fechaTelas();
  }
}

TEST_F(PesagemDetalheGravacao, SegundaViaNumeraACaixaDoArgumento) {
  auto* q = confirmada<TQ>(F_QuarteioDetalhe);
  q->ProcessoEtiqueta = true;
  EXPECT_TRUE(grava(q));
  const QString primeira = q->U.NumeroEtiqueta;
  EXPECT_TRUE(grava(q));
  const QString segunda = q->U.NumeroEtiqueta;
  ASSERT_EQ(etiquetas(2).size(), 2u);
  sink_.clear();
  const double idPrimeira =
      valor("SELECT id_lote_entrada FROM kovar_pcp.lote_entrada WHERE numero_caixa = '" + primeira + "'")
          .toDouble();
  // The weighing list stands on the newest box; the copy is of the first.
  q->Atualiza_Grids();
  ASSERT_TRUE(q->Q_PesagemQuarteio->Active());
  q->Imprime_Etiquetas(idPrimeira, 3, 1, 1);
  const auto jobs = etiquetas(1);
  ASSERT_EQ(jobs.size(), 1u);
  EXPECT_TRUE(jobs[0].contains(primeira.toLatin1()));
  EXPECT_EQ(valor("SELECT string_agg(numero_caixa || ':' || segunda_via, ',' ORDER BY numero_caixa) "
                  "FROM kovar_pcp.lote_entrada"),
            primeira + QStringLiteral(":1,") + segunda + QStringLiteral(":0"));
}

// The COMMIT goes out and the connection is cut by a proxy before its reply
// comes back: after the server committed, or before it saw the COMMIT. The
// screen asks once the connection is back and goes on for what it finds.
TEST_F(PesagemDetalheGravacao, CommitSemRespostaSegueOQueOBancoGuardou) {
  using testsupport::TcpProxy;
  struct Caso {
    TcpProxy::Cut corte;
    bool gravada;
  };
  const Caso casos[] = {{TcpProxy::Cut::AfterReply, true}, {TcpProxy::Cut::BeforeRequest, false}};
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.gravada);
    auto* q = confirmada<TQ>(F_QuarteioDetalhe);
    q->ProcessoEtiqueta = true;
    const auto reconexoes = handle()->stats().reconnects;
    proxy_->cutAt(TcpProxy::simpleQuery("COMMIT"), c.corte);
    EXPECT_TRUE(grava(q));
    EXPECT_TRUE(proxy_->cutDone());
    EXPECT_FALSE(banco().inTransaction());
    EXPECT_EQ(handle()->stats().reconnects, reconexoes + 1);
    if (c.gravada) {
      // Recorded: the label follows as after a commit, and nothing is shown.
      EXPECT_TRUE(mostradas_.empty()) << mostradas_[0].text.toStdString();
      EXPECT_EQ(linhas("quarteio"), 1);
      EXPECT_EQ(valor("SELECT numero_caixa FROM kovar_pcp.lote_entrada"), q->U.NumeroEtiqueta);
      const auto jobs = etiquetas(1);
      ASSERT_EQ(jobs.size(), 1u);
      EXPECT_TRUE(jobs[0].contains(q->U.NumeroEtiqueta.toLatin1())) << jobs[0].toStdString();
    } else {
      // Not recorded: the failure path, and nothing left behind.
      ASSERT_EQ(mostradas_.size(), 1u);
      EXPECT_TRUE(mostradas_[0].text.contains(QStringLiteral("rolled back")))
          << mostradas_[0].text.toStdString();
      EXPECT_EQ(linhas("quarteio") + linhas("lote_entrada"), 0);
      EXPECT_TRUE(etiquetas().empty());
    }
    fechaTelas();
    exec(QStringLiteral("DELETE FROM kovar_pcp.quarteio"));
    exec(QStringLiteral("DELETE FROM kovar_pcp.lote_entrada"));
    exec(QStringLiteral("CALL pkg_kovar.set_empresa(1)"));  // the new session's company, as at set-up
    sink_.clear();
  }
}

// What a label showed each time it was painted: what the operator saw.
class Pintado : public QObject {
 public:
  explicit Pintado(QLabel* label) : label_(label) { label->installEventFilter(this); }
  ~Pintado() override {
    if (label_) label_->removeEventFilter(this);
  }
  QStringList textos;

 protected:
  bool eventFilter(QObject* o, QEvent* e) override {
    if (o == label_ && e->type() == QEvent::Paint) textos << label_->text();
    return false;
  }

 private:
  QPointer<QLabel> label_;
};

// The COMMIT held at the server past the reply timeout: the weighing's
// deferred check waits on a lock another session holds, and that session
// lets go at a moment that moves across the rounds: before the station
// gives up (an ordinary commit), just after (the COMMIT ends at the server
// before its backend is ended: found, labelled, nothing said), or later (the
// backend ended first: not committed, the failure path). Meanwhile the
// message line tells the operator that the station waits for the database.
TEST_F(PesagemDetalheGravacao, CommitPresoNoServidorSegueOQueOBancoGuardouDepoisDoFimDaSessao) {
  CommitEsperaTrava6902();
  const int antes = handle()->replyTimeout();
  handle()->setReplyTimeout(700);
  auto seguraHandle = tdb().connectAdmin();
  auto vigiaHandle = tdb().connectAdmin();
  db::Database segura, vigia;
  segura.setHandle(seguraHandle.get());
  vigia.setHandle(vigiaHandle.get());
  int comuns = 0, achadas = 0, desfeitas = 0;
  constexpr int kRodadas = 20;
  for (int rodada = 0; rodada < kRodadas; ++rodada) {
    SCOPED_TRACE(rodada);
    auto* q = confirmada<TQ>(F_QuarteioDetalhe);
    q->ProcessoEtiqueta = true;
    const auto reconexoes = handle()->stats().reconnects;
    segura.startTransaction();
    {
      db::Query trava(segura);
      trava.setSQL(QStringLiteral("SELECT pg_advisory_xact_lock(6902)"));
      trava.Open();
    }
    QString velho;
    std::thread soltar([&] {
      velho = testsupport::backendAtWork(vigia, QStringLiteral("OPER1"), QStringLiteral("COMMIT"));
      std::this_thread::sleep_for(std::chrono::milliseconds(560 + rodada * 20));
      segura.rollback();
    });
    bool seguiu = false;
    QStringList vistos;
    {
      Pintado pintado(q->lblMensagem);
      seguiu = grava(q);
      vistos = pintado.textos;
    }
    soltar.join();
    ASSERT_FALSE(velho.isEmpty());
    EXPECT_TRUE(seguiu);
    EXPECT_FALSE(banco().inTransaction());
    // The wait was shown while it lasted, and is gone once the outcome is known.
    EXPECT_TRUE(vistos.contains(TextoAguardandoBanco())) << vistos.join(u'|').toStdString();
    EXPECT_NE(q->lblMensagem->text(), TextoAguardandoBanco());
    const bool perdida = handle()->stats().reconnects > reconexoes;
    if (perdida) {
      EXPECT_FALSE(testsupport::backendListed(vigia, velho)) << "the given-up COMMIT is still at work";
    }
    const bool gravada = linhas("quarteio") == 1;
    if (gravada) {
      // Recorded: its label, and no word of a rollback.
      EXPECT_TRUE(mostradas_.empty()) << mostradas_[0].text.toStdString();
      const auto jobs = etiquetas(1);
      ASSERT_EQ(jobs.size(), 1u);
      EXPECT_TRUE(jobs[0].contains(q->U.NumeroEtiqueta.toLatin1())) << jobs[0].toStdString();
      (perdida ? achadas : comuns)++;
    } else {
      // Not recorded: the failure path (step of the rollback), nothing left.
      EXPECT_TRUE(perdida);
      ASSERT_EQ(mostradas_.size(), 1u);
      EXPECT_TRUE(mostradas_[0].text.contains(QStringLiteral("rolled back")))
          << mostradas_[0].text.toStdString();
      EXPECT_EQ(linhas("lote_entrada"), 0);
      EXPECT_TRUE(etiquetas().empty());
      ++desfeitas;
    }
    // Nothing of the old backend lands later.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(linhas("quarteio"), gravada ? 1 : 0);
    fechaTelas();
    exec(QStringLiteral("DELETE FROM kovar_pcp.quarteio"));
    exec(QStringLiteral("DELETE FROM kovar_pcp.lote_entrada"));
    exec(QStringLiteral("CALL pkg_kovar.set_empresa(1)"));
    sink_.clear();
  }
  handle()->setReplyTimeout(antes);
  std::printf("rounds: %d, committed in time %d, committed and found %d, rolled back %d\n", kRodadas, comuns,
              achadas, desfeitas);
  EXPECT_EQ(comuns + achadas + desfeitas, kRodadas);
  EXPECT_GT(achadas + desfeitas, 0);
}

// The COMMIT held at the server past its bound, and then the new
// connection's session held too: the step that takes the station's private
// rows over waits on a lock another session holds (as a write waits on a
// synchronous standby that is gone). The decision that follows the given-up
// COMMIT (connecting, ending the lost backend, the session's steps, the
// look-up) is bounded as a whole: the screen is free again soon after the
// COMMIT's bound, the wait line shown meanwhile, and then the outcome, never
// an empty form. The step's lock goes at a moment that moves across the
// rounds: within the decision (it asks, and goes on for what it finds) or
// past it (the box is named for the operator to look for), with the
// station's reply timeout short or unset.
TEST_F(PesagemDetalheGravacao, CommitPresoComOPassoDaSessaoPresoLiberaATelaNoLimite) {
  CommitEsperaTrava6902();
  // The station's own session steps, its private rows' key among them, and
  // its error form for what escapes the screen.
  DataModule_Library->GuardaSessao();
  ASSERT_TRUE(handle()->sessionSteps().contains(QStringLiteral("sessao")));
  ui::Application::instance().setOnException([](const std::exception_ptr& e) {
    if (F_Erro) F_Erro->Translate(e);
  });
  const int antes = handle()->replyTimeout();
  auto seguraHandle = tdb().connectAdmin();
  auto passoHandle = tdb().connectAdmin();
  auto vigiaHandle = tdb().connectAdmin();
  db::Database segura, passo, vigia;
  segura.setHandle(seguraHandle.get());
  passo.setHandle(passoHandle.get());
  vigia.setHandle(vigiaHandle.get());
  auto abre = [](db::Database& d, const QString& sql) {
    db::Query q(d);
    q.setSQL(sql);
    q.Open();
  };
  // The station's session step at work at the server, other than `fora`.
  auto passoEmEspera = [&](const QString& fora, int esperaMs) {
    const auto ate = std::chrono::steady_clock::now() + std::chrono::milliseconds(esperaMs);
    do {
      db::Query q(vigia);
      q.setSQL(
          QStringLiteral("SELECT pid FROM pg_stat_activity WHERE usename = 'OPER1' AND state = 'active'"
                         " AND query LIKE '%retoma_sessao%' AND pid::text <> :fora"));
      q.ParamByName(QStringLiteral("fora")).setAsString(fora.isEmpty() ? QStringLiteral("0") : fora);
      q.Open();
      if (!q.Eof()) return q.Fields(0).AsString();
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    } while (std::chrono::steady_clock::now() < ate);
    return QString();
  };
  struct Rodada {
    int limiteMs;  // the station's reply timeout (0: unset)
    bool aTempo;   // the step's lock goes while the decision waits
    int atrasoMs;
  };
  std::vector<Rodada> rodadas;
  for (int i = 0; i < 10; ++i) rodadas.push_back({1000, i % 2 == 0, 40 * i});
  rodadas.push_back({0, true, 200});
  rodadas.push_back({0, false, 0});
  int achadas = 0, nomeadas = 0;
  for (size_t rodada = 0; rodada < rodadas.size(); ++rodada) {
    const Rodada& r = rodadas[rodada];
    SCOPED_TRACE(rodada);
    handle()->setReplyTimeout(r.limiteMs);
    auto* q = confirmada<TQ>(F_QuarteioDetalhe);
    q->ProcessoEtiqueta = true;
    segura.startTransaction();
    abre(segura, QStringLiteral("SELECT pg_advisory_xact_lock(6902)"));
    passo.startTransaction();
    abre(passo, QStringLiteral("LOCK TABLE kovar_sessao.sessao_retomada IN SHARE MODE"));
    std::thread soltar([&] {
      const QString primeiro = passoEmEspera(QString(), 30000);
      if (r.aTempo)
        std::this_thread::sleep_for(std::chrono::milliseconds(50 + r.atrasoMs));
      else if (!primeiro.isEmpty())
        passoEmEspera(primeiro, 30000);  // the next connection's, once the decision gave up
      passo.rollback();
    });
    bool seguiu = false;
    QStringList vistos;
    const auto inicio = std::chrono::steady_clock::now();
    {
      Pintado pintado(q->lblMensagem);
      // As the confirmation runs it: what escapes meets the application's error form.
      ui::seam::Scope scope;
      ui::Application::instance().runGuarded([&] { seguiu = q->GravaPesagem(); });
      mostradas_ = scope.shown();
      vistos = pintado.textos;
    }
    const auto duracao = std::chrono::steady_clock::now() - inicio;
    soltar.join();
    segura.rollback();
    EXPECT_TRUE(seguiu);
    EXPECT_FALSE(banco().inTransaction());
    // Free again within the COMMIT's bound and the decision's, with room to spare.
    const int limiteCommit = r.limiteMs > 0 ? std::min(r.limiteMs, kEsperaCommitMs) : kEsperaCommitMs;
    EXPECT_LT(duracao, std::chrono::milliseconds(limiteCommit + kEsperaConfirmacaoMs + 4000));
    EXPECT_TRUE(vistos.contains(TextoAguardandoBanco())) << vistos.join(u'|').toStdString();
    EXPECT_NE(q->lblMensagem->text(), TextoAguardandoBanco());
    // One outcome shown, with its text.
    for (const auto& m : mostradas_)
      EXPECT_FALSE(m.text.trimmed().isEmpty()) << m.kind.toStdString() << " " << m.caption.toStdString();
    ASSERT_EQ(mostradas_.size(), 1u) << mostradas_[1].kind.toStdString() << ": "
                                     << mostradas_[1].text.toStdString();
    const QString texto = mostradas_[0].text;
    // The COMMIT's backend was ended while its lock was held: nothing recorded.
    EXPECT_EQ(linhas("quarteio") + linhas("lote_entrada"), 0);
    EXPECT_TRUE(etiquetas().empty());
    if (r.aTempo) {
      EXPECT_TRUE(texto.contains(QStringLiteral("rolled back"))) << texto.toStdString();
      ++achadas;
    } else {
      EXPECT_EQ(texto, TextoCaixaTalvezSemEtiqueta(q->U.NumeroEtiqueta));
      ++nomeadas;
    }
    fechaTelas();
    // The station's next statement finds its session as it was.
    EXPECT_EQ(valor(QStringLiteral("SELECT pkg_kovar.get_empresa()")), QStringLiteral("1"));
    sink_.clear();
  }
  ui::Application::instance().setOnException(nullptr);
  handle()->setReplyTimeout(antes);
  for (const char* nome : {"papel", "nls", "empresa", "sessao"})
    handle()->dropSessionStep(QString::fromLatin1(nome));
  std::printf("rounds: %zu, asked and found out %d, named for the operator %d\n", rodadas.size(), achadas,
              nomeadas);
}

}  // namespace
