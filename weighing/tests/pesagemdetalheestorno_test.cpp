// The reversal of a weighing from the three weighing screens: the rights,
// the last weighing's time limit, the origins and states that refuse it, the
// update itself (one row, committed, once) and the screens' state around the
// dialog.
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QTest>
#include <QTimer>
#include <set>

#include "db/database.h"
#include "frame/u_impressao_etiquetas_mensagem.h"
#include "pesagemdetalhe_tela.h"
#include "testsupport/stationsession.h"
#include "ui/messages.h"
#include "ui/seam.h"
#include "weighing/u_pesagemdetalhe.h"
#include "weighing/u_pesagemgancheiradetalheestorno.h"
#include "weighing/u_quarteiodetalheestorno.h"

namespace {

using TQ = TF_QuarteioDetalhe;
using TG = TF_PesagemGancheiraDetalhe;
using TC = TF_PesagemGancheiraDetalheCorteMenor;
using Estorno = TF_PesagemDetalheEstorno;

// Fixture for the reversal dialogs. A test seeds its rows with direito, caixa and pesagem, opens a
// screen, puts a dialog over it with dialogo and presses OK through ok. It then checks the
// messages kept in mostradas_, the row as estornada reads it, and the flags of the screen.
class PesagemDetalheEstorno : public PesagemDetalheTela {
 protected:
  static void SetUpTestSuite() {
    FrameDbSuite::SetUpTestSuite();
    SemeiaTelas();
    tdb().exec(QStringLiteral(R"SQL(
INSERT INTO kovar_pcp.tabela_pcp (id_tabela_pcp, descricao, codigo_empresa, id_linha_producao, situacao, origem,
                                  prioridade, operacao)
VALUES (100, 'TENDAL', 1, 10, 'A', 'T', 1, 'PR'), (101, 'OUTRA', 1, 10, 'A', 'T', 1, 'PR'),
       (210, 'DESOSSA', 1, 21, 'A', 'P', 1, 'PR');
INSERT INTO kovar_ven.produto (sequencial_produto, codigo_produto, descricao, forma_movimentacao)
VALUES (900, 12345, 'TRASEIRO CCO', NULL), (901, 777, 'SEBO', 'S');
INSERT INTO kovar_pcp.parametro_lote (id_parametro_lote, numero_lote) VALUES (3, 42);
)SQL"));
  }

  // Reversals are committed, so rows of an earlier test would still be there. Clearing them here
  // makes each test start with no weighing, no box, no right and no time limit.
  void SetUp() override {
    PesagemDetalheTela::SetUp();
    limpa();
  }

  // Deletes the weighings before the boxes they refer to, and sets the time limit back to NULL.
  // Some tests also call it between cases, and must then seed the right again, because it goes
  // too.
  static void limpa() {
    tdb().exec(
        QStringLiteral("DELETE FROM kovar_pcp.quarteio; DELETE FROM kovar_pcp.lote_entrada;"
                       "DELETE FROM kovar_pcp.parametro_usuario_estorno;"
                       "UPDATE kovar_pcp.parametros SET limite_tempo_estorno_etiqueta = NULL;"));
  }

  // Gives OPER1 a reversal right in company 1. A null tipo still inserts a row, with a NULL right,
  // which differs from not calling this at all. It adds a row and replaces none, so a test that
  // changes the right calls limpa first.
  static void direito(const char* tipo) {
    tdb().exec(
        QStringLiteral("INSERT INTO kovar_pcp.parametro_usuario_estorno (codigo_empresa, usuario, "
                       "tipo_permissao_estorno) VALUES (1, 'OPER1', %1)")
            .arg(tipo ? QStringLiteral("'%1'").arg(QString::fromLatin1(tipo)) : QStringLiteral("NULL")));
  }

  // A box of order op labelled segundos ago; extra: more columns "col = value, ...".
  static void caixa(int id, const QString& numero, int op, int segundos = 1, const QString& extra = {}) {
    // The net weight of 20.5 and the tare of 1.5 are what the dialog shows as a gross weight of
    // 22.000. The label's moment comes from the server's clock, so its age is measured on the same
    // clock as the limit and not on the test machine's.
    tdb().exec(
        QStringLiteral(
            "INSERT INTO kovar_pcp.lote_entrada (id_lote_entrada, numero_caixa, sequencial_produto, peso, "
            "tara_total, quantidade, id_tabela_pcp, id_parametro_lote, data_producao, data_etiqueta, "
            "usuario_criacao) VALUES (%1, '%2', 900, 20.5, 1.5, 1, %3, 3, DATE '2026-12-16', "
            "clock_timestamp()::timestamp(0) - interval '%4 seconds', 'OPER1')")
            .arg(id)
            .arg(numero)
            .arg(op)
            .arg(segundos));
    // The extra columns are set by a second statement, so they can also replace a value the insert
    // has just written. The case of the other order uses this to move a box from order 100 to 101.
    if (!extra.isEmpty())
      tdb().exec(QStringLiteral("UPDATE kovar_pcp.lote_entrada SET %1 WHERE id_lote_entrada = %2")
                     .arg(extra)
                     .arg(id));
  }

  // A weighing of the box (lote 0: none) by usuario.
  static void pesagem(int id, int lote, const char* origem, int linha = 10, const QString& usuario = "OPER1",
                      int sequencial = 900) {
    tdb().exec(QStringLiteral(
                   "INSERT INTO kovar_pcp.quarteio (id_quarteio, id_lote_entrada, origem, id_linha_producao, "
                   "usuario_criacao, peso, tara, sequencial_produto, data_movimentacao) "
                   "VALUES (%1, %2, '%3', %4, '%5', 20.5, 1.5, %6, clock_timestamp()::timestamp(0))")
                   .arg(id)
                   .arg(lote ? QString::number(lote) : QStringLiteral("NULL"))
                   .arg(QString::fromLatin1(origem))
                   .arg(linha)
                   .arg(usuario)
                   .arg(sequencial));
  }

  // DATA_ESTORNO set and USUARIO_ESTORNO of the weighing, as another
  // connection sees them ("" when standing).
  static QString estornada(int id) {
    // A connection of its own sees committed rows only. A reversal that was made but not committed
    // would still read as standing here, so this checks the commit as well as the update.
    auto outra = tdb().connect(QStringLiteral("OPER1"), QStringLiteral("senha1"));
    db::Database banco(QStringLiteral("Outra"));
    banco.setHandle(outra.get());
    db::Query q(banco);
    q.setSQL(QStringLiteral("SELECT CASE WHEN data_estorno IS NULL THEN '' ELSE usuario_estorno END "
                            "FROM kovar_pcp.quarteio WHERE id_quarteio = %1")
                 .arg(id));
    q.Open();
    const QString r = q.Eof() ? QStringLiteral("<none>") : q.Fields(0).AsString();
    q.Close();
    // The handle belongs to outra; banco has only borrowed it and lets go of it before both are
    // destroyed.
    banco.setHandle(nullptr);
    return r;
  }

  // The dialog over the screen, shown (not modal) as its caller shows it.
  template <class D>
  D* dialogo(TF_PesagemDetalhe* t) {
    // The caller reopens the rights before it opens the dialog.
    t->TemDireitoEstorno();
    // The screen is the dialog's parent, so closing the screen would take the dialog with it. This
    // is why the tests delete the dialog before they close the screens.
    auto* d = new D(t);
    // Only the hook-rack dialog has a line to be told, and it is set before show() so that it is
    // in place when the dialog loads. It matches the seeded orders: 21 for order 210 on the
    // boning-line screen, otherwise 10 for order 100.
    if constexpr (std::is_same_v<D, TF_PesagemGancheiraDetalheEstorno>)
      d->id_linha_producao = t->Tela() == TelaPesagem::CorteMenor ? 21 : 10;
    dialogo_ = d;
    ui::seam::Scope scope;
    d->show();
    // Lets the events queued by show() run, so the dialog has finished loading before the test
    // looks at it. The scope above records what it shows meanwhile.
    QApplication::processEvents();
    aoMostrar_ = scope.shown();
    return d;
  }

  // OK as the operator presses it, with resposta to the confirmation;
  // what it showed is kept in mostradas_.
  void ok(Estorno* d, int resposta = ui::mrYes) {
    // The answer to the confirmation is set up before the click, because the handler asks its
    // question and goes on within the same call. The scope starts empty, so mostradas_ holds the
    // messages of this press alone.
    ui::seam::Scope scope;
    ui::seam::answerForm(QStringLiteral("MessageDlg"), resposta);
    try {
      // Calls the handler directly instead of clicking the button, so it runs even while the
      // button is disabled. The test of a box without a weighing depends on this to press OK on a
      // dialog that offers nothing.
      d->SpeedButton2Click(d->SpeedButton2);
    } catch (const rtl::EAbort&) {
      // An abort is one way for the handler to end. It is caught so that the messages shown before
      // it still reach mostradas_.
      abortou_ = true;
    }
    mostradas_ = scope.shown();
  }

  // The texts shown after the confirmation question.
  QStringList depoisDaPergunta() const {
    // Leaves out the question by its opening words, since its ending depends on the mode, as in
    // "da Última Pesagem". A refusal shown without any question is kept too, so tests that must
    // prove no question was asked check the size of mostradas_ itself.
    QStringList r;
    for (const auto& m : mostradas_)
      if (!m.text.startsWith(QStringLiteral("Confirma o estorno"))) r << m.text;
    return r;
  }

  // The dialog goes before the base class takes down the screen that owns it. If the test has
  // already deleted it, the guarded pointer is null and the delete does nothing.
  void TearDown() override {
    delete dialogo_.data();
    PesagemDetalheTela::TearDown();
  }

  // Follows only the dialog opened last and turns null when that one is deleted. A test that opens
  // a second dialog while the first is alive has to delete the first itself.
  QPointer<Estorno> dialogo_;
  std::vector<ui::seam::Shown> aoMostrar_;
};

// Right "A" covers the last weighing but not a label. The same dialog first refuses weighing 11
// when it is chosen by its label, then reverses it as the last weighing, so only the mode makes
// the difference.
TEST_F(PesagemDetalheEstorno, ALastWeighingOnlyRight) {
  direito("A");
  caixa(1, QStringLiteral("000001"), 100);
  pesagem(11, 1, "Q");
  auto* q = abre<TQ>(F_QuarteioDetalhe);
  auto* d = dialogo<TF_QuarteioDetalheEstorno>(q);
  // A keyboard reader: manual mode, the last weighing shown.
  EXPECT_FALSE(d->rdbEntradaLeitor->isEnabled());
  EXPECT_TRUE(d->rdbEntradaManual->isChecked());
  EXPECT_TRUE(d->rdbUltimaPesagem->isChecked());
  EXPECT_EQ(d->lblProduto->text(), QStringLiteral("12345 - TRASEIRO CCO"));
  EXPECT_EQ(d->lblSerie->text(), QStringLiteral("000001"));
  // The lot number is not stored in the box: the box holds id_parametro_lote 3, and that row has
  // numero_lote 42.
  EXPECT_EQ(d->lblLote->text(), QStringLiteral("42"));
  EXPECT_EQ(d->lblPesoBruto->text(), QStringLiteral("22.000"));
  EXPECT_EQ(d->idQuarteio, 11);
  EXPECT_TRUE(d->SpeedButton2->isEnabled());

  // Label mode is refused with its text; the dialog stays open.
  d->rdbEtiqueta->click();
  d->edtEtiqueta->setText(QStringLiteral("000001"));
  // Setting the text from code does not move the focus, so the exit handler that looks up the
  // label has to be called by hand.
  d->edtEtiquetaExit();
  EXPECT_EQ(d->idQuarteio, 11);
  ok(d);
  // A single message means the right was refused before the confirmation question was asked.
  ASSERT_EQ(mostradas_.size(), 1u);
  EXPECT_EQ(mostradas_[0].caption, QStringLiteral("Atenção"));
  EXPECT_EQ(mostradas_[0].text, Estorno::TextoSemPermissaoEtiquetas());
  // mrNone is what keeps the dialog open, so the operator can go back to the last weighing and try
  // again, as the next steps do.
  EXPECT_EQ(d->ModalResult(), ui::mrNone);
  EXPECT_EQ(estornada(11), QString());

  // The last weighing is reversed.
  d->rdbUltimaPesagem->click();
  ok(d);
  EXPECT_EQ(depoisDaPergunta(), QStringList{Estorno::TextoSucesso()});
  EXPECT_EQ(mostradas_.back().fontSize, 20);
  EXPECT_EQ(estornada(11), QStringLiteral("OPER1"));
  EXPECT_EQ(d->ModalResult(), ui::mrOk);
  // After a reversal the screen must be out of its reversal state and weighing again, or the
  // operator could not go on working.
  EXPECT_FALSE(q->Estorno);
  EXPECT_TRUE(q->Pesando);
}

TEST_F(PesagemDetalheEstorno, NoRightAtAllForTheLastWeighing) {
  // A blank right is a row that exists and grants nothing. It has to be refused just as a missing
  // right is, even for the last weighing.
  direito(" ");
  caixa(1, QStringLiteral("000001"), 100);
  pesagem(11, 1, "Q");
  auto* q = abre<TQ>(F_QuarteioDetalhe);
  auto* d = dialogo<TF_QuarteioDetalheEstorno>(q);
  ok(d);
  ASSERT_EQ(mostradas_.size(), 1u);
  EXPECT_EQ(mostradas_[0].text, Estorno::TextoSemPermissaoUltima());
  EXPECT_EQ(estornada(11), QString());
}

TEST_F(PesagemDetalheEstorno, TheLastWeighingPastTheLimitIsRefusedALabelHasNoLimit) {
  direito("T");
  tdb().exec(QStringLiteral("UPDATE kovar_pcp.parametros SET limite_tempo_estorno_etiqueta = 30"));
  // A label 31 seconds old against a limit of 30 is past it from the start, and time going by
  // during the test can only make it older.
  caixa(1, QStringLiteral("000001"), 100, 31);
  pesagem(11, 1, "Q");
  auto* q = abre<TQ>(F_QuarteioDetalhe);
  // The limit was changed directly in the database, so the parameters are opened again for the
  // dialog to work with the new value. The second change below needs the same.
  F_Quarteio->AbreParametros(1);
  auto* d = dialogo<TF_QuarteioDetalheEstorno>(q);
  ok(d);
  // In the library's short date, with the time of day.
  const QString data = valor(
      QStringLiteral("SELECT to_char(data_etiqueta, 'DD/MM/YYYY HH24:MI:SS') FROM kovar_pcp.lote_entrada"));
  EXPECT_EQ(depoisDaPergunta(), QStringList{Estorno::TextoLimite(QStringLiteral("30"), data)});
  EXPECT_TRUE(depoisDaPergunta()[0].contains(
      QStringLiteral("produzida.\rA mesma ultrapassou o limite de 30 segundos parametrizados.")));
  EXPECT_EQ(mostradas_.back().caption, QStringLiteral("Atenção"));
  EXPECT_EQ(d->ModalResult(), ui::mrNone);
  EXPECT_EQ(estornada(11), QString());
  EXPECT_FALSE(q->Estorno);
  EXPECT_TRUE(q->Pesando);

  // Within the limit by a whole second: reversed.
  tdb().exec(QStringLiteral("UPDATE kovar_pcp.parametros SET limite_tempo_estorno_etiqueta = 31"));
  F_Quarteio->AbreParametros(1);
  // Makes the label 20 seconds old against a limit of 31. The 11 seconds to spare keep a slow run
  // from going past the limit.
  tdb().exec(
      QStringLiteral("UPDATE kovar_pcp.lote_entrada SET data_etiqueta = clock_timestamp()::timestamp(0) "
                     "- interval '20 seconds'"));
  ok(d);
  EXPECT_EQ(depoisDaPergunta(), QStringList{Estorno::TextoSucesso()});

  // A label chosen in label mode has no limit.
  caixa(2, QStringLiteral("000002"), 100, 3600);
  // The limit of 31 seconds is still in force and this label is 3600 seconds old, so the reversal
  // below succeeds only because label mode does not apply the limit.
  pesagem(12, 2, "Q");
  d->rdbEtiqueta->click();
  d->edtEtiqueta->setText(QStringLiteral("000002"));
  d->edtEtiquetaExit();
  EXPECT_EQ(d->idQuarteio, 12);
  ok(d);
  EXPECT_EQ(depoisDaPergunta(), QStringList{Estorno::TextoSucesso()});
  EXPECT_EQ(estornada(12), QStringLiteral("OPER1"));
}

// Runs the origins and states that refuse a reversal through label mode, with the full right "T",
// so the refusal can only come from the box or the weighing. Unlike the time limit, these refusals
// close the dialog.
TEST_F(PesagemDetalheEstorno, OriginsAndStatesThatRefuse) {
  struct Caso {
    const char* nome;
    const char* origem;
    QString extra;
    // Compared as a beginning only, because the message about the other order goes on with a date
    // that changes from run to run.
    QString texto;
    // The font size of the message, which differs from one refusal to another and so is part of
    // what each case checks.
    int fonte;
  };
  const Caso casos[] = {
      {"expedicao",
       "E",
       {},
       QStringLiteral("Etiqueta gerada pela Expedição. Efetue o estorno pela Expedição!!"),
       20},
      {"recepcao",
       "R",
       {},
       QStringLiteral("Etiqueta gerada pela Recepção Produto. Efetue o estorno pela Recepção!!"),
       14},
      {"cancelada", "Q", QStringLiteral("cancelado = 1"),
       QStringLiteral("Esta etiqueta está cancelada no sistema!"), 24},
      {"outra OP", "Q", QStringLiteral("id_tabela_pcp = 101"),
       QStringLiteral(
           "Não é possível estornar! Etiqueta não foi produzida na OP 100, pertence a OP 101 do dia "),
       18},
  };
  direito("T");
  auto* q = abre<TQ>(F_QuarteioDetalhe);
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nome);
    // Each case uses ids 1 and 11 again, so the rows of the case before have to go first. The
    // right goes with them and is given again on the next line.
    limpa();
    direito("T");
    caixa(1, QStringLiteral("000001"), 100, 1, c.extra);
    pesagem(11, 1, c.origem);
    auto* d = dialogo<TF_QuarteioDetalheEstorno>(q);
    d->rdbEtiqueta->click();
    d->edtEtiqueta->setText(QStringLiteral("000001"));
    d->edtEtiquetaExit();
    ok(d);
    ASSERT_EQ(depoisDaPergunta().size(), 1);
    EXPECT_TRUE(depoisDaPergunta()[0].startsWith(c.texto)) << depoisDaPergunta()[0].toStdString();
    EXPECT_EQ(mostradas_.back().fontSize, c.fonte);
    // The dialog closes; nothing changed.
    EXPECT_EQ(d->ModalResult(), ui::mrOk);
    EXPECT_EQ(estornada(11), QString());
    // The screen stays open for all the cases, so its dialog is deleted here and the next case
    // gets one that has loaded the new rows.
    delete d;
  }
}

