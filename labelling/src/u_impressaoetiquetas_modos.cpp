// The label screen: the reprint, reprocess and production modes and the last label.
#include <memory>

#include "db/database.h"
#include "devices/clientsocket.h"
#include "devices/datapacket.h"
#include "devices/serialport.h"
#include "frame/u_consulta.h"
#include "frame/u_impressao_etiquetas_mensagem.h"
#include "frame/u_kovar.h"
#include "frame/u_verificasenha.h"
#include "labelling/u_impressaoetiquetas.h"
#include "labelling/u_impressaoetiquetasdetalhe.h"
#include "labelling/u_impressaoetiquetaslogin.h"
#include "peripherals/rotinas.h"
#include "peripherals/u_etiqueta.h"
#include "peripherals/u_geraetiquetatesteira.h"
#include "rtl/format.h"
#include "ui/application.h"
#include "ui/messages.h"

namespace {

// The terminal's last box of the order.
const QString kSqlUltimaEtiqueta = QStringLiteral(
    "SELECT L.ID_LOTE_ENTRADA, COALESCE(L.NUMERO_CAIXA, '0') ULTIMA_ETIQUETA, L.ID_IDIOMA\n"
    "  FROM KOVAR_PCP.LOTE_ENTRADA L\n"
    "  JOIN KOVAR_PCP.LINHA_PRODUCAO LP ON LP.ID_LINHA_PRODUCAO = L.ID_LINHA_PRODUCAO\n"
    "  JOIN KOVAR_PCP.TABELA_PCP T ON T.ID_TABELA_PCP = L.ID_TABELA_PCP\n"
    " WHERE LP.CODIGO_EMPRESA = :codigo_empresa\n"
    "   AND L.ID_TABELA_PCP = :id_tabela_pcp\n"
    "   AND L.NOME_TERMINAL = :nome_terminal\n"
    "   AND T.ORIGEM = :origem\n"
    "   AND COALESCE(L.ESTORNO, 0) = 0\n"
    "   AND COALESCE(L.CANCELADO, 0) = 0\n"
    " ORDER BY L.ID_LOTE_ENTRADA DESC\n"
    " LIMIT 1");

// The box row with its product, order item, layout, sector and automation.
const QString kSqlProdutoCaixa = QStringLiteral(
    "SELECT /*PRG# 4902*/ L.ID_LOTE_ENTRADA, L.NUMERO_CAIXA, L.ID_LOTE_ANTERIOR, L.ID_TABELA_PCP,\n"
    "       L.ID_ITEM_TABELA_PCP, L.ID_ITEM_PEDIDO_LOTE, L.ID_PALLET, L.SEGUNDA_VIA, L.ESTORNO,\n"
    "       L.REPROCESSAMENTO, COALESCE(I.ID_LAYOUT_EXP, M.ID_LAYOUT_EXP) ID_LAYOUT_EXP,\n"
    "       I.ID_LAYOUT_EXP_SECUNDARIO, L.ID_IDIOMA, COALESCE(T.ORIGEM, PL.ORIGEM) ORIGEM,\n"
    "       P.CODIGO_PRODUTO, P.SEQUENCIAL_PRODUTO, P.QUANTIDADE_MINIMA_PECAS QTDE_MIN_PECAS,\n"
    "       P.QUANTIDADE_MAXIMA_PECAS QTDE_MAX_PECAS, L.EXPEDIDO,\n"
    "       CASE WHEN I.ID_LAYOUT_EXP IS NOT NULL THEN LI.ATIVO ELSE LM.ATIVO END ATIVO,\n"
    "       CASE WHEN EXISTS (SELECT 1 FROM KOVAR_PCP.PRODUCAO_AUTOMATICA A\n"
    "                          WHERE A.ID_LOTE_ENTRADA = L.ID_LOTE_ENTRADA) THEN 1 ELSE 0 END "
    "POSSUI_PRE_ETIQUETA,\n"
    "       P.UTILIZA_PRE_PESAGEM\n"
    "  FROM KOVAR_PCP.LOTE_ENTRADA L\n"
    "  JOIN KOVAR_VEN.PRODUTO P ON P.SEQUENCIAL_PRODUTO = L.SEQUENCIAL_PRODUTO\n"
    "  LEFT JOIN KOVAR_MAT.MATERIAL M ON M.CODIGO_MATERIAL = P.CODIGO_MATERIAL\n"
    "  LEFT JOIN KOVAR_PCP.ITEM_TABELA_PCP I ON I.ID_ITEM_TABELA_PCP = L.ID_ITEM_TABELA_PCP\n"
    "  LEFT JOIN KOVAR_PCP.TABELA_PCP T ON T.ID_TABELA_PCP = L.ID_TABELA_PCP\n"
    "  LEFT JOIN KOVAR_PCP.PARAMETRO_LOTE PL ON PL.ID_PARAMETRO_LOTE = L.ID_PARAMETRO_LOTE\n"
    "  LEFT JOIN KOVAR_VEN.LAYOUT_EXP LI ON LI.ID_LAYOUT_EXP = I.ID_LAYOUT_EXP\n"
    "  LEFT JOIN KOVAR_VEN.LAYOUT_EXP LM ON LM.ID_LAYOUT_EXP = M.ID_LAYOUT_EXP\n"
    " WHERE L.NUMERO_CAIXA = :numero_caixa");

// Reads the rights of the database session's own user (USER). DireitoFuncionario takes a name
// instead, so it can also check somebody who has just logged in as supervisor.
const QString kSqlFuncionario = QStringLiteral(
    "SELECT PERMITE_REIMPRESSAO_ETIQUETAS, PERMITE_ALTERAR_LOTE_IMP_EQTA, SOLICITA_SENHA_ALTERA_LOTE\n"
    "  FROM KOVAR_RH.FUNCIONARIO\n"
    " WHERE USERNAME = USER");

// A flag counts as yes only when its number is exactly 1; a 0 or a 2 is a no.
bool Sim(const rtl::Variant& v) { return TF_ImpressaoEtiquetas::NumeroDe(v) == 1; }

// The employee's right of the column (1 = granted); nobody found grants nothing.
bool DireitoFuncionario(const char* coluna, const QString& usuario) {
  // A column name cannot be a bound parameter, so it is joined into the SQL text. Pass only
  // literals from the code, as the two callers below do; the user name is data and goes in as a
  // parameter.
  frame::Consulta c(BancoDaBiblioteca(),
                    QStringLiteral("/*PRG #6312*/ SELECT ") + QLatin1String(coluna) +
                        QStringLiteral(" FROM KOVAR_RH.FUNCIONARIO WHERE USERNAME = :USUARIO"));
  c[QStringLiteral("USUARIO")].setAsString(usuario);
  c.q.Open();
  return !c.q.Eof() && Sim(c.q.Fields(0).AsVariant());
}

}  // namespace

