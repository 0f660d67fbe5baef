/*
 * Runs conveyor label jobs against a test label database and a printer sink, and checks which
 * labels go out, in what order, and what the operator is shown. A Roteiro scripts a job and
 * collects its steps; JobTeste plays that script in place of the numbering, validation and
 * recording routines, while printing stays that of the base class. Jobs run on their own threads
 * and take turns by tickets of one shared TFixCriticalSection, so tests wait with WaitFor or
 * ui::waitFor, which also serve the calls that jobs make to the GUI thread. Paper output is read
 * only after waitForJobs, because the sink receives it asynchronously. The database is shared by
 * the whole suite, while the sink is new for each test.
 */
#include <gtest/gtest.h>

#include <QEvent>
#include <QPointer>
#include <QProgressBar>
#include <QStatusBar>
#include <QWidget>
#include <atomic>
#include <mutex>
#include <optional>
#include <set>
#include <system_error>
#include <thread>

#include "db/database.h"
#include "frame/module_frame.h"
#include "frame/u_kovar.h"
#include "peripherals/u_geraetiquetatesteira.h"
#include "printersink.h"
#include "printing/rawprint.h"
#include "privatecups.h"
#include "rtl/exceptions.h"
#include "testsupport/labeldb.h"
#include "ui/seam.h"
#include "ui/synchronize.h"

namespace {

// What a test job does in the steps that belong to the validation and
// recording routines, and what it saw.
struct Roteiro {
  QString prefixo = QStringLiteral("N");  // numbers drawn: prefixo + 1, 2, ...
  std::set<int> recusar;                  // labels refused by the validation
  int lancarNaEtiqueta = 0;               // GerarLoteEntrada throws on this label
  std::set<int> falharImpressao;          // labels numbered "FALHA" (no row to print)
  // Guards passos while the job's thread appends to it. The tests read passos without the lock,
  // which holds only because they do so after waiting for the job to end.
  std::mutex m;
  QStringList passos;
  // Count of draws, not of labels: a label that uses the screen's number does not advance it, and
  // a label later refused does.
  int sorteados = 0;
  // Must be set before the job is created, since JobTeste copies the pointer in its constructor.
  // The flag has to outlive the job; null means that nobody wants to know.
  std::atomic<bool>* destruido = nullptr;

  void anotar(const QString& s) {
    std::lock_guard l(m);
    passos << s;
  }
};

// Replaces the three overridable steps with scripted ones. Each notes its name and the label's
// iteration before doing anything else that can fail, so passos also shows the step at which a job
// stopped.
class JobTeste : public TGeraEtiquetaTesteira {
 public:
  JobTeste(const TEtiqueta& etq, bool interna, Roteiro* r)
      : TGeraEtiquetaTesteira(etq, interna), r_(r), destruido_(r->destruido) {}
  // The thread may free the job after the test has dropped its Roteiro: the
  // destructor touches only the flag the test keeps for it.
  ~JobTeste() override {
    if (destruido_) *destruido_ = true;
  }

 protected:
  // The draw is counted before the FALHA case is decided, so a label that fails to print still
  // uses up a number. With falharImpressao = {2}, three labels would get N1, FALHA and N3.
  QString GerarNumeroCaixa() override {
    const int n = ++r_->sorteados;
    r_->anotar(QStringLiteral("numerar %1").arg(etiqueta.iteracaoEtiquetas));
    if (r_->falharImpressao.count(etiqueta.iteracaoEtiquetas)) return QStringLiteral("FALHA");
    return r_->prefixo + QString::number(n);
  }
  // Only lowers validouEtq and never raises it, so a label after a refused one depends on the base
  // job to start it as valid again. Mensagem gets the text and the font size 12 that the refusal
  // test looks for.
  void ValidarEtiqueta() override {
    r_->anotar(QStringLiteral("validar %1").arg(etiqueta.iteracaoEtiquetas));
    if (r_->recusar.count(etiqueta.iteracaoEtiquetas)) {
      validouEtq = false;
      Mensagem(QStringLiteral("Etiqueta recusada %1").arg(etiqueta.iteracaoEtiquetas), 12);
    }
  }
  // Called only for requests with geraLoteEntrada set. Iterations count from 1, so the default
  // lancarNaEtiqueta of 0 matches no label and nothing is thrown.
  void GerarLoteEntrada() override {
    r_->anotar(QStringLiteral("gravar %1").arg(etiqueta.iteracaoEtiquetas));
    if (etiqueta.iteracaoEtiquetas == r_->lancarNaEtiqueta)
      throw db::EDatabaseError(QStringLiteral("falha na gravação"));
  }

