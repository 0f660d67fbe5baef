// The label screen: the product entry: product code, barcodes, internal
// labels, the order label and the slaughter-lot panel rule.
#include <QGuiApplication>

#include "db/database.h"
#include "devices/serialport.h"
#include "frame/c_pesquisaglobal5.h"
#include "frame/u_consulta.h"
#include "frame/u_impressao_etiquetas_mensagem.h"
#include "frame/u_kovar.h"
#include "frame/u_mensagem_padrao.h"
#include "labelling/u_controleparadaproducao.h"
#include "labelling/u_impressaoetiquetas.h"
#include "labelling/u_impressaoetiquetas_consultas.h"
#include "labelling/u_impressaoetiquetas_entrada.h"
#include "labelling/u_impressaoetiquetaslogin.h"
#include "rtl/exceptions.h"
#include "rtl/format.h"
#include "ui/form.h"
#include "ui/guard.h"
#include "ui/messages.h"

namespace {

// Turns what the operator types, scans or picks into the current product of the label screen. The
// keyboard handlers, the search button and the order label all end in Edit2Exit, which finds the
// production order, checks the product, opens Q_DetalhesProduto on it and sets pieces, lot, weight
// window, tare and date from that row. Edit2Enter must have run first, because the exit compares
// the code with the one stored there to decide whether the product has to be loaded again. Nearly
// all later steps read Q_DetalhesProduto through Detalhe, so their values change as soon as that
// query is reopened.
const QString kOpInexistente = QStringLiteral(
    "Não existe OP ativa ou usuário não tem permissão no turno "
    "da linha de produção ! Por Favor verifique!");
const QString kCancelaEtiquetas =
    QStringLiteral("Essa operação cancela todas as etiqueta lidas, deseja continuar?");
const QString kSemEan = QStringLiteral("É necessário configurar o código EAN no Cadastro de Produto!");
const QString kBloqueado = QStringLiteral("O Produto informado está bloqueado. Verifique!");
const QString kSemPortaSerial = QStringLiteral(
    "Este terminal está configurado para não usar porta serial. "
    "É necessário informar um produto que permita peso "
    "padrão!!!");
const QString kInexistenteNaOrdem =
    QStringLiteral("Produto Inexistente nesta Ordem de Produção! Deseja substituí-la?");
const QString kNaoEncontradoOpcao = QStringLiteral("Produto não Encontrado para esta Opção! ");
const QString kSemEmbalagem = QStringLiteral("Este produto não possui embalagem! Favor rever o cadastro!");
const QString kForaDaLinhaTendal =
    QStringLiteral("Este Produto não pertence à Linha de Produto Carne com Osso!");
const QString kOrdemDaEtiqueta = QStringLiteral("Ordem de Produção não Localizada para a Etiqueta Lida!");
const QString kPreEtiqueta = QStringLiteral("Produto informado pelo processo de Pré-Etiqueta");

}  // namespace

// Gives the three queries their SQL and ties the events of the entry to their handlers, so it has
// to run before any of them is opened. The exit handlers return a bool; Edit2Exit gives false only
// after a Foca call has placed the focus on purpose.
void TF_ImpressaoEtiquetas::PreparaProduto() {
  Q_DetalhesProduto->setSQL(labelling::SqlDetalhesProduto());
  Q_BuscaOP->setSQL(labelling::SqlBuscaOP());
  Q_CodigoBarra->setSQL(labelling::SqlCodigoBarra());
  ui::setOnEnter(Edit2, [this] { Edit2Enter(); });
  ui::setOnExit(Edit2, [this] { return Edit2Exit(); });
  ui::setOnKeyDown(Edit2, [this](int& key, Qt::KeyboardModifiers shift) { Edit2KeyDown(key, shift); });
  ui::setOnKeyPress(Edit2, [this](QChar& key) { Edit2KeyPress(key); });
  ui::on(Edit2, &QLineEdit::textChanged, this, [this] { Edit2Change(); });
  ui::on(SpeedButton1, &QPushButton::clicked, this, [this] { SpeedButton1Click(SpeedButton1); });
  ui::setOnExit(edtEtiqueta, [this] { return edtEtiquetaExit(); });
}

// ---- helpers of the entry

namespace {

// The login's session fields, read where the login has them.
template <class L>
db::Query* LinhaDe(const L* l) {
  // The requires test works because L is a template parameter: a login type without the member
  // picks the else branch instead of failing to compile. A null login and a missing member give
  // the same nullptr.
  if constexpr (requires { l->Q_Linha; })
    return l ? l->Q_Linha : nullptr;
  else
    return nullptr;
}
template <class L>
db::Query* ProcessoDe(const L* l) {
  if constexpr (requires { l->Q_Processo; })
    return l ? l->Q_Processo : nullptr;
  else
    return nullptr;
}
// Without a login the origin is an empty string, which matches none of the station letters
// compared in this file and so takes the branch for stations other than "T".
template <class L>
QString OrigemDe(const L* l) {
  if constexpr (requires { l->v_origem; })
    return l ? l->v_origem : QString();
  else
    return QString();
}
template <class L>
QString ArquivoBalancaDe(const L* l) {
  if constexpr (requires { l->arquivo_balanca; })
    return l ? l->arquivo_balanca : QString();
  else
    return QString();
}

}  // namespace

