// The label screen: the second copy and the reversals.
#include <QCheckBox>
#include <QEvent>
#include <QLabel>
#include <QMouseEvent>
#include <functional>
#include <memory>

#include "db/database.h"
#include "devices/clientsocket.h"
#include "devices/serialport.h"
#include "frame/u_commitconfirmado.h"
#include "frame/u_consulta.h"
#include "frame/u_impressao_etiquetas_mensagem.h"
#include "frame/u_kovar.h"
#include "frame/u_mensagem_padrao.h"
#include "labelling/u_impressaoetiquetas.h"
#include "labelling/u_impressaoetiquetasdetalhe.h"
#include "labelling/u_impressaoetiquetaslogin.h"
#include "peripherals/u_geraetiquetatesteira.h"
#include "rtl/exceptions.h"
#include "rtl/format.h"
#include "ui/guard.h"
#include "ui/messages.h"
#include "ui/synchronize.h"

namespace {

// Prints a second copy of a box label and reverses boxes, either one the operator names or the
// last one of the station. Each operation disarms the weighing, switches the screen's mode flags,
// finds the box through a TF_ImpressaoEtiquetasDetalhe dialog, opens it in Q_Produto and checks it
// before anything is changed. ExecutaEstorno does the database work of both reversals in one
// transaction. ComFim wraps the operations so that buttons, mode and dialog are restored even
// after an abort.
const QString kEstornoProducao = QStringLiteral("ESTORNO_PRODUCAO");

// Runs corpo, then fim(true); when corpo throws (an abort too), fim(false)
// and the exception goes on.
template <class Corpo, class Fim>
void ComFim(Corpo&& corpo, Fim&& fim) {
  try {
    corpo();
  } catch (...) {
    fim(false);
    throw;
  }
  // Outside the try on purpose: if the final step itself throws after a normal end, it is not run
  // a second time with false.
  fim(true);
}

// An edit's text as the number of a reason; Null when it is none.
rtl::Variant NumeroDoEdit(const QLineEdit* e) {
  bool ok = false;
  const double v = e->text().trimmed().toDouble(&ok);
  // A blank or unreadable reason stays null and not 0, which ExecutaEstorno then binds as an SQL
  // null.
  return ok ? rtl::Variant(v) : rtl::Variant::null();
}

// The refusal of another sector's box, by the box's sector letter.
QString SetorDoEstorno(const QString& origem) {
  struct Setor {
    const char* letra;
    const char* fim;
  };
  static const Setor kSetores[] = {{"M", " deverá ser estornada pelo Miúdos!"},
                                   {"P", " deverá ser estornada pela Desossa!"},
                                   {"E", " deverá ser estornada pelo Embutidos!"},
                                   {"I", " deverá ser estornada pelo Industrializados!"},
                                   {"T", " deverá ser estornada pelo Tendal!"}};
  // A letter that is not in the table gets the general refusal below.
  for (const Setor& s : kSetores)
    if (origem == QLatin1String(s.letra)) return QString::fromUtf8(s.fim);
  return QStringLiteral(" não pertence ao setor desta tela!");
}

// A caption label's click (the left button let go over it).
class CliqueRotulo : public QObject {
 public:
  // The label is made the parent, so Qt deletes the filter together with it; that is why
  // PreparaSegundaVia can create these objects without keeping them.
  CliqueRotulo(QLabel* rotulo, std::function<void()> acao) : QObject(rotulo), acao_(std::move(acao)) {
    rotulo->installEventFilter(this);
  }

 protected:
  // A release counts only inside the label's area, so dragging off the label before letting go
  // cancels the click. False is returned each time, so the label still gets its events.
  bool eventFilter(QObject* o, QEvent* e) override {
    if (e->type() == QEvent::MouseButtonRelease && static_cast<QMouseEvent*>(e)->button() == Qt::LeftButton &&
        static_cast<QWidget*>(o)->rect().contains(static_cast<QMouseEvent*>(e)->position().toPoint()))
      ui::guard(acao_);
    return false;
  }

