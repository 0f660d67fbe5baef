/*
 * Runs the steps of a label job against a test database: numbering the box, checking the request,
 * recording the box, giving it a shelf slot, and undoing this when a step fails. Tests build a
 * request with pedido(), wrap it in a JobDireto and call the steps in order; the last two use the
 * real label thread and a printer sink. Results are read from job.validouEtq, from the messages
 * caught by ui::seam::Scope and from the rows in the tables. The bench is shared by the whole
 * suite, so changes to tables that SetUp does not reset reach later tests.
 */
#include <gtest/gtest.h>

#include <QStringList>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <thread>

#include "db/database.h"
#include "frame/datamodule_library.h"
#include "frame/u_kovar.h"
#include "peripherals/u_geraetiquetatesteira.h"
#include "peripherals/u_validacaoetiqueta.h"
#include "printersink.h"
#include "rtl/datetime.h"
#include "rtl/exceptions.h"
#include "rtl/format.h"
#include "testsupport/labeldb.h"
#include "testsupport/stationsession.h"
#include "ui/seam.h"

namespace {

// A job whose steps the test calls one by one (no thread, no label lock);
// it records the reasons of its undos.
class JobDireto : public TGeraEtiquetaTesteira {
 public:
  // The request is changed in the argument itself, before the base class is built, so the base
  // constructor already receives it with usaSpoolImpressora set. That is also why semLock is
  // static: no member of this object exists yet at that point.
  explicit JobDireto(const TEtiqueta& e) : TGeraEtiquetaTesteira(semLock(e), false) {}
  using TGeraEtiquetaTesteira::MarcarSegundaVia;
  QStringList motivos;
  // The reason is noted before the base undo runs, so it is kept even when that undo throws. Tests
  // read motivos to learn which step asked for the undo, since each reason starts with a number
  // such as 01, 05 or 06.
  void DesfazerEtiqueta(const QString& motivo) override {
    motivos << motivo;
    TGeraEtiquetaTesteira::DesfazerEtiqueta(motivo);
  }

 private:
  // Takes the request by value, so the flag is set on a copy and the test's own request can be
  // used again for another job.
  static TEtiqueta semLock(TEtiqueta e) {
    e.usaSpoolImpressora = true;
    return e;
  }
};

// Looks up the library's database at each call. The queries therefore run on whatever handle it
// holds at that moment: after reprocessaComoOperador that is the operator's session, until volta()
// puts the owner's back.
db::Database& banco() { return DataModule_Library->Database1; }

QString valor(const QString& sql) {
  db::Query q(banco());
  q.setSQL(sql);
  q.Open();
  return q.Eof() ? QStringLiteral("<none>") : q.Fields(0).AsString();
}

// Holds one bench for the whole suite because the schema and master data are set up once. Before
// each test SetUp clears the boxes, ledger, slots and undo records; other tables keep what a test
// leaves in them, which is why many tests end with their own deletes.
class ValidacaoEtiqueta : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    bench = new labeltest::LabelBench;
    bench->exec(QStringLiteral(
        "INSERT INTO kovar_fis.empresa (codigo_empresa, razao_social, sif) VALUES (1, 'Frigorifico', '123') "
        "  ON CONFLICT DO NOTHING;"
        "INSERT INTO kovar_pcp.linha_producao (id_linha_producao, codigo_empresa, codigo_fabrica, "
        "tipo_processo) VALUES "
        "  (5, 1, '7', 'D'), (6, 1, 'X', 'D');"
        "INSERT INTO kovar_pcp.parametro_numero_etiqueta (codigo_empresa, formato_numero_caixa, "
        "imprime_empresa) "
        "  VALUES (1, NULL, 1);"
        "INSERT INTO kovar_pcp.parametro_lote (id_parametro_lote, numero_lote) VALUES (1, 10);"
        "INSERT INTO kovar_ven.produto (sequencial_produto, codigo_produto, descricao) VALUES (100, 1000, "
        "'Picanha');"
        "INSERT INTO kovar_ven.produto_pcp (sequencial_produto, id_idioma, descricao) VALUES (100, 2, 'Rump "
        "cap');"
        "INSERT INTO kovar_pcp.tabela_pcp (id_tabela_pcp, codigo_empresa, id_linha_producao, situacao) "
        "  VALUES (50, 1, 5, 'A');"
        "INSERT INTO kovar_pcp.item_tabela_pcp (id_item_tabela_pcp, id_tabela_pcp, sequencial_produto, "
        "situacao, "
        "  quantidade_produzir, tolerancia) VALUES (60, 50, 100, 'A', 100, NULL);"
        "INSERT INTO kovar_pcp.prateleira (id_prateleira, sequencial_produto, corredor, numero_prateleira) "
        "VALUES "
        "  (1, 100, 1, 1), (2, 100, 1, 2);"
        "INSERT INTO kovar_pcp.item_prateleira (id_item_prateleira, id_prateleira, ordem) "
        "  SELECT g, CASE WHEN g <= 20 THEN 1 ELSE 2 END, ((g - 1) % 20) + 1 FROM generate_series(1, 40) g;"
        // Records what the box's delete saw, and fails the delete of box 999999.
        "CREATE TABLE public.visto_no_delete (id_lote_entrada numeric, cancelando numeric, motivo text, "
        "  vaga_livre boolean);"
        "GRANT SELECT, INSERT ON public.visto_no_delete TO \"KOVAR_USER\", \"KOVAR_ROTINAS\";"
        "CREATE OR REPLACE FUNCTION public.registra_delete() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN "
        "  INSERT INTO public.visto_no_delete VALUES (OLD.id_lote_entrada, "
        "pkg_lote_entrada.v_cancelando_impressao(), "
        "    pkg_lote_entrada.v_motivo_nao_impressao(), NOT EXISTS (SELECT 1 FROM kovar_pcp.item_prateleira "
        "    WHERE id_lote_entrada = OLD.id_lote_entrada));"
        "  IF OLD.numero_caixa = 'NAOAPAGA' THEN RAISE EXCEPTION 'caixa protegida'; END IF;"
        "  RETURN OLD; END $$;"
        "CREATE TRIGGER zz_registra_delete BEFORE DELETE ON kovar_pcp.lote_entrada "
        "  FOR EACH ROW EXECUTE FUNCTION public.registra_delete();"
        // One label: the box number; no row for "SEMLINHA".
        "INSERT INTO kovar_ven.layout_exp (id_layout_exp, descricao, ativo, novo_layout, sql, "
        "layout_etiqueta) VALUES "
        "  (71, 'caixa', 1, 1, 'SELECT CAST(:NUMERO_CAIXA AS varchar) CAIXA FROM dual "
        "   WHERE CAST(:NUMERO_CAIXA AS varchar) NOT LIKE ''SEMLINHA%''', '^XA^FD<<CAIXA>>^FS^XZ'),"
        // A fixed layout whose data query finds no row.
        "  (72, 'fixo', 1, 0, 'SELECT CAST(:NUMERO_CAIXA AS varchar) CAIXA FROM dual WHERE 1 = 0', NULL);"));
  }
  // The pointer is cleared after the delete so that nothing can reach the bench through it once
  // the suite is over.
  static void TearDownTestSuite() {
    delete bench;
    bench = nullptr;
  }
  void SetUp() override {
    // The order matters. A box numbered NAOAPAGA is renamed first, because the delete trigger
    // would refuse it and stop the whole reset. The trigger also writes a row to visto_no_delete
    // for each box deleted, so that table is emptied after the boxes. The item goes back to open
    // with nothing produced, since the quota test closes it.
    bench->exec(QStringLiteral(
        "UPDATE kovar_pcp.lote_entrada SET numero_caixa = 'X' WHERE numero_caixa = 'NAOAPAGA';"
        "UPDATE kovar_pcp.item_prateleira SET id_lote_entrada = NULL;"
        "DELETE FROM kovar_pcp.lote_entrada_lote_abate; DELETE FROM kovar_pcp.conta_corrente_lote;"
        "DELETE FROM kovar_pcp.lote_entrada; DELETE FROM public.visto_no_delete;"
        "DELETE FROM kovar_pcp.lote_entrada_nao_impresso;"
        "UPDATE kovar_pcp.item_tabela_pcp SET situacao = 'A', quantidade_produzida = 0;"));
  }

  // A request that passes every check it asks for.
  static TEtiqueta pedido() {
    TEtiqueta e;
    e.qtdEtiquetas = 1;
    e.iteracaoEtiquetas = 1;
    e.validaTesteira = true;
    e.origemProcessoLinha = QStringLiteral("D");
    e.operacaoProcessoTela = QStringLiteral("PR");
    e.idTabelaPcp = rtl::Variant(50.0);
    e.idItemTabelaPcp = rtl::Variant(60.0);
    e.numeroLote = 10;
    e.idParametroLote = 1;
    e.codigoProduto = QStringLiteral("1000");
    e.sequencialProduto = 100;
    e.unidadeMedidaProduto = QStringLiteral("KG");
    e.qtdPC = 10;
    e.validaPeso = true;
    e.pesoLiquido = 5;
    e.idLinhaProducao = 5;
    e.numeroCaixa = QStringLiteral("C0001");
    e.dataProducao = rtl::Date();
    // Thirty days ahead keeps the label valid; a validity date equal to today is already refused,
    // as the case "RP vencida" shows.
    e.dataValidade = rtl::DateTime{rtl::Date().days + 30};
    e.nomeTerminal = QStringLiteral("ESTZPL01");
    return e;
  }
  static int conta(const QString& sql) { return valor(sql).toInt(); }

  // An operator's reprocessing of another user's printed box `anterior`
  // (with its ledger entry when `lancamento`): the login, granted company 1
  // and the request's lot, on its station's own session, which the library's
  // database uses until volta(); its new box `numero` recorded there.
  struct Reprocesso {
    // The operator's session is owned here, while dono is borrowed: it is the handle the library's
    // database had before. The database is pointed at operador without owning it, so volta() has
    // to be called before this object goes away.
    std::unique_ptr<db::Handle> operador;
    db::Handle* dono = nullptr;
    std::unique_ptr<JobDireto> job;
    QString nova;  // the new box's id
    // Open data sets belong to the session being left, so they are closed before the handle is
    // exchanged. After this call valor and conta read as the bench's own user again.
    void volta() {
      db::Database& b = DataModule_Library->Database1;
      b.closeDataSets();
      b.setHandle(dono);
    }
  };
  static Reprocesso reprocessaComoOperador(const QString& login, int anterior, const QString& numero,
                                           bool lancamento) {
    // Setup that needs the owner's rights, meaning the login, its grants and the old box, is done
    // through the bench before the switch. The old box is written with usuario_criacao OUTRO, so
    // the reprocessing touches a box that the operator did not create.
    testsupport::TestDatabase& db = bench->database();
    const QString senha = QStringLiteral("senha-") + login.toLower();
    db.createLoginRole(login, senha);
    const QString antiga = QStringLiteral("ANTIGA%1").arg(anterior);
    bench->exec(QStringLiteral(
                    "INSERT INTO kovar.usuario_empresa (usuario, codigo_empresa) VALUES ('%1', 1);"
                    // The request's lot, granted to the operator: a reprocessing is made in it.
                    "UPDATE kovar_pcp.parametro_lote SET codigo_empresa = 1 WHERE id_parametro_lote = 1;"
                    "INSERT INTO kovar_pcp.parametro_lote_usuario (id_parametro_lote, usuario) VALUES (1, '%1');"
                    "INSERT INTO kovar_pcp.lote_entrada (id_lote_entrada, numero_caixa, sequencial_produto, peso, "
                    "  reprocessamento, cancelado, tipo_movimento, especie_movimento, id_linha_producao, "
                    "  usuario_criacao, impressa) VALUES (%2, '%3', 100, 12, 0, 0, 1, 'PR', 5, 'OUTRO', 1);")
                    .arg(login)
                    .arg(anterior)
                    .arg(antiga));
    // The entry is optional because the two callers need different starting points. With it, an
    // undo must leave exactly this entry in the ledger; without it, an undo must leave the ledger
    // empty for the old box.
    if (lancamento)
      bench->exec(QStringLiteral("CALL pkg_conta_corrente_lote.incluir(%1, NULL, NULL, NULL, NULL, NULL, 100, "
                                 "NULL, '%2', NULL, 12, %1, 1, 'PR', 'outro', 'E', 0)")
                      .arg(anterior)
                      .arg(antiga));
    Reprocesso r;
    r.operador = testsupport::connectStation(db.params(login, senha));
    db::Database& b = DataModule_Library->Database1;
    // The current handle is remembered before it is replaced, otherwise volta() would have nothing
    // to go back to.
    r.dono = b.handle();
    b.closeDataSets();
    b.setHandle(r.operador.get());
    TEtiqueta e = pedido();
    e.geraLoteEntrada = true;
    e.reprocessamento = 1;
    e.idLoteAnteriorRep = rtl::Variant(double(anterior));
    e.numeroCaixa = numero;
    r.job = std::make_unique<JobDireto>(e);
    // The checks are not run here, so the flag they would leave is set by hand before the box is
    // recorded.
    r.job->validouEtq = true;
    GerarLoteEntrada(*r.job);
    // The new id is read back by box number while the operator's session is still active. It is
    // kept as text so that it can be put into the queries made after volta().
    r.nova = valor("SELECT id_lote_entrada FROM kovar_pcp.lote_entrada WHERE numero_caixa = '" + numero + "'");
    return r;
  }

  static labeltest::LabelBench* bench;
};
labeltest::LabelBench* ValidacaoEtiqueta::bench = nullptr;

