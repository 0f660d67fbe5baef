// Box numbering and the checks of a label.
#include "peripherals/u_validacaoetiqueta.h"

#include <cmath>

#include "db/database.h"
#include "frame/u_kovar.h"
#include "peripherals/u_etiquetazpl.h"
#include "peripherals/u_geraetiquetatesteira.h"
#include "peripherals/u_leiturasetiqueta.h"
#include "rtl/datetime.h"
#include "rtl/exceptions.h"
#include "rtl/format.h"
#include "rtl/strings.h"
#include "u_validacaoetiqueta_comum.h"

namespace validacaoetiqueta {

// Turns a null lookup into an exception, so callers can use the reference without a check.
// GerarNumeroCaixa calls it inside its try blocks and ends with an empty result, while the
// constructor of Validacao has no handler and lets the error leave ValidarEtiqueta.
db::Database& banco(const QString& nome) {
  db::Database* b = FindDatabase(nome);
  if (!b) throw db::EDatabaseError(QStringLiteral("Database ") + nome + QStringLiteral(" not found"));
  return *b;
}

// Must be called from inside a catch block: elsewhere std::current_exception() holds no exception
// to describe.
QString erroAtual() { return rtl::exceptionMessage(std::current_exception()); }

// Zero stands for "no value" here and is stored as null, so a genuine zero cannot be written
// through this helper.
void numeroNuloSeZero(db::Param& p, double v) {
  if (v == 0)
    p.clear();
  else
    p.setAsFloat(v);
}

// Text is parsed as a date and, when it does not parse, is stored as null without an error. Values
// of other types go through toDateTime, and an empty variant becomes null before its type is
// looked at.
void dataOuNulo(db::Param& p, const rtl::Variant& v) {
  if (v.isEmpty()) {
    p.clear();
    return;
  }
  if (v.type() == rtl::Variant::Type::Text) {
    rtl::DateTime d;
    if (rtl::TryStrToDate(rtl::Trim(v.toString()), d))
      p.setAsDateTime(d);
    else
      p.clear();
    return;
  }
  p.setAsDateTime(v.toDateTime());
}

// Every condition must hold at once. Raw-material returns are left out here, whereas
// Validacao::cotaDaOrdemGenerica measures them too and refuses them when they exceed the quota.
bool cotaSeAplica(const TEtiqueta& e) {
  return e.validaTesteira && e.OrdemProducaoGenerica && e.origemProcessoLinha != QLatin1String("T") &&
         e.operacaoProcessoTela != QLatin1String("RE") && e.operacaoProcessoTela != QLatin1String("RP") &&
         !e.etiquetaRetornoMateriaPrima;
}

// Builds the query and binds its values but does not open it, so that it can either join a batch
// or be opened on its own by ultrapassaCota. The quota is the planned quantity plus its tolerance
// in percent: 1000 with a tolerance of 5 gives 1000 + 1000 * 5 / 100 = 1050, and a null tolerance
// counts as 0. The joins and the GROUP BY give no row at all for an item that has no lot yet.
std::unique_ptr<db::Query> consultaCota(db::Database& b, const TEtiqueta& e) {
  auto consulta = std::make_unique<db::Query>(b);
  db::Query& q = *consulta;
  q.add(kTag + QStringLiteral(" SELECT COUNT(l.id_lote_entrada) quantidade, SUM(l.peso) peso, i.situacao,"));
  q.add(QStringLiteral("       i.quantidade_produzir + (i.quantidade_produzir * nvl(i.tolerancia, 0) / 100) cota"));
  q.add(QStringLiteral("  FROM KOVAR_VEN.PRODUTO p, KOVAR_PCP.LOTE_ENTRADA l, KOVAR_PCP.ITEM_TABELA_PCP i"));
  q.add(QStringLiteral(" WHERE l.id_tabela_pcp = i.id_tabela_pcp"));
  q.add(QStringLiteral("   AND l.sequencial_produto = p.sequencial_produto"));
  q.add(QStringLiteral("   AND i.sequencial_produto = p.sequencial_produto"));
  q.add(QStringLiteral("   AND i.id_tabela_pcp = :id_tabela_pcp"));
  q.add(QStringLiteral("   AND p.codigo_produto = :codigo_produto"));
  q.add(QStringLiteral("   AND l.id_item_tabela_pcp = :id_item_tabela_pcp"));
  q.add(QStringLiteral("   AND i.id_item_tabela_pcp = :id_item_tabela_pcp"));
  q.add(QStringLiteral(" GROUP BY i.situacao, i.quantidade_produzir, i.tolerancia"));
  numeroOuNulo(q.ParamByName(QStringLiteral("id_tabela_pcp")), e.idTabelaPcp);
  q.ParamByName(QStringLiteral("codigo_produto")).setAsFloat(rtl::Trim(e.codigoProduto).toDouble());
  numeroOuNulo(q.ParamByName(QStringLiteral("id_item_tabela_pcp")), e.idItemTabelaPcp);
  return consulta;
}

bool ultrapassaCota(db::Database& b, const TEtiqueta& e, double pesoExtra, double quantidadeExtra) {
  return ultrapassaCota(*consultaCota(b, e), e, pesoExtra, quantidadeExtra);
}

// Tells whether the lots already recorded plus the extra amount pass the quota. The comparison is
// strict: with a quota of 1050 and 1040 recorded, an extra 10 still fits and an extra 10.5 does
// not. No row, or an item whose situation is not "A", counts as not exceeded.
bool ultrapassaCota(db::Query& q, const TEtiqueta& e, double pesoExtra, double quantidadeExtra) {
  q.Open();
  if (q.Eof()) return false;
  if (q.FieldByName(QStringLiteral("situacao")).AsString() != QLatin1String("A")) return false;
  const double cota = q.FieldByName(QStringLiteral("cota")).AsFloat();
  double produzido;
  // Products with unit "U" are measured by the number of lots; the others are measured by the
  // summed weight. The caller supplies both extras and one of them is ignored.
  if (e.unidadeMedidaProduto != QLatin1String("U"))
    produzido = q.FieldByName(QStringLiteral("peso")).AsFloat() + pesoExtra;
  else
    produzido = q.FieldByName(QStringLiteral("quantidade")).AsFloat() + quantidadeExtra;
  return produzido > cota;
}

// Sets the situation that Validacao::situacaoDoItem later refuses as already concluded. Both the
// item and the product must match, otherwise no row changes. Errors are left to the caller.
void fechaItem(db::Database& b, const TEtiqueta& e) {
  db::Query q(b);
  q.add(kTag + QStringLiteral(" UPDATE KOVAR_PCP.ITEM_TABELA_PCP SET situacao = 'C'"));
  q.add(QStringLiteral(" WHERE id_item_tabela_pcp = :id_item_tabela_pcp AND sequencial_produto = :sequencial_produto"));
  numeroOuNulo(q.ParamByName(QStringLiteral("id_item_tabela_pcp")), e.idItemTabelaPcp);
  q.ParamByName(QStringLiteral("sequencial_produto")).setAsFloat(e.sequencialProduto);
  q.ExecSQL();
}

// An empty texto in the result means that the box is accepted; produtoInformado and pesoInformado
// both test for exactly that.
RecusaDaCaixa semProduto(const TEtiqueta& e) {
  if (rtl::Trim(e.codigoProduto).isEmpty()) return {QStringLiteral("Informe o Produto!"), 35};
  return {};
}

// A box of no weight, or less, is never a box.
RecusaDaCaixa semPeso(const TEtiqueta& e) {
  // With validaPeso off, a zero or negative weight passes here.
  if (e.validaPeso && e.pesoLiquido <= 0) return {QStringLiteral("Peso inválido!\rPeso 0(zerado)!"), 30};
  return {};
}

}  // namespace validacaoetiqueta