TEST_F(PesagemDetalheEstorno, ShippedHookRackAndOrderBoxesAreNotFound) {
  direito("T");
  auto* q = abre<TQ>(F_QuarteioDetalhe);
  caixa(1, QStringLiteral("000001"), 100, 1, QStringLiteral("expedido = 1"));
  caixa(2, QStringLiteral("000002"), 100, 1, QStringLiteral("id_gancheira = 5"));
  caixa(3, QStringLiteral("000003"), 100, 1, QStringLiteral("id_item_pedido_lote = 8"));
  // The weighings 11, 12 and 13 belong to OUTRO, so the dialog does not open on a last weighing of
  // OPER1. Each box does have a weighing, which leaves the state of the box as the reason it is
  // not found.
  for (int i = 1; i <= 3; ++i) pesagem(10 + i, i, "Q", 10, QStringLiteral("OUTRO"));
  auto* d = dialogo<TF_QuarteioDetalheEstorno>(q);
  d->rdbEtiqueta->click();
  for (const char* numero : {"000001", "000002", "000003"}) {
    SCOPED_TRACE(numero);
    // A scope for each number makes its count start from zero, so one message here is the message
    // of this label.
    ui::seam::Scope scope;
    d->edtEtiqueta->setText(QString::fromLatin1(numero));
    d->edtEtiquetaExit();
    ASSERT_EQ(scope.shown().size(), 1u);
    EXPECT_EQ(scope.shown()[0].text, Estorno::TextoInexistente());
    EXPECT_EQ(scope.shown()[0].kind, QStringLiteral("TF_ImpressaoEtiquetasMensagem"));
    EXPECT_EQ(scope.shown()[0].buttons, QStringList{"&OK"});
    EXPECT_FALSE(d->SpeedButton2->isEnabled());
  }
  // The dialog's message form is its own, not the screen's.
  EXPECT_EQ(TF_ImpressaoEtiquetasMensagem::De(d), d->MensagemEtiqueta());
}

