// Recording of a box: the box row, its slaughter lots, its shelf slot, the
// carcass record's printed mark, and the undo of a failed label.
#include <QMutex>
#include <QMutexLocker>
#include <algorithm>
#include <chrono>
#include <map>
#include <thread>

#include "db/database.h"
#include "frame/u_kovar.h"
#include "peripherals/u_geraetiquetatesteira.h"
#include "peripherals/u_validacaoetiqueta.h"
#include "rtl/exceptions.h"
#include "rtl/format.h"
#include "rtl/strings.h"
#include "u_validacaoetiqueta_comum.h"
#include "ui/synchronize.h"

using namespace validacaoetiqueta;

namespace {

// What a job's reprocessing cancelled for the box it recorded last: the
// earlier box and the ledger row written for it. The undo of that box (and
// only of it) restores them.
struct Reprocesso {
  // The new box that took the earlier one's place. tomaReprocesso compares it with the box being
  // undone, so a record never serves another box.
  double idLoteEntrada = 0;
  // The cancelled box that the undo brings back.
  double idLoteAnterior = 0;
  // Ledger row returned by cancelaLoteAnterior. It is never 0 in a stored record, because
  // GerarLoteEntrada stores one only when a row was written.
  double idContaCorrenteLote = 0;
};

// Static like its mutex: unloading the library frees it (a map made with new
// and only pointed to by the library would be lost at each unload).
QMutex reprocessosMutex;
// Callers hold reprocessosMutex for as long as they use the map or an iterator into it. The key is
// the job's address, so a job has at most one entry.
std::map<const TGeraEtiquetaTesteira*, Reprocesso>& reprocessos() {
  static std::map<const TGeraEtiquetaTesteira*, Reprocesso> mapa;
  return mapa;
}

// Sets or drops the job's entry under the lock. A null r drops it, and dropping an entry that is
// not there does nothing. The record is copied, so the caller may pass a local.
void guardaReprocesso(const TGeraEtiquetaTesteira* job, const Reprocesso* r) {
  QMutexLocker l(&reprocessosMutex);
  if (r)
    reprocessos()[job] = *r;
  else
    reprocessos().erase(job);
}

// Hands the record over once. If box 900 replaced box 850, the undo of 900 gets the record and
// removes it; a second undo of 900, or an undo of any other box, gets false. On a mismatch the
// entry stays and out is left as it was.
bool tomaReprocesso(const TGeraEtiquetaTesteira* job, double idLoteEntrada, Reprocesso& out) {
  QMutexLocker l(&reprocessosMutex);
  auto it = reprocessos().find(job);
  if (it == reprocessos().end() || it->second.idLoteEntrada != idLoteEntrada) return false;
  out = it->second;
  reprocessos().erase(it);
  return true;
}

// How long placement keeps looking for a slot no other station is taking
// before it waits for one, and how many such waits it makes.
constexpr int kProcuraVagaSemEsperaMs = 2000;
// Counts only tries made with espera = 1; the quick tries of the first two seconds are limited by
// time, not by number.
constexpr int kEsperasPorVaga = 5;

// Ends the work after the failure has been told and the undo run, so the exception needs no text.
// GerarLoteEntrada passes EAbort on untouched, which keeps one failure from being told and undone
// twice.
[[noreturn]] void encerraJob() { throw rtl::EAbort(); }

const QString kProblemas = QStringLiteral("Problemas ao gerar Etiqueta Testeira! \r");

}  // namespace

// Hands the query back unopened. nextval runs on the server only at Open, so a query that is built
// and then dropped uses up no number.
std::unique_ptr<db::Query> validacaoetiqueta::consultaIdLoteEntrada(db::Database& b) {
  auto id = std::make_unique<db::Query>(b);
  id->add(kTag + QStringLiteral(" SELECT nextval('kovar_pcp.sq_lote_entrada') FROM dual"));
  return id;
}

