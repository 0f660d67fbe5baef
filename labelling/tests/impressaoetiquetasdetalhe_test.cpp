// The label screen's label-number dialog: the box typed or decoded, the
// pre-label id, the product's latest box, the refusals of the lookup and of
// OK in the second-copy and reversal modes, and the keys.
#include <gtest/gtest.h>

#include <QApplication>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>

#include "devices/datapacket.h"
#include "devices/serialport.h"
#include "dialogo_tela.h"
#include "impressaoetiquetas_tela.h"
#include "labelling/u_impressaoetiquetasdetalhe.h"
#include "readersim.h"
#include "rtl/exceptions.h"

namespace {

using Detalhe = TF_ImpressaoEtiquetasDetalhe;

// These tests drive the label-number dialog, shown without a modal loop, against boxes seeded once
// for the whole suite. dialogo() opens the screen, builds the dialog on it and sets its mode;
// digitaNo() and ok() then act on it and leave their outcome in mostradas_ and abortou_ for the
// test to check. mostradas_ holds only the last action's messages, while abortou_ stays true until
// ok() or the test clears it. Tests that alter shared rows or the station's reader type put them
// back, because later tests use the same database.
class ImpressaoEtiquetasDetalhe : public ImpressaoEtiquetasTela {
 protected:
  // A static method hides the base's method of the same name instead of overriding it, so the
  // base's preparation has to be called explicitly.
  static void SetUpTestSuite() {
    ImpressaoEtiquetasTela::SetUpTestSuite();
    tdb().exec(QStringLiteral(R"SQL(
INSERT INTO kovar_pcp.tabela_pcp (id_tabela_pcp, descricao, codigo_empresa, id_linha_producao, situacao, operacao)
VALUES (100, 'OP ABERTA', 1, 21, 'A', 'PR'), (101, 'OP ENCERRADA', 1, 21, 'E', 'PR');
INSERT INTO kovar_ven.produto (sequencial_produto, codigo_produto, descricao) VALUES (900, 12345, 'ALCATRA');
INSERT INTO kovar_pcp.motivo_segunda_via (id_motivo_segunda_via, descricao) VALUES (1, 'ETIQUETA RASGADA');
INSERT INTO kovar_pcp.motivo_estorno_producao (id_motivo_estorno, descricao) VALUES (5, 'PESO ERRADO');
-- 1 open, 2 shipped, 3 cancelled, 4 cancelled by an automatic weighing,
-- 5 of a closed order, 6 tied to an order lot, 7 the product's last box.
INSERT INTO kovar_pcp.lote_entrada (id_lote_entrada, numero_caixa, sequencial_produto, peso, tara_total, quantidade,
                                    id_tabela_pcp, data_producao, producao, expedido, cancelado, id_item_pedido_lote,
                                    usuario_criacao, data_etiqueta)
VALUES (1, '000001', 900, 20.5, 1.5, 1, 100, DATE '2026-12-16', 1, 0, 0, NULL, 'OPER1', TIMESTAMP '2026-12-16 10:00:00'),
       (2, '000002', 900, 20.5, 1.5, 1, 100, DATE '2026-12-16', 1, 1, 0, NULL, 'OPER1', NULL),
       (3, '000003', 900, 20.5, 1.5, 1, 100, DATE '2026-12-16', 1, 0, 1, NULL, 'OPER1', NULL),
       (4, '000004', 900, 20.5, 1.5, 1, 100, DATE '2026-12-16', 1, 0, 1, NULL, 'OPER1', NULL),
       (5, '000005', 900, 20.5, 1.5, 1, 101, DATE '2026-12-16', 1, 0, 0, NULL, 'OPER1', NULL),
       (6, '000006', 900, 20.5, 1.5, 1, 100, DATE '2026-12-16', 1, 0, 0, 77, 'OPER1', NULL),
       (7, '000007', 900, 18, 1.5, 2, 100, DATE '2026-12-16', 1, 0, 0, NULL, 'OPER2', NULL),
       (8, '000008', 900, 18, 1.5, 2, NULL, DATE '2026-12-16', 0, 0, 0, NULL, 'OPER2', NULL);
INSERT INTO kovar_pec.pesagem_desossa (id_pesagem_desossa, id_lote_entrada, pesagem_gerada_processo_autom) VALUES (1, 4, 1);
-- Pre-label 777 read without a box (the automation's error), 778 made box 1.
INSERT INTO kovar_pcp.producao_automatica (id_producao_automatica, id_pre_etiqueta, id_lote_entrada, mensagem_erro)
VALUES (1, 777, NULL, 'BALANCA SEM PESO'), (2, 778, 1, NULL), (3, 779, NULL, NULL);
-- A 12-character code: the box number at 3-8.
INSERT INTO kovar_pcp.parametro_codigo_barras (id_parametro_codigo_barras, campo_chave, descricao) VALUES (1, 12, 'CAIXA');
INSERT INTO kovar_pcp.item_parametro_codigo_barras (id_item_param_codigo_barras, id_parametro_codigo_barras,
                                                     sequencia, coluna_relacionada, posicao, qtd_digitos)
VALUES (1, 1, 1, 'NUMERO_CAIXA', 3, 6);
)SQL"));
  }

  void TearDown() override {
    // QPointer turns null when its dialog is destroyed, so a test that deleted the dialog itself
    // makes this a harmless delete of null.
    delete dialogo_.data();
    ImpressaoEtiquetasTela::TearDown();
  }

  // The dialog made by the screen and shown (not modally) in the mode given.
  Detalhe* dialogo(const QString& origem = QStringLiteral("NORMAL"),
                   const QString& origemEstorno = QStringLiteral("ESTORNO")) {
    TF_ImpressaoEtiquetas* t = abre();
    t->ComPortLeitor->close();  // the screen lets go of its reader for the dialog
    auto* d = new Detalhe(t);
    dialogo_ = d;
    // Both fields are assigned after the constructor has run, so whatever depends on the mode can
    // only be settled at show() or later. Keep these lines before show().
    d->origemChamada = origem;
    d->v_OrigemEstorno = origemEstorno;
    ui::seam::Scope scope;
    d->show();
    QApplication::processEvents();
    return d;
  }

  // The dialog at a serial-reader station, its reader on the simulator.
  Detalhe* dialogoLeitorSerial(readersim::ReaderSimulator& leitor) {
    const QString pty = leitor.startPty();
    // EXPECT is used because gtest's ASSERT macros return without a value and so cannot be used in
    // a method that returns a pointer.
    EXPECT_FALSE(pty.isEmpty());
    mapa_.set(QStringLiteral("COM2=%1\n").arg(pty));
    // The station is a serial one only while the dialog is built and shown. It goes back to the
    // keyboard reader straight afterwards, so a test that fails midway does not leave the serial
    // setting to the next one.
    exec(SqlEstacaoLeitorSerial());
    Detalhe* d = dialogo();
    exec(SqlEstacaoLeitorTeclado());
    return d;
  }

  // Types into an edit and leaves it / presses OK; what it showed goes
  // into mostradas_.
  void digitaNo(QLineEdit* e, const QString& texto) { guarda(DigitaESai(e, texto)); }
  // The flag is cleared first so that it describes this press alone. The handler is called
  // directly rather than through a click, so the button's disabled state does not block the call;
  // tests that care about it check isEnabled() themselves.
  void ok(Detalhe* d) {
    abortou_ = false;
    guarda(RodaNoDialogo([d] { d->SpeedButton2Click(d->SpeedButton2); }));
  }
  // Messages are replaced but the abort flag accumulates: after an aborting digitaNo() followed by
  // a normal one, abortou_ is still true.
  void guarda(const SaidaDialogo& s) {
    mostradas_ = s.mostradas;
    abortou_ = abortou_ || s.abortou;
  }

  QPointer<Detalhe> dialogo_;
  bool abortou_ = false;
};

TEST_F(ImpressaoEtiquetasDetalhe, OpensInManualEntryWithTheBoxDetails) {
  Detalhe* d = dialogo();
  EXPECT_EQ(d->Caption(), QStringLiteral("Informe o Número da Etiqueta...."));
  // A keyboard-reader station: reader entry is off even though it was enabled.
  EXPECT_FALSE(d->TolvekRadioButton1->isEnabled());
  EXPECT_TRUE(d->TolvekRadioButton2->isChecked());
  EXPECT_TRUE(d->CheckBox1->isChecked());
  EXPECT_FALSE(d->Edit1->isReadOnly());
  EXPECT_TRUE(d->pnlMotivoSegundaVia->isVisible());
  EXPECT_FALSE(d->pnlMotivoEstorno->isVisible());
  EXPECT_FALSE(d->pnlPreEtiqueta->isVisible());
  EXPECT_FALSE(d->SpeedButton2->isEnabled());
  EXPECT_EQ(d->Label14->text(), QStringLiteral("0.0"));

  // The surrounding spaces must not matter: this has to find box 000001.
  digitaNo(d->Edit1, QStringLiteral(" 000001 "));
  EXPECT_TRUE(mostradas_.empty());
  EXPECT_EQ(d->Label4->text(), QStringLiteral("12345 - ALCATRA"));
  EXPECT_EQ(d->Label10->text(), QStringLiteral("000001"));
  EXPECT_EQ(d->Label20->text(), QStringLiteral("OPER1"));
  EXPECT_TRUE(d->SpeedButton2->isEnabled());
  // The query stays open on the box found, so its fields can still be read after the lookup.
  EXPECT_EQ(d->Q_Etiqueta->FieldByName(QStringLiteral("ID_LOTE_ENTRADA")).AsInteger(), 1);
}

// The operator types the box number and Enter: the details in the screen's
// formats (the day of production, weights and counts without the server's
// trailing zeros), and the cursor on to the reason.
TEST_F(ImpressaoEtiquetasDetalhe, EnterInTheBoxNumberShowsItsDetailsAndGoesOnToTheReason) {
  Detalhe* d = dialogo();
  // Focus checks need an active window; without it QApplication::focusWidget() may not be the edit
  // that was given the focus.
  QApplication::setActiveWindow(d);
  d->Edit1->setFocus();
  ASSERT_EQ(QApplication::focusWidget(), d->Edit1);
  ui::seam::Scope scope;
  // Keys go to whichever widget has the focus, not to a named edit, so a misplaced cursor makes
  // the test fail as it would fail the operator.
  QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("000007"));
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
  EXPECT_TRUE(scope.shown().empty());
  EXPECT_EQ(QApplication::focusWidget()->objectName(), QStringLiteral("Edit3"));
  EXPECT_EQ(d->Label6->text(), QStringLiteral("16/12/2026"));
  EXPECT_EQ(d->Label8->text(), QStringLiteral("2"));
  // This is the sum of the box's peso and tara_total: 18 + 1.5 = 19.5. The next two labels show
  // the tare and the weight on their own.
  EXPECT_EQ(d->Label14->text(), QStringLiteral("19.500"));
  EXPECT_EQ(d->Label15->text(), QStringLiteral("1.500"));
  EXPECT_EQ(d->Label16->text(), QStringLiteral("18.000"));
  EXPECT_TRUE(d->SpeedButton2->isEnabled());
}

// At a serial-reader station the dialog opens on "Leitor"; the arrow key
// to "Manual" leaves the cursor in the box number, ready for the digits.
TEST_F(ImpressaoEtiquetasDetalhe, ManualChosenByTheKeyboardPutsTheCursorInTheBoxNumber) {
  readersim::ReaderSimulator leitor;
  Detalhe* d = dialogoLeitorSerial(leitor);
  QApplication::setActiveWindow(d);
  d->TolvekRadioButton1->setFocus();
  ASSERT_EQ(QApplication::focusWidget(), d->TolvekRadioButton1);
  // In a group of exclusive radio buttons Qt lets an arrow key both move the focus and check the
  // button reached, so no click is involved.
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Right);
  QApplication::processEvents();
  EXPECT_TRUE(d->TolvekRadioButton2->isChecked());
  ASSERT_EQ(QApplication::focusWidget(), d->Edit1);
  EXPECT_FALSE(d->Edit1->isReadOnly());
  ui::seam::Scope scope;
  QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("000001"));
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
  EXPECT_TRUE(scope.shown().empty());
  EXPECT_EQ(d->Label10->text(), QStringLiteral("000001"));
  EXPECT_EQ(QApplication::focusWidget()->objectName(), QStringLiteral("Edit3"));
  // The simulator is a local and dies before TearDown deletes the dialog. Closing here releases
  // the port while the simulator still exists.
  d->close();
}

