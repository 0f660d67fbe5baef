// The weighing screens' label tool-bar: the last label printed again within
// its time limit (Ctrl+F3), the second copy's dialog opened on the list's box
// (F11), the supervisor's carcass-piece reprint (F10) and the reversal entry
// (Ctrl+F2) with the screens' state after it, against the database and a
// printer sink; the dialogs are answered from their modal loops.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <system_error>
#include <thread>

#include "db/database.h"
#include "frame/u_verificasenha.h"
#include "pesagemdetalhe_tela.h"
#include "testsupport/errors.h"
#include "ui/form.h"
#include "ui/seam.h"
#include "weighing/u_armacaopesagem.h"
#include "weighing/u_pesagemdetalhe.h"
#include "weighing/u_pesagemdetalheestorno.h"
#include "weighing/u_pesagemdetalheetiqueta.h"
#include "weighing/u_pesagemgancheiradetalheestorno.h"
#include "weighing/u_pesagemgancheirasegundaviagarrao.h"
#include "weighing/u_quarteiodetalheestorno.h"
#include "weighing/u_quarteiodetalheetiqueta.h"

// GoogleTest finds this overload by argument-dependent lookup, so it has to stay in the global
// namespace, where QString lives, and not move into the anonymous one below. Without it a failed
// comparison would not print the text in readable form.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace {

using TQ = TF_QuarteioDetalhe;
using TG = TF_PesagemGancheiraDetalhe;
using TC = TF_PesagemGancheiraDetalheCorteMenor;

// The last label and the reversal entry refuse with texts that differ only in "Última Etiqueta"
// against "Etiquetas", so the tests compare the whole text to tell which of the two handlers
// refused.
const QString kSemDireitoUltima = QStringLiteral(
    "ATENÇÃO: Usuário sem Permissão para Estornar Última Etiqueta! Verificar Permissões no cadastro de "
    "Parâmetros Módulo Produção -> Aba Permissões -> Aba Estorno Produção.");
const QString kSemDireitoEstorno = QStringLiteral(
    "ATENÇÃO: Usuário sem Permissão para Estornar Etiquetas! Verificar Permissões no cadastro de "
    "Parâmetros Módulo Produção -> Aba Permissões -> Aba Estorno Produção.");

