// The stock-label second copy at the weighing screens: the box typed or
// read, the reason, the refusal of a box not in the screen's list of the
// day, and the copy printed through the screen's label routine: the box
// marked and its SEGUNDA_VIA row written, the mark taken back when the print
// fails.
#include <gtest/gtest.h>

#include "peripherals/u_geraetiquetatesteira.h"

#include <QApplication>

#include "db/database.h"
#include "peripherals/u_codigobarras.h"
#include "pesagemdetalhe_tela.h"
#include "ui/seam.h"
#include "weighing/u_pesagemdetalhe.h"
#include "weighing/u_pesagemgancheiradetalheetiqueta.h"
#include "weighing/u_quarteiodetalheetiqueta.h"

namespace {

using TQ = TF_QuarteioDetalhe;
using TG = TF_PesagemGancheiraDetalhe;
using TC = TF_PesagemGancheiraDetalheCorteMenor;
using Etiqueta = TF_PesagemDetalheEtiqueta;

// Each test opens a weighing screen with abre, a copy dialog on it with dialogo, and then drives
// that dialog through digitaNo, ok or copia. What a step showed lands in mostradas_, and every
// step overwrites it, so it must be checked before the next one.
class PesagemDetalheEtiqueta : public PesagemDetalheTela {
 protected:
  // The rows are inserted once and shared by all the tests of the suite. SetUp resets only the
  // second-copy marks and the SEGUNDA_VIA rows, so a test that changes or adds other rows has to
  // undo that itself.
  static void SetUpTestSuite() {
    FrameDbSuite::SetUpTestSuite();
    SemeiaTelas();
    SemeiaOrdens();
    tdb().exec(pesagemteste::kSqlEtiquetaEstoque);
    // Box ids equal the box numbers (1 is 000001), which makes the strings of segundasVias easy to
    // read. In quarteio, origem tells the screens apart: Q quartering, G hook rack, C boning line.
    // data_movimentacao is relative to current_date, so today's boxes stay today's whenever the
    // suite runs, while data_producao is fixed.
    tdb().exec(QStringLiteral(R"SQL(
INSERT INTO kovar_ven.produto (sequencial_produto, codigo_produto, descricao) VALUES (900, 12345, 'TRASEIRO CCO');
INSERT INTO kovar_pcp.motivo_segunda_via (id_motivo_segunda_via, descricao)
VALUES (1, 'ETIQUETA RASGADA'), (2, 'ETIQUETA ILEGIVEL');
-- 000001 and 000004 weighed today at the quartering screen, 000002
-- yesterday, 000003 today at the hook-rack screen, 000005 today at the
-- boning line for order 210.
INSERT INTO kovar_pcp.lote_entrada (id_lote_entrada, numero_caixa, sequencial_produto, peso, tara_total, quantidade,
                                    id_tabela_pcp, id_idioma, data_producao, producao)
VALUES (1, '000001', 900, 20.5, 1.5, 1, 100, 3, DATE '2026-12-16', 1),
       (2, '000002', 900, 19, 1.5, 1, 100, 3, DATE '2026-12-15', 1),
       (3, '000003', 900, 18, 1.5, 1, 100, 3, DATE '2026-12-16', 1),
       (4, '000004', 900, 21, 1.5, 1, 100, 3, DATE '2026-12-16', 1),
       (5, '000005', 900, 17, 1.5, 1, 210, 3, DATE '2026-12-16', 1);
-- 000006 hangs on the hook rack labelled 7.
INSERT INTO kovar_pcp.lote_entrada (id_lote_entrada, numero_caixa, sequencial_produto, peso, tara_total, quantidade,
                                    id_tabela_pcp, id_idioma, data_producao, producao, id_gancheira)
VALUES (6, '000006', 900, 16, 1.5, 1, 100, 3, DATE '2026-12-16', 1, 7);
INSERT INTO kovar_pcp.quarteio (id_quarteio, id_lote_entrada, origem, id_linha_producao, usuario_criacao, peso, tara,
                                sequencial_produto, codigo_almoxarifado, data_movimentacao)
VALUES (11, 1, 'Q', 10, 'OPER1', 20.5, 1.5, 900, 1, current_date),
       (12, 2, 'Q', 10, 'OPER1', 19, 1.5, 900, 1, current_date - 1),
       (13, 3, 'G', 10, 'OPER1', 18, 1.5, 900, 1, current_date),
       (14, 4, 'Q', 10, 'OPER1', 21, 1.5, 900, 1, current_date),
       (15, 5, 'C', 21, 'OPER1', 17, 1.5, 900, 1, current_date),
       (16, 6, 'G', 10, 'OPER1', 16, 1.5, 900, 1, current_date);
)SQL"));
  }

  void SetUp() override {
    PesagemDetalheTela::SetUp();
    // Only the port name ZEBRA leads to this test's sink. A name left out of the map, such as
    // NAOMAPEADA, is how a test provokes a failed print.
    mapa_.set(QStringLiteral("ZEBRA=") + sink_.url() + QStringLiteral("\n"));
    exec(QStringLiteral("DELETE FROM kovar_pcp.segunda_via"));
    // marcas lists all six boxes, so a mark left by an earlier test would break its comparison. A
    // null mark would drop its box from the string, because || with null gives null and string_agg
    // skips nulls.
    exec(QStringLiteral("UPDATE kovar_pcp.lote_entrada SET segunda_via = 0"));
  }

  // The boxes marked as second copies ("number:mark", by number) and the
  // SEGUNDA_VIA rows ("box id:reason:station", in order).
  static QString marcas() {
    return valor(
        QStringLiteral("SELECT string_agg(numero_caixa || ':' || segunda_via, ',' ORDER BY numero_caixa) "
                       "FROM kovar_pcp.lote_entrada"));
  }
  // Two copies of box 1, first for reason 2 and then for reason 1, read
  // "1:2:ESTACAO01,1:1:ESTACAO01". Over no rows string_agg gives NULL, so a test expecting none
  // uses count(*) instead.
  static QString segundasVias() {
    return valor(
        QStringLiteral("SELECT string_agg(id_lote_entrada || ':' || id_motivo_segunda_via || ':' || estacao, "
                       "',' ORDER BY id_segunda_via) FROM kovar_pcp.segunda_via"));
  }

  // This overload hides the base class's, hence the qualified call. The base call also replaces
  // mostradas_ with what the print jobs showed: a job's failure message is visible only after
  // impressas, even when no label is expected.
  std::vector<QByteArray> impressas(int n) { return PesagemDetalheTela::impressas(sink_, n); }

  // The box typed, the reason given and OK pressed.
  void copia(Etiqueta* d, const char* caixa, const char* motivo) {
    digitaNo(d->Edit1, QString::fromLatin1(caixa));
    // Leaving Edit1 looks the box up and enables the button only when it is found. A failed ASSERT
    // here returns from copia alone; the calling test goes on.
    ASSERT_TRUE(d->SpeedButton2->isEnabled()) << caixa;
    d->edtMotivo->setText(QString::fromLatin1(motivo));
    ok(d);
  }

  // D must derive from Etiqueta. The fixture remembers a single dialog, so a second call in one
  // test would take the first out of TearDown's delete. Messages raised while the dialog opens go
  // to the local scope and never reach mostradas_.
  template <class D>
  D* dialogo(TF_PesagemDetalhe* t) {
    auto* d = new D(t);
    dialogo_ = d;
    ui::seam::Scope scope;
    d->show();
    QApplication::processEvents();
    return d;
  }

  // Types a text into an edit of the dialog and leaves it; what it showed
  // is kept in mostradas_. False when the edit kept the focus.
  bool digitaNo(QLineEdit* e, const QString& texto) {
    // The edit takes the focus, and the pending events run, before the text is set. The scope
    // opens only afterwards, so mostradas_ holds just what the exit handler showed.
    e->setFocus();
    QApplication::processEvents();
    e->setText(texto);
    ui::seam::Scope scope;
    const bool saiu = ui::runOnExit(e);
    mostradas_ = scope.shown();
    return saiu;
  }

  // The handler is called directly, so the button's enabled state is not consulted here; copia
  // asserts it beforehand. An EAbort is noted in abortou_ and does not leave the helper, and the
  // messages shown before it are still collected.
  void ok(Etiqueta* d) {
    ui::seam::Scope scope;
    try {
      d->SpeedButton2Click(d->SpeedButton2);
    } catch (const rtl::EAbort&) {
      abortou_ = true;
    }
    mostradas_ = scope.shown();
  }

  void TearDown() override {
    {
      // A label job of this test ends within it, whatever it shows.
      ui::seam::Scope scope;
      // Jobs are waited for first, while the sink, the dialog and the screen still exist. The
      // scope takes any message a late job shows.
      TGeraEtiquetaTesteira::AguardarTodos();
    }
    // The dialog was built on a screen opened through the base class, so it goes before the base
    // teardown. With no dialog, or one already destroyed, the QPointer is null and the delete does
    // nothing.
    delete dialogo_.data();
    PesagemDetalheTela::TearDown();
  }

  QPointer<Etiqueta> dialogo_;
  // GoogleTest builds a new fixture for each test, so the sink starts empty and impressas counts
  // only this test's labels.
  printersink::PrinterSink sink_;
};

TEST_F(PesagemDetalheEtiqueta, TheBoxAndItsDetails) {
  auto* q = abre<TQ>(F_QuarteioDetalhe);
  auto* d = dialogo<TF_QuarteioDetalheEtiqueta>(q);
  EXPECT_EQ(d->Caption(), QStringLiteral("Informe o Número da Etiqueta...."));
  EXPECT_TRUE(d->TolvekRadioButton2->isChecked());
  EXPECT_FALSE(d->SpeedButton2->isEnabled());
  EXPECT_TRUE(digitaNo(d->Edit1, QStringLiteral("000001")));
  EXPECT_TRUE(mostradas_.empty());
  EXPECT_EQ(d->Label4->text(), QStringLiteral("12345 - TRASEIRO CCO"));
  EXPECT_EQ(d->Label10->text(), QStringLiteral("000001"));
  // Weight plus tare of box 000001: 20.5 + 1.5, shown with three decimals.
  EXPECT_EQ(d->Label14->text(), QStringLiteral("22.000"));
  EXPECT_TRUE(d->SpeedButton2->isEnabled());

  // An unknown number still lets the focus leave, but the details of 000001 are cleared and the
  // button is disabled, so OK cannot copy the box found before.
  EXPECT_TRUE(digitaNo(d->Edit1, QStringLiteral("999999")));
  ASSERT_EQ(mostradas_.size(), 1u);
  EXPECT_EQ(mostradas_[0].text, Etiqueta::TextoInexistente());
  EXPECT_EQ(mostradas_[0].kind, QStringLiteral("TF_ImpressaoEtiquetasMensagem"));
  EXPECT_FALSE(d->SpeedButton2->isEnabled());
  EXPECT_TRUE(d->Label4->text().isEmpty());
}

// A keyboard reader types into the edit: a code of a layout's length is
// decoded first (one message when its box is not there); a number no layout
// decodes is looked up as typed.
TEST_F(PesagemDetalheEtiqueta, AKeyboardReadersCodeIsDecodedATypedNumberLookedUpAsTyped) {
  // The layout takes six characters from position 2, counted from 1: R0000019 gives 000001,
  // dropping the leading R and the final 9. Both codes read below have eight characters, as
  // campo_chave says; the typed 000004 has six and matches no layout.
  tdb().exec(QStringLiteral(
      "INSERT INTO kovar_pcp.parametro_codigo_barras (id_parametro_codigo_barras, campo_chave, descricao) "
      "VALUES (81, 8, 'CAIXA 8');"
      "INSERT INTO kovar_pcp.item_parametro_codigo_barras (id_item_param_codigo_barras, "
      "id_parametro_codigo_barras, sequencia, coluna_relacionada, posicao, qtd_digitos) "
      "VALUES (81, 81, 1, 'NUMERO_CAIXA', 2, 6)"));
  auto* q = abre<TQ>(F_QuarteioDetalhe);
  ASSERT_EQ(q->parametroPeriferico.TipoLeitor, QStringLiteral("L"));
  auto* d = dialogo<TF_QuarteioDetalheEtiqueta>(q);

  EXPECT_TRUE(digitaNo(d->Edit1, QStringLiteral("R0000019")));
  EXPECT_TRUE(mostradas_.empty());
  EXPECT_EQ(d->Edit1->text(), QStringLiteral("000001"));
  EXPECT_EQ(d->Label10->text(), QStringLiteral("000001"));
  EXPECT_TRUE(d->SpeedButton2->isEnabled());

  EXPECT_TRUE(digitaNo(d->Edit1, QStringLiteral("R9999999")));
  ASSERT_EQ(mostradas_.size(), 1u);
  // This is the decoder's text, not the dialog's TextoInexistente: the failed decoding is reported
  // once and no second message follows from the lookup.
  EXPECT_EQ(mostradas_[0].text, peripherals::kEtiquetaInexistente);
  EXPECT_FALSE(d->SpeedButton2->isEnabled());

  EXPECT_TRUE(digitaNo(d->Edit1, QStringLiteral("000004")));
  EXPECT_TRUE(mostradas_.empty());
  EXPECT_EQ(d->Label10->text(), QStringLiteral("000004"));
  EXPECT_TRUE(d->SpeedButton2->isEnabled());
  // SetUp does not clear these tables, so the layout would otherwise stay for the tests that
  // follow. Items go before the layout they refer to.
  tdb().exec(QStringLiteral(
      "DELETE FROM kovar_pcp.item_parametro_codigo_barras WHERE id_parametro_codigo_barras = 81;"
      "DELETE FROM kovar_pcp.parametro_codigo_barras WHERE id_parametro_codigo_barras = 81"));
}

TEST_F(PesagemDetalheEtiqueta, Reasons) {
  // sai is whether the focus may leave the edit, an empty texto means no message, and descricao is
  // what txtMotivo must hold afterwards.
  struct Caso {
    const char* motivo;
    bool sai;
    QString texto;
    QString descricao;
  };
  // Empty and 0 both count as no reason and may be left without a message; only OK refuses them. 9
  // is a number without a row, x1 is no number, and both get the same message and keep the focus.
  const Caso casos[] = {
      {"1", true, {}, QStringLiteral("ETIQUETA RASGADA")},
      {"", true, {}, {}},
      {"0", true, {}, {}},
      {"9", false, Etiqueta::TextoMotivoNaoLocalizado(), {}},
      {"x1", false, Etiqueta::TextoMotivoNaoLocalizado(), {}},
  };
  auto* q = abre<TQ>(F_QuarteioDetalhe);
  auto* d = dialogo<TF_QuarteioDetalheEtiqueta>(q);
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.motivo);
    // The first case leaves ETIQUETA RASGADA here while the later ones expect an empty text. That
    // a dialog clears an old description by itself is checked in the hook dialog's test.
    d->txtMotivo->clear();
    EXPECT_EQ(digitaNo(d->edtMotivo, QString::fromLatin1(c.motivo)), c.sai);
    if (c.texto.isEmpty()) {
      EXPECT_TRUE(mostradas_.empty());
    } else {
      ASSERT_EQ(mostradas_.size(), 1u);
      EXPECT_EQ(mostradas_[0].text, c.texto);
    }
    EXPECT_EQ(d->txtMotivo->text(), c.descricao);
  }

