// The last label, the second copies and the reversal entry.
#include <memory>

#include "db/database.h"
#include "devices/serialport.h"
#include "frame/u_kovar.h"
#include "frame/u_mensagem.h"
#include "frame/u_mensagem_padrao.h"
#include "frame/u_verificasenha.h"
#include "peripherals/rotinas.h"
#include "rtl/exceptions.h"
#include "rtl/format.h"
#include "rtl/strings.h"
#include "ui/application.h"
#include "ui/dbgrid.h"
#include "ui/messages.h"
#include "weighing/u_entradapesagem.h"
#include "weighing/u_pesagemdetalhe.h"
#include "weighing/u_pesagemdetalheestorno.h"
#include "weighing/u_pesagemgancheiradetalheestorno.h"
#include "weighing/u_pesagemgancheiradetalheetiqueta.h"
#include "weighing/u_pesagemgancheirasegundaviagarrao.h"
#include "weighing/u_quarteiodetalheestorno.h"
#include "weighing/u_quarteiodetalheetiqueta.h"

namespace {

// Seconds since the box's label, whole, by the server's clock.
const QString kSegundosEtiqueta = QStringLiteral(
    "floor(extract(epoch FROM clock_timestamp()::timestamp(0) - l.data_etiqueta)) limite_segundos_etiqueta");
// ... since the moment the server counts the weighing's reversal from (its
// box's label, or the weighing's own when it has no box).
const QString kSegundosPesagem = QStringLiteral(
    "floor(extract(epoch FROM clock_timestamp()::timestamp(0) - pkg_lote_entrada.momento_pesagem(q))) "
    "limite_segundos_etiqueta");

}  // namespace

// Sets the SQL of the two queries behind a reversal: Q_UltimoPeso finds the weighing,
// Q_VerificaEtiqueta its box and age. Both depend on the screen, so perfil_ must be filled before
// this runs. The quartering screen searches by user, the other two by order and line.
void TF_PesagemDetalhe::PreparaSegundaVia() {
  Q_UltimoPeso = novaQuery();
  Q_VerificaEtiqueta = novaQuery();
  PreparaUltimaEtiqueta();
  if (perfil_.tela == TelaPesagem::Quarteio) {
    // 0: the connected user's last standing weighing (deboning aside);
    // otherwise that weighing, reversed or not.
    Q_UltimoPeso->setSQL(
        QStringLiteral("SELECT q.id_quarteio, q.peso, q.origem, q.forma_pesagem\n"
                       "  FROM kovar_pcp.quarteio q\n"
                       " WHERE coalesce(:ID_QUARTEIO::numeric, 0) = 0\n"
                       "   AND q.id_quarteio = (SELECT max(x.id_quarteio) FROM kovar_pcp.quarteio x\n"
                       "                         WHERE x.usuario_criacao = btrim(session_user)\n"
                       "                           AND x.data_estorno IS NULL\n"
                       "                           AND x.origem <> 'D')\n"
                       "UNION ALL\n"
                       "SELECT q.id_quarteio, q.peso, q.origem, q.forma_pesagem\n"
                       "  FROM kovar_pcp.quarteio q\n"
                       " WHERE coalesce(:ID_QUARTEIO::numeric, 0) <> 0\n"
                       "   AND q.id_quarteio = :ID_QUARTEIO::numeric"));
    // The LEFT JOIN keeps a weighing that has no box: its box columns come back null, but the row
    // is there and the age is still counted. A reversed weighing gives no row, which tells the
    // caller there is nothing left to reverse.
    Q_VerificaEtiqueta->setSQL(QStringLiteral("SELECT l.*, q.origem origem_quarteio, ") + kSegundosPesagem +
                               QStringLiteral("\n"
                                              "  FROM kovar_pcp.quarteio q\n"
                                              "  LEFT JOIN kovar_pcp.lote_entrada l ON l.id_lote_entrada = "
                                              "q.id_lote_entrada\n"
                                              " WHERE q.id_quarteio = :id_quarteio::numeric\n"
                                              "   AND q.data_estorno IS NULL"));
    return;
  }
  // Only the boning line narrows the last weighing to the connected user; on the hook line the
  // latest one counts whoever made it.
  const QString doUsuario =
      perfil_.tela == TelaPesagem::CorteMenor
          ? QStringLiteral("                           AND x.usuario_criacao = btrim(session_user)\n")
          : QString();
  // 0: the last standing hook weighing of the order on the line; otherwise
  // that weighing when it is of the order and the line.
  Q_UltimoPeso->setSQL(
      QStringLiteral("SELECT q.id_quarteio, q.peso, q.origem, q.forma_pesagem, q.id_lote_entrada\n"
                     "  FROM kovar_pcp.quarteio q\n"
                     " WHERE coalesce(:id_quarteio::numeric, 0) = 0\n"
                     "   AND q.id_quarteio = (SELECT max(x.id_quarteio)\n"
                     "                          FROM kovar_pcp.quarteio x\n"
                     "                          JOIN kovar_pcp.lote_entrada le ON le.id_lote_entrada = "
                     "x.id_lote_entrada\n"
                     "                         WHERE x.data_estorno IS NULL\n"
                     "                           AND le.id_tabela_pcp = :id_tabela_pcp::numeric\n"
                     "                           AND x.origem IN ('G', 'C')\n"
                     "                           AND x.id_linha_producao = :id_linha::numeric\n") +
      doUsuario +
      QStringLiteral("                       )\n"
                     "UNION ALL\n"
                     "SELECT q.id_quarteio, q.peso, q.origem, q.forma_pesagem, q.id_lote_entrada\n"
                     "  FROM kovar_pcp.quarteio q\n"
                     "  JOIN kovar_pcp.lote_entrada le ON le.id_lote_entrada = q.id_lote_entrada\n"
                     " WHERE coalesce(:id_quarteio::numeric, 0) <> 0\n"
                     "   AND q.id_quarteio = :id_quarteio::numeric\n"
                     "   AND le.id_tabela_pcp = :id_tabela_pcp::numeric\n"
                     "   AND q.id_linha_producao = :id_linha::numeric"));
  // This one is keyed by box, not by weighing. The EXISTS hides a box once all its hook and
  // boning-line weighings are reversed, but a box with one still standing is returned even if
  // another of its weighings was reversed.
  Q_VerificaEtiqueta->setSQL(QStringLiteral("SELECT l.*, ") + kSegundosEtiqueta +
                             QStringLiteral("\n"
                                            "  FROM kovar_pcp.lote_entrada l\n"
                                            " WHERE l.id_lote_entrada = :id_lote_entrada::numeric\n"
                                            "   AND EXISTS (SELECT 1 FROM kovar_pcp.quarteio q\n"
                                            "                WHERE q.id_lote_entrada = l.id_lote_entrada\n"
                                            "                  AND q.data_estorno IS NULL\n"
                                            "                  AND q.origem IN ('C', 'G'))"));
}