 private:
  std::function<void()> acao_;
};

// A check box the operator may use is toggled.
void Alterna(QCheckBox* c) {
  // Uses click and not setChecked, so that whatever is tied to the box's clicked signal runs as if
  // the operator had pressed it.
  if (c->isEnabled() && c->isVisibleTo(c->window())) c->click();
}

void Atencao(const QString& texto) {
  ui::MessageBox(texto, QStringLiteral("Atenção"), ui::MB_OK | ui::MB_ICONWARNING);
}

}  // namespace

void TF_ImpressaoEtiquetas::PreparaSegundaVia() {
  ui::on(B_SegundaVia, &QToolButton::clicked, this, [this] { B_SegundaViaClick(B_SegundaVia); });
  ui::on(B_Estorno, &QToolButton::clicked, this, [this] { B_EstornoClick(B_Estorno); });
  ui::on(b_EstornaUltimaEtiqueta, &QToolButton::clicked, this,
         [this] { b_EstornaUltimaEtiquetaClick(b_EstornaUltimaEtiqueta); });
  ui::on(btnEtqPallet, &QToolButton::clicked, this, [this] { btnEtqPalletClick(btnEtqPallet); });
  // The pallet button depends on the current order row, so it is updated whenever the cursor of
  // the order query moves.
  Q_OrdemProducao->addCursorWatcher([this] { Q_OrdemProducaoAfterScroll(); });
  new CliqueRotulo(lblDataImpressao, [this] { lblDataImpressaoClick(lblDataImpressao); });
  new CliqueRotulo(lblFixar, [this] { lblFixarClick(lblFixar); });
}

QString TF_ImpressaoEtiquetas::TextoSemFormaLeituraEstorno() {
  return QStringLiteral(
      "ATENÇÃO: É necessário configurar a permissão de Estorno Produção para o usuário: em Parâmetros Módulo "
      "Produção -> Aba Permissões -> Aba Estorno Produção.");
}

// The box number is trimmed and quoted: box 123 with a limit of 2 ends in "123" foi atingida.
// Limite: 2.
QString TF_ImpressaoEtiquetas::TextoLimiteSegundaVia(const QString& numeroCaixa, double limite) {
  return QStringLiteral("A quantidade permitida de 2° Via para etiqueta") + u' ' + u'"' +
         numeroCaixa.trimmed() + u'"' + u' ' + QStringLiteral("foi atingida. Limite:") + u' ' +
         rtl::FloatToStr(limite);
}

// The user's way of naming a box for reversal. It is empty when there is no login or no right is
// recorded, and both reversals stop on that before they touch the screen's state.
QString TF_ImpressaoEtiquetas::FormaLeituraEstorno() const {
  TF_ImpressaoEtiquetasLogin* l = Login();
  if (!l) return QString();
  return CampoDe(l->Q_DireitosUsuarioEstorno, QStringLiteral("FORMA_LEITURA")).toString().trimmed();
}

// ---- second copy

// The buttons back and the product entry closed after an operation on a box;
// the confirmation stays for multiple labels and the boning and sausage
// stations.
static void FechaAposOperacao(TF_ImpressaoEtiquetas* t) {
  t->Habilita_Desabilita_Botoes(true);
  const QString origem = t->OrigemLogin();
  t->FechaEntrada(t->replicar != 0 || origem == u"D" || origem == u"E");
}