TEST_F(ImpressaoEtiquetasDetalhe, BoxesTheLookupRefuses) {
  struct Caso {
    const char* numero;
    QString texto;
  };
  const Caso casos[] = {
      {"000002", Detalhe::TextoInexistente()},  // shipped
      {"000006", Detalhe::TextoInexistente()},  // tied to an order lot
      {"999999", Detalhe::TextoInexistente()},
  };
  Detalhe* d = dialogo();
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.numero);
    // Each case starts from an accepted box so that OK is enabled. Otherwise the final check could
    // pass merely because the previous refusal had left OK disabled.
    digitaNo(d->Edit1, QStringLiteral("000001"));
    ASSERT_TRUE(d->SpeedButton2->isEnabled());
    digitaNo(d->Edit1, QString::fromLatin1(c.numero));
    ASSERT_EQ(mostradas_.size(), 1u);
    EXPECT_EQ(mostradas_[0].text, c.texto);
    EXPECT_EQ(mostradas_[0].kind, QStringLiteral("TF_ImpressaoEtiquetasMensagem"));
    EXPECT_FALSE(d->SpeedButton2->isEnabled());
  }
  // The cases compare against the dialog's own function, which would follow a changed wording
  // unnoticed; this literal pins the text.
  EXPECT_EQ(Detalhe::TextoInexistente(),
            QStringLiteral("Número de Etiqueta inexistente ou já expedida!\n"
                           "Caso a etiqueta for expedida, utilize a reimpressão."));
}

