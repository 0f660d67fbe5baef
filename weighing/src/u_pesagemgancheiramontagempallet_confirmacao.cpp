// The pallet assembly's chamber and address, their check and the
// confirmation: the pallet allocated to the address and every listed box
// added to it, in one transaction.
#include <cmath>

#include "db/database.h"
#include "frame/c_pesquisaglobal5.h"
#include "frame/u_commitconfirmado.h"
#include "frame/u_kovar.h"
#include "rtl/exceptions.h"
#include "ui/messages.h"
#include "weighing/u_montagempallet.h"
#include "weighing/u_pesagemgancheiramontagempallet.h"

namespace {

// Gives the listed boxes a chamber and an address and records the assembly. Leaving the chamber
// field proposes an address, and leaving the address field shows its description or, where no
// chamber is asked for, fills in the chamber from it; the search buttons end in the same two
// exits. On confirmation ValidaEnderecoMontagem turns the chamber code into V_ID_CAMARA, which
// GravaMontagem then uses, so the check has to come first. GravaMontagem neither opens nor commits
// the transaction: b_confirmaClick does, and rolls it back when an exception comes out.
bool Vazio(const rtl::Variant& v) { return v.isNull() || v.isEmpty(); }

// Formatting the double directly would give 1.23457e+06 for 1234567; rounding to an integer first
// gives "1234567", fit for SQL text and messages.
QString Inteiro(double v) { return QString::number(std::llround(v)); }

}  // namespace

// A blank field counts as 0, which the methods here take as no chamber given.
double TF_PesagemGancheiraMontagemPallet::CamaraDigitada() const {
  return nEdtCamara->text().trimmed().isEmpty() ? 0.0 : nEdtCamara->Value();
}

bool TF_PesagemGancheiraMontagemPallet::nEdtCamaraExit() {
  const double camara = CamaraDigitada();
  if (camara == 0) {
    lblCamara->clear();
    return true;
  }
  // The chamber is looked up by the code the operator knows, CODIGO_CAMARA; the internal ID_CAMARA
  // is fetched only on confirmation.
  const rtl::Variant descricao = BuscaCampo(QStringLiteral("KOVAR_MAT.CAMARA"), QStringLiteral("DESCRICAO"),
                                            QStringLiteral("CODIGO_CAMARA"), QString(), rtl::Variant(camara));
  const bool achou = !Vazio(descricao);
  if (achou) {
    lblCamara->setText(descricao.toString());
  } else {
    lblCamara->clear();
    ui::ShowMessage(QStringLiteral("Câmara Inexistente"));
  }
  db::Query& q = *Q_Endereco;
  q.Close();
  q.ParamByName(QStringLiteral("CODIGO_CAMARA")).setAsFloat(camara);
  q.ParamByName(QStringLiteral("CODIGO_EMPRESA")).setValue(EmpresaAtual());
  q.Open();
  // The chamber's first available address, by description, replaces what the address field held.
  // Setting the value does not leave the field, so the exit handler is called to show the
  // description. With no address available the field keeps its content.
  if (!q.Eof()) {
    nEdtEndereco->setValue(q.FieldByName(QStringLiteral("ID_ENDERECO_ALMOXARIFADO")).AsFloat());
    nEdtEnderecoExit();
  }
  // An unknown chamber keeps the focus.
  return achou;
}