void TF_ImpressaoEtiquetas::B_SegundaViaClick(QObject*) {
  // A disabled button changes nothing, not even the mode.
  if (!B_SegundaVia->isEnabled()) return;
  // The mode flags exclude one another; all are cleared before the one for the second copy is set,
  // and production comes back on at the end.
  producao = reimpressao = reprocessa = reclassifica = ultima_etiqueta = Estorno = false;
  segunda_via = true;

  // Weighing is disarmed before the port is closed, while the connection can still be asked about;
  // afterwards the first test would be false.
  if (ComPortBalanca->connected() || ssClientBalanca->active()) pesagemAtiva = false;
  // Remembered now, because the final step reopens the scale only if it was open at the start.
  const bool reconecta = ComPortBalanca->connected();
  if (reconecta) ComPortBalanca->close();
  if (ComPortLeitor->connected()) ComPortLeitor->close();

  // Two levels of clean-up: the outer one brings the scale back, the inner one removes the dialog
  // and restores the buttons. A refusal at the supervisor's login comes before the buttons are
  // disabled, so it needs only the outer one.
  ComFim(
      [&] {
        const QString supervisor = LoginSupervisor();
        // The returns in these blocks leave only the lambda; the steps after the outer ComFim
        // still run, so production mode comes back after a refusal or a cancelled dialog.
        if (supervisor.isEmpty()) return;
        if (!PermiteImpressaoSegundaVia(supervisor)) {
          MensagemTelaVariante(
              QString(), 13,
              QStringLiteral("Usuário sem permissão para emitir segunda via de etiqueta! Verifique "
                             "as permissões no cadastro de funcionário!"),
              false);
          return;
        }
        Habilita_Desabilita_Botoes(false);
        auto dialogo = std::make_unique<TF_ImpressaoEtiquetasDetalhe>(this);
        dialogo->setCaption(QStringLiteral("Segunda Via"));
        dialogo->empresaLinha = LinhaLogin(QStringLiteral("CODIGO_EMPRESA"));
        ComFim(
            [&] {
              if (dialogo->ShowModal() != ui::mrOk) return;
              numero_caixa = dialogo->NumeroCaixa();
              if (numero_caixa.isEmpty()) return;
              Q_DetalhesProduto->Close();
              AbreCaixa(numero_caixa);
              if (Q_Produto->IsEmpty()) {
                MensagemTelaVariante(QStringLiteral("Número de Etiqueta inexistente!"), 13, QString(), false);
                return;
              }
              // An empty ATIVO reads as 0 and is refused here as well, unlike in the reversal,
              // which lets an empty one pass.
              if (NumeroDe(CampoDe(Q_Produto, QStringLiteral("ATIVO"))) == 0) {
                ui::MessageDlg(
                    QStringLiteral("Operação não permitida! Tipo Etiqueta não informado no cadastro de "
                                   "Materiais, na Aba Geral!"),
                    ui::MsgType::Warning, ui::mbOK);
                rtl::Abort();
              }
              // Counts the copies already recorded for this box, to be compared with the limit
              // from the screen's parameters.
              frame::Consulta c(BancoDaBiblioteca(),
                                QStringLiteral("SELECT count(ID_LOTE_ENTRADA) FROM KOVAR_PCP.SEGUNDA_VIA "
                                               "WHERE ID_LOTE_ENTRADA = :id_lote_entrada"));
              c[QStringLiteral("id_lote_entrada")].setValue(
                  CampoDe(Q_Produto, QStringLiteral("ID_LOTE_ENTRADA")));
              c.q.Open();
              const double impressas = c.q.Fields(0).AsFloat();
              const double limite = NumeroDe(ParametroTela(QStringLiteral("QUANTIDADE_SEGUNDA_VIA")));
              // With a limit of 2, one earlier copy still allows another, while two reach the
              // limit. A limit that was never set reads as 0 and is reached at once.
              const bool atingido = !(limite > impressas);
              if (atingido)
                MensagemTelaVariante(TextoLimiteSegundaVia(numero_caixa, limite), 15, QString(), false);
              // Reaching the limit stops the copy only if the box's SEGUNDA_VIA is other than 0;
              // otherwise the operator sees the message and the label is still requested.
              if (atingido && NumeroDe(CampoDe(Q_Produto, QStringLiteral("SEGUNDA_VIA"))) != 0) return;
              TEtiqueta etq = PedidoSegundaVia();
              etq.idMotivoSegundaVia = NumeroDoEdit(dialogo->Edit3);
              v_gera_etiqueta = TGeraEtiquetaTesteira::CriarEtq(etq, false);
            },
            [&](bool) {
              // The dialog is destroyed before the buttons come back, so nothing can be started
              // from the screen while it still exists.
              dialogo.reset();
              FechaAposOperacao(this);
            });
      },
      [&](bool) {
        if (!reconecta) return;
        pesagemAtiva = true;
        SelecionaBalanca(parametroPeriferico);
      });

  // Without a scale file the weighing is armed whether or not a port was open, and the buffer is
  // emptied so that bytes which arrived meanwhile are not read as a weight.
  if (!TemArquivoBalanca()) {
    pesagemAtiva = true;
    LimpaBufferBalanca();
  }
  producao = true;
}