// Gives the queries their SQL and connects the buttons. It has to run before the mode handlers,
// because they open these queries without setting any SQL themselves.
void TF_ImpressaoEtiquetas::PreparaModos() {
  Q_UltimaEtiqueta->setSQL(kSqlUltimaEtiqueta);
  Q_Produto->setSQL(kSqlProdutoCaixa);
  Q_Funcionario->setSQL(kSqlFuncionario);
  ui::on(B_Producao, &QToolButton::clicked, this, [this] { B_ProducaoClick(B_Producao); });
  ui::on(B_Reprocessamento, &QToolButton::clicked, this,
         [this] { B_ReprocessamentoClick(B_Reprocessamento); });
  ui::on(B_UltimaEtiqueta, &QToolButton::clicked, this, [this] { B_UltimaEtiquetaClick(B_UltimaEtiqueta); });
  // The result of TolvekSpinEdit1Exit is dropped and true is returned in every case. A refused
  // piece count is therefore dealt with inside that method, by its message and by zeroing or
  // refocusing the field.
  ui::setOnExit(TolvekSpinEdit1, [this] {
    TolvekSpinEdit1Exit();
    return true;
  });
}

bool TF_ImpressaoEtiquetas::PermiteImpressaoSegundaVia(const QString& usuario) {
  return DireitoFuncionario("PERMITE_IMPRESSAO_2_VIA", usuario);
}