// ---- numbering ----

TEST_F(ValidacaoEtiqueta, NumeroDaCaixaComFabricaEFormatoPadrao) {
  // The next sequence value is 1234. It is padded to eight digits and followed by the factory code
  // 7 padded to three, which gives 00001234 and 007. The second call has to move on to 1235: a
  // number is used up when it is drawn, not when a box is recorded with it.
  bench->exec(QStringLiteral("SELECT setval('kovar_pcp.sq_numero_caixa', 1233)"));
  TEtiqueta e = pedido();
  JobDireto job(e);
  EXPECT_EQ(GerarNumeroCaixa(job), QStringLiteral("00001234007"));
  // Numbering also leaves the factory code of the line in the job's request, as written in the
  // line's record and without padding.
  EXPECT_EQ(job.etiqueta.codigoFabricaCodBar, QStringLiteral("7"));
  EXPECT_EQ(GerarNumeroCaixa(job), QStringLiteral("00001235007"));
}

TEST_F(ValidacaoEtiqueta, NumeroQueNaoSaiRecusaAEtiquetaENadaEGravado) {
  ui::seam::Scope scope;
  TEtiqueta e = pedido();
  e.idLinhaProducao = 6;  // factory code "X" cannot be a number
  e.numeroCaixa.clear();
  e.geraLoteEntrada = true;
  // The second round skips ValidarEtiqueta, so there the refusal has to come from the recording
  // step alone. Both rounds must end with validouEtq false and no box, although the test sets the
  // flag to true after the numbering failed.
  for (bool valida : {true, false}) {
    e.validaTesteira = valida;
    JobDireto job(e);
    job.etiqueta.numeroCaixa = GerarNumeroCaixa(job);
    EXPECT_TRUE(job.etiqueta.numeroCaixa.isEmpty());
    job.validouEtq = true;
    if (valida) ValidarEtiqueta(job);
    GerarLoteEntrada(job);
    EXPECT_FALSE(job.validouEtq);
  }
  EXPECT_EQ(conta("SELECT count(*) FROM kovar_pcp.lote_entrada"), 0);
  const auto shown = scope.shown();
  // Two rounds give two messages in all, so a label refused by the checks is not reported a second
  // time when GerarLoteEntrada is called for it.
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_EQ(shown[0].text,
            QStringLiteral("Não foi possível gerar o número da caixa!\rEtiqueta não impressa."));
}

// Two threads draw 50 numbers each, with no lock around the drawing itself. A number given out
// twice would make the set smaller than 100.
TEST_F(ValidacaoEtiqueta, DuasEstacoesNuncaTiramOMesmoNumero) {
  std::mutex m;
  std::set<QString> numeros;
  auto estacao = [&] {
    JobDireto job(pedido());
    for (int i = 0; i < 50; ++i) {
      const QString n = GerarNumeroCaixa(job);
      // The mutex guards the shared set and is taken after the number is drawn, so it does not put
      // the two stations in turn and hide a clash.
      std::lock_guard l(m);
      numeros.insert(n);
    }
  };
  std::thread a(estacao), b(estacao);
  a.join();
  b.join();
  EXPECT_EQ(numeros.size(), 100u);
  // A failed numbering returns an empty string. Several failures would collapse into one entry, so
  // the empty string is looked for by itself.
  EXPECT_EQ(numeros.count(QString()), 0u);
}

// ---- the checks ----

struct Caso {
  const char* nome;
  // A plain function pointer is enough because the lambdas in the tables capture nothing. Each one
  // changes a copy of a passing request, so a refusal can be traced to that one change.
  void (*ajuste)(TEtiqueta&);
  const char* mensagem;  // nullptr: passes
  // The font size expected for the message; it is not looked at when mensagem is null.
  int fonte;
};

// The request `base` changed by the case, validated: it passes with nothing
// shown, or is refused with the case's one message ("%1": today's date).
void confereValidacao(const Caso& c, const TEtiqueta& base) {
  // The check starts from validouEtq true and has to lower it for a refusal. A refused case must
  // show exactly one message, so a check that fails must also stop the ones after it from adding
  // their own. SCOPED_TRACE puts the case's name in a failure, since all cases share these lines.
  SCOPED_TRACE(c.nome);
  ui::seam::Scope scope;
  TEtiqueta e = base;
  c.ajuste(e);
  JobDireto job(e);
  job.validouEtq = true;
  ValidarEtiqueta(job);
  const auto shown = scope.shown();
  if (!c.mensagem) {
    EXPECT_TRUE(job.validouEtq);
    EXPECT_TRUE(shown.empty());
    return;
  }
  EXPECT_FALSE(job.validouEtq);
  ASSERT_EQ(shown.size(), 1u);
  QString esperado = QString::fromUtf8(c.mensagem);
  // The date is filled in only for texts that have the marker, because QString::arg warns when
  // there is none to replace.
  if (esperado.contains(QLatin1String("%1")))
    esperado = esperado.arg(rtl::FormatDateTime(QStringLiteral("dd/mm/yyyy"), rtl::Date()));
  EXPECT_EQ(shown[0].text, esperado);
  EXPECT_EQ(shown[0].fontSize, c.fonte);
}

TEST_F(ValidacaoEtiqueta, CasosDasVerificacoes) {
  // Each case starts from a fresh pedido(), so the order of the table has no effect on the
  // results. The weight, piece, product, order and lot cases need no switch beyond the ones
  // pedido() sets; tare, minimum count, weight range, yield and language are checked when the case
  // turns on their own flag.
  const Caso casos[] = {
      {"passa", [](TEtiqueta&) {}, nullptr, 0},
      {"peso zero", [](TEtiqueta& e) { e.pesoLiquido = 0; }, "Peso inválido!\rPeso 0(zerado)!", 30},
      {"peso negativo", [](TEtiqueta& e) { e.pesoLiquido = -1; }, "Peso inválido!\rPeso 0(zerado)!", 30},
      {"sem pecas", [](TEtiqueta& e) { e.qtdPC = 0; }, "Informe a Quantidade de Peças!", 35},
      {"origem T sem pecas",
       [](TEtiqueta& e) {
         // With process origin T the piece count is not asked for, so 0 pieces pass here although
         // the same value is refused in the case before it.
         e.origemProcessoLinha = "T";
         e.qtdPC = 0;
       },
       nullptr, 0},
      {"origem T sem fabrica",
       [](TEtiqueta& e) {
         e.origemProcessoLinha = "T";
         e.imprimeCodigoFabricaCodBar = true;
       },
       "É necessário parametrizar o Código de Fábrica no Cadastro de Linhas de Produção! Linha código => 5",
       20},
      {"RP sem ordem nem lote",
       [](TEtiqueta& e) {
         // All three values would be refused for a normal label: the order and the lot 999 do not
         // exist and the piece count is 0. With the operation RP none of them is checked.
         e.operacaoProcessoTela = "RP";
         e.idTabelaPcp = rtl::Variant(999.0);
         e.numeroLote = 999;
         e.qtdPC = 0;
       },
       nullptr, 0},
      // A reprint or a reprocess skips the order's checks, never the box's own.
      {"RE sem produto",
       [](TEtiqueta& e) {
         e.operacaoProcessoTela = "RE";
         // A product code of a single blank counts as missing, just like the empty code in the
         // next case.
         e.codigoProduto = " ";
       },
       "Informe o Produto!", 35},
      {"RP sem produto",
       [](TEtiqueta& e) {
         e.operacaoProcessoTela = "RP";
         e.codigoProduto.clear();
       },
       "Informe o Produto!", 35},
      {"RE peso zero",
       [](TEtiqueta& e) {
         e.operacaoProcessoTela = "RE";
         e.pesoLiquido = 0;
       },
       "Peso inválido!\rPeso 0(zerado)!", 30},
      {"RP peso zero",
       [](TEtiqueta& e) {
         e.operacaoProcessoTela = "RP";
         e.pesoLiquido = 0;
       },
       "Peso inválido!\rPeso 0(zerado)!", 30},
      {"RP vencida",
       [](TEtiqueta& e) {
         e.operacaoProcessoTela = "RP";
         // Today's date is the boundary: a label whose validity ends on the day it is printed is
         // refused, even for a reprocess.
         e.dataValidade = rtl::Date();
       },
       "Data de Validade(%1) inválida!!", 20},
      {"sem ordem", [](TEtiqueta& e) { e.idTabelaPcp = rtl::Variant(999.0); },
       "Ordem de Produção não informada!\rÉ necessário Informar!", 24},
      {"sem lote", [](TEtiqueta& e) { e.numeroLote = 999; }, "Informe o Lote!", 35},
      {"tara negativa",
       [](TEtiqueta& e) {
         e.validaTara = true;
         // The negative value is refused because validaTara is on; pedido() leaves that switch
         // alone.
         e.tara = -0.5;
       },
       "Tara inválida, não pode ser negativa!", 30},
      {"abaixo do minimo",
       [](TEtiqueta& e) {
         e.validaQtdMinima = true;
         // The request has 10 pieces, two below this minimum. The minimum itself appears in the
         // message without decimals.
         e.qtdPcMinima = 12;
       },
       "Quantidade inferior à quantidade mínima exigida para cada caixa!\r( Mínimo: 12 )", 20},
      {"peso fora da faixa",
       [](TEtiqueta& e) {
         e.validaPesoMinimoMaximo = true;
         // The request's 5 kg lies below the range. The message prints both limits with three
         // decimals and a comma, so 10 becomes 10,000.
         e.pesoMinimo = 10;
         e.pesoMaximo = 20;
       },
       "Peso inválido!\rDeve estar entre 10,000 Kg e 20,000 Kg", 23},
      {"rendimento com a ordem nao iniciada", [](TEtiqueta& e) { e.utilizaRendimento = true; },
       "Ordem de Produção não Iniciada pelo Controle de Produção!", 25},
      {"idioma do produto",
       [](TEtiqueta& e) {
         e.validaIdiomaProduto = true;
         // Language 2 is the one for which the seed gives product 100 a description; the next case
         // asks for language 3, which has none.
         e.idIdioma = rtl::Variant(2.0);
       },
       nullptr, 0},
      {"idioma sem descricao do produto",
       [](TEtiqueta& e) {
         e.validaIdiomaProduto = true;
         e.idIdioma = rtl::Variant(3.0);
       },
       "Idioma não cadastrado para o produto selecionado!", 20},
      {"idioma vazio",
       [](TEtiqueta& e) {
         e.validaIdiomaProduto = true;
         // An unassigned language is refused like an unknown one while the check is on. The last
         // case of the table leaves the same value with the check off, and then it passes.
         e.idIdioma = rtl::Variant();
       },
       "Idioma não cadastrado para o produto selecionado!", 20},
      {"idioma em branco",
       [](TEtiqueta& e) {
         e.validaIdiomaProduto = true;
         e.idIdioma = rtl::Variant(QStringLiteral("  "));
       },
       "Idioma não cadastrado para o produto selecionado!", 20},
      {"idioma sem verificacao", [](TEtiqueta& e) { e.idIdioma = rtl::Variant(); }, nullptr, 0},
  };
  for (const Caso& c : casos) confereValidacao(c, pedido());
}