// ---- reversals

bool TF_ImpressaoEtiquetas::CaixaEstornavel() {
  const QString origem = CampoDe(Q_Produto, QStringLiteral("ORIGEM")).toString().trimmed();
  const QString caixa = QStringLiteral("A Etiqueta ") + numero_caixa;
  if (origem != Origem) {
    // A box without a sector letter is refused without a message.
    if (!origem.isEmpty()) MensagemTelaVariante(caixa + SetorDoEstorno(origem), 20, QString(), false);
    return false;
  }
  if (NumeroDe(CampoDe(Q_Produto, QStringLiteral("ESTORNO"))) != 0) {
    MensagemTelaVariante(caixa + QStringLiteral(" já passou pelo Estorno!"), 20, QString(), false, Qt::red);
    return false;
  }
  if (NumeroDe(CampoDe(Q_Produto, QStringLiteral("EXPEDIDO"))) != 0) {
    MensagemTelaVariante(caixa + QStringLiteral(" já foi Expedida!"), 20, QString(), false, Qt::red);
    return false;
  }
  return true;
}

// Detaches the box from whatever refers to it and then reverses it, as one unit. An empty idMotivo
// is sent as null. The automatic production record is touched only if mensagemAutomatica holds a
// text; std::nullopt leaves it alone. Errors are thrown on to the caller, whose final step
// restores the screen.
void TF_ImpressaoEtiquetas::ExecutaEstorno(double idLoteEntrada, const rtl::Variant& idMotivo,
                                           const std::optional<QString>& mensagemAutomatica) {
  db::Database& banco = BancoDaBiblioteca();
  // Each statement gets a query of its own with the box id already bound, so every SQL text passed
  // in must contain :id_lote_entrada; liga binds what else a statement needs.
  const auto executa = [&](const QString& sql, const std::function<void(frame::Consulta&)>& liga) {
    frame::Consulta c(banco, sql);
    c[QStringLiteral("id_lote_entrada")].setAsFloat(idLoteEntrada);
    if (liga) liga(c);
    c.q.ExecSQL();
  };
  // The label jobs share the connection: none may run inside the reversal
  // (a failure would take back what a job wrote).
  ui::waitFor([] { return TGeraEtiquetaTesteira::JobsAtivos() == 0; });
  // All of the box's release or none of it: a failure leaves the box as it was.
  const bool propria = !banco.inTransaction();
  // If the caller already has a transaction open, the work joins it, and committing or rolling
  // back is left to that caller.
  if (propria) banco.startTransaction();
  try {
    // The shelf position, the manufacturing processes, the automatic record and the internal
    // labels let go of the box before the reversal itself is called.
    executa(QStringLiteral("UPDATE /*PRG# 4902*/ KOVAR_PCP.ITEM_PRATELEIRA SET ID_LOTE_ENTRADA = NULL "
                           "WHERE ID_LOTE_ENTRADA = :id_lote_entrada"),
            {});
    executa(QStringLiteral("CALL PKG_LOTE_ENTRADA.APAGAR_PROCESSOS_FABRICACAO("
                           "CAST(:id_lote_entrada AS numeric))"),
            {});
    if (mensagemAutomatica)
      executa(
          QStringLiteral("UPDATE KOVAR_PCP.PRODUCAO_AUTOMATICA SET ID_LOTE_ENTRADA = NULL, "
                         "MENSAGEM_ERRO = :mensagem_erro WHERE ID_LOTE_ENTRADA = :id_lote_entrada"),
          [&](frame::Consulta& c) { c[QStringLiteral("mensagem_erro")].setAsString(*mensagemAutomatica); });
    executa(QStringLiteral("UPDATE KOVAR_PCP.ETIQUETA_INTERNA SET ID_LOTE_ENTRADA = NULL "
                           "WHERE ID_LOTE_ENTRADA = :id_lote_entrada"),
            {});
    // The station goes with the call: a right other than "T" reverses only
    // the last box of this station's list.
    executa(QStringLiteral("CALL PKG_LOTE_ENTRADA.ESTORNA_LOTE_ENTRADA("
                           "CAST(:id_lote_entrada AS numeric), CAST(:id_motivo AS numeric), "
                           "CAST(:nome_terminal AS text))"),
            [&](frame::Consulta& c) {
              c[QStringLiteral("nome_terminal")].setAsString(nomeTerminal);
              // Cleared rather than set to 0, so the procedure can tell a missing reason from a
              // number.
              if (idMotivo.isEmpty())
                c[QStringLiteral("id_motivo")].clear();
              else
                c[QStringLiteral("id_motivo")].setAsFloat(NumeroDe(idMotivo));
            });
    // A COMMIT whose reply was lost: the box (or its pending request) tells
    // whether the reversal was recorded; it was refused before if either was so.
    if (propria)
      CommitConfirmado(banco, [&] {
        // Either trace proves the commit: the box marked as reversed, or a request still pending
        // where reversals need approval. Checking the mark alone would take a pending request for
        // a failure.
        return ExisteRegistro(
            banco,
            QStringLiteral("SELECT 1 FROM kovar_pcp.lote_entrada l"
                           " WHERE l.id_lote_entrada = :id AND (nvl(l.estorno, 0) <> 0"
                           " OR EXISTS (SELECT 1 FROM kovar_pcp.solicitacao_estorno_producao s"
                           " WHERE s.id_lote_entrada = l.id_lote_entrada AND s.situacao = 'P'))"),
            idLoteEntrada);
      });
  } catch (...) {
    // Only a transaction begun here is rolled back here; one of the caller's is left for it to end
    // when the exception arrives.
    if (propria) banco.rollback();
    throw;
  }
}