// The last-label reprint asks this with the name returned by LoginSupervisor, which may differ
// from the user who is running the screen.
bool TF_ImpressaoEtiquetas::PermiteReimpressaoEtiquetas(const QString& usuario) {
  return DireitoFuncionario("PERMITE_REIMPRESSAO_ETIQUETAS", usuario);
}

namespace {

// Origin letters for which the production mode reopens the entry fields. The match is exact and
// case-sensitive; an empty or other letter leaves the fields as they were.
bool LetraDeProducao(const QString& letra) {
  return letra == u"D" || letra == u"T" || letra == u"E" || letra == u"M" || letra == u"I";
}

}  // namespace

// Edit2 grey when the line names the product by its GTIN, white otherwise.
static void CorEdit2(TF_ImpressaoEtiquetas* t) {
  ui::setBackground(t->Edit2,
                    t->IdentificaProdutoPorGTIN() ? t->palette().color(QPalette::Button) : QColor(Qt::white));
}

// Starts the production mode: looks up the lot, reloads the scale and reader settings, then
// reopens the entry fields according to the line's origin letter. The button is disabled near the
// end, so another click returns at once until some other path enables it again.
void TF_ImpressaoEtiquetas::B_ProducaoClick(QObject*) {
  if (!B_Producao->isEnabled()) return;
  if (!CheckBox2->isChecked()) {
    b_Liga->setEnabled(true);
    b_Liga->setChecked(true);
  }
  Operacao = QStringLiteral("PR");
  producao = true;
  codigo_produto_new.clear();
  id_item_tabela_pcp_new.clear();
  BuscaLote();
  CriaListaBalancas();
  // Detached before the settings are reloaded, so that no scale packet is handled while the scale
  // is being set up again.
  ComDataPacketBalanca->setPort(nullptr);
  // parametroPeriferico decides the port, scale and reader branches below and the waiting message
  // at the end, so this load has to come before them.
  CarregarParametrizacaoPeriferico(
      EmpresaDasBalancas(), NomeTerminal(),
      static_cast<int>(NumeroDe(CampoDe(qryBalanca, QStringLiteral("ID_PARAMETRO_BALANCA_ITEM")))),
      parametroPeriferico);
  // The flag is a negative: 0 means the terminal does have a serial port. Only then are the scale
  // and the reader set up.
  if (parametroPeriferico.TerminalSemPortaSerial == 0) {
    if (parametroPeriferico.TipoRotinaBalanca == u"G") ConfiguraBalanca();
    SelecionaBalanca(parametroPeriferico);
    // B_UltimaEtiquetaClick closes the reader's port, so this is where the reader comes back when
    // production resumes. The connected() test avoids opening a port that is already open.
    if (parametroPeriferico.TipoLeitor == u"S" && !ComPortLeitor->connected())
      AbrirPortaLeitor(ComPortLeitor, DataPacketLeitor, parametroPeriferico);
  }
  Nova_Pesagem = true;
  pesagemAtiva = true;
  if (LetraDeProducao(OrigemDaLinha())) {
    Edit2->setEnabled(true);
    CorEdit2(this);
    SpeedButton1->setEnabled(true);
    // In production the piece count is editable only if the login line asks for it and the product
    // does not require a label reading. Reprint and reprocess test the second condition alone.
    PecasEditaveis(Sim(LinhaLogin(QStringLiteral("INFORMAR_QTDE_PECAS"))) && !vProdutoExigeLeituraEtiqueta);
    BitBtn3->setEnabled(true);
    B_SegundaVia->setEnabled(true);
    AplicaDireitosEstorno();
    B_UltimaEtiqueta->setEnabled(true);
  }
  // Coming from reprint or reprocess, the other modes' flags must go, or the screen would be in
  // two modes at once. For an origin letter outside the list above, this is also what gives back
  // B_SegundaVia after reprocess disabled it.
  if (reimpressao || reprocessa) {
    segunda_via = reimpressao = reprocessa = reclassifica = ultima_etiqueta = Estorno = false;
    B_SegundaVia->setEnabled(true);
    AplicaDireitosEstorno();
  }
  Foca(Edit2);
  B_Producao->setEnabled(false);
  edtEtiqueta->setEnabled(true);
  ui::setBackground(edtEtiqueta, palette().color(QPalette::Base));
  if (pnlProdutosProcessos->isVisible()) AtualizaGradeProdutos();
  // With CheckBox5 unchecked the weight is not taken from ndtPesoPadrao. If a product is already
  // typed under this protocol, the screen shows at once that it is waiting for the scale, with the
  // net weight back at zero.
  if (parametroPeriferico.protocoloBalancaPrix == 1 && !CheckBox5->isChecked() &&
      !Edit2->text().trimmed().isEmpty()) {
    BitBtn3->setEnabled(true);
    LedConfirma->setActive(true);
    lblPesoBruto->setText(QStringLiteral("Aguardando pesagem..."));
    lblPesoLiq->setText(QStringLiteral("0.000"));
  }
  HabilitaPreEtiqueta();
}