bool TF_PesagemGancheiraMontagemPallet::nEdtEnderecoExit() {
  const bool camaraInformada = informaCamara();
  // The chamber is zeroed so that the one derived from the previous address does not limit this
  // search. If address 5 in chamber 3 is followed by address 9 in chamber 4, a leftover 3 would
  // find no row.
  if (!camaraInformada) nEdtCamara->setValue(0);
  db::Query q(BancoDaBiblioteca());
  // A chamber of 0 switches the chamber condition off. The outer join keeps an address that has no
  // chamber, which an inner join would drop.
  q.setSQL(QStringLiteral(
      "SELECT E.ID_ENDERECO_ALMOXARIFADO, E.DESCRICAO, C.CODIGO_CAMARA\n"
      "  FROM KOVAR_MAT.ENDERECO_ALMOXARIFADO E\n"
      "  JOIN KOVAR_MAT.ALMOXARIFADO A ON A.CODIGO_ALMOXARIFADO = E.CODIGO_ALMOXARIFADO\n"
      "  LEFT JOIN KOVAR_MAT.CAMARA C ON C.ID_CAMARA = E.ID_CAMARA\n"
      " WHERE E.ATIVO = 1\n"
      "   AND ((E.UNICO = 1 AND NVL(E.ALOCADO, 0) = 0) OR E.UNICO = 0)\n"
      "   AND A.CODIGO_EMPRESA = :codigo_empresa\n"
      "   AND E.ID_ENDERECO_ALMOXARIFADO = :id_endereco\n"
      "   AND (:codigo_camara::numeric = 0 OR C.CODIGO_CAMARA = :codigo_camara::numeric)"));
  q.ParamByName(QStringLiteral("codigo_empresa")).setValue(EmpresaAtual());
  q.ParamByName(QStringLiteral("id_endereco")).setAsFloat(nEdtEndereco->Value());
  q.ParamByName(QStringLiteral("codigo_camara")).setAsFloat(CamaraDigitada());
  q.Open();
  // An address not found only blanks the description and the cursor still goes on; the refusal
  // with a message is left to ValidaEnderecoMontagem.
  lblEndereco->setText(q.Eof() ? QString() : q.FieldByName(QStringLiteral("DESCRICAO")).AsString());
  if (!camaraInformada)
    nEdtCamara->setValue(q.Eof() ? 0.0 : q.FieldByName(QStringLiteral("CODIGO_CAMARA")).AsFloat());
  return true;
}

void TF_PesagemGancheiraMontagemPallet::b_CamaraClick() {
  nEdtCamara->setFocus();
  const rtl::Variant v = F_PesquisaGlobal5->Open(
      QStringLiteral("SELECT CODIGO_CAMARA \"Código\", DESCRICAO \"Descrição\", NUMERO_CAMARA \"Número Câmara\"\n"
                     "  FROM KOVAR_MAT.CAMARA"),
      1, 1, 1, pgWordSearch, QString());
  // An empty answer means nothing was chosen, and the chamber typed before stays as it was.
  if (Vazio(v)) return;
  nEdtCamara->setValue(v.toDouble());
  nEdtCamaraExit();
}

void TF_PesagemGancheiraMontagemPallet::b_enderecoClick() {
  nEdtEndereco->setFocus();
  // Numbers of the program's own, formatted as whole numbers.
  QString sql = QStringLiteral(
                    "SELECT E.ID_ENDERECO_ALMOXARIFADO \"Código\", E.DESCRICAO \"Descrição\"\n"
                    "  FROM KOVAR_MAT.ENDERECO_ALMOXARIFADO E\n"
                    "  JOIN KOVAR_MAT.ALMOXARIFADO A ON A.CODIGO_ALMOXARIFADO = E.CODIGO_ALMOXARIFADO\n"
                    "  LEFT JOIN KOVAR_MAT.CAMARA C ON C.ID_CAMARA = E.ID_CAMARA\n"
                    " WHERE E.ATIVO = 1\n"
                    "   AND ((E.UNICO = 1 AND NVL(E.ALOCADO, 0) = 0) OR E.UNICO = 0)\n"
                    "   AND A.CODIGO_EMPRESA = ") +
                Inteiro(EmpresaAtual().toDouble());
  // The chamber limits the search only when the operator is asked for one. Otherwise the company's
  // available addresses are listed whatever their chamber, and the choice brings its chamber with
  // it.
  if (informaCamara()) sql += QStringLiteral("\n   AND C.CODIGO_CAMARA = ") + Inteiro(CamaraDigitada());
  const rtl::Variant v = F_PesquisaGlobal5->Open(sql, 1, 2, 1, pgWordSearch, QString());
  if (Vazio(v)) return;
  nEdtEndereco->setValue(v.toDouble());
  nEdtEnderecoExit();
}