namespace {

const QString kAtencao = QStringLiteral("Atenção");

}  // namespace

// Answers whether the user has any kind of reversal right in the company of the entry line. The
// query is left open on purpose of use: the reversal dialog reads tipo_permissao_estorno from it
// when OK is pressed, so this has to run before the dialog is shown. No entry form, no row or a
// blank value all mean no.
bool TF_PesagemDetalhe::TemDireitoEstorno() {
  TF_EntradaPesagem* e = Entrada();
  if (!e) return false;
  db::Query& q = *e->Q_DireitosUsuarioEstorno;
  q.Close();
  q.ParamByName(QStringLiteral("codigo_empresa")).setValue(LinhaEntrada(QStringLiteral("CODIGO_EMPRESA")));
  q.Open();
  return !q.Eof() && !q.FieldByName(QStringLiteral("tipo_permissao_estorno")).AsString().trimmed().isEmpty();
}

// Runs the reversal dialog with the reader and the weighing suspended. The order is fixed: rights,
// suspension, dialog, solta, then depois. An exception from the dialog takes the same two closing
// steps before it goes on.
void TF_PesagemDetalhe::btnEstornoClick(QObject*) {
  // The key runs it whatever the button's state.
  if (!btnEstorno->isEnabled()) return;
  if (!TemDireitoEstorno()) {
    ui::MessageBox(TF_PesagemDetalheEstorno::TextoSemPermissaoEtiquetas(), kAtencao, ui::MB_ICONWARNING);
    return;
  }
  const bool quarteio = perfil_.tela == TelaPesagem::Quarteio;
  // Pesando goes down for the hook and boning screens while the dialog is up; depois raises it
  // again only if a weighing is open.
  if (!quarteio) Pesando = false;
  if (parametroPeriferico.TipoLeitor == QStringLiteral("S")) FecharPorta(ComPortLeitor);
  bool confirmou = false;
  // The reader, the screen's state and its lists come back whatever the
  // dialog ended with.
  const auto depois = [&] {
    ConectaLeitor();
    // The quartering screen starts over with no carcass and fresh grids, so none of the Pesando,
    // Estorno or scale handling below applies to it.
    if (quarteio) {
      LimpaDadosCarcaca(true);
      Atualiza_Grids();
      return;
    }
    // Estorno is raised only for a reversal that was really confirmed; closing the dialog any
    // other way leaves it as it was.
    if (confirmou) Estorno = true;
    // The boning line also needs a product in the field before weighing resumes; the hook line
    // needs only the open weighing.
    if (PesagemAberta() && (perfil_.tela != TelaPesagem::CorteMenor || !edtProduto->text().isEmpty()))
      Pesando = true;
    // Whatever the scale sent while the dialog was open is dropped, so an old reading is not taken
    // for the next piece.
    if (ComPortBalanca->connected()) ComPortBalanca->clearBuffers();
    if (perfil_.tela == TelaPesagem::Gancheira)
      AtualizaGrid();
    else
      AtualizaGradePallet();
  };
  // The unique_ptr owns the dialog, and the global pointers only refer to it. Deleting it this way
  // also removes it from its Qt parent, so the parent does not delete it again.
  std::unique_ptr<TF_PesagemDetalheEstorno> dialogo;
  TF_PesagemGancheiraDetalheEstorno* gancheira = nullptr;
  if (quarteio) {
    F_QuarteioDetalheEstorno = new TF_QuarteioDetalheEstorno(this);
    dialogo.reset(F_QuarteioDetalheEstorno);
  } else {
    gancheira = F_PesagemGancheiraDetalheEstorno = new TF_PesagemGancheiraDetalheEstorno(this);
    dialogo.reset(gancheira);
    // The dialog works on the line of this screen, so the line has to be handed over before it is
    // shown.
    gancheira->id_linha_producao = U.IdLinhaProducao;
  }
  // confirmaEstorno is copied out before the dialog is destroyed, because depois needs it
  // afterwards. The globals are cleared too, so nothing is left pointing at a deleted form.
  const auto solta = [&] {
    if (gancheira) confirmou = gancheira->confirmaEstorno;
    F_QuarteioDetalheEstorno = nullptr;
    F_PesagemGancheiraDetalheEstorno = nullptr;
    dialogo.reset();
  };
  try {
    dialogo->ShowModal();
  } catch (...) {
    solta();
    depois();
    throw;
  }
  solta();
  depois();
}