// The query may be null here, since LinhaDe and ProcessoDe return nullptr when there is no login;
// it is handed on to frame::Campo as it is.
rtl::Variant TF_ImpressaoEtiquetas::CampoDe(const db::Query* q, const QString& coluna) {
  return frame::Campo(q, coluna);
}

// Reads a field as a number and gives 0 for an empty value or a text that is no number, so callers
// cannot tell these from a stored 0. Text is parsed with a decimal point whatever the system's
// locale: "12.5" gives 12.5, while "12,5" gives 0.
double TF_ImpressaoEtiquetas::NumeroDe(const rtl::Variant& v) {
  if (v.isEmpty()) return 0;
  if (v.isNumeric()) return v.toDouble();
  bool ok = false;
  const double d = v.toString().trimmed().toDouble(&ok);
  return ok ? d : 0;
}

rtl::Variant TF_ImpressaoEtiquetas::LinhaLogin(const QString& coluna) const {
  return CampoDe(LinhaDe(Login()), coluna);
}

rtl::Variant TF_ImpressaoEtiquetas::ProcessoLogin() const {
  return CampoDe(ProcessoDe(Login()), QStringLiteral("ID_PROCESSO"));
}

QString TF_ImpressaoEtiquetas::OrigemLogin() const { return OrigemDe(Login()); }

bool TF_ImpressaoEtiquetas::TemArquivoBalanca() const { return !ArquivoBalancaDe(Login()).isEmpty(); }

// Reads the row Q_DetalhesProduto stands on at the moment of the call; a value needed after
// AbreDetalhesProduto or a Close has to be fetched before it.
rtl::Variant TF_ImpressaoEtiquetas::Detalhe(const QString& coluna) const {
  return CampoDe(Q_DetalhesProduto, coluna);
}

// Shows the one message dialog of the screen, created at first use and kept. Since it is reused,
// every property a caller can vary is set again on each call; one left out would carry over from
// the previous message. With pergunta the two answer buttons replace the single one, and the
// answer is read from the dialog once ShowModal has returned.
int TF_ImpressaoEtiquetas::MensagemTelaVariante(const QString& texto, int tamanhoFonte, const QString& rotulo,
                                                bool pergunta, const QColor& cor) {
  if (!F_Mensagem) F_Mensagem = TF_ImpressaoEtiquetasMensagem::Cria(this);
  ui::setFontSize(F_Mensagem->Panel1, tamanhoFonte);
  F_Mensagem->Panel1->setCaption(texto);
  // A default-constructed QColor is invalid, so a caller that gives no colour gets dark red.
  F_Mensagem->Panel1->setCaptionColor(cor.isValid() ? cor : ui::colorOf(ui::clDarkRed));
  F_Mensagem->Label1->setText(rotulo);
  F_Mensagem->SpeedButton1->setVisible(!pergunta);
  F_Mensagem->SpeedButton2->setVisible(pergunta);
  F_Mensagem->SpeedButton3->setVisible(pergunta);
  F_Mensagem->ShowModal();
  return F_Mensagem->resultado;
}

void TF_ImpressaoEtiquetas::PecasEditaveis(bool editavel) {
  TolvekSpinEdit1->setEnabled(editavel);
  ui::setBackground(TolvekSpinEdit1, editavel ? QColor(Qt::white) : palette().color(QPalette::Button));
  ui::setTextColor(TolvekSpinEdit1, editavel ? QColor(Qt::black) : palette().color(QPalette::Dark));
}

// Common end of a refused product: scale off, message, lot and description labels cleared, focus
// back in the entry. The previous code is emptied last because focusing Edit2 can run Edit2Enter,
// which would store the refused text again; left empty, it makes the next exit check the code anew
// even if the operator did not change it.
void TF_ImpressaoEtiquetas::RecusaProduto(const QString& texto, int tamanho) {
  Desliga();
  MensagemTela(texto, tamanho);
  Label17->clear();
  Label22->clear();
  Label16->clear();
  Foca(Edit2);
  codigo_produto_old.clear();
}

// ---- entry

