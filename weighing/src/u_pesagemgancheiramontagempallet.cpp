// The pallet assembly screen: its controls and keys, set-up and close, the
// reader, the messages, the pallet label and the hook labels into the list.
#include "weighing/u_pesagemgancheiramontagempallet.h"

#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QVBoxLayout>

#include "db/database.h"
#include "devices/datapacket.h"
#include "devices/serialport.h"
#include "frame/u_impressao_etiquetas_mensagem.h"
#include "frame/u_kovar.h"
#include "peripherals/rotinas.h"
#include "peripherals/u_leitorcodigobarras.h"
#include "rtl/exceptions.h"
#include "rtl/strings.h"
#include "ui/application.h"
#include "ui/guard.h"
#include "ui/inputbox.h"
#include "ui/label.h"
#include "ui/style.h"
#include "weighing/u_consultapallet.h"
#include "weighing/u_montagempallet.h"

// Runs a reading session in which a pallet label sets v_id_pallet and leaves its row open in
// Q_BuscaPallet, and each hook label is then checked against Q_LoteEntrada and added to the
// in-memory list Q_EnderecamentoPallet. Typed text, the serial reader and the manual input box all
// end in the same two exit handlers, which pass the code on through DadosEntrada. The pallet has
// to come first, because a hook label is refused while v_id_pallet is 0. FormShow must run before
// a reading, since it loads the reader type and the parameters that the other methods consult.
TF_PesagemGancheiraMontagemPallet* F_PesagemGancheiraMontagemPallet = nullptr;

namespace {

// AbreLeitor loads the port settings under this name and SalvaPorta saves them under it, so both
// sides have to keep using the one constant.
const QString kArquivoPorta = QStringLiteral("PORT.INI");

// Chamber and address are codes, not amounts, so the field takes no decimals and shows no
// separator: 1234 stays 1234.
TNumEdit* NumeroInteiro(QWidget* pai, const char* nome) {
  auto* e = new TNumEdit(pai);
  e->setObjectName(QString::fromLatin1(nome));
  e->setDecimals(0);
  e->setShowSeparator(false);
  return e;
}

// Without a focus policy the button leaves the cursor where it is, so a click alone does not set
// off the exit check of the field beside it. The click handlers move the focus themselves.
QToolButton* BotaoPesquisa(QWidget* pai, const char* nome) {
  auto* b = new QToolButton(pai);
  b->setObjectName(QString::fromLatin1(nome));
  b->setText(QStringLiteral("..."));
  b->setFocusPolicy(Qt::NoFocus);
  return b;
}

}  // namespace