// Box 1 exists but was never weighed, while OPER1 does have a last weighing, 12, on box 2. The
// danger is that a label that finds nothing falls back to that one and reverses the wrong row.
TEST_F(PesagemDetalheEstorno, ABoxWithoutWeighingIsRefusedNeverAnotherWeighing) {
  direito("T");
  caixa(1, QStringLiteral("000001"), 100);
  caixa(2, QStringLiteral("000002"), 100);
  pesagem(12, 2, "Q");
  auto* q = abre<TQ>(F_QuarteioDetalhe);
  auto* d = dialogo<TF_QuarteioDetalheEstorno>(q);
  d->rdbEtiqueta->click();
  // Changing to label mode must drop the last weighing loaded when the dialog opened: the id goes
  // back to 0 and OK stays disabled until a label is found.
  EXPECT_FALSE(d->SpeedButton2->isEnabled());
  EXPECT_EQ(d->idQuarteio, 0);
  ui::seam::Scope scope;
  d->edtEtiqueta->setText(QStringLiteral("000001"));
  d->edtEtiquetaExit();
  ASSERT_EQ(scope.shown().size(), 1u);
  EXPECT_EQ(scope.shown()[0].text, Estorno::TextoSemPesagem());
  EXPECT_FALSE(d->SpeedButton2->isEnabled());
  EXPECT_EQ(d->idQuarteio, 0);
  // Even pressed: the user's last weighing (12) stays.
  ok(d);
  // The list must not be empty, or the loop below would pass without checking anything.
  ASSERT_FALSE(depoisDaPergunta().isEmpty());
  for (const QString& texto : depoisDaPergunta()) EXPECT_EQ(texto, Estorno::TextoSemPesagem());
  EXPECT_EQ(estornada(12), QString());
}