// Brings the production summary, the product grid if it is shown and the pallet search up to date,
// since all of them may have included the reversed box.
void TF_ImpressaoEtiquetas::DepoisDoEstorno() {
  BuscaResumoProducao(UsuarioAtual(), OrdemAtual());
  if (pnlProcesso->isVisible()) AtualizaGradeProdutos();
  AbreBuscaPallet();
}

// Steps every reversal starts with: weighing disarmed (the scale port stays
// open), the reader let go for the dialog, the reversal mode and the buttons
// off; and the dialog they name the box in.
static std::unique_ptr<TF_ImpressaoEtiquetasDetalhe> IniciaEstorno(TF_ImpressaoEtiquetas* t) {
  // Either kind of scale connection, serial or socket, is enough to disarm the weighing.
  if (t->ComPortBalanca->connected() || t->ssClientBalanca->active()) t->pesagemAtiva = false;
  if (t->ComPortLeitor->connected()) t->ComPortLeitor->close();
  t->producao = t->segunda_via = t->reimpressao = t->reprocessa = t->reclassifica = t->ultima_etiqueta =
      false;
  // From here until RestauraEstorno runs the screen is in reversal mode with its buttons off, so
  // callers make all checks that can end early beforehand.
  t->Estorno = true;
  t->Habilita_Desabilita_Botoes(false);
  auto dialogo = std::make_unique<TF_ImpressaoEtiquetasDetalhe>(t);
  dialogo->setCaption(QStringLiteral("Estorno de Etiqueta"));
  // Tells the dialog it was opened for a reversal; the second copy leaves this field alone.
  dialogo->origemChamada = kEstornoProducao;
  dialogo->empresaLinha = t->LinhaLogin(QStringLiteral("CODIGO_EMPRESA"));
  return dialogo;
}

