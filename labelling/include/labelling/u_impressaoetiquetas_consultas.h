#pragma once
// The label screen's statements for the product entry and the order search:
// their texts (the screen sets them on its queries) and what binds them from
// what the screen holds. Every value reaches the server as a bound parameter;
// the product search writes only numbers taken from the login's line row.
#include <QString>
#include <QStringList>
#include <memory>

#include "rtl/variant.h"

namespace db {
class Database;
class Query;
}  // namespace db

namespace labelling {

// --- product

// Q_DetalhesProduto: one row per product with its order item.
QString SqlDetalhesProduto();
void LigaDetalhesProduto(db::Query& q, double ordemProducao, const rtl::Variant& idItemTabelaPcp,
                         const QString& codigoProduto, const QString& origem);

// The product's barcode registration: whether it has one, and its
// pre-weighing flag.
struct ProdutoEan {
  bool existe = false;
  bool utilizaPrePesagem = false;
};
ProdutoEan LeProdutoEan(db::Database& banco, const QString& codigoProduto);

// The latest block history row of the product's material is a block.
bool ProdutoBloqueado(db::Database& banco, const QString& codigoProduto);

// The slaughter destination's rules for an order of operation "P": of the
// customer order's destination, else of the home market's.
struct RegraDestino {
  bool encontrado = false;
  bool utilizaControlePeca = false;
  bool dataProducaoDataAbate = false;
};
RegraDestino LeRegraDestino(db::Database& banco, const rtl::Variant& idOrdemVenda);

// The product search over the company's default order and the line's
// orders; processo < 0 when the process panel is hidden.
QString SqlPesquisaProduto(double codigoEmpresa, double idLinhaProducao, double idProcesso);

// Q_BuscaOP for a production-order label.
QString SqlBuscaOP();
void LigaBuscaOP(db::Query& q, double idTabelaPcp, const rtl::Variant& idProcesso, const QString& tipo,
                 const QString& codigoProduto);
// The product whose technical sheet consumes the product's material (first
// found); empty when none.
QString ProdutoQueConsome(db::Database& banco, const QString& codigoProduto);

// Q_CodigoBarra: the product of an EAN.
QString SqlCodigoBarra();

// --- order

// Q_OrdemProducaoDefault.
QString SqlOrdemProducaoDefault();
void LigaOrdemProducaoDefault(db::Query& q, const QString& codigoProduto, double idLinhaProducao,
                              double codigoEmpresa, double idProcesso, rtl::DateTime data);
// Q_Prioridade_OP.
QString SqlPrioridadeOP();
void LigaPrioridadeOP(db::Query& q, const QString& codigoProduto, double idLinhaProducao, double idProcesso);
// Q_OrdemProducao: the candidates under key 9 with the product's open item.
QString SqlOrdemProducao();
void LigaOrdemProducao(db::Query& q, const QString& codigoProduto);

// The order's state for the product (step 4 of the search).
struct SituacaoOrdem {
  bool encontrada = false;
  QString situacao;
  QString operacao;
  rtl::DateTime dataAbate;
  double imprimirDataAbateReprocesso = 0;
};
SituacaoOrdem LeSituacaoOrdem(db::Database& banco, double idTabelaPcp, const QString& codigoProduto);

// The produced quantity of an order item: boxes when the unit is "U", else
// their weight.
double QuantidadeProduzida(db::Database& banco, const rtl::Variant& idItemTabelaPcp,
                           const QString& tipoUnidade);
// Closes the item.
void EncerraItem(db::Database& banco, const rtl::Variant& idItemTabelaPcp,
                 const rtl::Variant& sequencialProduto);
// The order package decides whether the order closes; commits.
void EncerraOrdemProducao(db::Database& banco, double idTabelaPcp);

// Q_BuscaLoteOP and Q_BuscaLote.
QString SqlBuscaLoteOP();
QString SqlBuscaLote();
// usuario: the connected database user; the grant matches it exactly.
void LigaBuscaLoteOP(db::Query& q, double codigoEmpresa, const QString& origem, const QString& usuario,
                     const rtl::Variant& idTabelaPcp, const rtl::Variant& idItemTabelaPcp);
void LigaBuscaLote(db::Query& q, double codigoEmpresa, const QString& origem, const QString& usuario,
                   const QString& operacao);
// Q_ParametroLote.
QString SqlParametroLote();
void LigaParametroLote(db::Query& q, double codigoEmpresa, const QString& numeroLote);

// Q_VerificaPrateleira and Q_PrateleiraProduto.
QString SqlVerificaPrateleira();
QString SqlPrateleiraProduto();

// Q_Resumo.
QString SqlResumo();
void LigaResumo(db::Query& q, double idTabelaPcp, const QString& nomeTerminal, bool filtraProcesso,
                const rtl::Variant& idProcesso);

// The box confirmation's own look-ups, bound: DIAS_LIMITE_PRODUCAO of the
// company's production parameters, IMPRIMIR_ETIQUETA_PRODUCAO of a product.
std::unique_ptr<db::Query> ConsultaDiasLimite(db::Database& banco, const rtl::Variant& codigoEmpresa);
std::unique_ptr<db::Query> ConsultaImprimeProduto(db::Database& banco, const QString& codigoProduto);

// Q_SaldoProducao with its sort blocks.
QString SqlSaldoProducao();
const QStringList& BlocosOrdenacaoSaldo();
void LigaSaldoProducao(db::Query& q, double idTabelaPcp, double idProcesso, double filtroMinhaEstacao,
                       const QString& nomeComputador);

}  // namespace labelling