TEST_F(ImpressaoEtiquetasDetalhe, KeyboardReaderDecodesALayoutAndKeepsAPlainNumber) {
  Detalhe* d = dialogo();
  // 12 characters: the layout's box number, 3-8.
  digitaNo(d->Edit1, QStringLiteral("AB000007XYZW"));
  EXPECT_TRUE(mostradas_.empty());
  // Positions count from 1: six characters from the third of AB000007XYZW are 000007. The decoded
  // number also replaces the code in the edit.
  EXPECT_EQ(d->Edit1->text(), QStringLiteral("000007"));
  EXPECT_EQ(d->Label10->text(), QStringLiteral("000007"));
  EXPECT_TRUE(d->SpeedButton2->isEnabled());
  // 12 characters of a box that does not exist: the decoder's one message.
  digitaNo(d->Edit1, QStringLiteral("AB999999XYZW"));
  ASSERT_EQ(mostradas_.size(), 1u);
  // A code that was decoded has a shorter text than TextoInexistente(), which answers a plain
  // number that is not found.
  EXPECT_EQ(mostradas_[0].text, QStringLiteral("Número de Etiqueta inexistente !"));
  EXPECT_FALSE(d->SpeedButton2->isEnabled());
  // No layout for six characters: the number typed is the box's.
  digitaNo(d->Edit1, QStringLiteral("000001"));
  EXPECT_TRUE(mostradas_.empty());
  EXPECT_EQ(d->Edit1->text(), QStringLiteral("000001"));
  EXPECT_EQ(d->Label10->text(), QStringLiteral("000001"));
  EXPECT_TRUE(d->SpeedButton2->isEnabled());
}