void TF_ImpressaoEtiquetas::Edit2Enter() {
  codigoEAN13Lido.clear();
  v_utilizaQRCODE = false;
  codigo_produto_old = Edit2->text().trimmed();
  // An empty entry is stored as "0", the other value Edit2Exit treats as blank.
  if (codigo_produto_old.isEmpty()) codigo_produto_old = QStringLiteral("0");
  // A separate copy for the piece count: RecusaProduto empties codigo_produto_old but not this
  // one, so entering the same text again does not by itself reset the pieces in ProdutoEncontrado.
  codigo_produto_old_pecas = codigo_produto_old;
  // With a product already loaded, its order is searched again on entry, so that the order query
  // matches the product shown before anything is typed. Reprints and station "T" are left out.
  if (Q_DetalhesProduto->Active() && !Q_DetalhesProduto->IsEmpty() && Operacao != QLatin1String("RE") &&
      OrigemLogin() != QLatin1String("T"))
    LocalizaOrdemProducao(Detalhe(QStringLiteral("CODIGO_PRODUTO")).toString());
}

// Runs on every change of the text, including each setText made by the code itself, so whoever
// sets the product must arm the weighing afterwards, not before. Weighing is disarmed, the fixed
// date unticked and the scale's buffers emptied, so that a weight received for the former product
// is not taken for the new one.
void TF_ImpressaoEtiquetas::Edit2Change() {
  pesagemAtiva = false;
  cbDataFixa->setChecked(false);
  if (parametroPeriferico.trocarProdBalancaZerada == 1) {
    BitBtn3->setEnabled(false);
    LedConfirma->setActive(false);
    Nova_Pesagem = false;
  }
  if (ComPortBalanca && ComPortBalanca->connected()) ComPortBalanca->clearBuffers();
  // When products are identified by GTIN, a change starts the reader's timer; Enter and the
  // product search switch it off again.
  if (IdentificaProdutoPorGTIN()) TimerLeitorUSB->setEnabled(true);
}

// In GTIN mode Enter is dealt with here, because Edit2KeyPress drops every character that is not a
// digit, the carriage return included. The look-up takes the digits gathered there, not the text
// of the edit.
void TF_ImpressaoEtiquetas::Edit2KeyDown(int& Key, Qt::KeyboardModifiers) {
  if (!IdentificaProdutoPorGTIN()) return;
  if (Key == Qt::Key_Return || Key == Qt::Key_Enter) {
    LocalizaProdutoGTIN(codigoEAN13Lido);
    TimerLeitorUSB->setEnabled(false);
  }
}

void TF_ImpressaoEtiquetas::Edit2KeyPress(QChar& Key) {
  if (IdentificaProdutoPorGTIN()) {
    if (!Key.isDigit()) {
      Key = QChar();
      return;
    }
    codigoEAN13Lido += Key;
  }
  if (Key != u'\r') {
    // Each key other than Enter is offered to the internal-label buffer. Whether an internal label
    // was read is decided at Enter by the buffer's length alone.
    labelling::CapturaTeclaEtiquetaInterna(Key, codigoProtudoEtiquetaInterna, v_lerQRCODE, v_utilizaQRCODE);
    return;
  }
  // Enter is handled here; the edit does not get it.
  Key = QChar();
  if (codigoProtudoEtiquetaInterna.size() == labelling::kTamanhoEtiquetaInterna) {
    const double produto = labelling::ProdutoDaEtiquetaInterna(codigoProtudoEtiquetaInterna);
    // Once internal labels have been read, the first one fixes the product: a label of another
    // product is refused and the entry goes back to the product of the first.
    if (!etiquetaInterna.empty() && produto != etiquetaInterna.front().CODIGO_PRODUTO) {
      MostrarMensagemPadrao(QStringLiteral("Etiqueta pertence ao produto (") + rtl::FloatToStr(produto) +
                                QStringLiteral("), diferente do produto da produção!"),
                            20, false);
      Edit2->setText(rtl::FloatToStr(etiquetaInterna.front().CODIGO_PRODUTO));
      codigoProtudoEtiquetaInterna.clear();
      return;
    }
    Edit2->setText(rtl::FloatToStr(produto));
    // Called while the buffer is still full, because Edit2Exit recognises an internal label by its
    // length. The buffer is emptied afterwards here too, since the exit's early returns do not
    // reach its own clear.
    Edit2Exit();
    codigoProtudoEtiquetaInterna.clear();
    return;
  }
  // Moving the focus to the pieces makes Edit2 run its exit handler. When the pieces cannot take
  // the focus, as when they are disabled, the exit is called directly so that Enter still loads
  // the product.
  if (!Foca(TolvekSpinEdit1)) Edit2Exit();
}