// The suite seeds products, orders and users once; SetUp then empties the tables that direito and
// caixa fill, so a test begins without boxes or reversal rights and adds its own. Handlers run
// through roda or TeclaNaTela, which record what was shown, while the labels they print arrive
// separately in sink_ and are collected with impressas.
class PesagemDetalheSegundaVia : public PesagemDetalheTela {
 protected:
  static void SetUpTestSuite() {
    FrameDbSuite::SetUpTestSuite();
    SemeiaTelas();
    SemeiaOrdens();
    tdb().exec(pesagemteste::kSqlEtiquetaEstoque);
    // Products 900 and 901 differ in imprime_etiqueta_quarteio, which matters only while
    // ProcessoEtiquetaProduto is on. OPER1, the user the boxes and rights are written for, has no
    // second-copy permission, so F10 can succeed only through the supervisor who logs in.
    tdb().exec(QStringLiteral(R"SQL(
INSERT INTO kovar_ven.produto (sequencial_produto, codigo_produto, descricao, imprime_etiqueta_quarteio)
VALUES (900, 12345, 'TRASEIRO CCO', 1), (901, 12346, 'TRASEIRO SEM ETIQUETA', 0);
INSERT INTO kovar_pcp.motivo_segunda_via (id_motivo_segunda_via, descricao) VALUES (1, 'ETIQUETA RASGADA');
INSERT INTO kovar_rh.funcionario (nome, username, permite_impressao_2_via)
VALUES ('OPERADOR', 'OPER1', 0), ('SUPERVISOR', 'SUPV2VIA', 1), ('OUTRO SUPERVISOR', 'SUPSEM2VIA', 0);
)SQL"));
    // Both supervisors get a database login with the same password, so the F10 cases for them
    // differ only in permite_impressao_2_via.
    tdb().createLoginRole(QStringLiteral("SUPV2VIA"), QStringLiteral("segredo"));
    tdb().createLoginRole(QStringLiteral("SUPSEM2VIA"), QStringLiteral("segredo"));
  }

  void SetUp() override {
    PesagemDetalheTela::SetUp();
    // Maps the printer name ZEBRA to the sink's address. The name must match the one tela() types
    // into the port box, or the labels would not reach sink_.
    mapa_.set(QStringLiteral("ZEBRA=") + sink_.url() + QStringLiteral("\n"));
    // The limit goes back to NULL because tests set it to 30 or 60 seconds; with NULL the screens
    // fall back to 5 seconds, which the first presses of the tests count on.
    tdb().exec(
        QStringLiteral("DELETE FROM kovar_pcp.quarteio; DELETE FROM kovar_pcp.lote_entrada;"
                       "DELETE FROM kovar_pcp.segunda_via; DELETE FROM kovar_pcp.parametro_usuario_estorno;"
                       "UPDATE kovar_pcp.parametros SET limite_tempo_estorno_etiqueta = NULL;"));
  }

  void TearDown() override {
    // Label jobs run on threads of their own, so they are waited for before the base fixture takes
    // down what the test was using.
    aguardaEtiquetas();
    PesagemDetalheTela::TearDown();
  }

  // Adds a row and replaces none: a test that changes the right must delete the earlier row first.
  // "T" grants the reversal, while a blank type counts as no right at all.
  static void direito(const char* tipo) {
    tdb().exec(QStringLiteral("INSERT INTO kovar_pcp.parametro_usuario_estorno (codigo_empresa, usuario, "
                              "tipo_permissao_estorno) VALUES (1, 'OPER1', '%1')")
                   .arg(QString::fromLatin1(tipo)));
  }

  // A box of the order labelled segundos ago by OPER1 and its weighing
  // (id 10 + id) at the screen of origem, now, on the line.
  static void caixa(int id, const char* numero, const char* origem, int segundos, int produto = 900,
                    int ordem = 100, int linha = 10) {
    // The arg calls must keep the order of the placeholder numbers, since each call fills every
    // occurrence of the lowest one left; %1 thus gives both the box id and the weighing id, box 1
    // becoming weighing 11. The times use clock_timestamp, the real time of the statement, rounded
    // to whole seconds, so a label can look up to half a second younger than segundos.
    tdb().exec(
        QStringLiteral(
            "INSERT INTO kovar_pcp.lote_entrada (id_lote_entrada, numero_caixa, sequencial_produto, peso, "
            "tara_total, quantidade, id_tabela_pcp, id_idioma, data_producao, producao, id_linha_producao, "
            "usuario_criacao, data_etiqueta) VALUES (%1, '%2', %3, 20.5, 1.5, 1, %4, 3, current_date, 1, %5, "
            "'OPER1', clock_timestamp()::timestamp(0) - interval '%6 seconds');"
            "INSERT INTO kovar_pcp.quarteio (id_quarteio, id_lote_entrada, origem, id_linha_producao, "
            "usuario_criacao, peso, tara, sequencial_produto, codigo_almoxarifado, data_movimentacao) "
            "VALUES (10 + %1, %1, '%7', %5, 'OPER1', 20.5, 1.5, %3, 1, clock_timestamp()::timestamp(0))")
            .arg(id)
            .arg(QString::fromLatin1(numero))
            .arg(produto)
            .arg(ordem)
            .arg(linha)
            .arg(segundos)
            .arg(QString::fromLatin1(origem)));
  }

  // Opens a screen with its port box already set to the mapped printer. The tests open their
  // screens through this, because a screen opened with abre alone would not have the sink as its
  // printer.
  template <class T, class Global>
  T* tela(Global*& global) {
    T* t = abre<T>(global);
    t->PortaImpressora()->setEditText(QStringLiteral("ZEBRA"));
    return t;
  }

  // Runs a tool-bar handler as its key does; what it showed is kept in
  // mostradas_.
  template <class F>
  void roda(F&& handler) {
    // The scope has to exist before the handler runs, since answers queued inside the handler's
    // lambda and the dialogs it opens belong to it.
    ui::seam::Scope scope;
    try {
      handler();
    } catch (const rtl::EAbort&) {
      // EAbort is the library's silent abort and ends a handler without a message, so it is noted
      // rather than left to fail the test. roda does not lower the flag again, so it also speaks
      // for earlier runs in the same test.
      abortou_ = true;
    }
    // Reached after an abort as well, and replaces the list of the previous run, so the checks
    // after a press see that press alone.
    mostradas_ = scope.shown();
  }

  void ultima(TF_PesagemDetalhe* t) {
    roda([t] { t->btnUltimaEtiquetaClick(t->btnUltimaEtiqueta); });
  }

  // F10 with the login answered: the user and password typed and OK, or
  // (no user) cancelled; the reprint, when it opens, is closed at once.
  void f10(TF_PesagemDetalhe* t, const QString& usuario, const QString& senha = QStringLiteral("segredo")) {
    roda([&] {
      // Both answers are queued before the click because the handler blocks in the modal loops.
      // The cast is unchecked: the class name given here must be that of the form cast to.
      ui::seam::answerForm(QStringLiteral("TF_VerificaSenha"), [&](ui::Form& f) {
        auto& login = static_cast<TF_VerificaSenha&>(f);
        if (usuario.isEmpty()) {
          login.setModalResult(ui::mrCancel);
          return;
        }
        login.Usuario->setText(usuario);
        login.Senha->setText(senha);
        login.SpeedButton2Click(nullptr);
      });
      // Queued even for logins that will be refused; there it stays unused, and tipos() shows that
      // the reprint never opened.
      ui::seam::answerForm(QStringLiteral("TF_PesagemGancheiraSegundaViaGarrao"), ui::mrCancel);
      t->btnSegundaViaGarraoClick(t->btnSegundaViaGarrao);
    });
  }

  // Hides the base method of the same name, hence the qualified call. Each call hands over only
  // the labels that came since the last one, which is why the tests can ask for one job after
  // every press; with 0 they check that nothing was printed.
  std::vector<QByteArray> impressas(int n) { return PesagemDetalheTela::impressas(sink_, n); }

  // The kinds in the order shown, one entry per dialog or message, so comparing the whole list
  // also proves that nothing else opened.
  QStringList tipos() const {
    QStringList r;
    for (const auto& m : mostradas_) r << m.kind;
    return r;
  }

  printersink::PrinterSink sink_;
};

TEST_F(PesagemDetalheSegundaVia, TheLastLabelWithinTheLimitIsPrintedAgainAsIs) {
  direito("T");
  caixa(1, "000001", "Q", 1);
  // A later hook-rack box: not the quartering screen's.
  caixa(2, "000002", "G", 1);
  auto* q = tela<TQ>(F_QuarteioDetalhe);
  // No limit set: 5 seconds.
  ultima(q);
  EXPECT_TRUE(mostradas_.empty()) << textos().join(u'|').toStdString();
  auto jobs = impressas(1);
  EXPECT_TRUE(mostradas_.empty()) << textos().join(u'|').toStdString();
  ASSERT_EQ(jobs.size(), 1u);
  // ^FD and ^FS enclose a field's data in ZPL, so this matches the box number as a complete field
  // and not as part of a longer one.
  EXPECT_TRUE(jobs[0].contains("^FD000001^FS")) << jobs[0].toStdString();
  // A plain print: no second-copy mark, no number drawn.
  EXPECT_EQ(valor(QStringLiteral("SELECT count(*) FROM kovar_pcp.segunda_via")), QStringLiteral("0"));
  EXPECT_EQ(valor(QStringLiteral("SELECT string_agg(numero_caixa || ':' || segunda_via, ',' ORDER BY numero_caixa) "
                                 "FROM kovar_pcp.lote_entrada")),
            QStringLiteral("000001:0,000002:0"));

  // A limit read afresh at each press.
  tdb().exec(
      QStringLiteral("UPDATE kovar_pcp.parametros SET limite_tempo_estorno_etiqueta = 60;"
                     "UPDATE kovar_pcp.lote_entrada SET data_etiqueta = clock_timestamp()::timestamp(0) "
                     "- interval '20 seconds'"));
  // At 20 seconds the label is past the default of 5 but within 60. The screen has stayed open
  // since the first press, so a limit remembered from then would refuse it.
  ultima(q);
  EXPECT_TRUE(mostradas_.empty()) << textos().join(u'|').toStdString();
  EXPECT_EQ(impressas(1).size(), 1u);
  fechaTelas();

  // The hook-rack screen takes only its own boxes.
  auto* g = tela<TG>(F_PesagemGancheiraDetalhe);
  // The update above had no WHERE clause, so box 000002 is 20 seconds old too and passes under the
  // same limit of 60.
  ultima(g);
  EXPECT_TRUE(mostradas_.empty()) << textos().join(u'|').toStdString();
  jobs = impressas(1);
  ASSERT_EQ(jobs.size(), 1u);
  EXPECT_TRUE(jobs[0].contains("^FD000002^FS")) << jobs[0].toStdString();
}

TEST_F(PesagemDetalheSegundaVia, TheLastLabelPastTheLimitIsRefusedWithItsDate) {
  direito("T");
  // Six seconds is past the limit of 5 even after rounding, which leaves at least 5.5, and waiting
  // only makes the label older. The 31 seconds against 30 further down work the same way.
  caixa(1, "000001", "Q", 6);
  auto* q = tela<TQ>(F_QuarteioDetalhe);
  // In the library's short date, with the time of day.
  const QString data = valor(
      QStringLiteral("SELECT to_char(data_etiqueta, 'DD/MM/YYYY HH24:MI:SS') FROM kovar_pcp.lote_entrada"));
  ultima(q);
  ASSERT_EQ(mostradas_.size(), 1u);
  EXPECT_EQ(mostradas_[0].caption, QStringLiteral("Atenção"));
  EXPECT_EQ(
      mostradas_[0].text,
      QStringLiteral("ATENÇÃO: Não foi possível estornar a útlima etiqueta produzida.\rA mesma ultrapassou "
                     "o limite de 5 segundos parametrizados. Data Produção Etiqueta: ") +
          data + QStringLiteral("!"));
  EXPECT_FALSE(abortou_);
  EXPECT_TRUE(impressas(0).empty());

  tdb().exec(
      QStringLiteral("UPDATE kovar_pcp.parametros SET limite_tempo_estorno_etiqueta = 30;"
                     "UPDATE kovar_pcp.lote_entrada SET data_etiqueta = clock_timestamp()::timestamp(0) "
                     "- interval '31 seconds'"));
  ultima(q);
  ASSERT_EQ(mostradas_.size(), 1u);
  EXPECT_TRUE(mostradas_[0].text.contains(QStringLiteral("o limite de 30 segundos parametrizados")))
      << mostradas_[0].text.toStdString();
  EXPECT_TRUE(impressas(0).empty());
}

TEST_F(PesagemDetalheSegundaVia, WithoutTheReversalRightOrALabelNothingIsPrinted) {
  // This box is recent, of the right screen and on the right line, so the refusals in the loop can
  // come only from the missing right.
  caixa(1, "000001", "Q", 1);
  auto* q = tela<TQ>(F_QuarteioDetalhe);
  // No row, then a blank right.
  for (const char* tipo : {static_cast<const char*>(nullptr), " "}) {
    // The first pass leaves the table empty and the second adds the blank row, so the order of the
    // two values matters. The trace gets a fixed word because tipo is null in the first pass.
    SCOPED_TRACE(tipo ? "blank" : "none");
    if (tipo) direito(tipo);
    ultima(q);
    ASSERT_EQ(mostradas_.size(), 1u);
    EXPECT_EQ(mostradas_[0].kind, QStringLiteral("MessageDlg"));
    EXPECT_EQ(mostradas_[0].caption, QStringLiteral("Atenção"));
    EXPECT_EQ(mostradas_[0].text, kSemDireitoUltima);
    // The reversal entry opens no dialog either.
    roda([q] { q->btnEstornoClick(q->btnEstorno); });
    ASSERT_EQ(mostradas_.size(), 1u);
    EXPECT_EQ(mostradas_[0].caption, QStringLiteral("Atenção"));
    EXPECT_EQ(mostradas_[0].text, kSemDireitoEstorno);
  }
  EXPECT_TRUE(impressas(0).empty());

  // With the right: a box of another line, or (labels only for some
  // products) of a product without label, is no last label.
  tdb().exec(QStringLiteral("DELETE FROM kovar_pcp.parametro_usuario_estorno"));
  // The blank row was deleted just before, so that "T" is the operator's only row.
  direito("T");
  tdb().exec(QStringLiteral("UPDATE kovar_pcp.quarteio SET id_linha_producao = 21"));
  ultima(q);
  ASSERT_EQ(mostradas_.size(), 1u);
  EXPECT_EQ(mostradas_[0].kind, QStringLiteral("TF_Mensagem"));
  EXPECT_EQ(mostradas_[0].text, QStringLiteral("Etiqueta Inexistente !"));
  EXPECT_EQ(mostradas_[0].fontSize, 24);
  tdb().exec(
      QStringLiteral("UPDATE kovar_pcp.quarteio SET id_linha_producao = 10, sequencial_produto = 901;"
                     "UPDATE kovar_pcp.lote_entrada SET sequencial_produto = 901"));
  // Product 901 has imprime_etiqueta_quarteio 0, so with this switch on its box does not count as
  // a label. Once the switch is off, the very same box is printed, which shows that the product's
  // flag alone made the difference.
  q->ProcessoEtiquetaProduto = true;
  ultima(q);
  ASSERT_EQ(mostradas_.size(), 1u);
  EXPECT_EQ(mostradas_[0].text, QStringLiteral("Etiqueta Inexistente !"));
  q->ProcessoEtiquetaProduto = false;
  // Within the limit however long the steps above took.
  tdb().exec(QStringLiteral("UPDATE kovar_pcp.lote_entrada SET data_etiqueta = clock_timestamp()::timestamp(0)"));
  ultima(q);
  EXPECT_TRUE(mostradas_.empty()) << textos().join(u'|').toStdString();
  EXPECT_EQ(impressas(1).size(), 1u);
}

TEST_F(PesagemDetalheSegundaVia, TheBoningLineTakesTheTypedOrdersLastBox) {
  direito("T");
  // Box 1 has the higher number and box 2 the higher id, so expecting 000007 shows that the last
  // box is chosen by its number and not by the order of entry. Number 000009 is higher still but
  // belongs to order 100, so the typed order 210 leaves it out.
  caixa(1, "000007", "C", 1, 900, 210, 21);
  caixa(2, "000005", "C", 1, 900, 210, 21);
  // Another order's higher number.
  caixa(3, "000009", "C", 1, 900, 100, 21);
  auto* c = tela<TC>(F_PesagemGancheiraDetalheCorteMenor);
  c->edtOrdemProducao->setText(QStringLiteral("210"));
  ultima(c);
  EXPECT_TRUE(mostradas_.empty()) << textos().join(u'|').toStdString();
  const auto jobs = impressas(1);
  ASSERT_EQ(jobs.size(), 1u);
  EXPECT_TRUE(jobs[0].contains("^FD000007^FS")) << jobs[0].toStdString();
}

TEST_F(PesagemDetalheSegundaVia, F10OpensTheReprintForASupervisorWithTheRight) {
  auto* q = tela<TQ>(F_QuarteioDetalhe);
  struct Caso {
    const char* nome;
    QString usuario;
    QString senha;
    QStringList tipos;  // what was shown, in order
    QString texto;      // the last text shown
  };
  // One screen serves all four cases, so anything a refused or cancelled login left behind would
  // disturb the next. A refusal for lack of permission comes from the screen after a good login,
  // whereas a wrong password is reported by a MessageDlg.
  const Caso casos[] = {
      {"the supervisor holds the right",
       "SUPV2VIA",
       "segredo",
       {"TF_VerificaSenha", "TF_PesagemGancheiraSegundaViaGarrao"},
       {}},
      {"the supervisor lacks it",
       "SUPSEM2VIA",
       "segredo",
       {"TF_VerificaSenha", "TF_MensagemPadrao"},
       "Usuário sem permissão para emitir segunda via de etiqueta! Verifique as permissões no cadastro de "
       "funcionário!"},
      {"a wrong password",
       "SUPV2VIA",
       "errada",
       {"TF_VerificaSenha", "MessageDlg"},
       "Senha e usuário não combinam !"},
      {"cancelled", "", "", {"TF_VerificaSenha"}, {}},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nome);
    f10(q, c.usuario, c.senha);
    EXPECT_EQ(tipos(), c.tipos);
    if (!c.texto.isEmpty()) {
      ASSERT_FALSE(mostradas_.empty());
      EXPECT_EQ(mostradas_.back().text, c.texto);
    }
    if (c.tipos.last() == QStringLiteral("TF_MensagemPadrao")) {
      EXPECT_EQ(mostradas_.back().fontSize, 27);
    }
    // Both forms are freed when the handler ends.
    EXPECT_EQ(F_VerificaSenha, nullptr);
    EXPECT_EQ(F_PesagemGancheiraSegundaViaGarrao, nullptr);
  }
}

