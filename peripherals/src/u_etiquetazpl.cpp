/*
 * Prints a label by running the SQL of its layout and pouring each row into a ZPL template. The
 * values travel in a TParametrosEtiquetaList: MontarParametrosEtiqueta fills it from the request,
 * ImprimirEtiquetaZPL binds it to the statement, PreencherLayoutEtiqueta puts the columns of a row
 * into the template, and EnviarTextoImpressora delivers the text before the row is marked as
 * printed. The list must hold a value for every marker of the statement, or the print is refused
 * with an exception. ConsultarSaldoRecepcaoRastreada stands apart and reads the weight balance of
 * a traced reception item.
 */
#include "peripherals/u_etiquetazpl.h"

#include <QSet>
#include <functional>
#include <optional>

#include "db/database.h"
#include "frame/u_kovar.h"
#include "peripherals/u_etiqueta.h"
#include "peripherals/u_leiturasetiqueta.h"
#include "printing/rawprint.h"
#include "printing/stationmap.h"
#include "rtl/datetime.h"
#include "rtl/exceptions.h"
#include "rtl/format.h"
#include "rtl/strings.h"

namespace {

// Printed labels are marked in this database even when the caller brings its own
// TLeiturasEtiqueta; the reads made without one use it too.
const QString kBanco = QStringLiteral("Data_Base");
const QString kDocumentoSpooler = QStringLiteral("Spooler Document Name");

QString numeroSimples(double id) { return rtl::FloatToStr(id); }

[[noreturn]] void falhaPorta(const QString& porta) {
  throw rtl::Exception(QStringLiteral("Problemas ao abrir conexão com a porta ") + porta +
                       QStringLiteral(" da impressora !"));
}

// The value of a list item into a bind parameter of the type the item names.
bool atribuirParametro(db::Param& p, const TParametrosEtiqueta& item) {
  const rtl::Variant& v = item.valor;
  // The type is checked before the value, so an unsupported type is refused even when the value is
  // empty.
  if (item.tipoDados != ftString && item.tipoDados != ftInteger && item.tipoDados != ftFloat &&
      item.tipoDados != ftDateTime)
    return false;
  // An empty value clears the parameter for all four types and counts as success, so no conversion
  // is tried on it.
  if (v.isEmpty()) {
    p.clear();
    return true;
  }
  using T = rtl::Variant::Type;
  switch (item.tipoDados) {
    case ftString:
      p.setAsString(rtl::VarToStr(v));
      return true;
    case ftInteger:
    case ftFloat: {
      double numero = 0;
      if (v.type() == T::Text) {
        if (!rtl::TryStrToFloat(v.toString(), numero)) return false;
      } else if (v.type() == T::Date) {
        // A date bound as a number becomes its day count.
        numero = v.toDateTime().days;
      } else {
        numero = v.toDouble();
      }
      // The cast cuts the fraction instead of rounding: 7.9 binds as 7 for ftInteger and stays 7.9
      // for ftFloat.
      if (item.tipoDados == ftInteger)
        p.setAsInteger(static_cast<std::int64_t>(numero));
      else
        p.setAsFloat(numero);
      return true;
    }
    case ftDateTime: {
      rtl::DateTime data;
      // Text that does not parse is refused here, and VincularParametroEtiqueta turns the refusal
      // into an exception; other types go through the Variant's own conversion.
      if (v.type() == T::Text) {
        if (!rtl::TryStrToDateTime(v.toString(), data)) return false;
      } else {
        data = v.toDateTime();
      }
      p.setAsDateTime(data);
      return true;
    }
  }
  return false;
}

// Picks the template column by an exact match on the resolution code: "2" selects modelo300. A
// template that is blank after trimming throws, so a caller that gets a result has something to
// fill in.
QString textoDoModelo(const TLayoutEtiqueta& layout, const QString& resolucao, double id) {
  struct Modelo {
    const char* resolucao;
    QString TLayoutEtiqueta::*coluna;
    const char* dpi;
  };
  static const Modelo modelos[] = {{"1", &TLayoutEtiqueta::modelo203, "203 dpi"},
                                   {"2", &TLayoutEtiqueta::modelo300, "300 dpi"},
                                   {"3", &TLayoutEtiqueta::modelo600, "600 dpi"}};
  for (const Modelo& m : modelos) {
    if (resolucao != QLatin1String(m.resolucao)) continue;
    const QString texto = layout.*m.coluna;
    // Trimming serves the test only; the template is returned with its spaces and line breaks as
    // stored.
    if (rtl::Trim(texto).isEmpty())
      throw rtl::Exception(QStringLiteral("O campo Código ZPL ") + QLatin1String(m.dpi) +
                           QStringLiteral(" do Layout Etiqueta (") + numeroSimples(id) +
                           QStringLiteral(") está vazio. Por favor verifique."));
    return texto;
  }
  // Any other resolution has no template: nothing could be printed.
  throw rtl::Exception(QStringLiteral("Resolução de impressora (") + resolucao +
                       QStringLiteral(") sem Código ZPL no Layout Etiqueta (") + numeroSimples(id) +
                       QStringLiteral("). Por favor verifique."));
}

}  // namespace