// The yield check and the return of stock refuse only what their records
// lack: a product with no yield parameter, a return above the order's
// balance (its boning weighings of the returned piece type less what was
// returned already).
TEST_F(ValidacaoEtiqueta, RendimentoERetornoConferemOsCadastros) {
  // Order 51 gets a history row of state I, so the yield check gets past the test for an order
  // that was not started and reaches the yield parameter. For the return of stock, the balance is
  // 10 kg boned less 3 kg returned, which leaves 7 kg.
  bench->exec(QStringLiteral(
      "INSERT INTO kovar_pcp.tabela_pcp (id_tabela_pcp, codigo_empresa, id_linha_producao, situacao) "
      "  VALUES (51, 1, 5, 'A');"
      "INSERT INTO kovar_pcp.item_tabela_pcp (id_item_tabela_pcp, id_tabela_pcp, sequencial_produto, situacao, "
      "  quantidade_produzir) VALUES (61, 51, 100, 'A', 100);"
      "INSERT INTO kovar_pcp.historico_horas_tabela_pcp (id_historico_horas_tabela_pcp, id_tabela_pcp, situacao, "
      "  data_inicio) VALUES (9051, 51, 'I', LOCALTIMESTAMP(0));"
      // Yield: product 100's group, family and raw material, made by product 102.
      "INSERT INTO kovar_pcp.familia (id_familia) VALUES (81);"
      "INSERT INTO kovar_pcp.grupo (id_grupo, id_familia) VALUES (71, 81);"
      "INSERT INTO kovar_mat.material (codigo_material) VALUES (900);"
      "INSERT INTO kovar_pcp.familia_materia_prima (id_familia, codigo_material) VALUES (81, 900);"
      "INSERT INTO kovar_ven.produto (sequencial_produto, codigo_produto, descricao, codigo_material, tipo_peca) "
      "  VALUES (102, 1002, 'Dianteiro', 900, 'DT');"
      // Return: product 100 returns piece type DT; 10 kg boned, 3 kg returned.
      "INSERT INTO kovar_pcp.parametros (id_parametros, codigo_empresa) VALUES (91, 1);"
      "INSERT INTO kovar_pcp.parametros_produto_retorno (id_parametros_produto_retorno, id_parametros, "
      "  sequencial_produto, tipo_peca_retorno) VALUES (92, 91, 100, 'DT');"
      "INSERT INTO kovar_pcp.ordem_producao (id_ordem_producao, sequencial_produto, id_tabela_pcp) "
      "  VALUES (93, 102, 51);"
      "INSERT INTO kovar_pec.pesagem_desossa (id_pesagem_desossa, id_ordem_producao, sequencial_produto, peso) "
      "  VALUES (94, 93, 102, 10);"
      "INSERT INTO kovar_pec.entrada_desossa_retorno (id_entrada_desossa_retorno, id_ordem_producao, "
      "  peso_retorno) VALUES (95, 93, 3);"));
  // Pairs a case with a statement that is run just before it. The two yield cases send the same
  // request and differ only in the product's group in the database; SELECT 1 stands where nothing
  // has to change.
  struct ComCadastro {
    Caso caso;
    const char* sql;
  };
  const ComCadastro casos[] = {
      {{"rendimento sem parametro",
        [](TEtiqueta& e) {
          // The same request passes in the next case once product 100 belongs to group 71, which
          // leads through family 81 to material 900 and so to product 102.
          e.utilizaRendimento = true;
          e.producao = 1;
        },
        "Rendimento ativado!!!\rProduto 1000 não possui \"parâmetro de rendimento\" cadastrado.\r"
        "Processo abortado!",
        25},
       "UPDATE kovar_ven.produto SET id_grupo = NULL WHERE sequencial_produto = 100"},
      {{"rendimento com parametro",
        [](TEtiqueta& e) {
          e.utilizaRendimento = true;
          e.producao = 1;
        },
        nullptr, 0},
       "UPDATE kovar_ven.produto SET id_grupo = 71 WHERE sequencial_produto = 100"},
      {{"retorno acima do saldo",
        [](TEtiqueta& e) {
          e.etiquetaRetornoMateriaPrima = true;
          // Nine kg against a balance of 7 leaves 2 missing, and it is this shortfall, 2,000Kg,
          // that the message gives.
          e.pesoRetornoMateriaPrima = 9;
        },
        "Atenção! Não há saldo para realizar o Retorno de Estoque. Para esta operação é necessário que exista "
        "ao menos 2,000Kg lançados na Entrada da Produção !",
        25},
       "SELECT 1"},
      {{"retorno dentro do saldo",
        [](TEtiqueta& e) {
          e.etiquetaRetornoMateriaPrima = true;
          // Exactly the balance: a return of 7 kg out of 7 is still allowed.
          e.pesoRetornoMateriaPrima = 7;
        },
        nullptr, 0},
       "SELECT 1"},
  };
  // Every case uses order 51 and its item 61, because the history and the boning data were written
  // for that order and not for order 50.
  TEtiqueta base = pedido();
  base.idTabelaPcp = rtl::Variant(51.0);
  base.idItemTabelaPcp = rtl::Variant(61.0);
  for (const ComCadastro& c : casos) {
    bench->exec(QString::fromUtf8(c.sql));
    confereValidacao(c.caso, base);
  }
  // SetUp does not touch these tables, so the test clears them itself. Rows that refer to others
  // go first, for example the group before its family and product 102 before its material. Product
  // 100 loses its group again, because other tests share it.
  bench->exec(QStringLiteral(
      "UPDATE kovar_ven.produto SET id_grupo = NULL WHERE sequencial_produto = 100;"
      "DELETE FROM kovar_pec.entrada_desossa_retorno; DELETE FROM kovar_pec.pesagem_desossa;"
      "DELETE FROM kovar_pcp.ordem_producao; DELETE FROM kovar_pcp.parametros_produto_retorno;"
      "DELETE FROM kovar_pcp.parametros; DELETE FROM kovar_ven.produto WHERE sequencial_produto = 102;"
      "DELETE FROM kovar_pcp.familia_materia_prima; DELETE FROM kovar_mat.material;"
      "DELETE FROM kovar_pcp.grupo; DELETE FROM kovar_pcp.familia;"
      "DELETE FROM kovar_pcp.historico_horas_tabela_pcp WHERE id_tabela_pcp = 51;"
      "DELETE FROM kovar_pcp.item_tabela_pcp WHERE id_item_tabela_pcp = 61;"
      "DELETE FROM kovar_pcp.tabela_pcp WHERE id_tabela_pcp = 51;"));
}

// A box recorded without the checks (a reprint) still needs a product and a
// weight: refused with the checks' own texts, nothing recorded.
TEST_F(ValidacaoEtiqueta, CaixaSemVerificacaoSemProdutoOuPesoNaoEGravada) {
  // The last case changes nothing and must be recorded, which shows that the first two are refused
  // for the changed field and not for some other part of the request.
  const Caso casos[] = {
      {"sem produto", [](TEtiqueta& e) { e.codigoProduto = QStringLiteral(" "); }, "Informe o Produto!", 35},
      {"peso zero", [](TEtiqueta& e) { e.pesoLiquido = 0; }, "Peso inválido!\rPeso 0(zerado)!", 30},
      {"com produto e peso", [](TEtiqueta&) {}, nullptr, 0},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nome);
    // SetUp runs once per test, not per case, so the boxes are cleared here to let each case count
    // from zero.
    bench->exec(QStringLiteral("DELETE FROM kovar_pcp.lote_entrada"));
    ui::seam::Scope scope;
    TEtiqueta e = pedido();
    e.operacaoProcessoTela = QStringLiteral("RE");
    e.validaTesteira = false;
    e.geraLoteEntrada = true;
    c.ajuste(e);
    JobDireto job(e);
    job.validouEtq = true;
    // ValidarEtiqueta is left out on purpose of the sequence, so product and weight have to be
    // checked again inside the recording step.
    GerarLoteEntrada(job);
    const auto shown = scope.shown();
    if (!c.mensagem) {
      EXPECT_TRUE(job.validouEtq);
      EXPECT_EQ(conta("SELECT count(*) FROM kovar_pcp.lote_entrada"), 1);
      continue;
    }
    EXPECT_FALSE(job.validouEtq);
    EXPECT_EQ(conta("SELECT count(*) FROM kovar_pcp.lote_entrada"), 0);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].text, QString::fromUtf8(c.mensagem));
    EXPECT_EQ(shown[0].fontSize, c.fonte);
  }
}

// The order's state comes from the production control's unit: once started
// there, the yield check lets the box through.
TEST_F(ValidacaoEtiqueta, OrdemIniciadaNoControleDeProducaoPassa) {
  // The history row starts the order one hour ago by the server's own clock, so the result does
  // not depend on the clock of the machine that runs the test.
  bench->exec(
      QStringLiteral("INSERT INTO kovar_pcp.historico_horas_tabela_pcp VALUES "
                     "(9001, 50, 'A', clock_timestamp()::timestamp(0) - interval '1 hour')"));
  ui::seam::Scope scope;
  TEtiqueta e = pedido();
  e.utilizaRendimento = true;
  JobDireto job(e);
  job.validouEtq = true;
  ValidarEtiqueta(job);
  // The row is removed as soon as the check has run, since SetUp would leave it and order 50 would
  // count as started for the tests that follow.
  bench->exec(QStringLiteral(
      "DELETE FROM kovar_pcp.historico_horas_tabela_pcp WHERE id_historico_horas_tabela_pcp = 9001"));
  EXPECT_TRUE(job.validouEtq);
  EXPECT_TRUE(scope.shown().empty());
}

TEST_F(ValidacaoEtiqueta, ErroNoSaldoDePecasRecusaComMensagem) {
  ui::seam::Scope scope;
  // Taking the table away makes the read of the piece balance fail inside the check. It gets its
  // name back before any expectation, because a failed ASSERT leaves the test at once and would
  // leave the table missing for the rest of the suite.
  bench->exec(QStringLiteral("ALTER TABLE kovar_pec.pesagem_desossa RENAME TO pesagem_desossa_fora"));
  TEtiqueta e = pedido();
  e.validaPcPrdRastreabilidade = true;
  JobDireto job(e);
  job.validouEtq = true;
  ValidarEtiqueta(job);
  bench->exec(QStringLiteral("ALTER TABLE kovar_pec.pesagem_desossa_fora RENAME TO pesagem_desossa"));
  EXPECT_FALSE(job.validouEtq);
  ASSERT_EQ(scope.shown().size(), 1u);
  // The server's text names the table it could not find, so finding the name in the message shows
  // that the real error was passed on.
  EXPECT_TRUE(scope.shown()[0].text.contains(QLatin1String("pesagem_desossa")));
}