TEST_F(ImpressaoEtiquetasDetalhe, PreLabelIds) {
  struct Caso {
    const char* id;
    QString texto;
    bool ok;
  };
  // The cases cover what producao_automatica can hold: 778 has a box, 777 has none but carries an
  // error message, 779 has neither, and 700 has no row. Only 777 gets the extra line with the last
  // occurrence. 778 comes first so that the refusal of 777 has an enabled OK to switch off.
  const Caso casos[] = {
      {"778", {}, true},
      {"777",
       QStringLiteral("Pré-etiqueta não possui produção relacionada!\nÚltima ocorrência: BALANCA SEM PESO"),
       false},
      {"779", QStringLiteral("Pré-etiqueta não possui produção relacionada!"), false},
      {"700", Detalhe::TextoPreEtiquetaSemProducao(), false},
  };
  Detalhe* d = dialogo();
  d->CheckBox3Click();
  // Choosing the pre-label swaps which edit accepts typing, so a box number and a pre-label id
  // cannot both be entered.
  EXPECT_TRUE(d->Edit1->isReadOnly());
  EXPECT_FALSE(d->Edit4->isReadOnly());
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.id);
    digitaNo(d->Edit4, QString::fromLatin1(c.id));
    if (c.ok) {
      EXPECT_TRUE(mostradas_.empty());
      EXPECT_EQ(d->Label33->text(), QStringLiteral("778"));
      // Pre-label 778 points to id_lote_entrada 1, whose numero_caixa is 000001; the label above
      // shows the pre-label id, not the box.
      EXPECT_EQ(d->Q_Etiqueta->FieldByName(QStringLiteral("numero_caixa")).AsString(),
                QStringLiteral("000001"));
    } else {
      ASSERT_EQ(mostradas_.size(), 1u);
      EXPECT_EQ(mostradas_[0].text, c.texto);
    }
    EXPECT_EQ(d->SpeedButton2->isEnabled(), c.ok);
  }
}