// Sets the query for the last box label, along with its age in seconds. Its parameters differ by
// screen: order and user for the boning line; user, day, line and the label switch for the others.
// btnUltimaEtiquetaClick fills them by the same split, so the two must change together.
void TF_PesagemDetalhe::PreparaUltimaEtiqueta() {
  if (perfil_.tela == TelaPesagem::CorteMenor) {
    // The highest box number of the order's boning-line weighings by the user.
    Q_UltimaEtiqueta->setSQL(
        QStringLiteral("SELECT l.id_lote_entrada, coalesce(l.numero_caixa, '0') ultima_etiqueta, "
                       "l.id_idioma, l.id_gancheira, l.data_etiqueta, ") +
        kSegundosEtiqueta +
        QStringLiteral("\n"
                       "  FROM kovar_pcp.lote_entrada l\n"
                       " WHERE l.numero_caixa = (SELECT coalesce(max(le.numero_caixa), '0')\n"
                       "                           FROM kovar_pcp.lote_entrada le\n"
                       "                           JOIN kovar_pcp.quarteio q ON q.id_lote_entrada = "
                       "le.id_lote_entrada\n"
                       "                          WHERE le.producao = 1\n"
                       "                            AND le.id_tabela_pcp = :id_tabela_pcp::numeric\n"
                       "                            AND q.origem = 'C'\n"
                       "                            AND q.data_estorno IS NULL\n"
                       "                            AND le.usuario_criacao = :username)"));
    return;
  }
  // The hook line and the quartering screen divide the weighings by origin, so neither reprints
  // the other's last box.
  const QString origem = perfil_.tela == TelaPesagem::Quarteio ? QStringLiteral("q.origem <> 'G'")
                                                               : QStringLiteral("q.origem = 'G'");
  // The station user's last box of the day on the line.
  Q_UltimaEtiqueta->setSQL(
      QStringLiteral("SELECT l.id_lote_entrada, coalesce(l.numero_caixa, '0') ultima_etiqueta, l.id_idioma, "
                     "l.id_gancheira,\n"
                     "       lp.codigo_fabrica, l.data_producao, l.data_etiqueta, ") +
      kSegundosEtiqueta +
      QStringLiteral("\n"
                     "  FROM kovar_pcp.lote_entrada l\n"
                     "  LEFT JOIN kovar_pcp.linha_producao lp ON lp.id_linha_producao = l.id_linha_producao\n"
                     " WHERE l.id_lote_entrada = (SELECT max(le.id_lote_entrada)\n"
                     "                              FROM kovar_pcp.lote_entrada le\n"
                     "                              JOIN kovar_pcp.quarteio q ON q.id_lote_entrada = "
                     "le.id_lote_entrada\n"
                     "                              JOIN kovar_ven.produto pr ON pr.sequencial_produto = "
                     "le.sequencial_produto\n"
                     "                             WHERE ((pr.imprime_etiqueta_quarteio = 1 AND "
                     ":imprime_etiqueta::numeric = 1)\n"
                     "                                    OR :imprime_etiqueta::numeric = 0)\n"
                     "                               AND le.producao = 1\n"
                     "                               AND q.data_estorno IS NULL\n"
                     "                               AND ") +
      origem +
      QStringLiteral(
          "\n"
          "                               AND le.usuario_criacao = :username\n"
          "                               AND trunc(q.data_movimentacao) = :Data_Movimentacao\n"
          "                               AND q.id_linha_producao = :id_linha_producao::numeric)"));
}

