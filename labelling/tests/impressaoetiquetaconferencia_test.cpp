// The internal labels of the box: the reading dialog's checks against the
// ERP's labels, the QR and serial reads, Cancel, and the screen's
// LeEtiquetasInternas keeping the confirmed labels for the box.
#include <gtest/gtest.h>

#include <QApplication>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include "devices/datapacket.h"
#include "devices/serialport.h"
#include "dialogo_tela.h"
#include "impressaoetiquetas_tela.h"
#include "labelling/u_etiquetainterna.h"
#include "labelling/u_impressaoetiquetaconferencia.h"
#include "readersim.h"
#include "rtl/exceptions.h"

namespace {

using Conferencia = TF_ImpressaoEtiquetaConferencia;

// Both codes carry order item 1000000001 (ten digits) and product 00001234 (eight) and differ in
// the last four, numbers 1 and 2, so the two can go into the same box.
const QString kEtq1 = QStringLiteral("1000000001000012340001");
const QString kEtq2 = QStringLiteral("1000000001000012340002");

// The fixture adds label rows to the station database of the base fixture and keeps one reading
// dialog at a time. Tests either open that dialog through dialogo() and feed it with le(), or let
// the screen's LeEtiquetasInternas open its own.
class ImpressaoEtiquetaConferencia : public ImpressaoEtiquetasTela {
 protected:
  static void SetUpTestSuite() {
    ImpressaoEtiquetasTela::SetUpTestSuite();
    // Labels 1 and 2 are free to read. Each other row serves one refusal: 3 already belongs to the
    // lot whose box number is 000060, 4 carries product 00005678, and 5 carries order item
    // 1000000002. Number 0009 is left out, so that reading it finds no label.
    tdb().exec(QStringLiteral(R"SQL(
INSERT INTO kovar_pcp.lote_entrada (id_lote_entrada, numero_caixa, peso, producao) VALUES (60, '000060', 10, 1);
INSERT INTO kovar_pcp.etiqueta_interna (id_etiqueta_interna, codigo_barra, id_lote_entrada)
VALUES (1, '1000000001000012340001', NULL), (2, '1000000001000012340002', NULL),
       (3, '1000000001000012340003', 60), (4, '1000000001000056780001', NULL),
       (5, '1000000002000012340001', NULL);
)SQL"));
  }

  // The dialog was built with the screen as its argument, so it goes before the base tears down.
  // Deleting a null pointer does nothing, which covers tests that never called dialogo().
  void TearDown() override {
    delete dialogo_.data();
    ImpressaoEtiquetasTela::TearDown();
  }

  // Opens the dialog without a modal loop, so that a test can go on driving it. The previous
  // dialog is deleted and qEtq reopened first, so that labels taken by one dialog don't count as
  // read in the next.
  Conferencia* dialogo(TF_ImpressaoEtiquetas* t) {
    delete dialogo_.data();
    t->qEtq->Close();
    t->qEtq->Open();
    auto* d = new Conferencia(t);
    dialogo_ = d;
    // This path bypasses LeEtiquetasInternas, so the order item is set by hand. It must equal the
    // first ten digits of kEtq1, or the labels would be refused as belonging to another order.
    d->vIdItemTabelaPCP = 1000000001;
    ui::seam::Scope scope;
    d->show();
    QApplication::processEvents();
    return d;
  }

  // Reads a label by setting the text and calling the exit handler directly, so no key goes
  // through the QR capture. A refusal's abort is caught, and mostradas_ holds the messages of the
  // latest read alone.
  void le(Conferencia* d, const QString& texto) {
    d->edtCodBarManual->setText(texto);
    mostradas_ = RodaNoDialogo([d] { d->edtCodBarManualExit(); }).mostradas;
  }

  // The screen's product details and order as the product entry leaves them.
  static void ProdutoExige(TF_ImpressaoEtiquetas* t, int exige) {
    // Constant SELECTs stand in for the product entry's queries; exige is 1 or 0 and becomes the
    // value of EXIGE_ETIQUETA_INTERNA.
    t->Q_DetalhesProduto->Close();
    t->Q_DetalhesProduto->setSQL(QStringLiteral("SELECT %1 EXIGE_ETIQUETA_INTERNA").arg(exige));
    t->Q_DetalhesProduto->Open();
    t->Q_OrdemProducao->Close();
    t->Q_OrdemProducao->setSQL(QStringLiteral("SELECT 1000000001 ID_ITEM_TABELA_PCP, 7 ID_TABELA_PCP"));
    t->Q_OrdemProducao->Open();
  }

  // Turns null by itself when the dialog is destroyed elsewhere, so the deletes above can't free
  // it twice.
  QPointer<Conferencia> dialogo_;
};

TEST_F(ImpressaoEtiquetaConferencia, LabelsReadAndRefused) {
  struct Caso {
    QString codigo;
    QString texto;  // empty: taken
    const char* lidas;
  };
  // The rows run in order on one dialog and depend on each other: the second is refused because
  // the first was taken, and the count stays at 001 until the last row. That one has 24 characters
  // and passes because the spaces around its 22 digits are dropped.
  const Caso casos[] = {
      {kEtq1, {}, "001"},
      {kEtq1, labelling::kEtiquetaInternaJaLida, "001"},
      {kEtq1.left(21), labelling::kEtiquetaInternaTamanho, "001"},
      {QStringLiteral("1000000001000056780001"),
       QStringLiteral("Etiqueta pertence ao produto (00005678), diferente do produto da produção!"), "001"},
      {QStringLiteral("1000000002000012340001"), labelling::kEtiquetaInternaOutraOrdem, "001"},
      {QStringLiteral("1000000001000012340003"),
       QStringLiteral("Etiqueta interna já foi lida já na montagem da caixa ( 000060)!"), "001"},
      {QStringLiteral("1000000001000012340009"), labelling::kEtiquetaInternaNaoEncontrada, "001"},
      {QStringLiteral(" ") + kEtq2 + QStringLiteral(" "), {}, "002"},
  };
  TF_ImpressaoEtiquetas* t = abre();
  // Left pending to show that a read clears it. Opening through dialogo() doesn't count it, so the
  // counter still starts at 000.
  t->codigoProtudoEtiquetaInterna = kEtq1;
  Conferencia* d = dialogo(t);
  EXPECT_EQ(d->Caption(), QStringLiteral("Etiquetas Lidas"));
  EXPECT_FALSE(d->edtCodBarManual->isReadOnly());  // a station without serial port
  EXPECT_EQ(d->lblLidas->text(), QStringLiteral("000"));
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.codigo.toStdString());
    le(d, c.codigo);
    if (c.texto.isEmpty()) {
      EXPECT_TRUE(mostradas_.empty());
    } else {
      ASSERT_EQ(mostradas_.size(), 1u);
      EXPECT_EQ(mostradas_[0].text, c.texto);
      EXPECT_EQ(mostradas_[0].fontSize, 20);
    }
    EXPECT_EQ(d->lblLidas->text(), QString::fromLatin1(c.lidas));
    // The edit is emptied after a refusal too, so the next read starts from nothing.
    EXPECT_TRUE(d->edtCodBarManual->text().isEmpty());
    EXPECT_TRUE(t->codigoProtudoEtiquetaInterna.isEmpty());
  }
  ASSERT_EQ(t->qEtq->RecordCount(), 2);
  t->qEtq->First();
  EXPECT_EQ(t->qEtq->FieldByName(QStringLiteral("CODBAR_ETIQUETA")).AsString(), kEtq1);
  // The ID comes from the label's database row, while the product is 00001234 as a number, without
  // its leading zeros.
  EXPECT_EQ(t->qEtq->FieldByName(QStringLiteral("ID")).AsFloat(), 1);
  EXPECT_EQ(t->qEtq->FieldByName(QStringLiteral("CODIGO_PRODUTO")).AsFloat(), 1234);
}

