#pragma once
// The look-ups of the confirmation's rules: the order item's planned and
// produced quantity, the product's family for the piece type, the sex check
// of the carcass's destination, the storage address with what occupies it
// and the other products stored there, the weight range of the order item
// and the product, and the weighings of a carcass side. Every value travels
// as a bind parameter; the screen kind only chooses among fixed statements.
#include <QString>
#include <memory>
#include <optional>

#include "weighing/u_regrasconfirmacao.h"

namespace db {
class Database;
class Query;
}  // namespace db

namespace weighing {

// The item of the order for the product of that code (the code as typed; one
// that is no number names no product): its planned quantity and what the
// quartering boxes of the item produced, boxes counted for an item in units
// ('U'), weighed otherwise. A cancelled box counts too: its piece was
// weighed for the order. nullopt: the product is not an item of the order.
std::optional<QuantidadeItemOrdem> QuantidadeItemDaOrdem(db::Database& banco, double idTabelaPcp,
                                                         const QString& codigoProduto);

// Q_ParametroRendimento: the raw-material rows of the product in the families
// of the piece type (a loose P.A. piece, 9, counts as 2).
void AbreParametroRendimento(db::Query& q, int tipoPeca, double sequencialProduto);

// The carcass destination's sex setting; the hook-rack screens take the
// carcass's final destination over its lot's.
struct SexoDestinoAbate {
  bool encontrado = false;
  std::optional<double> validar;  // VALIDAR_SEXO_CARCACA_QUARTEIO, empty when none
};
SexoDestinoAbate SexoDestinoDaCarcaca(db::Database& banco, TelaPesagem tela, double idRegistroAbate);

// The active address with what occupies it: Q the loose quartered pieces, G
// the allocated racks holding pieces of an order, C the racks not allocated
// yet, the current rack (idPallet) left out. nullopt: no such active address.
std::optional<EnderecoArmazenagem> EnderecoComOcupacao(db::Database& banco, TelaPesagem tela,
                                                       double idEndereco, double idPallet);

// The first product other than the one being weighed already stored at the
// address: Q as loose pieces (their count), G and C on racks whose boxes are
// in stock (one rack per row).
std::optional<ProdutoNoEndereco> OutroProdutoNoEndereco(db::Database& banco, TelaPesagem tela,
                                                        double idEndereco, double sequencialProdutoLeitura);

// The limits of the order item and the product, the lot parameter's check
// and the stock control version. nullopt: the order has no item for the
// product (or the item no lot parameter).
std::optional<DadosFaixaPeso> DadosFaixaPesoDoItem(db::Database& banco, double idTabelaPcp,
                                                   double sequencialProduto);

// The weighings of a carcass side, reversed ones too: one of a hindquarter
// product, one of a P.A. piece.
bool TraseiroProduzido(db::Database& banco, double idRegistroAbate, int banda);
bool PABaixada(db::Database& banco, double idRegistroAbate, int banda);
// The product is a hindquarter (QUARTO_TRASEIRO = 1).
bool ProdutoQuartoTraseiro(db::Database& banco, double sequencialProduto);

// ---- the confirmation's own look-ups

// The order of the company runs (an open running period): Tendal orders on
// Q and G, boning orders on C. The order travels as typed; one that is no
// number is no running order.
bool OrdemEmAndamento(db::Database& banco, TelaPesagem tela, double codigoEmpresa, const QString& ordem);
// The warehouse of an active address; nullopt: no such address.
std::optional<double> AlmoxarifadoDoEndereco(db::Database& banco, double idEndereco);
// The warehouse of the owner of a carcass slaughtered for a third party;
// nullopt for the plant's own cattle.
std::optional<double> AlmoxarifadoDoProprietario(db::Database& banco, double idRegistroAbate);
// The lot parameter and the item of the product in the order (0 and 0 when
// the order has no item for it).
struct ItemOrdemProduto {
  double id_parametro_lote = 0;
  double id_item_tabela_pcp = 0;
};
ItemOrdemProduto ItemDaOrdemDoProduto(db::Database& banco, const QString& ordem, double sequencialProduto);
// The motive of a blocked address's latest block; nullopt when the address
// may take pieces.
std::optional<QString> MotivoBloqueioEndereco(db::Database& banco, double idEndereco);

// The same look-ups as queries not yet opened, to be read ahead in a
// piece's read scope (the functions above open them kept).
std::unique_ptr<db::Query> ConsultaOrdemEmAndamento(db::Database& banco, TelaPesagem tela,
                                                    double codigoEmpresa, const QString& ordem);
std::unique_ptr<db::Query> ConsultaAlmoxarifadoDoEndereco(db::Database& banco, double idEndereco);
std::unique_ptr<db::Query> ConsultaAlmoxarifadoDoProprietario(db::Database& banco, double idRegistroAbate);
std::unique_ptr<db::Query> ConsultaMotivoBloqueioEndereco(db::Database& banco, double idEndereco);
std::unique_ptr<db::Query> ConsultaEnderecoComOcupacao(db::Database& banco, TelaPesagem tela,
                                                       double idEndereco, double idPallet);
std::unique_ptr<db::Query> ConsultaDadosFaixaPesoDoItem(db::Database& banco, double idTabelaPcp,
                                                        double sequencialProduto);
// The product of the code typed (BuscaSequencialProduto).
std::unique_ptr<db::Query> ConsultaSequencialProduto(db::Database& banco, const QString& codigoProduto);
std::unique_ptr<db::Query> ConsultaItemDaOrdemDoProduto(db::Database& banco, const QString& ordem,
                                                        double sequencialProduto);
// The rules' look-ups likewise, and Q_ParametroRendimento's text and binds
// set on a query without opening it.
std::unique_ptr<db::Query> ConsultaQuantidadeItemDaOrdem(db::Database& banco, double idTabelaPcp,
                                                         const QString& codigoProduto);
void PreparaParametroRendimento(db::Query& q, int tipoPeca, double sequencialProduto);
std::unique_ptr<db::Query> ConsultaSexoDestinoDaCarcaca(db::Database& banco, TelaPesagem tela,
                                                        double idRegistroAbate);
std::unique_ptr<db::Query> ConsultaTraseiroProduzido(db::Database& banco, double idRegistroAbate, int banda);
std::unique_ptr<db::Query> ConsultaPABaixada(db::Database& banco, double idRegistroAbate, int banda);
std::unique_ptr<db::Query> ConsultaProdutoQuartoTraseiro(db::Database& banco, double sequencialProduto);

}  // namespace weighing
