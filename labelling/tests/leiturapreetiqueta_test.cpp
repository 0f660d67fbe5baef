// The pre-label read at the label screen: the screen's F9 button, the
// dialog's checks against the packing records, the piece count and what a
// confirmed read hands to the screen.
#include <gtest/gtest.h>

#include <QApplication>
#include <QPointer>
#include <QTimer>

#include "dialogo_tela.h"
#include "frame/u_kovar.h"
#include "impressaoetiquetas_tela.h"
#include "labelling/u_leiturapreetiqueta.h"
#include "rtl/exceptions.h"

namespace {

using Leitura = TF_LeituraPreEtiqueta;

// product 1234 (pre-weighed) or 5678, then the pre-label id.
QString Codigo(int produto, int id) {
  // Pads the product to 9 digits and the id to 10, 19 in all: (1234, 56789) gives
  // 0000012340000056789.
  return QStringLiteral("%1%2").arg(produto, 9, 10, QLatin1Char('0')).arg(id, 10, 10, QLatin1Char('0'));
}

class LeituraPreEtiqueta : public ImpressaoEtiquetasTela {
 protected:
  static void SetUpTestSuite() {
    ImpressaoEtiquetasTela::SetUpTestSuite();
    // Seeded once for the whole suite, after the base has set up its database. Each pre-label
    // serves a particular case. 56792 carries order 0 and is still refused as used, not as
    // belonging to another order. 56789 has an automatic production row without a box, which does
    // not count as used.
    tdb().exec(QStringLiteral(R"SQL(
INSERT INTO kovar_ven.produto (sequencial_produto, codigo_produto, descricao, utiliza_pre_pesagem)
VALUES (910, 1234, 'PICANHA', 1), (911, 5678, 'FRALDA', 0);
INSERT INTO kovar_pcp.lote_entrada (id_lote_entrada, numero_caixa, sequencial_produto, peso, producao)
VALUES (50, '000050', 910, 10, 1);
INSERT INTO kovar_pcp.pre_etiqueta (id_pre_etiqueta, id_alfa, sequencial_produto, pecas, amostra, data_coleta_amostra,
                                    id_tabela_pcp)
VALUES (56789, NULL, 910, 12, NULL, NULL, NULL),
       (56790, NULL, 910, 12, 'S', NULL, NULL),
       (56791, NULL, 910, 12, NULL, NULL, 555),
       (56792, NULL, 910, 12, NULL, NULL, 0),
       (56793, NULL, 911, 4, NULL, NULL, NULL),
       (56794, 'AB12CDE', 911, 6, NULL, NULL, NULL),
       (56795, NULL, 910, 12, 'S', TIMESTAMP '2026-12-16 08:00:00', NULL);
INSERT INTO kovar_pcp.producao_automatica (id_producao_automatica, id_pre_etiqueta, id_lote_entrada)
VALUES (1, 56792, 50), (2, 56789, NULL);
)SQL"));
  }

  void SetUp() override {
    ImpressaoEtiquetasTela::SetUp();
    // Each test starts with these switches off and turns on just the ones it needs. That has to
    // happen before tela(), which reads them from the database.
    exec(
        QStringLiteral("UPDATE kovar_pcp.linha_producao SET utiliza_pre_etq_quantidade = 0, "
                       "pre_etiqueta_idalfanumerico = 0, pre_etiqueta_saida_producao = 0"));
    exec(QStringLiteral("UPDATE kovar_pcp.parametros SET utiliza_coleta_amostra_lote = 0"));
  }

  void TearDown() override {
    // The dialog goes before the base tears the screen down. If the screen has already freed it,
    // the pointer is null and the delete does nothing.
    delete dialogo_.data();
    LimpaClausulaIn(0);
    ImpressaoEtiquetasTela::TearDown();
  }

  // The screen with the login's line open (its switches as the database has
  // them now) and its parameters read.
  TF_ImpressaoEtiquetas* tela() {
    TF_ImpressaoEtiquetas* t = abre();
    // Cleared before the insert so that list 0 holds "D" and nothing left from earlier; TearDown
    // clears it again.
    LimpaClausulaIn(0);
    InsereClausulaIn(0, rtl::Variant(QStringLiteral("D")));
    // Closing and reopening makes the query fetch the line again, so updates a test ran before
    // calling tela() are seen.
    login_->Q_Linha->Close();
    login_->Q_Linha->Open();
    EXPECT_FALSE(login_->Q_Linha->IsEmpty());
    t->AbreParametros();
    return t;
  }

  Leitura* dialogo(TF_ImpressaoEtiquetas* t) {
    // Shown without a modal loop, so the call returns and the test can drive the edits and look at
    // ModalResult step by step.
    auto* d = new Leitura(t);
    dialogo_ = d;
    d->habilitaCamposPrePesagem(t->vUtilizaPrePesagem);
    ui::seam::Scope scope;
    d->show();
    // Lets the events queued by show() run before the test touches the edits.
    QApplication::processEvents();
    return d;
  }

  // Reads a code (or pieces) and leaves the edit, or confirms; what it
  // showed goes into mostradas_, the last text into ultima_.
  void le(QLineEdit* e, const QString& texto) { guarda(DigitaESai(e, texto)); }
  void confirma(Leitura* d) {
    // Calls the handler directly rather than clicking, so it runs even while the button is
    // disabled; the handler's own check can be tested that way.
    guarda(RodaNoDialogo([d] { d->btnConfirmarClick(); }));
  }
  // Overwrites the results of the step before, so the checks after le() or confirma() speak of
  // that last step only.
  void guarda(const SaidaDialogo& s) {
    mostradas_ = s.mostradas;
    abortou_ = s.abortou;
    ultima_ = s.ultima();
  }

  // Turns null by itself when the dialog is destroyed elsewhere.
  QPointer<Leitura> dialogo_;
  bool abortou_ = false;
  QString ultima_;
};

TEST_F(LeituraPreEtiqueta, RefusalsOfTheCode) {
  // The refusal of 56790 depends on this switch: its row is marked as a sample and has no
  // collection date.
  exec(QStringLiteral("UPDATE kovar_pcp.parametros SET utiliza_coleta_amostra_lote = 1"));
  exec(QStringLiteral("UPDATE kovar_pcp.linha_producao SET utiliza_pre_etq_quantidade = 1"));
  struct Caso {
    QString codigo;
    QString texto;
  };
  const Caso casos[] = {
      {Codigo(1234, 11111), Leitura::TextoNaoGerado()},  // no such id
      {Codigo(5678, 56789), Leitura::TextoNaoGerado()},  // id of another product
      {Codigo(1234, 56790), Leitura::TextoAmostra()},    // sample not collected
      {Codigo(1234, 56791), Leitura::TextoOutraOrdem() + QStringLiteral("555")},
      {Codigo(1234, 56792), Leitura::TextoJaUtilizada()},  // made a box already
  };
  TF_ImpressaoEtiquetas* t = tela();
  Leitura* d = dialogo(t);
  // All the codes go through one dialog, so a refusal must also leave it ready for the next read.
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.codigo.toStdString());
    le(d->edtEtiqueta, c.codigo);
    EXPECT_TRUE(abortou_);
    EXPECT_EQ(ultima_, c.texto);
    ASSERT_FALSE(mostradas_.empty());
    EXPECT_EQ(mostradas_.back().fontSize, 15);
    // A refusal leaves neither a box number nor an id, which is what keeps the confirm button
    // disabled.
    EXPECT_TRUE(d->FNumeroCaixa.isEmpty());
    EXPECT_EQ(d->vID_PreEtiqueta, 0);
    EXPECT_FALSE(d->btnConfirmar->isEnabled());
  }
  // The table takes its expected text from the same function the dialog uses, so the wording
  // itself is pinned here.
  EXPECT_EQ(Leitura::TextoOutraOrdem() + QStringLiteral("555"),
            QStringLiteral("Operação não permitida! Pré Etiqueta pertente a OP 555"));
  // A collected sample passes.
  le(d->edtEtiqueta, Codigo(1234, 56795));
  // 56795 is marked as a sample like 56790 but has a collection date, so it passes with the switch
  // still on.
  EXPECT_FALSE(abortou_);
  EXPECT_EQ(d->vID_PreEtiqueta, 56795);
}