// Locks the product and piece fields. mantemConfirmacao only leaves BitBtn3 and its LED as they
// are; it does not switch them on.
void TF_ImpressaoEtiquetas::FechaEntrada(bool mantemConfirmacao) {
  for (QWidget* w : std::initializer_list<QWidget*>{Edit2, SpeedButton1, TolvekSpinEdit1}) {
    w->setEnabled(false);
    ui::setBackground(w, palette().color(QPalette::Button));
  }
  if (!mantemConfirmacao) {
    BitBtn3->setEnabled(false);
    LedConfirma->setActive(false);
  }
}

// A reprint keeps the confirmation for multiple labels and the deboning and
// sausage lines.
static bool MantemConfirmacao(bool multiplas, const QString& letra) {
  return multiplas || letra == u"D" || letra == u"E";
}

// Works as a toggle on reimpressao: a click during reprint closes the entry fields and sets
// Operacao back to PR, while a click outside it asks for confirmation before entering the mode.
void TF_ImpressaoEtiquetas::B_ReimpressaoClick(QObject*) {
  if (!CheckBox2->isChecked()) {
    b_Liga->setEnabled(true);
    b_Liga->setChecked(true);
  }
  if (reimpressao) {
    Operacao = QStringLiteral("PR");
    Habilita_Desabilita_Botoes(true);
    // Comes after Habilita_Desabilita_Botoes so that the locks set here have the last word on
    // these fields.
    FechaEntrada(MantemConfirmacao(multiplas_etiquetas, OrigemDaLinha()));
    B_SegundaVia->setEnabled(true);
    AplicaDireitosEstorno();
    B_UltimaEtiqueta->setEnabled(true);
    BuscaLote();
  } else {
    // Closed and reopened on each request, so a right granted or withdrawn in the meantime takes
    // effect without restarting the screen.
    Q_Funcionario->Close();
    Q_Funcionario->Open();
    // The message form is created once and then reused, so its texts and button visibility are set
    // again before each showing.
    if (!F_Mensagem) F_Mensagem = TF_ImpressaoEtiquetasMensagem::Cria(this);
    F_Mensagem->Label1->clear();
    F_Mensagem->Panel1->setCaption(QStringLiteral("Passando para o Modo Reimpressão! Deseja continuar?"));
    F_Mensagem->Panel1->setCaptionColor(ui::colorOf(ui::clDarkRed));
    F_Mensagem->SpeedButton1->setVisible(false);
    F_Mensagem->SpeedButton2->setVisible(
        Sim(CampoDe(Q_Funcionario, QStringLiteral("PERMITE_REIMPRESSAO_ETIQUETAS"))));
    F_Mensagem->SpeedButton3->setVisible(true);
    // Nothing about the mode changes until the dialog is confirmed; cancelling leaves the flags,
    // Operacao and the fields as they were.
    if (F_Mensagem->ShowModal() == ui::mrOk) {
      // Operacao is set before BuscaLote here, as in the production and reprocess handlers; keep
      // that order.
      Operacao = QStringLiteral("RE");
      producao = segunda_via = reprocessa = reclassifica = ultima_etiqueta = Estorno = false;
      reimpressao = true;
      BuscaLote();
      // Weighing is switched on only when TemArquivoBalanca is false. The reprocess and last-label
      // handlers close with the same step.
      if (!TemArquivoBalanca()) {
        pesagemAtiva = true;
        LimpaBufferBalanca();
      }
      Edit2->setEnabled(true);
      CorEdit2(this);
      SpeedButton1->setEnabled(true);
      PecasEditaveis(!vProdutoExigeLeituraEtiqueta);
      BitBtn3->setEnabled(true);
      B_SegundaVia->setEnabled(true);
      AplicaDireitosEstorno();
      B_UltimaEtiqueta->setEnabled(true);
      Edit2->clear();
      Label5->clear();
      cmbPrioridadeOP->setKeyValue(rtl::Variant(0));
      // The mode lasts until F1, so F1 can be pressed (after a production
      // start it was spent).
      B_Producao->setEnabled(true);
      Foca(Edit2);
    }
  }
  // Runs after leaving, entering or cancelling alike, so an open detail query is read again in
  // each case.
  if (Q_DetalhesProduto->Active()) {
    Q_DetalhesProduto->Close();
    Q_DetalhesProduto->Open();
  }
}