// Builds the controls first, then the list, the reader, the SQL texts and last the handlers and
// keys that refer to them. The queries get only their text here and are opened later, once their
// parameters are known. They all use the library's connection, the same one on which the
// confirmation runs its transaction.
TF_PesagemGancheiraMontagemPallet::TF_PesagemGancheiraMontagemPallet(QWidget* owner)
    : TF_Single_Form5(owner),
      Q_Parametros(std::make_unique<db::Query>(BancoDaBiblioteca())),
      Q_BuscaPallet(std::make_unique<db::Query>(BancoDaBiblioteca())),
      Q_LoteEntrada(std::make_unique<db::Query>(BancoDaBiblioteca())),
      Q_Endereco(std::make_unique<db::Query>(BancoDaBiblioteca())),
      Q_ParametoCodigoBarras(std::make_unique<db::Query>(BancoDaBiblioteca())) {
  setObjectName(QStringLiteral("F_PesagemGancheiraMontagemPallet"));
  setWindowTitle(QStringLiteral("Montagem Pallet Gancheira"));
  resize(760, 520);
  B_Sair->setText(QStringLiteral("<F1> &Sair"));
  SpeedButton3 = barra_.botao(QStringLiteral("SpeedButton3"), QStringLiteral("<F8> Configurar"));
  B_CodBarManual = barra_.botao(QStringLiteral("B_CodBarManual"), QStringLiteral("CodBar &Manual"));
  btnConsultaPallet = barra_.botao(QStringLiteral("btnConsultaPallet"), QStringLiteral("F9-C&onsulta Pallet"));

  auto* corpo = new QVBoxLayout(clientArea());
  auto* campos = new QGridLayout;
  const auto rotulo = [this](const QString& texto) { return new ui::Label(texto, clientArea()); };
  edtPallet = new QLineEdit(clientArea());
  edtPallet->setObjectName(QStringLiteral("edtPallet"));
  campos->addWidget(rotulo(QStringLiteral("<F2>")), 0, 0);
  campos->addWidget(rotulo(QStringLiteral("Pallet")), 0, 1);
  campos->addWidget(edtPallet, 0, 2, 1, 2);
  EdtCodBar = new QLineEdit(clientArea());
  EdtCodBar->setObjectName(QStringLiteral("EdtCodBar"));
  campos->addWidget(rotulo(QStringLiteral("<F7> Código de Barras")), 1, 0, 1, 2);
  campos->addWidget(EdtCodBar, 1, 2, 1, 2);

  // The chamber controls share a panel of their own so that FormShow can hide the whole row at
  // once. The address row stays outside it because the address is needed in either case.
  pnlCamara = new QWidget(clientArea());
  pnlCamara->setObjectName(QStringLiteral("pnlCamara"));
  auto* camara = new QHBoxLayout(pnlCamara);
  camara->setContentsMargins(0, 0, 0, 0);
  nEdtCamara = NumeroInteiro(pnlCamara, "nEdtCamara");
  b_Camara = BotaoPesquisa(pnlCamara, "b_Camara");
  lblCamara = new ui::Label(QString(), pnlCamara);
  lblCamara->setObjectName(QStringLiteral("lblCamara"));
  camara->addWidget(new ui::Label(QStringLiteral("<F4>"), pnlCamara));
  camara->addWidget(new ui::Label(QStringLiteral("Câmara"), pnlCamara));
  camara->addWidget(nEdtCamara);
  camara->addWidget(b_Camara);
  camara->addWidget(lblCamara, 1);
  campos->addWidget(pnlCamara, 2, 0, 1, 4);

  nEdtEndereco = NumeroInteiro(clientArea(), "nEdtEndereco");
  b_endereco = BotaoPesquisa(clientArea(), "b_endereco");
  lblEndereco = new ui::Label(QString(), clientArea());
  lblEndereco->setObjectName(QStringLiteral("lblEndereco"));
  auto* endereco = new QHBoxLayout;
  endereco->addWidget(nEdtEndereco);
  endereco->addWidget(b_endereco);
  endereco->addWidget(lblEndereco, 1);
  campos->addWidget(rotulo(QStringLiteral("<F6>")), 3, 0);
  campos->addWidget(rotulo(QStringLiteral("Endereço")), 3, 1);
  campos->addLayout(endereco, 3, 2, 1, 2);
  campos->setColumnStretch(3, 1);
  corpo->addLayout(campos);

  Q_EnderecamentoPallet = new ui::ClientDataSet(this);
  Q_EnderecamentoPallet->setObjectName(QStringLiteral("Q_EnderecamentoPallet"));
  // ID_LOTE_ENTRADA is carried in the list but not shown in the grid: the confirmation reads it
  // from each row to add the box to the pallet, so it must stay among the fields.
  Q_EnderecamentoPallet->setFields({QStringLiteral("ID_PALLET"), QStringLiteral("TIPO"), QStringLiteral("PRODUTO"),
                                    QStringLiteral("QTDE_PALLET"), QStringLiteral("PESO"),
                                    QStringLiteral("QUANTIDADE"), QStringLiteral("NUMERO_CAIXA"),
                                    QStringLiteral("ID_LOTE_ENTRADA")});
  grdEndPallet = new ui::ClientGrid(clientArea());
  grdEndPallet->setObjectName(QStringLiteral("grdEndPallet"));
  grdEndPallet->setDataSource(Q_EnderecamentoPallet);
  // Field names and captions are matched by position, so a column added to or moved in one list
  // needs the same change in the other.
  grdEndPallet->clientModel()->setColumns(
      {QStringLiteral("ID_PALLET"), QStringLiteral("TIPO"), QStringLiteral("PRODUTO"), QStringLiteral("PESO"),
       QStringLiteral("QUANTIDADE"), QStringLiteral("NUMERO_CAIXA")},
      {QStringLiteral("Pallet"), QStringLiteral("Tipo"), QStringLiteral("Produto"), QStringLiteral("Peso Líquido"),
       QStringLiteral("Peças"), QStringLiteral("Etiqueta")});
  grdEndPallet->horizontalHeader()->setStretchLastSection(true);
  corpo->addWidget(grdEndPallet, 1);
  b_confirma = new QPushButton(QStringLiteral("<F5> Confirma"), clientArea());
  b_confirma->setObjectName(QStringLiteral("b_confirma"));
  // Confirming by mouse or F5 leaves the cursor in the current field, so that field's exit check
  // may not have run. The confirmation therefore checks chamber and address on its own.
  b_confirma->setFocusPolicy(Qt::NoFocus);
  corpo->addWidget(b_confirma, 0, Qt::AlignRight);
  setTabOrder(edtPallet, EdtCodBar);
  setTabOrder(EdtCodBar, nEdtCamara);
  setTabOrder(nEdtCamara, nEdtEndereco);

  ComPort3 = new devices::SerialPort(this);
  ComPort3->setObjectName(QStringLiteral("ComPort3"));
  ComDataPacketLeitor = new devices::DataPacket(this);
  ComDataPacketLeitor->setObjectName(QStringLiteral("ComDataPacketLeitor"));
  // The packet object cuts the port's stream into whole codes, and each one enters
  // ComDataPacketLeitorPacket, the entry that manual codes use too.
  ComDataPacketLeitor->setPort(ComPort3);
  ui::on(ComDataPacketLeitor, &devices::DataPacket::packet, this,
         [this](const QString& p) { ComDataPacketLeitorPacket(p); });
  PlayerOK1 = new ui::WavePlayer(this, QStringLiteral("C:\\Work\\Ok.wav"));
  PlayerOK1->setObjectName(QStringLiteral("PlayerOK1"));
  TimerMensagem = new ui::Timer(this, 3000);
  TimerMensagem->setObjectName(QStringLiteral("TimerMensagem"));
  // The timer stays off until Mensagem starts it for an automatic message; its 3000 ms then count
  // from that moment.
  TimerMensagem->setEnabled(false);
  TimerMensagem->setOnTimer([this] { TimerMensagemTimer(); });

  Q_Parametros->setSQL(
      QStringLiteral("SELECT MENSAGEM_AUTOMATICA, IMP_ETIQUETA_MONTAGEM_PALLET, INFORMA_CAMARA_ENDERECAMENTO\n"
                     "  FROM KOVAR_PCP.PARAMETROS\n"
                     " WHERE CODIGO_EMPRESA = :codigo_empresa"));
  // SITUACAO_PALLET is 1 as soon as one box points to the pallet and null when none does; LIMIT 1
  // keeps the subquery to a single value. A TIPO other than 'N', null included, reads as 'Misto'.
  Q_BuscaPallet->setSQL(QStringLiteral(
      "SELECT P.*,\n"
      "       (SELECT 1 FROM KOVAR_PCP.LOTE_ENTRADA L WHERE L.ID_PALLET = P.ID_PALLET LIMIT 1) SITUACAO_PALLET,\n"
      "       CASE WHEN P.TIPO = 'N' THEN 'Normal' ELSE 'Misto' END DESCRICAO_TIPO\n"
      "  FROM KOVAR_PCP.PALLET P\n"
      " WHERE P.ID_PALLET = :id_pallet"));
  // Boxes tied to an order item (shipped) come last: the stock box, with
  // no order item, is the first row.
  Q_LoteEntrada->setSQL(QStringLiteral(
      "SELECT L.NUMERO_CAIXA, L.DATA_PRODUCAO, P.CODIGO_PRODUTO, P.DESCRICAO, L.SEQUENCIAL_PRODUTO,\n"
      "       L.ID_LOTE_ENTRADA, L.ID_PALLET, L.ID_ORDEM_VENDA, NVL(L.CANCELADO, 0) CANCELADO, L.LIBERADO,\n"
      "       L.ID_ITEM_PEDIDO_LOTE, L.EXPEDIDO, OV.ID_DESTINO_ABATE, L.QUANTIDADE, L.PESO\n"
      "  FROM KOVAR_PCP.LOTE_ENTRADA L\n"
      "  JOIN KOVAR_VEN.PRODUTO P ON P.SEQUENCIAL_PRODUTO = L.SEQUENCIAL_PRODUTO\n"
      "  LEFT JOIN KOVAR_PCP.TABELA_PCP T ON T.ID_TABELA_PCP = L.ID_TABELA_PCP\n"
      "  LEFT JOIN KOVAR_VEN.ORDEM_VENDA OV ON OV.ID_ORDEM_VENDA = T.ID_ORDEM_VENDA\n"
      " WHERE L.NUMERO_CAIXA = :numero_caixa\n"
      " ORDER BY L.ID_ITEM_PEDIDO_LOTE DESC NULLS FIRST"));
  // An exclusive address (UNICO = 1) is offered only while ALOCADO is 0, a shared one (UNICO = 0)
  // whatever its ALOCADO. The order matters: the first row is the address proposed when the
  // chamber field is left.
  Q_Endereco->setSQL(QStringLiteral(
      "SELECT E.ID_ENDERECO_ALMOXARIFADO, E.DESCRICAO\n"
      "  FROM KOVAR_MAT.ENDERECO_ALMOXARIFADO E\n"
      "  JOIN KOVAR_MAT.CAMARA C ON C.ID_CAMARA = E.ID_CAMARA\n"
      "  JOIN KOVAR_MAT.ALMOXARIFADO A ON A.CODIGO_ALMOXARIFADO = E.CODIGO_ALMOXARIFADO\n"
      " WHERE C.CODIGO_CAMARA = :CODIGO_CAMARA\n"
      "   AND A.CODIGO_EMPRESA = :CODIGO_EMPRESA\n"
      "   AND ((E.UNICO = 1 AND E.ALOCADO = 0) OR E.UNICO = 0)\n"
      " ORDER BY E.DESCRICAO"));
  Q_ParametoCodigoBarras->setSQL(peripherals::SqlParametoCodigoBarras({}));

  // The exit handlers answer whether the cursor may go on: true lets it leave the field, false
  // keeps it there for the next reading.
  ui::setOnExit(edtPallet, [this] { return edtPalletExit(); });
  ui::setOnExit(EdtCodBar, [this] { return EdtCodBarExit(); });
  nEdtCamara->OnExit = [this] { return nEdtCamaraExit(); };
  nEdtEndereco->OnExit = [this] { return nEdtEnderecoExit(); };
  ui::on(b_Camara, &QToolButton::clicked, this, [this] { b_CamaraClick(); });
  ui::on(b_endereco, &QToolButton::clicked, this, [this] { b_enderecoClick(); });
  ui::on(b_confirma, &QPushButton::clicked, this, [this] { b_confirmaClick(); });
  ui::on(SpeedButton3, &QToolButton::clicked, this, [this] { SpeedButton3Click(); });
  ui::on(B_CodBarManual, &QToolButton::clicked, this, [this] { B_CodBarManualClick(); });
  ui::on(btnConsultaPallet, &QToolButton::clicked, this, [this] { AbreConsultaPallet(); });

  setKeyPreview(true);
  // A control inside a hidden panel is not visible to its window, so F4 does nothing once
  // pnlCamara is hidden, instead of sending the cursor to a field nobody sees.
  const auto usavel = [](QWidget* w) { return w->isVisibleTo(w->window()) && w->isEnabled(); };
  keys().add(Qt::Key_F1, [this] { B_Sair->click(); });
  keys().add(Qt::Key_F2, [this] { edtPallet->setFocus(); });
  keys().add(Qt::Key_F4, [this, usavel] {
    if (usavel(nEdtCamara)) nEdtCamara->setFocus();
  });
  keys().add(Qt::Key_F5, [this] {
    if (b_confirma->isEnabled()) b_confirma->click();
  });
  keys().add(Qt::Key_F6, [this, usavel] {
    if (usavel(nEdtEndereco)) nEdtEndereco->setFocus();
  });
  keys().add(Qt::Key_F7, [this] { EdtCodBar->setFocus(); });
  keys().add(Qt::Key_F8, [this] { SpeedButton3->click(); });
  keys().add(Qt::Key_F9, [this] { btnConsultaPallet->click(); });
  // This shortcut calls CodigoManual directly and not through the button, so it also works when
  // FormShow has hidden B_CodBarManual.
  keys().add(Qt::Key_E, Qt::ControlModifier | Qt::ShiftModifier,
             [this] { CodigoManual(QStringLiteral("CodBar Manual - Código de Barras"),
                                   QStringLiteral("Código de Barras:")); });
  // F3 is bound twice and the focused field decides which search opens: the chamber's here, the
  // address's below. With the cursor elsewhere neither condition holds.
  keys().add(Qt::Key_F3, Qt::NoModifier, [this] { return focusWidget() == nEdtCamara; },
             [this] {
               if (b_Camara->isEnabled()) b_Camara->click();
             });
  keys().add(Qt::Key_F3, Qt::NoModifier, [this] { return focusWidget() == nEdtEndereco; },
             [this] { b_endereco->click(); });
}

