#pragma once
// The look-ups the quartering and hook-rack screens run on a carcass label:
// the check weighings and chamber openings that gate quartering, the label's
// details, the production order's raw material, the products the label may
// be weighed as, the slaughter record, lines and species allowed for a
// product, the read flags, the traceability composition, the carcass
// weighing and the weighings already recorded. Every value travels as a
// bind parameter; a read-flag column is chosen from a fixed list.
//
// The routines that open one of the screen's own queries (Q_DadosEtiqueta,
// Q_RegistroAbate, Q_VerificaComposicao, Q_VerificaRastreabilidade) take it
// and leave it open; the others use a query of their own on the database
// given and return what the screen reads.
#include <QString>
#include <QStringList>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "rtl/variant.h"

namespace db {
class Database;
class Query;
}  // namespace db

namespace weighing {

// The latest check weighing of a carcass side: its cold weight, the hot
// weight of that side, and the highest id of a released one (0: none).
struct ConferenciaCarcaca {
  double pesoConferencia = 0;
  double pesoQuente = 0;
  double idLiberada = 0;
};
std::optional<ConferenciaCarcaca> UltimaConferenciaCarcaca(db::Database& banco, std::int64_t idRegistroAbate,
                                                           int banda);

// The slaughter sequences, ascending and joined by commas, of the carcass
// sides of the chamber opening that holds this side which must be
// check-weighed and have no released check weighing; empty when none.
QString SequenciasSemConferencia(db::Database& banco, std::int64_t idRegistroAbate, int banda);

// Q_DadosEtiqueta: one row of the label's record, species and carcass
// weighing (see the statement for its columns).
void AbreDadosEtiqueta(db::Query& q, std::int64_t idRegistroAbate, int banda, int tipo);

// DATA_ABATE of the order's raw material row: nullopt when the order has no
// such raw material; a Null Variant when its date is empty.
std::optional<rtl::Variant> DataAbateMateriaPrimaOrdem(db::Database& banco, double sequencialProduto,
                                                       double idTabelaPcp);

// Whether the product is an item of the order.
bool ProdutoNaOrdem(db::Database& banco, double idTabelaPcp, double sequencialProduto);

// The codes of the order's products whose group, within the family, is a
// raw-material group of the classified carcass product (itself a material of
// that family). codigoProduto empty: any code. tiposPeca: the piece types
// allowed ("1, 4, 6"); empty: no restriction.
QStringList ProdutosMateriaPrimaFamilia(db::Database& banco, double idFamilia,
                                        double sequencialProdutoCarcaca, const QString& codigoProduto,
                                        double idTabelaPcp, const QString& tiposPeca);

// The codes of the order's products allowed for the species whose piece type
// is the label's.
QStringList ProdutosDaEspecieNaOrdem(db::Database& banco, double idEspecie, double idTabelaPcp, int tipoPeca);

// Whether the quartering parameters list the species for the product.
bool EspecieCadastradaProduto(db::Database& banco, double sequencialProduto, double idEspecie);

// The slaughter record with the lines of both sides.
struct RegistroAbateCarcaca {
  double idEspecie = 0;
  rtl::Variant dataAbate = rtl::Variant::null();
  double idLinhaAbate = 0;
  QString descricaoLinha;
  double idLinhaAbateB = 0;  // the first side's line when the record has none
  QString descricaoLinhaB;
};
RegistroAbateCarcaca LeRegistroAbate(db::Database& banco, std::int64_t idRegistroAbate);

// "id - description" of the species; " - " alone when there is none.
QString DescricaoEspecie(db::Database& banco, double idEspecie);

// The product's rule for a slaughter line or species: true when the product
// has no rows for it or one of them is that line or species.
bool LinhaAbatePermitida(db::Database& banco, double sequencialProduto, double idLinhaAbate);
bool EspeciePermitida(db::Database& banco, double sequencialProduto, double idEspecie);

// Q_RegistroAbate: a row when the record's read flag named by campo (the
// side and piece, "A1" … "B3") is 1. Any other campo opens with no row.
void AbreRegistroAbate(db::Query& q, std::int64_t idRegistroAbate, const QString& campo);

// Q_VerificaComposicao: for each component of the product of that code, the
// piece type (REFERENCIA) of the family its material belongs to, when it is
// not the label's.
void AbreVerificaComposicao(db::Query& q, const QString& codigoProduto, int referencia);

// The Abre routines open their query kept (a piece's read scope); these set
// the same text and binds on a query without opening it, to read it ahead.
void PreparaRegistroAbate(db::Query& q, std::int64_t idRegistroAbate, const QString& campo);
void PreparaVerificaComposicao(db::Query& q, const QString& codigoProduto, int referencia);
void PreparaVerificaRastreabilidade(db::Query& q, std::int64_t idRegistroAbate, int tipoPeca, int banda);
// The species and the product's rules above as queries not yet opened (the
// functions open them kept).
std::unique_ptr<db::Query> ConsultaDescricaoEspecie(db::Database& banco, double idEspecie);
std::unique_ptr<db::Query> ConsultaLinhaAbatePermitida(db::Database& banco, double sequencialProduto,
                                                       double idLinhaAbate);
std::unique_ptr<db::Query> ConsultaEspeciePermitida(db::Database& banco, double sequencialProduto,
                                                    double idEspecie);

// The carcass weighing of the record: one row per downgrade motive of the
// carcass, in the database's order (an empty motive when it has none).
struct PesagemCarcaca {
  double idCarcacaPesagem = 0;
  QString sexo;
  rtl::Variant dataAbate = rtl::Variant::null();
  QStringList motivos;
};
std::optional<PesagemCarcaca> LePesagemCarcaca(db::Database& banco, std::int64_t idRegistroAbate);
// The two reads above as queries not yet opened, to be read ahead in a
// piece's read scope (the functions open them kept).
std::unique_ptr<db::Query> ConsultaRegistroAbate(db::Database& banco, std::int64_t idRegistroAbate);
std::unique_ptr<db::Query> ConsultaPesagemCarcaca(db::Database& banco, std::int64_t idRegistroAbate);

// Q_VerificaRastreabilidade: the weighings of this record, piece and side
// not reversed.
void AbreVerificaRastreabilidade(db::Query& q, std::int64_t idRegistroAbate, int tipoPeca, int banda);

}  // namespace weighing