// Loads the product in the entry. A blank code resets the fields; otherwise the order is searched,
// and only a new product, order item, GTIN or internal label goes through the full checks and
// reopens the details. Tare, standard weight, destination rules and print date are refreshed
// either way. The early returns, for a declined cancellation, a missing order or a refused
// product, skip the tail as well.
bool TF_ImpressaoEtiquetas::Edit2Exit() {
  codigo_produto_new = Edit2->text().trimmed();
  // Taken before a portioned barcode is decoded, so the piece count is compared by the text
  // entered: another barcode of the same product sets the pieces again.
  codigo_produto_new_pecas = codigo_produto_new;
  const bool vazio = codigo_produto_new.isEmpty() || codigo_produto_new == QLatin1String("0");
  const bool etiquetaCompleta = codigoProtudoEtiquetaInterna.size() == labelling::kTamanhoEtiquetaInterna;
  bool porcionadoLido = false;
  bool manter = true;

  if (vazio) {
    Label5->clear();
    TolvekSpinEdit1->setValue(0);
    B_SaldoProducao->setEnabled(false);
    CheckBox5->setEnabled(false);
  } else {
    // Labels already read belong to the previous product. Declining puts the old code back and
    // leaves everything else as it was; accepting drops the labels in memory and closes their
    // query. A complete internal label skips the question.
    if (codigo_produto_new != codigo_produto_old && !etiquetaCompleta && qEtq->Active() && !qEtq->IsEmpty()) {
      if (ui::MessageDlg(kCancelaEtiquetas, ui::MsgType::Confirmation, ui::mbYesNo) != ui::mrYes) {
        codigo_produto_new = codigo_produto_old;
        Edit2->setText(codigo_produto_old);
        return true;
      }
      TolvekSpinEdit1->setValue(0);
      etiquetaInterna.clear();
      qEtq->Close();
    }

    // A portioned barcode names its product inside: the order search and
    // every look-up after it take the decoded code, not the barcode text.
    const bool porcionado = labelling::EhCodigoPorcionado(codigo_produto_new);
    // An incomplete portioned barcode is refused before decoding, so no product code is taken from
    // a partial reading.
    if (porcionado && !labelling::PorcionadoCompleto(codigo_produto_new)) {
      RecusaProduto(labelling::kPorcionadoInvalido, 15);
      cmbPrioridadeOP->setKeyValue(rtl::Variant(0));
      return false;
    }
    TEtiquetaPorcionado lido;
    if (porcionado) {
      lido = labelling::DecodificaPorcionado(codigo_produto_new);
      // From here on codigo_produto_new is the decoded product, while Edit2 still shows the whole
      // barcode.
      codigo_produto_new = QString::number(lido.codigoProduto);
    }
    // Whether the product changed, before the order search takes it as the
    // last one.
    const bool produtoMudou = codigo_produto_new != codigo_produto_old;

    LocalizaOrdemProducao(codigo_produto_new);
    const rtl::Variant ordem = CampoDe(Q_OrdemProducao, QStringLiteral("ID_TABELA_PCP"));
    id_tabela_pcp_new = ordem.isEmpty() ? QString() : ordem.toString();
    if (F_ControleParada) F_ControleParada->setIdTabelaPCP(NumeroDe(ordem));
    // Without an order there is nothing to open the details with. The message is left out when
    // AbortaProcesso is set, and the focus may leave the field.
    if (ordem.isEmpty() || ordem.toDouble() == 0) {
      if (!AbortaProcesso) ui::MessageDlg(kOpInexistente, ui::MsgType::Error, ui::mbOK);
      return true;
    }

    if (pnlProcesso->isVisible()) AtualizaGradeProdutos();
    // If no GTIN was read during this entry, the last one stands, so that the comparison below
    // does not see a change.
    if (codigoEAN13Lido.isEmpty()) codigoEAN13Lido = codigoEAN13LidoOld;

    // Leaving the field with the same product, order item and GTIN, and without an internal label,
    // skips this block, so lot and pieces stay as the operator left them. An internal label always
    // counts as new, even for the same product.
    const bool novo = produtoMudou || id_item_tabela_pcp_new != id_item_tabela_pcp_old ||
                      codigoEAN13Lido != codigoEAN13LidoOld || etiquetaCompleta;
    if (novo && Edit2->isEnabled()) {
      // The order matters: the first call shows or hides the container panel and sets the tare per
      // rod, the search for the last container needs that panel, and the sum uses the results of
      // both.
      ConfiguraRecipienteIndustrial(codigo_produto_new);
      codigoProtudoEtiquetaInternaOLD = codigoProtudoEtiquetaInterna;
      BuscaUltimoRecipiente();
      CalculaTaraRecipiente();
      qtdePecaLoteOld = 0;
      if (CheckBox2->isChecked() && parametrizado && TemArquivoBalanca()) {
        b_Liga->setEnabled(true);
        b_Liga->setChecked(true);
      }
      B_SaldoProducao->setEnabled(OrigemLogin() != QLatin1String("T"));

      // Written for plain codes too; otherwise a typed product would inherit the pieces of the
      // last portioned barcode in ProdutoEncontrado.
      leituraEtiquetaPorcionado = porcionado;
      if (porcionado) {
        etiquetaPorcionado = lido;
        porcionadoLido = true;
      }

      const labelling::ProdutoEan ean =
          labelling::LeProdutoEan(Q_DetalhesProduto->database(), codigo_produto_new);
      if (!ean.existe) {
        RecusaProduto(kSemEan, 15);
        cmbPrioridadeOP->setKeyValue(rtl::Variant(0));
        return false;
      }
      vUtilizaPrePesagem = ean.utilizaPrePesagem;
      if (labelling::ProdutoBloqueado(Q_DetalhesProduto->database(), codigo_produto_new)) {
        RecusaProduto(kBloqueado, 15);
        return false;
      }

      // The order query is placed on the product again right before its two ids are read for the
      // details.
      LocalizaOrdemProducao(codigo_produto_new);
      AbreDetalhesProduto(CampoDe(Q_OrdemProducao, QStringLiteral("ID_TABELA_PCP")),
                          CampoDe(Q_OrdemProducao, QStringLiteral("ID_ITEM_TABELA_PCP")), codigo_produto_new);
      // Has to come after the details are open, whose fields it reads, and before
      // ProdutoEncontrado, which passes the panel's visibility to the piece rule.
      AjustaPainelLoteAbate();
      LimpaLotesAbate(NumeroDe(Detalhe(QStringLiteral("ID_TABELA_PCP"))));
      ConfiguraPesoPadrao(true);
      idioma_padrao = NumeroDe(Detalhe(QStringLiteral("ID_IDIOMA")));

      // A terminal without a serial port has no weight to read from it, so only a product that
      // permits the standard weight is accepted.
      if (parametroPeriferico.TerminalSemPortaSerial == 1 &&
          NumeroDe(Detalhe(QStringLiteral("PERMITE_PESO_PADRAO"))) == 0) {
        RecusaProduto(kSemPortaSerial, 10);
        manter = false;
      }

      // No detail row means the product is not in the order found. A reprint only reports it and
      // returns to the entry; otherwise the operator may have the order replaced.
      if (Q_DetalhesProduto->Active() && !Q_DetalhesProduto->IsEmpty()) {
        if (!ProdutoEncontrado()) manter = false;
      } else {
        if (TemArquivoBalanca() && parametrizado) Desliga();
        Label5->clear();
        TolvekSpinEdit1->setValue(0);
        B_SaldoProducao->setEnabled(false);
        CheckBox5->setEnabled(false);
        if (Operacao != QLatin1String("RE")) {
          const int resposta = MensagemTelaVariante(kInexistenteNaOrdem, 13, QString(), true);
          // Closed whatever the answer, so that the next order search does not go on from the rows
          // of the refused order.
          Q_Prioridade_OP->Close();
          Q_OrdemProducaoDefault->Close();
          if (resposta == ui::mrYes) {
            LocalizaProximaOrdem();
          } else {
            Foca(Edit2);
            manter = false;
          }
        } else {
          MensagemTela(kNaoEncontradoOpcao, 13);
          Foca(Edit2);
          manter = false;
        }
      }
      BuscaLote();
    }

    Atualiza_Tara();
    AtualizaPesoPadrao();
    utilizaControlePC = false;
    DataProducaoDataAbate = false;
    // The destination's rules are read only for an order of operation "P"; for the others both
    // flags stay off as set above.
    if (Detalhe(QStringLiteral("OPERACAO")).toString() == QLatin1String("P")) {
      try {
        const labelling::RegraDestino r = labelling::LeRegraDestino(
            Q_DetalhesProduto->database(), Detalhe(QStringLiteral("ID_ORDEM_VENDA")));
        // The login's production line can switch the piece control off even where the destination
        // asks for it.
        utilizaControlePC = r.utilizaControlePeca &&
                            NumeroDe(LinhaLogin(QStringLiteral("DESATIVAR_CONTROLE_PC_PRODUZ"))) == 0;
        DataProducaoDataAbate = r.dataProducaoDataAbate;
      } catch (const std::exception&) {
        // Without the destination's rules both stay off.
        utilizaControlePC = false;
        DataProducaoDataAbate = false;
      }
    }
    ConfiguraDataImpressao();

    // True only when the barcode was taken in during this very call. Leaving the field again with
    // nothing changed therefore does not confirm the same portion twice.
    if (porcionadoLido) {
      ndtPesoPadraoExit();
      if (CheckBox2->isChecked()) BitBtn31Click(BitBtn3);
      if (!TemArquivoBalanca()) pesagemAtiva = true;
    }
  }

  // Tail, also for the empty entry.
  const bool emBranco = Edit2->text().trimmed().isEmpty();
  // The slaughter lot comes next when the product needs it. Returning false after the focus has
  // moved keeps it on the lot number.
  if (!emBranco && NumeroDe(Detalhe(QStringLiteral("LOTE_ABATE_ETIQUETA"))) == 1 &&
      pnlLoteAbate->isVisible()) {
    if (!Q_LoteAbate->Active()) Q_LoteAbate->Open();
    if (Foca(dbeNumeroLote)) manter = false;
  }
  // Edit2Change may have switched the confirm button and its light off; with this scale protocol
  // both are put on again for a non-blank entry, and the weight labels show that a weighing is
  // awaited.
  if (parametroPeriferico.protocoloBalancaPrix == 1 && !CheckBox5->isChecked() && !emBranco) {
    BitBtn3->setEnabled(true);
    LedConfirma->setActive(true);
    lblPesoBruto->setText(QStringLiteral("Aguardando pesagem..."));
    lblPesoLiq->setText(QStringLiteral("0.000"));
  }
  codigoProtudoEtiquetaInterna.clear();
  ReabreGRF();
  // An order is open but the priority box names none: it takes the order's id, and tare and
  // standard weight are worked out again with it.
  if (Q_OrdemProducao->Active() && !Q_OrdemProducao->IsEmpty() && cmbPrioridadeOP->KeyValue().isEmpty()) {
    cmbPrioridadeOP->setKeyValue(CampoDe(Q_OrdemProducao, QStringLiteral("ID_TABELA_PCP")));
    Atualiza_Tara();
    AtualizaPesoPadrao();
  }
  HabilitaPreEtiqueta();
  return manter;
}