TF_PesagemGancheiraMontagemPallet::~TF_PesagemGancheiraMontagemPallet() {
  // The exit handlers are detached first because the focus can move while the child controls are
  // being destroyed, and a handler would then run on a form that is half gone.
  ui::setOnExit(edtPallet, {});
  ui::setOnExit(EdtCodBar, {});
  nEdtCamara->OnExit = nullptr;
  nEdtEndereco->OnExit = nullptr;
  // Grid and list are separate children of the form; cutting the link here means that neither
  // depends on which of them is destroyed first.
  grdEndPallet->setDataSource(nullptr);
  // A call from a destructor reaches this class's own FormDestroy, which does nothing more to the
  // message form if it has been deleted before.
  FormDestroy();
}

void TF_PesagemGancheiraMontagemPallet::FormCreate() {
  TF_Single_Form5::FormCreate();
  // One message form is made here and reused by Mensagem for the life of the screen.
  mensagem_ = TF_ImpressaoEtiquetasMensagem::Cria(this);
}

void TF_PesagemGancheiraMontagemPallet::FormDestroy() {
  TF_Single_Form5::FormDestroy();
  if (mensagem_) {
    delete mensagem_;
    // The pointer is cleared so that a second call finds nothing to delete, and so that Mensagem
    // and the timer do not touch a deleted form.
    mensagem_ = nullptr;
  }
}