TEST_F(PesagemDetalheSegundaVia, F11OffersTheListsBoxAndPrintsItsCopy) {
  // No reversal right is given and OPER1 has no second-copy permission either: F11 opens its
  // dialog and prints without them.
  caixa(1, "000001", "Q", 1);
  caixa(2, "000002", "Q", 1);
  auto* q = tela<TQ>(F_QuarteioDetalhe);
  q->Atualiza_Grids();
  // The dialog is expected to offer the list's current box, so that row is pinned down before the
  // key's handler runs.
  ASSERT_EQ(q->Q_PesagemQuarteio->FieldByName(QStringLiteral("NUMERO_CAIXA")).AsString(),
            QStringLiteral("000002"));
  // Copied out of the dialog while it is open, because the form is already freed when roda
  // returns.
  QString oferecida;
  bool pronta = false;
  roda([&] {
    ui::seam::answerForm(QStringLiteral("TF_QuarteioDetalheEtiqueta"), [&](ui::Form& f) {
      auto& d = static_cast<TF_PesagemDetalheEtiqueta&>(f);
      oferecida = d.Edit1->text();
      pronta = d.SpeedButton2->isEnabled();
      // Motive 1 is the one seeded for the suite; the row checked at the end, "2:1", is box id 2
      // with this motive.
      d.edtMotivo->setText(QStringLiteral("1"));
      d.SpeedButton2Click(d.SpeedButton2);
    });
    q->btnSegundaViaClick(q->btnSegundaVia);
  });
  EXPECT_EQ(oferecida, QStringLiteral("000002"));
  EXPECT_TRUE(pronta);
  EXPECT_EQ(tipos(), QStringList{QStringLiteral("TF_QuarteioDetalheEtiqueta")});
  EXPECT_EQ(F_QuarteioDetalheEtiqueta, nullptr);
  const auto jobs = impressas(1);
  ASSERT_EQ(jobs.size(), 1u);
  EXPECT_TRUE(jobs[0].contains("^FD000002^FS")) << jobs[0].toStdString();
  EXPECT_EQ(valor(QStringLiteral(
                "SELECT id_lote_entrada || ':' || id_motivo_segunda_via FROM kovar_pcp.segunda_via")),
            QStringLiteral("2:1"));
}