// Fills the screen from the detail row just opened. False is returned only when station "T" gets a
// product of another origin; the internal labels are read in either case. A lot without a
// description aborts, and the exception also ends Edit2Exit before its tail.
bool TF_ImpressaoEtiquetas::ProdutoEncontrado() {
  const QString origem = OrigemLogin();
  if (origem == QLatin1String("D") || origem == QLatin1String("E") || origem == QLatin1String("M") ||
      origem == QLatin1String("I")) {
    if (Detalhe(QStringLiteral("ID_EMBALAGEM")).isEmpty()) {
      if (TemArquivoBalanca() && parametrizado) Desliga();
      MensagemTela(kSemEmbalagem, 13);
      Label17->clear();
      Label22->clear();
      Label16->clear();
      Foca(Edit2);
    }
  }
  // The inputs of the piece rule are gathered once for both branches below; the "T" branch adds
  // only its own flag.
  labelling::RegraPecas regra;
  regra.reimpressao = Operacao == QLatin1String("RE");
  regra.informarQtdePecas = NumeroDe(LinhaLogin(QStringLiteral("INFORMAR_QTDE_PECAS")));
  regra.exigeEtiquetaInterna = NumeroDe(Detalhe(QStringLiteral("EXIGE_ETIQUETA_INTERNA")));
  regra.porcionado = leituraEtiquetaPorcionado;
  regra.pecasPorcionado = etiquetaPorcionado.quantidadePeca;
  regra.loteAbateEtiqueta = NumeroDe(Detalhe(QStringLiteral("LOTE_ABATE_ETIQUETA")));
  regra.painelLoteAbate = pnlLoteAbate->isVisible();
  regra.quantidadeEmbalagem = NumeroDe(Detalhe(QStringLiteral("QUANTIDADE_EMBALAGEM")));
  regra.qtdMinimaPecas = NumeroDe(Detalhe(QStringLiteral("QTD_MINIMA_PECAS")));
  regra.qtdMaximaPecas = NumeroDe(Detalhe(QStringLiteral("QTD_MAXIMA_PECAS")));
  const QString descricao = Detalhe(QStringLiteral("DESCRICAO")).toString();
  const double pesoBruto = NumeroDe(Detalhe(QStringLiteral("PESO_BRUTO")));

  if (origem != QLatin1String("T")) {
    Label5->setText(descricao);
    ui::setFontSize(Label5, labelling::TamanhoFonteDescricao(descricao));
    // The count is set only when the text entered has changed, so a number the operator typed
    // survives a reload of the same product. The cast cuts decimals off: 2.9 would become 2.
    if (codigo_produto_new_pecas != codigo_produto_old_pecas) {
      const labelling::PecasProduto p = labelling::PecasDoProduto(regra);
      TolvekSpinEdit1->setValue(static_cast<int>(p.pecas));
      PecasEditaveis(p.editavel);
    }
    const rtl::Variant lote = Detalhe(QStringLiteral("ID_PARAMETRO_LOTE"));
    // The product's lot replaces the current one except on a reprint, which keeps its own, and
    // while boxes are made in a lot the user chose.
    if (Operacao != QLatin1String("RE") && !lote.isEmpty() && !gerandoCaixaEmLoteEspecificadoPeloUsuario) {
      parametro_lote = lote.toDouble();
      operacao_lote = Detalhe(QStringLiteral("OPERACAO_LOTE")).toString();
      const QString numero = Detalhe(QStringLiteral("NUMERO_LOTE")).toString();
      Label22->setText(numero);
      // The description is searched by lot number within the login's company, since the detail row
      // brings only the number.
      const rtl::Variant descricaoLote =
          BuscaCampo(QStringLiteral("KOVAR_PCP.PARAMETRO_LOTE"), QStringLiteral("DESCRICAO"),
                     QStringLiteral("NUMERO_LOTE"),
                     QStringLiteral("codigo_empresa = ") +
                         rtl::FloatToStr(NumeroDe(LinhaLogin(QStringLiteral("CODIGO_EMPRESA")))),
                     rtl::Variant(NumeroDe(Detalhe(QStringLiteral("NUMERO_LOTE")))));
      if (descricaoLote.isEmpty()) {
        MostrarMensagemPadrao(QStringLiteral("Parametro Lote Inválido!\rVerifique se a Descrição "
                                             "esta informada no Lote: ") +
                                  numero,
                              18, true);
        rtl::Abort();
      }
      Label16->setText(descricaoLote.toString());
    }
    // The weighing limits come from the gross weight together with the product's own minimum and
    // maximum. The "T" branch passes 0 for both limits and true as the first argument.
    const labelling::JanelaPeso janela = labelling::JanelaPesoProduto(
        false, pesoBruto, NumeroDe(Detalhe(QStringLiteral("LIMITE_MINIMO_PESO"))),
        NumeroDe(Detalhe(QStringLiteral("LIMITE_MAXIMO_PESO"))));
    peso_minimo = janela.minimo;
    peso_maximo = janela.maximo;
    AtualizaDataProducao();
  } else {
    if (Detalhe(QStringLiteral("ORIGEM")).toString() != QLatin1String("T")) {
      MensagemTela(kForaDaLinhaTendal, 11);
      Foca(Edit2);
      vProdutoExigeLeituraEtiqueta = LeEtiquetasInternas(true);
      return false;
    }
    Label5->setText(descricao);
    regra.tendal = true;
    const labelling::PecasProduto p = labelling::PecasDoProduto(regra);
    TolvekSpinEdit1->setValue(static_cast<int>(p.pecas));
    // Here the field is only ever locked; an editable answer leaves it as AjustaPainelLoteAbate
    // set it shortly before.
    if (!p.editavel) PecasEditaveis(false);
    const labelling::JanelaPeso janela = labelling::JanelaPesoProduto(true, pesoBruto, 0, 0);
    peso_minimo = janela.minimo;
    peso_maximo = janela.maximo;
  }
  vProdutoExigeLeituraEtiqueta = LeEtiquetasInternas(true);
  return true;
}

