/*
 * Reads what label printing needs from the database and keeps each answer, so that one
 * TLeiturasEtiqueta object does not repeat a query that succeeded. The getters look in their cache
 * first; those for the company, the resolution and a layout then take a query already queued in a
 * batch, and otherwise make one of their own. Antecipar and AnteciparResolucao are optional and
 * save work only when called before the matching getter. Nothing here clears a cache, so changed
 * data is seen only through a new object.
 */
#include "peripherals/u_leiturasetiqueta.h"

#include <functional>

#include "db/database.h"
#include "frame/u_kovar.h"
#include "peripherals/u_etiquetazpl.h"
#include "rtl/exceptions.h"
#include "rtl/format.h"

namespace {

// Turns a missing database into an exception, so the callers can use the reference without a null
// check.
db::Database& bancoDeNome(const QString& nome) {
  db::Database* banco = FindDatabase(nome);
  if (!banco) throw db::EDatabaseError(QStringLiteral("Database ") + nome + QStringLiteral(" not found"));
  return *banco;
}

}  // namespace

namespace {

// Only builds the query and binds the id; opening it is left to the batch or to Layout, which is
// why it is returned by pointer and can wait in layoutsLendo_.
std::unique_ptr<db::Query> consultaLayout(db::Database& banco, double idLayout) {
  auto consulta = std::make_unique<db::Query>(banco);
  db::Query& q = *consulta;
  q.add(QStringLiteral(
      "SELECT L.ID_LAYOUT_EXP, L.DESCRICAO, L.PREFIXO, L.EXTENSAO, L.TIPO, L.ID_IDIOMA, L.SQL,"));
  q.add(QStringLiteral("       L.ATIVO, NVL(L.NOVO_LAYOUT, 0) NOVO_LAYOUT, L.LAYOUT_ETIQUETA,"));
  q.add(QStringLiteral("       L.LAYOUT_ETIQUETA_300dpi, L.LAYOUT_ETIQUETA_600dpi"));
  q.add(QStringLiteral("  FROM KOVAR_VEN.LAYOUT_EXP L WHERE L.ID_LAYOUT_EXP = :id_layout_exp"));
  q.ParamByName(QStringLiteral("id_layout_exp")).setAsFloat(idLayout);
  return consulta;
}

// The reading a batch made, or a query of its own.
std::unique_ptr<db::Query> tomar(std::unique_ptr<db::Query>& lendo, const std::function<std::unique_ptr<db::Query>()>& nova) {
  // Moving empties the caller's pointer, so a queued query is used once. If reading it fails, the
  // next call finds nothing pending and builds a new one.
  return lendo ? std::move(lendo) : nova();
}

}  // namespace

TLeiturasEtiqueta::TLeiturasEtiqueta(QString banco) : banco_(std::move(banco)) {}
TLeiturasEtiqueta::~TLeiturasEtiqueta() = default;

// The batch receives references, while the query objects stay owned by this object until a getter
// takes them.
void TLeiturasEtiqueta::Antecipar(db::QueryBatch& lote, const std::vector<double>& layouts) {
  if (!empresa_ && !empresaLendo_) {
    empresaLendo_ = ConsultaEmpresaAtual();
    lote.add(*empresaLendo_, db::QueryBatch::Validity::Kept);
  }
  for (double id : layouts) {
    // Skips ids already read or already queued, which also covers an id repeated in the list: {7,
    // 7} queues one query.
    if (layouts_.count(id) || layoutsLendo_.count(id)) continue;
    auto& q = layoutsLendo_[id] = consultaLayout(bancoDeNome(banco_), id);
    lote.add(*q, db::QueryBatch::Validity::Kept);
  }
}

// The company must be known before this query can be built, so Empresa() may run or consume a
// query of its own here, ahead of the add.
void TLeiturasEtiqueta::AnteciparResolucao(db::QueryBatch& lote) {
  if (resolucao_ || resolucaoLendo_) return;
  resolucaoLendo_ = ConsultaResolucaoImpressoraEstacao(Empresa());
  lote.add(*resolucaoLendo_, db::QueryBatch::Validity::UntilThisThreadsNextStatement);
}

// Looks in the cache alone and never queries. A layout that is merely queued still gives null.
const TLayoutEtiqueta* TLeiturasEtiqueta::LayoutLido(double idLayout) const {
  auto achado = layouts_.find(idLayout);
  return achado == layouts_.end() ? nullptr : &achado->second;
}

const TLayoutEtiqueta& TLeiturasEtiqueta::Layout(double idLayout) {
  auto achado = layouts_.find(idLayout);
  if (achado != layouts_.end()) return achado->second;
  std::unique_ptr<db::Query> lendo;
  if (auto pendente = layoutsLendo_.find(idLayout); pendente != layoutsLendo_.end()) {
    lendo = std::move(pendente->second);
    // The pending entry goes before the query is opened, so a failed reading is not found again by
    // a later call.
    layoutsLendo_.erase(pendente);
  }
  const std::unique_ptr<db::Query> consulta =
      tomar(lendo, [&] { return consultaLayout(bancoDeNome(banco_), idLayout); });
  db::Query& q = *consulta;
  q.Open();
  TLayoutEtiqueta l;
  if (!q.Eof()) {
    l.existe = true;
    l.idLayoutExp = q.FieldByName(QStringLiteral("ID_LAYOUT_EXP")).AsString();
    l.descricao = q.FieldByName(QStringLiteral("DESCRICAO")).AsString();
    l.sql = q.FieldByName(QStringLiteral("SQL")).AsString();
    l.ativo = q.FieldByName(QStringLiteral("ATIVO")).AsVariant();
    l.novoLayout = int(q.FieldByName(QStringLiteral("NOVO_LAYOUT")).AsInteger());
    l.modelo203 = q.FieldByName(QStringLiteral("LAYOUT_ETIQUETA")).AsString();
    l.modelo300 = q.FieldByName(QStringLiteral("LAYOUT_ETIQUETA_300dpi")).AsString();
    l.modelo600 = q.FieldByName(QStringLiteral("LAYOUT_ETIQUETA_600dpi")).AsString();
  }
  // An unknown id is cached too, as a layout whose existe was not set, and is not searched again.
  return layouts_.emplace(idLayout, std::move(l)).first->second;
}