namespace {

void AvisaLayoutInativo(const rtl::Variant& layout) {
  ui::MessageDlg(
      QStringLiteral("Layout (") + layout.toString() +
          QStringLiteral(") encontra-se Inativo! Alterar o layout do Produto Origem para prosseguir com a "
                         "copia!"),
      ui::MsgType::Warning, ui::mbOK);
}

QString Aspas(const QString& s) { return u'"' + s + u'"'; }

}  // namespace

// Reprocess makes a new box out of an existing one: the dialog supplies the box number, AbreCaixa
// loads its row, and the row's id is kept in id_lote_anterior as the origin.
void TF_ImpressaoEtiquetas::B_ReprocessamentoClick(QObject*) {
  if (ComPortBalanca->connected() || ssClientBalanca->active()) pesagemAtiva = false;
  if (!B_Reprocessamento->isEnabled()) return;
  Operacao = QStringLiteral("RP");
  BuscaLote();
  producao = segunda_via = reimpressao = reclassifica = ultima_etiqueta = Estorno = false;
  reprocessa = true;
  // Second copy, cancellation and last label are not offered while reprocessing.
  for (QWidget* w :
       std::initializer_list<QWidget*>{B_SegundaVia, B_Estorno, b_EstornaUltimaEtiqueta, B_UltimaEtiqueta})
    w->setEnabled(false);
  const auto dialogo = std::make_unique<TF_ImpressaoEtiquetasDetalhe>(this);
  // The dialog's inputs have to be set before ShowModal, which returns only when the operator has
  // finished.
  dialogo->origemChamada = QStringLiteral("NORMAL");
  dialogo->empresaLinha = LinhaLogin(QStringLiteral("CODIGO_EMPRESA"));
  // Shared by a cancelled dialog and a box that was not found. Zeroing id_lote_anterior keeps the
  // origin of an earlier reprocess from sticking to a later box.
  const auto semCaixa = [this] {
    id_lote_anterior = 0;
    if (Edit2->isEnabled()) Habilita_Desabilita_Botoes(true);
  };
  if (dialogo->ShowModal() == ui::mrOk) {
    numero_caixa = dialogo->NumeroCaixa();
    AbreCaixa(numero_caixa);
    // ATIVO comes from the order item's layout if it has one, otherwise from the material's. An
    // item layout at 0 therefore blocks even when the material's layout is at 1. An empty value
    // means no layout was joined, and that does not block.
    if (!Q_Produto->IsEmpty() && NumeroDe(CampoDe(Q_Produto, QStringLiteral("ATIVO"))) == 0 &&
        !CampoDe(Q_Produto, QStringLiteral("ATIVO")).isEmpty()) {
      AvisaLayoutInativo(CampoDe(Q_Produto, QStringLiteral("ID_LAYOUT_EXP")));
      return;
    }
    if (!Q_Produto->IsEmpty()) {
      id_lote_anterior = NumeroDe(CampoDe(Q_Produto, QStringLiteral("ID_LOTE_ENTRADA")));
      SpeedButton1->setEnabled(true);
      PecasEditaveis(!vProdutoExigeLeituraEtiqueta);
      for (QWidget* w : std::initializer_list<QWidget*>{BitBtn3, B_Producao, B_Lote, Edit2})
        w->setEnabled(true);
      CorEdit2(this);
      // Setting the text by code does not make the field lose focus, so Edit2Exit is called by
      // hand, after the text is in place.
      Edit2->setText(CampoDe(Q_Produto, QStringLiteral("CODIGO_PRODUTO")).toString());
      Edit2Exit();
    } else {
      MensagemTela(
          QStringLiteral("Etiqueta ") + Aspas(numero_caixa) + QStringLiteral(" não localizada/disponível !"),
          24);
      semCaixa();
    }
  } else {
    semCaixa();
  }
  if (!TemArquivoBalanca()) {
    pesagemAtiva = true;
    LimpaBufferBalanca();
  }
}