// Binds one item or throws with the parameter's name, its value and the type number, so a
// statement is never opened with a value that could not be converted.
void VincularParametroEtiqueta(db::Param& p, const TParametrosEtiqueta& item) {
  if (!atribuirParametro(p, item))
    throw rtl::Exception(QStringLiteral("Atenção Problemas no parâmetro ") + p.name() +
                         QStringLiteral(" com valor ") + rtl::VarToStr(item.valor) +
                         QStringLiteral(" e tipo de dados ") + QString::number(item.tipoDados));
}

// ---- the parameter list ----

int TParametrosEtiquetaList::Add(PParametrosEtiqueta item) {
  // The list takes ownership of the pointer, so the caller must not delete it. The returned index
  // is the one Get expects.
  items_.emplace_back(item);
  return int(items_.size()) - 1;
}

int TParametrosEtiquetaList::Add(const QString& nome, int tipoDados, const rtl::Variant& valor) {
  return Add(new TParametrosEtiqueta{nome, valor, tipoDados});
}

// The pointer still belongs to the list and must not outlive it; an index out of range gives null
// rather than an error.
PParametrosEtiqueta TParametrosEtiquetaList::Get(int index) const {
  if (index < 0 || index >= Count()) return nullptr;
  return items_[size_t(index)].get();
}

// Letter case is ignored and the first match wins, so a later item with the same name stays in the
// list but is never found by name. The result is null when no item matches, and callers test for
// that before they dereference it.
PParametrosEtiqueta TParametrosEtiquetaList::GetParam(const QString& nome) const {
  const QString procurado = nome.toUpper();
  for (const auto& item : items_)
    if (item->nome.toUpper() == procurado) return item.get();
  return nullptr;
}

// ---- the standard parameters ----

