// The boning line's typed production order and its piece traceability.
#include "consulta.h"
#include "frame/c_pesquisaglobal5.h"
#include "frame/u_mensagem_padrao.h"
#include "peripherals/u_validacaoetiqueta.h"
#include "rtl/format.h"
#include "ui/form.h"
#include "ui/messages.h"
#include "weighing/u_entradapesagem.h"
#include "weighing/u_pesagemdetalhe.h"

namespace {

using weighing::Campo;
using weighing::Numero;

// An empty variant becomes a null string, so a test such as OPERACAO against "P" fails on a
// missing value and takes the other branch.
QString Texto(const rtl::Variant& v) { return v.isEmpty() ? QString() : v.toString(); }

// Finds the states of the order's history rows that are still open (DATA_FIM null), on one
// production line only. The caller reads just the first row. ORDER BY 1 makes that the lowest
// state, so when open rows hold both 'A' and another capital letter, 'A' comes first and the order
// counts as active.
const QString kSqlSituacaoOrdem = QStringLiteral(
    "SELECT DISTINCT H.SITUACAO\n"
    "  FROM KOVAR_PCP.TABELA_PCP T, KOVAR_PCP.HISTORICO_HORAS_TABELA_PCP H\n"
    " WHERE H.ID_TABELA_PCP = T.ID_TABELA_PCP\n"
    "   AND T.ORIGEM = 'P'\n"
    "   AND T.ID_LINHA_PRODUCAO = :id_linha_producao\n"
    "   AND T.ID_TABELA_PCP = :id_tabela_pcp\n"
    "   AND T.SITUACAO <> 'C'\n"
    "   AND H.DATA_FIM IS NULL\n"
    " ORDER BY 1");

// Can return several destinations. The sort makes the first row, the one the caller reads, the
// lowest ID_DESTINO_ABATE, so the answer does not depend on the order in which the database
// returns them.
const QString kSqlControleDestinoInterno = QStringLiteral(
    "SELECT D.UTILIZA_CONTROLE_PECA FROM KOVAR_PEC.DESTINO_ABATE D\n"
    " WHERE D.MERCADO_INTERNO = 1 AND D.TIPO_DESTINO = 'D'\n"
    " ORDER BY D.ID_DESTINO_ABATE");

const QString kSqlControleDestinoOrdemVenda = QStringLiteral(
    "SELECT D.UTILIZA_CONTROLE_PECA FROM KOVAR_VEN.ORDEM_VENDA OV, KOVAR_PEC.DESTINO_ABATE D\n"
    " WHERE D.ID_DESTINO_ABATE = OV.ID_DESTINO_ABATE\n"
    "   AND OV.ID_ORDEM_VENDA = :id_ordem_venda");

}  // namespace

QString TF_PesagemDetalhe::TextoOrdemNaoLocalizada(double idLinhaProducao) {
  return QStringLiteral("ATENÇÃO! Ordem de Produção não localizada para a linha de produção ") +
         rtl::FloatToStr(idLinhaProducao) + QStringLiteral(". Por favor verifique.");
}

QString TF_PesagemDetalhe::TextoOrdemInativa(const QString& ordem) {
  return QStringLiteral("ATENÇÃO! A Ordem de Produção ") + ordem +
         QStringLiteral(" não está ativa no controle de produção. Por favor verifique.");
}

QString TF_PesagemDetalhe::TextoSemPecasRestantes(const QString& produzidas, double restante) {
  return QStringLiteral("Rastreabilidade Ativada para esta OP!\r\rQuantidade de Peças informada (") +
         produzidas + QStringLiteral(") ultrapassou a quantidade restante possível(") +
         rtl::FloatToStr(restante) + QStringLiteral(") em Relação a Matéria Prima que Entrou na Produção!");
}

// Separates a balance that still admits a piece from a spent one: 1 gives false, while 0 and -2
// both give true. ValidaRastreabilidadePecas also passes 0 when its query finds no row, so a
// missing balance is refused too.
bool TF_PesagemDetalhe::SemPecasRestantes(double restante) {
  // An exceeded balance leaves no room either.
  return restante <= 0;
}

// The traceability SQL is set once here, and AbreRastreabilidade afterwards only binds and reopens
// it. The query and the order field are tested apart, because a screen without the field must not
// get its handlers but may still have the query.
void TF_PesagemDetalhe::PreparaOrdem() {
  if (Q_Rastreabilidade) Q_Rastreabilidade->setSQL(SqlRastreabilidadePecas());
  if (!edtOrdemProducao) return;
  ui::setOnEnter(edtOrdemProducao, [this] { edtOrdemProducaoEnter(); });
  ui::setOnExit(edtOrdemProducao, [this] { return edtOrdemProducaoExit(); });
  ui::setOnKeyDown(edtOrdemProducao, [this](int& key, Qt::KeyboardModifiers) {
    if (key == Qt::Key_F3) btnOrdemProducaoClick(btnOrdemProducao);
  });
}