TEST_F(PesagemDetalheSegundaVia, AfterTheReversalDialogQuarteringWaitsForANewLabel) {
  direito("T");
  caixa(1, "000001", "Q", 1);
  auto* q = tela<TQ>(F_QuarteioDetalhe);
  // Set to true so that the check after the dialog means something: quartering stops reading even
  // when the dialog was only cancelled, unlike the hook-rack screen in the next test.
  q->Pesando = true;
  roda([q] {
    ui::seam::answerForm(QStringLiteral("TF_QuarteioDetalheEstorno"), ui::mrCancel);
    q->btnEstornoClick(q->btnEstorno);
  });
  EXPECT_EQ(tipos(), QStringList{QStringLiteral("TF_QuarteioDetalheEstorno")});
  EXPECT_EQ(F_QuarteioDetalheEstorno, nullptr);
  EXPECT_FALSE(q->Pesando);
  EXPECT_TRUE(q->edtManualID->text().isEmpty());
  EXPECT_TRUE(q->edtProduto->text().isEmpty());
}

TEST_F(PesagemDetalheSegundaVia, AfterAReversalTheHookRackScreenAsksToRemoveThePiece) {
  direito("T");
  caixa(1, "000001", "G", 1);
  auto* g = tela<TG>(F_PesagemGancheiraDetalhe);
  balancaGenerica(g);
  // These values make the later reading of 112 a telling one: it is 12 above pesoGancheiraOLD,
  // more than the minimum of 5 for a new weighing. The label text "antes" is a marker that the
  // reversal message must replace.
  g->PesoMinimoNovaPesagem = 5;
  g->pesoGancheiraOLD = 100;
  g->lblMensagem->setText(QStringLiteral("antes"));

  // Closed without reversing: no reversal mode.
  roda([g] {
    ui::seam::answerForm(QStringLiteral("TF_PesagemGancheiraDetalheEstorno"), ui::mrCancel);
    g->btnEstornoClick(g->btnEstorno);
  });
  EXPECT_EQ(tipos(), QStringList{QStringLiteral("TF_PesagemGancheiraDetalheEstorno")});
  EXPECT_FALSE(g->Estorno);
  EXPECT_TRUE(g->Pesando);

  // The last weighing reversed in the dialog.
  roda([g] {
    // Two answers are needed: the dialog's own button starts the reversal, and the MessageDlg it
    // raises asks for confirmation. The form is cast to the common reversal class, which holds the
    // button.
    ui::seam::answerForm(QStringLiteral("TF_PesagemGancheiraDetalheEstorno"), [](ui::Form& f) {
      auto& d = static_cast<TF_PesagemDetalheEstorno&>(f);
      d.SpeedButton2Click(d.SpeedButton2);
    });
    ui::seam::answerForm(QStringLiteral("MessageDlg"), ui::mrYes);
    g->btnEstornoClick(g->btnEstorno);
  });
  ASSERT_FALSE(mostradas_.empty());
  EXPECT_EQ(mostradas_.back().text, TF_PesagemDetalheEstorno::TextoSucesso());
  EXPECT_EQ(F_PesagemGancheiraDetalheEstorno, nullptr);
  EXPECT_FALSE(
      valor(QStringLiteral("SELECT data_estorno FROM kovar_pcp.quarteio WHERE id_quarteio = 11")).isEmpty());
  EXPECT_TRUE(g->Estorno);
  EXPECT_TRUE(g->Pesando);
  // The rack still weighs with the reversed piece (confirmed before, so
  // not armed again): nothing arms.
  g->Nova_Pesagem = false;
  // The weight has not dropped, so the screen must keep reversal mode on, ask for the piece to be
  // removed and leave the confirm button disabled.
  leBalanca(g, 112);
  EXPECT_EQ(g->lblMensagem->text(), QStringLiteral("Modo de Estorno, retire a peça da Balança...."));
  EXPECT_FALSE(g->btnConfirma->isEnabled());
  EXPECT_TRUE(g->Estorno);
}