void MontarParametrosEtiqueta(TParametrosEtiquetaList& lista, const TEtiqueta& etq, const QString& sql,
                              int quantidadeEtiquetasInternas, TLeiturasEtiqueta* lidas) {
  // Names of the markers in the statement, in upper case. The query below is only given the SQL to
  // get at its parameters and is never opened.
  QSet<QString> noSql;
  {
    db::Query q(BancoDaBiblioteca());
    q.setSQL(sql);
    for (int i = 0; i < q.paramCount(); ++i) noSql.insert(q.Params(i).name().toUpper());
  }
  // A job's reads of the line's company, the station and the company come
  // from its own record of them.
  std::optional<TLeiturasEtiqueta> proprias;
  // The fallback object is declared outside this line because the lambdas below keep using it
  // through lidas until the function ends.
  if (!lidas) lidas = &proprias.emplace(kBanco);
  // The company of the production line takes precedence; the company of the request serves only
  // when the label has no line (id 0).
  auto empresaDaLinha = [&]() -> rtl::Variant {
    if (etq.idLinhaProducao != 0) return lidas->EmpresaDaLinha(etq.idLinhaProducao);
    return etq.codigoEmpresa;
  };
  // Adds a standard parameter only if the statement names it. The value comes as a function, so
  // that reads such as the line's company are made only when needed. The name must be written in
  // upper case here, because it is looked up as it stands among the upper-cased markers.
  auto add = [&](const char* nome, int tipo, const std::function<rtl::Variant()>& valor) {
    const QString n = QString::fromLatin1(nome);
    if (noSql.contains(n)) lista.Add(n, tipo, valor());
  };
  auto num = [](double d) { return [d] { return rtl::Variant(d); }; };
  auto var = [](const rtl::Variant& v) { return [v] { return v; }; };
  auto txt = [](const QString& s) { return [s] { return rtl::Variant(s); }; };
  auto data = [](rtl::DateTime d) { return [d] { return rtl::Variant(d); }; };

  add("ID_LOTE_ENTRADA", ftFloat, var(etq.idLoteEntrada));
  add("NUMERO_CAIXA", ftString, txt(etq.numeroCaixa));
  add("ID_IDIOMA", ftFloat, var(etq.idIdioma));
  add("MAQUINA", ftString, [&] { return lidas->Maquina(); });
  add("DATA_IMPRESSA", ftDateTime, data(etq.dataImpressa));
  add("DATA_PRODUCAO", ftDateTime, data(etq.dataProducao));
  // DATA repeats DATA_PRODUCAO, and PESO below repeats PESO_LIQUIDO, so a layout may use either
  // name and gets the same value.
  add("DATA", ftDateTime, data(etq.dataProducao));
  add("PESO", ftFloat, num(etq.pesoLiquido));
  add("NUMERO_LOTE", ftFloat, num(etq.numeroLote));
  add("DATA_VALIDADE", ftDateTime, data(etq.dataValidade));
  add("QUANTIDADE", ftFloat, num(etq.qtdPC));
  add("CODIGO_PRODUTO", ftString, txt(etq.codigoProduto));
  add("TARA_CAIXA", ftFloat, num(etq.taraCaixa));
  add("TARA_EMBALAGEM", ftFloat, num(etq.taraEmbalagem));
  add("PESO_BRUTO", ftFloat, num(etq.pesoBruto));
  add("PESO_LIQUIDO", ftFloat, num(etq.pesoLiquido));
  add("SEQUENCIAL_PRODUTO", ftFloat, num(etq.sequencialProduto));
  add("CODIGO_EMPRESA", ftFloat, empresaDaLinha);
  // The same marker has two meanings: an internal label gets the product code as text, any other
  // label gets the company as a number. The SQL of a layout has to suit the kind of label it is
  // used for.
  if (etq.etiquetaInterna)
    add("EMPRESA", ftString, txt(etq.codigoProduto));
  else
    add("EMPRESA", ftFloat, empresaDaLinha);
  add("CLIENTE", ftFloat, var(etq.codigoCliente));
  add("CODIGO_FABRICA", ftString, txt(etq.codigoFabricaCodBar));
  add("PRODUTO_SIMILAR", ftString, var(etq.codigoProdutoSimilar));
  add("SEQUENCIAL_PRODUTO_SIMILAR", ftFloat, var(etq.sequencialProdutoSimilar));
  add("ID_CARCACA_PESAGEM", ftFloat, var(etq.idCarcacaPesagem));
  add("CRACHA", ftString, txt(etq.cracha));
  add("DATA_ABATE", ftDateTime, var(etq.dataAbate));
  add("EMPRESA_CONECTADA", ftFloat, [&] { return lidas->Empresa(); });
  add("ID_PALLET", ftFloat, var(etq.idPallet));
  add("ID_GANCHEIRA", ftFloat, var(etq.idGancheira));
  add("BANDA", ftInteger, [b = etq.banda] { return rtl::Variant(b); });
  add("RASTREABILIDADE", ftString, txt(etq.rastreabilidade));
  add("ID_TABELA_PCP", ftFloat, var(etq.idTabelaPcp));
  add("ID_ITEM_TABELA_PCP", ftFloat, var(etq.idItemTabelaPcp));
  // What follows exists for internal labels only; a statement for other labels that names one of
  // these markers finds no value from here.
  if (!etq.etiquetaInterna) return;
  const rtl::Variant quantidade(quantidadeEtiquetasInternas);
  // Both names carry the count passed in by the caller, not etq.qtdEtiquetas, which a job's copy
  // has already reduced to 1 for internal labels.
  add("REPRESENTANTE", ftInteger, var(quantidade));
  add("QUANTIDADE_ETIQUETAS", ftInteger, var(quantidade));
  add("CODIGO_BARRA", ftString, txt(etq.codigoBarrasEtiquetaInterna));
  const TLinhasConsulta& extras = etq.Q_ParametrosAdicionais;
  // The extra rows go straight to the list, whether or not the statement names them, and always as
  // text. They come last, so GetParam still finds the standard value when an extra repeats the
  // name of a standard parameter already added.
  for (int i = 0; i < extras.RecordCount(); ++i)
    lista.Add(rtl::VarToStr(extras.valor(i, QStringLiteral("parametro"))), ftString,
              rtl::Variant(rtl::VarToStr(extras.valor(i, QStringLiteral("valor")))));
}

