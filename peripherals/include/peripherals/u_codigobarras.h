#pragma once
// Box barcodes: a code is read by the layout whose key is its length
// (KOVAR_PCP.PARAMETRO_CODIGO_BARRAS and its items). The screens open the
// layout's items (LocalizaParametros) and the company switch; these
// functions cut the fields out of the code. No database here.
#include <QString>
#include <optional>
#include <vector>

#include "rtl/datetime.h"
#include "rtl/format.h"

namespace peripherals {

// One row of ITEM_PARAMETRO_CODIGO_BARRAS as the layout query returns it.
struct ItemCodigoBarras {
  QString COLUNA_RELACIONADA;
  int POSICAO = 0;
  int QTD_DIGITOS = 0;
};

// The items of one layout, in the order the database returned them.
struct LayoutCodigoBarras {
  std::vector<ItemCodigoBarras> itens;
  // The first item of that field; a field without item reads position and
  // length 0.
  ItemCodigoBarras Item(const QString& coluna) const;
};

// qtd characters of codigo from the 1-based posicao; a position of 0 (a
// field without item) reads from the first character. Empty when qtd is not
// positive or the position is past the end. The screens cut every fixed
// field of a code or a scale frame this way.
QString CortaCampo(const QString& codigo, int posicao, int qtd);

inline const QString kCodigoBarraInvalido = QStringLiteral("Código de barra inválido !");
inline const QString kPesoProdutoInvalido = QStringLiteral("Peso do produto inválido !");
inline const QString kPesoProdutoZero = QStringLiteral("Peso do produto deve ser maior que zero !");
inline const QString kDataInvalida = QStringLiteral("Data inválida !");
inline const QString kCodigoProdutoInvalido = QStringLiteral("Código de produto inválido !");
inline const QString kAlmoxarifadoNaoEncontrado = QStringLiteral("Almoxarifado não encontrado !");
inline const QString kEtiquetaInexistente = QStringLiteral("Número de Etiqueta inexistente !");

// The box number of a code: NUMERO_CAIXA's characters, followed by the
// factory code's when IMPRIME_EMPRESA is 1 (both one run of characters).
struct NumeroCaixaCodigo {
  enum class Situacao {
    Lido,          // numero holds the trimmed cut
    Invalido,      // the layout cannot cut a box number: kCodigoBarraInvalido
    ForaDoCodigo,  // the field reaches past the end of the code: nothing to show
  };
  Situacao situacao = Situacao::Invalido;
  QString numero;
};
NumeroCaixaCodigo NumeroCaixaDoCodigo(const QString& codigo, const LayoutCodigoBarras& layout,
                                      int imprimeEmpresa);

// The product part of a code (reprocess mode). The screen looks the product
// up by ean first (an empty ean names no product: stop without a message),
// then its warehouse, and only then shows mensagem when it is not empty.
struct ProdutoCodigoBarras {
  QString ean;
  int casas = 0;
  double peso = 0.0;
  QString ano, mes, dia;
  rtl::DateTime data_producao;
  QString mensagem;  // the first failure, in the order the weight and the date are read
};
// fs: the station's number and short-date settings.
ProdutoCodigoBarras ProdutoDoCodigo(const QString& codigo, const LayoutCodigoBarras& layout,
                                    const rtl::FormatSettings& fs = rtl::formatSettings());

}  // namespace peripherals