// A key pressed where the operator is (the focused control of the screen),
// under the seam (prepara queues its answers); what it showed is kept in
// mostradas, the errors that reached the library's handler are returned.
QStringList TeclaNaTela(QWidget* tela, int key, Qt::KeyboardModifiers m,
                        std::vector<ui::seam::Shown>& mostradas, const std::function<void()>& prepara = {}) {
  Errors erros;
  ui::seam::Scope scope;
  // Runs inside the scope, so the answers it queues are in place when the key opens a dialog.
  if (prepara) prepara();
  // focusWidget gives the child that last took the focus even if the window is not active, so the
  // key goes where the operator would type; a screen without one receives the key itself.
  QWidget* foco = tela->focusWidget() ? tela->focusWidget() : tela;
  QTest::keyClick(foco, Qt::Key(key), m);
  mostradas = scope.shown();
  return erros.seen;
}

// A label job that cannot start: the print fails at the request.
struct ImpressaoFalha {
  // Replaces the label generator's thread starter with one that throws what std::thread throws
  // when the system has no thread to give. The error therefore rises in the handler that asked for
  // the print, not later in a job.
  ImpressaoFalha() {
    TGeraEtiquetaTesteira::DefinirIniciadorThread([](std::function<void()>) -> std::thread {
      throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
    });
  }
  // The starter is static and outlives the test, so it is put back by passing an empty function;
  // the tests keep the object in a small block around the key press alone.
  ~ImpressaoFalha() { TGeraEtiquetaTesteira::DefinirIniciadorThread({}); }
};

