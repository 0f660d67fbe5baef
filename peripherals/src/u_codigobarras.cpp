#include "peripherals/u_codigobarras.h"

#include <cmath>
#include <cstdint>

namespace peripherals {

namespace {

// A field that reaches past the end of the code is cut short: its value
// would be another field's characters, or part of the one it names.
bool Completo(const QString& corte, int qtd) { return corte.size() >= qtd; }

// A date part: its number without leading zeros; anything else counts as 1.
QString ParteData(const QString& texto) { return rtl::IntToStr(rtl::StrToIntDef(texto, 1)); }

}  // namespace

ItemCodigoBarras LayoutCodigoBarras::Item(const QString& coluna) const {
  for (const ItemCodigoBarras& item : itens)
    if (item.COLUNA_RELACIONADA == coluna) return item;
  return ItemCodigoBarras{coluna, 0, 0};
}

QString CortaCampo(const QString& codigo, int posicao, int qtd) {
  if (posicao < 1) posicao = 1;
  if (qtd <= 0 || posicao > codigo.size()) return QString();
  return codigo.mid(posicao - 1, qtd);
}

NumeroCaixaCodigo NumeroCaixaDoCodigo(const QString& codigo, const LayoutCodigoBarras& layout,
                                      int imprimeEmpresa) {
  NumeroCaixaCodigo r;
  const ItemCodigoBarras caixa = layout.Item(QStringLiteral("NUMERO_CAIXA"));
  std::int64_t n = caixa.QTD_DIGITOS;
  if (imprimeEmpresa == 1) n += layout.Item(QStringLiteral("CODIGO_FABRICA")).QTD_DIGITOS;
  if (n < 0 || n > INT32_MAX || caixa.POSICAO < 0) return r;  // a layout no code can follow
  const QString corte = CortaCampo(codigo.trimmed(), caixa.POSICAO, static_cast<int>(n));
  if (!Completo(corte, static_cast<int>(n))) {
    r.situacao = NumeroCaixaCodigo::Situacao::ForaDoCodigo;
    return r;
  }
  r.situacao = NumeroCaixaCodigo::Situacao::Lido;
  r.numero = corte.trimmed();
  return r;
}

ProdutoCodigoBarras ProdutoDoCodigo(const QString& codigo, const LayoutCodigoBarras& layout,
                                    const rtl::FormatSettings& fs) {
  ProdutoCodigoBarras r;
  auto corta = [&](const ItemCodigoBarras& item) {
    return CortaCampo(codigo, item.POSICAO, item.QTD_DIGITOS);
  };

  // A layout without an EAN, or one that points past the code, names no
  // product: a piece of an EAN would match some other product's.
  const ItemCodigoBarras itemEan = layout.Item(QStringLiteral("EAN13"));
  const QString ean = corta(itemEan);
  if (Completo(ean, itemEan.QTD_DIGITOS)) r.ean = ean;

  // The decimals are never refused: 0 when their cut is not a number.
  const ItemCodigoBarras itemCasas = layout.Item(QStringLiteral("NUMERO_DECIMAIS"));
  r.casas = static_cast<int>(rtl::StrToIntDef(corta(itemCasas), 0));

  // A weight cut short is still a weight when it reads as a number.
  const QString peso = corta(layout.Item(QStringLiteral("PESO_LIQUIDO")));
  double valor = 0.0;
  if (!rtl::TryStrToFloat(peso, valor, fs) || r.casas < -308 || r.casas > 308) {
    r.mensagem = kPesoProdutoInvalido;
  } else {
    r.peso = valor / std::pow(10.0, r.casas);
    if (r.peso == 0) r.mensagem = kPesoProdutoZero;
  }

  // Six characters YYMMDD; the item's length is not used. A part the code
  // does not reach reads as 1, as one that is not a number.
  int d = layout.Item(QStringLiteral("DATA_PRODUCAO")).POSICAO;
  if (d < 1) d = 1;
  const QString data = CortaCampo(codigo, d, 6);
  r.ano = ParteData(data.mid(0, 2));
  r.mes = ParteData(data.mid(2, 2));
  r.dia = ParteData(data.mid(4, 2));
  const bool dataLida = rtl::TryStrToDate(r.dia + u'/' + r.mes + u'/' + r.ano, r.data_producao, fs);
  if (!dataLida && r.mensagem.isEmpty()) r.mensagem = kDataInvalida;
  return r;
}

}  // namespace peripherals