// Remembers the number held on entry, so the exit handler can tell a changed order from an
// untouched one. Blank or non-numeric text is remembered as 0.
void TF_PesagemDetalhe::edtOrdemProducaoEnter() {
  U.OrdemProducaoAnterior = rtl::StrToIntDef(edtOrdemProducao->text().trimmed(), 0);
}

void TF_PesagemDetalhe::btnOrdemProducaoClick(QObject*) {
  // F3 in the order field calls this directly, so the button's own disabled state would not stop
  // it without this test.
  if (!btnOrdemProducao || !btnOrdemProducao->isEnabled()) return;
  // Recorded here as well as on entry: focusing a field that already has the focus raises no enter
  // event, and the exit handler called below compares against this value.
  U.OrdemProducaoAnterior = rtl::StrToIntDef(edtOrdemProducao->text().trimmed(), 0);
  Foca(edtOrdemProducao);
  // The conditions match those the exit handler checks (this line, origin 'P', not 'C', an open
  // row in state 'A'), so a chosen order passes unless its state changes meanwhile. The line's id
  // is a double written with 'f' and no decimals. The default format would turn 1234567 into
  // 1.23457e+06.
  const QString sql = QStringLiteral(
                          "SELECT DISTINCT T.ID_TABELA_PCP \"Ordem Produção\", T.DESCRICAO \"Descrição\",\n"
                          "       T.DATA_PROGRAMACAO \"Data Programação\"\n"
                          "  FROM KOVAR_PCP.TABELA_PCP T, KOVAR_PCP.HISTORICO_HORAS_TABELA_PCP H\n"
                          " WHERE H.ID_TABELA_PCP = T.ID_TABELA_PCP\n"
                          "   AND T.ORIGEM = 'P'\n"
                          "   AND T.SITUACAO <> 'C'\n"
                          "   AND H.SITUACAO = 'A'\n"
                          "   AND H.DATA_FIM IS NULL\n"
                          "   AND T.ID_LINHA_PRODUCAO = ") +
                      QString::number(U.IdLinhaProducao, 'f', 0);
  const rtl::Variant ordem = F_PesquisaGlobal5->Open(sql, 1, 1, 3, pgWordSearch, QString());
  // Nothing was chosen: the typed order and its product stay as they were.
  if (ordem.isEmpty()) return;
  edtOrdemProducao->setText(ordem.toString());
  // Setting the text does not move the focus, so the check is run by hand. Its result is not
  // needed here, since no exit is waiting for an answer.
  edtOrdemProducaoExit();
}

// Decides whether the focus may leave the order field; false holds it there. A blank or unchanged
// order is accepted without a query. Any other number must be an active order of this line, and
// whichever way that goes the product is cleared, because it was looked up within the previous
// order.
bool TF_PesagemDetalhe::edtOrdemProducaoExit() {
  const QString texto = edtOrdemProducao->text().trimmed();
  if (texto.isEmpty()) {
    // Cleared before the call so that the product handler sees an empty code. On the CorteMenor
    // screen that stops the weighing and, if a product was remembered, closes its query too.
    edtProduto->clear();
    edtProdutoExit();
    return true;
  }
  // Not a number: the conversion's error goes to the default error display.
  U.OrdemProducaoDigitada = static_cast<int>(rtl::StrToInt(texto));
  // With 120 on entry and 120 on leaving, neither the database nor the product already chosen is
  // touched.
  if (U.OrdemProducaoDigitada == U.OrdemProducaoAnterior) return true;

  db::Query q(Q_Produto->database());
  q.setSQL(kSqlSituacaoOrdem);
  q.ParamByName(QStringLiteral("id_linha_producao")).setAsFloat(U.IdLinhaProducao);
  q.ParamByName(QStringLiteral("id_tabela_pcp")).setAsInteger(U.OrdemProducaoDigitada);
  q.Open();
  QString recusa;
  // No row means that the order is unknown, belongs to another line or origin, has SITUACAO 'C',
  // or has no open history row. An order that is found but whose first state is not 'A' gets the
  // other message.
  if (q.Eof())
    recusa = TextoOrdemNaoLocalizada(U.IdLinhaProducao);
  else if (q.FieldByName(QStringLiteral("SITUACAO")).AsString() != QLatin1String("A"))
    recusa = TextoOrdemInativa(texto);
  if (!recusa.isEmpty()) {
    ui::MessageDlg(recusa, ui::MsgType::Error, ui::mbOK);
    // The exit is refused only if the field really took the focus back. If it could not, true lets
    // the focus go on.
    const bool focou = Foca(edtOrdemProducao);
    edtProduto->clear();
    edtProdutoExit();
    return !focou;
  }

  AbreGradesGancheira();
  edtProduto->clear();
  // The entry form may not exist, in which case only U.OrdemProducaoDigitada holds the new order.
  if (TF_EntradaPesagem* e = Entrada()) e->id_tabela_pcp = U.OrdemProducaoDigitada;
  return true;
}