TEST_F(PesagemDetalheSegundaVia, ThePrintErrorOfTheLastLabelIsShownAndTheCarcassCleared) {
  direito("T");
  caixa(1, "000001", "Q", 1);
  auto* q = tela<TQ>(F_QuarteioDetalhe);
  // A carcass read and its product typed; no label pending in the field.
  q->edtManualID->clear();
  q->U.IdRegistroAbate = 124;
  q->U.NumeroEtiqueta = QStringLiteral("0000123");
  q->edtProduto->setText(QStringLiteral("12345"));
  q->Pesando = true;
  {
    ImpressaoFalha falha;
    EXPECT_TRUE(TeclaNaTela(q, Qt::Key_F3, Qt::ControlModifier, mostradas_).isEmpty());
  }
  ASSERT_EQ(mostradas_.size(), 1u) << textos().join(u'|').toStdString();
  EXPECT_EQ(mostradas_[0].kind, QStringLiteral("TF_Mensagem"));
  // The message names the carcass label held in U.NumeroEtiqueta, 0000123, and not the number
  // 000001 of the box that was to be printed.
  EXPECT_EQ(mostradas_[0].text,
            QStringLiteral("Erro ao Imprimir a Última Etiqueta : 0000123. Tente Novamente!"));
  EXPECT_EQ(mostradas_[0].fontSize, 20);
  EXPECT_EQ(q->U.IdRegistroAbate, 0);
  EXPECT_TRUE(q->edtProduto->text().isEmpty());
  EXPECT_FALSE(q->Pesando);
  fechaTelas();

  // The boning line also shows the error itself.
  caixa(2, "000007", "C", 1, 900, 210, 21);
  auto* c = tela<TC>(F_PesagemGancheiraDetalheCorteMenor);
  c->edtOrdemProducao->setText(QStringLiteral("210"));
  c->U.NumeroEtiqueta = QStringLiteral("0000124");
  QStringList erros;
  {
    ImpressaoFalha falha;
    erros = TeclaNaTela(c, Qt::Key_F3, Qt::ControlModifier, mostradas_);
  }
  ASSERT_EQ(mostradas_.size(), 1u);
  EXPECT_EQ(mostradas_[0].text,
            QStringLiteral("Erro ao Imprimir a Última Etiqueta : 0000124. Tente Novamente!"));
  // Here the error goes on to the library's handler after the message, while on the quartering
  // screen the list of errors stayed empty. Only the start of the text is compared, as the rest
  // comes from the system.
  ASSERT_EQ(erros.size(), 1);
  EXPECT_TRUE(erros[0].startsWith(QStringLiteral("Thread creation error: "))) << erros[0].toStdString();
}