TEST_F(ImpressaoEtiquetasDetalhe, TheProductsLatestOpenBox) {
  Detalhe* d = dialogo();
  d->CheckBox2Click();
  EXPECT_FALSE(d->Edit2->isReadOnly());
  d->Edit2->setText(QStringLiteral("12345"));
  digitaNo(d->Edit2, QStringLiteral("12345"));
  // Leaving the product edit fills in the description; the box itself is looked up by the
  // Edit1Exit() call that follows.
  EXPECT_EQ(d->Label1->text(), QStringLiteral("ALCATRA"));
  d->Edit1Exit();
  // Box 000008 has a higher id for the same product, but its producao is 0 and it has no order, so
  // 000007 is the one expected.
  EXPECT_EQ(d->Label10->text(), QStringLiteral("000007"));
  EXPECT_EQ(d->Label4->text(), QStringLiteral("12345 - ALCATRA"));
  // The box found through the product is shown in the details only; the number edit stays empty.
  EXPECT_TRUE(d->Edit1->text().isEmpty());
  EXPECT_TRUE(d->SpeedButton2->isEnabled());

  ui::seam::Scope scope;
  d->Edit2->setText(QStringLiteral("54321"));
  // The lookup is called without leaving Edit2 first, so the one message counted here comes from
  // the lookup and not from the product edit.
  d->Edit1Exit();
  ASSERT_EQ(scope.shown().size(), 1u);
  EXPECT_EQ(scope.shown()[0].text, Detalhe::TextoProdutoInvalido());
  EXPECT_FALSE(d->SpeedButton2->isEnabled());
}

TEST_F(ImpressaoEtiquetasDetalhe, ReversalOfABoxOfAClosedOrder) {
  Detalhe* d = dialogo(QStringLiteral("ESTORNO_PRODUCAO"));
  EXPECT_TRUE(d->pnlMotivoEstorno->isVisible());
  EXPECT_FALSE(d->pnlMotivoSegundaVia->isVisible());
  digitaNo(d->Edit1, QStringLiteral("000005"));
  ASSERT_EQ(mostradas_.size(), 1u);
  EXPECT_EQ(mostradas_[0].text, QStringLiteral("A Ordem de Produção 101 já foi encerrada."));
  // The box exists, so its details are shown even though it is refused. Filled details therefore
  // do not mean that OK is allowed.
  EXPECT_EQ(d->Label10->text(), QStringLiteral("000005"));
  EXPECT_FALSE(d->SpeedButton2->isEnabled());
  // Boxes of an open order, or of none, may be reversed.
  for (const char* caixa : {"000001", "000008"}) {
    SCOPED_TRACE(caixa);
    digitaNo(d->Edit1, QString::fromLatin1(caixa));
    EXPECT_TRUE(mostradas_.empty());
    EXPECT_TRUE(d->SpeedButton2->isEnabled());
  }
}

TEST_F(ImpressaoEtiquetasDetalhe, ReversalChecksOfOk) {
  struct Caso {
    const char* caixa;
    const char* motivo;
    QString texto;
  };
  // The order of the checks shows in the cases. Box 000003 is refused as cancelled even with the
  // valid reason 5, so that check comes before the reason. Box 000004 is cancelled too, but its
  // weighing has pesagem_gerada_processo_autom = 1, so it gets as far as the missing reason. A
  // reason that is not a number, such as x, is answered as not found instead of raising a
  // conversion error.
  const Caso casos[] = {
      {"000003", "5", Detalhe::TextoCancelada()},
      {"000004", "", QStringLiteral("É necessário informar o motivo do Estorno!")},  // automatic: passes on
      {"000001", "", QStringLiteral("É necessário informar o motivo do Estorno!")},
      {"000001", "9", QStringLiteral("O Motivo de Estorno informado(9) não foi encontrado!")},
      {"000001", "x", QStringLiteral("O Motivo de Estorno informado(x) não foi encontrado!")},
  };
  Detalhe* d = dialogo(QStringLiteral("ESTORNO_PRODUCAO"));
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.caixa + std::string("/") + c.motivo);
    digitaNo(d->Edit1, QString::fromLatin1(c.caixa));
    // The lookup accepts cancelled boxes in this mode; they are refused only when OK is pressed.
    ASSERT_TRUE(d->SpeedButton2->isEnabled());
    d->edtMotivoEstorno->setText(QString::fromLatin1(c.motivo));
    ok(d);
    EXPECT_TRUE(abortou_);
    ASSERT_EQ(mostradas_.size(), 1u);
    EXPECT_EQ(mostradas_[0].text, c.texto);
    // mrNone means that the refusal did not close the dialog.
    EXPECT_EQ(d->ModalResult(), ui::mrNone);
  }
  // The last case left box 000001 looked up, so the reason is the only thing still to be corrected
  // before OK succeeds.
  d->edtMotivoEstorno->setText(QStringLiteral("5"));
  digitaNo(d->edtMotivoEstorno, QStringLiteral("5"));
  EXPECT_EQ(d->lblMotivoEstorno->text(), QStringLiteral("PESO ERRADO"));
  ok(d);
  EXPECT_FALSE(abortou_);
  EXPECT_TRUE(mostradas_.empty());
  EXPECT_EQ(d->ModalResult(), ui::mrOk);
}