QString TF_PesagemGancheiraMontagemPallet::TextoOutroPallet(const QString& pallet) {
  return QStringLiteral("Esta Etiqueta pertence ao Pallet \"") + pallet + QStringLiteral("\" que já esta montado!");
}

QString TF_PesagemGancheiraMontagemPallet::TextoMesmoPallet(const QString& pallet) {
  return QStringLiteral("Esta Etiqueta já pertence ao Pallet ") + pallet + QLatin1Char('!');
}

// Only "S" means a reader on the serial port. With another type the code field stays writable and
// its text is handled when the field is left.
bool TF_PesagemGancheiraMontagemPallet::leitorSerial() const {
  return parametroPeriferico.TipoLeitor == QStringLiteral("S");
}

// Without an open parameter row the chamber is asked for, so a company with no parameters gets the
// fuller form of the screen.
bool TF_PesagemGancheiraMontagemPallet::informaCamara() const {
  if (!Q_Parametros->Active() || Q_Parametros->Eof()) return true;
  return Q_Parametros->FieldByName(QStringLiteral("INFORMA_CAMARA_ENDERECAMENTO")).AsFloat() != 0;
}

void TF_PesagemGancheiraMontagemPallet::FormShow() {
  TF_Single_Form5::FormShow();
  const rtl::Variant empresa = EmpresaAtual();
  // The reader type has to be loaded before leitorSerial is asked below, as it decides how the
  // code field behaves.
  CarregarParametrizacaoPeriferico(static_cast<int>(empresa.toDouble()), NomeTerminal(), parametroPeriferico);
  // Closing and opening again reads the parameters afresh each time the screen is shown, for the
  // company current at that moment.
  Q_Parametros->Close();
  Q_Parametros->ParamByName(QStringLiteral("codigo_empresa")).setValue(empresa);
  Q_Parametros->Open();
  // With no serial reader the codes are entered into the field itself, so it must be writable, and
  // the port's two buttons have no use.
  if (!leitorSerial()) {
    EdtCodBar->setReadOnly(false);
    ui::setBackground(EdtCodBar, QGuiApplication::palette().color(QPalette::Base));
    EdtCodBar->clear();
    barra_.mostra(B_CodBarManual, false);
    barra_.mostra(SpeedButton3, false);
  } else {
    AbreLeitor();
  }
  edtPallet->setFocus();
  DadosEntrada.clear();
  // With the chamber hidden, nEdtEnderecoExit fills it in from the address, so its value is still
  // there for the confirmation.
  if (!informaCamara()) pnlCamara->hide();
  LimpaClausulaIn(1);
  ReabreGradeMontagem();
}