 private:
  Roteiro* r_;
  std::atomic<bool>* destruido_;
};

// Records the panel's show and hide among the gauge's steps.
class Registro : public QObject {
 public:
  QStringList eventos;
  // Only observes: the result of the base class, false, lets the panel handle the event as usual.
  bool eventFilter(QObject* o, QEvent* ev) override {
    if (ev->type() == QEvent::Show) eventos << QStringLiteral("mostrar");
    if (ev->type() == QEvent::Hide) eventos << QStringLiteral("ocultar");
    return QObject::eventFilter(o, ev);
  }
};

// Fixture with one layout (70) and one recorded box (900, SV1) for all tests. Rows that a test
// commits stay for the following ones, so a test that counts rows has to filter them or clear its
// table first.
class GeraEtiquetaTesteira : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    bench = new labeltest::LabelBench;
    // One label: the box number between ^FD and ^FS; no row for "FALHA".
    bench->exec(
        QStringLiteral("INSERT INTO kovar_ven.layout_exp (id_layout_exp, descricao, ativo, novo_layout, sql, "
                       "layout_etiqueta) VALUES "
                       "(70, 'caixa', 1, 1, 'SELECT CAST(:NUMERO_CAIXA AS varchar) CAIXA FROM dual "
                       "WHERE CAST(:NUMERO_CAIXA AS varchar) <> ''FALHA''', '^XA^FD<<CAIXA>>^FS^XZ');"
                       "INSERT INTO kovar_pcp.lote_entrada (id_lote_entrada, numero_caixa, segunda_via) "
                       "VALUES (900, 'SV1', 0);"));
  }
  static void TearDownTestSuite() {
    delete bench;
    bench = nullptr;
  }
  // Each sink has its own address, so the station map must be rewritten along with it; otherwise
  // ZEBRA1 would still lead to the previous test's sink.
  void SetUp() override {
    sink = std::make_unique<printersink::PrinterSink>();
    bench->setStationMap("ZEBRA1=" + sink->url() + "\n");
  }
  // A ticket not given back would leave the jobs of later tests waiting for their turn, so each
  // test has to end with the shared lock free, including those that make a job throw or fail to
  // start.
  void TearDown() override { EXPECT_TRUE(TFixCriticalSection::Instancia().Livre()); }

  // Builds the smallest request that prints. Recording, validation and refreshes are left for each
  // test to turn on. The default number ISENTO is printed as it stands on each label and draws
  // none; an empty number makes the job draw one per label.
  static TEtiqueta pedido(int qtd, const QString& numero = QStringLiteral("ISENTO")) {
    TEtiqueta e;
    e.imprimeTesteira = true;
    e.qtdEtiquetas = qtd;
    e.numeroCaixa = numero;
    e.portaImpressora = QStringLiteral("ZEBRA1");
    e.idLayoutImpressao = 70;
    return e;
  }
  // The exact bytes the sink should receive: layout 70 with its field filled in, then a line end.
  // For A1 that is ^XA^FDA1^FS^XZ followed by CR LF.
  static QByteArray zpl(const QString& caixa) { return ("^XA^FD" + caixa + "^FS^XZ\r\n").toUtf8(); }
  std::vector<QByteArray> esperados(const QStringList& caixas) {
    std::vector<QByteArray> r;
    for (const QString& c : caixas) r.push_back(zpl(c));
    return r;
  }

  static labeltest::LabelBench* bench;
  std::unique_ptr<printersink::PrinterSink> sink;
};
labeltest::LabelBench* GeraEtiquetaTesteira::bench = nullptr;

// The turn is drawn when the job is created, not when its thread gets to run. Waiting for b first
// therefore also shows that a has ended, and the six labels come out as two unbroken groups.
TEST_F(GeraEtiquetaTesteira, DoisPedidosSeguidosSaemInteirosNaOrdemDoPedido) {
  ui::seam::Scope scope;
  Roteiro ra, rb;
  ra.prefixo = "A";
  rb.prefixo = "B";
  auto a = TGeraEtiquetaTesteira::CriarEtqDe<JobTeste>(pedido(3, ""), false, &ra);
  auto b = TGeraEtiquetaTesteira::CriarEtqDe<JobTeste>(pedido(3, ""), false, &rb);
  EXPECT_FALSE(b->processoTerminado());
  b->WaitFor();
  a->WaitFor();
  EXPECT_TRUE(a->processoTerminado());
  ASSERT_TRUE(sink->waitForJobs(6));
  EXPECT_EQ(sink->jobs(), esperados({"A1", "A2", "A3", "B1", "B2", "B3"}));
  EXPECT_TRUE(scope.shown().empty());
}

TEST_F(GeraEtiquetaTesteira, ExcecaoNoJobLiberaOLockEOProximoRoda) {
  ui::seam::Scope scope;
  Roteiro ra, rb;
  // Recording comes before printing, so the exception on label 1 keeps X1 off the paper and label
  // 2 is never reached. The number came from the screen, which is why no numbering step appears in
  // passos.
  ra.lancarNaEtiqueta = 1;
  TEtiqueta e = pedido(2, "X1");
  e.geraLoteEntrada = true;
  auto a = TGeraEtiquetaTesteira::CriarEtqDe<JobTeste>(e, false, &ra);
  auto b = TGeraEtiquetaTesteira::CriarEtqDe<JobTeste>(pedido(1, "Y1"), false, &rb);
  b->WaitFor();
  EXPECT_TRUE(a->processoTerminado());
  EXPECT_EQ(ra.passos, QStringList({"gravar 1"}));  // the rest of the job is dropped
  ASSERT_TRUE(sink->waitForJobs(1));
  EXPECT_EQ(sink->jobs(), esperados({"Y1"}));
}