// ---- the template engine ----

QString PreencherLayoutEtiqueta(const QString& layout, const QStringList& colunas, const QStringList& valores,
                                bool& unicode) {
  // Works on a copy, column by column, so the caller can fill the same template again for the next
  // row.
  QString texto = layout;
  for (int i = 0; i < colunas.size(); ++i) {
    const QString& coluna = colunas[i];
    // A column without a matching value is filled with an empty text, which removes its marker
    // from the label.
    const QString valor = i < valores.size() ? valores[i] : QString();
    const QString simples = QStringLiteral("<<") + coluna + QStringLiteral(">>");
    // The marker must occur once in the exact case of the column name before anything is replaced;
    // then all spellings go. With column PESO, "<<PESO>> <<peso>>" is filled twice, while a
    // template that has only "<<peso>>" stays as it is.
    if (texto.contains(simples, Qt::CaseSensitive)) texto.replace(simples, valor, Qt::CaseInsensitive);
    const QString comUnicode = QStringLiteral("<<UNICODE ") + coluna + QStringLiteral(">>");
    if (texto.contains(comUnicode, Qt::CaseSensitive)) {
      texto.replace(comUnicode, HexParaTexto(valor.toLatin1()), Qt::CaseInsensitive);
      // Only ever set, never cleared: the caller starts it at false, and once a row has used such
      // a marker it remains true for the rows after it.
      unicode = true;
    }
  }
  return texto;
}

// Builds and binds the query but leaves it closed, so the caller chooses when it runs. An empty
// company means the current one.
std::unique_ptr<db::Query> ConsultaResolucaoImpressoraEstacao(const rtl::Variant& empresa) {
  auto q = std::make_unique<db::Query>(BancoDaBiblioteca());
  q->add(QStringLiteral("SELECT RESOLUCAO_IMPRESSORA_ZEBRA FROM KOVAR_PCP.PARAMETRO_BALANCA"));
  q->add(QStringLiteral(" WHERE codigo_empresa = :codigo_empresa AND estacao = :estacao"));
  q->ParamByName(QStringLiteral("codigo_empresa"))
      .setAsInteger((empresa.isEmpty() ? EmpresaAtual() : empresa).toInt());
  q->ParamByName(QStringLiteral("estacao")).setAsString(NomeTerminal());
  return q;
}

QString ValorResolucaoImpressoraEstacao(db::Query& q) {
  q.Open();
  // A station without a row prints with "1", the 203 dpi template in textoDoModelo. A row that
  // exists is returned as stored, without a check of its value.
  if (q.Eof()) return QStringLiteral("1");
  return q.Fields(0).AsString();
}

QString ResolucaoImpressoraEstacao(const rtl::Variant& empresa) {
  // The temporary query lives until the end of this full expression, so the reference passed on
  // stays valid during the call.
  return ValorResolucaoImpressoraEstacao(*ConsultaResolucaoImpressoraEstacao(empresa));
}

bool ImprimirEtiquetaZPL(const TParametrosEtiquetaList& lista, const QString& porta, const QString& sqlFixa,
                         const QString& resolucao, double idLayout) {
  // For a single print: what this object has read is gone when the call returns. A caller that
  // prints several labels can pass its own object to the longer form instead.
  TLeiturasEtiqueta lidas(kBanco);
  return ImprimirEtiquetaZPL(lista, porta, sqlFixa, resolucao, idLayout, lidas);
}