TEST_F(ImpressaoEtiquetasDetalhe, SecondCopyReasons) {
  struct Caso {
    const char* motivo;
    QString texto;
  };
  // A reason made only of spaces counts as empty, while 9 is well formed but absent from
  // motivo_segunda_via, where only 1 is seeded.
  const Caso casos[] = {
      {"", QStringLiteral("É necessário informar o motivo!")},
      {"  ", QStringLiteral("É necessário informar o motivo!")},
      {"9", QStringLiteral("Motivo Impressão 2ª Via não Localizado!")},
  };
  Detalhe* d = dialogo();
  digitaNo(d->Edit1, QStringLiteral("000001"));
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.motivo);
    // The text is set without leaving the edit, so the refusal that follows belongs to OK. One
    // lookup of box 000001 before the loop serves all the cases, since a refused OK keeps the box.
    d->Edit3->setText(QString::fromLatin1(c.motivo));
    ok(d);
    EXPECT_TRUE(abortou_);
    ASSERT_EQ(mostradas_.size(), 1u);
    EXPECT_EQ(mostradas_[0].text, c.texto);
    EXPECT_EQ(d->ModalResult(), ui::mrNone);
  }
}

TEST_F(ImpressaoEtiquetasDetalhe, OkDoesNotCloseOnALookupThatJustFailed) {
  Detalhe* d = dialogo();
  digitaNo(d->Edit1, QStringLiteral("000001"));
  ASSERT_TRUE(d->SpeedButton2->isEnabled());
  // The reason is valid, so only the box can be what stops OK.
  d->Edit3->setText(QStringLiteral("1"));
  // The box number changed to a shipped one and OK pressed while the edit
  // still has the focus: its lookup runs first and fails.
  d->activateWindow();
  d->Edit1->setFocus();
  QApplication::processEvents();
  // This precondition matters: if the edit did not have the focus, OK would have no pending lookup
  // to run, and the test would check something else.
  ASSERT_EQ(d->ActiveControl(), d->Edit1);
  d->Edit1->setText(QStringLiteral("000002"));
  ok(d);
  EXPECT_TRUE(abortou_);
  // Exactly one message: OK stops at the failed lookup and adds no refusal of its own.
  ASSERT_EQ(mostradas_.size(), 1u);
  EXPECT_EQ(mostradas_[0].text, Detalhe::TextoInexistente());
  EXPECT_EQ(d->ModalResult(), ui::mrNone);
  EXPECT_FALSE(d->SpeedButton2->isEnabled());
}

TEST_F(ImpressaoEtiquetasDetalhe, F8AndF5ActOnlyWhileOkIsEnabled) {
  Detalhe* d = dialogo();
  // With a valid reason already filled in, the missing box is the only thing that holds the keys
  // back.
  d->Edit3->setText(QStringLiteral("1"));
  {
    ui::seam::Scope scope;
    QTest::keyClick(d->Edit3, Qt::Key_F8);
    QTest::keyClick(d->Edit3, Qt::Key_F5);
    EXPECT_TRUE(scope.shown().empty());
  }
  EXPECT_EQ(d->ModalResult(), ui::mrNone);
  EXPECT_TRUE(d->isVisible());

  digitaNo(d->Edit1, QStringLiteral("000001"));
  ASSERT_TRUE(d->SpeedButton2->isEnabled());
  ui::seam::Scope scope;
  QTest::keyClick(d->Edit3, Qt::Key_F8);
  EXPECT_TRUE(scope.shown().empty());
  // OK is now enabled and reason 1 exists, so F8 passes the same checks as the button and closes
  // the dialog.
  EXPECT_EQ(d->ModalResult(), ui::mrOk);
}

