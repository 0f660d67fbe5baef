/*
 * Detaches a label request from the screen that made it, so that a job can work on its own copy.
 * CopiarEtiquetaParaJob duplicates the request and has TLinhasConsulta turn the screen's
 * internal-label query into plain rows; the small rules beside it settle box numbering and label
 * counts.
 */
#include "peripherals/u_etiqueta.h"

#include "db/database.h"
#include "rtl/strings.h"

TLinhasConsulta TLinhasConsulta::copiar(db::Query* query) {
  TLinhasConsulta copia;
  if (!query || !query->Active()) return copia;
  copia.ativo = true;
  const int campos = query->FieldCount();
  for (int i = 0; i < campos; ++i) copia.campos << query->fieldName(i);
  // The walk moves the cursor of a query the screen still uses, so its position is kept and
  // restored below.
  const int onde = query->RecNo();
  for (query->First(); !query->Eof(); query->Next()) {
    std::vector<rtl::Variant> linha;
    linha.reserve(size_t(campos));
    for (int i = 0; i < campos; ++i) linha.push_back(query->Fields(i).AsVariant());
    copia.linhas.push_back(std::move(linha));
  }
  if (query->RecordCount() > 0) query->setRecNo(onde);
  return copia;
}

rtl::Variant TLinhasConsulta::valor(int linha, const QString& campo) const {
  if (linha < 0 || linha >= RecordCount()) return {};
  for (int i = 0; i < campos.size(); ++i)
    if (campos[i].compare(campo, Qt::CaseInsensitive) == 0) return linhas[size_t(linha)][size_t(i)];
  return {};
}

bool CaixaIsenta(const QString& numeroCaixa) { return numeroCaixa.toUpper() == QLatin1String("ISENTO"); }

bool NumeraCaixa(const TEtiqueta& etq, int iteracao) {
  // A preset "123" is kept on iteration 1 and replaced from iteration 2 on; "isento" in any letter
  // case is never replaced.
  return !CaixaIsenta(etq.numeroCaixa) && (etq.numeroCaixa.isEmpty() || iteracao >= 2);
}

int QuantidadeEtiquetasDoJob(const TEtiqueta& etq) { return etq.qtdEtiquetas <= 0 ? 1 : etq.qtdEtiquetas; }

TCopiaJobEtiqueta CopiarEtiquetaParaJob(const TEtiqueta& etq, bool etqInterna) {
  TCopiaJobEtiqueta copia{etq, 0, {}};
  TEtiqueta& e = copia.etiqueta;
  if (e.Q_EtiquetaInternaTela && !e.Q_EtiquetaInterna.ativo)
    e.Q_EtiquetaInterna = TLinhasConsulta::copiar(e.Q_EtiquetaInternaTela);
  if (etqInterna) {
    e.etiquetaInterna = true;
    // Saved before the next line overwrites it: a request for 5 becomes one pass carrying 5.
    copia.quantidadeEtiquetasInternas = e.qtdEtiquetas;
    e.qtdEtiquetas = 1;
  } else {
    e.Q_ParametrosAdicionais = {};
    e.atualizarQuantidadeEtiquetasInternasImpressas = false;
    e.etiquetaInterna = false;
  }
  const QString nome = rtl::Trim(e.dataBaseName);
  copia.dataBaseNameThread = nome.isEmpty() ? QStringLiteral("data_base") : nome;
  return copia;
}
