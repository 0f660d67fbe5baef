/*
 * Collects the internal labels of a box in a reader dialog. A code arrives as a packet or as key
 * presses, ends up in edtCodBarManual, and edtCodBarManualExit hands it to LeEtiqueta. That checks
 * it against the labels already read, then against ETIQUETA_INTERNA, and adds a row to
 * tela_->qEtq, the dataset shared with the calling screen and shown in the grid. FormShow prepares
 * the reader and decides whether the edit takes typing. A null tela_ is allowed, and then no label
 * is recorded.
 */
#include "labelling/u_impressaoetiquetaconferencia.h"

#include <QApplication>
#include <QBoxLayout>
#include <QGuiApplication>
#include <QHBoxLayout>

#include "db/database.h"
#include "devices/datapacket.h"
#include "devices/serialport.h"
#include "frame/u_kovar.h"
#include "frame/u_mensagem_padrao.h"
#include "labelling/u_etiquetainterna.h"
#include "labelling/u_impressaoetiquetas.h"
#include "rtl/format.h"
#include "rtl/strings.h"
#include "ui/clientdataset.h"
#include "ui/guard.h"
#include "ui/messages.h"
#include "ui/style.h"

namespace {

void Mensagem(const QString& texto) { MostrarMensagemPadrao(texto, 20, false); }

}  // namespace

TF_ImpressaoEtiquetaConferencia::TF_ImpressaoEtiquetaConferencia(TF_ImpressaoEtiquetas* tela)
    : TF_DialogoLeitor(nullptr),
      edtCodBarManual(edtEtiqueta),
      DataPacketLeitor(ComDataPacketLeitor),
      Q_EtiquetaInterna(std::make_unique<db::Query>(BancoDaBiblioteca())),
      tela_(tela) {
  setObjectName(QStringLiteral("F_ImpressaoEtiquetaConferencia"));
  setCaption(QStringLiteral("Etiquetas Lidas"));
  edtCodBarManual->setObjectName(QStringLiteral("edtCodBarManual"));
  // Locked until FormShow knows what kind of reader the terminal has.
  edtCodBarManual->setReadOnly(true);
  DataPacketLeitor->setObjectName(QStringLiteral("DataPacketLeitor"));
  SpeedButton2->setText(QStringLiteral("&F5 - OK"));
  SpeedButton1->setText(QStringLiteral("&ESC - Cancela"));
  keys().add(Qt::Key_F5, [this] { SpeedButton2Click(SpeedButton2); });
  // Esc leaves without asking; the Cancel button asks first.
  keys().add(Qt::Key_Escape, [this] { setModalResult(ui::mrCancel); });

  // Only the edit of the reader dialog: no entry modes, no search, no details.
  rdbEntradaLeitor->parentWidget()->hide();
  btnPesquisar->hide();
  gbDetalhes->hide();
  // The cast requires the base dialog's client area to have a box layout; the grid and the counter
  // are appended below what is already there.
  auto* corpo = static_cast<QBoxLayout*>(clientArea()->layout());
  DBGrid1 = new ui::ClientGrid(clientArea());
  DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
  // Takes no focus, so key presses from a reader keep going to the edit.
  DBGrid1->setFocusPolicy(Qt::NoFocus);
  if (tela_) {
    DBGrid1->setDataSource(tela_->qEtq);
    DBGrid1->clientModel()->setColumns({QStringLiteral("CODBAR_ETIQUETA")},
                                       {QStringLiteral("Código de Barras")});
  }
  corpo->addWidget(DBGrid1, 1);
  auto* resumo = new QHBoxLayout;
  resumo->addStretch(1);
  resumo->addWidget(new QLabel(QStringLiteral("Lidas"), clientArea()));
  lblLidas = new QLabel(QStringLiteral("000"), clientArea());
  lblLidas->setObjectName(QStringLiteral("lblLidas"));
  resumo->addWidget(lblLidas);
  corpo->addLayout(resumo);

  TimerLeitorUSB = new ui::Timer(this, 1000);
  TimerLeitorUSB->setObjectName(QStringLiteral("TimerLeitorUSB"));
  TimerLeitorUSB->setEnabled(false);
  TimerLeitorUSB->setOnTimer([this] { TimerLeitorUSBTimer(); });
  PlayerOK1 = new ui::WavePlayer(this, QStringLiteral("C:\\Work\\Ok.wav"));
  PlayerOK1->setObjectName(QStringLiteral("PlayerOK1"));
  ui::setOnKeyPress(edtCodBarManual, [this](QChar& key) { edtCodBarManualKeyPress(key); });

  Q_EtiquetaInterna->setSQL(
      QStringLiteral("SELECT E.*, L.NUMERO_CAIXA\n"
                     "  FROM KOVAR_PCP.ETIQUETA_INTERNA E\n"
                     "  LEFT JOIN KOVAR_PCP.LOTE_ENTRADA L ON L.ID_LOTE_ENTRADA = E.ID_LOTE_ENTRADA\n"
                     " WHERE E.CODIGO_BARRA = :codigo_barra"));
}