// The query is closed before its parameters are bound, so the new values apply to the next
// opening. An empty order is bound as 0, while an empty item is passed on as it is.
void TF_ImpressaoEtiquetas::AbreDetalhesProduto(const rtl::Variant& ordem, const rtl::Variant& item,
                                                const QString& codigoProduto) {
  Q_DetalhesProduto->Close();
  labelling::LigaDetalhesProduto(*Q_DetalhesProduto, ordem.isEmpty() ? 0.0 : ordem.toDouble(), item,
                                 codigoProduto, Origem);
  Q_DetalhesProduto->OpenKept();
}

void TF_ImpressaoEtiquetas::SpeedButton1Click(QObject*) {
  if (vPreEtiquetasID > 0) {
    MostrarMensagemPadrao(kPreEtiqueta, 15, false);
    return;
  }
  // Focusing the entry before the search window opens lets Edit2Enter store the previous code,
  // which the exit below compares with the chosen one.
  Foca(Edit2);
  // The process narrows the search only while its panel is visible; -1 is passed otherwise.
  const double processo = pnlProcesso->isVisible() ? NumeroDe(ProcessoLogin()) : -1;
  const QString sql =
      labelling::SqlPesquisaProduto(NumeroDe(LinhaLogin(QStringLiteral("CODIGO_EMPRESA"))),
                                    NumeroDe(LinhaLogin(QStringLiteral("ID_LINHA_PRODUCAO"))), processo);
  const rtl::Variant codigo = F_PesquisaGlobal5->Open(sql, 1, 2, 3, pgWordSearch, QString());
  if (codigo.isEmpty()) return;
  Edit2->setText(codigo.toString());
  // Setting the text has started the GTIN timer through Edit2Change; the chosen value is a product
  // code, so the timer is stopped before the exit runs.
  TimerLeitorUSB->setEnabled(false);
  Edit2Exit();
}