TEST_F(ImpressaoEtiquetaConferencia, QrCodeTypedAndSerialPacket) {
  TF_ImpressaoEtiquetas* t = abre();
  Conferencia* d = dialogo(t);
  d->activateWindow();
  d->edtCodBarManual->setFocus();
  // Typed key by key so that the capture runs: it starts at "=", keeps the 22 digits and stops at
  // "&", leaving neither the text before nor the "z=9" after.
  QTest::keyClicks(d->edtCodBarManual, QStringLiteral("https://x.y/?e=") + kEtq1 + QStringLiteral("&z=9"));
  EXPECT_EQ(d->edtCodBarManual->text(), kEtq1);
  le(d, d->edtCodBarManual->text());
  EXPECT_TRUE(mostradas_.empty());
  EXPECT_EQ(t->qEtq->RecordCount(), 1);
  // The serial reader's packet: the value after "=", else the whole packet.
  ui::seam::Scope scope;
  d->DataPacketLeitorPacket(QStringLiteral("ETQ=") + kEtq2);
  // The same label without the prefix is refused as already read, which shows that both packet
  // forms give the same code.
  d->DataPacketLeitorPacket(kEtq2);
  ASSERT_EQ(scope.shown().size(), 1u);
  EXPECT_EQ(scope.shown()[0].text, labelling::kEtiquetaInternaJaLida);
  EXPECT_EQ(t->qEtq->RecordCount(), 2);
  EXPECT_EQ(d->lblLidas->text(), QStringLiteral("002"));
}