void TF_ImpressaoEtiquetas::B_UltimaEtiquetaClick(QObject*) {
  // The scale's packets wait until the reprint ends, however it ends.
  struct Religa {
    // The port is captured when religa is built, so religa must be declared before
    // setPort(nullptr); otherwise it would save and restore a null port. Its destructor covers
    // every return below and also leaves BitBtn3 disabled.
    TF_ImpressaoEtiquetas* t;
    devices::SerialPort* porta = t->ComDataPacketBalanca->port();
    ~Religa() {
      t->ComDataPacketBalanca->setPort(porta);
      t->BitBtn3->setEnabled(false);
    }
  } religa{this};
  ComDataPacketBalanca->setPort(nullptr);
  if (!B_UltimaEtiqueta->isEnabled()) return;
  // The login is asked for on each reprint. An empty name means it did not succeed, and the
  // handler leaves before touching the mode flags.
  const QString supervisor = LoginSupervisor(UsuarioAtual());
  if (supervisor.isEmpty()) return;
  if (!PermiteReimpressaoEtiquetas(supervisor)) {
    MensagemTela(
        QStringLiteral("Usuário sem permissão para Reimprimir Etiquetas! Verificar permissões no cadastro "
                       "de Funcionários, aba ") +
            Aspas(QStringLiteral("Produção")) + u'!',
        24);
    return;
  }
  if (ComPortBalanca->connected() || ssClientBalanca->active()) pesagemAtiva = false;
  // No scan should come in during the reprint. B_ProducaoClick opens the port again for a reader
  // of type S.
  if (ComPortLeitor->connected()) ComPortLeitor->close();
  producao = segunda_via = reimpressao = reprocessa = reclassifica = Estorno = false;
  ultima_etiqueta = true;
  Habilita_Desabilita_Botoes(false);

  const rtl::Variant empresaLinha = LinhaLogin(QStringLiteral("CODIGO_EMPRESA"));
  Q_UltimaEtiqueta->Close();
  // The company of the login line has priority; the current company is used only when the line has
  // none.
  Q_UltimaEtiqueta->ParamByName(QStringLiteral("codigo_empresa"))
      .setAsFloat(empresaLinha.isEmpty() ? NumeroDe(EmpresaAtual()) : NumeroDe(empresaLinha));
  Q_UltimaEtiqueta->ParamByName(QStringLiteral("id_tabela_pcp")).setAsFloat(OrdemAtual());
  Q_UltimaEtiqueta->ParamByName(QStringLiteral("nome_terminal")).setAsString(nomeTerminal);
  Q_UltimaEtiqueta->ParamByName(QStringLiteral("origem")).setAsString(Origem);
  Q_UltimaEtiqueta->Open();
  // The query turns a missing box number into '0'. Such a row is not empty, so it passes the test
  // below, and AbreCaixa then looks for box "0"; if there is none, the operator sees the "não
  // localizada" message.
  numero_caixa = CampoDe(Q_UltimaEtiqueta, QStringLiteral("ULTIMA_ETIQUETA")).toString().trimmed();
  if (Q_UltimaEtiqueta->IsEmpty()) {
    MensagemTelaVariante(QString(), 13, QStringLiteral("Etiqueta Inexistente!"), false);
    B_Producao->setEnabled(true);
  } else {
    Q_DetalhesProduto->Close();
    AbreCaixa(numero_caixa);
    const rtl::Variant ativo = CampoDe(Q_Produto, QStringLiteral("ATIVO"));
    if (!Q_Produto->IsEmpty() && !ativo.isEmpty() && NumeroDe(ativo) == 0) {
      AvisaLayoutInativo(CampoDe(Q_Produto, QStringLiteral("ID_LAYOUT_EXP")));
      return;
    }
    if (Q_Produto->IsEmpty()) {
      MensagemTela(QStringLiteral("Etiqueta ") + Aspas(numero_caixa) + QStringLiteral(" não localizada !"),
                   24);
    } else {
      // PedidoSegundaVia reads Q_Produto and numero_caixa, so it may run only after AbreCaixa has
      // found the box.
      const TEtiqueta etq = PedidoSegundaVia();
      v_gera_etiqueta = TGeraEtiquetaTesteira::CriarEtq(etq, false);
      Habilita_Desabilita_Botoes(true);
      FechaEntrada(MantemConfirmacao(multiplas_etiquetas, OrigemDaLinha()));
    }
  }
  if (!TemArquivoBalanca()) {
    pesagemAtiva = true;
    LimpaBufferBalanca();
  }
}

