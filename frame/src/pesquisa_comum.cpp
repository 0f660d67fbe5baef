#include "frame/pesquisa_condicao.h"

#include "frame/c_pesquisaglobal5.h"
#include "ui/dbgrid.h"

namespace frame {

CondicaoPesquisa MontaCondicaoPesquisa(const QString& campo, const QString& comparacao, CaixaPesquisa caixa,
                                       const QString& palavra, const QString& parametro) {
  const QString coluna = ui::quotedIdentifier(ui::serverColumnName(campo));
  const QString marcador = QLatin1Char(':') + parametro;
  // Throws for an unknown comparison before anything is built.
  const QString valor = TF_PesquisaGlobal5::ValorPredicado(comparacao, palavra);
  const bool padrao = TF_PesquisaGlobal5::Predicado(comparacao, QString()).startsWith(QLatin1String("LIKE"));
  QString expressao;
  QString lado = marcador;
  if (caixa == CaixaPesquisa::Identico) {
    expressao = padrao ? QStringLiteral("CAST(") + coluna + QStringLiteral(" AS text)") : coluna;
  } else {
    const QString funcao = caixa == CaixaPesquisa::Maiusculas ? QStringLiteral("UPPER") : QStringLiteral("LOWER");
    expressao = funcao + QStringLiteral("(CAST(") + coluna + QStringLiteral(" AS text))");
    lado = funcao + QLatin1Char('(') + marcador + QLatin1Char(')');
  }
  return {expressao + QLatin1Char(' ') + TF_PesquisaGlobal5::Predicado(comparacao, lado), valor};
}

}  // namespace frame
