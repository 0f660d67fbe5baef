#pragma once
// The label screen's statements for the tare, the standard weight, the dates,
// the operator's lot and the print layout: their texts and what binds them.
// Every value reaches the server as a bound parameter.
#include <QString>
#include <memory>
#include <optional>

#include "rtl/variant.h"

namespace db {
class Database;
class Query;
}  // namespace db

namespace labelling {

// Q_Tara: the tare parts of the product with its packaging and order item.
// pecas: the pieces edit's value; unset keeps the value bound before.
QString SqlTara();
void LigaTara(db::Query& q, std::optional<int> pecas, const rtl::Variant& idItemTabelaPcp,
              const QString& codigoProduto);

// The operator's rights of KOVAR_RH.FUNCIONARIO for a user name (compared
// upper-cased); existe false without a row.
struct DireitosFuncionario {
  bool existe = false;
  double utilizaPesoPadrao = 0;
  double permiteAlterarDataImpressa = 0;
  double permiteReimpressaoEtiquetas = 0;
  double permiteAlterarLote = 0;
  double solicitaSenhaAlteraLote = 0;
};
DireitosFuncionario LeDireitosFuncionario(db::Database& banco, const QString& usuario);
// Its query, bound (for a caller that reads it ahead).
std::unique_ptr<db::Query> ConsultaDireitosFuncionario(db::Database& banco, const QString& usuario);

// PESO_LIQUIDO of the product; nothing without a row or a value.
std::optional<double> LePesoLiquidoProduto(db::Database& banco, const QString& codigoProduto);

// Q_ValidaLote: the lot granted to the user.
QString SqlValidaLote();
void LigaValidaLote(db::Query& q, double idParametroLote, const QString& usuario);
// The order's item of the product keeps the lot for good.
void LoteDefinitivoNoItem(db::Database& banco, double idTabelaPcp, const rtl::Variant& sequencialProduto,
                          double idParametroLote);

// Q_Layout_Ordem: the item's layout ("N") or its reprocess layout ("S") with
// its ATIVO and the item's ID_IDIOMA; no row when the item has none.
QString SqlLayoutOrdem();
void LigaLayoutOrdem(db::Query& q, bool reprocesso, const rtl::Variant& codigoProduto,
                     const rtl::Variant& idTabelaPcp);
// Q_Layout: the layout of the product's material.
QString SqlLayout();
void LigaLayout(db::Query& q, const rtl::Variant& codigoProduto);

// --- industrial container and rods

// Q_RecipienteIndustrial: the containers by code.
QString SqlRecipienteIndustrial();
// The product's container switch and weight per rod (utiliza false when the
// product is not found).
struct RecipienteProduto {
  bool utiliza = false;
  double taraVara = 0;
};
RecipienteProduto LeRecipienteProduto(db::Database& banco, const QString& codigoProduto);
// The container and rods of the newest box of the product made today on the
// line, whatever its order.
struct UltimoRecipiente {
  bool encontrado = false;
  rtl::Variant idRecipiente;  // Null when the box had none
  double qtdeVara = 0;
};
UltimoRecipiente LeUltimoRecipiente(db::Database& banco, double idLinhaProducao, rtl::DateTime hoje,
                                    const QString& codigoProduto);

// --- product by GTIN-13

// The product code of a GTIN-13 registered for the company; empty when none.
QString ProdutoDoGtin(db::Database& banco, double codigoEmpresa, const QString& ean);

// Q_Rastreabilidade at the label screen: the order item's piece counters
// (produced, group, remaining, entry) with the screen's own rules; the
// binds are LigaRastreabilidadePecas's.
QString SqlRastreabilidadeTela();

}  // namespace labelling