TEST_F(LeituraPreEtiqueta, ARefusedPreLabelIsNeverConfirmed) {
  exec(QStringLiteral("UPDATE kovar_pcp.linha_producao SET utiliza_pre_etq_quantidade = 1"));
  TF_ImpressaoEtiquetas* t = tela();
  Leitura* d = dialogo(t);
  // A good read first, then one refused after its product was taken.
  le(d->edtEtiqueta, Codigo(5678, 56793));
  ASSERT_FALSE(abortou_);
  EXPECT_EQ(d->vID_PreEtiqueta, 56793);
  // This code is of another product and already made a box. Its refusal must also drop 56793 from
  // the good read; otherwise the pieces typed next could confirm the earlier pre-label.
  le(d->edtEtiqueta, Codigo(1234, 56792));
  EXPECT_EQ(ultima_, Leitura::TextoJaUtilizada());
  // Pieces typed and confirmed: nothing is handed back.
  le(d->edtQtdePecas, QStringLiteral("12"));
  EXPECT_FALSE(d->btnConfirmar->isEnabled());
  // The button is disabled, so this reaches the handler directly and shows that it refuses on its
  // own account.
  confirma(d);
  EXPECT_TRUE(abortou_);
  EXPECT_EQ(ultima_, Leitura::TextoSemLeitura());
  EXPECT_NE(d->ModalResult(), ui::mrOk);
}