TEST_F(ImpressaoEtiquetaConferencia, CancelWithLabelsAsks) {
  TF_ImpressaoEtiquetas* t = abre();
  Conferencia* d = dialogo(t);
  {
    // Nothing read: it closes without asking.
    ui::seam::Scope scope;
    d->SpeedButton1Click(d->SpeedButton1);
    EXPECT_TRUE(scope.shown().empty());
    EXPECT_EQ(d->ModalResult(), ui::mrCancel);
  }
  d = dialogo(t);
  le(d, kEtq1);
  t->TolvekSpinEdit1->setValue(3);
  ui::seam::Scope scope;
  // The answer is queued before the click, since the question is asked inside the handler. With No
  // the dialog stays open and the 3 pieces remain; with Yes it closes and they drop to 0.
  ui::seam::answerNext(ui::mrNo);
  d->SpeedButton1Click(d->SpeedButton1);
  ASSERT_EQ(scope.shown().size(), 1u);
  EXPECT_EQ(scope.shown()[0].text, Conferencia::TextoCancelaLidas());
  EXPECT_EQ(d->ModalResult(), ui::mrNone);
  EXPECT_EQ(t->TolvekSpinEdit1->value(), 3);
  ui::seam::answerNext(ui::mrYes);
  d->SpeedButton1Click(d->SpeedButton1);
  EXPECT_EQ(d->ModalResult(), ui::mrCancel);
  EXPECT_EQ(t->TolvekSpinEdit1->value(), 0);
  EXPECT_FALSE(d->vConfirmado);

  // Esc leaves without asking and without touching the pieces.
  d = dialogo(t);
  le(d, kEtq1);
  t->TolvekSpinEdit1->setValue(3);
  // Drops the two questions above, so that the empty check below concerns Esc alone.
  scope.clear();
  QTest::keyClick(d->edtCodBarManual, Qt::Key_Escape);
  EXPECT_TRUE(scope.shown().empty());
  EXPECT_EQ(d->ModalResult(), ui::mrCancel);
  EXPECT_EQ(t->TolvekSpinEdit1->value(), 3);
  EXPECT_FALSE(d->vConfirmado);
}

TEST_F(ImpressaoEtiquetaConferencia, OnlyProductsThatRequireThem) {
  TF_ImpressaoEtiquetas* t = abre();
  EXPECT_FALSE(t->LeEtiquetasInternas(true));  // no product details
  EXPECT_FALSE(t->vProdutoExigeLeituraEtiqueta);
  ProdutoExige(t, 0);
  EXPECT_FALSE(t->LeEtiquetasInternas(true));
  ProdutoExige(t, 1);
  // Required, but neither a label read at the screen nor forced: no dialog.
  ui::seam::Scope scope;
  // The result tells whether the product requires labels, not whether any were read: it is true
  // here with no dialog shown, and also after a cancelled one.
  EXPECT_TRUE(t->LeEtiquetasInternas(false));
  EXPECT_TRUE(t->vProdutoExigeLeituraEtiqueta);
  EXPECT_TRUE(scope.shown().empty());
  // F3 at the screen forces the reading.
  ui::seam::answerForm(QStringLiteral("TF_ImpressaoEtiquetaConferencia"), ui::mrCancel);
  QTest::keyClick(t->Edit2, Qt::Key_F3);
  ASSERT_EQ(scope.shown().size(), 1u);
  EXPECT_EQ(scope.shown()[0].kind, QStringLiteral("TF_ImpressaoEtiquetaConferencia"));
}