// The screen back after a reversal, however it ended; the print date only
// when it ended as planned.
static void RestauraEstorno(TF_ImpressaoEtiquetas* t, std::unique_ptr<TF_ImpressaoEtiquetasDetalhe>& dialogo,
                            bool configuraData) {
  t->Estorno = false;
  dialogo.reset();
  // Production is the mode the screen returns to. It is set before the buttons and the entry are
  // restored, so they are set up in that mode.
  t->producao = true;
  FechaAposOperacao(t);
  if (configuraData) t->ConfiguraDataImpressao();
}

// Reverses a box the operator names in the dialog. The box found there is opened again in
// Q_Produto, checked for layout, sector and state, and only then reversed; if it sits on a
// finished pallet, a new pallet label follows.
void TF_ImpressaoEtiquetas::B_EstornoClick(QObject*) {
  // A click that arrives with the button disabled only refreshes the print date.
  if (!B_Estorno->isEnabled()) {
    ConfiguraDataImpressao();
    return;
  }
  const QString forma = FormaLeituraEstorno();
  if (forma.isEmpty()) {
    Atencao(TextoSemFormaLeituraEstorno());
    return;
  }
  std::unique_ptr<TF_ImpressaoEtiquetasDetalhe> dialogo = IniciaEstorno(this);
  // "M" leaves only typing and "L" only the reader; any other value allows both, with the reader
  // chosen at first.
  const bool leitor = forma != u"M";
  const bool manual = forma != u"L";
  dialogo->TolvekRadioButton1->setEnabled(leitor);
  dialogo->TolvekRadioButton2->setEnabled(manual);
  dialogo->TolvekRadioButton1->setChecked(leitor);
  dialogo->TolvekRadioButton2->setChecked(!leitor);
  bool configuraData = true;
  ComFim(
      [&] {
        if (dialogo->ShowModal() != ui::mrOk) return;
        numero_caixa = dialogo->NumeroCaixa();
        const rtl::Variant id = dialogo->IdCaixa(numero_caixa);
        AbreCaixa(numero_caixa);
        // Only the box the dialog found is reversed, never a box without id.
        if (Q_Produto->IsEmpty() || id.isEmpty() ||
            NumeroDe(id) != NumeroDe(CampoDe(Q_Produto, QStringLiteral("ID_LOTE_ENTRADA")))) {
          MensagemTelaVariante(QStringLiteral("Número de Etiqueta inexistente! [") + numero_caixa + u']', 13,
                               QString(), false, Qt::red);
          return;
        }
        const rtl::Variant ativo = CampoDe(Q_Produto, QStringLiteral("ATIVO"));
        // Only an explicit 0 blocks the reversal; a box whose layout gives no value goes on.
        if (!ativo.isEmpty() && NumeroDe(ativo) == 0) {
          ui::MessageDlg(QStringLiteral("Layout (") +
                             CampoDe(Q_Produto, QStringLiteral("ID_LAYOUT_EXP")).toString() +
                             QStringLiteral(") encontra-se Inativo! Alterar o layout do Produto Origem para "
                                            "prosseguir com a cópia! [") +
                             numero_caixa + u']',
                         ui::MsgType::Warning, ui::mbOK);
          rtl::Abort();
        }
        // Taken from the box and not from the product in the entry, because the message for the
        // automatic record below depends on how this box was weighed.
        vUtilizaPrePesagem = NumeroDe(CampoDe(Q_Produto, QStringLiteral("UTILIZA_PRE_PESAGEM"))) == 1;
        if (!CaixaEstornavel()) return;

        // A box of a finished pallet of others: its pallet gets a new label.
        double palletNovo = 0;
        if (NumeroDe(CampoDe(Q_OrdemProducao, QStringLiteral("IMPRIME_ETIQUETA_PALLET"))) == 1) {
          frame::Consulta c(BancoDaBiblioteca(),
                            QStringLiteral("SELECT /*PRG# 4902*/ P.SITUACAO, P.ID_PALLET,\n"
                                           "       (SELECT count(*) FROM KOVAR_PCP.LOTE_ENTRADA X\n"
                                           "         WHERE X.ID_PALLET = P.ID_PALLET) CAIXAS\n"
                                           "  FROM KOVAR_PCP.PALLET P\n"
                                           "  JOIN KOVAR_PCP.LOTE_ENTRADA L ON L.ID_PALLET = P.ID_PALLET\n"
                                           " WHERE L.NUMERO_CAIXA = :numero_caixa"));
          c[QStringLiteral("numero_caixa")].setAsString(numero_caixa);
          c.q.Open();
          // A pallet in situation "I" needs no new label, nor does one that holds only this box.
          // With 5 boxes and another situation, the operator is asked first.
          if (!c.q.Eof() && c.texto("SITUACAO") != u"I" && c.numero("CAIXAS") > 1) {
            if (ui::MessageDlg(
                    QStringLiteral("Atenção! Essa etiqueta pertence ao Pallet ") +
                        rtl::FloatToStr(c.numero("ID_PALLET")) +
                        QStringLiteral(" já finalizado, caso confirme a operação uma nova Etiqueta de "
                                       "Pallet será impressa!"),
                    ui::MsgType::Confirmation, ui::mbYesNo) != ui::mrYes) {
              // Declining happens before anything is written, so the box and its pallet stay as
              // they were; the print date is left alone as well.
              configuraData = false;
              return;
            }
            palletNovo = c.numero("ID_PALLET");
          }
        }

        const rtl::Variant motivo = NumeroDoEdit(dialogo->edtMotivoEstorno);
        std::optional<QString> mensagemAutomatica;
        // The automatic production record gets a message only on an automated conveyor line or for
        // a pre-weighed box. In the other cases the optional stays empty and ExecutaEstorno skips
        // that update.
        if (NumeroDe(LinhaLogin(QStringLiteral("UTILIZA_ESTEIRA_AUTOMATIZADA"))) == 1 || vUtilizaPrePesagem) {
          const rtl::Variant descricao =
              motivo.isEmpty() ? rtl::Variant::null()
                               : BuscaCampo(QStringLiteral("KOVAR_PCP.MOTIVO_ESTORNO_PRODUCAO"),
                                            QStringLiteral("DESCRICAO"), QStringLiteral("ID_MOTIVO_ESTORNO"),
                                            QString(), motivo);
          // A reason described as "Peso errado" gives "REGISTRO ESTORNADO - < Peso errado > ";
          // without a reason the brackets hold only blanks.
          mensagemAutomatica = QStringLiteral("REGISTRO ESTORNADO - < ") +
                               (descricao.isEmpty() ? QString() : descricao.toString()) +
                               QStringLiteral(" > ");
        }
        ExecutaEstorno(NumeroDe(id), motivo, mensagemAutomatica);
        // The pallet label comes after the reversal: if ExecutaEstorno throws, no new label is
        // printed for a pallet that has not changed.
        if (palletNovo != 0) ImprimeEtiquetaPallet(palletNovo);
        // With the approval workflow on, the operator is told the reversal was forwarded, not
        // done.
        MensagemTelaVariante(NumeroDe(LeConfiguracao(QStringLiteral("UTILIZA_WF_PRODUCAO"))) == 1
                                 ? QStringLiteral("Estorno encaminhado para aprovação!")
                                 : QStringLiteral("Estorno de Etiqueta realizado com sucesso!"),
                             13, QString(), false, Qt::blue);
        DepoisDoEstorno();
      },
      [&](bool normal) { RestauraEstorno(this, dialogo, normal && configuraData); });
}

