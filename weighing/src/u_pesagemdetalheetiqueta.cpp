/*
 * Takes a box number and a reason, shows the box's details and prints its label through the
 * weighing screen given by Tela. A typed number goes through Edit1Exit; text from a reader goes
 * through ComDataPacketLeitorPacket, which tries the barcode layouts. AbreEtiqueta leaves the
 * box's row open in Q_Etiqueta, and both the detail labels and SpeedButton2Click read that row, so
 * it must stay open until the label is printed. SpeedButton2 is enabled once a box is shown, but
 * printing also needs a reason other than zero and a box present in ListaDoDia.
 */
#include "weighing/u_pesagemdetalheetiqueta.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include "db/database.h"
#include "devices/datapacket.h"
#include "devices/serialport.h"
#include "frame/c_pesquisaglobal5.h"
#include "frame/u_kovar.h"
#include "peripherals/rotinas.h"
#include "rtl/exceptions.h"
#include "rtl/strings.h"
#include "ui/dbgrid.h"
#include "ui/guard.h"
#include "weighing/u_pesagemdetalhe.h"

// Edit1, ComPort3 and the other names in the initialiser list are second names for controls of the
// base dialog. C++ initialises bases before members, so those controls can be bound here.
TF_PesagemDetalheEtiqueta::TF_PesagemDetalheEtiqueta(QWidget* owner, bool gancheira)
    : TF_DialogoLeitor(owner),
      peripherals::LeitorCodigoBarras(BancoDaBiblioteca(), peripherals::kTagNumeroEtiqueta),
      TolvekRadioButton1(rdbEntradaLeitor),
      TolvekRadioButton2(rdbEntradaManual),
      Edit1(edtEtiqueta),
      SpeedButton4(btnPesquisar),
      ComPort3(ComPortLeitor),
      ComDataPacket1(ComDataPacketLeitor),
      Q_Etiqueta(std::make_unique<db::Query>(BancoDaBiblioteca())),
      gancheira_(gancheira) {
  setCaption(QStringLiteral("Informe o Número da Etiqueta...."));
  origemChamada = QStringLiteral("NORMAL");
  TolvekRadioButton1->setObjectName(QStringLiteral("TolvekRadioButton1"));
  TolvekRadioButton2->setObjectName(QStringLiteral("TolvekRadioButton2"));
  Edit1->setObjectName(QStringLiteral("Edit1"));
  SpeedButton4->setObjectName(QStringLiteral("SpeedButton4"));
  ComPort3->setObjectName(QStringLiteral("ComPort3"));
  ComDataPacket1->setObjectName(QStringLiteral("ComDataPacket1"));
  TeclasOkCancela();

  ComLed3 = new ui::Led(clientArea(), QColor(0, 200, 0), QColor(200, 0, 0));
  ComLed3->setObjectName(QStringLiteral("ComLed3"));
  PlayerOK1 = new ui::WavePlayer(this, QStringLiteral("C:\\Work\\Ok.wav"));
  PlayerOK1->setObjectName(QStringLiteral("PlayerOK1"));

  // The reason, under the box number.
  auto* motivo = new QHBoxLayout;
  auto* rotulo = new QLabel(QStringLiteral("Motivo"), clientArea());
  edtMotivo = new QLineEdit(clientArea());
  edtMotivo->setObjectName(QStringLiteral("edtMotivo"));
  rotulo->setBuddy(edtMotivo);
  btnMotivo = new QPushButton(QStringLiteral("..."), clientArea());
  btnMotivo->setObjectName(QStringLiteral("btnMotivo"));
  btnMotivo->setFocusPolicy(Qt::NoFocus);
  txtMotivo = new QLabel(clientArea());
  txtMotivo->setObjectName(QStringLiteral("txtMotivo"));
  motivo->addWidget(rotulo);
  motivo->addWidget(edtMotivo);
  motivo->addWidget(btnMotivo);
  motivo->addWidget(txtMotivo, 1);
  motivo->addWidget(ComLed3);
  // The cast is unchecked: the client area's layout must be a QBoxLayout. Index 2 depends on the
  // rows the base dialog has already added, so a change in their order moves the reason row.
  static_cast<QBoxLayout*>(clientArea()->layout())->insertLayout(2, motivo);
  setTabOrder(btnPesquisar, edtMotivo);

  CriaDetalhesCaixa();

  ui::on(TolvekRadioButton1, &QRadioButton::clicked, this, [this] { TolvekRadioButton1Click(); });
  ui::on(TolvekRadioButton2, &QRadioButton::clicked, this, [this] { TolvekRadioButton2Click(); });
  ui::on(btnMotivo, &QPushButton::clicked, this, [this] { btnMotivoClick(); });
  ui::setOnExit(edtMotivo, [this] { return edtMotivoExit(); });
  // Only the gancheira variant opens the reason search with F3; the button works in both variants.
  if (Gancheira())
    ui::setOnKeyDown(edtMotivo, [this](int& key, Qt::KeyboardModifiers) {
      if (key != Qt::Key_F3) return;
      key = 0;
      btnMotivoClick();
    });

  // Finds a box by number only while it is not shipped, not on a gancheira and not tied to an
  // order item. The gross weight is computed, not stored: a peso of 20 with a tara_total of 1.5
  // gives a peso_bruto of 21.5. The LEFT JOINs keep a box that has no material or lot parameter.
  Q_Etiqueta->setSQL(
      QStringLiteral("SELECT /*PRG# 4903*/ to_char(p.codigo_produto, 'FM00000') codigo_produto, p.descricao, "
                     "pl.numero_lote,\n"
                     "       l.data_producao, l.quantidade, l.numero_caixa, l.peso + l.tara_total "
                     "peso_bruto, l.tara_total,\n"
                     "       l.peso peso_liquido, l.usuario_criacao, l.id_lote_entrada, l.id_idioma\n"
                     "  FROM kovar_pcp.lote_entrada l\n"
                     "  JOIN kovar_ven.produto p ON p.sequencial_produto = l.sequencial_produto\n"
                     "  LEFT JOIN kovar_mat.material m ON m.codigo_material = p.codigo_material\n"
                     "  LEFT JOIN kovar_pcp.parametro_lote pl ON pl.id_parametro_lote = l.id_parametro_lote\n"
                     " WHERE l.numero_caixa = :numero_caixa\n"
                     "   AND l.expedido = 0\n"
                     "   AND l.id_gancheira IS NULL\n"
                     "   AND l.id_item_pedido_lote IS NULL"));
  LimpaDetalhes();
}