bool TF_PesagemGancheiraMontagemPallet::ValidaEnderecoMontagem() {
  // Fills V_ID_CAMARA as well as checking it, so this has to run right before GravaMontagem, which
  // passes the value to both procedures.
  V_ID_CAMARA = BuscaCampo(QStringLiteral("KOVAR_MAT.CAMARA"), QStringLiteral("ID_CAMARA"),
                           QStringLiteral("CODIGO_CAMARA"), QString(), rtl::Variant(CamaraDigitada()));
  if (Vazio(V_ID_CAMARA)) {
    V_ID_CAMARA = rtl::Variant::null();
    // With the chamber hidden it can only come from the address, so the operator is told to give
    // the address instead.
    Mensagem(informaCamara() ? QStringLiteral("Necessário informar a Câmara!")
                             : QStringLiteral("Necessário informar o Endereço!"));
    return false;
  }
  db::Query q(BancoDaBiblioteca());
  // Company and allocation are read as columns and not used as conditions, so that each refusal
  // below gets its own message. An inactive address, or one in another chamber, returns no row.
  q.setSQL(QStringLiteral(
      "SELECT A.CODIGO_EMPRESA, E.UNICO, NVL(E.ALOCADO, 0) ALOCADO\n"
      "  FROM KOVAR_MAT.ENDERECO_ALMOXARIFADO E\n"
      "  LEFT JOIN KOVAR_MAT.ALMOXARIFADO A ON A.CODIGO_ALMOXARIFADO = E.CODIGO_ALMOXARIFADO\n"
      " WHERE E.ATIVO = 1\n"
      "   AND E.ID_CAMARA = :id_camara\n"
      "   AND E.ID_ENDERECO_ALMOXARIFADO = :id_endereco"));
  q.ParamByName(QStringLiteral("id_camara")).setValue(V_ID_CAMARA);
  q.ParamByName(QStringLiteral("id_endereco")).setAsFloat(nEdtEndereco->Value());
  q.Open();
  if (q.Eof()) {
    Mensagem(QStringLiteral("Endereço não encontrado ou não disponível!"));
    return false;
  }
  if (q.FieldByName(QStringLiteral("CODIGO_EMPRESA")).AsFloat() != EmpresaAtual().toDouble()) {
    Mensagem(QStringLiteral("O Endereço informado pertence a outra empresa!"));
    return false;
  }
  // Only an exclusive address can be taken: UNICO 1 with ALOCADO 1 is refused, while UNICO 0 with
  // ALOCADO 1 passes and holds several pallets.
  if (q.FieldByName(QStringLiteral("UNICO")).AsFloat() == 1 && q.FieldByName(QStringLiteral("ALOCADO")).AsFloat() == 1) {
    Mensagem(QStringLiteral("Endereço informado já alocado!"));
    return false;
  }
  return true;
}

void TF_PesagemGancheiraMontagemPallet::b_confirmaClick() {
  if (ui::MessageDlg(QStringLiteral("Deseja realmente Confirmar o processo?"), ui::MsgType::Confirmation,
                     ui::mbYesNo) != ui::mrYes)
    return;
  if (!Q_EnderecamentoPallet->Active() || v_id_pallet == 0) {
    Mensagem(QStringLiteral("Pallet não informado!"));
    return;
  }
  // The check shows its own message, so nothing more is said here; it comes before the transaction
  // starts, and a refusal leaves nothing to undo.
  if (!ValidaEnderecoMontagem()) return;
  db::Database& banco = BancoDaBiblioteca();
  // A row another session holds fails its statement with the server's word
  // and the whole assembly is rolled back, the connection kept; waiting it
  // out to the statement's bound would lose the connection and say less.
  const db::LockWaitBound limiteTravas(kEsperaMaximaTravaMs);
  try {
    if (!banco.inTransaction()) banco.startTransaction();
    Q_EnderecamentoPallet->First();
    GravaMontagem();
    // A COMMIT whose reply was lost: the pallet held no box before, so a box
    // on it tells the assembly was recorded.
    const double pallet = v_id_pallet;
    CommitConfirmado(banco, [&] {
      return ExisteRegistro(banco, QStringLiteral("SELECT 1 FROM kovar_pcp.lote_entrada WHERE id_pallet = :id"),
                            pallet);
    });
  } catch (const rtl::EAbort&) {
    // An EAbort goes on unchanged, without the cancellation text added to other errors below.
    if (banco.inTransaction()) banco.rollback();
    throw;
  } catch (const std::exception&) {
    const QString texto = rtl::exceptionMessage(std::current_exception());
    // The transaction may already have ended by the time the error arrives, hence the test before
    // the rollback.
    if (banco.inTransaction()) banco.rollback();
    // The list keeps its rows for another try.
    throw rtl::Exception(texto + QLatin1Char('\r') + QLatin1Char('\r') + QStringLiteral("Operação cancelada!"));
  }
  ui::MessageBox(TextoConcluido(), QStringLiteral(".:: Informação ::."), ui::MB_OK | ui::MB_ICONINFORMATION);
  CancelaMontagem();
  ReabreGradeMontagem();
  // An assembled pallet takes no further box: the next label needs a new
  // pallet label.
  v_id_pallet = 0;
  // The query is closed along with the id, because a hook label takes the pallet's id and type
  // from its row.
  Q_BuscaPallet->Close();
  edtPallet->clear();
  edtPallet->setFocus();
}