void TF_PesagemDetalhe::VerificaControlePecas() { DecisaoControlePecas(Q_Produto); }

// Decides whether pieces are counted against the raw material, then shows or hides the panel and
// fills it. A closed or empty origem changes nothing. An OPERACAO other than "P" keeps the earlier
// decision but still refreshes the panel from it.
void TF_PesagemDetalhe::DecisaoControlePecas(db::Query* origem) {
  if (!origem || !origem->Active() || origem->IsEmpty()) return;
  if (Texto(Campo(origem, QStringLiteral("OPERACAO"))) == QLatin1String("P")) {
    try {
      db::Query q(origem->database());
      const rtl::Variant ordemVenda = Campo(origem, QStringLiteral("ID_ORDEM_VENDA"));
      // Without a sales order the piece is taken as going to the internal market, so the first
      // destination of that market answers. With one, the order's own destination does.
      if (ordemVenda.isEmpty()) {
        q.setSQL(kSqlControleDestinoInterno);
      } else {
        q.setSQL(kSqlControleDestinoOrdemVenda);
        q.ParamByName(QStringLiteral("id_ordem_venda")).setAsFloat(ordemVenda.toDouble());
      }
      q.Open();
      // Three things must hold: a destination was found, its flag is exactly 1, and the entry's
      // row does not switch the control off. A destination with 1 and DESATIVAR_CONTROLE_PC_PRODUZ
      // at 1 gives false.
      utilizaControlePC = !q.Eof() && q.Fields(0).AsInteger() == 1 &&
                          Numero(LinhaEntrada(QStringLiteral("DESATIVAR_CONTROLE_PC_PRODUZ"))) == 0;
    } catch (...) {
      // A failed query turns the control off, and ValidaRastreabilidadePecas then accepts without
      // counting.
      utilizaControlePC = false;
    }
  }
  if (gbRastreabilidadePc) gbRastreabilidadePc->setVisible(utilizaControlePC);
  if (utilizaControlePC)
    AbreRastreabilidade(Texto(Campo(origem, QStringLiteral("CODIGO_PRODUTO"))),
                        Numero(Campo(origem, QStringLiteral("ID_ITEM_TABELA_PCP"))));
}

void TF_PesagemDetalhe::AbreRastreabilidade(const QString& codigoProduto, double idItemTabelaPcp) {
  try {
    // Closed before binding so that the reopening runs with the new product and item instead of
    // keeping the old rows.
    Q_Rastreabilidade->Close();
    LigaRastreabilidadePecas(*Q_Rastreabilidade, codigoProduto, rtl::Variant(idItemTabelaPcp));
    Q_Rastreabilidade->Open();
  } catch (...) {
    // The panel keeps what it showed.
    return;
  }
  // Any of the labels may be absent on a screen, so each is tested before it is filled.
  const auto mostra = [this](QLabel* l, const char* coluna) {
    if (l) l->setText(rtl::FloatToStr(Numero(Campo(Q_Rastreabilidade, QLatin1String(coluna)))));
  };
  mostra(lblProduzidas, "QUANTIDADE_PC_SAIDA_PRODUTO");
  mostra(lblRestante, "QUANTIDADE_PC_RESTANTE");
  mostra(lblPecasTotais, "QUANTIDADE_PC_ENTRADA_CONV");
  mostra(lblProduzidasGrupo, "QUANTIDADE_PC_SAIDA_GRUPO");
}

// Called before a piece is accepted: true lets it go on. A false result comes with erro set, both
// when the balance is spent and when it could not be read.
bool TF_PesagemDetalhe::ValidaRastreabilidadePecas() {
  if (!utilizaControlePC) return true;
  double restante = 0;
  try {
    // Counted afresh: the panel may be older than the pieces stored since.
    db::Query q(Q_Produto->database());
    // A query of its own, so the panel's open rows and labels are left alone while the balance is
    // read.
    q.setSQL(SqlRastreabilidadePecas());
    LigaRastreabilidadePecas(q, Texto(Campo(Q_Produto, QStringLiteral("CODIGO_PRODUTO"))),
                             Campo(Q_Produto, QStringLiteral("ID_ITEM_TABELA_PCP")));
    q.Open();
    restante = q.Eof() ? 0 : q.FieldByName(QStringLiteral("QUANTIDADE_PC_RESTANTE")).AsFloat();
  } catch (...) {
    // The balance is unknown, so the piece is refused. No message is shown from here; erro is the
    // only sign.
    erro = true;
    return false;
  }
  if (!SemPecasRestantes(restante)) return true;
  MostrarMensagemPadrao(
      TextoSemPecasRestantes(
          rtl::FloatToStr(Numero(Campo(Q_Rastreabilidade, QStringLiteral("QUANTIDADE_PC_SAIDA_PRODUTO")))),
          restante),
      24, true);
  // The focus returns to the product and its description is cleared, so the operator starts again
  // from the product choice.
  Foca(edtProduto);
  txtProduto->clear();
  erro = true;
  return false;
}
