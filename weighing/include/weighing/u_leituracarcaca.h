#pragma once
// What the quartering and hook-rack screens tell the operator about a carcass
// label, and the decisions that need no database: the refusals at reading
// with their font sizes per screen, the refusals at confirmation, the age of
// the carcass and the downgrade-motive rule. The screens feed in what their
// queries returned.
#include <QString>
#include <QStringList>
#include <optional>

#include "rtl/datetime.h"
#include "rtl/variant.h"

namespace weighing {

// The two screens that read carcass labels.
enum class TelaCarcaca { Quarteio, Gancheira };

// The refusals at reading, in the order the validation checks them.
enum class RecusaLeitura {
  NaoRastreabilidade,     // first character not "R"
  BandaInvalida,          // side not 1, 2, A or B
  TipoCarcacaInvalido,    // piece type not accepted by the screen
  SemConferencia,         // no check weighing of the side
  ConferenciaBloqueada,   // latest check weighing not released
  CamaraNaoLiberada,      // sides of the chamber opening not released
  DataAbateForaOrdem,     // the order's slaughter date is another day
  MateriaPrimaForaOrdem,  // the species' raw material is not in the order
  ProdutoForaOrdem,       // the entered product is not in the order
  ForaMateriaPrimaFamilia,
  EspecieNaoPermitida,
  SexoDiferente,
};

// What a refusal shows through the multi-line message form.
struct MensagemLeitura {
  QString texto;
  int tamanhoPainel = 12;  // Panel1's font (its caption stays empty)
  int tamanhoTexto = 18;   // lblPnlMsg's font
  bool desligaPesando = false;
};

// The pieces a message names; each refusal reads only its own.
struct DadosRecusa {
  QString etiqueta;          // the label text as passed in
  QString dataAbate;         // the label's slaughter date as text
  QString op;                // the production order as text
  QString descricaoProduto;  // the row's product, or the entered one
  QString pesoFrio, pesoQuente;
  QString sequencias;
  QString codigoFamilia, descricaoFamilia;
};

MensagemLeitura MensagemRecusaLeitura(TelaCarcaca tela, RecusaLeitura recusa, const DadosRecusa& dados);

// The piece types a screen accepts at reading.
QString PecasAceitas(TelaCarcaca tela);

// The confirmation's texts.
QString TextoCodigoBarrasInvalido();
QString TextoEtiquetaJaLida();
QString TextoSemPesagemCarcaca();
QString HistoricoSemPesagemCarcaca();  // "( X )"
QString TextoLinhaNaoPermitida(const QString& descricaoLinha);
QString TextoEspecieNaoPermitida(const QString& descricaoEspecie);
// limite: DIAS_LIMITE_DATA_ABATE as text, empty when the column is.
QString TextoIdadeCarcaca(int dias, const QString& limite);

// Whole days from the slaughter date (a Null one is day 0) to the server's.
int DiasDesdeAbate(rtl::DateTime servidor, const rtl::Variant& dataAbate);

// The downgrade-motive rule. motivos: the carcass's motives in the order
// read, an empty one when it has none. permitidosParametro: the siglas the
// quartering parameters allow for the product (the first mode applies when
// there are any and utilizaBloqueio is 0); registradosProduto: the siglas
// registered for the product (the second mode, utilizaBloqueio 1).
struct RecusaMotivo {
  bool primeiroModo = true;  // the second mode also stops the hook-rack scale
  QString texto;
  int tamanho = 24;
};
std::optional<RecusaMotivo> VerificaMotivosDesclassificacao(const QStringList& motivos, int utilizaBloqueio,
                                                            const QStringList& permitidosParametro,
                                                            const QStringList& registradosProduto);

}  // namespace weighing