// The screen's 777 goes to label 1 and the draws begin at label 2. The script's own counter starts
// there, so labels 2 and 3 carry N1 and N2, not N2 and N3.
TEST_F(GeraEtiquetaTesteira, NumeroDaTelaServeSoAPrimeiraEtiqueta) {
  ui::seam::Scope scope;
  Roteiro r;
  auto job = TGeraEtiquetaTesteira::CriarEtqDe<JobTeste>(pedido(3, "777"), false, &r);
  job->WaitFor();
  ASSERT_TRUE(sink->waitForJobs(3));
  EXPECT_EQ(sink->jobs(), esperados({"777", "N1", "N2"}));
  EXPECT_EQ(r.passos, QStringList({"numerar 2", "numerar 3"}));
}

// The exempt number is recognised in lower case too and printed as typed on both labels. With the
// single label of the empty request, that makes three jobs at the sink.
TEST_F(GeraEtiquetaTesteira, NumeracaoDaCaixaIsentaEVazia) {
  ui::seam::Scope scope;
  Roteiro isenta, vazia;
  auto a = TGeraEtiquetaTesteira::CriarEtqDe<JobTeste>(pedido(2, "isento"), false, &isenta);
  auto b = TGeraEtiquetaTesteira::CriarEtqDe<JobTeste>(pedido(0, ""), false, &vazia);
  b->WaitFor();
  EXPECT_TRUE(isenta.passos.isEmpty());
  EXPECT_EQ(vazia.passos, QStringList({"numerar 1"}));  // 0 labels count as 1
  ASSERT_TRUE(sink->waitForJobs(3));
  EXPECT_EQ(sink->jobs(), esperados({"isento", "isento", "N1"}));
}

TEST_F(GeraEtiquetaTesteira, CancelarDuranteAQuartaDeDez) {
  ui::seam::Scope scope;
  QProgressBar barra;
  QStatusBar status;
  Roteiro r;
  TEtiqueta e = pedido(10, "");
  e.BarraProgressao = &barra;
  e.BarraStatus = &status;
  std::shared_ptr<TGeraEtiquetaTesteira> job;
  QStringList mensagens;
  QObject::connect(&status, &QStatusBar::messageChanged, &status, [&](const QString& m) { mensagens << m; });
  // Connected before the job exists so that no gauge step is missed; the lambda captures the
  // variable by reference and tests it because it is filled only afterwards. Terminate arrives
  // when the gauge reaches 4, before label 4 is printed, and that label is still finished: the job
  // stops between labels, not inside one.
  QObject::connect(&barra, &QProgressBar::valueChanged, &barra, [&](int v) {
    if (v == 4 && job) job->Terminate();
  });
  job = TGeraEtiquetaTesteira::CriarEtqDe<JobTeste>(e, false, &r);
  job->WaitFor();
  EXPECT_TRUE(job->Terminated());
  ASSERT_TRUE(sink->waitForJobs(4));
  EXPECT_EQ(sink->jobCount(), 4);
  EXPECT_EQ(status.currentMessage(), QStringLiteral("Etiquetas Impressas: 4 de 10"));
  EXPECT_EQ(barra.maximum(), 10);
  EXPECT_EQ(barra.value(), 4);
  ASSERT_FALSE(mensagens.isEmpty());
  EXPECT_EQ(mensagens.first(), QStringLiteral("Etiquetas : 1 de 10"));
}

TEST_F(GeraEtiquetaTesteira, RecusaNaSegundaDeTresSegueParaATerceira) {
  ui::seam::Scope scope;
  QProgressBar barra;
  Roteiro r;
  // The refused label has already drawn N2, so the paper shows N1 and N3. The gauge still reaches
  // 3 because it counts labels handled, not labels printed.
  r.recusar = {2};
  TEtiqueta e = pedido(3, "");
  e.validaTesteira = true;
  e.BarraProgressao = &barra;
  auto job = TGeraEtiquetaTesteira::CriarEtqDe<JobTeste>(e, false, &r);
  // The refusal's message box is served while the GUI thread waits here.
  job->WaitFor();
  EXPECT_EQ(barra.value(), 3);
  ASSERT_TRUE(sink->waitForJobs(2));
  EXPECT_EQ(sink->jobs(), esperados({"N1", "N3"}));
  const auto shown = scope.shown();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].kind, QStringLiteral("TF_MensagemPadrao"));
  EXPECT_EQ(shown[0].text, QStringLiteral("Etiqueta recusada 2"));
  EXPECT_EQ(shown[0].fontSize, 12);
}