// Reads an order label, loads its product and then places the order query on its order. It returns
// true on every path, so the focus is never held here; a label whose order is not found is cleared
// after the message.
bool TF_ImpressaoEtiquetas::edtEtiquetaExit() {
  const QString texto = edtEtiqueta->text();
  if (texto.trimmed().isEmpty()) return true;
  const labelling::EtiquetaOrdem etiqueta = labelling::DecodificaEtiquetaOrdem(texto);
  Q_BuscaOP->Close();
  labelling::LigaBuscaOP(*Q_BuscaOP, etiqueta.idTabelaPcp, ProcessoLogin(), etiqueta.tipo,
                         etiqueta.codigoProduto);
  Q_BuscaOP->Open();
  const auto naoLocalizada = [this] {
    MostrarMensagemPadrao(kOrdemDaEtiqueta, 15, false);
    Habilita_Desabilita_Botoes(false);
    edtEtiqueta->clear();
  };
  if (Q_BuscaOP->IsEmpty()) {
    naoLocalizada();
    return true;
  }
  double ordem = etiqueta.idTabelaPcp;
  // With the product entry disabled the product cannot be changed, so only the order number from
  // the label itself is searched in the open order query.
  if (Edit2->isEnabled()) {
    ordem = Q_BuscaOP->FieldByName(QStringLiteral("ID_TABELA_PCP")).AsFloat();
    QString produto = Q_BuscaOP->FieldByName(QStringLiteral("CODIGO_PRODUTO")).AsString();
    if (etiqueta.op && Q_BuscaOP->FieldByName(QStringLiteral("POSSUI_PROCESSO_AGRUPADO")).AsFloat() > 0)
      produto = labelling::ProdutoQueConsome(Q_BuscaOP->database(), produto);
    // The exit is run only for a different product. It reopens the order query, which is why the
    // search for the label's order comes after it.
    if (produto != Edit2->text()) {
      Edit2->setText(produto);
      Edit2Exit();
    }
  }
  if (!Q_OrdemProducao->Active() ||
      !Q_OrdemProducao->Locate(QStringLiteral("ID_TABELA_PCP"), rtl::Variant(ordem))) {
    naoLocalizada();
    return true;
  }
  edtEtiqueta->clear();
  return true;
}