  // OK: no reason, an unknown one.
  digitaNo(d->Edit1, QStringLiteral("000001"));
  for (const char* motivo : {"", "0", "9"}) {
    SCOPED_TRACE(motivo);
    // The reason is set without running the edit's exit handler, so OK has to check it on its own.
    // After the refusal the box stays loaded and only the reason needs correcting.
    d->edtMotivo->setText(QString::fromLatin1(motivo));
    ok(d);
    ASSERT_EQ(mostradas_.size(), 1u);
    EXPECT_EQ(mostradas_[0].text,
              *motivo == '9' ? Etiqueta::TextoMotivoNaoLocalizado() : Etiqueta::TextoMotivoNaoInformado());
    EXPECT_TRUE(d->SpeedButton2->isEnabled());
    EXPECT_EQ(d->Edit1->text(), QStringLiteral("000001"));
  }
}

TEST_F(PesagemDetalheEtiqueta, OnlyABoxOfTheScreensListOfTheDay) {
  auto* q = abre<TQ>(F_QuarteioDetalhe);
  q->Atualiza_Grids();
  auto* d = dialogo<TF_QuarteioDetalheEtiqueta>(q);
  // Another day's box and a hook-rack box: nothing printed or marked.
  for (const char* caixa : {"000002", "000003"}) {
    SCOPED_TRACE(caixa);
    digitaNo(d->Edit1, QString::fromLatin1(caixa));
    // The lookup finds boxes of other days and screens too; membership of the screen's list is
    // tested only on OK. Unlike a bad reason, that refusal empties the edit and disables the
    // button.
    ASSERT_TRUE(d->SpeedButton2->isEnabled());
    d->edtMotivo->setText(QStringLiteral("1"));
    ok(d);
    ASSERT_EQ(mostradas_.size(), 1u);
    EXPECT_EQ(mostradas_[0].text,
              QStringLiteral("Operação não Permitida! \nEssa etiqueta não foi gerada neste quarteio!"));
    EXPECT_TRUE(d->Edit1->text().isEmpty());
    EXPECT_FALSE(d->SpeedButton2->isEnabled());
  }
  EXPECT_EQ(valor(QStringLiteral("SELECT count(*) FROM kovar_pcp.segunda_via")), QStringLiteral("0"));
  // Waiting for the jobs renews mostradas_, so the next check is about the jobs and no longer
  // about the refusal above.
  EXPECT_TRUE(impressas(0).empty());
  EXPECT_TRUE(mostradas_.empty());

  // The day's own box: printed, the dialog ready for the next one.
  digitaNo(d->Edit1, QStringLiteral("000001"));
  d->edtMotivo->setText(QStringLiteral("2"));
  ok(d);
  EXPECT_FALSE(abortou_);
  EXPECT_TRUE(d->Edit1->text().isEmpty());
  EXPECT_FALSE(d->SpeedButton2->isEnabled());
  EXPECT_TRUE(d->Label4->text().isEmpty());
  // The OK handler sets no modal result, so the dialog stays open for further copies.
  EXPECT_EQ(d->ModalResult(), ui::mrNone);
}