// Product 901 is weighed without a box, so there is no order, series or label to compare. The
// dialog still shows a quantity of 1 and pads code 777 to five digits, and the reversal goes
// through.
TEST_F(PesagemDetalheEstorno, AProductWithoutStockBoxIgnoresTheOrder) {
  direito("T");
  pesagem(11, 0, "Q", 10, QStringLiteral("OPER1"), 901);
  auto* q = abre<TQ>(F_QuarteioDetalhe);
  auto* d = dialogo<TF_QuarteioDetalheEstorno>(q);
  EXPECT_EQ(d->lblProduto->text(), QStringLiteral("00777 - SEBO"));
  EXPECT_EQ(d->lblQuantidade->text(), QStringLiteral("1"));
  EXPECT_TRUE(d->lblSerie->text().isEmpty());
  ok(d);
  EXPECT_EQ(depoisDaPergunta(), QStringList{Estorno::TextoSucesso()});
  EXPECT_EQ(estornada(11), QStringLiteral("OPER1"));
}

TEST_F(PesagemDetalheEstorno, NoChangesNothingAndRestoresTheScreen) {
  direito("T");
  caixa(1, QStringLiteral("000001"), 100);
  pesagem(11, 1, "Q");
  auto* q = abre<TQ>(F_QuarteioDetalhe);
  auto* d = dialogo<TF_QuarteioDetalheEstorno>(q);
  // Set to false on purpose: it reads true after the dialog only if the dialog itself puts the
  // screen back to weighing.
  q->Pesando = false;
  ok(d, ui::mrNo);
  ASSERT_EQ(mostradas_.size(), 1u);
  EXPECT_EQ(mostradas_[0].text, QStringLiteral("Confirma o estorno da Última Pesagem?"));
  // Answering No also closes the dialog with mrOk, so that result alone does not tell the caller
  // that something was reversed.
  EXPECT_EQ(d->ModalResult(), ui::mrOk);
  EXPECT_EQ(estornada(11), QString());
  EXPECT_FALSE(q->Estorno);
  EXPECT_TRUE(q->Pesando);
}