// A read of the order, the lot or the product's language that fails is
// told as its error, never as an order, a lot or a language missing.
TEST_F(ValidacaoEtiqueta, LeituraQueFalhaRecusaComOErroDoBanco) {
  // This local type hides the Caso of the surrounding namespace for this test, which needs a table
  // name and not a change to the request.
  struct Caso {
    const char* tabela;
    bool idioma;
  };
  const Caso casos[] = {
      {"kovar_pcp.tabela_pcp", false}, {"kovar_pcp.parametro_lote", false}, {"kovar_ven.produto_pcp", true}};
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.tabela);
    const QString tabela = QString::fromLatin1(c.tabela);
    // RENAME TO takes a name without its schema, so kovar_pcp.tabela_pcp is cut to tabela_pcp. The
    // same short name is then looked for in the error message.
    const QString nome = tabela.section(u'.', 1);
    ui::seam::Scope scope;
    bench->exec(QStringLiteral("ALTER TABLE %1 RENAME TO %2_fora").arg(tabela, nome));
    TEtiqueta e = pedido();
    // The product's language is read only when its check is on, so the case that removes that
    // table has to switch it on.
    if (c.idioma) {
      e.validaIdiomaProduto = true;
      e.idIdioma = rtl::Variant(2.0);
    }
    JobDireto job(e);
    job.validouEtq = true;
    ValidarEtiqueta(job);
    bench->exec(QStringLiteral("ALTER TABLE %1_fora RENAME TO %2").arg(tabela, nome));
    EXPECT_FALSE(job.validouEtq);
    ASSERT_EQ(scope.shown().size(), 1u);
    EXPECT_TRUE(scope.shown()[0].text.contains(nome)) << scope.shown()[0].text.toStdString();
    // Database errors are shown in size 12, while a missing order uses 24 and a missing lot 35.
    // The size therefore also tells the two kinds of refusal apart.
    EXPECT_EQ(scope.shown()[0].fontSize, 12);
  }
}

TEST_F(ValidacaoEtiqueta, SaldoDePecasRecusaAlemDoRestante) {
  ui::seam::Scope scope;
  bench->exec(
      QStringLiteral("INSERT INTO kovar_pcp.ordem_producao (id_ordem_producao, id_tabela_pcp, "
                     "id_linha_producao) VALUES (1, 50, 5);"
                     "INSERT INTO kovar_pec.pesagem_desossa (id_pesagem_desossa, id_ordem_producao, "
                     "sequencial_produto, peso) "
                     "  SELECT g, 1, 100, 10 FROM generate_series(1, 8) g;"));
  TEtiqueta e = pedido();
  e.validaPcPrdRastreabilidade = true;
  JobDireto job(e);
  // Eight weighings give eight pieces: the rows are counted and their weight of 10 each plays no
  // part. The request asks for 10 pieces, which is more than the 8 left, so the check below
  // refuses it and names both figures.
  EXPECT_DOUBLE_EQ(QuantidadePecasRestantes(banco(), QStringLiteral("1000"), e.idItemTabelaPcp), 8.0);
  job.validouEtq = true;
  ValidarEtiqueta(job);
  // Cleared before the first ASSERT, so that an early exit from the test cannot leave weighings
  // that would change the piece balance elsewhere.
  bench->exec(QStringLiteral("DELETE FROM kovar_pec.pesagem_desossa; DELETE FROM kovar_pcp.ordem_producao;"));
  EXPECT_FALSE(job.validouEtq);
  ASSERT_EQ(scope.shown().size(), 1u);
  EXPECT_EQ(scope.shown()[0].text,
            QStringLiteral(
                "Rastreabilidade Ativada para esta OP!\r\rQuantidade de Peças informada (10) ultrapassou "
                "a quantidade restante possível(8) em Relação a Matéria Prima que Entrou na Produção!"));
  EXPECT_EQ(scope.shown()[0].fontSize, 18);
}

// Carcasses of the order's slaughter date and company enter a slaughter-line
// order: through the sales order's destination and classification, or, for an
// item without sales order, once for every domestic destination.
TEST_F(ValidacaoEtiqueta, SaldoDePecasContaAsCarcacasDaOrdemDeAbate) {
  // The five destinations are chosen so that few qualify without a sales order: 2 and 3 are both
  // domestic and of type D, while 4 is domestic of type E and 1 and 5 are not domestic. The one
  // carcass, registered for the slaughter date of order 51, is all that the cases below can count.
  bench->exec(QStringLiteral(
      "INSERT INTO kovar_pcp.linha_producao (id_linha_producao, codigo_empresa, tipo_processo) VALUES (7, 1, "
      "'M');"
      "INSERT INTO kovar_pcp.tabela_pcp (id_tabela_pcp, codigo_empresa, id_linha_producao, situacao, "
      "data_programacao) "
      "  VALUES (51, 1, 7, 'A', '2026-03-02');"
      "INSERT INTO kovar_pcp.item_tabela_pcp (id_item_tabela_pcp, id_tabela_pcp, sequencial_produto, "
      "situacao, "
      "  quantidade_produzir) VALUES (61, 51, 100, 'A', 100);"
      "INSERT INTO kovar_pcp.ordem_producao (id_ordem_producao, id_tabela_pcp, id_linha_producao) VALUES "
      "(51, 51, 7);"
      "INSERT INTO kovar_pec.destino_abate (id_destino_abate, mercado_interno, tipo_destino) VALUES "
      "  (1, 0, 'E'), (2, 1, 'D'), (3, 1, 'D'), (4, 1, 'E'), (5, 0, 'D');"
      "INSERT INTO kovar_ven.ordem_venda (id_ordem_venda, id_destino_abate) VALUES (1, 1);"
      "INSERT INTO kovar_pec.ordem_compra_gado (id_ordem_compra_gado, data_abate, codigo_empresa) VALUES "
      "  (1, '2026-03-02', 1);"
      "INSERT INTO kovar_pec.lote_abate (id_lote_abate, id_ordem_compra_gado, id_destino_abate) VALUES (1, "
      "1, 1);"
      "INSERT INTO kovar_pec.carcaca_pesagem (id_carcaca_pesagem) VALUES (1);"
      "INSERT INTO kovar_pec.registro_abate (id_registro_abate, id_lote_abate, id_carcaca_pesagem) VALUES "
      "(9001, 1, 1);"));
  // modelo is written to the destination and resultado to the carcass; the pair decides whether
  // the carcass counts when a sales order is linked. The date and the company go to the cattle
  // purchase order, and have to match those of order 51.
  struct Caso {
    const char* nome;
    const char* modelo;
    const char* resultado;
    bool comOrdemVenda;
    const char* dataAbate;
    int empresa;
    double esperado;
  };
  // With model N the results EX and NR count and XX does not; with model S, EX counts and NR does
  // not. Without a sales order the classification is not consulted: even XX gives 2, the one
  // carcass once for each of destinations 2 and 3.
  const Caso casos[] = {
      {"N com EX", "N", "EX", true, "2026-03-02", 1, 1},
      {"N com NR", "N", "NR", true, "2026-03-02", 1, 1},
      {"N com XX", "N", "XX", true, "2026-03-02", 1, 0},
      {"S com EX", "S", "EX", true, "2026-03-02", 1, 1},
      {"B com EX", "B", "EX", true, "2026-03-02", 1, 1},
      {"S com NR", "S", "NR", true, "2026-03-02", 1, 0},
      {"outro dia de abate", "N", "EX", true, "2026-03-03", 1, 0},
      {"outra empresa", "N", "EX", true, "2026-03-02", 2, 0},
      {"sem ordem de venda: uma por destino interno", "N", "XX", false, "2026-03-02", 1, 2},
      {"sem ordem de venda, outro dia", "N", "EX", false, "2026-03-01", 1, 0},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nome);
    // All the columns that the cases vary are written each time, so no case inherits a value from
    // the one before. A linked item points to sales order 1, whose destination is the one that
    // receives the model.
    bench->exec(
        QStringLiteral(
            "UPDATE kovar_pec.destino_abate SET modelo_rastreabilidade = '%1' WHERE id_destino_abate = 1;"
            "UPDATE kovar_pec.registro_abate SET resultado_classificacao = '%2' "
            "  WHERE id_registro_abate = 9001;"
            "UPDATE kovar_pec.ordem_compra_gado SET data_abate = '%3', codigo_empresa = %4 "
            "  WHERE id_ordem_compra_gado = 1;"
            "UPDATE kovar_pcp.item_tabela_pcp SET id_ordem_venda = %5 WHERE id_item_tabela_pcp = 61;")
            .arg(QString::fromUtf8(c.modelo), QString::fromUtf8(c.resultado), QString::fromUtf8(c.dataAbate))
            .arg(c.empresa)
            .arg(c.comOrdemVenda ? QStringLiteral("1") : QStringLiteral("NULL")));
    EXPECT_DOUBLE_EQ(QuantidadePecasRestantes(banco(), QStringLiteral("1000"), rtl::Variant(61.0)),
                     c.esperado);
  }
  // The same carcass does not enter an order whose production orders are not on a slaughter line.
  bench->exec(QStringLiteral(
      "UPDATE kovar_pcp.ordem_producao SET id_linha_producao = 5 WHERE id_ordem_producao = 51"));
  EXPECT_DOUBLE_EQ(QuantidadePecasRestantes(banco(), QStringLiteral("1000"), rtl::Variant(61.0)), 0.0);
  bench->exec(
      QStringLiteral("DELETE FROM kovar_pec.registro_abate WHERE id_registro_abate = 9001; DELETE FROM "
                     "kovar_pec.carcaca_pesagem;"
                     "DELETE FROM kovar_pec.lote_abate; DELETE FROM kovar_pec.ordem_compra_gado; DELETE FROM "
                     "kovar_ven.ordem_venda;"
                     "DELETE FROM kovar_pec.destino_abate; DELETE FROM kovar_pcp.ordem_producao WHERE "
                     "id_ordem_producao = 51;"
                     "DELETE FROM kovar_pcp.item_tabela_pcp WHERE id_item_tabela_pcp = 61;"
                     "DELETE FROM kovar_pcp.tabela_pcp WHERE id_tabela_pcp = 51;"
                     "DELETE FROM kovar_pcp.linha_producao WHERE id_linha_producao = 7;"));
}

// The generic order's quota: the box that crosses it closes the item once
// it is recorded; a label refused by a later check leaves the item open.
TEST_F(ValidacaoEtiqueta, CotaDaOrdemGenericaFechaOItemSoComACaixaGravada) {
  ui::seam::Scope scope;
  // The item asks for 100 and this box already weighs 98, so the 5 kg of the new request bring it
  // to 103, past the quota.
  bench->exec(
      QStringLiteral("INSERT INTO kovar_pcp.lote_entrada (id_lote_entrada, numero_caixa, sequencial_produto, "
                     "peso, id_tabela_pcp, "
                     "  id_item_tabela_pcp) VALUES (900001, 'ANT', 100, 98, 50, 60)"));
  TEtiqueta e = pedido();
  e.OrdemProducaoGenerica = true;
  e.geraLoteEntrada = true;
  {
    // This label would cross the quota too, but it is refused for its date. The item must stay at
    // A, as nothing was recorded for it.
    TEtiqueta vencida = e;
    vencida.dataValidade = rtl::DateTime{rtl::Date().days - 1};
    JobDireto job(vencida);
    job.validouEtq = true;
    ValidarEtiqueta(job);
    EXPECT_FALSE(job.validouEtq);
    EXPECT_EQ(valor("SELECT situacao FROM kovar_pcp.item_tabela_pcp WHERE id_item_tabela_pcp = 60"), "A");
  }
  JobDireto job(e);
  job.validouEtq = true;
  ValidarEtiqueta(job);
  EXPECT_TRUE(job.validouEtq);
  // Passing the checks is not enough to close the item: it is still A here and becomes C only
  // through GerarLoteEntrada, together with the box.
  EXPECT_EQ(valor("SELECT situacao FROM kovar_pcp.item_tabela_pcp WHERE id_item_tabela_pcp = 60"), "A");
  GerarLoteEntrada(job);
  EXPECT_EQ(conta("SELECT count(*) FROM kovar_pcp.lote_entrada WHERE numero_caixa = 'C0001'"), 1);
  EXPECT_EQ(valor("SELECT situacao FROM kovar_pcp.item_tabela_pcp WHERE id_item_tabela_pcp = 60"), "C");
  EXPECT_EQ(scope.shown().size(), 1u);  // only the expired label's message
}