namespace {

// id: drawn with the checks' reads, or null (drawn here).
void insereLoteEntrada(db::Database& b, TEtiqueta& e, std::unique_ptr<db::Query> id) {
  // The id is drawn first: when the insert's reply is lost, the undo (or
  // the warning) still knows which box the server may hold.
  if (!id) id = consultaIdLoteEntrada(b);
  // This is where the sequence moves on. Sequence numbers are not given back on a rollback, so a
  // failed box leaves a gap in the ids.
  id->Open();
  // Stored in the label before the insert runs, because the undo finds the box through this field.
  e.idLoteEntradaGerado = rtl::Variant(id->Fields(0).AsFloat());
  id.reset();
  db::Query q(b);
  q.add(kTag +
        QStringLiteral(" INSERT INTO KOVAR_PCP.LOTE_ENTRADA (id_lote_entrada, numero_caixa, data_producao,"));
  q.add(QStringLiteral(
      " sequencial_produto, peso, tipo_movimento, especie_movimento, id_parametro_lote, data_validade,"));
  q.add(QStringLiteral(
      " quantidade, tipo_embalagem, tara_total, reimpressao, producao, reprocessamento, tara_embalagem,"));
  q.add(QStringLiteral(
      " tara_caixa, id_tabela_pcp, id_idioma, id_item_tabela_pcp, data_impressa, data_abate,"));
  q.add(QStringLiteral(
      " id_lote_anterior, data_congelamento, sexo, codigo_sif, id_local_producao, id_linha_producao,"));
  q.add(QStringLiteral(
      " id_ordem_venda, id_pallet, nome_terminal, peso_padrao_real, ID_PROCESSO, AGRUPARPROCESSO,"));
  q.add(QStringLiteral(
      " UTILIZA_PROCESSO_PRODUCAO, QTDE_VARA, ID_RECIPIENTE_INDUSTRIAL, TARA_TOTAL_VARA, PESO_RECIPIENTE,"));
  q.add(QStringLiteral(" ID_RECEPCAO_ORIGEM, ID_RASTREIO_ORIGEM)"));
  q.add(QStringLiteral(" VALUES (:id_lote_entrada, :numero_caixa,"));
  q.add(QStringLiteral(
      " date_trunc('day', CAST(:data_producao AS timestamp)), :sequencial_produto, :peso, :tipo_movimento,"));
  q.add(QStringLiteral(
      " :especie_movimento, :id_parametro_lote, date_trunc('day', CAST(:data_validade AS timestamp)),"));
  q.add(QStringLiteral(
      " :quantidade, :tipo_embalagem, :tara_total, :reimpressao, :producao, :reprocessamento,"));
  q.add(QStringLiteral(" :tara_embalagem, :tara_caixa, :id_tabela_pcp, :id_idioma, :id_item_tabela_pcp,"));
  q.add(
      QStringLiteral(" date_trunc('day', CAST(:data_impressa AS timestamp)), date_trunc('day', "
                     "CAST(:data_abate AS timestamp)),"));
  q.add(QStringLiteral(
      " :id_lote_anterior, date_trunc('day', CAST(:data_congelamento AS timestamp)), :sexo, :codigo_sif,"));
  q.add(QStringLiteral(
      " :id_local_producao, :id_linha_producao, :id_ordem_venda, :id_pallet, :nome_terminal,"));
  q.add(QStringLiteral(
      " :peso_padrao_real, :id_processo, :agruparprocesso, :utiliza_processo_producao, :qtde_vara,"));
  q.add(
      QStringLiteral(" :id_recipiente_industrial, :tara_total_vara, :peso_recipiente, :id_recepcao_origem,"));
  q.add(QStringLiteral(" :id_rastreio_origem)"));
  // Binds by name, so the order of the lines below is free, but each name must match a placeholder
  // in the SQL text above.
  auto p = [&](const char* nome) -> db::Param& { return q.ParamByName(QLatin1String(nome)); };
  numeroOuNulo(p("id_lote_entrada"), e.idLoteEntradaGerado);
  p("numero_caixa").setAsString(e.numeroCaixa);
  p("data_producao").setAsDateTime(e.dataProducao);
  p("sequencial_produto").setAsFloat(e.sequencialProduto);
  p("peso").setAsFloat(e.pesoLiquido);
  p("tipo_movimento").setAsFloat(e.tipoMovimento);
  p("especie_movimento").setAsString(e.especieMovimento);
  p("id_parametro_lote").setAsFloat(e.idParametroLote);
  p("data_validade").setAsDateTime(e.dataValidade);
  p("quantidade").setAsInteger(e.qtdPC);
  numeroOuNulo(p("tipo_embalagem"), e.tipoEmbalagem);
  p("tara_total").setAsFloat(e.tara);
  p("reimpressao").setAsInteger(e.reimpressao);
  p("producao").setAsInteger(e.producao);
  p("reprocessamento").setAsInteger(e.reprocessamento);
  p("tara_embalagem").setAsFloat(e.taraEmbalagem);
  p("tara_caixa").setAsFloat(e.taraCaixa);
  numeroOuNulo(p("id_tabela_pcp"), e.idTabelaPcp);
  numeroOuNulo(p("id_idioma"), e.idIdioma);
  numeroOuNulo(p("id_item_tabela_pcp"), e.idItemTabelaPcp);
  p("data_impressa").setAsDateTime(e.dataImpressa);
  dataOuNulo(p("data_abate"), e.dataAbate);
  numeroOuNulo(p("id_lote_anterior"), e.idLoteAnteriorRep);
  dataOuNulo(p("data_congelamento"), e.dataCongelamento);
  p("sexo").setAsString(e.sexo.isEmpty() ? QString() : e.sexo.toString());
  p("codigo_sif").setAsString(e.codigoSif);
  numeroOuNulo(p("id_local_producao"), e.idLocalProducao);
  p("id_linha_producao").setAsFloat(e.idLinhaProducao);
  numeroOuNulo(p("id_ordem_venda"), e.idOrdemVenda);
  numeroOuNulo(p("id_pallet"), e.idPallet);
  p("nome_terminal").setAsString(e.nomeTerminal);
  numeroNuloSeZero(p("peso_padrao_real"), e.pesoPadraoReal);
  numeroNuloSeZero(p("id_processo"), e.idProcesso);
  p("agruparprocesso").setAsString(e.agruparProcesso);
  p("utiliza_processo_producao").setAsInteger(e.utilizaProcessoProducao ? 1 : 0);
  p("qtde_vara").setAsFloat(e.qtdeVara);
  numeroNuloSeZero(p("id_recipiente_industrial"), e.idRecipienteIndustrial);
  p("tara_total_vara").setAsFloat(e.taraTotalVara);
  p("peso_recipiente").setAsFloat(e.pesoRecipiente);
  const auto zeroOuVazio = [](const rtl::Variant& v) {
    return v.isEmpty() || rtl::Trim(v.toString()).isEmpty() || v.toDouble() == 0;
  };
  // numeroOuNulo alone would bind a 0 as the number 0. An origin of 0 means none here, so it is
  // stored as NULL.
  if (zeroOuVazio(e.idRecepcaoOrigem))
    p("id_recepcao_origem").clear();
  else
    numeroOuNulo(p("id_recepcao_origem"), e.idRecepcaoOrigem);
  if (zeroOuVazio(e.idRastreioOrigem))
    p("id_rastreio_origem").clear();
  else
    numeroOuNulo(p("id_rastreio_origem"), e.idRastreioOrigem);
  q.ExecSQL();
}

// Cancels the earlier box of a reprocessing; the ledger row written, 0 when
// the earlier box does not exist.
double cancelaLoteAnterior(db::Database& b, const TEtiqueta& e) {
  // The cancelling is done by the function inside the SELECT, so Open is what changes the data,
  // not just a read.
  db::Query q(b);
  q.add(kTag + QStringLiteral(
                   " SELECT pkg_lote_entrada.cancela_lote_reprocessado(CAST(:id_lote_entrada AS numeric))"));
  q.add(QStringLiteral("        ID_CONTA_CORRENTE_LOTE FROM dual"));
  numeroOuNulo(q.ParamByName(QStringLiteral("id_lote_entrada")), e.idLoteAnteriorRep);
  q.Open();
  // 0 stands for "nothing was cancelled". The caller then stores no record, and a later undo has
  // no earlier box to bring back.
  return q.Fields(0).IsNull() ? 0 : q.Fields(0).AsFloat();
}

// Points each inner label of the list to the new box, one UPDATE per row, then refreshes the
// screen's list. It needs idLoteEntradaGerado, so it runs after insereLoteEntrada. An inactive
// list means there is nothing to link.
void ligaEtiquetasInternas(db::Database& b, TEtiqueta& e) {
  if (!e.Q_EtiquetaInterna.ativo) return;
  for (int i = 0; i < e.Q_EtiquetaInterna.RecordCount(); ++i) {
    db::Query q(b);
    q.add(kTag + QStringLiteral(" UPDATE KOVAR_PCP.ETIQUETA_INTERNA SET ID_LOTE_ENTRADA = :id_lote_entrada"));
    q.add(QStringLiteral(" WHERE ID_ETIQUETA_INTERNA = :id_etiqueta_interna"));
    numeroOuNulo(q.ParamByName(QStringLiteral("id_lote_entrada")), e.idLoteEntradaGerado);
    numeroOuNulo(q.ParamByName(QStringLiteral("id_etiqueta_interna")),
                 e.Q_EtiquetaInterna.valor(i, QStringLiteral("ID")));
    q.ExecSQL();
  }
  // The screen's own query is re-opened on the screen's thread, when the
  // screen is still there.
  const db::QueryPointer tela = e.Q_EtiquetaInternaTela;
  if (tela.isNull()) return;  // looked at again on the screen's thread
  // The pointer is captured by value, so the lambda uses nothing of the label. It is tested again
  // inside because the screen may close between the first test and the moment its thread runs
  // this.
  ui::synchronize([tela] {
    if (db::Query* q = tela.data()) {
      // A refresh that fails is dropped: the rows are already linked and only the screen's view is
      // behind. It must not count as a failed recording.
      try {
        q->Close();
        q->Open();
      } catch (...) {
      }
    }
  });
}

// Writes the automatic production row that ties the pre-label to the box just made, so it too runs
// after insereLoteEntrada. A failure here goes up to GerarLoteEntrada, which undoes the whole
// label.
void insereProducaoAutomatica(db::Database& b, const TEtiqueta& e) {
  const double id = ProximoSequencial(QStringLiteral("KOVAR_PCP.sq_producao_automatica"));
  db::Query q(b);
  q.add(kTag + QStringLiteral(
                   " INSERT INTO KOVAR_PCP.PRODUCAO_AUTOMATICA (id_producao_automatica, id_linha_producao,"));
  q.add(QStringLiteral(
      " id_pre_etiqueta, id_lote_entrada, data_producao, data_criacao, usuario_criacao, string_plc,"));
  q.add(QStringLiteral(" mensagem_erro, id_tabela_pcp, origem_automatica)"));
  q.add(QStringLiteral(
      " VALUES (:id_producao_automatica, :id_linha_producao, :id_pre_etiqueta, :id_lote_entrada,"));
  q.add(
      QStringLiteral(" :data_producao, clock_timestamp()::timestamp(0), user, :string_plc, :mensagem_erro,"));
  q.add(QStringLiteral(" :id_tabela_pcp, 0)"));
  q.ParamByName(QStringLiteral("id_producao_automatica")).setAsFloat(id);
  q.ParamByName(QStringLiteral("id_linha_producao")).setAsFloat(e.idLinhaProducao);
  q.ParamByName(QStringLiteral("id_pre_etiqueta")).setAsFloat(e.PreEtiquetaID);
  numeroOuNulo(q.ParamByName(QStringLiteral("id_lote_entrada")), e.idLoteEntradaGerado);
  q.ParamByName(QStringLiteral("data_producao")).setAsDateTime(e.dataProducao);
  // Reading, pieces with at least two digits, and weight in thousandths, split by "%". A reading
  // "ABC" with 5 pieces and a weight of 12.5 gives "ABC%05%12500g".
  q.ParamByName(QStringLiteral("string_plc"))
      .setAsString(e.PreEtiquetasLeitura + QStringLiteral("%") +
                   rtl::FormatFloat(QStringLiteral("00"), e.PreEtiquetaQtdePecas) + QStringLiteral("%") +
                   rtl::FloatToStr(e.pesoLiquido * 1000) + QStringLiteral("g"));
  q.ParamByName(QStringLiteral("mensagem_erro"))
      .setAsString(QStringLiteral("Gerado Lote Entrada (Saída de Produção)"));
  numeroOuNulo(q.ParamByName(QStringLiteral("id_tabela_pcp")), e.idTabelaPcp);
  q.ExecSQL();
}

}  // namespace

