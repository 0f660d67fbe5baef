#pragma once
// The database steps of a label of a full request: numbering, checks,
// recording of the box, slaughter lots, shelf, the carcass record mark, and
// the undo of a failed label. The label thread calls them on its own thread
// (TGeraEtiquetaTesteira's virtual steps forward here); each runs on the
// database named by job.dataBaseNameThread and reports through
// job.Mensagem(texto, fonte).
//   GerarNumeroCaixa        the next box number, "" on any failure; sets job.etiqueta.codigoFabricaCodBar
//   ValidarEtiqueta         a refusal sets job.validouEtq = false after its message
//   GerarLoteEntrada        inserts the box (job.etiqueta.idLoteEntradaGerado); on failure: message,
//                           "05-" undo, then throws to end the job
//   AtualizarLoteAbate      consumes job.etiqueta.listaLoteAbate; on failure "06-" undo and throws
//   AtualizarPrateleira     false after a "01-" undo
//   MarcarRegistroAbateImpresso  marks KOVAR_PEC.REGISTRO_ABATE (called only after the label was sent)
//   DesfazerEtiqueta        takes back what the job wrote for the label; commits when it ran anything;
//                           false when the box it was to remove was not there
//
// A label whose box number could not be drawn is refused (ValidarEtiqueta,
// or GerarLoteEntrada when the request does not validate) and nothing is
// recorded for it. An order item that a box completes is closed once that
// box is recorded, never by a label refused afterwards.
#include <QString>

#include "peripherals/u_etiqueta.h"

class TGeraEtiquetaTesteira;
namespace db {
class Database;
class Query;
}  // namespace db

QString GerarNumeroCaixa(TGeraEtiquetaTesteira& job);
void ValidarEtiqueta(TGeraEtiquetaTesteira& job);
void GerarLoteEntrada(TGeraEtiquetaTesteira& job);
void AtualizarLoteAbate(TGeraEtiquetaTesteira& job);
bool AtualizarPrateleira(TGeraEtiquetaTesteira& job);
void MarcarRegistroAbateImpresso(const TEtiqueta& etq, const QString& dataBaseName);
bool DesfazerEtiqueta(TGeraEtiquetaTesteira& job, const QString& motivo);

// The piece balance of an order item for its product, one row: pieces of the
// product (QUANTIDADE_PC_SAIDA_PRODUTO), of its group (_SAIDA_GRUPO), of its
// composition (_COMPOSICAO), heads in (QUANTIDADE_CABECA_ENTRADA), pieces they
// allow (QUANTIDADE_PC_ENTRADA_CONV) and what remains (QUANTIDADE_PC_RESTANTE).
// Binds :CODIGO_PRODUTO and :ID_ITEM_TABELA_PCP (LigaRastreabilidadePecas).
QString SqlRastreabilidadePecas();
// Its heads-in count of carcasses, "(SELECT COUNT(*) ...)", over the order
// item I; linhaAbate picks the slaughter lines' production orders (OP).
QString SqlCarcacasEntradaRastreabilidade(const QString& linhaAbate);
void LigaRastreabilidadePecas(db::Query& q, const QString& codigoProduto,
                              const rtl::Variant& idItemTabelaPcp);

// The remaining pieces of an order item for its product (the piece balance
// of the traceability check). Raises the database's error.
double QuantidadePecasRestantes(db::Database& banco, const QString& codigoProduto,
                                const rtl::Variant& idItemTabelaPcp);

// Puts a recorded box in a free slot of the shelves of its type ("P" the
// product's, "A" any product's; other types place nothing) and commits. The
// slot is taken under its row lock and only while free, so two stations
// never take the same one; a slot another station is taking is passed over,
// never waited for (the handle, which the screen shares, stays free between
// looks). True when a slot was taken.
bool ColocarCaixaNaPrateleira(db::Database& banco, const QString& tipoPrateleira, double sequencialProduto,
                              const QString& numeroCaixa, const rtl::Variant& idLoteEntrada);

// The longest reason the box's undo keeps (the package variable's limit).
inline constexpr int kTamanhoMaximoMotivo = 4000;