TEST_F(PesagemDetalheEstorno, TwoStationsReversingTheSameWeighing) {
  direito("T");
  caixa(1, QStringLiteral("000001"), 100);
  pesagem(11, 1, "Q");
  auto* q = abre<TQ>(F_QuarteioDetalhe);
  auto* primeira = dialogo<TF_QuarteioDetalheEstorno>(q);
  // This dialog is outside dialogo_, which follows only one, so the test owns it. Both dialogs
  // have weighing 11 loaded before either reverses it, which is the race being tested.
  std::unique_ptr<TF_QuarteioDetalheEstorno> segunda(new TF_QuarteioDetalheEstorno(q));
  segunda->show();
  QApplication::processEvents();
  EXPECT_EQ(segunda->idQuarteio, 11);

  // The other station on its own connection reverses first.
  auto outra = testsupport::connectStation(tdb().params(QStringLiteral("OPER1"), QStringLiteral("senha1")));
  // The dialogs work through the shared database object, so lending it another connection makes
  // this press come from the other station. The handle is put back before the first dialog is
  // pressed.
  banco().setHandle(outra.get());
  ok(segunda.get());
  banco().setHandle(handle());
  EXPECT_EQ(depoisDaPergunta(), QStringList{Estorno::TextoSucesso()});

  ok(primeira);
  // The first dialog still shows 11 as standing, so this refusal has to come from the state of the
  // row when OK is pressed and not from what was loaded.
  EXPECT_EQ(depoisDaPergunta(), QStringList{Estorno::TextoJaEstornada()});
  EXPECT_EQ(valor(QStringLiteral("SELECT count(*) FROM kovar_pcp.quarteio WHERE data_estorno IS NOT NULL")),
            QStringLiteral("1"));
}

TEST_F(PesagemDetalheEstorno, TheHookDialogReversesTheWeighingItShowed) {
  direito("T");
  caixa(1, QStringLiteral("000001"), 100);
  caixa(2, QStringLiteral("000002"), 100);
  pesagem(11, 1, "G");
  // A later boning-line weighing of the same order and line.
  pesagem(12, 2, "C");
  auto* g = abre<TG>(F_PesagemGancheiraDetalhe);
  auto* d = dialogo<TF_PesagemGancheiraDetalheEstorno>(g);
  EXPECT_EQ(d->Origem, QStringLiteral("G"));
  EXPECT_EQ(d->lblSerie->text(), QStringLiteral("000001"));
  ok(d);
  EXPECT_EQ(depoisDaPergunta(), QStringList{Estorno::TextoSucesso()});
  EXPECT_TRUE(d->confirmaEstorno);
  EXPECT_EQ(estornada(11), QStringLiteral("OPER1"));
  EXPECT_EQ(estornada(12), QString());
}