// Records one label's box. Refusals before the insert clear validouEtq, show a message and return.
// A failure from the insert on shows a message, runs the undo and leaves by EAbort, so the caller
// goes no further with this label. Closing the order item comes last and cannot fail the box.
void GerarLoteEntrada(TGeraEtiquetaTesteira& job) {
  TEtiqueta& e = job.etiqueta;
  if (!job.validouEtq) return;
  // A request that is not validated still never records a box without its number.
  if (NumeraCaixa(e, e.iteracaoEtiquetas) && rtl::Trim(e.numeroCaixa).isEmpty()) {
    job.validouEtq = false;
    job.Mensagem(QStringLiteral("Não foi possível gerar o número da caixa!\rEtiqueta não impressa."), 20);
    return;
  }
  // Nor a reprint's or a reprocess's box of no product or no weight (a
  // reprint's box is recorded unchecked).
  if (!e.validaTesteira &&
      (e.operacaoProcessoTela == QLatin1String("RE") || e.operacaoProcessoTela == QLatin1String("RP"))) {
    // Product first, then weight: the first refusal with a text is shown and ends the recording,
    // so a box lacking both gets only the product's message.
    for (const RecusaDaCaixa& r : {semProduto(e), semPeso(e)}) {
      if (r.texto.isEmpty()) continue;
      job.validouEtq = false;
      job.Mensagem(r.texto, r.fonte);
      return;
    }
  }
  // Until this label's box exists, an undo must not reach the box of the
  // label before it.
  e.idLoteEntradaGerado = rtl::Variant::null();
  // The record of the label before goes as well. Otherwise a box that is not a reprocessing would
  // leave that record behind in the map.
  guardaReprocesso(&job, nullptr);
  try {
    db::Database& b = banco(job.dataBaseNameThread);
    // The move empties the job's prepared query, so it serves one box only. The next label of the
    // same job finds null there and insereLoteEntrada draws a fresh id.
    insereLoteEntrada(b, e, std::move(job.idCaixaAntecipado));
    if (e.reprocessamento == 1) {
      const double conta = cancelaLoteAnterior(b, e);
      if (conta != 0) {
        // For box 900 made from box 850 with ledger row 77 this holds {900, 850, 77}. It is stored
        // at once, so a failure in the steps below can already restore box 850.
        const Reprocesso r{e.idLoteEntradaGerado.toDouble(), e.idLoteAnteriorRep.toDouble(), conta};
        guardaReprocesso(&job, &r);
      }
    }
    ligaEtiquetasInternas(b, e);
    if (e.geraProducaoAutomatica) insereProducaoAutomatica(b, e);
  } catch (const rtl::EAbort&) {
    // Whoever raised an EAbort has ended the work on purpose, so no second message or undo is
    // added.
    throw;
  } catch (...) {
    // The text is taken first, while the exception that failed the recording is still the running
    // one; the message and the undo below may meet errors of their own.
    const QString mensagem = kProblemas + erroAtual();
    job.Mensagem(mensagem, 12);
    // The prefix tells in the undo's reason which step failed: 05 the box, 06 the slaughter lots,
    // 01 the shelf.
    job.DesfazerEtiqueta(QStringLiteral("05-") + mensagem);
    encerraJob();
  }
  // The box that completes the order item closes it, now that it exists.
  if (cotaSeAplica(e)) {
    // The extras are 0 because this box's row is already among the item's boxes; passing its
    // weight again would count it twice. An error here is dropped: the box is good and stays, and
    // the item is just not closed by this call.
    try {
      db::Database& b = banco(job.dataBaseNameThread);
      if (ultrapassaCota(b, e, 0, 0)) fechaItem(b, e);
    } catch (...) {
    }
  }
}