// Shows the password form and returns the name that logged in, or an empty string if no login was
// made. The name is read from the form's field and not from the argument, which only prefills it.
QString TF_ImpressaoEtiquetas::LoginSupervisor(const QString& usuario) {
  // The form is owned here while F_VerificaSenha also points to it. Solta deletes it and clears
  // the global on every way out, so no dangling pointer remains; the returned text is copied
  // before that happens.
  std::unique_ptr<TF_VerificaSenha> senha(ui::Application::instance().CreateForm(F_VerificaSenha));
  struct Solta {
    std::unique_ptr<TF_VerificaSenha>& s;
    ~Solta() {
      s.reset();
      F_VerificaSenha = nullptr;
    }
  } solta{senha};
  if (!usuario.isEmpty()) senha->Usuario->setText(usuario);
  senha->ShowModal();
  return senha->Conectou ? senha->Usuario->text().trimmed() : QString();
}

// Loads the box row into Q_Produto, closing it first so the new number takes effect. No match
// leaves the query empty, which callers must test before using the fields.
void TF_ImpressaoEtiquetas::AbreCaixa(const QString& numeroCaixa) {
  Q_Produto->Close();
  Q_Produto->ParamByName(QStringLiteral("numero_caixa")).setAsString(numeroCaixa);
  Q_Produto->Open();
}

// Builds the request to print an existing box again: one label, no new lot entry, no shelf update,
// and the second copy marked as printed.
TEtiqueta TF_ImpressaoEtiquetas::PedidoSegundaVia() {
  TEtiqueta etq;
  etq.geraLoteEntrada = etq.validaTesteira = etq.atualizaPrateleira = etq.usaSpoolImpressora = false;
  etq.seta2ViaImpressa = true;
  etq.imprimeTesteira = ImprimirEtiqueta(CampoDe(Q_Produto, QStringLiteral("CODIGO_PRODUTO")).toString());
  etq.qtdEtiquetas = 1;
  etq.numeroCaixa = numero_caixa;
  // The second-copy row and the layout's query find the box by its id.
  etq.idLoteEntrada = CampoDe(Q_Produto, QStringLiteral("ID_LOTE_ENTRADA"));
  etq.nomeTerminal = nomeTerminal;
  etq.portaImpressora = Login() ? Login()->ComboBox1->currentText().trimmed() : QString();
  const rtl::Variant layoutCaixa = CampoDe(Q_Produto, QStringLiteral("ID_LAYOUT_EXP"));
  // Both layouts come from the same source. With layout_padrao on and box layout 12, 12 is used
  // along with the box's secondary layout, even if that is empty. With layout_padrao off, or no
  // layout on the box, both come from the screen.
  if (layout_padrao && !layoutCaixa.isEmpty()) {
    etq.idLayoutImpressao = NumeroDe(layoutCaixa);
    etq.idLayoutImpressaoSecundaria =
        NumeroDe(CampoDe(Q_Produto, QStringLiteral("ID_LAYOUT_EXP_SECUNDARIO")));
  } else {
    etq.idLayoutImpressao = layout_impressao;
    etq.idLayoutImpressaoSecundaria = buscaLayoutImpressaoSecundario();
  }
  const rtl::Variant idiomaCaixa = CampoDe(Q_Produto, QStringLiteral("ID_IDIOMA"));
  // The screen's language wins unless it is 0. Screen 2 and box 3 give 2; screen 0 and box 3 give
  // 3; screen 0 and no language on the box give 0.
  etq.idIdioma = rtl::Variant(idioma != 0 || idiomaCaixa.isEmpty() ? idioma : NumeroDe(idiomaCaixa));
  return etq;
}

