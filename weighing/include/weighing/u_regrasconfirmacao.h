#pragma once
// The rules a weighing confirmation asks before a piece is recorded, as
// decisions over what their look-ups returned: the order's planned quantity,
// the product's permission, family and sex against the carcass, the storage
// address's capacity and product mixing, the piece's weight range, and the
// P.A. piece against the hindquarter of the same carcass side. No widget and
// no database here; the screens run the look-ups and show the refusal.
#include <QString>
#include <optional>

#include "rtl/format.h"
#include "weighing/u_telapesagem.h"

namespace weighing {

// A refusal: the text shown and its font size. The text may be empty (the
// family refusal of a piece type without a text of its own).
struct RecusaRegra {
  QString texto;
  int tamanho = 0;
  bool operator==(const RecusaRegra&) const = default;
};

// ---- planned quantity of the order's item (quartering)

struct QuantidadeItemOrdem {
  double QUANTIDADE_PRODUZIR = 0;   // 0 when the item has none
  double QUANTIDADE_PRODUZIDA = 0;  // boxes or their weight, 0 when none
};
// No item (the product is not in the order) is accepted; an item whose
// planned quantity is not above what was produced is exhausted.
bool QuantidadeOrdemEsgotada(const std::optional<QuantidadeItemOrdem>& item);
// Shown in the message's multi-line panel, font 14.
QString TextoQuantidadeOrdemEsgotada(const QString& produto, const QString& ordem);
constexpr int kTamanhoQuantidadeOrdemEsgotada = 14;

// ---- the product against the quartering parameters and the carcass

// The product key was not found for the typed code: allowed products only
// (produtoExiste: the product row was found) or no product at all.
RecusaRegra RecusaProdutoSemPermissao(bool produtoExiste);
// The product is not a material of the family of the piece type.
RecusaRegra RecusaFamiliaProduto(int tipoPeca);
// The sex check of the carcass's destination: on when no destination was
// found or its VALIDAR_SEXO_CARCACA_QUARTEIO is 1; off for any other value,
// none (empty) included.
bool ValidaSexoDestino(bool destinoEncontrado, const std::optional<double>& validar);
// A carcass of a known sex and a product of another.
bool SexoDivergente(bool validaSexo, const QString& sexoCarcaca, const QString& sexoProduto);

inline const RecusaRegra kProdutoNaoEncontradoEtiqueta{QStringLiteral("Produto não Encontrado!"), 24};
inline const RecusaRegra kSexoDivergente{
    QStringLiteral("O Sexo do produto informado não confere com o sexo da carcaça!"), 15};
inline const RecusaRegra kSemCodigoBarrasCarcaca{
    QStringLiteral("É necessário informar o Código de Barras da Carcaça!"), 20};
inline const RecusaRegra kSemProdutoCorteMenor{QStringLiteral("É necessário informar o Produto!"), 20};

// ---- the storage address

// The address row as the capacity look-up returns it.
struct EnderecoArmazenagem {
  QString ENDERECO;  // BUSCA - DESCRICAO
  double ALOCADO = 0;
  QString TIPO_ENDERECO;                  // 'U' single position, 'C' collective
  std::optional<double> NUMERO_POSICOES;  // empty when the address has none
  double QUANTIDADE_ENDERECADA = 0;       // what occupies it already
  QString MODO_ARMAZENAGEM;               // 'C' boxes and pieces
  double PERMITE_MISTURAR_PRODUTOS = 1;
};

// The first product stored at the address other than the one being weighed.
struct ProdutoNoEndereco {
  QString CODIGO_PRODUTO;
  QString DESCRICAO;
  double QUANTIDADE = 0;  // pieces (Q) or racks (G, C)
};

// The capacity steps: no address, storage mode (Q), single position taken,
// allocated, collective full. nullopt: the address may take the piece.
std::optional<RecusaRegra> RecusaEndereco(TelaPesagem tela,
                                          const std::optional<EnderecoArmazenagem>& endereco);
// Whether the mixing look-up runs: the address takes one product only.
bool VerificaMisturaProdutos(const EnderecoArmazenagem& endereco);
RecusaRegra RecusaMisturaProdutos(TelaPesagem tela, const ProdutoNoEndereco& produto);
constexpr int kTamanhoMensagemEndereco = 15;

// ---- weight range of the order item or the product

struct DadosFaixaPeso {
  double pcp_peso_min = 0;
  double pcp_peso_max = 0;
  double prd_peso_min = 0;
  double prd_peso_max = 0;
  double valida_peso = 0;
  double versao_controle_estoque = 0;
};
struct FaixaPeso {
  double minimo = 0;
  double maximo = 0;
};
// The range that applies, nullopt when none does (no item row, or the lot
// parameter or the stock control version leaves the weight free). The
// item's limit wins over the product's; none above 0 is 0.
std::optional<FaixaPeso> FaixaPesoAplicavel(const std::optional<DadosFaixaPeso>& dados);
// The limits are inclusive; a maximum of 0 refuses every weight.
std::optional<RecusaRegra> RecusaFaixaPeso(const std::optional<FaixaPeso>& faixa, double peso,
                                           const rtl::FormatSettings& fs = rtl::formatSettings());

// ---- P.A. piece against the hindquarter of the same side

// A P.A. piece: carcass piece type 2, or 9 for a loose one.
bool PecaPA(int tipoPeca);
// traseiroProduzido (P.A. piece): the side has a weighing of a hindquarter
// product. produtoTraseiro and paBaixada (any other piece): the weighed
// product is a hindquarter and the side has a P.A. weighing. Reversed
// weighings count as well.
std::optional<RecusaRegra> RecusaBaixaPA(int tipoPeca, bool traseiroProduzido, bool produtoTraseiro,
                                         bool paBaixada);
inline const RecusaRegra kPAAposTraseiro{
    QStringLiteral("Operação não permitida! Etiqueta de P.A. já baixada, foi produzido o quarto traseiro "
                   "dessa carcaça."),
    15};
inline const RecusaRegra kTraseiroAposPA{
    QStringLiteral("Operação não permitida! Não é possivel produzir quarto traseiro dessa carcaça pois a "
                   "etiqueta de P.A já foi baixada"),
    15};

}  // namespace weighing