void MarcaEtiquetaImpressa(const QString& banco, double idLayout, const rtl::Variant& caixa,
                           bool antesDoEnvio) {
  // Without a box there is no entry to mark, so only the use of the layout is recorded and the
  // procedure below is not called.
  if (caixa.isEmpty()) {
    MarcaUsoLayoutExp(banco, idLayout);
    return;
  }
  db::Database* b = FindDatabase(banco);
  if (!b) throw rtl::Exception(QStringLiteral("Database ") + banco + QStringLiteral(" not found"));
  db::Query q(*b);
  // The casts fix the argument types as numeric, whatever type the parameters are bound with.
  q.add(QStringLiteral("CALL pkg_lote_entrada.marca_etiqueta_impressa(CAST(:id_lote_entrada AS numeric),"));
  q.add(QStringLiteral(" CAST(:id_layout_exp AS numeric), CAST(:antes_do_envio AS numeric))"));
  q.ParamByName(QStringLiteral("id_lote_entrada")).setAsFloat(caixa.toDouble());
  q.ParamByName(QStringLiteral("id_layout_exp")).setAsFloat(idLayout);
  q.ParamByName(QStringLiteral("antes_do_envio")).setAsInteger(antesDoEnvio ? 1 : 0);
  q.ExecSQL();
}

bool ImprimirEtiquetaZPL(const TParametrosEtiquetaList& lista, const QString& porta, const QString& sqlFixa,
                         const QString& resolucao, double idLayout, TLeiturasEtiqueta& lidas,
                         const rtl::Variant& caixa) {
  // The resolution and the label's rows in one round trip when the job has
  // the layout already (and every marker of its statement is known here).
  // Nothing runs on this thread before they are taken; the screen's
  // statements meanwhile run as if after them.
  db::Query dados(BancoDaBiblioteca());
  {
    db::QueryBatch lote(BancoDaBiblioteca());
    // A resolution given by the caller makes this read needless, so it joins the batch only when
    // none was given.
    if (resolucao.isEmpty()) lidas.AnteciparResolucao(lote);
    const TLayoutEtiqueta* lido = lidas.LayoutLido(idLayout);
    // The same conditions are checked again further down. Here a layout that fails them is merely
    // left out of the batch, so that the error is raised in one place, with its full message.
    if (lido && lido->existe && lido->novoLayout == 1 && !rtl::Trim(lido->sql).isEmpty()) {
      dados.setSQL(sqlFixa.isEmpty() ? lido->sql : sqlFixa);
      bool previstos = true;
      // Stops at the first marker the list lacks and then binds nothing; the check after the batch
      // reports that marker by name.
      for (int i = 0; i < dados.paramCount() && previstos; ++i)
        previstos = lista.GetParam(dados.Params(i).name().toUpper()) != nullptr;
      if (previstos) {
        for (int i = 0; i < dados.paramCount(); ++i)
          VincularParametroEtiqueta(dados.Params(i), *lista.GetParam(dados.Params(i).name().toUpper()));
        lote.add(dados, db::QueryBatch::Validity::UntilThisThreadsNextStatement);
      }
    }
    lote.open();
  }
  const QString res = resolucao.isEmpty() ? lidas.Resolucao() : resolucao;
  const QString id = numeroSimples(idLayout);

  const TLayoutEtiqueta& layout = lidas.Layout(idLayout);
  if (!layout.existe || layout.novoLayout != 1)
    throw rtl::Exception(QStringLiteral("Layout Etiqueta (") + id +
                         QStringLiteral(") não localizado. Por favor verifique."));
  const QString sqlLayout = layout.sql;
  if (rtl::Trim(sqlLayout).isEmpty())
    throw rtl::Exception(QStringLiteral("O campo Comando SQL do Layout Etiqueta (") + id +
                         QStringLiteral(") está vazio. Por favor verifique."));
  // Chosen before the statement is opened, so a missing template ends the print before a label is
  // sent or marked.
  const QString modelo = textoDoModelo(layout, res, idLayout);

  // Statement and values are set here in any case, so the path below is complete even when nothing
  // was read ahead.
  dados.setSQL(sqlFixa.isEmpty() ? sqlLayout : sqlFixa);
  const int nParametros = dados.paramCount();
  // All names are checked before the first value is bound, so an unknown marker is reported ahead
  // of a conversion error in another parameter.
  for (int i = 0; i < nParametros; ++i) {
    const QString nome = dados.Params(i).name();
    if (!lista.GetParam(nome.toUpper()))
      throw rtl::Exception(QStringLiteral("Parâmetro (") + nome +
                           QStringLiteral(") informado no SQL do Layout de Etiqueta (") + id +
                           QStringLiteral(") não previsto na Rotina de Impressão"));
  }
  for (int i = 0; i < nParametros; ++i) {
    db::Param& p = dados.Params(i);
    const TParametrosEtiqueta& item = *lista.GetParam(p.name().toUpper());
    VincularParametroEtiqueta(p, item);
  }
  dados.Open();
  if (dados.Eof()) {
    // Nothing to print is a failed label, told the way the fixed layouts tell it.
    QString texto = QStringLiteral("Etiqueta não impressa, faça a pesagem novamente.Layout (") + id +
                    QStringLiteral(") ! Parametros: ");
    // Lists the values as they were bound, one per line, so that the operator's message shows
    // which search found nothing.
    for (int i = 0; i < nParametros; ++i)
      texto += dados.Params(i).name() + QStringLiteral(" = ") + rtl::VarToStr(dados.Params(i).value()) +
               QLatin1Char('\r');
    texto += QStringLiteral("Total parametros: ") + QString::number(nParametros);
    throw rtl::Exception(texto);
  }
  QStringList colunas;
  // The field names of the result are the marker names of the template, so an alias changed in a
  // layout's SQL must be changed in its templates too.
  for (int i = 0; i < dados.FieldCount(); ++i) colunas << dados.fieldName(i);
  bool unicode = false;
  // Values as the library writes them (decimal comma, dd/mm/yyyy dates).
  for (; !dados.Eof(); dados.Next()) {
    QStringList valores;
    for (int i = 0; i < colunas.size(); ++i) valores << rtl::VarToStr(dados.Fields(i).AsVariant());
    const QString texto = PreencherLayoutEtiqueta(modelo, colunas, valores, unicode);
    // Each row is sent first and marked afterwards, so a failed send leaves its row unmarked. If
    // the second of three rows fails, the first is already sent and marked, and the third is never
    // reached.
    EnviarTextoImpressora(texto, porta, unicode, &lidas.MapaEstacao());
    MarcaEtiquetaImpressa(kBanco, idLayout, caixa, false);
  }
  // There is no false result: each failure in this function leaves as an exception.
  return true;
}