TF_ImpressaoEtiquetaConferencia::~TF_ImpressaoEtiquetaConferencia() {
  // The key handler captures this object while the edit belongs to the base dialog, which is
  // destroyed later; without this a late key could reach an object already gone.
  ui::setOnKeyPress(edtCodBarManual, {});
}

void TF_ImpressaoEtiquetaConferencia::FormShow() {
  vConfirmado = false;
  const rtl::Variant empresa =
      tela_ ? tela_->LinhaLogin(QStringLiteral("CODIGO_EMPRESA")) : rtl::Variant::null();
  // The company of the login row comes first; EmpresaAtual is used when the row has none or there
  // is no calling screen.
  CarregarParametrizacaoPeriferico(
      static_cast<int>(empresa.isNull() || empresa.isEmpty() ? EmpresaAtual().toDouble()
                                                             : empresa.toDouble()),
      NomeTerminal(), parametroPeriferico);
  if (parametroPeriferico.TerminalSemPortaSerial == 1) {
    TravaEdicao(edtCodBarManual, false, false);
  } else {
    ConectaLeitor();
    // Asked only after ConectaLeitor has run. With a serial reader, codes come as packets and
    // typing is blocked; otherwise the edit stays open for keys.
    edtCodBarManual->setReadOnly(LeitorSerial());
    ui::setBackground(edtCodBarManual, QGuiApplication::palette().color(QPalette::Button));
  }
  AtualizaResumoEtiquetas();
  if (edtCodBarManual->isEnabled()) edtCodBarManual->setFocus();
}

void TF_ImpressaoEtiquetaConferencia::AtualizaResumoEtiquetas() {
  const int lidas = tela_ && tela_->qEtq->Active() ? tela_->qEtq->RecordCount() : 0;
  // Padded to three digits: 7 shows as 007.
  lblLidas->setText(QStringLiteral("%1").arg(lidas, 3, 10, QLatin1Char('0')));
  // Repaints the counter at once. Other waiting events run here as well, so a further read may be
  // handled before this returns.
  QApplication::processEvents();
}

void TF_ImpressaoEtiquetaConferencia::edtCodBarManualExit() {
  // Emptied even when there is no text, because CapturaTeclaQRCode accepts the next "=" only with
  // an empty buffer.
  v_QRCODE.clear();
  const QString texto = rtl::Trim(edtCodBarManual->text());
  if (texto.isEmpty()) {
    if (isVisible() && edtCodBarManual->isEnabled()) edtCodBarManual->setFocus();
    return;
  }
  // Whatever the outcome, the edit is ready for the next label.
  const auto pronto = [this] {
    // Cleared before AtualizaResumoEtiquetas, which runs waiting events: a read handled there
    // finds an empty edit.
    edtCodBarManual->clear();
    AtualizaResumoEtiquetas();
    if (tela_) tela_->codigoProtudoEtiquetaInterna.clear();
    if (isVisible() && edtCodBarManual->isEnabled()) edtCodBarManual->setFocus();
  };
  try {
    LeEtiqueta(texto);
  } catch (...) {
    // The edit is made ready on the error path too, and the exception then goes on to the caller.
    pronto();
    throw;
  }
  pronto();
}