TEST_F(PesagemDetalheEstorno, TheHookDialogRefusesAWeighingReversedMeanwhile) {
  direito("T");
  caixa(1, QStringLiteral("000001"), 210);
  pesagem(11, 1, "C", 21);
  auto* c = abre<TC>(F_PesagemGancheiraDetalheCorteMenor);
  auto* d = dialogo<TF_PesagemGancheiraDetalheEstorno>(c);
  EXPECT_EQ(d->Origem, QStringLiteral("C"));
  EXPECT_TRUE(d->btnConfigurar->isEnabled() == false);
  d->rdbEtiqueta->click();
  d->edtEtiqueta->setText(QStringLiteral("000001"));
  d->edtEtiquetaExit();
  EXPECT_EQ(d->idQuarteio, 11);
  // Another station reverses it while the dialog shows it.
  tdb().exec(QStringLiteral("UPDATE kovar_pcp.quarteio SET data_estorno = clock_timestamp()"));
  ok(d);
  EXPECT_EQ(depoisDaPergunta(), QStringList{Estorno::TextoJaEstornada()});
  EXPECT_FALSE(d->confirmaEstorno);
}

// Reader mode is the last weighing's: F5 there takes the last weighing's
// right (any) and its time limit, in both dialogs.
TEST_F(PesagemDetalheEstorno, F5InReaderModeReversesTheLastWeighingWithItsRightAndLimit) {
  struct Caso {
    const char* nome;
    bool gancheira;
    const char* direito;
    int idade;  // seconds since the label, against a limit of 30
    bool estorna;
  };
  // For each dialog, "A" is enough within the limit, and "T", the wider right, does not lift the
  // limit. An age of 31 against the limit of 30 is refused, an age of 1 is not.
  const Caso casos[] = {
      {"Q, right A, within the limit", false, "A", 1, true},
      {"Q, right T, past the limit", false, "T", 31, false},
      {"G, right A, within the limit", true, "A", 1, true},
      {"G, right T, past the limit", true, "T", 31, false},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nome);
    limpa();
    direito(c.direito);
    tdb().exec(QStringLiteral("UPDATE kovar_pcp.parametros SET limite_tempo_estorno_etiqueta = 30"));
    caixa(1, QStringLiteral("000001"), 100, c.idade);
    pesagem(11, 1, c.gancheira ? "G" : "Q");
    TF_PesagemDetalhe* t = nullptr;
    if (c.gancheira) {
      t = abre<TG>(F_PesagemGancheiraDetalhe);
      // Each screen takes its parameters from its own main form, so the form that belongs to the
      // screen just opened is the one that has to read the new limit.
      F_PesagemGancheira->AbreParametros(1);
    } else {
      t = abre<TQ>(F_QuarteioDetalhe);
      F_Quarteio->AbreParametros(1);
    }
    // A serial reader whose port is not there: the dialog opens in reader mode.
    t->parametroPeriferico.TipoLeitor = QStringLiteral("S");
    t->parametroPeriferico.Parametrizado = true;
    t->parametroPeriferico.PortaComunicacaoLeitor = QStringLiteral("COM2");
    Estorno* d = c.gancheira ? static_cast<Estorno*>(dialogo<TF_PesagemGancheiraDetalheEstorno>(t))
                             : static_cast<Estorno*>(dialogo<TF_QuarteioDetalheEstorno>(t));
    ASSERT_TRUE(d->rdbEntradaLeitor->isChecked());
    EXPECT_EQ(d->lblSerie->text(), QStringLiteral("000001"));
    ASSERT_TRUE(d->SpeedButton2->isEnabled());

    {
      ui::seam::Scope scope;
      ui::seam::answerForm(QStringLiteral("MessageDlg"), ui::mrYes);
      // A key goes to the widget that has the focus, so it is sent there when that widget is
      // inside the dialog. Otherwise it goes to the dialog itself, which keeps the test
      // independent of where the window system left the focus.
      QWidget* foco = QApplication::focusWidget();
      QTest::keyClick(foco && foco->window() == d ? foco : d, Qt::Key_F5);
      mostradas_ = scope.shown();
    }
    ASSERT_FALSE(mostradas_.empty());
    // The question names the last weighing, which shows that F5 in reader mode took that path and
    // not the label's.
    EXPECT_EQ(mostradas_[0].text, QStringLiteral("Confirma o estorno da Última Pesagem?"));
    if (c.estorna) {
      EXPECT_EQ(depoisDaPergunta(), QStringList{Estorno::TextoSucesso()});
      EXPECT_EQ(estornada(11), QStringLiteral("OPER1"));
      EXPECT_EQ(d->ModalResult(), ui::mrOk);
    } else {
      const QString data = valor(QStringLiteral(
          "SELECT to_char(data_etiqueta, 'DD/MM/YYYY HH24:MI:SS') FROM kovar_pcp.lote_entrada"));
      EXPECT_EQ(depoisDaPergunta(), QStringList{Estorno::TextoLimite(QStringLiteral("30"), data)});
      EXPECT_EQ(estornada(11), QString());
      EXPECT_EQ(d->ModalResult(), ui::mrNone);
    }
    delete d;
    // The next case may need the other screen, and its reader settings are put on a newly opened
    // one. The dialog is already gone, as it belongs to the screen being closed.
    fechaTelas();
  }
}