void TF_PesagemGancheiraMontagemPallet::AbreLeitor() {
  // The port is closed before its settings are replaced, which also lets this method serve as a
  // reopen after the configuration dialog.
  if (ComPort3->connected()) ComPort3->close();
  // When nothing is loaded, the port keeps the settings it has.
  if (const auto s = devices::SerialSettings::load(PastaTemporaria() + kArquivoPorta, ComPort3->objectName(),
                                                   ComPort3->settings()))
    ComPort3->setSettings(*s);
  // The reader ends each code with CR LF.
  ComDataPacketLeitor->setStopString(QStringLiteral("\r\n"));
  // Once the port is open the field is locked and greyed: codes then arrive from the reader or the
  // manual dialog, and the field merely shows them. If the port does not open, the controls keep
  // their state and the message names the port.
  if (ComPort3->open()) {
    EdtCodBar->setReadOnly(true);
    ui::setBackground(EdtCodBar, QColor(Qt::lightGray));
    barra_.mostra(B_CodBarManual, true);
    barra_.mostra(SpeedButton3, true);
    return;
  }
  Mensagem(QStringLiteral("Não foi possível iniciar o leitor na porta: ") + ComPort3->port());
}

void TF_PesagemGancheiraMontagemPallet::SalvaPorta() {
  SalvarConfiguracaoPorta(ComPort3, QString(), kArquivoPorta);
}

void TF_PesagemGancheiraMontagemPallet::FormClose() {
  // The port is released on closing so that another screen or program can open it.
  if (ComPort3->connected()) ComPort3->close();
  SalvaPorta();
}

void TF_PesagemGancheiraMontagemPallet::SpeedButton3Click() {
  // F8 clicks this button even while it is hidden, so the reader type is tested here too.
  if (!leitorSerial()) return;
  ConfigurarPorta(ComPort3);
  AbreLeitor();
  LimpaBufferLeitor();
}

void TF_PesagemGancheiraMontagemPallet::AtivaDescarteNulosLeitor() { AtivaDescarteNulos(ComPort3, parametroPeriferico); }

void TF_PesagemGancheiraMontagemPallet::LimpaBufferLeitor() { LimpaBufferPortaLeitor(ComPort3, parametroPeriferico); }