// Writes the label's slaughter lots against its box and empties the list on the way, so it needs
// the id set by GerarLoteEntrada. Success and failure both leave the list empty, and no lot
// carries over to the next label.
void AtualizarLoteAbate(TGeraEtiquetaTesteira& job) {
  TEtiqueta& e = job.etiqueta;
  if (!job.validouEtq) return;
  try {
    db::Database& b = banco(job.dataBaseNameThread);
    while (!e.listaLoteAbate.empty()) {
      // A reference into the list: it is valid only until the erase at the end of the round, so
      // the binds must come before that.
      const TLoteAbate& item = e.listaLoteAbate.front();
      db::Query q(b);
      // One statement: the lot's row of the box gets the pieces, made when missing.
      q.add(kTag + QStringLiteral(" INSERT INTO KOVAR_PCP.LOTE_ENTRADA_LOTE_ABATE (quantidade_peca,"));
      q.add(QStringLiteral(" id_lote_entrada_lote_abate, id_lote_entrada, id_lote_abate)"));
      q.add(QStringLiteral(" VALUES (:quantidade_peca, nextval('kovar_pcp.sq_lote_entrada_lote_abate'),"));
      q.add(QStringLiteral(" :id_lote_entrada, :id_lote_abate)"));
      // PostgreSQL needs a unique index on these two columns for this clause. Pieces add up: a lot
      // listed twice with 3 and 2 ends as one row of 5, and a stored NULL counts as 0.
      q.add(QStringLiteral(" ON CONFLICT (id_lote_entrada, id_lote_abate) DO UPDATE"));
      q.add(
          QStringLiteral(" SET quantidade_peca = COALESCE(LOTE_ENTRADA_LOTE_ABATE.quantidade_peca, 0) + "
                         "EXCLUDED.quantidade_peca"));
      numeroOuNulo(q.ParamByName(QStringLiteral("quantidade_peca")), item.quantidadePeca);
      numeroOuNulo(q.ParamByName(QStringLiteral("id_lote_entrada")), e.idLoteEntradaGerado);
      numeroOuNulo(q.ParamByName(QStringLiteral("id_lote_abate")), item.idLoteAbate);
      q.ExecSQL();
      // Erased only after its row is written, which also moves the loop on to the next lot.
      e.listaLoteAbate.erase(e.listaLoteAbate.begin());
    }
  } catch (...) {
    const QString mensagem = kProblemas + erroAtual();
    job.Mensagem(mensagem, 12);
    // Lots not yet written are dropped before the undo, since the box they belong to is being
    // given up.
    e.listaLoteAbate.clear();
    job.DesfazerEtiqueta(QStringLiteral("06-") + mensagem);
    encerraJob();
  }
  e.listaLoteAbate.clear();
}