// Prints the last label again while it is still young enough. The user's right is checked first,
// then the box is found, then its age is held against the limit; a label past the limit is only
// reported, with its date.
void TF_PesagemDetalhe::btnUltimaEtiquetaClick(QObject*) {
  // The key runs it whatever the button's state: Q as it is enabled, G and
  // C as it is shown.
  if (perfil_.tela == TelaPesagem::Quarteio ? !btnUltimaEtiqueta->isEnabled()
                                            : !BotaoVisivel(btnUltimaEtiqueta))
    return;
  if (!TemDireitoEstorno()) {
    ui::MessageBox(TF_PesagemDetalheEstorno::TextoSemPermissaoUltima(), kAtencao, ui::MB_ICONWARNING);
    return;
  }
  const bool corteMenor = perfil_.tela == TelaPesagem::CorteMenor;
  db::Query& q = *Q_UltimaEtiqueta;
  q.Close();
  q.ParamByName(QStringLiteral("username")).setAsString(UsuarioAtual());
  if (corteMenor) {
    // Text that is not a whole number becomes order 0 instead of raising an error, and the search
    // then runs for order 0.
    q.ParamByName(QStringLiteral("id_tabela_pcp"))
        .setAsFloat(rtl::StrToIntDef(rtl::Trim(edtOrdemProducao->text()), 0));
  } else {
    q.ParamByName(QStringLiteral("imprime_etiqueta")).setAsInteger(ProcessoEtiquetaProduto ? 1 : 0);
    q.ParamByName(QStringLiteral("Data_Movimentacao")).setValue(DataEntrada());
    q.ParamByName(QStringLiteral("id_linha_producao")).setAsFloat(U.IdLinhaProducao);
  }
  q.Open();
  // Entrada() can be used without a test here, because TemDireitoEstorno has already returned
  // false when there is no entry form. The parameters are opened for the line's company before the
  // limit is asked for below.
  if (!corteMenor) Entrada()->AbreParametros(LinhaEntrada(QStringLiteral("CODIGO_EMPRESA")));
  if (q.Eof()) {
    MostrarMensagemTela(this, QStringLiteral("Etiqueta Inexistente !"), 24);
    return;
  }
  const rtl::Variant limite = ParametroEntrada(QStringLiteral("LIMITE_TEMPO_ESTORNO_ETIQUETA"));
  // An empty parameter means 5 seconds. The limit itself still counts as in time: with 5, a label
  // 5 seconds old is printed and one of 6 is refused. The age is rounded down, so 5.9 seconds
  // counts as 5.
  const double segundosLimite = limite.isEmpty() ? 5 : limite.toDouble();
  if (segundosLimite >= q.FieldByName(QStringLiteral("limite_segundos_etiqueta")).AsFloat()) {
    try {
      Imprime_Etiquetas(q.FieldByName(QStringLiteral("id_lote_entrada")).AsFloat(),
                        q.FieldByName(QStringLiteral("id_idioma")).AsFloat(), 0, 0);
    } catch (const rtl::EAbort&) {
      throw;
    } catch (const std::exception&) {
      MostrarMensagemTela(this,
                          QStringLiteral("Erro ao Imprimir a Última Etiqueta : ") + U.NumeroEtiqueta +
                              QStringLiteral(". Tente Novamente!"),
                          20);
      // After the message the screens part ways: quartering and hook line clear the carcass and
      // end here, while the boning line clears with the other flag and lets the error go on to its
      // caller.
      if (!corteMenor) {
        LimpaDadosCarcaca(true);
        return;
      }
      LimpaDadosCarcaca(false);
      throw;
    }
    return;
  }
  ui::MessageBox(
      TF_PesagemDetalheEstorno::TextoLimite(rtl::FloatToStr(segundosLimite),
                                            ui::displayText(q.FieldByName(QStringLiteral("DATA_ETIQUETA")))),
      kAtencao, ui::MB_ICONWARNING);
}