TEST_F(PesagemDetalheEstorno, ReaderModeOffersOnlyTheLastWeighing) {
  direito("T");
  caixa(1, QStringLiteral("000001"), 100);
  caixa(2, QStringLiteral("000002"), 100);
  pesagem(11, 1, "Q");
  auto* q = abre<TQ>(F_QuarteioDetalhe);
  q->parametroPeriferico.TipoLeitor = QStringLiteral("S");
  q->parametroPeriferico.Parametrizado = true;
  q->parametroPeriferico.PortaComunicacaoLeitor = QStringLiteral("COM2");
  mapa_.set(QString());
  auto* d = dialogo<TF_QuarteioDetalheEstorno>(q);
  EXPECT_TRUE(d->rdbEntradaLeitor->isChecked());
  EXPECT_FALSE(d->rdbUltimaPesagem->isEnabled());
  EXPECT_FALSE(d->rdbEtiqueta->isEnabled());
  EXPECT_TRUE(d->edtEtiqueta->isReadOnly());
  EXPECT_EQ(d->lblSerie->text(), QStringLiteral("000001"));
  // A scanned label fills the edit and loads nothing.
  d->ComDataPacketLeitorPacket(QStringLiteral("000002\r\n"));
  // The reader ends its packet with a carriage return and a line feed, which must not reach the
  // edit.
  EXPECT_EQ(d->edtEtiqueta->text(), QStringLiteral("000002"));
  EXPECT_EQ(d->lblSerie->text(), QStringLiteral("000001"));
  EXPECT_EQ(d->idQuarteio, 11);
}

// A weighing of a product moved without a box counts its limit from the
// moment the server made it, as the server does; a label of no known moment
// is past any limit.
TEST_F(PesagemDetalheEstorno, TheLastWeighingWithoutABoxCountsFromItsOwnMoment) {
  direito("A");
  tdb().exec(QStringLiteral("UPDATE kovar_pcp.parametros SET limite_tempo_estorno_etiqueta = 30"));
  pesagem(11, 0, "Q", 10, QStringLiteral("OPER1"), 901);
  // The creation moment is put 31 seconds back, past the limit of 30, and the movement date ten
  // years ahead. Only a limit counted from the creation moment refuses this weighing; one counted
  // from the movement date would let it through.
  tdb().exec(
      QStringLiteral("UPDATE kovar_pcp.quarteio SET data_criacao = clock_timestamp()::timestamp(0) - "
                     "interval '31 seconds', data_movimentacao = data_movimentacao + interval '10 years'"));
  auto* q = abre<TQ>(F_QuarteioDetalhe);
  F_Quarteio->AbreParametros(1);
  auto* d = dialogo<TF_QuarteioDetalheEstorno>(q);
  EXPECT_EQ(d->lblProduto->text(), QStringLiteral("00777 - SEBO"));
  ok(d);
  // The date in the message is empty because there is no box, and so no label moment to show.
  EXPECT_EQ(depoisDaPergunta(), QStringList{Estorno::TextoLimite(QStringLiteral("30"), QString())});
  EXPECT_EQ(estornada(11), QString());
  tdb().exec(QStringLiteral("UPDATE kovar_pcp.quarteio SET data_criacao = clock_timestamp()::timestamp(0)"));
  ok(d);
  EXPECT_EQ(depoisDaPergunta(), QStringList{Estorno::TextoSucesso()});
  EXPECT_EQ(estornada(11), QStringLiteral("OPER1"));

  // A box whose label has no moment.
  caixa(2, QStringLiteral("000002"), 100);
  pesagem(12, 2, "Q");
  // The weighing was made just now, yet it must be refused: once there is a box, its label is what
  // counts, and the weighing's own moment does not stand in for a missing one.
  tdb().exec(QStringLiteral("UPDATE kovar_pcp.lote_entrada SET data_etiqueta = NULL"));
  auto* outro = dialogo<TF_QuarteioDetalheEstorno>(q);
  EXPECT_EQ(outro->idQuarteio, 12);
  ok(outro);
  EXPECT_EQ(depoisDaPergunta(), QStringList{Estorno::TextoLimite(QStringLiteral("30"), QString())});
  EXPECT_EQ(estornada(12), QString());
  // dialogo_ has followed the second dialog since it was opened, so TearDown will not delete this
  // first one.
  delete d;
}