using namespace validacaoetiqueta;

// ---- numbering ----

QString GerarNumeroCaixa(TGeraEtiquetaTesteira& job) {
  // Works in two steps with separate handlers: first the factory code of the line is stored in the
  // label, then the number is composed. A failure in the first step does not stop the second,
  // which needs the code just when the company's parameters ask for it. An empty return value
  // means that no number could be made.
  TEtiqueta& e = job.etiqueta;
  try {
    db::Query q(banco(job.dataBaseNameThread));
    q.add(kTag + QStringLiteral(" SELECT codigo_fabrica FROM KOVAR_PCP.LINHA_PRODUCAO"));
    q.add(QStringLiteral(" WHERE id_linha_producao = :id_linha_producao"));
    q.ParamByName(QStringLiteral("id_linha_producao")).setAsFloat(e.idLinhaProducao);
    q.Open();
    // A line that is not found empties the code, so none is carried over from an earlier label. If
    // the read throws, the assignment is never reached and the label keeps the code it had.
    e.codigoFabricaCodBar = q.Eof() ? QString() : q.Fields(0).AsString();
  } catch (...) {
  }
  try {
    db::Query q(banco(job.dataBaseNameThread));
    q.add(kTag + QStringLiteral(" SELECT p.*, e.sif, p.imprime_empresa"));
    q.add(QStringLiteral("  FROM KOVAR_PCP.PARAMETRO_NUMERO_ETIQUETA p"));
    q.add(QStringLiteral("  JOIN KOVAR_FIS.EMPRESA e ON e.codigo_empresa = p.codigo_empresa"));
    q.add(QStringLiteral(" WHERE p.codigo_empresa = :codigo_empresa"));
    // The parameters belong to the company, so the company code is first looked up from the
    // production line.
    numeroOuNulo(q.ParamByName(QStringLiteral("codigo_empresa")),
                 BuscaCampo(QStringLiteral("KOVAR_PCP.LINHA_PRODUCAO"), QStringLiteral("CODIGO_EMPRESA"),
                            QStringLiteral("ID_LINHA_PRODUCAO"), QString(), rtl::Variant(e.idLinhaProducao)));
    q.Open();
    QString formato;
    bool imprimeEmpresa = false;
    if (!q.Eof()) {
      formato = q.FieldByName(QStringLiteral("formato_numero_caixa")).AsString();
      imprimeEmpresa = q.FieldByName(QStringLiteral("imprime_empresa")).AsInteger() == 1;
    }
    // The number is taken after the parameters were read, so a failed read uses none up. A bad
    // factory code is found out later, and the number taken for it is then left unused.
    const double n = ProximoSequencial(QStringLiteral("KOVAR_PCP.SQ_NUMERO_CAIXA"));
    // Without a configured format the number is padded to eight digits: 123 becomes 00000123. With
    // a factory code of 7 appended as three digits the result is 00000123007.
    if (formato.isEmpty()) formato = QStringLiteral("00000000");
    QString numero = rtl::FormatFloat(formato, n);
    if (imprimeEmpresa) {
      bool ok = false;
      const double fabrica = rtl::Trim(e.codigoFabricaCodBar).toDouble(&ok);
      // An empty code does not convert either, so a line without a factory code gets no number
      // when the code has to be printed.
      if (!ok) return QString();
      numero += rtl::FormatFloat(QStringLiteral("000"), fabrica);
    }
    return numero;
  } catch (...) {
    // The error itself is dropped; Validacao::executar recognises the empty text and refuses the
    // label with its own message.
    return QString();
  }
}