// Asks the server for a slot until it gives one, says there is none, or the tries run out. True
// means the box has a slot; false covers a full shelf and a type other than "P" or "A", which
// sends no query. Errors go to the caller.
bool ColocarCaixaNaPrateleira(db::Database& b, const QString& tipoPrateleira, double sequencialProduto,
                              const QString& numeroCaixa, const rtl::Variant& idLoteEntrada) {
  bool colocada = false;
  if (tipoPrateleira == QLatin1String("P") || tipoPrateleira == QLatin1String("A")) {
    db::Query q(b);
    q.add(kTag + QStringLiteral(" SELECT pkg_prateleira.colocar_caixa(CAST(:tipo_prateleira AS text),"));
    q.add(QStringLiteral("   CAST(:sequencial_produto AS numeric),"));
    // Without an id the box is found by its number, and of several boxes with that number the
    // highest id counts.
    q.add(QStringLiteral("   COALESCE(CAST(:id_lote_entrada AS numeric),"));
    q.add(QStringLiteral("            (SELECT max(l.id_lote_entrada) FROM KOVAR_PCP.LOTE_ENTRADA l"));
    q.add(QStringLiteral("              WHERE l.numero_caixa = CAST(:numero_caixa AS varchar))),"));
    q.add(QStringLiteral("   CAST(:espera AS numeric)) FROM dual"));
    numeroOuNulo(q.ParamByName(QStringLiteral("id_lote_entrada")), idLoteEntrada);
    q.ParamByName(QStringLiteral("numero_caixa")).setAsString(numeroCaixa);
    q.ParamByName(QStringLiteral("tipo_prateleira")).setAsString(tipoPrateleira);
    q.ParamByName(QStringLiteral("sequencial_produto")).setAsFloat(sequencialProduto);
    // Every slot that qualifies is being taken by other stations: look
    // again on fresh data once they are done. Only a slot held that long
    // (an open transaction elsewhere) is waited for, as long as the
    // statement's lock bound lets it.
    using Relogio = std::chrono::steady_clock;
    // A steady clock, so a change of the station's time neither shortens nor stretches the two
    // seconds.
    const Relogio::time_point inicio = Relogio::now();
    int esperas = 0;
    // The answer steers the loop: above 0 a slot was taken, 0 means no slot qualifies and asking
    // again is useless, below 0 the slots are held by others and another try makes sense.
    for (int tentativa = 0;; ++tentativa) {
      const bool esperar = Relogio::now() - inicio >= std::chrono::milliseconds(kProcuraVagaSemEsperaMs);
      q.ParamByName(QStringLiteral("espera")).setAsInteger(esperar ? 1 : 0);
      q.Open();
      const double vaga = q.Fields(0).AsFloat();
      // Closed in every round, so that the next Open runs the statement again instead of keeping
      // the old answer.
      q.Close();
      if (vaga > 0) {
        colocada = true;
        break;
      }
      // Once waiting has begun, the fifth try without a slot ends the search.
      if (vaga == 0 || (esperar && ++esperas >= kEsperasPorVaga)) break;
      // Pauses of 1, 2, 4, 8 and then 16 ms. Capping the exponent at 4 keeps the shift in range
      // however many tries there are. A waiting try needs no pause, as the server has already
      // waited.
      if (!esperar)
        std::this_thread::sleep_for(std::chrono::milliseconds(std::min(1 << std::min(tentativa, 4), 16)));
    }
  }
  // Reached without a slot too, and for types that sent no query, so work left pending on the
  // connection is committed in each case that does not throw.
  b.commitPending();
  return colocada;
}