TEST_F(LeituraPreEtiqueta, PiecesTypedOnALineThatAsksForThem) {
  exec(QStringLiteral("UPDATE kovar_pcp.linha_producao SET utiliza_pre_etq_quantidade = 1"));
  TF_ImpressaoEtiquetas* t = tela();
  Leitura* d = dialogo(t);
  EXPECT_TRUE(d->edtQtdePecas->isEnabled());
  le(d->edtEtiqueta, Codigo(5678, 56793));
  ASSERT_FALSE(abortou_);
  // Product 5678 is seeded without pre-weighing, so the pieces are not filled in from the
  // pre-label and the edit stays open for typing.
  EXPECT_FALSE(t->vUtilizaPrePesagem);
  // The product went to the entry (which, with no order for it here, then
  // empties the edit).
  EXPECT_EQ(t->codigo_produto_new, QStringLiteral("5678"));
  EXPECT_FALSE(d->edtQtdePecas->isReadOnly());
  EXPECT_TRUE(d->edtQtdePecas->text().isEmpty());
  EXPECT_FALSE(d->btnConfirmar->isEnabled());
  // Empty and a zero between blanks are refused with the same message.
  for (const char* zero : {"", " 0 "}) {
    SCOPED_TRACE(zero);
    le(d->edtQtdePecas, QString::fromLatin1(zero));
    EXPECT_TRUE(abortou_);
    EXPECT_EQ(ultima_, QStringLiteral("A quantidade de peças não pode ser zero."));
  }
  // The pre-label's row says 4 pieces; the 7 typed here is what must be handed back.
  le(d->edtQtdePecas, QStringLiteral("7"));
  EXPECT_FALSE(abortou_);
  EXPECT_TRUE(d->btnConfirmar->isEnabled());
  // Leaving the edit with a valid count enables the button but does not close the dialog; that
  // takes the confirm.
  EXPECT_EQ(d->ModalResult(), ui::mrNone);
  confirma(d);
  EXPECT_FALSE(abortou_);
  EXPECT_EQ(d->ModalResult(), ui::mrOk);
  // Product and box number are handed back as cut from the code, leading zeros included.
  EXPECT_EQ(d->FProduto, QStringLiteral("000005678"));
  EXPECT_EQ(d->FNumeroCaixa, QStringLiteral("0000056793"));
  EXPECT_EQ(d->FQtdePecas, QStringLiteral("7"));
}

TEST_F(LeituraPreEtiqueta, ConfirmedAtOnceWithThePreLabelsPieces) {
  TF_ImpressaoEtiquetas* t = tela();
  Leitura* d = dialogo(t);
  // The line does not ask for pieces, so the edit is disabled from the start.
  EXPECT_FALSE(d->edtQtdePecas->isEnabled());
  le(d->edtEtiqueta, Codigo(1234, 56789));
  EXPECT_FALSE(abortou_);
  // Reading product 1234, seeded with pre-weighing, sets the screen's flag. The 12 pieces then
  // come from the pre-label's row and cannot be edited.
  EXPECT_TRUE(t->vUtilizaPrePesagem);
  EXPECT_TRUE(d->edtQtdePecas->isReadOnly());
  EXPECT_EQ(d->edtQtdePecas->text(), QStringLiteral("12"));
  // No confirma() was called: with the pieces known and none to type, the read itself confirms.
  EXPECT_EQ(d->ModalResult(), ui::mrOk);
  EXPECT_EQ(d->FQtdePecas, QStringLiteral("12"));
  EXPECT_EQ(d->vID_PreEtiqueta, 56789);
}

TEST_F(LeituraPreEtiqueta, WithoutPreWeighingThePiecesAreMissing) {
  TF_ImpressaoEtiquetas* t = tela();
  Leitura* d = dialogo(t);
  // Product 5678 has no pre-weighing and the line does not ask for pieces, so the 4 in the row are
  // not used and none can be typed. The read is refused for lack of pieces.
  le(d->edtEtiqueta, Codigo(5678, 56793));
  EXPECT_TRUE(abortou_);
  EXPECT_EQ(ultima_, Leitura::TextoSemPecas());
  EXPECT_TRUE(d->edtQtdePecas->text().isEmpty());
  EXPECT_NE(d->ModalResult(), ui::mrOk);
}