// The exit handler captures this. Qt deletes child widgets in the QWidget base destructor, after
// this class's members are gone, so the handler is removed first and a late focus change cannot
// reach them.
TF_PesagemDetalheEtiqueta::~TF_PesagemDetalheEtiqueta() { ui::setOnExit(edtMotivo, {}); }

// The order matters. Edit1Exit returns at once while cancelou is set or manual entry is not
// checked, so both are put right before it runs. The manual handler is called directly because
// setChecked does not emit clicked. Text still in Edit1 at the end is looked up immediately.
void TF_PesagemDetalheEtiqueta::FormShow() {
  cancelou = false;
  CarregarParametrizacaoPeriferico(static_cast<int>(EmpresaAtual().toDouble()), NomeTerminal(),
                                   parametroPeriferico);
  TolvekRadioButton2Click();
  TolvekRadioButton2->setFocus();
  TolvekRadioButton2->setChecked(true);
  Edit1Exit();
}

void TF_PesagemDetalheEtiqueta::FormClose() {
  TF_DialogoLeitor::FormClose();
  ComLed3->setActive(false);
  DadosEntrada.clear();
}

// Clears the labels only. Q_Etiqueta stays open and SpeedButton2 keeps its state, so a caller that
// wants printing blocked must also disable the button.
void TF_PesagemDetalheEtiqueta::LimpaDetalhes() {
  for (QLabel* l : {Label4, Label6, Label8, Label10, Label14, Label15, Label16, Label18, Label20}) l->clear();
}

// Reads the current row of Q_Etiqueta, so call it only after AbreEtiqueta has returned true.
void TF_PesagemDetalheEtiqueta::MostraDetalhes() {
  db::Query& q = *Q_Etiqueta;
  const auto campo = [&q](const char* nome) { return q.FieldByName(QString::fromLatin1(nome)).AsString(); };
  // Dates and quantities as the grids show them, weights with three decimals.
  const auto mostra = [&q](const char* nome) { return ui::displayText(q.FieldByName(QString::fromLatin1(nome))); };
  const auto peso = [&q](const char* nome) { return ui::weightText(q.FieldByName(QString::fromLatin1(nome))); };
  Label4->setText(campo("codigo_produto") + QStringLiteral(" - ") + campo("descricao"));
  Label18->setText(campo("numero_lote"));
  Label6->setText(mostra("data_producao"));
  Label8->setText(mostra("quantidade"));
  Label10->setText(campo("numero_caixa"));
  Label14->setText(peso("peso_bruto"));
  Label15->setText(peso("tara_total"));
  Label16->setText(peso("peso_liquido"));
  Label20->setText(campo("usuario_criacao"));
}