// With etiquetaRetornoMateriaPrima set, a refusal ends the whole job instead of one label: labels
// 3 and 4 are not even numbered.
TEST_F(GeraEtiquetaTesteira, RecusaNumRetornoDeMateriaPrimaEncerraOJob) {
  ui::seam::Scope scope;
  Roteiro r;
  r.recusar = {2};
  TEtiqueta e = pedido(4, "");
  e.validaTesteira = true;
  e.etiquetaRetornoMateriaPrima = true;
  auto job = TGeraEtiquetaTesteira::CriarEtqDe<JobTeste>(e, false, &r);
  job->WaitFor();
  EXPECT_EQ(r.passos, QStringList({"numerar 1", "validar 1", "numerar 2", "validar 2"}));
  ASSERT_TRUE(sink->waitForJobs(1));
  EXPECT_EQ(sink->jobs(), esperados({"N1"}));
}

TEST_F(GeraEtiquetaTesteira, PainelSoAposImpressaoBemSucedidaOuSemImpressao) {
  ui::seam::Scope scope;
  // One row per situation: labels asked for, whether they print, which are refused or fail, and
  // the expected sequence of events. The order matters: the gauge moves first, and the panel shows
  // and hides only if that label printed, or was accepted when printing is off.
  struct Caso {
    const char* nome;
    int qtd;
    bool imprime;
    std::set<int> recusar, falhar;
    QStringList eventos;
  };
  const std::vector<Caso> casos = {
      {"imprime", 1, true, {}, {}, {"progresso 1", "mostrar", "ocultar"}},
      {"falha na segunda", 2, true, {}, {2}, {"progresso 1", "mostrar", "ocultar", "progresso 2"}},
      {"sem impressao", 1, false, {}, {}, {"progresso 1", "mostrar", "ocultar"}},
      {"recusada", 2, false, {1}, {}, {"progresso 1", "progresso 2", "mostrar", "ocultar"}},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nome);
    QWidget painel;
    QProgressBar barra;
    Registro reg;
    painel.installEventFilter(&reg);
    QObject::connect(&barra, &QProgressBar::valueChanged, &barra, [&](int v) {
      // The gauge's reset to 0 is no label, so it is kept out of the sequence.
      if (v > 0) reg.eventos << QStringLiteral("progresso %1").arg(v);
    });
    Roteiro r;
    r.recusar = c.recusar;
    r.falharImpressao = c.falhar;
    TEtiqueta e = pedido(c.qtd, "");
    e.imprimeTesteira = c.imprime;
    // Validation is turned on only for the case that refuses a label; without it the job would not
    // ask and recusar would have no effect.
    e.validaTesteira = !c.recusar.empty();
    e.pnlConfirmaPesagem = &painel;
    e.BarraProgressao = &barra;
    auto job = TGeraEtiquetaTesteira::CriarEtqDe<JobTeste>(e, false, &r);
    job->WaitFor();
    EXPECT_EQ(reg.eventos, c.eventos);
    EXPECT_FALSE(painel.isVisible());
    painel.removeEventFilter(&reg);
  }
}

TEST_F(GeraEtiquetaTesteira, SegundaViaMarcadaEDesmarcadaQuandoAImpressaoFalha) {
  ui::seam::Scope scope;
  // Gives the box's mark and its number of second-copy rows as mark/rows. After the good print it
  // is 1/1. After the failed one it is 0/2: the mark is cleared, but the row inserted for that
  // attempt stays.
  auto segundaVia = [] {
    db::Query q(BancoDaBiblioteca());
    q.setSQL(
        "SELECT segunda_via S, (SELECT count(*) FROM kovar_pcp.segunda_via WHERE id_lote_entrada = 900) N "
        "FROM kovar_pcp.lote_entrada WHERE id_lote_entrada = 900");
    q.Open();
    return QString("%1/%2").arg(q.FieldByName("S").AsInteger()).arg(q.FieldByName("N").AsInteger());
  };
  TEtiqueta e = pedido(1, "SV1");
  e.seta2ViaImpressa = true;
  e.idLoteEntrada = rtl::Variant(900.0);
  e.idMotivoSegundaVia = rtl::Variant(3);
  e.nomeTerminal = "EST1";
  TGeraEtiquetaTesteira::CriarEtq(e, false)->WaitFor();
  EXPECT_EQ(segundaVia(), "1/1");
  ASSERT_TRUE(sink->waitForJobs(1));

  e.portaImpressora = "NAOMAPEADA";  // the print fails: the mark goes back
  TGeraEtiquetaTesteira::CriarEtq(e, false)->WaitFor();
  EXPECT_EQ(segundaVia(), "0/2");
  ASSERT_EQ(scope.shown().size(), 1u);
  EXPECT_EQ(scope.shown()[0].text, "Problemas ao abrir conexão com a porta NAOMAPEADA da impressora !");
}