// ---- output ----

void EnviarTextoImpressora(const QString& texto, const QString& porta, bool /*unicode*/,
                           const printing::StationMap* mapa) {
  // A blank text is skipped without an error, so the caller goes on as if it had been sent.
  if (rtl::Trim(texto).isEmpty()) return;
  // This name, in any letter case, skips the station map and goes to the spooler, without the line
  // end that is added for the other ports.
  if (porta.toUpper() == QLatin1String("GENERIC")) {
    if (!ImprimirSpoolerRAW(QStringLiteral("Generic"), texto)) falhaPorta(porta);
    return;
  }
  const QByteArray bytes = texto.toUtf8() + "\r\n";
  // Only a name the station map knows reaches a device; a typed name is
  // never a path.
  std::optional<printing::StationMap> lido;
  // The loaded map is held outside this line so that the pointer stays valid until the port is
  // resolved and the data sent.
  if (!mapa) mapa = &lido.emplace(printing::StationMap::load());
  const auto destino = printing::resolvePrinterPort(porta, *mapa);
  // An unknown port and a failed send end in the same exception, so its message does not tell them
  // apart.
  if (!destino || !printing::sendRaw(*destino, bytes, kDocumentoSpooler).ok()) falhaPorta(porta);
}

bool ImprimirSpoolerRAW(const QString& impressora, const QString& texto) {
  try {
    // No printer of that name: the default printer stays.
    printing::Spooler spooler;
    const QString fila = spooler.firstPrinterContaining(impressora);
    return spooler.rawJob(fila, kDocumentoSpooler, texto.toUtf8()).ok();
  } catch (...) {
    // Errors of the spooler become a plain false, which EnviarTextoImpressora reports as a port
    // failure.
    return false;
  }
}

