#pragma once
// The database steps of a label of a full request: numbering, checks,
// recording of the box, slaughter lots, shelf, the carcass record mark, and
// the undo of a failed label. The label thread calls them on its own thread
// (TGeraEtiquetaTesteira's virtual steps forward here); each runs on the
// database named by job.dataBaseNameThread and reports through
// job.Mensagem(texto, fonte).
//
// PLACEHOLDERS: every routine below does nothing and returns success. Their
// owner (validation, numbering, recording and undo) replaces these inline
// bodies with declarations and the real routines in
// peripherals/src/u_validacaoetiqueta.cpp, keeping the signatures:
//   GerarNumeroCaixa        the next box number, "" on any failure; sets job.etiqueta.codigoFabricaCodBar
//   ValidarEtiqueta         a refusal sets job.validouEtq = false after its message
//   GerarLoteEntrada        inserts the box (job.etiqueta.idLoteEntradaGerado); on failure: message,
//                           "05-" undo, then throws to end the job
//   AtualizarLoteAbate      consumes job.etiqueta.listaLoteAbate; on failure "06-" undo and throws
//   AtualizarPrateleira     false after a "01-" undo
//   MarcarRegistroAbateImpresso  marks KOVAR_PEC.REGISTRO_ABATE (called only after the label was sent)
//   DesfazerEtiqueta        takes back what the job wrote for the label; commits when it ran anything
#include <QString>

#include "peripherals/u_etiqueta.h"

class TGeraEtiquetaTesteira;

inline QString GerarNumeroCaixa(TGeraEtiquetaTesteira& /*job*/) { return QString(); }
inline void ValidarEtiqueta(TGeraEtiquetaTesteira& /*job*/) {}
inline void GerarLoteEntrada(TGeraEtiquetaTesteira& /*job*/) {}
inline void AtualizarLoteAbate(TGeraEtiquetaTesteira& /*job*/) {}
inline bool AtualizarPrateleira(TGeraEtiquetaTesteira& /*job*/) { return true; }
inline void MarcarRegistroAbateImpresso(const TEtiqueta& /*etq*/, const QString& /*dataBaseName*/) {}
inline void DesfazerEtiqueta(TGeraEtiquetaTesteira& /*job*/, const QString& /*motivo*/) {}