// Jobs run their statements on the library's own connection, so a transaction opened by the screen
// takes them in. The job must not commit or roll it back: inTransaction still holds after the job,
// and the screen's rollback removes the row. The printed label is outside the transaction and
// stays out.
TEST_F(GeraEtiquetaTesteira, OsComandosDoJobEntramNaTransacaoAbertaDaTela) {
  ui::seam::Scope scope;
  auto linhas = [] {
    db::Query q(BancoDaBiblioteca());
    // Filters by this test's own station name, because box 900 may already have rows from other
    // tests.
    q.setSQL("SELECT count(*) N FROM kovar_pcp.segunda_via WHERE estacao = 'TRANS'");
    q.Open();
    return q.FieldByName("N").AsInteger();
  };
  TEtiqueta e = pedido(1, "SV1");
  e.seta2ViaImpressa = true;
  e.idLoteEntrada = rtl::Variant(900.0);
  e.nomeTerminal = "TRANS";
  db::Database& banco = BancoDaBiblioteca();
  banco.startTransaction();
  TGeraEtiquetaTesteira::CriarEtq(e, false)->WaitFor();
  EXPECT_TRUE(banco.inTransaction());
  EXPECT_EQ(linhas(), 1);
  banco.rollback();  // the screen gives its transaction up: the job's marks go with it
  EXPECT_EQ(linhas(), 0);
  ASSERT_TRUE(sink->waitForJobs(1));
}

TEST_F(GeraEtiquetaTesteira, ConsultasDaTelaReabertasNaTela) {
  ui::seam::Scope scope;
  bench->exec(
      "CREATE TABLE IF NOT EXISTS public.saldo_teste (codigo_produto varchar(10), saldo numeric);"
      "DELETE FROM public.saldo_teste;"
      "INSERT INTO public.saldo_teste VALUES ('P1', 1), ('P2', 2), ('P3', 3);");
  db::Query resumo(BancoDaBiblioteca()), saldo(BancoDaBiblioteca()), pallet(BancoDaBiblioteca());
  resumo.setSQL("SELECT count(*) N FROM public.saldo_teste");
  saldo.setSQL("SELECT codigo_produto, saldo FROM public.saldo_teste ORDER BY codigo_produto");
  // A query that can be made to fail by the row count alone. With 3 rows it gives 1/(3-4) = -1 and
  // opens; with 4 it divides by zero; with the 1 row left for the second job it gives 1/(1-4),
  // which is 0 in integer division, and opens again.
  pallet.setSQL("SELECT 1/(SELECT count(*) - 4 FROM public.saldo_teste) X");  // fails with 4 rows
  resumo.Open();
  saldo.Open();
  saldo.Locate("CODIGO_PRODUTO", rtl::Variant("P2"));
  pallet.Open();
  bench->exec("INSERT INTO public.saldo_teste VALUES ('P0', 0);");
  TEtiqueta e = pedido(1);
  e.Q_Resumo = &resumo;
  e.Q_SaldoProducao = &saldo;
  e.Q_BuscaPallet = &pallet;
  TGeraEtiquetaTesteira::CriarEtq(e, false)->WaitFor();
  EXPECT_EQ(resumo.FieldByName("N").AsInteger(), 4);
  ASSERT_TRUE(saldo.Active());
  EXPECT_EQ(saldo.RecordCount(), 4);
  EXPECT_EQ(saldo.FieldByName("CODIGO_PRODUTO").AsString(), "P2");  // still on the product it showed
  bench->exec("DELETE FROM public.saldo_teste WHERE codigo_produto <> 'P0';");
  TGeraEtiquetaTesteira::CriarEtq(e, false)->WaitFor();
  // Read after both jobs: a single message shows that the first failed to reopen the pallet query
  // and that the second did so without complaint.
  const auto shown = scope.shown();
  ASSERT_EQ(shown.size(), 1u);  // the first job could not reopen the pallet query
  EXPECT_EQ(shown[0].text, "Problemas com a impressão da Etiqueta Pallet!");
  EXPECT_EQ(shown[0].fontSize, 20);
  EXPECT_EQ(saldo.RecordCount(), 1);
  ASSERT_TRUE(sink->waitForJobs(2));
}

// Uses a section of its own, not the shared one. Tickets are served in the order drawn, and one
// released before its turn is skipped when the turn gets there. The value -1 means c has not
// entered; a takes the count from 0 to 1, so c must read 1.
TEST(TFixCriticalSection, PorOrdemDeSenhaEDesistenciaNaoTrava) {
  TFixCriticalSection secao;
  const auto a = secao.TirarSenha(), b = secao.TirarSenha(), c = secao.TirarSenha();
  std::atomic<int> ordem{0}, vezDeC{-1};
  std::thread tc([&] {
    secao.Aguardar(c);
    vezDeC = ordem++;
    secao.Liberar(c);
  });
  secao.Aguardar(a);
  secao.Liberar(b);              // b gives its turn up before it came
  EXPECT_EQ(vezDeC.load(), -1);  // c still waits for a
  ordem++;
  secao.Liberar(a);
  tc.join();
  EXPECT_EQ(vezDeC.load(), 1);
  EXPECT_TRUE(secao.Livre());
}