// An answer left blank ends here. Any other code is handled exactly as if the reader had sent it,
// so both kinds of label can be entered this way.
void TF_PesagemGancheiraMontagemPallet::CodigoManual(const QString& titulo, const QString& prompt) {
  const QString codigo = rtl::Trim(ui::InputBox(titulo, prompt, QString()));
  if (!codigo.isEmpty()) ComDataPacketLeitorPacket(codigo);
}

void TF_PesagemGancheiraMontagemPallet::B_CodBarManualClick() {
  CodigoManual(QStringLiteral("Código de Barras - Manual"), QStringLiteral("Código de Barras"));
}

void TF_PesagemGancheiraMontagemPallet::ComDataPacketLeitorPacket(const QString& Str) {
  // Upper case comes first because the label kinds are told apart by their capital first letter: "
  // p123 " becomes "P123" and goes to the pallet field, while "r456" becomes "R456" and goes to
  // the hook labels.
  DadosEntrada = rtl::Trim(Str).toUpper();
  AtivaDescarteNulosLeitor();
  if (DadosEntrada.startsWith(u'P')) {
    edtPallet->setText(DadosEntrada);
    // Setting the text does not leave the field, so the exit handler is called directly. The focus
    // is not needed either: a pallet label is accepted wherever the cursor stands.
    edtPalletExit();
  } else {
    EdtCodBar->setText(DadosEntrada);
    EdtCodBarExit();
  }
  // The handlers may have waited on a modal message, so the reader's buffer is dealt with only
  // after they return.
  LimpaBufferLeitor();
  DadosEntrada.clear();
}

// Text with line breaks goes to Label1 and a single line to the panel's caption. The form is
// reused, so the place not in use is blanked or the previous message would still show there.
void TF_PesagemGancheiraMontagemPallet::Mensagem(const QString& texto, bool linhas) {
  // The form is made on the spot if FormCreate has not run yet or FormDestroy already has.
  TF_ImpressaoEtiquetasMensagem* m = mensagem_ ? mensagem_ : TF_ImpressaoEtiquetasMensagem::Cria(this);
  mensagem_ = m;
  m->montagem_pallet = false;
  m->Panel1->setCaption(linhas ? QString() : texto);
  m->Label1->setText(linhas ? texto : QString());
  m->SpeedButton1->show();
  m->SpeedButton2->hide();
  m->SpeedButton3->hide();
  // The timer must be started before ShowModal, which returns only once the message is closed.
  if (Q_Parametros->Active() && !Q_Parametros->Eof() &&
      Q_Parametros->FieldByName(QStringLiteral("MENSAGEM_AUTOMATICA")).AsFloat() == 1)
    TimerMensagem->setEnabled(true);
  m->ShowModal();
}

// An automatic message closes by itself after the timer's interval.
void TF_PesagemGancheiraMontagemPallet::TimerMensagemTimer() {
  // Stopping the timer first makes it fire once per message. If the operator has already closed
  // the message by hand, the visibility test leaves nothing to click.
  TimerMensagem->setEnabled(false);
  if (mensagem_ && mensagem_->isVisible()) mensagem_->SpeedButton1->click();
}

void TF_PesagemGancheiraMontagemPallet::ReabreGradeMontagem() {
  // Close followed by Open is how the screen starts the list afresh; the rows live only in memory
  // until confirmed.
  Q_EnderecamentoPallet->Close();
  Q_EnderecamentoPallet->Open();
}

void TF_PesagemGancheiraMontagemPallet::CancelaMontagem() {
  if (Q_EnderecamentoPallet->Active()) {
    db::Database& banco = BancoDaBiblioteca();
    // After a confirmed assembly no transaction is open and nothing is rolled back; the call then
    // only drops an unposted row and restarts the list.
    if (banco.inTransaction()) banco.rollback();
    if (Q_EnderecamentoPallet->editing()) Q_EnderecamentoPallet->Cancel();
  }
  ReabreGradeMontagem();
}

// Callers pass the code's length as campo_chave, because where a field sits in the code depends on
// how long the code is. The result is left in Q_ParametoCodigoBarras and replaces the one before
// it.
void TF_PesagemGancheiraMontagemPallet::LocalizaParametros(const QString& coluna, int campo_chave) {
  peripherals::LocalizaParametros(*Q_ParametoCodigoBarras, campo_chave, coluna);
}

void TF_PesagemGancheiraMontagemPallet::AbreConsultaPallet() {
  std::unique_ptr<TF_ConsultaPallet> consulta(ui::Application::instance().CreateForm(F_ConsultaPallet));
  // The form is destroyed and the global pointer cleared together, on the normal path and on an
  // exception alike; otherwise F_ConsultaPallet would point to a deleted form.
  const auto solta = [&] {
    consulta.reset();
    F_ConsultaPallet = nullptr;
  };
  try {
    consulta->ShowModal();
  } catch (...) {
    solta();
    throw;
  }
  solta();
}