// ---- the remaining pieces of an order item ----

double QuantidadePecasRestantes(db::Database& b, const QString& codigoProduto, const rtl::Variant& idItemTabelaPcp) {
  // An item without a row has nothing left, so the result is 0 and saldoDePecas refuses a positive
  // quantity. Errors pass through, so that saldoDePecas can show them.
  db::Query q(b);
  q.setSQL(SqlRastreabilidadePecas());
  LigaRastreabilidadePecas(q, codigoProduto, idItemTabelaPcp);
  q.Open();
  if (q.Eof()) return 0;
  return q.FieldByName(QStringLiteral("QUANTIDADE_PC_RESTANTE")).AsFloat();
}

// ---- the checks ----

namespace {

QString dataCurta(rtl::DateTime d) { return rtl::FormatDateTime(QStringLiteral("dd/mm/yyyy"), d); }
// Drops the time of day so that dates compare by whole days: 45000.75 becomes 45000.
double parteData(rtl::DateTime d) { return std::floor(d.days); }

// Runs the checks of one label. The constructor prepares the queries, executar opens most of them
// in one batch and then walks through the checks in a fixed order. The outcome lives in the job's
// validouEtq: a refusal clears it, and most later checks look at it first, so the operator
// normally sees the first problem found. Handlers differ on purpose between checks: some refuse
// with the read's error, others let the label pass, so keep that choice when changing one.
class Validacao {
 public:
  explicit Validacao(TGeraEtiquetaTesteira& job);

  void executar();

 private:
  // The reads of the checks that come first on every label, opened together
  // with the job's own reads (one round trip); each is taken where its check
  // opens it, and one the label never reaches is dropped unseen.
  void anteciparLeituras();
  // Must stay in step with the branches of executar: it decides which order queries are read
  // ahead, and executar decides which are used.
  bool checaOrdem() const {
    return e_.origemProcessoLinha != QLatin1String("T") && e_.operacaoProcessoTela != QLatin1String("RE") &&
           e_.operacaoProcessoTela != QLatin1String("RP");
  }
  // Covers both an empty variant and one that holds nothing but blanks. When it is false, idiomaQ_
  // stays null.
  bool checaIdioma() const {
    return e_.validaIdiomaProduto && !e_.idIdioma.isEmpty() && !rtl::Trim(e_.idIdioma.toString()).isEmpty();
  }
  // Nothing in this class sets the flag to true. The caller has to do so beforehand, otherwise the
  // guarded checks are skipped.
  bool valida() const { return job_.validouEtq; }
  // Shows its message on each call, so a check that should not add a second message after a
  // refusal has to test valida() first.
  void recusar(const QString& texto, int fonte) {
    job_.validouEtq = false;
    job_.Mensagem(texto, fonte);
  }
  void saldoDePecas();
  void ordemLoteProdutoQuantidade();
  void produtoInformado();
  void pesoInformado();
  void situacaoDoItem();
  void cotaDaOrdemGenerica();
  void idiomaEPeso();
  void horizonteDeEstoque();
  bool ordemIniciada();
  void parametroDeRendimento();
  void saldoRecepcaoRastreada();
  void saldoDeRetorno();