// ---- traced reception ----

void ConsultarSaldoRecepcaoRastreada(TRastreioOrigem& rastreio, double idItemRastreado) {
  // Reset first, so an item that is not found leaves default values and not those of the item read
  // before.
  rastreio = TRastreioOrigem{};
  db::Query q(BancoDaBiblioteca());
  // Sums the weights of the item's LOTE_ENTRADA rows. Rows with a reception item count as
  // received; rows without one, but with a PCP table and no return item, count as produced. With
  // 100 received and 30 produced, Saldo is 70. Rows that fit neither case add nothing. The inner
  // joins mean that an item without such rows gives no result at all, just like one flagged to be
  // ignored.
  q.setSQL(QStringLiteral(
      "SELECT i.id_recepcao_item_rastreado,\n"
      "       r.id_recepcao_produto id_ordemRecebimento,\n"
      "       r.data_recepcao,\n"
      "       pr.codigo_unidade_medida,\n"
      "       pr.codigo_produto, pr.descricao, r.numero_sif, r.numero_documento,\n"
      "       i.data_producao, i.data_validade, i.lote,\n"
      "       SUM(CASE WHEN l.id_item_recepcao_produto IS NOT NULL THEN l.peso ELSE 0 END) Recepcionado,\n"
      "       SUM(CASE WHEN l.id_item_recepcao_produto IS NULL AND l.id_tabela_pcp IS NOT NULL\n"
      "                 AND l.id_item_lote_devolucao IS NULL THEN l.peso ELSE 0 END) Produzido,\n"
      "       SUM(CASE WHEN l.id_item_recepcao_produto IS NOT NULL THEN l.peso ELSE 0 END) -\n"
      "       SUM(CASE WHEN l.id_item_recepcao_produto IS NULL AND l.id_tabela_pcp IS NOT NULL\n"
      "                 AND l.id_item_lote_devolucao IS NULL THEN l.peso ELSE 0 END) Saldo\n"
      "  FROM KOVAR_PCP.RECEPCAO_ITEM_RASTREADO i\n"
      "  JOIN KOVAR_VEN.RECEPCAO_PRODUTO r ON r.id_recepcao_produto = i.id_recepcao_produto\n"
      "  JOIN KOVAR_VEN.PRODUTO pr ON pr.sequencial_produto = i.sequencial_produto\n"
      "  JOIN KOVAR_PCP.LOTE_ENTRADA l ON l.id_rastreio_origem = i.id_recepcao_item_rastreado\n"
      " WHERE nvl(i.ignorar_recepcao, 0) = 0\n"
      "   AND i.id_recepcao_item_rastreado = :id_recepcao_item_rastreado\n"
      " GROUP BY i.id_recepcao_item_rastreado, r.id_recepcao_produto, r.data_recepcao, "
      "pr.codigo_unidade_medida,\n"
      "          pr.codigo_produto, pr.descricao, r.numero_sif, r.numero_documento,\n"
      "          i.data_producao, i.data_validade, i.lote"));
  q.ParamByName(QStringLiteral("id_recepcao_item_rastreado")).setAsFloat(idItemRastreado);
  q.Open();
  if (q.Eof()) return;
  rastreio.idOrdemRecebimento = q.FieldByName(QStringLiteral("id_ordemRecebimento")).AsFloat();
  rastreio.idRastreioOrigem = q.FieldByName(QStringLiteral("id_recepcao_item_rastreado")).AsFloat();
  // A null date is not converted, so the field keeps the default from the reset above.
  if (!q.FieldByName(QStringLiteral("data_recepcao")).IsNull())
    rastreio.dataRecebimento = q.FieldByName(QStringLiteral("data_recepcao")).AsDateTime();
  rastreio.pesoRecepcionado = q.FieldByName(QStringLiteral("Recepcionado")).AsFloat();
  rastreio.pesoProduzido = q.FieldByName(QStringLiteral("Produzido")).AsFloat();
  rastreio.saldoProduzir = q.FieldByName(QStringLiteral("Saldo")).AsFloat();
  rastreio.unidadeMedida = q.FieldByName(QStringLiteral("codigo_unidade_medida")).AsString();
}