// ---- recording ----

TEST_F(ValidacaoEtiqueta, GravaACaixaComAsColunasDoPedido) {
  TEtiqueta e = pedido();
  e.geraLoteEntrada = true;
  e.producao = 1;
  e.tipoEmbalagem = rtl::Variant(QStringLiteral("3"));
  e.sexo = rtl::Variant(QStringLiteral("M"));
  // A process id of 0 and an origin given as an empty string both stand for no value, and are
  // expected as nulls in the table.
  e.idProcesso = 0;
  e.idRecepcaoOrigem = rtl::Variant(QString());
  e.utilizaProcessoProducao = true;
  JobDireto job(e);
  job.validouEtq = true;
  GerarLoteEntrada(job);
  ASSERT_FALSE(job.etiqueta.idLoteEntradaGerado.isEmpty());
  const QString id = job.etiqueta.idLoteEntradaGerado.toString();
  // Joining the columns into one text compares them in a single step. A null would turn the whole
  // text into null, hence the coalesce on the two columns that are expected to be empty. The last
  // part checks that the production date is stored as midnight of the current day, without a time.
  EXPECT_EQ(
      valor("SELECT numero_caixa || '|' || peso || '|' || quantidade || '|' || tipo_embalagem || '|' || sexo "
            "|| '|' || coalesce(id_processo::text, 'nulo') || '|' || coalesce(id_recepcao_origem::text, "
            "'nulo') "
            "|| '|' || utiliza_processo_producao || '|' || id_linha_producao || '|' || producao "
            "|| '|' || (data_producao = date_trunc('day', LOCALTIMESTAMP))::text "
            "FROM kovar_pcp.lote_entrada WHERE id_lote_entrada = " +
            id),
      QStringLiteral("C0001|5.000|10.000|3|M|nulo|nulo|1|5|1|true"));
}

TEST_F(ValidacaoEtiqueta, EtiquetasInternasEProducaoAutomaticaDaCaixa) {
  // Three internal labels exist but the request names 31 and 33, so label 32 shows that the box
  // claims the listed rows and no others.
  bench->exec(
      QStringLiteral("INSERT INTO kovar_pcp.etiqueta_interna (id_etiqueta_interna) VALUES (31), (32), (33)"));
  TEtiqueta e = pedido();
  e.geraLoteEntrada = true;
  e.geraProducaoAutomatica = true;
  e.PreEtiquetaID = 44;
  e.PreEtiquetaQtdePecas = 3;
  e.PreEtiquetasLeitura = QStringLiteral("PRE123");
  e.pesoLiquido = 12.345;
  // The rows are filled in by hand instead of being copied from a query; the recording step needs
  // no more than the column name ID and the values.
  e.Q_EtiquetaInterna.ativo = true;
  e.Q_EtiquetaInterna.campos = QStringList{QStringLiteral("ID")};
  e.Q_EtiquetaInterna.linhas = {{rtl::Variant(31.0)}, {rtl::Variant(33.0)}};
  JobDireto job(e);
  job.validouEtq = true;
  GerarLoteEntrada(job);
  const QString id = job.etiqueta.idLoteEntradaGerado.toString();
  EXPECT_EQ(valor("SELECT string_agg(id_etiqueta_interna::text, ',' ORDER BY id_etiqueta_interna) "
                  "FROM kovar_pcp.etiqueta_interna WHERE id_lote_entrada = " +
                  id),
            QStringLiteral("31,33"));
  // The expected text is put together from the request: the reading PRE123, the 3 pieces as 03 and
  // the weight of 12.345 kg as 12345g.
  EXPECT_EQ(
      valor("SELECT string_plc || '|' || id_pre_etiqueta || '|' || mensagem_erro || '|' || origem_automatica "
            "FROM kovar_pcp.producao_automatica WHERE id_lote_entrada = " +
            id),
      QStringLiteral("PRE123%03%12345g|44|Gerado Lote Entrada (Saída de Produção)|0"));
  // The box taken back takes its automatic-production row and frees its internal labels.
  DesfazerEtiqueta(job, QStringLiteral("04-Falha na impressão"));
  EXPECT_EQ(conta("SELECT count(*) FROM kovar_pcp.producao_automatica"), 0);
  EXPECT_EQ(conta("SELECT count(*) FROM kovar_pcp.etiqueta_interna WHERE id_lote_entrada IS NOT NULL"), 0);
}

TEST_F(ValidacaoEtiqueta, GravaOAgrupamentoDoProcessoComoTexto) {
  const struct {
    const char* agrupar;
    // An empty text is stored as null, which the query turns into "nulo"; the others are stored
    // letter by letter and not turned into a number or a flag.
    const char* gravado;
  } casos[] = {{"S", "S"}, {"N", "N"}, {"1", "1"}, {"", "nulo"}};
  for (const auto& c : casos) {
    TEtiqueta e = pedido();
    e.geraLoteEntrada = true;
    e.agruparProcesso = QString::fromUtf8(c.agrupar);
    JobDireto job(e);
    job.validouEtq = true;
    GerarLoteEntrada(job);
    ASSERT_FALSE(job.etiqueta.idLoteEntradaGerado.isEmpty()) << c.agrupar;
    EXPECT_TRUE(job.validouEtq) << c.agrupar;
    // Every round records a box with the same number C0001, so the row is looked up by the id the
    // job received and not by box number.
    EXPECT_EQ(
        valor(
            "SELECT coalesce(agruparprocesso, 'nulo') FROM kovar_pcp.lote_entrada WHERE id_lote_entrada = " +
            job.etiqueta.idLoteEntradaGerado.toString()),
        QString::fromUtf8(c.gravado))
        << c.agrupar;
  }
}

TEST_F(ValidacaoEtiqueta, DoisItensDoMesmoLoteSomamNumaLinha) {
  TEtiqueta e = pedido();
  e.geraLoteEntrada = true;
  e.atualizaLoteAbate = 1;
  // Lot 7 appears twice, with 3 and 4 pieces. The table is expected to hold one row per lot, so
  // the two are added to 7, while lot 8 keeps its 2.
  e.listaLoteAbate = {{rtl::Variant(7.0), rtl::Variant(3.0)},
                      {rtl::Variant(8.0), rtl::Variant(2.0)},
                      {rtl::Variant(7.0), rtl::Variant(4.0)}};
  JobDireto job(e);
  job.validouEtq = true;
  GerarLoteEntrada(job);
  AtualizarLoteAbate(job);
  // The job's list is emptied once its rows are written.
  EXPECT_TRUE(job.etiqueta.listaLoteAbate.empty());
  const QString id = job.etiqueta.idLoteEntradaGerado.toString();
  EXPECT_EQ(valor("SELECT string_agg(id_lote_abate || ':' || quantidade_peca, ',' ORDER BY id_lote_abate) "
                  "FROM kovar_pcp.lote_entrada_lote_abate WHERE id_lote_entrada = " +
                  id),
            QStringLiteral("7:7,8:2"));
}

TEST_F(ValidacaoEtiqueta, FalhaAoGravarMostraDesfazCom05EEncerra) {
  ui::seam::Scope scope;
  TEtiqueta e = pedido();
  e.geraLoteEntrada = true;
  JobDireto job(e);
  job.validouEtq = true;
  GerarLoteEntrada(job);  // label 1 is recorded
  // The id is kept as text before the second call, because the job holds the id of one box at a
  // time.
  const QString primeira = job.etiqueta.idLoteEntradaGerado.toString();
  job.etiqueta.numeroCaixa = QString(40, QLatin1Char('9'));  // longer than the column
  // A failed recording ends the job by throwing EAbort after the message was shown and the undo
  // was called, so the caller does not go on to print.
  EXPECT_THROW(GerarLoteEntrada(job), rtl::EAbort);
  ASSERT_EQ(scope.shown().size(), 1u);
  const QString texto = scope.shown()[0].text;
  EXPECT_TRUE(texto.startsWith(QStringLiteral("Problemas ao gerar Etiqueta Testeira! \r")))
      << texto.toStdString();
  // The fixed start of the message has 39 characters. A text of more than 40 shows that the
  // database's own error follows it.
  EXPECT_GT(texto.size(), 40);
  EXPECT_EQ(scope.shown()[0].fontSize, 12);
  ASSERT_EQ(job.motivos.size(), 1);
  // The undo's reason is the shown text with 05- in front, so the record of the undo and the
  // message on the screen can be matched.
  EXPECT_EQ(job.motivos[0], QStringLiteral("05-") + texto);
  // The box of the label before stays.
  EXPECT_EQ(conta("SELECT count(*) FROM kovar_pcp.lote_entrada WHERE id_lote_entrada = " + primeira), 1);
}

TEST_F(ValidacaoEtiqueta, FalhaNosLotesDeAbateDesfazCom06) {
  ui::seam::Scope scope;
  TEtiqueta e = pedido();
  e.geraLoteEntrada = true;
  e.atualizaLoteAbate = 1;
  e.listaLoteAbate = {{rtl::Variant(QStringLiteral("lote?")), rtl::Variant(3.0)}};
  // The null makes the insert of the slaughter lot fail after the box itself has been recorded,
  // which is the situation this test needs.
  e.listaLoteAbate[0].idLoteAbate = rtl::Variant::null();  // the lot column takes no null
  JobDireto job(e);
  job.validouEtq = true;
  GerarLoteEntrada(job);
  EXPECT_THROW(AtualizarLoteAbate(job), rtl::EAbort);
  // The list is emptied on failure as well, so its rows cannot be written again for another label.
  // The box that was already recorded must be gone too, as the count below checks.
  EXPECT_TRUE(job.etiqueta.listaLoteAbate.empty());
  ASSERT_EQ(job.motivos.size(), 1);
  EXPECT_TRUE(job.motivos[0].startsWith(QStringLiteral("06-Problemas ao gerar Etiqueta Testeira! \r")));
  EXPECT_EQ(conta("SELECT count(*) FROM kovar_pcp.lote_entrada"), 0);
}

// ---- shelves ----

TEST_F(ValidacaoEtiqueta, PrateleiraDoProdutoPelaProximaOrdem) {
  bench->exec(
      QStringLiteral("INSERT INTO kovar_pcp.lote_entrada (id_lote_entrada, numero_caixa) VALUES (900001, "
                     "'P1'), (900002, 'P2'), (900003, 'P3');"));
  // Here the box is found by its number, with the id left unassigned. The tests with two stations
  // do the opposite and pass an empty number with the id.
  EXPECT_TRUE(ColocarCaixaNaPrateleira(banco(), "P", 100, "P1", rtl::Variant()));
  EXPECT_TRUE(ColocarCaixaNaPrateleira(banco(), "P", 100, "P2", rtl::Variant()));
  // An unknown shelf type is answered with false and not with an exception, as is a known type for
  // which nothing is set up.
  EXPECT_FALSE(ColocarCaixaNaPrateleira(banco(), "X", 100, "P3", rtl::Variant()));
  EXPECT_FALSE(ColocarCaixaNaPrateleira(banco(), "A", 100, "P3", rtl::Variant()));  // no shelf of any product
  // Order 1 of shelf 1 (corridor 1), then the next order, 2, of shelf 1.
  EXPECT_EQ(
      valor("SELECT string_agg(id_lote_entrada || '@' || id_item_prateleira, ',' ORDER BY id_lote_entrada) "
            "FROM kovar_pcp.item_prateleira WHERE id_lote_entrada IS NOT NULL"),
      QStringLiteral("900001@1,900002@2"));
}