TEST_F(GeraEtiquetaTesteira, EsperaOLockSalvoComUsaSpoolImpressora) {
  ui::seam::Scope scope;
  TFixCriticalSection& secao = TFixCriticalSection::Instancia();
  // Drawn before either job is created, so it stands ahead of both. The job that waits for the
  // lock cannot end until this ticket is released, while the one with usaSpoolImpressora ends
  // although it was requested later.
  const auto senha = secao.TirarSenha();  // someone else's job holds the lock
  TEtiqueta e = pedido(1);
  e.imprimeTesteira = false;
  auto comLock = TGeraEtiquetaTesteira::CriarEtq(e, false);
  e.usaSpoolImpressora = true;
  auto isento = TGeraEtiquetaTesteira::CriarEtq(e, false);
  isento->WaitFor();
  EXPECT_FALSE(comLock->processoTerminado());
  secao.Liberar(senha);
  comLock->WaitFor();
  EXPECT_TRUE(comLock->processoTerminado());
}

// A job keeps itself alive while it runs, so the requester may drop its handle at once. A handle
// that is kept stays valid after the end, and the object goes only when that last handle is reset.
TEST_F(GeraEtiquetaTesteira, OJobSeLiberaSozinhoEOHandleGuardadoContinuaValido) {
  ui::seam::Scope scope;
  std::atomic<bool> solto{false}, guardadoSolto{false};
  Roteiro r1, r2;
  r1.destruido = &solto;
  r2.destruido = &guardadoSolto;
  std::weak_ptr<TGeraEtiquetaTesteira> fraco;
  {
    auto job = TGeraEtiquetaTesteira::CriarEtqDe<JobTeste>(pedido(1), false, &r1);
    fraco = job;
  }  // the requester lets go at once
  auto guardado = TGeraEtiquetaTesteira::CriarEtqDe<JobTeste>(pedido(1), false, &r2);
  guardado->WaitFor();
  // WaitFor reports the end of the work, not the release of the job's own reference. The test
  // therefore waits until its handle is the only one left before it checks who frees the object.
  ui::waitFor([&] { return solto.load() && guardado.use_count() == 1; });
  EXPECT_TRUE(fraco.expired());
  EXPECT_TRUE(guardado->processoTerminado());
  guardado->Terminate();  // harmless after the end
  EXPECT_FALSE(guardadoSolto.load());
  guardado.reset();
  EXPECT_TRUE(guardadoSolto.load());
}

TEST_F(GeraEtiquetaTesteira, MuitasEtiquetasEmQuatroPedidosComATelaConsultando) {
  ui::seam::Scope scope;
  constexpr int kPedidos = 4, kPorPedido = 50;
  db::Query resumo(BancoDaBiblioteca());
  resumo.setSQL("SELECT count(*) N FROM kovar_ven.layout_exp");
  // Held by pointer because each job keeps the raw address of its Roteiro, which must not move as
  // the vector grows; the mutex inside also makes a Roteiro impossible to move.
  std::vector<std::unique_ptr<Roteiro>> roteiros;
  std::vector<PGeraEtiquetaTesteira> jobs;
  QStringList esperadas;
  for (int p = 0; p < kPedidos; ++p) {
    roteiros.push_back(std::make_unique<Roteiro>());
    roteiros.back()->prefixo = QStringLiteral("P%1-").arg(p);
    TEtiqueta e = pedido(kPorPedido, "");
    e.Q_Resumo = &resumo;
    jobs.push_back(TGeraEtiquetaTesteira::CriarEtqDe<JobTeste>(e, false, roteiros.back().get()));
    for (int i = 1; i <= kPorPedido; ++i) esperadas << QStringLiteral("P%1-%2").arg(p).arg(i);
  }
  int consultas = 0, falhas = 0;
  // The condition doubles as the screen's work: on each check it runs a query on the same
  // connection the jobs use, so statements from both sides interleave. Exceptions are counted
  // instead of escaping, and the wait ends once all four jobs have finished.
  ui::waitFor([&] {
    try {
      db::Query q(BancoDaBiblioteca());
      q.setSQL("SELECT count(*) N FROM kovar_pcp.lote_entrada WHERE numero_caixa <> :c");
      q.ParamByName("c").setAsString("x");
      q.Open();
      ++consultas;
    } catch (...) {
      ++falhas;
    }
    for (auto& j : jobs)
      if (!j->processoTerminado()) return false;
    return true;
  });
  EXPECT_EQ(falhas, 0);
  EXPECT_GT(consultas, 0);
  EXPECT_TRUE(scope.shown().empty());
  ASSERT_TRUE(sink->waitForJobs(kPedidos * kPorPedido));
  EXPECT_EQ(sink->jobs(), esperados(esperadas));
}