TEST_F(PesagemDetalheEtiqueta, TheHookDialogTakesTheHookRackScreensList) {
  auto* g = abre<TG>(F_PesagemGancheiraDetalhe);
  auto* d = dialogo<TF_PesagemGancheiraDetalheEtiqueta>(g);
  // An unknown reason also clears its description; an empty one the edit.
  d->txtMotivo->setText(QStringLiteral("antes"));
  EXPECT_FALSE(digitaNo(d->edtMotivo, QStringLiteral("9")));
  EXPECT_TRUE(d->txtMotivo->text().isEmpty());
  EXPECT_TRUE(digitaNo(d->edtMotivo, QStringLiteral("0")));
  EXPECT_TRUE(d->edtMotivo->text().isEmpty());

  digitaNo(d->Edit1, QStringLiteral("000001"));
  d->edtMotivo->setText(QStringLiteral("1"));
  ok(d);
  ASSERT_EQ(mostradas_.size(), 1u);
  EXPECT_TRUE(mostradas_[0].text.startsWith(QStringLiteral("Operação não Permitida! ")));

  // A box on a hook rack's label is not found at all.
  EXPECT_TRUE(digitaNo(d->Edit1, QStringLiteral("000006")));
  // 000006 has the same origem and day as 000003, which this dialog accepts; what differs is its
  // id_gancheira of 7. It already fails at the lookup, before any list is consulted.
  ASSERT_EQ(mostradas_.size(), 1u);
  EXPECT_EQ(mostradas_[0].text, QStringLiteral("Número de Etiqueta inexistente ou já expedida!"));
  EXPECT_FALSE(d->SpeedButton2->isEnabled());
}