// Shows the slaughter-lot panels when the product asks for the lot, fits the form's height to them
// and decides whether the pieces may be edited. When the login's line follows the destination
// order, ExigeLoteAbateTesteira has the last word.
void TF_ImpressaoEtiquetas::AjustaPainelLoteAbate() {
  bool precisa = Q_DetalhesProduto->Active() && !Q_DetalhesProduto->IsEmpty() &&
                 NumeroDe(Detalhe(QStringLiteral("LOTE_ABATE_ETIQUETA"))) == 1;
  if (precisa && NumeroDe(LinhaLogin(QStringLiteral("LOTE_ABATE_ETIQUETA_OP_DESTINO"))) == 1)
    precisa = ExigeLoteAbateTesteira(NumeroDe(Detalhe(QStringLiteral("ID_ORDEM_VENDA"))));
  if (precisa) {
    pnlLoteAbate->setVisible(true);
    pnlResumoLote->setVisible(true);
    // The form's height and top are its frame's: the title bar stays on
    // the screen.
    const QMargins moldura = ui::windowFrame(this);
    // 757 is the height with the frame, while resize takes it without: with 30 above and 8 below,
    // the inside becomes 757 - 30 - 8 = 719.
    resize(width(), 757 - moldura.top() - moldura.bottom());
    // Once the frame is known, geometry and frame differ by the title bar and the result is 0, the
    // top of the screen. If they do not differ yet, it is the title bar's height, 30 in the
    // example.
    move(x(), moldura.top() - (geometry().top() - frameGeometry().top()));
    PecasEditaveis(false);
    // The summary is reopened only if it has been given its SQL.
    if (!Q_ResumoLote->text().trimmed().isEmpty()) {
      Q_ResumoLote->Close();
      Q_ResumoLote->Open();
    }
    return;
  }
  pnlLoteAbate->setVisible(false);
  pnlResumoLote->setVisible(false);
  {
    const QMargins moldura = ui::windowFrame(this);
    // Hidden, the panel gives its height back: with the same frame and a panel of 100, the inside
    // is 619.
    resize(width(), 757 - moldura.top() - moldura.bottom() - pnlLoteAbate->height());
  }
  // The operator may type the pieces only if the line asks for them and the product does not
  // require internal labels.
  PecasEditaveis(NumeroDe(LinhaLogin(QStringLiteral("INFORMAR_QTDE_PECAS"))) == 1 &&
                 NumeroDe(Detalhe(QStringLiteral("EXIGE_ETIQUETA_INTERNA"))) != 1);
}