TEST_F(GeraEtiquetaTesteira, SegundoDBSyncEsperaOJobQueRodaEOJobSaiInteiro) {
  ui::seam::Scope scope;
  // Long enough for the job to be still running when DBSync is called after the first gauge step;
  // otherwise there would be nothing for it to wait for.
  constexpr int kEtiquetas = 50;
  QProgressBar barra;
  db::Query resumo(BancoDaBiblioteca());
  resumo.setSQL("SELECT count(*) N FROM kovar_ven.layout_exp");
  resumo.Open();
  Roteiro r;
  TEtiqueta e = pedido(kEtiquetas, "");
  e.BarraProgressao = &barra;
  e.Q_Resumo = &resumo;
  auto job = TGeraEtiquetaTesteira::CriarEtqDe<JobTeste>(e, false, &r);
  ui::waitFor([&] { return barra.value() >= 1; });  // the job is under way
  db::Handle* handle = BancoDaBiblioteca().handle();
  frame::DBSync(nullptr, handle, nullptr);
  EXPECT_TRUE(job->processoTerminado());  // waited for, not cut short
  EXPECT_EQ(BancoDaBiblioteca().handle(), handle);
  EXPECT_FALSE(resumo.Active());  // and then every dataset was closed
  EXPECT_TRUE(scope.shown().empty());
  QStringList caixas;
  for (int i = 1; i <= kEtiquetas; ++i) caixas << QStringLiteral("N%1").arg(i);
  ASSERT_TRUE(sink->waitForJobs(kEtiquetas));
  EXPECT_EQ(sink->jobs(), esperados(caixas));
}

TEST_F(GeraEtiquetaTesteira, JobQueNaoConsegueIniciarTerminaComoFalho) {
  ui::seam::Scope scope;
  std::atomic<bool> solto{false};
  Roteiro r;
  r.destruido = &solto;
  // Stands in for the step that starts the thread and throws what std::thread throws when the
  // system has no resources for one. The job has to turn it into an rtl::Exception and undo what
  // it already took: its ticket, its place among the active jobs and its own reference.
  TGeraEtiquetaTesteira::DefinirIniciadorThread([](std::function<void()>) -> std::thread {
    throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
  });
  QString erro;
  try {
    TGeraEtiquetaTesteira::CriarEtqDe<JobTeste>(pedido(1, "NAO"), false, &r);
  } catch (const rtl::Exception& ex) {
    erro = ex.message();
  }
  // The starter is static and would outlive this test, so the normal one is put back before any
  // check and before the next job is created.
  TGeraEtiquetaTesteira::DefinirIniciadorThread({});
  EXPECT_TRUE(erro.startsWith("Thread creation error: ")) << erro.toStdString();
  EXPECT_TRUE(solto.load());
  EXPECT_EQ(TGeraEtiquetaTesteira::JobsAtivos(), 0);
  EXPECT_TRUE(TFixCriticalSection::Instancia().Livre());
  // Nothing waits for it: the next job runs and waiting for all returns.
  Roteiro r2;
  auto seguinte = TGeraEtiquetaTesteira::CriarEtqDe<JobTeste>(pedido(1, "SIM"), false, &r2);
  TGeraEtiquetaTesteira::AguardarTodos();
  EXPECT_TRUE(seguinte->processoTerminado());
  ASSERT_TRUE(sink->waitForJobs(1));
  EXPECT_EQ(sink->jobs(), esperados({"SIM"}));
}

// A screen that owns the queries a job refreshes.
class TelaComConsultas : public QWidget {
 public:
  // The queries are members, so they are destroyed with the widget. Each is opened on one constant
  // row and depends on no table that other tests change.
  explicit TelaComConsultas(db::Database& b)
      : rastreabilidade(b), resumo(b), pallet(b), saldo(b), interna(b) {
    for (db::Query* q : {&rastreabilidade, &resumo, &pallet, &saldo, &interna}) {
      q->setSQL("SELECT 'P1' CODIGO_PRODUTO, 1 ID FROM dual");
      q->Open();
    }
  }
  db::Query rastreabilidade, resumo, pallet, saldo, interna;
};

TEST_F(GeraEtiquetaTesteira, TelaFechadaNoMeioDoJobNaoTemSuasConsultasTocadas) {
  ui::seam::Scope scope;
  QProgressBar barra;  // not the screen's: it outlives it
  QPointer<TelaComConsultas> tela = new TelaComConsultas(BancoDaBiblioteca());
  Roteiro r;
  TEtiqueta e = pedido(4, "");
  e.BarraProgressao = &barra;
  e.Q_Rastreabilidade = &tela->rastreabilidade;
  e.Q_Resumo = &tela->resumo;
  e.Q_BuscaPallet = &tela->pallet;
  e.Q_SaldoProducao = &tela->saldo;
  e.Q_EtiquetaInternaTela = &tela->interna;
  // The screen closes between the gauge and the refreshes of label 2.
  QObject::connect(&barra, &QProgressBar::valueChanged, &barra, [&](int v) {
    // Runs on the GUI thread inside the gauge's signal, so the five queries disappear while label
    // 2 is under way. The job must notice this before it refreshes them, and labels 3 and 4 must
    // still be printed.
    if (v == 2) delete tela.data();
  });
  auto job = TGeraEtiquetaTesteira::CriarEtqDe<JobTeste>(e, false, &r);
  job->WaitFor();
  EXPECT_TRUE(tela.isNull());
  EXPECT_EQ(barra.value(), 4);
  EXPECT_TRUE(scope.shown().empty());  // the pallet query gone is no failure to reopen it
  ASSERT_TRUE(sink->waitForJobs(4));
  EXPECT_EQ(sink->jobs(), esperados({"N1", "N2", "N3", "N4"}));
}