TEST_F(PesagemDetalheEtiqueta, TheCopyMarksAndPrintsTheChosenBoxAFailedPrintTakesTheMarkBack) {
  auto* q = abre<TQ>(F_QuarteioDetalhe);
  q->PortaImpressora()->setEditText(QStringLiteral("ZEBRA"));
  q->Atualiza_Grids();
  // The list stands on the day's newest box; the operator chooses the other.
  ASSERT_EQ(q->Q_PesagemQuarteio->FieldByName(QStringLiteral("NUMERO_CAIXA")).AsString(),
            QStringLiteral("000004"));
  auto* d = dialogo<TF_QuarteioDetalheEtiqueta>(q);
  copia(d, "000001", "2");
  // Checked twice on purpose: here for messages of the OK handler, and after impressas for those
  // of the print job.
  EXPECT_TRUE(mostradas_.empty());
  const auto jobs = impressas(1);
  EXPECT_TRUE(mostradas_.empty());
  ASSERT_EQ(jobs.size(), 1u);
  // In ZPL, ^FD and ^FS enclose a field's data, so this finds the box number as a whole field.
  // 000004 here would mean the list's current row was printed instead of the chosen box.
  EXPECT_TRUE(jobs[0].contains("^FD000001^FS")) << jobs[0].toStdString();
  EXPECT_EQ(marcas(), QStringLiteral("000001:1,000002:0,000003:0,000004:0,000005:0,000006:0"));
  EXPECT_EQ(segundasVias(), QStringLiteral("1:2:ESTACAO01"));

  // A port that takes nothing: the job says so and the mark goes back; the
  // copy asked for stays recorded.
  q->PortaImpressora()->setEditText(QStringLiteral("NAOMAPEADA"));
  copia(d, "000001", "1");
  // The OK handler reports nothing, since the port fails inside the job. The message and the mark
  // must therefore be checked after impressas(0) has waited for it.
  EXPECT_TRUE(mostradas_.empty());
  EXPECT_TRUE(impressas(0).empty());
  ASSERT_EQ(mostradas_.size(), 1u);
  EXPECT_EQ(mostradas_[0].text,
            QStringLiteral("Problemas ao abrir conexão com a porta NAOMAPEADA da impressora !"));
  // The mark of 000001 went from 0 to 1 with the first copy and is 0 again after the failed one.
  EXPECT_EQ(marcas(), QStringLiteral("000001:0,000002:0,000003:0,000004:0,000005:0,000006:0"));
  EXPECT_EQ(segundasVias(), QStringLiteral("1:2:ESTACAO01,1:1:ESTACAO01"));
  // The dialog is ready for the next copy.
  EXPECT_TRUE(d->Edit1->text().isEmpty());
  EXPECT_FALSE(d->SpeedButton2->isEnabled());
}