TEST_F(PesagemDetalheSegundaVia, ThePrintErrorOfASecondCopyIsShownInTheDialog) {
  caixa(1, "000001", "Q", 1);
  auto* q = tela<TQ>(F_QuarteioDetalhe);
  q->Atualiza_Grids();
  QStringList erros;
  {
    ImpressaoFalha falha;
    erros = TeclaNaTela(q, Qt::Key_F11, Qt::NoModifier, mostradas_, [] {
      ui::seam::answerForm(QStringLiteral("TF_QuarteioDetalheEtiqueta"), [](ui::Form& f) {
        auto& d = static_cast<TF_PesagemDetalheEtiqueta&>(f);
        d.edtMotivo->setText(QStringLiteral("1"));
        // A real click, unlike the direct call in the F11 test above, so an error escaping the
        // button's handler would reach the library's handler and show up in erros, which must stay
        // empty.
        QTest::mouseClick(d.SpeedButton2, Qt::LeftButton);
      });
    });
  }
  EXPECT_TRUE(erros.isEmpty()) << erros.join(u'|').toStdString();
  // Filtered because the list of texts also covers the dialog itself; the error must appear
  // exactly once.
  EXPECT_EQ(textos().filter(QStringLiteral("Erro ao imprimir Segunda Via da Etiqueta!")).size(), 1)
      << textos().join(u'|').toStdString();
  EXPECT_EQ(F_QuarteioDetalheEtiqueta, nullptr);
  EXPECT_TRUE(impressas(0).empty());
}