TEST_F(ImpressaoEtiquetasDetalhe, LastBoxOlderThanTheLimit) {
  // An empty limit is the screen's parameter's 5 seconds.
  Detalhe* d = dialogo(QStringLiteral("ESTORNO_PRODUCAO"), QStringLiteral("ULTIMA_ETIQUETA"));
  digitaNo(d->Edit1, QStringLiteral("000001"));
  // This refusal aborts as well as showing its message, so the focus change that triggered the
  // lookup is interrupted.
  EXPECT_TRUE(abortou_);
  ASSERT_EQ(mostradas_.size(), 1u);
  EXPECT_EQ(mostradas_[0].caption, QStringLiteral("Atenção"));
  // The start and the end of the text are compared separately because the label's date and time
  // stand between them.
  EXPECT_TRUE(mostradas_[0].text.startsWith(
      QStringLiteral("ATENÇÃO: Não foi possível estornar a útlima etiqueta produzida.\n"
                     "A mesma ultrapassou o limite de 5 segundos parametrizados. Data Produção Etiqueta: ")))
      << mostradas_[0].text.toStdString();
  EXPECT_TRUE(mostradas_[0].text.endsWith(QStringLiteral("!")));
  EXPECT_FALSE(d->SpeedButton2->isEnabled());

  // Within the company's limit the box is shown.
  exec(QStringLiteral("UPDATE kovar_pcp.parametros SET limite_tempo_estorno_etiqueta = 999999999"));
  // The screen has to read its parameters again before the updated row takes effect. The new limit
  // of 999999999 seconds is roughly 31 years.
  tela_->AbreParametros();
  // digitaNo() never clears the flag, so without this line the abort of the first half would still
  // be seen below.
  abortou_ = false;
  digitaNo(d->Edit1, QStringLiteral("000001"));
  // The row is shared by the suite, so the limit is put back before the checks.
  exec(QStringLiteral("UPDATE kovar_pcp.parametros SET limite_tempo_estorno_etiqueta = NULL"));
  EXPECT_FALSE(abortou_);
  EXPECT_TRUE(mostradas_.empty());
  EXPECT_TRUE(d->SpeedButton2->isEnabled());
}

TEST_F(ImpressaoEtiquetasDetalhe, SerialReaderDecodesTheBoxCode) {
  readersim::ReaderSimulator leitor;
  Detalhe* d = dialogoLeitorSerial(leitor);
  ASSERT_TRUE(d->ComPortLeitor->connected());
  EXPECT_TRUE(d->ComLed3->Active());
  EXPECT_TRUE(d->TolvekRadioButton1->isChecked());
  EXPECT_TRUE(d->B_ConfigScanner->isVisible());
  EXPECT_TRUE(d->Edit1->isReadOnly());

  // The spy is connected before the first scan so that no packet can be missed.
  QSignalSpy pacotes(d->DataPacketLeitor, &devices::DataPacket::packet);
  ui::seam::Scope scope;
  // A code of a length without layout is ignored.
  ASSERT_TRUE(leitor.scan(QStringLiteral("000001")));
  // Codes arrive through the event loop, so the test waits for the packet, for at most five
  // seconds, before looking at the dialog.
  ASSERT_TRUE(pacotes.wait(5000));
  // This differs from the keyboard reader, where six characters without a layout are kept as the
  // box number.
  EXPECT_TRUE(d->Edit1->text().isEmpty());
  EXPECT_FALSE(d->SpeedButton2->isEnabled());
  ASSERT_TRUE(leitor.scan(QStringLiteral("AB000001XYZW")));
  ASSERT_TRUE(pacotes.wait(5000));
  EXPECT_TRUE(scope.shown().empty());
  EXPECT_EQ(d->Edit1->text(), QStringLiteral("000001"));
  EXPECT_EQ(d->Label10->text(), QStringLiteral("000001"));
  EXPECT_TRUE(d->SpeedButton2->isEnabled());
  d->close();
  // Closing the dialog also releases the port, without waiting for the dialog to be destroyed.
  EXPECT_FALSE(d->ComPortLeitor->connected());
}