void TF_ImpressaoEtiquetaConferencia::LeEtiqueta(const QString& texto) {
  if (!tela_) return;
  ui::ClientDataSet* q = tela_->qEtq;
  if (!q->Active()) q->Open();
  QStringList lidas;
  for (int i = 0; i < q->rowCount(); ++i)
    lidas << q->valueAt(i, q->fieldIndex(QStringLiteral("CODBAR_ETIQUETA"))).toString();
  // Taken from the dataset's current row; 0 for an empty box switches the product check off for
  // the first label.
  const double produtoAtual =
      q->IsEmpty()
          ? 0.0
          : TF_ImpressaoEtiquetas::NumeroDe(q->FieldByName(QStringLiteral("CODIGO_PRODUTO")).Value());
  // The checks that need no database come first, so a wrong or repeated code is refused without a
  // query.
  const QString recusa = labelling::RecusaEtiquetaInterna(texto, lidas, produtoAtual, vIdItemTabelaPCP);
  if (!recusa.isEmpty()) return Mensagem(recusa);

  db::Query& e = *Q_EtiquetaInterna;
  e.Close();
  e.ParamByName(QStringLiteral("codigo_barra")).setAsString(texto);
  e.Open();
  if (e.Eof()) return Mensagem(labelling::kEtiquetaInternaNaoEncontrada);
  const db::Field caixa = e.FieldByName(QStringLiteral("ID_LOTE_ENTRADA"));
  // A box id that is null or 0 means the label is still free; otherwise the message names the box
  // that holds it.
  if (!caixa.IsNull() && caixa.AsFloat() != 0)
    return Mensagem(labelling::TextoEtiquetaInternaEmOutraCaixa(
        e.FieldByName(QStringLiteral("NUMERO_CAIXA")).AsString()));

  // A message above may have let another read in.
  if (q->Locate(QStringLiteral("CODBAR_ETIQUETA"), rtl::Variant(texto)))
    return Mensagem(labelling::kEtiquetaInternaJaLida);
  q->Append();
  q->FieldByName(QStringLiteral("CODBAR_ETIQUETA")).setAsString(texto);
  // The same eight characters that DecodificaEtiquetaInterna takes as the product; this value is
  // what later labels are compared with.
  q->FieldByName(QStringLiteral("CODIGO_PRODUTO")).setAsFloat(rtl::StrToFloatDef(texto.mid(10, 8), 0));
  q->FieldByName(QStringLiteral("ID"))
      .setValue(e.FieldByName(QStringLiteral("ID_ETIQUETA_INTERNA")).AsVariant());
  q->Post();
  // Sounds only after the row is posted, so the operator can tell an accepted label by ear.
  PlayerOK1->play();
}

void TF_ImpressaoEtiquetaConferencia::DataPacketLeitorPacket(const QString& Str) {
  // The reader's framing characters are no part of the label: without them
  // a label without "=" is not cut short by its first 22 characters.
  const QString pacote = rtl::Trim(Str);
  QString texto = ValorAposIgual(pacote);
  if (texto.isEmpty()) texto = pacote;
  // From here a packet takes the same path as a typed code, with the same checks and the same
  // clean-up.
  edtCodBarManual->setText(texto);
  AtivaDescarteNulosLeitor();
  edtCodBarManualExit();
  LimpaBufferLeitor();
}

void TF_ImpressaoEtiquetaConferencia::edtCodBarManualKeyPress(QChar& Key) {
  // Started by the first key and not restarted by later ones, so the second runs from the start of
  // the read.
  if (!LeitorSerial() && !TimerLeitorUSB->Enabled()) TimerLeitorUSB->setEnabled(true);
  const labelling::TeclaQRCode r = labelling::CapturaTeclaQRCode(Key, v_QRCODE, v_lerQRCODE);
  if (r.limparEdicao) edtCodBarManual->clear();
  if (r.mostrarCodigo) edtCodBarManual->setText(v_QRCODE);
  // An empty character tells the edit to drop the key.
  if (r.engolir) Key = QChar();
}

void TF_ImpressaoEtiquetaConferencia::TimerLeitorUSBTimer() {
  // A keyboard reader's read completes within the timer's second.
  if (!LeitorSerial()) edtCodBarManual->clear();
  TimerLeitorUSB->setEnabled(false);
}

void TF_ImpressaoEtiquetaConferencia::SpeedButton2Click(QObject*) {
  // Records that the dialog was left by OK; FormShow resets it at each showing.
  vConfirmado = true;
  setModalResult(ui::mrOk);
}

void TF_ImpressaoEtiquetaConferencia::SpeedButton1Click(QObject*) {
  // With nothing read there is nothing to lose, so no question is asked. Otherwise only a yes goes
  // on, and it also sets the calling screen's TolvekSpinEdit1 to 0.
  if (tela_ && tela_->qEtq->Active() && !tela_->qEtq->IsEmpty()) {
    if (ui::MessageDlg(TextoCancelaLidas(), ui::MsgType::Confirmation, ui::mbYesNo) != ui::mrYes) return;
    tela_->TolvekSpinEdit1->setValue(0);
  }
  setModalResult(ui::mrCancel);
}