// Works in a fixed order: lock the pallet and check that it is empty, allocate it, free its old
// address, add the boxes. An exception at any point goes up to b_confirmaClick, which undoes the
// steps before it.
void TF_PesagemGancheiraMontagemPallet::GravaMontagem() {
  db::Database& banco = BancoDaBiblioteca();
  const double pallet = v_id_pallet;
  const double endereco = nEdtEndereco->Value();
  db::Query q(banco);
  // The pallet's present address; a pallet that holds boxes already (from
  // another station meanwhile) takes no more.
  q.setSQL(QStringLiteral(
      "SELECT P.ID_ENDERECO_ALMOXARIFADO,\n"
      "       (SELECT 1 FROM KOVAR_PCP.LOTE_ENTRADA L WHERE L.ID_PALLET = P.ID_PALLET LIMIT 1) MONTADO\n"
      "  FROM KOVAR_PCP.PALLET P\n"
      " WHERE P.ID_PALLET = :id_pallet\n"
      "   FOR UPDATE OF P"));
  q.ParamByName(QStringLiteral("id_pallet")).setAsFloat(pallet);
  q.Open();
  // Stays null when the pallet has no address yet, and then there is nothing to free further down.
  rtl::Variant anterior = rtl::Variant::null();
  if (!q.Eof()) {
    anterior = q.FieldByName(QStringLiteral("ID_ENDERECO_ALMOXARIFADO")).AsVariant();
    // Repeats the check made when the label was read, now with the pallet's row locked until the
    // transaction ends, so a second station confirming the same pallet cannot pass it at the same
    // time.
    if (q.FieldByName(QStringLiteral("MONTADO")).AsFloat() == 1)
      throw rtl::Exception(weighing::TextoPalletMontado(Inteiro(pallet)));
  }
  q.Close();

  q.setSQL(QStringLiteral(
      "CALL pkg_pallet.alocar_pallet(:p_id_pallet::numeric, :p_id_endereco_almoxarifado::numeric, "
      ":p_id_camara::numeric)"));
  q.ParamByName(QStringLiteral("p_id_pallet")).setAsFloat(pallet);
  q.ParamByName(QStringLiteral("p_id_endereco_almoxarifado")).setAsFloat(endereco);
  q.ParamByName(QStringLiteral("p_id_camara")).setValue(V_ID_CAMARA);
  q.ExecSQL();

  // The old address is freed, unless the pallet stays where it stood.
  if (!Vazio(anterior) && anterior.toDouble() != endereco) {
    q.setSQL(QStringLiteral(
        "UPDATE KOVAR_MAT.ENDERECO_ALMOXARIFADO SET ALOCADO = 0 WHERE ID_ENDERECO_ALMOXARIFADO = :id_endereco"));
    q.ParamByName(QStringLiteral("id_endereco")).setValue(anterior);
    q.ExecSQL();
  }

  q.setSQL(QStringLiteral("UPDATE KOVAR_PCP.QUARTEIO SET ID_PALLET = :id_pallet WHERE ID_PALLET = :id_pallet"));
  q.ParamByName(QStringLiteral("id_pallet")).setAsFloat(pallet);
  q.ExecSQL();

  q.setSQL(QStringLiteral(
      "CALL pkg_pallet.adiciona_caixa_pallet(:id_pallet::numeric, :id_camara::numeric, :id_lote_entrada::numeric)"));
  ui::ClientDataSet& lista = *Q_EnderecamentoPallet;
  // The column is looked up once. Rows are then read by index, so the loop does not depend on the
  // list's current row.
  const int coluna = lista.fieldIndex(QStringLiteral("ID_LOTE_ENTRADA"));
  for (int i = 0; i < lista.RecordCount(); ++i) {
    q.ParamByName(QStringLiteral("id_pallet")).setAsFloat(pallet);
    q.ParamByName(QStringLiteral("id_camara")).setValue(V_ID_CAMARA);
    q.ParamByName(QStringLiteral("id_lote_entrada")).setValue(lista.valueAt(i, coluna));
    // One failing box cancels the whole assembly, including the boxes already added. The server's
    // text is kept in front, and b_confirmaClick appends its own cancellation line after the
    // rollback.
    try {
      q.ExecSQL();
    } catch (const db::EDatabaseError& e) {
      AtivaDescarteNulosLeitor();
      throw rtl::Exception(e.message() + QLatin1Char('\r') + QStringLiteral("Problemas na inserção da Etiqueta.") +
                           QLatin1Char('\r') + QStringLiteral("Processo Cancelado!"));
    }
  }
}