TEST_F(LeituraPreEtiqueta, AlphanumericKeyOfTheLine) {
  exec(
      QStringLiteral("UPDATE kovar_pcp.linha_producao SET pre_etiqueta_idalfanumerico = 1, "
                     "utiliza_pre_etq_quantidade = 1"));
  TF_ImpressaoEtiquetas* t = tela();
  Leitura* d = dialogo(t);
  // Positions 12 to 18 hold AB12CDE, the key of 56794. The code's product part says 1234, but the
  // pre-label belongs to 5678, and the product checked below is the pre-label's own.
  le(d->edtEtiqueta, QStringLiteral("00000123400AB12CDE0"));
  ASSERT_FALSE(abortou_) << ultima_.toStdString();
  EXPECT_EQ(d->vID_PreEtiqueta, 56794);
  // The product went to the entry (which, with no order for it here, then
  // empties the edit).
  EXPECT_EQ(t->codigo_produto_new, QStringLiteral("5678"));
  // A key no pre-label has: the cut values stay (and name nothing).
  le(d->edtEtiqueta, QStringLiteral("00000123400ZZ99ZZZ0"));
  EXPECT_EQ(ultima_, Leitura::TextoNaoGerado());
}

TEST_F(LeituraPreEtiqueta, ScreenButtonNeedsWeighingArmed) {
  TF_ImpressaoEtiquetas* t = tela();
  t->pesagemAtiva = false;
  // An arbitrary earlier id: finding it unchanged afterwards shows that the click stopped before
  // resetting or reading anything.
  t->vPreEtiquetasID = 5;
  ui::seam::Scope scope;
  t->btnLerPreEtiquetaClick(t->btnLerPreEtiqueta);
  ASSERT_EQ(scope.shown().size(), 1u);
  // The message form shows the text trimmed.
  EXPECT_EQ(scope.shown()[0].text, QStringLiteral("Atenção! Pesagem não esta ativa!"));
  EXPECT_EQ(scope.shown()[0].fontSize, 15);
  EXPECT_EQ(t->vPreEtiquetasID, 5);  // nothing read
  EXPECT_EQ(t->findChild<Leitura*>(), nullptr);

  // The button's state is worked out from pesagemAtiva only when this is called, so it is called
  // again after the flag changes.
  t->HabilitaPreEtiqueta();
  EXPECT_FALSE(t->btnLerPreEtiqueta->isEnabled());
  t->pesagemAtiva = true;
  t->HabilitaPreEtiqueta();
  EXPECT_TRUE(t->btnLerPreEtiqueta->isEnabled());
}

TEST_F(LeituraPreEtiqueta, ScreenButtonTakesTheConfirmedRead) {
  exec(QStringLiteral("UPDATE kovar_pcp.linha_producao SET pre_etiqueta_saida_producao = 1"));
  TF_ImpressaoEtiquetas* t = tela();
  t->pesagemAtiva = true;
  // The read happens inside the dialog's modal loop; whatever happens there,
  // the loop ends.
  QTimer::singleShot(0, t, [t] {
    auto* d = t->findChild<Leitura*>();
    if (!d) return;
    d->edtEtiqueta->setText(Codigo(1234, 56789));
    // A refused read leaves by an exception, which must not travel through Qt's event loop.
    try {
      ui::runOnExit(d->edtEtiqueta);
    } catch (...) {
    }
    // If the read did not close the dialog, cancelling it lets the click return, and the checks
    // below fail instead of the test hanging.
    if (d->inModalLoop() && d->ModalResult() == ui::mrNone) d->setModalResult(ui::mrCancel);
  });
  {
    ui::seam::Scope scope;
    t->btnLerPreEtiquetaClick(t->btnLerPreEtiqueta);
  }
  EXPECT_EQ(t->vPreEtiquetasID, 56789);
  EXPECT_EQ(t->vPreEtiquetasEtiqueta, Codigo(1234, 56789));
  EXPECT_EQ(t->vPreEtiquetasQtdePecas, 12);
  EXPECT_EQ(t->TolvekSpinEdit1->value(), 12);
  EXPECT_TRUE(t->TolvekSpinEdit1->isReadOnly());
  EXPECT_TRUE(t->Edit2->isReadOnly());
  EXPECT_TRUE(t->vAumomatizarLeituraPreEtiquetaSaidaProducao);
  EXPECT_EQ(t->findChild<Leitura*>(), nullptr);  // freed

  // Cancelled: the automatic reading stops.
  t->pesagemAtiva = true;
  ui::seam::Scope scope;
  // Answers the form by its cancel button, so the modal loop ends without anyone at the screen.
  ui::seam::answerForm(QStringLiteral("TF_LeituraPreEtiqueta"), QStringLiteral("btnCancelar"));
  t->btnLerPreEtiquetaClick(t->btnLerPreEtiqueta);
  EXPECT_FALSE(t->vAumomatizarLeituraPreEtiquetaSaidaProducao);
  EXPECT_TRUE(t->vContinuar);
  // Cancelling also drops the id 56789 that the first read had left.
  EXPECT_EQ(t->vPreEtiquetasID, 0);
}

}  // namespace