// Having no free slot is not a failure: the result of the placement is ignored and the label goes
// on. Only an error undoes the label, and then the caller learns of it by false, not by EAbort.
bool AtualizarPrateleira(TGeraEtiquetaTesteira& job) {
  const TEtiqueta& e = job.etiqueta;
  try {
    ColocarCaixaNaPrateleira(banco(job.dataBaseNameThread), e.tipoPrateleira, e.sequencialProduto,
                             e.numeroCaixa, e.idLoteEntradaGerado);
    return true;
  } catch (...) {
    job.DesfazerEtiqueta(QStringLiteral("01-") + erroAtual());
    return false;
  }
}

// Marks the carcass record as printed. A second copy is marked as such only on a record already
// printed once; if no such record is found, the label counts as the first print. Errors go to the
// caller.
void MarcarRegistroAbateImpresso(const TEtiqueta& etq, const QString& dataBaseName) {
  db::Database& b = banco(dataBaseName);
  // Only the first four characters of the badge count: "12345" and "1234" find the same records of
  // that day and company.
  const QString carcaca = QStringLiteral(
      " WHERE SUBSTR(CRACHA, 1, 4) = SUBSTR(CAST(:CRACHA AS varchar), 1, 4)"
      "   AND DATA_ABATE = CAST(:DATA_ABATE AS timestamp) AND CODIGO_EMPRESA = :CODIGO_EMPRESA");
  // Both statements end in the same WHERE, so they share its three binds.
  auto binds = [&](db::Query& q) {
    q.ParamByName(QStringLiteral("CRACHA")).setAsString(etq.cracha);
    dataOuNulo(q.ParamByName(QStringLiteral("DATA_ABATE")), etq.dataAbate);
    numeroOuNulo(q.ParamByName(QStringLiteral("CODIGO_EMPRESA")), etq.codigoEmpresa);
  };
  if (etq.seta2ViaImpressa) {
    db::Query q(b);
    q.add(kTag +
          QStringLiteral(
              " UPDATE KOVAR_PEC.REGISTRO_ABATE SET SEGUNDA_VIA = 1, USUARIO_SEGUNDA_VIA = TRIM(USER)"));
    q.add(carcaca + QStringLiteral(" AND NVL(IMPRIMIU, 0) = 1"));
    binds(q);
    q.ExecSQL();
    // No row changed means the first print was never marked, so the code falls through to the
    // plain mark.
    if (q.RowsAffected() > 0) return;
  }
  db::Query q(b);
  q.add(kTag + QStringLiteral(" UPDATE KOVAR_PEC.REGISTRO_ABATE SET IMPRIMIU = 1"));
  q.add(carcaca);
  binds(q);
  q.ExecSQL();
}