TEST_F(ValidacaoEtiqueta, DuasEstacoesNuncaTomamAMesmaVaga) {
  // There are as many boxes as slots, 40 of each, so both stations compete up to the last free
  // slot and one slot taken twice would leave a box without a place.
  bench->exec(
      QStringLiteral("INSERT INTO kovar_pcp.lote_entrada (id_lote_entrada, numero_caixa) "
                     "  SELECT 900000 + g, 'V' || g FROM generate_series(1, 40) g;"));
  std::atomic<int> falhas{0};
  auto estacao = [&](int primeira) {
    // Each thread opens a session of its own; on a shared connection the two stations could not
    // compete for row locks. The search path has to be set because the handle comes straight from
    // the test database.
    auto h = bench->database().connectAdmin();
    h->execute(QStringLiteral("SELECT set_config('search_path', '\"$user\", public, oracle', false)"));
    db::Database d(QStringLiteral("estacao"));
    d.setHandle(h.get());
    // Steps of two split the boxes: the first station places 900001, 900003 and so on, the second
    // one 900002, 900004 and so on.
    for (int i = primeira; i < 40; i += 2) {
      try {
        if (!ColocarCaixaNaPrateleira(d, "P", 100, QString(), rtl::Variant(double(900001 + i)))) ++falhas;
      } catch (...) {
        ++falhas;
      }
    }
    d.close();
  };
  std::thread a(estacao, 0), b(estacao, 1);
  a.join();
  b.join();
  EXPECT_EQ(falhas.load(), 0);
  // The two counts belong together: 40 distinct boxes mean that none is missing, and 40 filled
  // slots mean that none has two places.
  EXPECT_EQ(conta("SELECT count(DISTINCT id_lote_entrada) FROM kovar_pcp.item_prateleira"), 40);
  EXPECT_EQ(conta("SELECT count(*) FROM kovar_pcp.item_prateleira WHERE id_lote_entrada IS NOT NULL"), 40);
}

// Two stations place 500 boxes each on two shelves of 500 slots while the
// first station's screen queries on the same connection all along: no slot
// twice, no box without a slot, and no placement statement waits long for a
// lock, so the screen is never held behind it. A slot the other station is
// taking is skipped without any wait (the next test, with a 1 ms bound);
// here the bound leaves room for the server's own short locks (the table
// growing), which a loaded machine can stretch past a millisecond.
TEST_F(ValidacaoEtiqueta, DuasEstacoesColocam500CaixasCadaSemEsperarUmaAOutra) {
  constexpr int kPorEstacao = 500, kCaixas = 2 * kPorEstacao;
  // Integer division spreads the slots: number 500 becomes order 500 of shelf 11 and number 501
  // becomes order 1 of shelf 12. Product 200 has these two shelves alone, so the seeded shelves of
  // product 100 stay out of the contest.
  bench->exec(QStringLiteral(
      "INSERT INTO kovar_pcp.prateleira (id_prateleira, sequencial_produto, corredor, numero_prateleira) "
      "VALUES "
      "  (11, 200, 1, 1), (12, 200, 1, 2);"
      "INSERT INTO kovar_pcp.item_prateleira (id_item_prateleira, id_prateleira, ordem) "
      "  SELECT 1000 + g, 11 + (g - 1) / 500, ((g - 1) % 500) + 1 FROM generate_series(1, 1000) g;"
      "INSERT INTO kovar_pcp.lote_entrada (id_lote_entrada, numero_caixa) "
      "  SELECT 910000 + g, 'Q' || g FROM generate_series(1, 1000) g;"));
  std::atomic<int> falhas{0}, terminadas{0};
  std::atomic<bool> telaFalhou{false};
  std::atomic<int> consultasDaTela{0};
  // Declared before bancos so that it is destroyed after it: the databases use these handles
  // without owning them.
  std::vector<std::unique_ptr<db::Handle>> handles;
  std::vector<std::unique_ptr<db::Database>> bancos;
  for (int i = 0; i < 2; ++i) {
    handles.push_back(bench->database().connectAdmin());
    handles.back()->execute(
        QStringLiteral("SELECT set_config('search_path', '\"$user\", public, oracle', false)"));
    bancos.push_back(std::make_unique<db::Database>(QStringLiteral("estacao")));
    bancos.back()->setHandle(handles.back().get());
  }
  // What went wrong, box by box, for the failure's message.
  std::mutex mutexFalhas;
  std::string motivos;
  // Called from both station threads. The counter is atomic, but the text is an ordinary string
  // and needs the mutex.
  const auto anota = [&](int i, const std::string& motivo) {
    ++falhas;
    const std::lock_guard l(mutexFalhas);
    motivos += "box " + std::to_string(i) + ": " + motivo + "\n";
  };
  auto estacao = [&](int n) {
    // The bound stays in force while this object lives, so it covers every placement of the loop.
    // A wait that exceeds it comes back as an exception and is noted as a failure of that box.
    const db::LockWaitBound semEsperar(200);
    for (int i = n; i < kCaixas; i += 2) {
      try {
        if (!ColocarCaixaNaPrateleira(*bancos[size_t(n)], "P", 200, QString(),
                                      rtl::Variant(double(910001 + i))))
          anota(i, "no slot");
      } catch (const std::exception& e) {
        anota(i, e.what());
      } catch (...) {
        anota(i, "unknown error");
      }
    }
    // Reached whatever happens to single boxes, since the loop catches everything. The screen's
    // loop waits for this count to reach 2 and would not end without it.
    ++terminadas;
  };
  // The first station's screen: its own queries on the station's connection.
  auto tela = [&] {
    // Uses the same database object as station 0, so its queries and that station's placements run
    // at the same time over one connection.
    db::Query q(*bancos[0]);
    q.setSQL(
        QStringLiteral("SELECT count(*) N FROM kovar_pcp.item_prateleira WHERE id_lote_entrada IS NOT NULL"));
    while (terminadas.load() < 2) {
      try {
        q.Open();
        q.Close();
        ++consultasDaTela;
      } catch (...) {
        telaFalhou = true;
      }
    }
  };
  std::thread a(estacao, 0), b(estacao, 1), t(tela);
  // The stations are joined first, because the screen's thread runs until both have finished.
  a.join();
  b.join();
  t.join();
  for (auto& d : bancos) d->close();
  EXPECT_EQ(falhas.load(), 0) << motivos;
  EXPECT_FALSE(telaFalhou.load());
  // Without this check the test could pass even if the screen's loop had not managed a single
  // query.
  EXPECT_GT(consultasDaTela.load(), 0);
  // Three views of the same result: all 1000 slots are filled, with 1000 different boxes, and no
  // box with a Q number is left without a slot.
  EXPECT_EQ(conta("SELECT count(*) FROM kovar_pcp.item_prateleira WHERE id_prateleira IN (11, 12) "
                  "AND id_lote_entrada IS NOT NULL"),
            kCaixas);
  EXPECT_EQ(conta("SELECT count(DISTINCT id_lote_entrada) FROM kovar_pcp.item_prateleira "
                  "WHERE id_prateleira IN (11, 12)"),
            kCaixas);
  EXPECT_EQ(
      conta("SELECT count(*) FROM kovar_pcp.lote_entrada l WHERE l.numero_caixa LIKE 'Q%' AND NOT EXISTS "
            "(SELECT 1 FROM kovar_pcp.item_prateleira i WHERE i.id_lote_entrada = l.id_lote_entrada)"),
      0);
  // SetUp frees slots but does not delete them, so the extra shelves are removed here. The boxes
  // can stay, as SetUp deletes those.
  bench->exec(
      QStringLiteral("DELETE FROM kovar_pcp.item_prateleira WHERE id_prateleira IN (11, 12);"
                     "DELETE FROM kovar_pcp.prateleira WHERE id_prateleira IN (11, 12);"));
}

// Another station holds the first slot the rules give (its transaction is
// still open): this station takes the next one at once instead of waiting.
TEST_F(ValidacaoEtiqueta, VagaQueOutraEstacaoEstaTomandoEPuladaSemEsperar) {
  bench->exec(QStringLiteral(
      "INSERT INTO kovar_pcp.lote_entrada (id_lote_entrada, numero_caixa) VALUES (900001, 'P1');"));
  auto h = bench->database().connectAdmin();
  db::Database outra(QStringLiteral("outra"));
  outra.setHandle(h.get());
  // The row lock taken by FOR UPDATE lasts until the transaction ends, so the transaction has to
  // stay open while the other station places its box.
  outra.startTransaction();
  db::Query prende(outra);
  prende.setSQL(QStringLiteral(
      "SELECT id_item_prateleira FROM kovar_pcp.item_prateleira WHERE id_item_prateleira = 1 FOR UPDATE"));
  prende.Open();
  {
    const db::LockWaitBound semEsperar(1);
    // With slot 1 held, the choice falls on slot 21 and not on slot 2: each shelf offers its next
    // order, and for shelf 1 that is still the held slot.
    EXPECT_TRUE(ColocarCaixaNaPrateleira(banco(), "P", 100, "P1", rtl::Variant()));
  }
  EXPECT_EQ(valor("SELECT id_item_prateleira FROM kovar_pcp.item_prateleira WHERE id_lote_entrada = 900001"),
            QStringLiteral("21"));  // order 1 of shelf 2
  outra.rollback();
  outra.close();
}

// Every slot that qualifies stays held by another station past the search:
// the wait for it is bounded, and the label fails with the server's text
// and the "01-" undo.
TEST_F(ValidacaoEtiqueta, VagasPresasAlemDoLimiteFalhamComOTextoDoServidor) {
  TEtiqueta e = pedido();
  e.geraLoteEntrada = true;
  e.atualizaPrateleira = true;
  e.tipoPrateleira = QStringLiteral("P");
  JobDireto job(e);
  job.validouEtq = true;
  GerarLoteEntrada(job);
  auto h = bench->database().connectAdmin();
  db::Database outra(QStringLiteral("outra"));
  outra.setHandle(h.get());
  outra.startTransaction();
  db::Query prende(outra);
  // Slots 1 and 21 are order 1 of the two shelves, the ones that qualify while both shelves are
  // empty. Holding them blocks the search although 38 other slots are free.
  prende.setSQL(
      QStringLiteral("SELECT id_item_prateleira FROM kovar_pcp.item_prateleira WHERE id_item_prateleira IN "
                     "(1, 21) FOR UPDATE"));
  prende.Open();
  bool ok = true;
  {
    const db::LockWaitBound limite(200);
    // The wait ends after the bound with a server error, which the step turns into false and an
    // undo. The result is kept in a variable so that the other station can let go of its locks
    // before anything is checked.
    ok = AtualizarPrateleira(job);
  }
  outra.rollback();
  outra.close();
  EXPECT_FALSE(ok);
  // The exact text matters: the step's number followed by the server's own message, with nothing
  // added.
  EXPECT_EQ(job.motivos, QStringList({QStringLiteral("01-canceling statement due to lock timeout")}));
  EXPECT_EQ(conta("SELECT count(*) FROM kovar_pcp.lote_entrada"), 0);
  EXPECT_EQ(conta("SELECT count(*) FROM kovar_pcp.item_prateleira WHERE id_lote_entrada IS NOT NULL"), 0);
}

TEST_F(ValidacaoEtiqueta, FalhaNaPrateleiraDesfazCom01) {
  TEtiqueta e = pedido();
  e.geraLoteEntrada = true;
  e.atualizaPrateleira = true;
  e.tipoPrateleira = QStringLiteral("P");
  JobDireto job(e);
  job.validouEtq = true;
  GerarLoteEntrada(job);
  // The box is recorded first and the shelf table taken away afterwards, so the failure comes from
  // the shelf step. The result is stored and the table restored before the expectations, one of
  // which can leave the test early.
  bench->exec(QStringLiteral("ALTER TABLE kovar_pcp.prateleira RENAME TO prateleira_fora"));
  const bool ok = AtualizarPrateleira(job);
  bench->exec(QStringLiteral("ALTER TABLE kovar_pcp.prateleira_fora RENAME TO prateleira"));
  EXPECT_FALSE(ok);
  ASSERT_EQ(job.motivos.size(), 1);
  EXPECT_TRUE(job.motivos[0].startsWith(QStringLiteral("01-")));
  // The failed shelf step takes the recorded box back as well, so no box stays behind without its
  // slot.
  EXPECT_EQ(conta("SELECT count(*) FROM kovar_pcp.lote_entrada"), 0);
}

