/*
 * Works out a product's tare, the piece types that may be used with a given type, and what a
 * scanned code is. The functions keep no state; their results depend only on their arguments.
 */
#include "weighing/u_produtotara.h"

#include <QStringList>

#include "rtl/format.h"

namespace weighing {

TaraProduto ComporTaraProduto(const DadosTaraProduto& d) {
  TaraProduto t;
  t.valor_tara = d.tara_total;
  // A negative total is only flagged; the other parts keep their initial values.
  if (t.valor_tara < 0) {
    t.negativa = true;
    return t;
  }
  t.tara_produto = t.valor_tara;
  t.tara_caixa = d.peso_embalagem;
  t.tara_embalagem = d.embalagem_individual + d.embalagem_coletiva;
  if (d.TIPO_CLASSIFICACAO == QLatin1String("CCO")) {
    // A positive upper-case value wins, else the lower-case one is used. With a total of 2,
    // carretilha values 0 and 5, and a gancheira of 30 in use, edtTara is 2 + 5 + 30 = 37.
    t.p_pesoCarretilha = d.TARA_CARRETILHA > 0 ? d.TARA_CARRETILHA : d.tara_carretilha;
    if (d.UTILIZA_GANCHEIRA == 1)
      t.p_pesoGancheira = d.TARA_GANCHEIRA > 0 ? d.TARA_GANCHEIRA : d.tara_gancheira;
  }
  t.edtTara = t.valor_tara + t.p_pesoCarretilha + t.p_pesoGancheira;
  return t;
}

double PesoMinimoPorPercentual(double limite_peso_minimo_quarteio, double peso_bruto) {
  return limite_peso_minimo_quarteio / 100 * peso_bruto;
}

QString TiposPecaPermitidos(int tipoPeca) {
  switch (tipoPeca) {
    case 1:
      return QStringLiteral("1, 4, 6");
    case 2:
      return QStringLiteral("2, 4, 6");
    case 3:
      return QStringLiteral("3, 6");
    default:
      return QString();
  }
}

QString CondicaoTiposPeca(const QString& coluna, int tipoPeca) {
  const QString lista = TiposPecaPermitidos(tipoPeca);
  // An unknown type must match no row; an empty IN list would be invalid SQL.
  if (lista.isEmpty()) return QStringLiteral("1 = 0");
  // TIPO_PECA is text: the digits are compared as text.
  QStringList itens;
  for (const QString& t : lista.split(u',')) itens << u'\'' + t.trimmed() + u'\'';
  return coluna + QStringLiteral(" IN (") + itens.join(QStringLiteral(", ")) + u')';
}

int TipoPecaDaEtiqueta(const QString& etiqueta) {
  // The type is the 16th character. Zero also stands for a short label or a non-digit, and has no
  // permitted types.
  if (etiqueta.size() < 16) return 0;
  const QChar c = etiqueta.at(15);
  return c >= u'0' && c <= u'9' ? c.unicode() - u'0' : 0;
}

CodigoLido ClassificaCodigoLido(const QString& codBarra) {
  CodigoLido c;
  const QString codigo = codBarra.trimmed();
  if (codigo.isEmpty()) return c;
  // "PA" begins a label; any other P begins a product. The P and the character after it are
  // skipped, so "P000123" gives "123".
  if (codigo.startsWith(u'P') && !(codigo.size() > 1 && codigo.at(1) == u'A')) {
    c.tipo = CodigoLido::Tipo::Produto;
    // Read as a number before it goes anywhere: anything else is the
    // conversion error, never a product code.
    c.texto = rtl::IntToStr(rtl::StrToInt(codigo.mid(2, 10)));
    return c;
  }
  c.tipo = CodigoLido::Tipo::Etiqueta;
  c.texto = codigo;
  return c;
}

}  // namespace weighing
