/*
 * Decides, from facts the caller has already looked up, whether a weighing is refused and which
 * text and message size the refusal carries. The functions keep no state between calls. Where one
 * returns an optional refusal, empty means accepted; the others test a single condition or build
 * the text once the caller has found the reason.
 */
#include "weighing/u_regrasconfirmacao.h"

#include <QChar>

namespace weighing {

namespace {

const QChar CR(13);
const QChar ASPAS(u'"');

// True for both rack screens, CorteMenor included, so both skip the storage mode check and count
// in pallets.
bool Gancheira(TelaPesagem tela) { return tela != TelaPesagem::Quarteio; }

QString Numero(double v) { return rtl::FloatToStr(v); }

}  // namespace

// Equality counts as used up: 100 to produce and 100 produced gives true, 99 produced gives false.
// Without an item there is no limit to reach.
bool QuantidadeOrdemEsgotada(const std::optional<QuantidadeItemOrdem>& item) {
  return item && !(item->QUANTIDADE_PRODUZIR > item->QUANTIDADE_PRODUZIDA);
}

QString TextoQuantidadeOrdemEsgotada(const QString& produto, const QString& ordem) {
  return CR + QStringLiteral("Operação não permitida! A quantidade a produzir do produto ") + ASPAS +
         produto + ASPAS + CR + QStringLiteral(" na OP ") + ordem + QStringLiteral(" foi esgotada!");
}

RecusaRegra RecusaProdutoSemPermissao(bool produtoExiste) {
  if (produtoExiste)
    return {QStringLiteral("Produto sem permissão nos Parâmetros de Quarteio para produzir na operação!"),
            24};
  return {QStringLiteral("Produto não Encontrado!!"), 26};
}

// Types 2 and 9 share one name, as in PecaPA. A type outside the list, such as 4, returns an empty
// text with the same size.
RecusaRegra RecusaFamiliaProduto(int tipoPeca) {
  QString peca;
  switch (tipoPeca) {
    case 1:
      peca = QStringLiteral("Traseiro");
      break;
    case 2:
    case 9:
      peca = QStringLiteral("PA");
      break;
    case 3:
      peca = QStringLiteral("Dianteiro");
      break;
    default:
      return {QString(), 13};
  }
  return {QStringLiteral("Produto não pertence a família do ") + peca +
              QStringLiteral("!. Verifique no Parâmetros de Rendimento!!"),
          13};
}

// Without a destination the sex is checked; with one, only a flag of 1 asks for it, and a null
// flag counts as no.
bool ValidaSexoDestino(bool destinoEncontrado, const std::optional<double>& validar) {
  return !destinoEncontrado || (validar && *validar == 1);
}

// An unknown carcass sex passes, but an empty product sex does not: "M" against "" diverges.
bool SexoDivergente(bool validaSexo, const QString& sexoCarcaca, const QString& sexoProduto) {
  return validaSexo && !sexoCarcaca.isEmpty() && sexoCarcaca != sexoProduto;
}

// The checks run in order and the first that fails gives the message. An address whose type is
// neither U nor C passes once it exists and, in quartering, has mode C.
std::optional<RecusaRegra> RecusaEndereco(TelaPesagem tela,
                                          const std::optional<EnderecoArmazenagem>& endereco) {
  auto recusa = [](const QString& texto) { return RecusaRegra{texto, kTamanhoMensagemEndereco}; };
  if (!endereco)
    return recusa(QStringLiteral("Operação não permitida! Endereço não localizado ou não disponível!"));
  const EnderecoArmazenagem& e = *endereco;
  if (!Gancheira(tela) && e.MODO_ARMAZENAGEM != QLatin1String("C"))
    return recusa(
        QStringLiteral("Não é permitido endereçar Caixas/Peças em Endereços configurados para Armazenar "
                       "Pallets! Por favor, verifique!"));
  const QString unidade = Gancheira(tela) ? QStringLiteral("Pallets") : QStringLiteral("Peças");
  const QString oEndereco =
      QStringLiteral("Operação não permitida! O Endereço ") + ASPAS + e.ENDERECO + ASPAS;
  const bool unico = e.TIPO_ENDERECO == QLatin1String("U");
  if (unico && e.QUANTIDADE_ENDERECADA >= 1)
    return recusa(oEndereco + QStringLiteral(" é do tipo Único e já existe um ") +
                  (Gancheira(tela) ? QStringLiteral("Pallet") : QStringLiteral("Peças")) +
                  QStringLiteral(" endereçado!"));
  // Reached when nothing is stored there yet: a unique address can be empty and still be taken.
  if (unico && e.ALOCADO == 1) return recusa(QStringLiteral("Operação não permitida! Endereço já alocado!"));
  // An address without positions has none free.
  const double disponivel = e.NUMERO_POSICOES ? *e.NUMERO_POSICOES - e.QUANTIDADE_ENDERECADA : 0;
  // With 10 positions, 9 taken leaves 1 and passes; 10 taken leaves 0 and is refused. Without
  // positions the capacity is blank in the text.
  if (e.TIPO_ENDERECO == QLatin1String("C") && disponivel < 1)
    return recusa(oEndereco + QStringLiteral(" é do tipo Coletivo com Capacidade para ") +
                  (e.NUMERO_POSICOES ? Numero(*e.NUMERO_POSICOES) : QString()) + u' ' + unidade +
                  QStringLiteral(", e já existem ") + Numero(e.QUANTIDADE_ENDERECADA) + u' ' + unidade +
                  QStringLiteral(" endereçadas!"));
  return std::nullopt;
}

bool VerificaMisturaProdutos(const EnderecoArmazenagem& endereco) {
  return endereco.PERMITE_MISTURAR_PRODUTOS == 0;
}

RecusaRegra RecusaMisturaProdutos(TelaPesagem tela, const ProdutoNoEndereco& produto) {
  return {
      QStringLiteral("Já existem ") + Numero(produto.QUANTIDADE) +
          (Gancheira(tela) ? QStringLiteral(" Pallets do Produto ") : QStringLiteral(" Peças do Produto ")) +
          produto.CODIGO_PRODUTO + QStringLiteral(" - ") + produto.DESCRICAO +
          QStringLiteral(
              " endereçadas neste endereço, e não é permitido misturar Produtos! Por favor, verifique!"),
      kTamanhoMensagemEndereco};
}

std::optional<FaixaPeso> FaixaPesoAplicavel(const std::optional<DadosFaixaPeso>& dados) {
  if (!dados || dados->versao_controle_estoque != 2 || dados->valida_peso != 1) return std::nullopt;
  // Each limit is chosen on its own, pcp before prd: minimums 0 and 5 with maximums 20 and 30 give
  // 5 to 20.
  auto limite = [](double pcp, double prd) { return pcp > 0 ? pcp : (prd > 0 ? prd : 0.0); };
  return FaixaPeso{limite(dados->pcp_peso_min, dados->prd_peso_min),
                   limite(dados->pcp_peso_max, dados->prd_peso_max)};
}

std::optional<RecusaRegra> RecusaFaixaPeso(const std::optional<FaixaPeso>& faixa, double peso,
                                           const rtl::FormatSettings& fs) {
  // Both limits belong to the range: with 5 to 20, a weight of exactly 5 or 20 passes.
  if (!faixa || (peso >= faixa->minimo && peso <= faixa->maximo)) return std::nullopt;
  const QString mascara = QStringLiteral(",0.000");
  return RecusaRegra{QStringLiteral("Peso Inválido!!") + CR + QStringLiteral("O peso deve estar entre ") +
                         rtl::FormatFloat(mascara, faixa->minimo, fs) + QStringLiteral(" Kg e ") +
                         rtl::FormatFloat(mascara, faixa->maximo, fs) + QStringLiteral(" Kg."),
                     24};
}

bool PecaPA(int tipoPeca) { return tipoPeca == 2 || tipoPeca == 9; }

// For a P.A. piece only traseiroProduzido counts; for the others produtoTraseiro and paBaixada
// must both hold.
std::optional<RecusaRegra> RecusaBaixaPA(int tipoPeca, bool traseiroProduzido, bool produtoTraseiro,
                                         bool paBaixada) {
  if (PecaPA(tipoPeca)) return traseiroProduzido ? std::optional(kPAAposTraseiro) : std::nullopt;
  return produtoTraseiro && paBaixada ? std::optional(kTraseiroAposPA) : std::nullopt;
}

}  // namespace weighing