// What the three dialogs reverse, driven as the operator does (the last
// weighing, and every label number typed in), is exactly what the server
// accepts of the operator on its station's session, right by right: the two
// cannot drift apart. Line 10, order 100: 11 and 12 the operator's on the
// quartering screen (12 its last, though its hook-rack weighing 15 came
// after), 13 a colleague's, 14 deboning's, 16 a colleague's later weighing
// of 11's box, 17 shipping's, 18 the line's last hook-rack weighing; line 21,
// order 210: 21 and 22 the boning line's.
TEST_F(PesagemDetalheEstorno, EachDialogReversesExactlyWhatTheServerAccepts) {
  const QStringList numeros = {QStringLiteral("000001"), QStringLiteral("000002"), QStringLiteral("000003"),
                               QStringLiteral("000004"), QStringLiteral("000005"), QStringLiteral("000006"),
                               QStringLiteral("000007"), QStringLiteral("000021"), QStringLiteral("000022")};
  // Puts back the whole set of rows for one right. Boxes 1 to 7 take the first seven numbers in
  // order 100, and boxes 21 and 22 the last two in order 210. A null tipo leaves the operator with
  // no right row at all.
  const auto semeia = [&](const char* tipo) {
    limpa();
    if (tipo) direito(tipo);
    for (int i = 0; i < 7; ++i) caixa(i + 1, numeros[i], 100);
    caixa(21, numeros[7], 210);
    caixa(22, numeros[8], 210);
    pesagem(11, 1, "Q");
    pesagem(12, 2, "Q");
    pesagem(13, 3, "Q", 10, QStringLiteral("OPER2"));
    pesagem(14, 4, "D");
    pesagem(15, 5, "G");
    pesagem(16, 1, "Q", 10, QStringLiteral("OPER2"));
    pesagem(17, 6, "E", 10, QStringLiteral("OPER2"));
    pesagem(18, 7, "G", 10, QStringLiteral("OPER2"));
    pesagem(21, 21, "C", 21, QStringLiteral("OPER2"));
    pesagem(22, 22, "C", 21, QStringLiteral("OPER2"));
  };
  // Returns the ids of all reversed weighings in order, separated by spaces, so a press that
  // reversed the wrong row or more than one shows up as well.
  const auto estornadas = [] {
    return valor(
        QStringLiteral("SELECT coalesce(string_agg(id_quarteio::text, ' ' ORDER BY id_quarteio), '') "
                       "FROM kovar_pcp.quarteio WHERE data_estorno IS NOT NULL"));
  };
  const auto tecla = [](Estorno* d, int key) {
    QWidget* foco = QApplication::focusWidget();
    QTest::keyClick(foco && foco->window() == d ? foco : d, static_cast<Qt::Key>(key));
  };
  // "T" reaches weighings by label, "U" just the last weighing of each screen, and the null
  // pointer stands for an operator without a right.
  for (const char* tipo : {"T", "U", static_cast<const char*>(nullptr)}) {
    SCOPED_TRACE(tipo ? tipo : "no right");
    // Gathers what the three screens reversed under one right, since the server is asked about the
    // weighings and not about the screens.
    std::set<int> peloDialogo;
    // An empty number: the last weighing (F2), else that label (F3).
    // The rows as seeded again whenever an attempt reversed one.
    const auto tenta = [&](TF_PesagemDetalhe* t, bool gancheira, const QString& numero) {
      Estorno* d = gancheira ? static_cast<Estorno*>(dialogo<TF_PesagemGancheiraDetalheEstorno>(t))
                             : static_cast<Estorno*>(dialogo<TF_QuarteioDetalheEstorno>(t));
      {
        ui::seam::Scope scope;
        ui::seam::answerForm(QStringLiteral("MessageDlg"), ui::mrYes);
        tecla(d, numero.isEmpty() ? Qt::Key_F2 : Qt::Key_F3);
        if (!numero.isEmpty()) {
          QTest::keyClicks(d->edtEtiqueta, numero);
          // The search button loads the label that was typed, so it has to be clicked before F5
          // reverses what is loaded.
          QTest::mouseClick(d->btnPesquisar, Qt::LeftButton);
        }
        tecla(d, Qt::Key_F5);
      }
      const QStringList ids = estornadas().split(u' ', Qt::SkipEmptyParts);
      for (const QString& id : ids) peloDialogo.insert(id.toInt());
      delete d;
      // Seeding again lets every attempt start from the same rows. If 12 stayed reversed, for
      // example, another weighing would become the last one and the next attempts would reverse
      // ids that were not on offer at first.
      if (!ids.isEmpty()) semeia(tipo);
    };
    semeia(tipo);
    auto* q = abre<TQ>(F_QuarteioDetalhe);
    // Ten attempts on each screen: the empty number for the last weighing, then the nine labels,
    // including those of other screens and of the other order, which must not slip through.
    for (const QString& n : QStringList{QString()} + numeros) tenta(q, false, n);
    fechaTelas();
    semeia(tipo);
    auto* g = abre<TG>(F_PesagemGancheiraDetalhe);
    for (const QString& n : QStringList{QString()} + numeros) tenta(g, true, n);
    fechaTelas();
    semeia(tipo);
    auto* c = abre<TC>(F_PesagemGancheiraDetalheCorteMenor);
    for (const QString& n : QStringList{QString()} + numeros) tenta(c, true, n);
    fechaTelas();

    // The server, weighing by weighing, each taken back.
    semeia(tipo);
    std::set<int> peloServidor;
    for (int id : {11, 12, 13, 14, 15, 16, 17, 18, 21, 22}) {
      // Each update runs in a transaction of its own that is rolled back, whether the server
      // accepted it or raised an error. This way no id is judged with another one already
      // reversed, and an error does not block the statements that follow.
      handle()->startTransaction();
      try {
        handle()->execute(QStringLiteral("UPDATE kovar_pcp.quarteio SET data_estorno = LOCALTIMESTAMP(0) "
                                         "WHERE id_quarteio = %1")
                              .arg(id));
        // The id counts only if it is the one weighing now reversed. An update that the server
        // passed over without an error, or that reversed another row too, is left out.
        if (estornadas() == QString::number(id)) peloServidor.insert(id);
      } catch (const db::EDatabaseError&) {
      }
      handle()->rollback();
    }
    EXPECT_EQ(peloDialogo, peloServidor);
    // The expected ids are written out as well, so the dialogs and the server cannot agree on the
    // same wrong answer. Under "T", 11 is missing because 16 is a later weighing of the same box,
    // and 17 because it is shipping's. Under "U" what remains is the last weighing of each screen:
    // 12, 18 and 22.
    const std::set<int> oferecidas = tipo == nullptr ? std::set<int>{}
                                     : std::string(tipo) == "T"
                                         ? std::set<int>{12, 13, 14, 15, 16, 18, 21, 22}
                                         : std::set<int>{12, 18, 22};
    EXPECT_EQ(peloServidor, oferecidas);
  }
}

}  // namespace