TEST_F(ImpressaoEtiquetaConferencia, ConfirmedLabelsStayWithTheBox) {
  TF_ImpressaoEtiquetas* t = abre();
  ProdutoExige(t, 1);
  // Set so that the check after the call shows the reading switching it off.
  t->pesagemAtiva = true;
  // The label read at the screen is checked as the dialog opens.
  t->codigoProtudoEtiquetaInterna = kEtq1;
  {
    ui::seam::Scope scope;
    ui::seam::answerForm(QStringLiteral("TF_ImpressaoEtiquetaConferencia"), QStringLiteral("SpeedButton2"));
    // Passing false is enough here, because the pending label by itself makes the dialog open.
    EXPECT_TRUE(t->LeEtiquetasInternas(false));
  }
  EXPECT_FALSE(t->pesagemAtiva);
  ASSERT_EQ(t->etiquetaInterna.size(), 1u);
  EXPECT_EQ(t->etiquetaInterna[0].CODIGO_BARRA, kEtq1);
  EXPECT_EQ(t->etiquetaInterna[0].ID, 1);
  EXPECT_EQ(t->etiquetaInterna[0].CODIGO_PRODUTO, 1234);
  // The piece count follows the number of confirmed labels and is locked against typing.
  EXPECT_EQ(t->TolvekSpinEdit1->value(), 1);
  EXPECT_TRUE(t->TolvekSpinEdit1->isReadOnly());
  EXPECT_TRUE(t->codigoProtudoEtiquetaInterna.isEmpty());

  // Reopened for the same box: the labels confirmed before are there, and
  // one more is read inside the dialog.
  QString lidasAoAbrir;
  // LeEtiquetasInternas blocks in the dialog's modal loop, so the timer is set before the call and
  // fires inside that loop. The count is taken before kEtq2 is read, so 001 proves that the
  // earlier label was loaded again.
  QTimer::singleShot(0, t, [&lidasAoAbrir, t] {
    for (QWidget* w : QApplication::topLevelWidgets()) {
      auto* d = qobject_cast<Conferencia*>(w);
      if (!d || !d->inModalLoop()) continue;
      lidasAoAbrir = d->lblLidas->text();
      d->edtCodBarManual->setText(kEtq2);
      d->edtCodBarManualExit();
      d->SpeedButton2Click(d->SpeedButton2);
    }
    (void)t;
  });
  {
    ui::seam::Scope scope;
    EXPECT_TRUE(t->LeEtiquetasInternas(true));
  }
  EXPECT_EQ(lidasAoAbrir, QStringLiteral("001"));
  ASSERT_EQ(t->etiquetaInterna.size(), 2u);
  EXPECT_EQ(t->etiquetaInterna[1].CODIGO_BARRA, kEtq2);
  EXPECT_EQ(t->TolvekSpinEdit1->value(), 2);
  const TLinhasConsulta linhas = t->LinhasEtiquetasInternas();
  ASSERT_EQ(linhas.RecordCount(), 2);
  EXPECT_EQ(linhas.valor(0, QStringLiteral("ID")).toDouble(), 1);
  EXPECT_EQ(linhas.valor(1, QStringLiteral("ID")).toDouble(), 2);

  // Not confirmed: the box has no labels.
  ui::seam::Scope scope;
  ui::seam::answerForm(QStringLiteral("TF_ImpressaoEtiquetaConferencia"), ui::mrCancel);
  // Cancelling also discards the two labels confirmed before: the list, qEtq and the rows built
  // from them all end up empty.
  EXPECT_TRUE(t->LeEtiquetasInternas(true));
  EXPECT_TRUE(t->etiquetaInterna.empty());
  EXPECT_TRUE(t->qEtq->IsEmpty());
  EXPECT_TRUE(t->LinhasEtiquetasInternas().IsEmpty());
}

TEST_F(ImpressaoEtiquetaConferencia, SerialReaderPackets) {
  readersim::ReaderSimulator leitor;
  const QString pty = leitor.startPty();
  ASSERT_FALSE(pty.isEmpty());
  // The port map and the station's settings must be in place before the screen opens, so that COM2
  // leads to the simulator's pseudo-terminal.
  mapa_.set(QStringLiteral("COM2=%1\n").arg(pty));
  exec(SqlEstacaoLeitorSerial());
  TF_ImpressaoEtiquetas* t = abre();
  t->ComPortLeitor->close();  // the dialog opens its own, as the label check has it
  Conferencia* d = dialogo(t);
  // The keyboard settings return before the first check that could end the test early. The port
  // already opened stays connected, as the next line confirms.
  exec(SqlEstacaoLeitorTeclado());
  ASSERT_TRUE(d->ComPortLeitor->connected());
  EXPECT_TRUE(d->edtCodBarManual->isReadOnly());

  QSignalSpy pacotes(d->DataPacketLeitor, &devices::DataPacket::packet);
  ui::seam::Scope scope;
  ASSERT_TRUE(leitor.scan(QStringLiteral("ETQ=") + kEtq1));
  // Runs the event loop until a packet arrives, for at most 5 seconds; without it the checks below
  // would run before the data was handled.
  ASSERT_TRUE(pacotes.wait(5000));
  EXPECT_TRUE(scope.shown().empty());
  EXPECT_EQ(t->qEtq->RecordCount(), 1);
  EXPECT_EQ(d->lblLidas->text(), QStringLiteral("001"));
  // The reader's STX before a label without "=".
  ASSERT_TRUE(leitor.scan(kEtq1));
  ASSERT_TRUE(pacotes.wait(5000));
  ASSERT_EQ(scope.shown().size(), 1u);
  EXPECT_EQ(scope.shown()[0].text, labelling::kEtiquetaInternaJaLida);
  d->close();
  // Closing the dialog must release the port, or COM2 would stay taken for whoever opens it next.
  EXPECT_FALSE(d->ComPortLeitor->connected());
}

}  // namespace