  TGeraEtiquetaTesteira& job_;
  // Refers to the label inside the job, so changes made during validation are seen by the job as
  // well.
  TEtiqueta& e_;
  db::Database& b_;
  // Server time, set near the start of executar before the date checks use it.
  rtl::DateTime agora_;
  // Set by cotaDaOrdemGenerica and acted on at the very end of executar, since a later check may
  // still refuse the box.
  bool fecharItem_ = false;
  // Members rather than locals because they are filled by the batch and consumed later in separate
  // checks. idiomaQ_ may be null.
  std::unique_ptr<db::Query> agoraQ_, ordemQ_, loteQ_, situacaoQ_, cotaQ_, idiomaQ_, horizonteQ_;
};

// Nothing is opened here, but the parameters take their values from the label now: a field changed
// afterwards does not reach these queries. An error raised here is outside the handlers of
// executar and reaches the caller of ValidarEtiqueta.
Validacao::Validacao(TGeraEtiquetaTesteira& job)
    : job_(job), e_(job.etiqueta), b_(banco(job.dataBaseNameThread)) {
  agoraQ_ = ConsultaDataHoraServidor();
  ordemQ_ = ConsultaBuscaCampo(QStringLiteral("KOVAR_PCP.TABELA_PCP"), QStringLiteral("ID_TABELA_PCP"),
                               QStringLiteral("ID_TABELA_PCP"), QString(), e_.idTabelaPcp);
  loteQ_ = ConsultaBuscaCampo(QStringLiteral("KOVAR_PCP.PARAMETRO_LOTE"), QStringLiteral("Numero_Lote"),
                              QStringLiteral("Numero_Lote"), QString(), rtl::Variant(e_.numeroLote));
  situacaoQ_ = std::make_unique<db::Query>(b_);
  db::Query& q = *situacaoQ_;
  q.add(kTag + QStringLiteral(" SELECT i.situacao, i.quantidade_produzida"));
  q.add(QStringLiteral("  FROM KOVAR_PCP.ITEM_TABELA_PCP i, KOVAR_VEN.PRODUTO p"));
  q.add(QStringLiteral(" WHERE i.sequencial_produto = p.sequencial_produto"));
  q.add(QStringLiteral("   AND i.id_item_tabela_pcp = :id_item_tabela_pcp"));
  q.add(QStringLiteral("   AND p.codigo_produto = :codigo_produto"));
  numeroOuNulo(q.ParamByName(QStringLiteral("id_item_tabela_pcp")), e_.idItemTabelaPcp);
  q.ParamByName(QStringLiteral("codigo_produto")).setAsFloat(rtl::Trim(e_.codigoProduto).toDouble());
  // Built for every label, though it is read just for generic orders.
  cotaQ_ = consultaCota(b_, e_);
  // No language is no known language: refused like an unknown one. The
  // language is a number of the request: written as one, never as text.
  if (checaIdioma())
    idiomaQ_ = ConsultaBuscaCampo(QStringLiteral("KOVAR_VEN.PRODUTO_PCP"), QStringLiteral("DESCRICAO"),
                                  QStringLiteral("SEQUENCIAL_PRODUTO"),
                                  QStringLiteral("ID_IDIOMA = ") + QString::number(e_.idIdioma.toDouble(), 'f', 0),
                                  rtl::Variant(e_.sequencialProduto));
  horizonteQ_ = std::make_unique<db::Query>(b_);
  db::Query& h = *horizonteQ_;
  h.add(kTag + QStringLiteral(" SELECT NVL(p.dias_futuros_estoque, 0) dias"));
  h.add(QStringLiteral("  FROM KOVAR_VEN.PRODUTO pr, KOVAR_MAT.ALMOXARIFADO a, KOVAR_MAT.PARAMETRO_MATERIAIS p"));
  h.add(QStringLiteral(" WHERE p.codigo_empresa = a.codigo_empresa"));
  h.add(QStringLiteral("   AND a.codigo_almoxarifado = pr.codigo_almoxarifado"));
  h.add(QStringLiteral("   AND pr.codigo_produto = :codigo_produto"));
  h.ParamByName(QStringLiteral("codigo_produto")).setAsFloat(rtl::Trim(e_.codigoProduto).toDouble());
}

void Validacao::anteciparLeituras() {
  db::QueryBatch lote(b_);
  // A box's id drawn now and not used (the box refused) is a gap in the
  // sequence, nothing more.
  job_.idCaixaAntecipado.reset();
  // The previous id was dropped first, so a label that records no box cannot pick up the id drawn
  // for an earlier one.
  if (e_.geraLoteEntrada) {
    job_.idCaixaAntecipado = consultaIdLoteEntrada(b_);
    lote.addApplied(*job_.idCaixaAntecipado);
  }
  // The screen's statements meanwhile run as if after these reads: the
  // checks wait on the screen only to show a refusal, which stands.
  constexpr auto kValidade = db::QueryBatch::Validity::UntilThisThreadsNextStatement;
  lote.add(*agoraQ_, kValidade);
  // The conditions from here on repeat those under which executar uses each query, so that no
  // needless reads are sent.
  if (checaOrdem()) {
    lote.add(*ordemQ_, kValidade);
    lote.add(*loteQ_, kValidade);
    lote.add(*situacaoQ_, kValidade);
    if (e_.OrdemProducaoGenerica) lote.add(*cotaQ_, kValidade);
    // Passed as a pointer because the query exists only if checaIdioma() held in the constructor.
    lote.add(idiomaQ_.get(), kValidade);
  }
  if (e_.validarDataValidade) lote.add(*horizonteQ_, kValidade);
  if (e_.imprimeTesteira) {
    std::vector<double> layouts{e_.idLayoutImpressao};
    // The secondary layout counts from 1 upwards: 0, a negative id or a fraction such as 0.4 means
    // there is none.
    if (std::trunc(e_.idLayoutImpressaoSecundaria) > 0) layouts.push_back(e_.idLayoutImpressaoSecundaria);
    job_.Leituras().Antecipar(lote, layouts);
  }
  // An error here is swallowed by executar, and the label is then checked with separate reads.
  lote.open();
}

// The order matters: the server time and the box number come first and end the validation when
// they fail, then the checks that depend on the line and the operation, then dates, yield and
// balances. Closing the item comes last, once no check can refuse the label any more.
void Validacao::executar() {
  try {
    anteciparLeituras();
  } catch (...) {
    // Nothing read ahead: each check reads for itself.
  }
  try {
    // The expiry check and the stock horizon both need this time, so a failure ends the validation
    // at once.
    agora_ = ValorDataHoraServidor(*agoraQ_);
  } catch (...) {
    recusar(erroAtual(), 12);
    return;
  }
  // A number that could not be drawn must not reach a box or a label.
  if (NumeraCaixa(e_, e_.iteracaoEtiquetas) && rtl::Trim(e_.numeroCaixa).isEmpty()) {
    recusar(QStringLiteral("Não foi possível gerar o número da caixa!\rEtiqueta não impressa."), 20);
    return;
  }
  if (e_.validaPcPrdRastreabilidade) saldoDePecas();
  if (e_.origemProcessoLinha == QLatin1String("T")) {
    // For these lines the factory code is the sole check of this branch; order, lot, product and
    // weight are not looked at.
    if (valida() && e_.imprimeCodigoFabricaCodBar && e_.codigoFabricaCodBar.isEmpty())
      recusar(QStringLiteral("É necessário parametrizar o Código de Fábrica no Cadastro de Linhas de Produção! "
                             "Linha código => ") +
                  rtl::FloatToStr(e_.idLinhaProducao),
              20);
  } else if (e_.operacaoProcessoTela != QLatin1String("RE") && e_.operacaoProcessoTela != QLatin1String("RP")) {
    // Each step runs only if the ones before it passed, so a missing order or lot is reported
    // before the state of the item.
    ordemLoteProdutoQuantidade();
    if (valida()) situacaoDoItem();
    if (valida() && e_.OrdemProducaoGenerica) cotaDaOrdemGenerica();
    if (valida()) idiomaEPeso();
  } else {
    // A reprint or a reprocess is still a box recorded and printed: it has
    // a product and a weight whatever the skipped checks.
    produtoInformado();
    pesoInformado();
  }
  if (valida() && e_.validarDataValidade) horizonteDeEstoque();
  // The time of day takes part in this comparison, unlike in horizonteDeEstoque: an expiry of
  // 45000.0 is already past at 45000.5 on the same day. The message shows just the date.
  if (valida() && e_.dataValidade < agora_)
    recusar(QStringLiteral("Data de Validade(") + dataCurta(rtl::DateTime{parteData(e_.dataValidade)}) +
                QStringLiteral(") inválida!!"),
            20);
  // A reprint is exempt here, a reprocess is not.
  if (valida() && e_.utilizaRendimento && e_.origemProcessoLinha == QLatin1String("D") &&
      e_.operacaoProcessoTela != QLatin1String("RE") && !ordemIniciada())
    recusar(QStringLiteral("Ordem de Produção não Iniciada pelo Controle de Produção!"), 25);
  if (valida() && e_.utilizaRendimento && e_.origemProcessoLinha == QLatin1String("D") && e_.producao == 1)
    parametroDeRendimento();
  if (valida() && !e_.idRastreioOrigem.isEmpty() && !rtl::Trim(e_.idRastreioOrigem.toString()).isEmpty())
    saldoRecepcaoRastreada();
  if (valida() && e_.etiquetaRetornoMateriaPrima && !ordemIniciada())
    recusar(QStringLiteral("Ordem de Produção não Iniciada pelo Controle de Produção!"), 25);
  // Not guarded by valida(), so a return that was already refused can receive a second message
  // about its balance.
  if (e_.etiquetaRetornoMateriaPrima) saldoDeRetorno();
  // A box that completes the item closes it; one the job records closes it
  // once recorded (GerarLoteEntrada).
  if (valida() && fecharItem_ && !e_.geraLoteEntrada) {
    // A failed close is ignored: the label stays accepted and the item keeps its situation.
    try {
      fechaItem(b_, e_);
    } catch (...) {
    }
  }
}

// Compares the pieces still covered by the raw material with what the label asks for. Having
// exactly enough is accepted.
void Validacao::saldoDePecas() {
  double restante = 0;
  try {
    restante = QuantidadePecasRestantes(b_, e_.codigoProduto, e_.idItemTabelaPcp);
  } catch (...) {
    // The label is refused; the operator must see why.
    recusar(erroAtual(), 12);
    return;
  }
  int n = 0;
  bool recusa = false;
  // A return must pass both comparisons, because the second one also runs when the first finds
  // enough. With 5 remaining, 3 labels pass, but 6 pieces on the same label are then refused and
  // the message shows 6.
  if (e_.etiquetaRetornoMateriaPrima && restante < e_.qtdEtiquetas) {
    n = e_.qtdEtiquetas;
    recusa = true;
  } else if (restante < e_.qtdPC) {
    n = e_.qtdPC;
    recusa = true;
  }
  if (recusa)
    recusar(QStringLiteral("Rastreabilidade Ativada para esta OP!\r\rQuantidade de Peças informada (") +
                QString::number(n) + QStringLiteral(") ultrapassou a quantidade restante possível(") +
                rtl::FloatToStr(restante) +
                QStringLiteral(") em Relação a Matéria Prima que Entrou na Produção!"),
            18);
}

// Reports the first missing or invalid entry in a fixed order: order, lot, product, pieces, tare,
// weight, then the piece limits.
void Validacao::ordemLoteProdutoQuantidade() {
  rtl::Variant ordem = rtl::Variant::null();
  rtl::Variant lote = rtl::Variant::null();
  // A read that failed found no order or lot missing: the operator is told its error.
  try {
    ordem = ValorBuscaCampo(*ordemQ_);
    lote = ValorBuscaCampo(*loteQ_);
  } catch (...) {
    // This refusal also clears valida(), which keeps the still null order and lot from being
    // reported as not informed.
    if (valida()) recusar(erroAtual(), 12);
  }
  if (valida() && ordem.isEmpty())
    recusar(QStringLiteral("Ordem de Produção não informada!\rÉ necessário Informar!"), 24);
  if (valida() && lote.isEmpty()) recusar(QStringLiteral("Informe o Lote!"), 35);
  produtoInformado();
  if (valida() && e_.qtdPC == 0) recusar(QStringLiteral("Informe a Quantidade de Peças!"), 35);
  if (valida() && e_.validaTara && e_.tara < 0) recusar(QStringLiteral("Tara inválida, não pode ser negativa!"), 30);
  pesoInformado();
  // Both limits are inclusive: with a minimum of 10 and a maximum of 12, the quantities 10, 11 and
  // 12 pass.
  if (valida() && e_.validaQtdMinima && e_.qtdPC < e_.qtdPcMinima)
    recusar(QStringLiteral("Quantidade inferior à quantidade mínima exigida para cada caixa!\r( Mínimo: ") +
                QString::number(e_.qtdPcMinima) + QStringLiteral(" )"),
            20);
  if (valida() && e_.validaQtdMaxima && e_.qtdPC > e_.qtdPcMaxima)
    recusar(QStringLiteral("Quantidade superior à quantidade máxima permitida para cada caixa! ( Máximo: ") +
                QString::number(e_.qtdPcMaxima) + QStringLiteral(" )"),
            20);
}

// Shared by the full checks and by the reprint and reprocess branch, so both show the same text.
void Validacao::produtoInformado() {
  const RecusaDaCaixa r = semProduto(e_);
  if (valida() && !r.texto.isEmpty()) recusar(r.texto, r.fonte);
}

void Validacao::pesoInformado() {
  const RecusaDaCaixa r = semPeso(e_);
  if (valida() && !r.texto.isEmpty()) recusar(r.texto, r.fonte);
}

// Refuses an item that is paused, concluded or has manual production, in that order. An item that
// is not found passes, whereas a failed read refuses the label with its error.
void Validacao::situacaoDoItem() {
  try {
    db::Query& q = *situacaoQ_;
    q.Open();
    if (q.Eof()) return;
    const QString situacao = q.FieldByName(QStringLiteral("situacao")).AsString();
    if (situacao == QLatin1String("P"))
      recusar(QStringLiteral("Item em Pausa!"), 35);
    else if (situacao == QLatin1String("C"))
      recusar(QStringLiteral("Item já concluído!"), 35);
    else if (q.FieldByName(QStringLiteral("quantidade_produzida")).AsFloat() > 0)
      recusar(QStringLiteral("Operação não permitida! Já existe lançamento de produção manual para este produto ") +
                  e_.codigoProduto + QStringLiteral(" e OP ") + e_.idTabelaPcp.toString() + QStringLiteral(" !"),
              18);
  } catch (...) {
    recusar(erroAtual(), 12);
  }
}

// Passing the quota has two outcomes. A normal box is accepted and marks the item for closing:
// with a quota of 1050 and 1040 recorded, a box of 15 reaches 1055 and is the last one. A
// raw-material return is refused instead. If the read fails, neither happens.
void Validacao::cotaDaOrdemGenerica() {
  try {
    const bool retorno = e_.etiquetaRetornoMateriaPrima;
    const double peso = retorno ? e_.pesoRetornoMateriaPrima : e_.pesoLiquido;
    // For products counted in units a return adds one per label, while a normal box adds one.
    const double quantidade = retorno ? e_.qtdEtiquetas : 1;
    if (!ultrapassaCota(*cotaQ_, e_, peso, quantidade)) return;
    if (retorno)
      // A refused return records no box, so the item stays as it is.
      recusar(QStringLiteral("Peso do retorno Matéria-Prima, ultrapassou o item programado na OP!"), 35);
    else
      fecharItem_ = true;
  } catch (...) {
  }
}

void Validacao::idiomaEPeso() {
  if (e_.validaIdiomaProduto) {
    rtl::Variant descricao = rtl::Variant::null();
    try {
      // Without a query the description stays null, so a label with no language is refused just
      // like one whose language is not registered.
      if (idiomaQ_) descricao = ValorBuscaCampo(*idiomaQ_);
    } catch (...) {
      // Not an unknown language: the read's own error.
      recusar(erroAtual(), 12);
      return;
    }
    if (descricao.isEmpty()) recusar(QStringLiteral("Idioma não cadastrado para o produto selecionado!"), 20);
  }
  // Both limits are inclusive, so a weight equal to the minimum or the maximum passes.
  if (valida() && e_.validaPesoMinimoMaximo && (e_.pesoLiquido > e_.pesoMaximo || e_.pesoLiquido < e_.pesoMinimo))
    recusar(QStringLiteral("Peso inválido!\rDeve estar entre ") +
                rtl::FormatFloat(QStringLiteral("0.000 Kg"), e_.pesoMinimo) + QStringLiteral(" e ") +
                rtl::FormatFloat(QStringLiteral("0.000 Kg"), e_.pesoMaximo),
            23);
}

// Limits how far ahead the production date may lie. A product without a matching parameter row has
// no limit, and a failed read imposes none either.
void Validacao::horizonteDeEstoque() {
  try {
    db::Query& q = *horizonteQ_;
    q.Open();
    if (q.Eof()) return;
    // Whole days are compared: with now at 45000.6 and 3 days allowed the limit is 45003, so a
    // production date of 45003.9 passes and 45004 is refused.
    const rtl::DateTime limite{parteData(agora_) + q.FieldByName(QStringLiteral("dias")).AsFloat()};
    if (parteData(e_.dataProducao) > limite.days)
      recusar(QStringLiteral("Data de Produção(") + dataCurta(e_.dataProducao) + QStringLiteral(") inválida!!") +
                  QStringLiteral("\rA maior data possível setada nos parâmetros de Materiais (parâmetro "
                                 "\"Dias Futuro Estoque\") é ") +
                  dataCurta(limite) + QStringLiteral(".") +
                  QStringLiteral("\rAltere o parâmetro ou modifique a data de produção na Ordem de Produção."),
              20);
  } catch (...) {
  }
}

// Answers false solely when the database returns a situation other than "Iniciada". No row or a
// failed read counts as started, so neither blocks production.
bool Validacao::ordemIniciada() {
  try {
    db::Query q(b_);
    q.add(kTag + QStringLiteral(" SELECT SUBSTR(pkg_historico_horas_tabela_pcp.situacao_tabela_pcp("
                                "CAST(:id_tabela_pcp AS numeric)), 1, 30) SITUACAO FROM dual"));
    numeroOuNulo(q.ParamByName(QStringLiteral("id_tabela_pcp")), e_.idTabelaPcp);
    q.Open();
    return q.Eof() || q.Fields(0).AsString() == QLatin1String("Iniciada");
  } catch (...) {
    return true;
  }
}

// Follows the product through its group and family to the family's raw materials, and requires at
// least one whose material also belongs to a product. A single row is enough, hence the LIMIT 1.
void Validacao::parametroDeRendimento() {
  try {
    db::Query q(b_);
    q.add(kTag + QStringLiteral(" SELECT 1 FROM KOVAR_VEN.PRODUTO p"));
    q.add(QStringLiteral("  JOIN KOVAR_PCP.GRUPO g ON g.id_grupo = p.id_grupo"));
    q.add(QStringLiteral("  JOIN KOVAR_PCP.FAMILIA f ON f.id_familia = g.id_familia"));
    q.add(QStringLiteral("  JOIN KOVAR_PCP.FAMILIA_MATERIA_PRIMA mp ON mp.id_familia = f.id_familia"));
    q.add(QStringLiteral("  JOIN KOVAR_MAT.MATERIAL m ON m.codigo_material = mp.codigo_material"));
    q.add(QStringLiteral("  JOIN KOVAR_VEN.PRODUTO pmp ON pmp.codigo_material = m.codigo_material"));
    q.add(QStringLiteral(" WHERE p.sequencial_produto = :sequencial_produto LIMIT 1"));
    q.ParamByName(QStringLiteral("sequencial_produto")).setAsFloat(e_.sequencialProduto);
    q.Open();
    if (!q.Eof()) return;
  } catch (...) {
    // A failed read must not look like a missing parameter, so it leaves before the refusal below.
    return;
  }
  recusar(QStringLiteral("Rendimento ativado!!!\rProduto ") + rtl::Trim(e_.codigoProduto) +
              QStringLiteral(" não possui \"parâmetro de rendimento\" cadastrado.\rProcesso abortado!"),
          25);
}

// Here a failed read refuses the label, because without the balance the weight cannot be compared.
void Validacao::saldoRecepcaoRastreada() {
  TRastreioOrigem r;
  try {
    ConsultarSaldoRecepcaoRastreada(r, e_.idRastreioOrigem.toDouble());
  } catch (...) {
    recusar(erroAtual(), 12);
    return;
  }
  // A return is measured by its own weight field. The comparison applies to balances kept in KG,
  // in upper or lower case; a weight equal to the balance passes.
  const double peso = e_.etiquetaRetornoMateriaPrima ? e_.pesoRetornoMateriaPrima : e_.pesoLiquido;
  if (r.unidadeMedida.toUpper() == QLatin1String("KG") && peso > r.saldoProduzir)
    recusar(QStringLiteral("Atenção! Saldo a produzir insuficiente! Quantidade recepcionada: ") +
                rtl::FormatFloat(QStringLiteral("#####0.00"), r.pesoRecepcionado) +
                QStringLiteral(" Kg, Quantidade Produzida ") +
                rtl::FormatFloat(QStringLiteral("#####0.00"), r.pesoProduzido) +
                QStringLiteral(" Kg. Ordem de Recebimento ") + rtl::FloatToStr(r.idOrdemRecebimento) +
                QStringLiteral(" de ") + dataCurta(r.dataRecebimento) + QStringLiteral(" ID. Rastreio: ") +
                e_.idRastreioOrigem.toString(),
            18);
}

// Checks that the raw material entered for the order still covers this return. No row found, or a
// failed read, lets the label pass.
void Validacao::saldoDeRetorno() {
  try {
    db::Query q(b_);
    q.add(kTag + QStringLiteral(" SELECT x.id_ordem_producao, x.peso_entrada - NVL(SUM(EDR.PESO_RETORNO), 0) SALDO_RETORNO"));
    // Entry weights are summed per production order in the inner query, before the returns are
    // joined; joined directly, several returns would multiply the entered weight. The LEFT JOIN
    // keeps orders that have no return yet, with their full weight as balance.
    q.add(QStringLiteral("  FROM (SELECT OP.ID_ORDEM_PRODUCAO, SUM(PD.PESO) peso_entrada"));
    q.add(QStringLiteral("          FROM KOVAR_PCP.ORDEM_PRODUCAO OP"));
    q.add(QStringLiteral("          JOIN KOVAR_PCP.TABELA_PCP T ON T.ID_TABELA_PCP = OP.ID_TABELA_PCP"));
    q.add(QStringLiteral("          JOIN KOVAR_PEC.PESAGEM_DESOSSA PD ON PD.ID_ORDEM_PRODUCAO = OP.ID_ORDEM_PRODUCAO"));
    q.add(QStringLiteral("          JOIN KOVAR_VEN.PRODUTO PR ON PR.SEQUENCIAL_PRODUTO = PD.SEQUENCIAL_PRODUTO"));
    q.add(QStringLiteral("         WHERE OP.ID_TABELA_PCP = :id_tabela_pcp"));
    q.add(QStringLiteral("           AND PR.TIPO_PECA IN (SELECT PPR.TIPO_PECA_RETORNO"));
    q.add(QStringLiteral("                                  FROM KOVAR_PCP.PARAMETROS_PRODUTO_RETORNO PPR"));
    q.add(QStringLiteral("                                  JOIN KOVAR_PCP.PARAMETROS PA ON PA.ID_PARAMETROS = PPR.ID_PARAMETROS"));
    q.add(QStringLiteral("                                 WHERE PPR.SEQUENCIAL_PRODUTO = :sequencial_produto"));
    q.add(QStringLiteral("                                   AND PA.CODIGO_EMPRESA = T.CODIGO_EMPRESA)"));
    q.add(QStringLiteral("         GROUP BY OP.ID_ORDEM_PRODUCAO) x"));
    q.add(QStringLiteral("  LEFT JOIN KOVAR_PEC.ENTRADA_DESOSSA_RETORNO EDR ON EDR.ID_ORDEM_PRODUCAO = x.ID_ORDEM_PRODUCAO"));
    q.add(QStringLiteral(" GROUP BY x.id_ordem_producao, x.peso_entrada"));
    // Only the first row is read, so the return is compared with the production order that has the
    // largest balance, not with the sum of them all.
    q.add(QStringLiteral(" ORDER BY SALDO_RETORNO DESC"));
    numeroOuNulo(q.ParamByName(QStringLiteral("id_tabela_pcp")), e_.idTabelaPcp);
    q.ParamByName(QStringLiteral("sequencial_produto")).setAsFloat(e_.sequencialProduto);
    q.Open();
    if (q.Eof()) return;
    const double saldo = q.FieldByName(QStringLiteral("SALDO_RETORNO")).AsFloat();
    // With 500 entered and 480 returned the balance is 20: a return of 20 passes, while one of 25
    // is refused and the message names the missing 5.000.
    if (saldo - e_.pesoRetornoMateriaPrima < 0)
      recusar(QStringLiteral("Atenção! Não há saldo para realizar o Retorno de Estoque. Para esta operação é "
                             "necessário que exista ao menos ") +
                  rtl::FormatFloat(QStringLiteral("#,##0.000"), e_.pesoRetornoMateriaPrima - saldo) +
                  QStringLiteral("Kg lançados na Entrada da Produção !"),
              25);
  } catch (...) {
  }
}

}  // namespace

// The result is left in job.validouEtq, not returned. Each call builds a new Validacao, so no
// query result is carried over from one label to the next.
void ValidarEtiqueta(TGeraEtiquetaTesteira& job) {
  Validacao v(job);
  v.executar();
}