// What cannot change during a job (the layout, the company, the printer
// resolution, the station map) is read once: each further new-format label
// runs its data query and its use mark, nothing more.
TEST_F(GeraEtiquetaTesteira, CadaEtiquetaAMaisSoConsultaOsDadosEMarcaOUso) {
  ui::seam::Scope scope;
  db::Handle& h = BancoDaBiblioteca().requireHandle();
  auto comandosDoJob = [&](int etiquetas) {
    sink->clear();
    h.resetStats();
    auto job = TGeraEtiquetaTesteira::CriarEtq(pedido(etiquetas), false);
    job->WaitFor();
    EXPECT_TRUE(sink->waitForJobs(etiquetas));
    return h.stats().statements;
  };
  const auto uma = comandosDoJob(1);
  const auto seis = comandosDoJob(6);
  // What is read once per job appears in both counts and cancels out. The remaining 5 labels may
  // cost 2 statements each, so the difference must be exactly 10; a new statement per label would
  // make it 15.
  EXPECT_EQ(seis - uma, 5u * 2u);
  EXPECT_TRUE(scope.shown().empty());
}

// A spooler that takes the connection and never answers holds no label
// forever: the label fails with its port message once the spooler timeout
// passed, and the job queued behind it prints.
TEST_F(GeraEtiquetaTesteira, SpoolerQueNuncaRespondeFalhaAEtiquetaEOProximoJobImprime) {
  ui::seam::Scope scope;
  std::optional<printersink::MuteSpooler> mudo(std::in_place);
  // This setting lasts beyond the test, so it is set back right after the wait, ahead of the
  // ASSERT lines, which leave the function when they fail.
  printing::setSpoolerTimeout(500);
  TEtiqueta generico = pedido(1);
  generico.portaImpressora = QStringLiteral("GENERIC");
  auto primeiro = TGeraEtiquetaTesteira::CriarEtq(generico, false);
  auto segundo = TGeraEtiquetaTesteira::CriarEtq(pedido(1), false);
  // The second job's turn comes only after the first gives up its own, so waiting for the second
  // covers both.
  segundo->WaitFor();
  printing::setSpoolerTimeout(0);
  mudo.reset();
  EXPECT_TRUE(primeiro->processoTerminado());
  ASSERT_EQ(scope.shown().size(), 1u);
  EXPECT_EQ(scope.shown()[0].text, "Problemas ao abrir conexão com a porta GENERIC da impressora !");
  ASSERT_TRUE(sink->waitForJobs(1));
  EXPECT_EQ(sink->jobs(), esperados({"ISENTO"}));
}

}  // namespace

// The host unloads the module right after its exit routine: a job still
// running (here it needs the screen before it prints) is served and waited
// for, so neither the job nor a call it queued runs unloaded code.
class JobQueChamaATela : public JobTeste {
 public:
  JobQueChamaATela(const TEtiqueta& etq, bool interna, Roteiro* r, std::atomic<bool>* servida)
      : JobTeste(etq, interna, r), servida_(servida) {}

 protected:
  QString GerarNumeroCaixa() override {
    // Blocks the job's thread until the GUI thread has run the call. If LibExit only waited for
    // the thread without serving such calls, each side would wait for the other.
    ui::synchronize([this] { *servida_ = true; });
    return JobTeste::GerarNumeroCaixa();
  }

 private:
  std::atomic<bool>* servida_;
};

TEST_F(GeraEtiquetaTesteira, LibExitEsperaOsJobsEServeSuasChamadas) {
  ui::seam::Scope scope;
  std::atomic<bool> servida{false}, solto{false};
  Roteiro r;
  r.destruido = &solto;
  // Only a weak reference is kept, so the job's own reference is the last one and its destruction
  // must be complete by the time LibExit returns.
  std::weak_ptr<TGeraEtiquetaTesteira> fraco =
      TGeraEtiquetaTesteira::CriarEtqDe<JobQueChamaATela>(pedido(3, ""), false, &r, &servida);
  frame::LibExit();
  EXPECT_TRUE(servida.load());
  EXPECT_TRUE(solto.load());
  EXPECT_TRUE(fraco.expired());
  EXPECT_EQ(TGeraEtiquetaTesteira::JobsAtivos(), 0);
  ASSERT_TRUE(sink->waitForJobs(3));
  EXPECT_EQ(sink->jobs(), esperados({"N1", "N2", "N3"}));
}