// ---- undo ----

TEST_F(ValidacaoEtiqueta, DesfazerSoImpressaoNaoExecutaNada) {
  TEtiqueta e = pedido();
  JobDireto job(e);
  db::Handle& h = banco().requireHandle();
  h.resetStats();
  // The request records no box, so there is nothing to take back. The undo still reports success
  // and must not send anything to the server, which the count of round trips shows.
  EXPECT_TRUE(DesfazerEtiqueta(job, QStringLiteral("04-Falha na impressão")));
  EXPECT_EQ(h.stats().roundTrips, 0u);
}

TEST_F(ValidacaoEtiqueta, DesfazerLiberaAVagaApagaACaixaEComitaUmaVez) {
  TEtiqueta e = pedido();
  e.geraLoteEntrada = true;
  e.atualizaPrateleira = true;
  e.tipoPrateleira = QStringLiteral("P");
  JobDireto job(e);
  job.validouEtq = true;
  GerarLoteEntrada(job);
  ASSERT_TRUE(AtualizarPrateleira(job));
  const QString id = job.etiqueta.idLoteEntradaGerado.toString();
  ASSERT_EQ(conta("SELECT count(*) FROM kovar_pcp.item_prateleira WHERE id_lote_entrada = " + id), 1);
  banco().startTransaction();  // the screen's transaction: the undo's commit covers it
  db::Handle& h = banco().requireHandle();
  // The counters are cleared after the transaction was opened, so they cover the undo alone. One
  // statement has to free the slot, delete the box, record the reason and commit.
  h.resetStats();
  EXPECT_TRUE(DesfazerEtiqueta(job, QStringLiteral("04-Falha na impressão")));
  EXPECT_EQ(h.stats().statements, 1u);
  // The database object still counts its transaction as open. The rollback that follows must not
  // bring the box back, which proves that the undo was already committed on the server.
  EXPECT_TRUE(banco().inTransaction());
  banco().rollback();  // nothing left to undo: it was committed
  EXPECT_EQ(conta("SELECT count(*) FROM kovar_pcp.lote_entrada WHERE id_lote_entrada = " + id), 0);
  EXPECT_EQ(conta("SELECT count(*) FROM kovar_pcp.item_prateleira WHERE id_lote_entrada IS NOT NULL"), 0);
  // What the trigger saw at the moment of the delete: the cancel flag was 1, the reason was known
  // and the slot was already free. The server routine therefore has to set all three before it
  // deletes the box.
  EXPECT_EQ(valor("SELECT cancelando || '|' || motivo || '|' || vaga_livre FROM public.visto_no_delete"),
            QStringLiteral("1|04-Falha na impressão|true"));
  EXPECT_EQ(valor("SELECT motivo FROM kovar_pcp.lote_entrada_nao_impresso WHERE id_lote_entrada = " + id),
            QStringLiteral("04-Falha na impressão"));
  // The flag belongs to the undo and must be back at 0 afterwards, or a later ordinary delete on
  // this session would look like a cancelled print.
  EXPECT_EQ(valor("SELECT pkg_lote_entrada.v_cancelando_impressao()"), QStringLiteral("0"));
}

// An undo whose box is not there says so: the station cannot count it undone.
TEST_F(ValidacaoEtiqueta, DesfazerSemACaixaDizQueNaoAHavia) {
  TEtiqueta e = pedido();
  e.geraLoteEntrada = true;
  e.atualizaPrateleira = true;
  e.tipoPrateleira = QStringLiteral("P");
  JobDireto job(e);
  // An id without a box is put in by hand. The undo then returns false, writes no reason and
  // leaves the cancel flag at 0.
  job.etiqueta.idLoteEntradaGerado = rtl::Variant(987654.0);
  EXPECT_FALSE(DesfazerEtiqueta(job, QStringLiteral("05-x")));
  EXPECT_EQ(conta("SELECT count(*) FROM kovar_pcp.lote_entrada_nao_impresso"), 0);
  EXPECT_EQ(valor("SELECT pkg_lote_entrada.v_cancelando_impressao()"), QStringLiteral("0"));
  // The routine itself, as the station calls it: 0 without the box, 1 with it.
  EXPECT_EQ(valor("SELECT pkg_lote_entrada.desfazer_etiqueta(0, 1, 987654, '05-x', NULL, NULL)"),
            QStringLiteral("0"));
  // The same job now records a real box, and its new id replaces the one set by hand above.
  job.validouEtq = true;
  GerarLoteEntrada(job);
  EXPECT_EQ(valor("SELECT pkg_lote_entrada.desfazer_etiqueta(0, 1, " +
                  job.etiqueta.idLoteEntradaGerado.toString() + ", '05-x', NULL, NULL)"),
            QStringLiteral("1"));
  EXPECT_EQ(conta("SELECT count(*) FROM kovar_pcp.lote_entrada"), 0);
}

TEST_F(ValidacaoEtiqueta, DesfazerQueFalhaNaoAplicaNadaEZeraOIndicador) {
  TEtiqueta e = pedido();
  e.geraLoteEntrada = true;
  e.atualizaPrateleira = true;
  e.tipoPrateleira = QStringLiteral("P");
  // This is the number for which the delete trigger raises an error, so the undo fails after it
  // has already started its work.
  e.numeroCaixa = QStringLiteral("NAOAPAGA");
  JobDireto job(e);
  job.validouEtq = true;
  GerarLoteEntrada(job);
  ASSERT_TRUE(AtualizarPrateleira(job));
  EXPECT_THROW(DesfazerEtiqueta(job, QStringLiteral("03-x")), std::exception);
  // The flag must be reset on the failing path too, since the session goes on to be used.
  EXPECT_EQ(valor("SELECT pkg_lote_entrada.v_cancelando_impressao()"), QStringLiteral("0"));
  EXPECT_EQ(conta("SELECT count(*) FROM kovar_pcp.lote_entrada WHERE numero_caixa = 'NAOAPAGA'"), 1);
  // The slot is freed before the delete is tried, as the undo test above shows. Finding it taken
  // again proves that the failed undo was rolled back as a whole.
  EXPECT_EQ(conta("SELECT count(*) FROM kovar_pcp.item_prateleira WHERE id_lote_entrada IS NOT NULL"), 1);
}

TEST_F(ValidacaoEtiqueta, MotivoLongoECortadoAoLimite) {
  TEtiqueta e = pedido();
  e.geraLoteEntrada = true;
  JobDireto job(e);
  job.validouEtq = true;
  GerarLoteEntrada(job);
  // The reason has 5003 characters with its prefix. It is cut to kTamanhoMaximoMotivo and the undo
  // goes through; a reason that is too long must not keep the box from being taken back.
  DesfazerEtiqueta(job, QStringLiteral("02-") + QString(5000, QLatin1Char('x')));
  EXPECT_EQ(conta("SELECT length(motivo) FROM kovar_pcp.lote_entrada_nao_impresso"), kTamanhoMaximoMotivo);
  EXPECT_EQ(conta("SELECT count(*) FROM kovar_pcp.lote_entrada"), 0);
}

TEST_F(ValidacaoEtiqueta, DesfazerReprocessoRestauraACaixaETiraSoOLancamentoDoJob) {
  bench->exec(QStringLiteral(
      "INSERT INTO kovar_pcp.lote_entrada (id_lote_entrada, numero_caixa, sequencial_produto, peso, "
      "reprocessamento, "
      "  cancelado, tipo_movimento, especie_movimento) VALUES (900077, 'ANTIGA', 100, 12, 0, 0, 1, 'PR');"
      "CALL pkg_conta_corrente_lote.incluir(900077, NULL, NULL, NULL, NULL, NULL, 100, NULL, 'ANTIGA', NULL, "
      "12, 900077, "
      "  1, 'PR', 'outro', 'E', 0);"));
  TEtiqueta e = pedido();
  e.geraLoteEntrada = true;
  e.reprocessamento = 1;
  e.idLoteAnteriorRep = rtl::Variant(900077.0);
  JobDireto job(e);
  job.validouEtq = true;
  GerarLoteEntrada(job);
  // Recording the new box marks the old one as reprocessed and cancelled and adds an exit to its
  // ledger, which makes two rows with the entry from the setup.
  EXPECT_EQ(valor("SELECT reprocessamento || '|' || cancelado FROM kovar_pcp.lote_entrada WHERE "
                  "id_lote_entrada = 900077"),
            QStringLiteral("1|1"));
  EXPECT_EQ(conta("SELECT count(*) FROM kovar_pcp.conta_corrente_lote WHERE id_lote_entrada = 900077"), 2);
  DesfazerEtiqueta(job, QStringLiteral("04-Falha na impressão"));
  EXPECT_EQ(valor("SELECT reprocessamento || '|' || cancelado FROM kovar_pcp.lote_entrada WHERE "
                  "id_lote_entrada = 900077"),
            QStringLiteral("0|0"));
  // One row of type E is left: the undo removes the exit that the job wrote and keeps the entry
  // that was there before.
  EXPECT_EQ(valor("SELECT string_agg(tipo_lancamento, ',') FROM kovar_pcp.conta_corrente_lote "
                  "WHERE id_lote_entrada = 900077"),
            QStringLiteral("E"));
  // A reprocessing whose cancel step never ran restores nothing.
  bench->exec(
      QStringLiteral("UPDATE kovar_pcp.lote_entrada SET cancelado = 1 WHERE id_lote_entrada = 900077"));
  JobDireto outro(e);
  // The request names the old box 900077, but no box 123456 was recorded, so no reprocessing took
  // place. The old box was cancelled by the update above, and that state has to stay as it is.
  outro.etiqueta.idLoteEntradaGerado = rtl::Variant(123456.0);
  EXPECT_FALSE(DesfazerEtiqueta(outro, QStringLiteral("04-Falha na impressão")));
  EXPECT_EQ(valor("SELECT cancelado FROM kovar_pcp.lote_entrada WHERE id_lote_entrada = 900077"),
            QStringLiteral("1"));
}

// The same undo on an operator's connection, as a station runs it: the
// routine restores the box this box reprocessed and nothing of anyone else.
TEST_F(ValidacaoEtiqueta, ComoOperadorODesfazerDoReprocessoRestauraSoACaixaDoJob) {
  // The old box has its ledger entry here, so the checks can tell the entry that must stay from
  // the exit that must go.
  Reprocesso r = reprocessaComoOperador(QStringLiteral("OPER_VALIDA"), 900078, QStringLiteral("C0078"), true);
  const QString& nova = r.nova;
  DesfazerEtiqueta(*r.job, QStringLiteral("04-Falha na impressão"));
  // Another's box is not the operator's to take back, whatever it names.
  EXPECT_THROW(r.operador->execute(QStringLiteral(
                   "SELECT pkg_lote_entrada.desfazer_etiqueta(0, 1, 900078, 'x', NULL, NULL)")),
               db::EDatabaseError);
  // The tables are read after going back to the owner's session, so the results do not depend on
  // what the operator is allowed to see. It also has to happen before r is destroyed together with
  // the operator's session.
  r.volta();
  EXPECT_EQ(valor("SELECT reprocessamento || '|' || cancelado FROM kovar_pcp.lote_entrada WHERE "
                  "id_lote_entrada = 900078"),
            QStringLiteral("0|0"));
  EXPECT_EQ(valor("SELECT string_agg(tipo_lancamento, ',') FROM kovar_pcp.conta_corrente_lote "
                  "WHERE id_lote_entrada = 900078"),
            QStringLiteral("E"));
  // The record of the undo keeps the operator's login and the id of the earlier box. concat_ws
  // leaves out nulls, so a missing part would show as a shorter text.
  EXPECT_EQ(valor("SELECT concat_ws('|', usuario_criacao, id_lote_anterior) FROM "
                  "kovar_pcp.lote_entrada_nao_impresso WHERE id_lote_entrada = " +
                  nova),
            QStringLiteral("OPER_VALIDA|900078"));
  EXPECT_EQ(conta("SELECT count(*) FROM kovar_pcp.lote_entrada WHERE numero_caixa = 'C0078'"), 0);
}