// ---- the pallet label

void TF_PesagemGancheiraMontagemPallet::RecusaPallet(const QString& texto, bool linhas) {
  // The flag tells edtPalletExit, after the reading returns, that the label was refused. The field
  // is cleared only when the message closes, so the refused text stays in view meanwhile.
  palletRecusado_ = true;
  Mensagem(texto, linhas);
  edtPallet->clear();
  edtPallet->setFocus();
}

bool TF_PesagemGancheiraMontagemPallet::edtPalletExit() {
  // The earlier pallet is dropped before the new text is read, so an empty or refused label leaves
  // no pallet chosen. An empty field is not a refusal and lets the cursor go on.
  v_id_pallet = 0;
  DadosEntrada = rtl::Trim(edtPallet->text()).toUpper();
  palletRecusado_ = false;
  LeEtiquetaPalletMontagem();
  // A refused label leaves the cursor in the emptied field for the next
  // reading (Enter would go on to the hook labels).
  return !palletRecusado_;
}

// Takes the label through three gates: its form, the pallet's existence and its having no boxes
// yet. On success Q_BuscaPallet is left open on the pallet's row, since LeEtiquetaGarrao copies
// the id and type from it.
void TF_PesagemGancheiraMontagemPallet::LeEtiquetaPalletMontagem() {
  if (DadosEntrada.isEmpty()) return;
  LimpaClausulaIn(1);
  const weighing::LeituraPallet leitura = weighing::LePalletMontagem(DadosEntrada);
  if (!leitura.aceita) {
    RecusaPallet(leitura.mensagem, true);
    return;
  }
  // The id is set ahead of the lookup, so both refusals below have to put it back to 0.
  v_id_pallet = leitura.id;
  db::Query& q = *Q_BuscaPallet;
  q.Close();
  q.ParamByName(QStringLiteral("id_pallet")).setAsFloat(leitura.id);
  // A database error here counts as a pallet not found: the query is closed, and the test that
  // follows refuses the label.
  try {
    q.Open();
  } catch (const db::EDatabaseError&) {
    q.Close();
  }
  if (!q.Active() || q.Eof()) {
    v_id_pallet = 0;
    RecusaPallet(weighing::TextoPalletNaoEncontrado(leitura.numero), false);
    return;
  }
  // One box on the pallet is enough to count it as assembled.
  if (q.FieldByName(QStringLiteral("SITUACAO_PALLET")).AsFloat() == 1) {
    v_id_pallet = 0;
    RecusaPallet(weighing::TextoPalletMontado(leitura.numero), false);
    return;
  }
}

// ---- the hook labels

bool TF_PesagemGancheiraMontagemPallet::EdtCodBarExit() {
  const QString texto = rtl::Trim(EdtCodBar->text());
  // A blank field lets the cursor pass, which is how the operator goes on to the chamber and
  // address.
  if (texto.isEmpty()) return true;
  DadosEntrada = texto;
  try {
    LeEtiquetaGarrao();
  } catch (...) {
    // The text is cleared before the error goes on, or leaving the field again would read the same
    // code a second time.
    EdtCodBar->clear();
    throw;
  }
  EdtCodBar->clear();
  EdtCodBar->setFocus();
  return false;  // the cursor stays for the next piece's label
}

// Leaves the field alone, unlike RecusaPallet: EdtCodBarExit clears it and keeps the cursor there
// after every reading, accepted or refused.
void TF_PesagemGancheiraMontagemPallet::RecusaGarrao(const QString& texto, bool linhas) {
  AtivaDescarteNulosLeitor();
  Mensagem(texto, linhas);
}