TEST_F(PesagemDetalheEtiqueta, TheHookDialogPrintsABoxOfTheHookRackScreensList) {
  auto* g = abre<TG>(F_PesagemGancheiraDetalhe);
  g->PortaImpressora()->setEditText(QStringLiteral("ZEBRA"));
  auto* d = dialogo<TF_PesagemGancheiraDetalheEtiqueta>(g);
  // 000003 is the box the quartering dialog refuses; here its origem G puts it in the screen's
  // list.
  copia(d, "000003", "1");
  EXPECT_TRUE(mostradas_.empty());
  const auto jobs = impressas(1);
  EXPECT_TRUE(mostradas_.empty());
  ASSERT_EQ(jobs.size(), 1u);
  EXPECT_TRUE(jobs[0].contains("^FD000003^FS")) << jobs[0].toStdString();
  EXPECT_EQ(marcas(), QStringLiteral("000001:0,000002:0,000003:1,000004:0,000005:0,000006:0"));
  EXPECT_EQ(segundasVias(), QStringLiteral("3:1:ESTACAO01"));
}

TEST_F(PesagemDetalheEtiqueta, WithoutTheHookRackScreenTheHookDialogTakesTheBoningLinesList) {
  auto* c = abre<TC>(F_PesagemGancheiraDetalheCorteMenor);
  c->PortaImpressora()->setEditText(QStringLiteral("ZEBRA"));
  // The order must be in the edit before the refresh: 000005 belongs to order 210, the other boxes
  // to 100.
  c->edtOrdemProducao->setText(QStringLiteral("210"));
  c->Atualiza_Grids();
  auto* d = dialogo<TF_PesagemGancheiraDetalheEtiqueta>(c);
  // A hook-rack box is not of the boning line's list.
  copia(d, "000003", "1");
  ASSERT_EQ(mostradas_.size(), 1u);
  EXPECT_EQ(mostradas_[0].text, Etiqueta::TextoOutroQuarteio());
  copia(d, "000005", "1");
  EXPECT_TRUE(mostradas_.empty());
  const auto jobs = impressas(1);
  EXPECT_TRUE(mostradas_.empty());
  ASSERT_EQ(jobs.size(), 1u);
  EXPECT_TRUE(jobs[0].contains("^FD000005^FS")) << jobs[0].toStdString();
  // A single row, for box 5: the refused 000003 recorded nothing.
  EXPECT_EQ(segundasVias(), QStringLiteral("5:1:ESTACAO01"));
}

}  // namespace