// The cancel's reply lost to the station: its undo names no earlier box,
// and the server still restores the box the reprocessing cancelled and
// takes back the ledger exit it wrote, on the operator's own session.
TEST_F(ValidacaoEtiqueta, ComoOperadorODesfazerDoReprocessoSemOLancamentoAindaRestaura) {
  Reprocesso r = reprocessaComoOperador(QStringLiteral("OPER_VALIDA2"), 900079, QStringLiteral("C0079"), false);
  const QString& nova = r.nova;
  // A second job is built from the first one's request alone, so whatever the first job kept
  // outside the request is lost, as after a reply that did not arrive.
  JobDireto semResposta(r.job->etiqueta);
  EXPECT_TRUE(DesfazerEtiqueta(semResposta, QStringLiteral("05-x")));
  r.volta();
  EXPECT_EQ(valor("SELECT reprocessamento || '|' || cancelado FROM kovar_pcp.lote_entrada WHERE "
                  "id_lote_entrada = 900079"),
            QStringLiteral("0|0"));
  // The old box started without a ledger entry, so a count of 0 means that the exit written by the
  // reprocessing was removed again.
  EXPECT_EQ(conta("SELECT count(*) FROM kovar_pcp.conta_corrente_lote WHERE id_lote_entrada = 900079"), 0);
  EXPECT_EQ(valor("SELECT concat_ws('|', usuario_criacao, id_lote_anterior) FROM "
                  "kovar_pcp.lote_entrada_nao_impresso WHERE id_lote_entrada = " +
                  nova),
            QStringLiteral("OPER_VALIDA2|900079"));
}

TEST_F(ValidacaoEtiqueta, MarcaORegistroDeAbateImpresso) {
  bench->exec(
      QStringLiteral("DELETE FROM kovar_pec.registro_abate;"
                     "INSERT INTO kovar_pec.registro_abate (id_registro_abate, cracha, data_abate, "
                     "codigo_empresa, imprimiu) VALUES "
                     "  (1, '1234A', '2026-12-01', 1, 0), (2, '1234B', '2026-12-01', 1, 0), (3, '9999A', "
                     "'2026-12-01', 1, 0);"));
  TEtiqueta e;
  // The badge ends in Z, but the rows 1234A and 1234B are both marked and 9999A is not: the last
  // letter is left out of the comparison, so both rows of one number are marked together.
  e.cracha = QStringLiteral("1234Z");
  e.dataAbate = rtl::Variant(rtl::EncodeDate(2026, 12, 1));
  e.codigoEmpresa = rtl::Variant(1.0);
  MarcarRegistroAbateImpresso(e, QStringLiteral("Data_Base"));
  EXPECT_EQ(
      valor(
          "SELECT string_agg(imprimiu::text, ',' ORDER BY id_registro_abate) FROM kovar_pec.registro_abate"),
      QStringLiteral("1,1,0"));
  // With this flag the call marks the second copy, in segunda_via, for the same two rows.
  e.seta2ViaImpressa = true;
  MarcarRegistroAbateImpresso(e, QStringLiteral("Data_Base"));
  EXPECT_EQ(valor("SELECT string_agg(segunda_via::text, ',' ORDER BY id_registro_abate) FROM "
                  "kovar_pec.registro_abate"),
            QStringLiteral("1,1,0"));
}

// On a station's own session (the data module's steps) what the label job
// writes records the login as who wrote it: the box, its second copy, the
// carcass's second copy; what the server records by itself also after an
// operator's own SET ROLE at a prompt.
TEST_F(ValidacaoEtiqueta, NaSessaoDaEstacaoOJobGravaOLoginComoUsuario) {
  testsupport::TestDatabase& db = bench->database();
  db.createLoginRole(QStringLiteral("OPER_GRAVA"), QStringLiteral("senha-grava"));
  bench->exec(
      QStringLiteral("INSERT INTO kovar.usuario_empresa (usuario, codigo_empresa) VALUES ('OPER_GRAVA', 1);"
                     "DELETE FROM kovar_pcp.segunda_via; DELETE FROM kovar_pec.registro_abate;"
                     "INSERT INTO kovar_pec.registro_abate (id_registro_abate, cracha, data_abate, "
                     "codigo_empresa, imprimiu) "
                     "  VALUES (7, '4321A', '2026-12-01', 1, 1), (8, '4322A', '2026-12-01', 1, 1);"));
  db::Database& b = DataModule_Library->Database1;
  // Kept so that the library's database can go back to it at the end of each round, before that
  // round's operator session is closed.
  db::Handle* dono = b.handle();
  for (const bool papelAMao : {false, true}) {
    SCOPED_TRACE(papelAMao ? "the role set by hand" : "the station's session");
    auto operador =
        testsupport::connectStation(db.params(QStringLiteral("OPER_GRAVA"), QStringLiteral("senha-grava")));
    // Sent by hand, this makes the session's current user the role. The login must still be found
    // in the columns that the server fills in by itself.
    if (papelAMao) operador->execute(QStringLiteral("SET ROLE \"KOVAR_USER\""));
    b.closeDataSets();
    b.setHandle(operador.get());
    // A separate number per round, since the rows of the first round are still there in the second
    // and the queries look the box up by number.
    const QString caixa = papelAMao ? QStringLiteral("C0091") : QStringLiteral("C0090");
    TEtiqueta e = pedido();
    e.geraLoteEntrada = true;
    e.numeroCaixa = caixa;
    e.nomeTerminal = QStringLiteral("ESTGRAVA");
    JobDireto job(e);
    job.validouEtq = true;
    // grava performs one write and quem is the query that reads back who was recorded for it. The
    // order of the cases matters: the second copy needs the box that the first case records,
    // through the same job.
    struct Caso {
      const char* nome;
      bool doPadrao;  // recorded by the column's default (the statement names nobody)
      std::function<void()> grava;
      QString quem;
    } casos[] = {
        {"box", true, [&] { GerarLoteEntrada(job); },
         "SELECT usuario_criacao FROM kovar_pcp.lote_entrada WHERE numero_caixa = '" + caixa + "'"},
        {"second copy", true,
         [&] {
           // The second copy is marked on idLoteEntrada, the box of an existing label, so the id
           // of the box just recorded is copied there first.
           job.etiqueta.idLoteEntrada = job.etiqueta.idLoteEntradaGerado;
           job.MarcarSegundaVia();
         },
         "SELECT s.usuario_criacao FROM kovar_pcp.segunda_via s JOIN kovar_pcp.lote_entrada l "
         "ON l.id_lote_entrada = s.id_lote_entrada WHERE l.numero_caixa = '" +
             caixa + "'"},
        {"carcass second copy", false,
         [&] {
           TEtiqueta c;
           // Each round uses its own carcass, 4321 for row 7 and 4322 for row 8, so a name written
           // in the first round cannot satisfy the second.
           c.cracha = papelAMao ? QStringLiteral("4322Z") : QStringLiteral("4321Z");
           c.dataAbate = rtl::Variant(rtl::EncodeDate(2026, 12, 1));
           c.codigoEmpresa = rtl::Variant(1.0);
           c.seta2ViaImpressa = true;
           MarcarRegistroAbateImpresso(c, QStringLiteral("Data_Base"));
         },
         QStringLiteral(
             "SELECT usuario_segunda_via FROM kovar_pec.registro_abate WHERE id_registro_abate = ") +
             (papelAMao ? u'8' : u'7')},
    };
    for (const Caso& c : casos) {
      // With the role set by hand, the statement's own USER is the role's:
      // only what the server records by itself is asked of it here.
      if (papelAMao && !c.doPadrao) continue;
      SCOPED_TRACE(c.nome);
      c.grava();
      EXPECT_EQ(valor(c.quem), QStringLiteral("OPER_GRAVA"));
    }
    b.closeDataSets();
    b.setHandle(dono);
  }
}

// ---- through the label thread ----

TEST_F(ValidacaoEtiqueta, PedidoDeDuasEtiquetasGravaDuasCaixasEImprimeAsDuas) {
  ui::seam::Scope scope;
  printersink::PrinterSink sink;
  bench->setStationMap("ZEBRA1=" + sink.url() + "\n");
  // The next number is 500, so the two labels are expected as 00000500007 and 00000501007, each
  // with factory code 7 at the end.
  bench->exec(QStringLiteral("SELECT setval('kovar_pcp.sq_numero_caixa', 499)"));
  TEtiqueta e = pedido();
  e.qtdEtiquetas = 2;
  // With the number empty the first label is numbered as well; a given number would have been kept
  // for it.
  e.numeroCaixa.clear();
  e.geraLoteEntrada = true;
  e.imprimeTesteira = true;
  e.portaImpressora = QStringLiteral("ZEBRA1");
  e.idLayoutImpressao = 71;
  auto job = TGeraEtiquetaTesteira::CriarEtq(e, false);
  // The recording and printing run on the label thread, so the test waits for its end, and then
  // for both print jobs to reach the sink, before it compares anything.
  job->WaitFor();
  ASSERT_TRUE(sink.waitForJobs(2));
  // The layout is the seeded text with its field replaced by the box number. Each printed number
  // must match the box stored for it in the query below.
  EXPECT_EQ(sink.jobs(),
            (std::vector<QByteArray>{"^XA^FD00000500007^FS^XZ\r\n", "^XA^FD00000501007^FS^XZ\r\n"}));
  EXPECT_EQ(
      valor("SELECT string_agg(numero_caixa || '/' || peso || '/' || quantidade || '/' || id_tabela_pcp "
            "|| '/' || producao || '/' || nome_terminal, ',' ORDER BY id_lote_entrada) FROM "
            "kovar_pcp.lote_entrada"),
      QStringLiteral("00000500007/5.000/10.000/50/1/ESTZPL01,00000501007/5.000/10.000/50/1/ESTZPL01"));
  EXPECT_TRUE(scope.shown().empty());
}

TEST_F(ValidacaoEtiqueta, LayoutQueFalhaDepoisDeGravarNaoDeixaCaixa) {
  ui::seam::Scope scope;
  printersink::PrinterSink sink;
  bench->setStationMap("ZEBRA1=" + sink.url() + "\n");
  TEtiqueta e = pedido();
  e.numeroCaixa = QStringLiteral("SEMLINHA1");
  e.geraLoteEntrada = true;
  e.atualizaPrateleira = true;
  e.tipoPrateleira = QStringLiteral("P");
  e.imprimeTesteira = true;
  e.portaImpressora = QStringLiteral("ZEBRA1");
  // The data query of layout 72 finds no row, so the failure comes after the box has been recorded
  // and shelved, and the job has to undo both by itself.
  e.idLayoutImpressao = 72;
  auto job = TGeraEtiquetaTesteira::CriarEtq(e, false);
  job->WaitFor();
  EXPECT_EQ(conta("SELECT count(*) FROM kovar_pcp.lote_entrada"), 0);
  EXPECT_EQ(conta("SELECT count(*) FROM kovar_pcp.item_prateleira WHERE id_lote_entrada IS NOT NULL"), 0);
  // One delete made under the cancel flag shows that the box really existed and was taken back by
  // the undo, not that it was refused before it was recorded.
  EXPECT_EQ(conta("SELECT count(*) FROM public.visto_no_delete WHERE cancelando = 1"), 1);
  EXPECT_EQ(sink.jobCount(), 0);
  EXPECT_FALSE(scope.shown().empty());
}

}  // namespace