// Takes back what the label has written: its shelf slot, its box and, for a reprocessing, the
// cancelled earlier box. True means the server reported 1 or there was nothing to undo.
bool DesfazerEtiqueta(TGeraEtiquetaTesteira& job, const QString& motivo) {
  const TEtiqueta& e = job.etiqueta;
  Reprocesso r;
  // tomaReprocesso comes last because it removes the record: it must run only for a reprocessing
  // whose box has an id.
  const bool restaura = e.reprocessamento == 1 && !e.idLoteEntradaGerado.isEmpty() &&
                        tomaReprocesso(&job, e.idLoteEntradaGerado.toDouble(), r);
  if (!e.atualizaPrateleira && !e.geraLoteEntrada && !restaura) return true;
  db::Database& b = banco(job.dataBaseNameThread);
  // One statement, so the slot, the box and the earlier box come back
  // together or not at all. On its own its commit waits for no synchronous
  // standby: the undo follows a write given up for a standby that did not
  // answer, and must not wait for it in turn.
  db::Query q(b);
  q.add(kTag + QStringLiteral(" SELECT pkg_lote_entrada.desfazer_etiqueta(:libera_prateleira, :apaga_lote,"));
  q.add(QStringLiteral(
      " CAST(:id_lote_entrada AS numeric), CAST(:motivo AS text), CAST(:id_lote_anterior AS numeric),"));
  q.add(QStringLiteral(" CAST(:id_conta_corrente_lote AS numeric))"));
  // Added after the function, so the undo's result stays in column 0. The setting lasts for one
  // transaction only; inside a transaction of the caller it is left out, as it would change that
  // whole transaction's commit.
  if (!b.inTransaction()) q.add(QStringLiteral(", set_config('synchronous_commit', 'local', true)"));
  q.add(QStringLiteral(" FROM dual"));
  q.ParamByName(QStringLiteral("libera_prateleira")).setAsInteger(e.atualizaPrateleira ? 1 : 0);
  q.ParamByName(QStringLiteral("apaga_lote")).setAsInteger(e.geraLoteEntrada ? 1 : 0);
  numeroOuNulo(q.ParamByName(QStringLiteral("id_lote_entrada")), e.idLoteEntradaGerado);
  // left() cuts only a longer text, so a long database error is shortened to the limit.
  q.ParamByName(QStringLiteral("motivo")).setAsString(motivo.left(kTamanhoMaximoMotivo));
  if (restaura) {
    q.ParamByName(QStringLiteral("id_lote_anterior")).setAsFloat(r.idLoteAnterior);
    q.ParamByName(QStringLiteral("id_conta_corrente_lote")).setAsFloat(r.idContaCorrenteLote);
  } else {
    q.ParamByName(QStringLiteral("id_lote_anterior")).clear();
    q.ParamByName(QStringLiteral("id_conta_corrente_lote")).clear();
  }
  q.Open();
  const bool removida = q.Fields(0).AsInteger() == 1;
  b.commitPending();
  return removida;
}