void TF_PesagemDetalheEtiqueta::AbreLeitor() {
  // When the port does not open, the method ends here and the LED is not switched on.
  if (!AbrePortaLeitor()) return;
  ComDataPacket1->setStopString(QStringLiteral("\r\n"));
  ComLed3->setActive(true);
}

void TF_PesagemDetalheEtiqueta::TolvekRadioButton1Click() {
  Edit1->clear();
  TravaEdicao(Edit1, true, false);
  LimpaDetalhes();
  SpeedButton2->setEnabled(false);
  if (LeitorSerial()) AbreLeitor();
}

// Reverses AbreLeitor for a serial reader: the port is closed, the LED goes off and text already
// received is dropped, so a half-read code cannot join the next one.
void TF_PesagemDetalheEtiqueta::TolvekRadioButton2Click() {
  TravaEdicao(Edit1, false, false);
  LimpaDetalhes();
  SpeedButton2->setEnabled(false);
  if (LeitorSerial()) {
    FecharPorta(ComPort3);
    ComLed3->setActive(false);
    DadosEntrada.clear();
  }
}

void TF_PesagemDetalheEtiqueta::ComDataPacketLeitorPacket(const QString& Str) {
  Edit1->clear();
  LimpaDetalhes();
  DadosEntrada = rtl::Trim(Str);
  // The layout is chosen by the trimmed length alone: " 12345 " asks for a layout of 5 characters.
  // decodificou_ therefore says that a layout exists for that length, not that the box was found.
  // Edit1Exit reads it right after calling this method.
  decodificou_ = TemLayout(static_cast<int>(DadosEntrada.size()));
  if (decodificou_) {
    AtivaDescarteNulosLeitor();
    InterpretaCodigoBarras();
    LimpaBufferLeitor();
  }
  DadosEntrada.clear();
}

rtl::Variant TF_PesagemDetalheEtiqueta::EmpresaCodigoBarras() { return EmpresaAtual(); }

// The query is closed before its parameter changes. True means at least one row matched, and the
// query is left open on the first one for MostraDetalhes and SpeedButton2Click.
bool TF_PesagemDetalheEtiqueta::AbreEtiqueta(const QString& numero_caixa) {
  Q_Etiqueta->Close();
  Q_Etiqueta->ParamByName(QStringLiteral("numero_caixa")).setAsString(numero_caixa);
  Q_Etiqueta->Open();
  return !Q_Etiqueta->Eof();
}

// Does not open the query itself: the row must already be in Q_Etiqueta. The sound is played here
// and not on the typed path in Edit1Exit.
void TF_PesagemDetalheEtiqueta::MostraCaixa(const QString& numero_caixa) {
  Edit1->setText(numero_caixa);
  MostraDetalhes();
  PlayerOK1->play();
  SpeedButton2->setEnabled(true);
}

void TF_PesagemDetalheEtiqueta::CaixaInexistente() { SpeedButton2->setEnabled(false); }

void TF_PesagemDetalheEtiqueta::Edit1Exit() {
  if (cancelou || !TolvekRadioButton2->isChecked()) return;
  LimpaDetalhes();
  // Kept as a copy because ComDataPacketLeitorPacket clears Edit1. If no layout fits, the copy is
  // put back and looked up as a plain box number.
  const QString digitado = Edit1->text();
  if (digitado.isEmpty()) return;
  // A keyboard reader's code goes through the layouts first; a number that no
  // layout decodes is looked up as typed.
  if (ParametroLeitor().TipoLeitor == QStringLiteral("L")) {
    ComDataPacketLeitorPacket(digitado);
    if (decodificou_) return;
    Edit1->setText(digitado);
  }
  if (AbreEtiqueta(rtl::Trim(Edit1->text()))) {
    MostraDetalhes();
    SpeedButton2->setEnabled(true);
    return;
  }
  MostraMensagemEtiqueta(TextoInexistente());
  SpeedButton2->setEnabled(false);
}