// Cuts the box number out of the code by the rules for the code's length, looks the box up, and
// adds it to the list if it is free, unshipped, not cancelled and not listed yet.
void TF_PesagemGancheiraMontagemPallet::LeEtiquetaGarrao() {
  if (DadosEntrada.isEmpty()) return;
  const QString codigo = rtl::Trim(DadosEntrada);
  const int comprimento = static_cast<int>(codigo.size());
  weighing::CorteCaixa corte;
  try {
    // Answers 0 when there is no rule for this length, so the cut below gets zeros and not a field
    // of a missing row.
    const auto inteiro = [this](const char* campo) {
      db::Query& p = *Q_ParametoCodigoBarras;
      return p.Eof() ? 0 : static_cast<int>(p.FieldByName(QString::fromLatin1(campo)).AsInteger());
    };
    LocalizaParametros(QStringLiteral("NUMERO_CAIXA"), comprimento);
    // Digits and position are taken out now because the next LocalizaParametros reuses the same
    // query for the factory code.
    int digitos = inteiro("QTD_DIGITOS");
    const int posicao = inteiro("POSICAO");
    LocalizaParametros(QStringLiteral("CODIGO_FABRICA"), comprimento);
    // The factory code printed right after the box number is part of it.
    if (peripherals::ImprimeEmpresa(BancoDaBiblioteca(), EmpresaAtual()) == 1) digitos += inteiro("QTD_DIGITOS");
    // With 6 digits for the box number and 2 for the factory code, digitos is 8 when the company
    // is printed and 6 when it is not, counted from the same position.
    corte = weighing::NumeroCaixaGarrao(codigo, posicao, digitos);
  } catch (const db::EDatabaseError&) {
    corte.resultado = weighing::CorteCaixa::Invalido;
  }
  if (corte.resultado == weighing::CorteCaixa::Invalido) {
    RecusaGarrao(QStringLiteral("Código de barra inválido !"));
    return;
  }
  // A code that is too short is dropped without a message; the caller still empties the field.
  if (corte.resultado == weighing::CorteCaixa::Curto) return;
  if (!codigo.startsWith(u'R')) {
    RecusaGarrao(QStringLiteral("A etiqueta lida não é uma Etiqueta Garrão!"));
    return;
  }
  if (v_id_pallet == 0) {
    RecusaGarrao(TextoSemPalletGarrao());
    return;
  }
  const QString caixa = rtl::Trim(corte.numero);
  db::Query& l = *Q_LoteEntrada;
  l.Close();
  l.ParamByName(QStringLiteral("numero_caixa")).setAsString(caixa);
  l.Open();
  if (l.Eof()) {
    RecusaGarrao(QStringLiteral("Etiqueta não localizada!"));
    return;
  }
  // A box already on a pallet is refused either way and only the text differs. With pallet 12
  // being assembled, a box on 15 gets the "other pallet" text and a box on 12 the "same pallet"
  // one.
  const db::Field pallet = l.FieldByName(QStringLiteral("ID_PALLET"));
  if (!pallet.IsNull()) {
    if (pallet.AsFloat() != v_id_pallet)
      RecusaGarrao(TextoOutroPallet(pallet.AsString()), true);
    else
      RecusaGarrao(TextoMesmoPallet(pallet.AsString()));
    return;
  }
  if (l.FieldByName(QStringLiteral("EXPEDIDO")).AsFloat() == 1) {
    RecusaGarrao(QStringLiteral("Esta etiqueta está expedida no sistema !"));
    return;
  }
  if (l.FieldByName(QStringLiteral("CANCELADO")).AsFloat() == 1) {
    RecusaGarrao(QStringLiteral("Esta etiqueta está cancelada no sistema !"));
    return;
  }
  ui::ClientDataSet& lista = *Q_EnderecamentoPallet;
  if (!lista.Active()) lista.Open();
  // The number stored in the database is compared, not the scanned text. A box read twice can only
  // be caught in the list, as its ID_PALLET stays null until the confirmation.
  const QString numero = l.FieldByName(QStringLiteral("NUMERO_CAIXA")).AsString();
  for (int i = 0; i < lista.RecordCount(); ++i) {
    if (lista.valueAt(i, lista.fieldIndex(QStringLiteral("NUMERO_CAIXA"))).toString() == numero) {
      RecusaGarrao(TextoJaLida());
      return;
    }
  }
  // This is the row left open by the pallet label, valid here because v_id_pallet was found not to
  // be 0 above.
  db::Query& p = *Q_BuscaPallet;
  lista.Append();
  lista.FieldByName(QStringLiteral("ID_PALLET")).setValue(p.FieldByName(QStringLiteral("ID_PALLET")).AsVariant());
  lista.FieldByName(QStringLiteral("TIPO")).setAsString(p.FieldByName(QStringLiteral("DESCRICAO_TIPO")).AsString());
  lista.FieldByName(QStringLiteral("ID_LOTE_ENTRADA"))
      .setValue(l.FieldByName(QStringLiteral("ID_LOTE_ENTRADA")).AsVariant());
  lista.FieldByName(QStringLiteral("PRODUTO")).setAsString(l.FieldByName(QStringLiteral("DESCRICAO")).AsString());
  lista.FieldByName(QStringLiteral("NUMERO_CAIXA")).setAsString(numero);
  lista.FieldByName(QStringLiteral("QUANTIDADE")).setValue(l.FieldByName(QStringLiteral("QUANTIDADE")).AsVariant());
  lista.FieldByName(QStringLiteral("PESO")).setValue(l.FieldByName(QStringLiteral("PESO")).AsVariant());
  // Posting puts the row in the in-memory list only; the box is tied to the pallet in the database
  // by GravaMontagem.
  lista.Post();
}