// Has no batched form: the first call for a layout queries at once. The rows keep the order of
// record, then of field within it; a layout without fields caches an empty list.
const std::vector<TCampoLayout>& TLeiturasEtiqueta::CamposLayout(double idLayout) {
  auto achado = campos_.find(idLayout);
  if (achado != campos_.end()) return achado->second;
  db::Query q(bancoDeNome(banco_));
  q.add(QStringLiteral(
      "SELECT r.ordem ordem_registro, l.ID_LAYOUT_EXP_CAMPO, l.ID_LAYOUT_EXP_REGISTRO, l.ORDEM,"));
  q.add(QStringLiteral(
      "       l.TIPO, l.FORMATO, l.TAMANHO, l.CONTEUDO, l.NOME, l.ELIMINA_ESPACO_VAZIO, r.FIXO"));
  q.add(QStringLiteral("  FROM KOVAR_VEN.LAYOUT_EXP_CAMPO l"));
  q.add(QStringLiteral(
      "  JOIN KOVAR_VEN.layout_exp_registro r ON r.id_layout_exp_registro = l.id_layout_exp_registro"));
  q.add(QStringLiteral(" WHERE r.id_layout_exp = :id_layout_exp"));
  q.add(QStringLiteral(" ORDER BY r.ordem, l.ordem"));
  q.ParamByName(QStringLiteral("id_layout_exp")).setAsFloat(idLayout);
  q.Open();
  std::vector<TCampoLayout> campos;
  for (; !q.Eof(); q.Next()) {
    TCampoLayout campo;
    campo.ordemRegistro = q.FieldByName(QStringLiteral("ORDEM_REGISTRO")).AsVariant();
    campo.tipo = q.FieldByName(QStringLiteral("TIPO")).AsString();
    campo.formato = q.FieldByName(QStringLiteral("FORMATO")).AsString();
    campo.tamanho = q.FieldByName(QStringLiteral("TAMANHO")).AsVariant();
    campo.conteudo = q.FieldByName(QStringLiteral("CONTEUDO")).AsString();
    campo.eliminaEspacoVazio = q.FieldByName(QStringLiteral("ELIMINA_ESPACO_VAZIO")).AsVariant();
    campo.fixo = q.FieldByName(QStringLiteral("FIXO")).AsVariant();
    campos.push_back(std::move(campo));
  }
  return campos_.emplace(idLayout, std::move(campos)).first->second;
}

QString TLeiturasEtiqueta::Resolucao() {
  if (!resolucao_) {
    // Empresa() is called inside the lambda, so it is not needed when a query is already queued.
    const auto q = tomar(resolucaoLendo_, [&] { return ConsultaResolucaoImpressoraEstacao(Empresa()); });
    resolucao_ = ValorResolucaoImpressoraEstacao(*q);
  }
  return *resolucao_;
}

rtl::Variant TLeiturasEtiqueta::Empresa() {
  // The temporary that owns the query lives to the end of this statement, long enough for the
  // value to be read from it.
  if (!empresa_) empresa_ = ValorEmpresaAtual(*tomar(empresaLendo_, ConsultaEmpresaAtual));
  return *empresa_;
}

// Finds the station's id by terminal name, with both sides upper-cased so that case does not
// matter. An empty result is kept as well, so an unregistered terminal is searched once.
rtl::Variant TLeiturasEtiqueta::Maquina() {
  if (!maquina_) {
    const rtl::Variant id =
        BuscaCampo(QStringLiteral("KOVAR_PCP.PARAMETRO_BALANCA"), QStringLiteral("ID_PARAMETRO_BALANCA"),
                   QStringLiteral("upper(ESTACAO)"), QString(), rtl::Variant(NomeTerminal().toUpper()));
    // A found id is stored as text, whatever type the column gave; an empty one stays empty
    // instead of becoming an empty string.
    maquina_ = id.isEmpty() ? id : rtl::Variant(rtl::VarToStr(id));
  }
  return *maquina_;
}

// One cache entry per production line, made even when the search finds no company.
rtl::Variant TLeiturasEtiqueta::EmpresaDaLinha(double idLinhaProducao) {
  auto achada = empresasDasLinhas_.find(idLinhaProducao);
  if (achada != empresasDasLinhas_.end()) return achada->second;
  const rtl::Variant empresa =
      BuscaCampo(QStringLiteral("KOVAR_PCP.LINHA_PRODUCAO"), QStringLiteral("CODIGO_EMPRESA"),
                 QStringLiteral("ID_LINHA_PRODUCAO"), QString(), rtl::Variant(idLinhaProducao));
  return empresasDasLinhas_.emplace(idLinhaProducao, empresa).first->second;
}

// Loaded on first use; the reference points into this object and must not outlive it.
const printing::StationMap& TLeiturasEtiqueta::MapaEstacao() {
  if (!mapa_) mapa_ = printing::StationMap::load();
  return *mapa_;
}