// Returns false only for a reason that was typed but not found. Empty and "0" count as no reason
// yet and return true, so the user can leave the field; SpeedButton2Click refuses them later.
bool TF_PesagemDetalheEtiqueta::edtMotivoExit() {
  const QString motivo = rtl::Trim(edtMotivo->text());
  if (motivo.isEmpty() || motivo == QStringLiteral("0")) {
    if (Gancheira()) {
      edtMotivo->clear();
      txtMotivo->clear();
    }
    return true;
  }
  // Only a number can name a reason; anything else is not one.
  bool numero = false;
  // "12" sets numero and is looked up as 12. "abc" leaves numero false and descricao null, so it
  // gets the same message as an unknown number.
  const double id = motivo.toDouble(&numero);
  rtl::Variant descricao = rtl::Variant::null();
  if (numero)
    descricao = BuscaCampo(QStringLiteral("KOVAR_PCP.MOTIVO_SEGUNDA_VIA"), QStringLiteral("DESCRICAO"),
                           QStringLiteral("ID_MOTIVO_SEGUNDA_VIA"), QString(), rtl::Variant(id));
  if (descricao.isNull() || descricao.isEmpty()) {
    if (Gancheira()) txtMotivo->clear();
    MostraMensagemEtiqueta(TextoMotivoNaoLocalizado());
    return false;
  }
  txtMotivo->setText(descricao.toString());
  return true;
}

void TF_PesagemDetalheEtiqueta::btnMotivoClick() {
  const rtl::Variant codigo = F_PesquisaGlobal5->Open(
      QStringLiteral("SELECT ID_MOTIVO_SEGUNDA_VIA \"Código\", DESCRICAO \"Descrição\"\n"
                     "  FROM KOVAR_PCP.MOTIVO_SEGUNDA_VIA"),
      1, 2, 3, pgWordSearch, QString());
  // Nothing chosen in the search leaves the present reason and its description as they were.
  if (codigo.isEmpty()) return;
  edtMotivo->setText(codigo.toString());
  // Setting the text does not fill in the description, so the exit check is run by hand to look it
  // up.
  edtMotivoExit();
}

void TF_PesagemDetalheEtiqueta::SpeedButton2Click(QObject*) {
  if (!SpeedButton2->isEnabled()) return;
  // edtMotivoExit has already shown its message, so the abort only stops the click.
  if (!edtMotivoExit()) rtl::Abort();
  const QString motivo = rtl::Trim(edtMotivo->text());
  // Needed besides the check above, because edtMotivoExit accepts an empty reason and "0".
  if (motivo.isEmpty() || motivo == QStringLiteral("0")) {
    MostraMensagemEtiqueta(TextoMotivoNaoInformado());
    rtl::Abort();
  }
  const rtl::Variant caixa = Q_Etiqueta->FieldByName(QStringLiteral("id_lote_entrada")).AsVariant();
  db::Query* lista = ListaDoDia();
  // The box must be in the screen's open list. With no list, a closed list or no match, nothing is
  // printed and the message in the else branch appears.
  if (lista && lista->Active() && lista->Locate(QStringLiteral("ID_LOTE_ENTRADA"), caixa)) {
    try {
      // The box chosen here, named by its id: not the list's current row.
      Tela()->Imprime_Etiquetas(caixa.toDouble(),
                                Q_Etiqueta->FieldByName(QStringLiteral("id_idioma")).AsFloat(), 1,
                                motivo.toDouble());
    } catch (const rtl::EAbort&) {
      // Caught ahead of the general handler so that an abort is not reported as a printing error.
      // Rethrowing also skips the clearing below, so the box and its details stay on the dialog.
      throw;
    } catch (const std::exception&) {
      MostraMensagemEtiqueta(TextoErroImpressao());
    }
  } else {
    MostraMensagemEtiqueta(TextoOutroQuarteio(), true);
  }
  // Reached after a print, a print error or a box outside the list. The fields are reset for the
  // next number; the reason is kept, so several boxes can be printed with it.
  Edit1->clear();
  if (Edit1->isEnabled()) Edit1->setFocus();
  LimpaDetalhes();
  SpeedButton2->setEnabled(false);
}

void TF_PesagemDetalheEtiqueta::SpeedButton1Click(QObject* Sender) {
  // Set before the base handler runs, because closing can take the focus from Edit1, and Edit1Exit
  // must not look up a number the user has given up.
  cancelou = true;
  TF_DialogoLeitor::SpeedButton1Click(Sender);
}
