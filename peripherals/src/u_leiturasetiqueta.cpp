#include "peripherals/u_leiturasetiqueta.h"

#include "db/database.h"
#include "frame/u_kovar.h"
#include "peripherals/u_etiquetazpl.h"
#include "rtl/exceptions.h"
#include "rtl/format.h"

namespace {

db::Database& bancoDeNome(const QString& nome) {
  db::Database* banco = FindDatabase(nome);
  if (!banco) throw db::EDatabaseError(QStringLiteral("Database ") + nome + QStringLiteral(" not found"));
  return *banco;
}

}  // namespace

TLeiturasEtiqueta::TLeiturasEtiqueta(QString banco) : banco_(std::move(banco)) {}

const TLayoutEtiqueta& TLeiturasEtiqueta::Layout(double idLayout) {
  auto achado = layouts_.find(idLayout);
  if (achado != layouts_.end()) return achado->second;
  db::Query q(bancoDeNome(banco_));
  q.add(QStringLiteral(
      "SELECT L.ID_LAYOUT_EXP, L.DESCRICAO, L.PREFIXO, L.EXTENSAO, L.TIPO, L.ID_IDIOMA, L.SQL,"));
  q.add(QStringLiteral("       L.ATIVO, NVL(L.NOVO_LAYOUT, 0) NOVO_LAYOUT, L.LAYOUT_ETIQUETA,"));
  q.add(QStringLiteral("       L.LAYOUT_ETIQUETA_300dpi, L.LAYOUT_ETIQUETA_600dpi"));
  q.add(QStringLiteral("  FROM KOVAR_VEN.LAYOUT_EXP L WHERE L.ID_LAYOUT_EXP = :id_layout_exp"));
  q.ParamByName(QStringLiteral("id_layout_exp")).setAsFloat(idLayout);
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
  return layouts_.emplace(idLayout, std::move(l)).first->second;
}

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
  if (!resolucao_) resolucao_ = ResolucaoImpressoraEstacao(Empresa());
  return *resolucao_;
}

rtl::Variant TLeiturasEtiqueta::Empresa() {
  if (!empresa_) empresa_ = EmpresaAtual();
  return *empresa_;
}

rtl::Variant TLeiturasEtiqueta::Maquina() {
  if (!maquina_) {
    const rtl::Variant id =
        BuscaCampo(QStringLiteral("KOVAR_PCP.PARAMETRO_BALANCA"), QStringLiteral("ID_PARAMETRO_BALANCA"),
                   QStringLiteral("upper(ESTACAO)"), QString(), rtl::Variant(NomeTerminal().toUpper()));
    maquina_ = id.isEmpty() ? id : rtl::Variant(rtl::VarToStr(id));
  }
  return *maquina_;
}

rtl::Variant TLeiturasEtiqueta::EmpresaDaLinha(double idLinhaProducao) {
  auto achada = empresasDasLinhas_.find(idLinhaProducao);
  if (achada != empresasDasLinhas_.end()) return achada->second;
  const rtl::Variant empresa =
      BuscaCampo(QStringLiteral("KOVAR_PCP.LINHA_PRODUCAO"), QStringLiteral("CODIGO_EMPRESA"),
                 QStringLiteral("ID_LINHA_PRODUCAO"), QString(), rtl::Variant(idLinhaProducao));
  return empresasDasLinhas_.emplace(idLinhaProducao, empresa).first->second;
}

const printing::StationMap& TLeiturasEtiqueta::MapaEstacao() {
  if (!mapa_) mapa_ = printing::StationMap::load();
  return *mapa_;
}