// "Produto" starts disabled; only "Manual" enables it, and not while the
// screen is in its second-copy or reversal mode (there the details would be
// another box's than the one acted on).
TEST_F(ImpressaoEtiquetasDetalhe, ProdutoSoPeloManualForaDaSegundaViaEDoEstorno) {
  // dialogo() is not used here because segunda_via and Estorno belong to the screen and have to be
  // set before the dialog is built on it.
  TF_ImpressaoEtiquetas* t = abre();
  t->ComPortLeitor->close();
  struct Caso {
    const char* nome;
    bool segundaVia, estorno;
    const char* origem;
    bool habilita;
  };
  const Caso casos[] = {
      {"produção", false, false, "NORMAL", true},
      {"segunda via", true, false, "NORMAL", false},
      {"estorno", false, true, "ESTORNO_PRODUCAO", false},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nome);
    t->segunda_via = c.segundaVia;
    t->Estorno = c.estorno;
    auto* d = new Detalhe(t);
    // Recorded so that TearDown deletes the dialog if an ASSERT leaves the loop early.
    dialogo_ = d;
    d->origemChamada = QString::fromLatin1(c.origem);
    d->show();
    QApplication::processEvents();
    EXPECT_FALSE(d->CheckBox2->isEnabled());
    // Qt ignores click() on a disabled button, so without this check the refused cases could pass
    // with nothing having been clicked.
    ASSERT_TRUE(d->TolvekRadioButton2->isEnabled());
    d->TolvekRadioButton2->click();
    EXPECT_TRUE(d->CheckBox1->isChecked());
    EXPECT_EQ(d->CheckBox2->isEnabled(), c.habilita);
    // Each case needs a new dialog, because CheckBox2 must be seen disabled before Manual is
    // chosen.
    delete d;
  }
  t->segunda_via = t->Estorno = false;
}

// The form's popup menu: the lookup (F9) and OK's F8 shown, OK and Cancel
// hidden; its items do what their keys do.
TEST_F(ImpressaoEtiquetasDetalhe, MenuDoFormularioComSeusAtalhos) {
  Detalhe* d = dialogo();
  QStringList visiveis;
  for (QAction* a : d->PopupMenu1->actions())
    if (a->isVisible()) visiveis << a->text() + u' ' + a->shortcut().toString();
  // The item labelled Configurar carries OK's F8: triggering it at the end of this test gives mrOk
  // rather than a set-up dialog.
  EXPECT_EQ(visiveis, (QStringList{QStringLiteral("&Executa Pesquisa F9"), QStringLiteral("Configurar F8")}));
  EXPECT_FALSE(d->Ok1->isVisible());
  EXPECT_FALSE(d->Cancela1->isVisible());
  d->Edit3->setText(QStringLiteral("1"));
  // setText() alone looks nothing up, so the details that appear after F9 come from that key.
  d->Edit1->setText(QStringLiteral("000001"));
  d->activateWindow();
  d->Edit1->setFocus();
  QApplication::processEvents();
  {
    ui::seam::Scope scope;
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F9);
    EXPECT_TRUE(scope.shown().empty());
  }
  EXPECT_EQ(d->Label10->text(), QStringLiteral("000001"));
  ASSERT_TRUE(d->SpeedButton2->isEnabled());
  // The label is emptied so that its return proves that the menu item ran the lookup again.
  d->Label10->clear();
  d->ExecutaPesquisa1->trigger();
  EXPECT_EQ(d->Label10->text(), QStringLiteral("000001"));
  ui::seam::Scope scope;
  d->Configurar1->trigger();
  EXPECT_TRUE(scope.shown().empty());
  EXPECT_EQ(d->ModalResult(), ui::mrOk);
}

// The reversal reason by its key ID_MOTIVO_ESTORNO: described on leaving the
// edit, an unknown one refused at OK.
TEST_F(ImpressaoEtiquetasDetalhe, MotivoDeEstornoPelaSuaChave) {
  Detalhe* d = dialogo(QStringLiteral("ESTORNO_PRODUCAO"));
  digitaNo(d->edtMotivoEstorno, QStringLiteral("5"));
  EXPECT_EQ(d->lblMotivoEstorno->text(), QStringLiteral("PESO ERRADO"));
  digitaNo(d->Edit1, QStringLiteral("000001"));
  ASSERT_TRUE(d->SpeedButton2->isEnabled());
  // Only reason 5 is seeded, so 6 is a well-formed key that does not exist.
  d->edtMotivoEstorno->setText(QStringLiteral("6"));
  ok(d);
  EXPECT_TRUE(abortou_);
  ASSERT_EQ(mostradas_.size(), 1u);
  EXPECT_EQ(mostradas_[0].text, QStringLiteral("O Motivo de Estorno informado(6) não foi encontrado!"));
  d->edtMotivoEstorno->setText(QStringLiteral("5"));
  // The box survives the refused OK, so correcting the reason is enough and no new lookup is
  // needed.
  ok(d);
  EXPECT_FALSE(abortou_);
  EXPECT_EQ(d->ModalResult(), ui::mrOk);
}

}  // namespace