TEST_F(PesagemDetalheSegundaVia, CtrlF2OpensTheReversalDialogOfEachScreen) {
  direito("T");
  caixa(1, "000001", "Q", 1);
  auto* q = tela<TQ>(F_QuarteioDetalhe);
  // The label field is emptied so that the key press meets no label still waiting to be read,
  // which could show messages of its own.
  q->edtManualID->clear();
  q->edtProduto->setText(QStringLiteral("12345"));
  EXPECT_TRUE(TeclaNaTela(q, Qt::Key_F2, Qt::ControlModifier, mostradas_, [] {
                ui::seam::answerForm(QStringLiteral("TF_QuarteioDetalheEstorno"), ui::mrCancel);
              }).isEmpty());
  EXPECT_EQ(tipos(), QStringList{QStringLiteral("TF_QuarteioDetalheEstorno")})
      << textos().join(u'|').toStdString();
  EXPECT_TRUE(q->edtProduto->text().isEmpty());
  fechaTelas();

  auto* g = tela<TG>(F_PesagemGancheiraDetalhe);
  g->edtManualID->clear();
  EXPECT_TRUE(TeclaNaTela(g, Qt::Key_F2, Qt::ControlModifier, mostradas_, [] {
                ui::seam::answerForm(QStringLiteral("TF_PesagemGancheiraDetalheEstorno"), ui::mrCancel);
              }).isEmpty());
  ASSERT_FALSE(mostradas_.empty());
  // Box 1 belongs to the quartering screen, so this dialog opens without any box of its own. Only
  // the first thing shown is fixed here, which leaves room for messages after the dialog closes.
  EXPECT_EQ(tipos()[0], QStringLiteral("TF_PesagemGancheiraDetalheEstorno"))
      << textos().join(u'|').toStdString();
}

}  // namespace