// Opens the second copy dialog that fits the screen, with the reader's port closed meanwhile. Both
// the normal end and an exception pass through solta, which destroys the dialog and only then
// connects the reader again.
void TF_PesagemDetalhe::btnSegundaViaClick(QObject*) {
  if (parametroPeriferico.TipoLeitor == QStringLiteral("S")) FecharPorta(ComPortLeitor);
  std::unique_ptr<TF_PesagemDetalheEtiqueta> dialogo;
  if (perfil_.tela == TelaPesagem::Quarteio) {
    F_QuarteioDetalheEtiqueta = new TF_QuarteioDetalheEtiqueta(this);
    dialogo.reset(F_QuarteioDetalheEtiqueta);
  } else {
    F_PesagemGancheiraDetalheEtiqueta = new TF_PesagemGancheiraDetalheEtiqueta(this);
    dialogo.reset(F_PesagemGancheiraDetalheEtiqueta);
  }
  // The list's current box is offered.
  db::Query* lista = perfil_.tela == TelaPesagem::Gancheira ? Q_PesagemGancheira : Q_PesagemQuarteio;
  const QString coluna =
      perfil_.tela == TelaPesagem::Gancheira ? QStringLiteral("etiqueta") : QStringLiteral("NUMERO_CAIXA");
  if (lista && lista->Active() && !lista->Eof())
    dialogo->Edit1->setText(lista->FieldByName(coluna).AsString());
  const auto solta = [&] {
    F_QuarteioDetalheEtiqueta = nullptr;
    F_PesagemGancheiraDetalheEtiqueta = nullptr;
    dialogo.reset();
    ConectaLeitor();
  };
  try {
    dialogo->ShowModal();
  } catch (...) {
    solta();
    throw;
  }
  solta();
}

// Asks for a login first and opens the reprint only for a user who has the right. A login that was
// not completed ends without a message. The password form stays alive until the reprint form
// closes, since both run inside the same try.
void TF_PesagemDetalhe::btnSegundaViaGarraoClick(QObject*) {
  std::unique_ptr<TF_VerificaSenha> senha(ui::Application::instance().CreateForm(F_VerificaSenha));
  // The form was created through the global, so the global is cleared together with the owner and
  // cannot be used after the form is gone.
  const auto solta = [&] {
    senha.reset();
    F_VerificaSenha = nullptr;
  };
  try {
    senha->ShowModal();
    if (senha->Conectou) {
      // The supervisor's right, not the station user's.
      if (PermiteImpressaoSegundaVia(senha->Usuario->text()))
        AbreSegundaViaGarrao();
      else
        MostrarMensagemPadrao(
            QStringLiteral("Usuário sem permissão para emitir segunda via de etiqueta! Verifique "
                           "as permissões no cadastro de funcionário!"),
            27, true);
    }
  } catch (...) {
    solta();
    throw;
  }
  solta();
}

// A username with no employee record is refused, and so is a permission value other than 1.
bool TF_PesagemDetalhe::PermiteImpressaoSegundaVia(const QString& usuario) {
  db::Query q(BancoDaBiblioteca());
  q.setSQL(
      QStringLiteral("SELECT PERMITE_IMPRESSAO_2_VIA FROM KOVAR_RH.FUNCIONARIO WHERE USERNAME = :USUARIO"));
  q.ParamByName(QStringLiteral("USUARIO")).setAsString(usuario);
  q.Open();
  return !q.Eof() && q.Fields(0).AsFloat() == 1;
}

void TF_PesagemDetalhe::AbreSegundaViaGarrao() {
  std::unique_ptr<TF_PesagemGancheiraSegundaViaGarrao> reimpressao(
      ui::Application::instance().CreateForm(F_PesagemGancheiraSegundaViaGarrao));
  // Owner and global are released together here too, on the normal path and before an exception
  // goes on to btnSegundaViaGarraoClick, which then releases the password form.
  const auto solta = [&] {
    reimpressao.reset();
    F_PesagemGancheiraSegundaViaGarrao = nullptr;
  };
  try {
    reimpressao->ShowModal();
  } catch (...) {
    solta();
    throw;
  }
  solta();
}