// Checks the piece count against the product's limits and refreshes the shown weights. It returns
// false only for a count out of range while valida_qtde_peca is 1.
bool TF_ImpressaoEtiquetas::TolvekSpinEdit1Exit() {
  if (Edit2->text().isEmpty()) return true;
  const double minimo = NumeroDe(Detalhe(QStringLiteral("QTD_MINIMA_PECAS")));
  const double maximo = NumeroDe(Detalhe(QStringLiteral("QTD_MAXIMA_PECAS")));
  // Has to come before the net weight below, which subtracts p_tara.
  Atualiza_Tara();
  const double pecas = TolvekSpinEdit1->Text().trimmed().isEmpty() ? 0 : TolvekSpinEdit1->value();
  // The limits are inclusive and 0 is accepted in any case, with a blank field counting as 0. For
  // limits 10 to 20, the counts 0, 10 and 20 pass and 21 does not. If valida_qtde_peca is not 1,
  // 21 is let through, but the weights are not refreshed.
  if ((pecas >= minimo && pecas <= maximo) || pecas == 0) {
    if (CheckBox5->isChecked()) {
      const QString formato = QStringLiteral("###0.000");
      // A portion label that was read brings its own gross and net weights, shown as they are.
      // Otherwise the net is worked out: a standard weight of 10.5 with a tare of 0.5 shows 10
      // net.
      if (leituraEtiquetaPorcionado) {
        lblPesoBruto->setText(rtl::FormatFloat(formato, etiquetaPorcionado.pesoBruto));
        lblPesoLiq->setText(rtl::FormatFloat(formato, etiquetaPorcionado.pesoLiquido));
      } else {
        lblPesoBruto->setText(rtl::FormatFloat(formato, ndtPesoPadrao->Value()));
        lblPesoLiq->setText(rtl::FormatFloat(formato, ndtPesoPadrao->Value() - p_tara));
      }
    }
    if (CheckBox2->isChecked() && parametroPeriferico.TerminalSemPortaSerial != 0) b_Liga->setChecked(true);
  } else if (valida_qtde_peca == 1) {
    MensagemTelaVariante(
        QString(), 13,
        QStringLiteral("A quantidade de peças informada está fora do intervalo configurado em Programação de "
                       "Produção - Detalhes Programação de Produção - Aba - Produtos a Produzir (") +
            rtl::FloatToStr(minimo) + QStringLiteral(" a ") + rtl::FloatToStr(maximo) + QStringLiteral(") !"),
        false);
    // When the product has this field set, the count goes back to 0, which the test above accepts;
    // otherwise the operator is sent back to the field to correct it.
    if (NumeroDe(Detalhe(QStringLiteral("LOTE_ABATE_ETIQUETA"))) != 0)
      TolvekSpinEdit1->setValue(0);
    else
      Foca(TolvekSpinEdit1);
    // Returns before the weighing is switched on below, so a refused count does not activate it.
    return false;
  }
  if (!TemArquivoBalanca()) pesagemAtiva = true;
  return true;
}