// Reverses the box on the current row of the production summary without showing the dialog. The
// object is still created, because its own look-up checks the box; reason and user right are
// checked before the screen enters reversal mode.
void TF_ImpressaoEtiquetas::b_EstornaUltimaEtiquetaClick(QObject*) {
  if (!b_EstornaUltimaEtiqueta->isEnabled() ||
      ui::MessageDlg(QStringLiteral("Deseja estornar a última pesagem?"), ui::MsgType::Confirmation,
                     ui::mbYesNo) != ui::mrYes) {
    ConfiguraDataImpressao();
    return;
  }
  if (FormaLeituraEstorno().isEmpty()) {
    Atencao(TextoSemFormaLeituraEstorno());
    return;
  }
  // No dialog is shown to type a reason in, so it comes from the screen's parameters; a missing
  // one reads as 0 and stops the reversal.
  const rtl::Variant motivo = ParametroTela(QStringLiteral("ID_MOTIVO_ESTORNO"));
  if (NumeroDe(motivo) == 0) {
    Atencao(
        QStringLiteral("ATENÇÃO: É necessário configurar nos parâmetros da produção o motivo do estorno!"));
    return;
  }
  std::unique_ptr<TF_ImpressaoEtiquetasDetalhe> dialogo = IniciaEstorno(this);
  try {
    dialogo->TolvekRadioButton2->setChecked(true);
    dialogo->CheckBox1->setChecked(true);
  } catch (...) {
    // The entry of a dialog never shown: nothing to tell.
  }
  bool configuraData = true;
  ComFim(
      [&] {
        // Without a summary row there is no last box to name, and the print date is left as it is.
        if (!Q_Resumo->Active() || Q_Resumo->IsEmpty()) {
          Atencao(
              QStringLiteral("ATENÇÃO: Não foi encontrada a última etiqueta para esta Estação de Trabalho ou "
                             "esta O.P! "));
          configuraData = false;
          return;
        }
        numero_caixa = CampoDe(Q_Resumo, QStringLiteral("NUMERO_CAIXA")).toString().trimmed();
        dialogo->Edit1->setText(numero_caixa);
        dialogo->v_OrigemEstorno = QStringLiteral("ULTIMA_ETIQUETA");
        // The look-up refuses a box it does not find, of a closed order or
        // past the time limit (an abort); it says why.
        dialogo->SpeedButton2->setEnabled(false);
        dialogo->Edit1Exit();
        const rtl::Variant id = dialogo->IdCaixa(numero_caixa);
        // The button was disabled just before the look-up, so finding it enabled now means that
        // the look-up accepted this box. The id is tested too, because the reversal works by id.
        if (!dialogo->SpeedButton2->isEnabled() || id.isEmpty()) return;
        AbreCaixa(numero_caixa);
        if (Q_Produto->IsEmpty()) {
          MensagemTelaVariante(QStringLiteral("Número de Etiqueta inexistente!"), 13, QString(), false,
                               Qt::red);
          return;
        }
        // A box made from a pre-label has to go through the ordinary reversal, where the operator
        // names it.
        if (NumeroDe(CampoDe(Q_Produto, QStringLiteral("POSSUI_PRE_ETIQUETA"))) == 1) {
          MostrarMensagemPadrao(QStringLiteral("Operação não permitida! Última etiqueta gerada através da "
                                               "Pré-Etiqueta. Utilize o botão") +
                                    u' ' + QStringLiteral("\"Estorno\"") + u' ' + u'!',
                                15, false);
          return;
        }
        if (!CaixaEstornavel()) return;
        // No text is passed for the automatic record, so this route never changes it.
        ExecutaEstorno(NumeroDe(id), motivo, std::nullopt);
        // Runs only after the reversal has succeeded, and only if the current order prints pallet
        // labels.
        if (NumeroDe(CampoDe(Q_OrdemProducao, QStringLiteral("IMPRIME_ETIQUETA_PALLET"))) == 1)
          habilitarPallet(1);
        DepoisDoEstorno();
      },
      [&](bool normal) { RestauraEstorno(this, dialogo, normal && configuraData); });
}

// ---- small handlers

void TF_ImpressaoEtiquetas::lblDataImpressaoClick(QObject*) { Alterna(Checkbox_Data); }

void TF_ImpressaoEtiquetas::lblFixarClick(QObject*) { Alterna(cbDataFixa); }

void TF_ImpressaoEtiquetas::btnEtqPalletClick(QObject*) {}

// Shows the pallet button only while the current order prints pallet labels. An empty field counts
// as 0, so the button is then hidden.
void TF_ImpressaoEtiquetas::Q_OrdemProducaoAfterScroll() {
  barra_.mostra(btnEtqPallet,
                NumeroDe(CampoDe(Q_OrdemProducao, QStringLiteral("IMPRIME_ETIQUETA_PALLET"))) == 1);
}
