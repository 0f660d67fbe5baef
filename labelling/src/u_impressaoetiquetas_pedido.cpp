// The label screen: the box label request handed to the label thread, whether
// a product's label is printed, and the order item's secondary layout.
#include <QComboBox>

#include "db/database.h"
#include "frame/u_consulta.h"
#include "frame/u_kovar.h"
#include "labelling/u_impressaoetiquetaquantidade.h"
#include "labelling/u_impressaoetiquetas.h"
#include "labelling/u_impressaoetiquetas_caixa.h"
#include "labelling/u_impressaoetiquetas_consultas.h"
#include "labelling/u_impressaoetiquetaslogin.h"
#include "peripherals/u_etiqueta.h"
#include "peripherals/u_geraetiquetatesteira.h"
#include "rtl/exceptions.h"
#include "rtl/format.h"

namespace {

// Builds the request for one box label, hands it to a background job and keeps the box visible in
// the production summary until its recorded row is read. PreparaPedido has to run first, because
// the other methods only bind and open the queries whose SQL it sets. ImprimeEtiqueta then gathers
// login, product details, company parameters and screen members into one TEtiqueta, creates the
// job and refreshes the summary. The two halves meet in caixaPrevia_: ImprimeEtiqueta fills it,
// MostraCaixaPrevia inserts it as a row of Q_Resumo, and FimDaCaixaPrevia drops it after a newer
// reading.
const QString kSqlParametroNumeroEtiqueta = QStringLiteral(
    "SELECT P.*, E.SIF\n"
    "  FROM KOVAR_PCP.PARAMETRO_NUMERO_ETIQUETA P\n"
    "  JOIN KOVAR_FIS.EMPRESA E ON E.CODIGO_EMPRESA = P.CODIGO_EMPRESA\n"
    " WHERE P.CODIGO_EMPRESA = :codigo_empresa");

// The LEFT JOIN keeps the item's row even when no layout matches its secondary id; ATIVO then
// comes back null.
const QString kSqlLayoutSecundario = QStringLiteral(
    "SELECT I.ID_LAYOUT_EXP_SECUNDARIO, LE.ATIVO\n"
    "  FROM KOVAR_PCP.ITEM_TABELA_PCP I\n"
    "  JOIN KOVAR_VEN.PRODUTO P ON P.SEQUENCIAL_PRODUTO = I.SEQUENCIAL_PRODUTO\n"
    "  LEFT JOIN KOVAR_VEN.LAYOUT_EXP LE ON LE.ID_LAYOUT_EXP = I.ID_LAYOUT_EXP_SECUNDARIO\n"
    " WHERE P.CODIGO_PRODUTO = :codigo_produto\n"
    "   AND I.ID_TABELA_PCP = :id_tabela_pcp");

// POSSUI_PROCESSO_IRMAO: how many processes of the line share the process's
// grouping (itself included), so above 1 the box goes with a sibling.
const QString kSqlProcesso = QStringLiteral(
    "SELECT LP.ID_PROCESSO, LP.AGRUPAR, LP.IMPRIMIR_ETIQUETA,\n"
    "       (SELECT COUNT(*) FROM KOVAR_PCP.LINHA_PRODUCAO_PROCESSO LPI\n"
    "         WHERE LPI.ID_LINHA_PRODUCAO = LP.ID_LINHA_PRODUCAO\n"
    "           AND LPI.AGRUPAR = LP.AGRUPAR) POSSUI_PROCESSO_IRMAO\n"
    "  FROM KOVAR_PCP.LINHA_PRODUCAO_PROCESSO LP\n"
    " WHERE LP.ID_LINHA_PRODUCAO = :id_linha_producao\n"
    "   AND LP.ID_PROCESSO = :id_processo");

// Last resort for the expiry date, read when the product details give neither a date nor a number
// of days.
const QString kSqlDiasValidade =
    QStringLiteral("SELECT DIAS_VALIDADE FROM KOVAR_VEN.PRODUTO WHERE CODIGO_PRODUTO = :codigo_produto");

// Orders without a reception are filtered out here, so an empty result means the box has no
// received product to point back to.
const QString kSqlRecepcaoOrigem = QStringLiteral(
    "SELECT ID_RECEPCAO_PRODUTO, ID_RECEPCAO_ITEM_RASTREADO\n"
    "  FROM KOVAR_PCP.ORDEM_PRODUCAO\n"
    " WHERE ID_TABELA_PCP = :id_tabela_pcp\n"
    "   AND ID_RECEPCAO_PRODUTO IS NOT NULL");

double Numero(const rtl::Variant& v) { return TF_ImpressaoEtiquetas::NumeroDe(v); }

}  // namespace

// Sets only the SQL text; parameters are bound and the queries opened at each use, since company,
// product and process can change between boxes.
void TF_ImpressaoEtiquetas::PreparaPedido() {
  Q_ParametroNumeroEtiqueta->setSQL(kSqlParametroNumeroEtiqueta);
  Q_Layout_Secundario->setSQL(kSqlLayoutSecundario);
  Q_Processo->setSQL(kSqlProcesso);
}

// Closes and reopens so that the row follows the line and process of the current login; values of
// an earlier login would otherwise stay in Q_Processo.
void TF_ImpressaoEtiquetas::ReabreProcesso() {
  Q_Processo->Close();
  Q_Processo->ParamByName(QStringLiteral("id_linha_producao"))
      .setValue(LinhaLogin(QStringLiteral("ID_LINHA_PRODUCAO")));
  Q_Processo->ParamByName(QStringLiteral("id_processo")).setValue(ProcessoLogin());
  Q_Processo->Open();
}

// The product decides first: no row, or a first field other than 1, means no label. The process
// can then only veto. It is consulted while its panel is visible, and a process without a row
// leaves the product's yes standing, whereas a row with IMPRIMIR_ETIQUETA other than 1 turns it
// into no.
bool TF_ImpressaoEtiquetas::ImprimirEtiqueta(const QString& codigo_produto) {
  const std::unique_ptr<db::Query> q = labelling::ConsultaImprimeProduto(BancoDaBiblioteca(), codigo_produto);
  q->OpenKept();
  if (q->Eof() || Numero(q->Fields(0).AsVariant()) != 1) return false;
  if (!pnlProcesso->isVisible()) return true;
  ReabreProcesso();
  if (Q_Processo->IsEmpty()) return true;
  return Numero(CampoDe(Q_Processo, QStringLiteral("IMPRIMIR_ETIQUETA"))) == 1;
}

// Returns 0 for no secondary layout, which covers both an item missing from the order and a layout
// whose ATIVO is not 1. An id is returned only for an active layout.
double TF_ImpressaoEtiquetas::buscaLayoutImpressaoSecundario() {
  Q_Layout_Secundario->Close();
  frame::BindCodigo(Q_Layout_Secundario->ParamByName(QStringLiteral("codigo_produto")),
                    Detalhe(QStringLiteral("CODIGO_PRODUTO")).toString());
  Q_Layout_Secundario->ParamByName(QStringLiteral("id_tabela_pcp"))
      .setValue(Detalhe(QStringLiteral("ID_TABELA_PCP")));
  Q_Layout_Secundario->OpenKept();
  if (Q_Layout_Secundario->IsEmpty()) return 0;
  if (Numero(CampoDe(Q_Layout_Secundario, QStringLiteral("ATIVO"))) != 1) return 0;
  return Numero(CampoDe(Q_Layout_Secundario, QStringLiteral("ID_LAYOUT_EXP_SECUNDARIO")));
}

// The first call passes 1 for the lot, the second the lot's real RETORNO_MATERIA_PRIMA. A product
// refused even with 1 ends there and costs no lookup in PARAMETRO_LOTE. The piece count comes from
// the screen, so the answer holds only while TolvekSpinEdit1 is unchanged.
bool TF_ImpressaoEtiquetas::EtiquetaPorPecaDaCaixa() const {
  const double produto = Numero(Detalhe(QStringLiteral("RETORNO_MP_ETIQUETA_POR_PECA")));
  const double pecas = TolvekSpinEdit1->value();
  // The lot in force is read only for a product that returns by piece.
  if (!labelling::EtiquetaPorPeca(produto, 1, pecas)) return false;
  const double lote =
      Numero(BuscaCampo(QStringLiteral("KOVAR_PCP.PARAMETRO_LOTE"), QStringLiteral("RETORNO_MATERIA_PRIMA"),
                        QStringLiteral("ID_PARAMETRO_LOTE"), QString(), rtl::Variant(parametro_lote)));
  return labelling::EtiquetaPorPeca(produto, lote, pecas);
}

// Returns the number of the box, or an empty string when no product is typed; that test comes
// before everything else, so a blank product draws no box number and creates no job. A non-empty
// numeroCaixa reuses that number. The order of the steps matters: several members and controls
// read early are reset further down for the next box.
QString TF_ImpressaoEtiquetas::ImprimeEtiqueta(int qtdEtq, const QString& numeroCaixa,
                                               bool somenteImpressao) {
  if (Edit2->text().trimmed().isEmpty()) return QString();
  // Either source of print-only switches off validaTesteira and skips the shelf fields, which then
  // keep the values TEtiqueta starts with.
  const bool soImpressao = reimpressao || somenteImpressao;
  // Read from the configuration once and kept in the member, so later boxes reuse the value for as
  // long as it is not emptied.
  if (utiliza_rendimento.isEmpty())
    utiliza_rendimento = rtl::Variant(Numero(LeConfiguracao(QStringLiteral("utiliza_rendimento"))));
  const bool palletItem = Numero(CampoDe(Q_OrdemProducao, QStringLiteral("IMPRIME_ETIQUETA_PALLET"))) == 1;
  const QString origemLinha = OrigemLogin();

  TEtiqueta etq;
  // The screen's hooks.
  if (utilizaControlePC) etq.Q_Rastreabilidade = Q_Rastreabilidade;
  etq.Q_Resumo = Q_Resumo;
  if (palletItem) etq.Q_BuscaPallet = Q_BuscaPallet;
  if (pnlProcesso->isVisible()) etq.Q_SaldoProducao = Q_SaldoProducao;

  // What the service does.
  etq.geraLoteEntrada = true;
  // vPreEtiquetasID goes back to 0 at the end of this method, so one pre-label serves one box.
  etq.geraProducaoAutomatica = vPreEtiquetasID > 0;
  etq.validaTesteira = !soImpressao;
  etq.validaPcPrdRastreabilidade = utilizaControlePC;
  if (!soImpressao) {
    // Lines of origin D or E follow the production parameter and lines of origin M the other one.
    // For example, an M line with UTILIZA_ESTOCAGEM_PRODUCAO at 1 and UTILIZA_ESTOCAGEM_MIUDOS at
    // 0 does not update the shelf. Even a yes here still needs controla_prateleira.
    const bool producaoEstoca =
        (origemLinha == u"D" || origemLinha == u"E") &&
        Numero(CampoDe(Q_Parametros, QStringLiteral("UTILIZA_ESTOCAGEM_PRODUCAO"))) == 1;
    const bool miudosEstoca =
        origemLinha == u"M" && Numero(CampoDe(Q_Parametros, QStringLiteral("UTILIZA_ESTOCAGEM_MIUDOS"))) == 1;
    etq.atualizaPrateleira = (producaoEstoca || miudosEstoca) && controla_prateleira;
    etq.tipoPrateleira = tipo_prateleira;
  }
  // A portioned barcode stays in the edit: its product is the decoded code.
  etq.imprimeTesteira = ImprimirEtiqueta(leituraEtiquetaPorcionado ? codigo_produto_new : Edit2->text());
  etq.utilizaRendimento = Numero(utiliza_rendimento) == 1;
  etq.OrdemProducaoGenerica = generica == 0;
  etq.qtdEtiquetas = qtdEtq;
  // One setting switches both piece limits, so the minimum is not checked without the maximum.
  etq.validaQtdMinima = etq.validaQtdMaxima = valida_qtde_peca == 1;
  etq.qtdPcMinima = int(Numero(Detalhe(QStringLiteral("QTD_MINIMA_PECAS"))));
  etq.qtdPcMaxima = int(Numero(Detalhe(QStringLiteral("QTD_MAXIMA_PECAS"))));
  etq.pesoMinimo = peso_minimo;
  etq.pesoMaximo = peso_maximo;
  if (vPreEtiquetasID > 0) {
    etq.PreEtiquetaID = vPreEtiquetasID;
    etq.PreEtiquetaQtdePecas = vPreEtiquetasQtdePecas;
    etq.PreEtiquetasLeitura = vPreEtiquetasEtiqueta;
  }
  etq.origemProcessoLinha = origemLinha;
  etq.operacaoProcessoTela = Operacao;
  etq.sequencialProduto = Numero(Detalhe(QStringLiteral("SEQUENCIAL_PRODUTO")));
  etq.codigoProduto = Detalhe(QStringLiteral("CODIGO_PRODUTO")).toString();
  etq.unidadeMedidaProduto = Detalhe(QStringLiteral("TIPO_UNIDADE_MEDIDA")).toString();
  etq.portaImpressora = Login() ? Login()->ComboBox1->currentText().trimmed() : QString();
  // A multiple-label run shows its progress in the count dialog.
  if (replicar == 1 && F_Quantidade) {
    etq.BarraProgressao = F_Quantidade->Gauge1;
    etq.BarraStatus = F_Quantidade->BarEtiquetas;
  }

  // Weights and tares: per piece when the box is a raw-material return.
  const bool porPeca = EtiquetaPorPecaDaCaixa();
  // The tares are copied from the screen's members into a plain structure, so the weight
  // calculation works on its arguments and not on the screen.
  labelling::TarasCaixa taras;
  taras.Peso_Gravar = Peso_Gravar;
  taras.p_tara = p_tara;
  taras.p_pesoCarretilha = p_pesoCarretilha;
  taras.p_pesoGancheira = p_pesoGancheira;
  taras.peso_embalagem_agregado = peso_embalagem_agregado;
  taras.taraAgregada = taraAgregada;
  taras.tara_embalagem = tara_embalagem;
  taras.peso_embalagem_externa = peso_embalagem_externa;
  taras.p_quantidade = p_quantidade;
  // Has to run before the slaughter-lot step below, which sets TolvekSpinEdit1 to 0; the piece
  // count would be lost for the weights.
  const labelling::PesosEtiqueta pesos = labelling::PesosDaEtiqueta(taras, porPeca, TolvekSpinEdit1->value());
  labelling::PoePesosNoPedido(pesos, etq);
  // For a return by piece the request also carries Peso_Gravar as it stands, beside the weights
  // worked out by PesosDaEtiqueta, and the number of labels asked for.
  if (porPeca) {
    etq.etiquetaRetornoMateriaPrima = true;
    etq.pesoRetornoMateriaPrima = Peso_Gravar;
    etq.qtdeEtiquetaRetorno = qtdEtq;
  }

  // The box number.
  const rtl::Variant empresaLinha = LinhaLogin(QStringLiteral("CODIGO_EMPRESA"));
  // The line's own company wins over the current one. The same value selects the numbering
  // parameters here and the lot parameters below, so both belong to one company.
  const double empresa = empresaLinha.isEmpty() ? Numero(EmpresaAtual()) : Numero(empresaLinha);
  Q_ParametroNumeroEtiqueta->Close();
  Q_ParametroNumeroEtiqueta->ParamByName(QStringLiteral("codigo_empresa")).setAsFloat(empresa);
  Q_ParametroNumeroEtiqueta->OpenKept();
  const bool imprimeEmpresa =
      Numero(CampoDe(Q_ParametroNumeroEtiqueta, QStringLiteral("IMPRIME_EMPRESA"))) == 1;
  const QString codigoFabrica = LinhaLogin(QStringLiteral("CODIGO_FABRICA")).toString();
  // Only the chosen branch is evaluated: with a number passed in, ProximoSequencial is not called
  // and no sequence value is used up.
  etq.numeroCaixa =
      !numeroCaixa.isEmpty()
          ? numeroCaixa
          : labelling::NumeroCaixaEtiqueta(
                ProximoSequencial(QStringLiteral("KOVAR_PCP.SQ_NUMERO_CAIXA")),
                CampoDe(Q_ParametroNumeroEtiqueta, QStringLiteral("FORMATO_NUMERO_CAIXA")).toString(),
                imprimeEmpresa, codigoFabrica);

  // Dates, lot, movement, order.
  AtualizaDataProducao();
  etq.imprimeCodigoFabricaCodBar = imprimeEmpresa;
  etq.codigoFabricaCodBar = codigoFabrica;
  // Without a production date the label's date p_data takes its place; the printed date is p_data
  // in both cases.
  etq.dataProducao = data_producao.isEmpty() ? p_data : data_producao.toDateTime();
  etq.dataImpressa = p_data;
  // Text that is not a number gives lot 0 here, while the lot query below is bound with the text
  // itself.
  etq.numeroLote = rtl::StrToFloatDef(Label22->text().trimmed(), 0);
  etq.idParametroLote = parametro_lote;
  Q_ParametroLote->Close();
  Q_ParametroLote->ParamByName(QStringLiteral("codigo_empresa")).setAsFloat(empresa);
  frame::BindCodigo(Q_ParametroLote->ParamByName(QStringLiteral("numero_lote")), Label22->text().trimmed());
  Q_ParametroLote->OpenKept();
  // Kept in the member as well as in the request, so the screen holds the same weight rule as the
  // job.
  validaPesoMinimoMaximo = Numero(CampoDe(Q_ParametroLote, QStringLiteral("VALIDA_PESO"))) == 1;
  etq.validaPesoMinimoMaximo = validaPesoMinimoMaximo;
  etq.codigoSif = CampoDe(Q_ParametroNumeroEtiqueta, QStringLiteral("SIF")).toString();
  const auto parametro = [this](const char* coluna) { return CampoDe(Q_Parametros, QLatin1String(coluna)); };
  // Reprocessing is tested first and wins if both flags are set. A blank configured species falls
  // back to REP or RCL, and a blank movement parameter falls back to tipo_movimento, so neither
  // field depends on the parameters being filled in.
  if (reprocessa || operacao_lote == u"RP") {
    etq.especieMovimento =
        v_especieReprocessamento.isEmpty() ? QStringLiteral("REP") : v_especieReprocessamento;
    etq.tipoMovimento =
        parametro("REPROCESSAMENTO").isEmpty() ? tipo_movimento : Numero(parametro("REPROCESSAMENTO"));
  } else if (reclassifica || operacao_lote == u"RC") {
    etq.especieMovimento =
        v_especieReclassificacao.isEmpty() ? QStringLiteral("RCL") : v_especieReclassificacao;
    etq.tipoMovimento =
        parametro("RECLASSIFICACAO").isEmpty() ? tipo_movimento : Numero(parametro("RECLASSIFICACAO"));
  } else {
    etq.especieMovimento = v_especieMovimento;
    etq.tipoMovimento = tipo_movimento;
  }
  const bool reimpressaoOuTendal = Operacao == u"RE" || Origem == u"T";
  const double diasValidade = Numero(Detalhe(QStringLiteral("DIAS_VALIDADE")));
  // The expiry date is taken from the first source that has one: the item's DATA_VALIDADE, then
  // its DIAS_VALIDADE added to p_data, then the days registered for the product. With no
  // DATA_VALIDADE and 5 days, a label of day 10 expires on day 15. If the product is not found, 0
  // days are added and the expiry is p_data itself.
  if (!reimpressaoOuTendal) {
    const rtl::Variant validade = Detalhe(QStringLiteral("DATA_VALIDADE"));
    if (!validade.isEmpty()) {
      etq.dataValidade = validade.toDateTime();
    } else if (diasValidade > 0) {
      etq.dataValidade = rtl::IncDay(p_data, int(diasValidade));
    } else {
      frame::Consulta c(BancoDaBiblioteca(), kSqlDiasValidade);
      frame::BindCodigo(c[QStringLiteral("codigo_produto")], Edit2->text().trimmed());
      c.q.Open();
      etq.dataValidade = rtl::IncDay(p_data, c.q.Eof() ? 0 : int(c.q.Fields(0).AsFloat()));
    }
    const double congelamento = Numero(Detalhe(QStringLiteral("DIAS_CONGELAMENTO")));
    // Zero or negative freezing days give null, not p_data, so the request shows that there is no
    // freezing date.
    etq.dataCongelamento =
        congelamento > 0 ? rtl::Variant(rtl::IncDay(p_data, int(congelamento))) : rtl::Variant::null();
    etq.sexo = Detalhe(QStringLiteral("SEXO")).isEmpty()
                   ? rtl::Variant::null()
                   : rtl::Variant(Detalhe(QStringLiteral("SEXO")).toString());
  } else {
    // In this branch only the item's days count; DATA_VALIDADE and the product table are not
    // consulted, and 0 days give p_data.
    etq.dataValidade = rtl::IncDay(p_data, int(diasValidade));
    etq.dataCongelamento = rtl::Variant::null();
    etq.sexo = rtl::Variant::null();
  }
  // Operation RE does not take the slaughter date from the details: it uses the date typed in
  // cxDataAbateRep, and only when printing it is switched on. In the remaining cases the field is
  // null.
  if (Operacao != u"RE" && !Detalhe(QStringLiteral("DATA_ABATE")).isEmpty())
    etq.dataAbate = Detalhe(QStringLiteral("DATA_ABATE"));
  else if (Operacao == u"RE" && v_imprime_data_abate_reprocesso)
    etq.dataAbate = cxDataAbateRep->Value();
  else
    etq.dataAbate = rtl::Variant::null();
  etq.producao = (producao || Operacao == u"PR") ? 1 : 0;
  // Uses the member alone: a call with somenteImpressao skips the checks above but is not marked
  // as a reprint.
  etq.reimpressao = reimpressao ? 1 : 0;
  etq.reprocessamento = reprocessa ? 1 : 0;
  etq.reclassificacao = reclassifica ? 1 : 0;
  const TF_ImpressaoEtiquetasLogin* login = Login();
  etq.idLocalProducao = login && login->UsandoLocalProducao ? rtl::Variant(double(login->ID_Local_Producao))
                                                            : rtl::Variant::null();
  etq.tipoEmbalagem = rtl::Variant(1.0);
  // Each only when the details have the column.
  const auto seTiver = [this](const char* coluna, rtl::Variant& campo) {
    // The test is on the column and not on its value, so a column that is present but null is
    // still copied, and a missing one leaves the request's field untouched.
    if (Q_DetalhesProduto->Active() && Q_DetalhesProduto->fieldIndex(QLatin1String(coluna)) >= 0)
      campo = Detalhe(QLatin1String(coluna));
  };
  seTiver("ID_ORDEM_VENDA", etq.idOrdemVenda);
  seTiver("ID_TABELA_PCP", etq.idTabelaPcp);
  seTiver("ID_ITEM_TABELA_PCP", etq.idItemTabelaPcp);
  etq.idLoteAnteriorRep = reprocessa ? rtl::Variant(id_lote_anterior) : rtl::Variant::null();
  etq.idLinhaProducao = Numero(LinhaLogin(QStringLiteral("ID_LINHA_PRODUCAO")));
  // An idioma of 0 means none was chosen, and the default language is used.
  etq.idIdioma = rtl::Variant(idioma != 0 ? idioma : idioma_padrao);
  etq.idLayoutImpressao = BuscaLayoutImpressao();
  etq.idLayoutImpressaoSecundaria = buscaLayoutImpressaoSecundario();
  etq.codigoCliente = etq.codigoProdutoSimilar = etq.sequencialProdutoSimilar = rtl::Variant::null();
  if (palletItem && nId_Pallet > 0) etq.idPallet = rtl::Variant(nId_Pallet);
  etq.nomeTerminal = nomeTerminal;
  etq.pesoPadraoReal = vPesoPadraoReal;

  // The box's slaughter lots; the lot summary shows them at once, and only
  // them (the label service records them).
  std::vector<db::Query::FieldValues> lotesDaCaixa;
  // The lots count only if the product asks for them, the panel is showing and the query is open;
  // otherwise the list stays empty and the piece count is not reset here.
  if (Numero(Detalhe(QStringLiteral("LOTE_ABATE_ETIQUETA"))) == 1 && pnlLoteAbate->isVisible() &&
      Q_LoteAbate->Active()) {
    etq.atualizaLoteAbate = 1;
    // Rows left from an earlier box are dropped by reopening with a cleared parameter, before this
    // box's lots are appended.
    if (Q_ResumoLote->Active() && !Q_ResumoLote->IsEmpty()) {
      Q_ResumoLote->Close();
      Q_ResumoLote->ParamByName(QStringLiteral("id_lote_entrada")).clear();
      Q_ResumoLote->Open();
    }
    for (Q_LoteAbate->First(); !Q_LoteAbate->Eof(); Q_LoteAbate->Next()) {
      const rtl::Variant pecas = Q_LoteAbate->FieldByName(QStringLiteral("QUANTIDADE_PECA")).Value();
      // Lots without pieces in this box are left out: with 12, 0 and 8 pieces typed, two lots go
      // into the request and the summary.
      if (Numero(pecas) == 0) continue;
      const rtl::Variant id = Q_LoteAbate->FieldByName(QStringLiteral("ID_LOTE_ABATE")).Value();
      etq.listaLoteAbate.push_back({id, pecas});
      lotesDaCaixa.push_back(
          {{QStringLiteral("ID_LOTE_ABATE"), id},
           {QStringLiteral("NUMERO_LOTE"), Q_LoteAbate->FieldByName(QStringLiteral("NUMERO_LOTE")).Value()},
           {QStringLiteral("SEQUENCIA"), Q_LoteAbate->FieldByName(QStringLiteral("SEQUENCIA")).Value()},
           {QStringLiteral("QUANTIDADE_PECA"), pecas}});
      if (Q_ResumoLote->Active()) Q_ResumoLote->AppendRecord(lotesDaCaixa.back());
    }
    // The pieces now belong to the box being issued, so the count starts again at zero for the
    // next one.
    TolvekSpinEdit1->setValue(0);
  }

  // Process, containers, internal labels, origin of the received product.
  if (pnlProcesso->isVisible()) {
    // Read again although ImprimirEtiqueta may have done it: that method returns before opening
    // Q_Processo when the product itself does not print.
    ReabreProcesso();
    etq.utilizaProcessoProducao = Numero(CampoDe(Q_Processo, QStringLiteral("POSSUI_PROCESSO_IRMAO"))) > 1;
    etq.idProcesso = Numero(CampoDe(Q_Processo, QStringLiteral("ID_PROCESSO")));
    etq.agruparProcesso = CampoDe(Q_Processo, QStringLiteral("AGRUPAR")).toString();
  }
  edtEtiqueta->clear();
  etq.pnlConfirmaPesagem = pnlEtiquetaExpedida;
  etq.TimerConfirmaPesagem = TimerEtiquetaLida;
  etq.qtdeVara = Varas();
  etq.taraTotalVara = vTaraTotalVara;
  if (pnlTaraRecipienteIndustrial->isVisible() && Q_RecipienteIndustrial->Active()) {
    etq.idRecipienteIndustrial =
        Numero(CampoDe(Q_RecipienteIndustrial, QStringLiteral("ID_RECIPIENTE_INDUSTRIAL")));
    etq.pesoRecipiente = Numero(CampoDe(Q_RecipienteIndustrial, QStringLiteral("PESO")));
  }
  // Must come before the internal label lists are cleared further down, after the job is created.
  etq.Q_EtiquetaInterna = LinhasEtiquetasInternas();
  if (Numero(LinhaLogin(QStringLiteral("OBRIGA_ORDEM_RECEBIMENTO_OP"))) == 1) {
    frame::Consulta c(BancoDaBiblioteca(), kSqlRecepcaoOrigem);
    // Relies on idTabelaPcp having been filled from the details above. Only the first row found is
    // used, and a tracked item id of 0 leaves idRastreioOrigem as it was.
    c[QStringLiteral("id_tabela_pcp")].setValue(etq.idTabelaPcp);
    c.q.Open();
    if (!c.q.Eof()) {
      etq.idRecepcaoOrigem = c.q.Fields(0).AsVariant();
      const rtl::Variant rastreio = c.q.Fields(1).AsVariant();
      if (Numero(rastreio) != 0) etq.idRastreioOrigem = rastreio;
    }
  }
  // Undoes the lock that btnLerPreEtiquetaClick puts on the product edit when a pre-label is
  // accepted.
  if (etq.PreEtiquetaID > 0) Edit2->setReadOnly(false);

  // The job runs in the background; the box shows in the summary at once.
  v_gera_etiqueta = TGeraEtiquetaTesteira::CriarEtq(etq, false);
  // Held weakly, as ResumoComOJob reaches it through lock(); this member does not prolong the
  // job's life.
  jobCaixa_ = v_gera_etiqueta;
  vProdutoExigeLeituraEtiqueta = Numero(Detalhe(QStringLiteral("EXIGE_ETIQUETA_INTERNA"))) == 1;
  if (vProdutoExigeLeituraEtiqueta) {
    etiquetaInterna.clear();
    codigoProtudoEtiquetaInterna.clear();
    codigoProtudoEtiquetaInternaOLD.clear();
  }
  // The box shows in the summary at once, on top, until the label service's
  // row takes its place.
  caixaPrevia_ = {etq.numeroCaixa, etq.pesoLiquido, std::move(lotesDaCaixa), false};
  // The summary of the order the box went to (the one chosen in the combo
  // too), so the job's refresh keeps it.
  const double ordemDaCaixa = etq.idTabelaPcp.isEmpty() ? vIdTabelaPcP : Numero(etq.idTabelaPcp);
  // The job already exists at this point, so a failed refresh must not look like a failed label.
  // Both handlers drop the preview, but only an EAbort leaves the method; other errors let the box
  // finish normally.
  try {
    BuscaResumoProducao(UsuarioAtual(), ordemDaCaixa);
  } catch (const rtl::EAbort&) {
    caixaPrevia_ = {};
    throw;
  } catch (...) {
    caixaPrevia_ = {};
  }
  segunda_via = false;
  numero_caixa.clear();
  habilita_botao = 0;
  LedConfirma->setActive(false);
  // Collects the boxes of a multiple-label run as a quoted SQL list: after boxes 101 and 102 it
  // holds '101' , '102'.
  if (replicar == 1) {
    if (!clausula_in.isEmpty()) clausula_in += QStringLiteral(" , ");
    clausula_in += u'\'' + etq.numeroCaixa + u'\'';
  }
  // A hidden screen must not take the focus. When reprocessing, the button's handler is run again
  // to prepare the next box.
  if (isVisible()) {
    if (reprocessa)
      B_ReprocessamentoClick(B_Reprocessamento);
    else
      Foca(Edit2);
  }
  BuscaResumoProducao(UsuarioAtual(), ordemDaCaixa);
  ConfiguraDataImpressao();
  // Ends the use of the pre-label; left set, the next box would be issued against the same one.
  vPreEtiquetasID = 0;
  return etq.numeroCaixa;
}

// Puts the pending box into the summary as a temporary row. If the number is already among the
// rows read, the preview is discarded, so the box does not appear twice.
void TF_ImpressaoEtiquetas::MostraCaixaPrevia() {
  caixaPrevia_.mostrada = true;
  // Remembers which reading the row was added to; FimDaCaixaPrevia compares against it.
  caixaPrevia_.leitura = Q_Resumo->ReadingNumber();
  if (!Q_Resumo->Active()) return;
  // Once recorded, the box is the summary's own row.
  const int coluna = Q_Resumo->fieldIndex(QStringLiteral("NUMERO_CAIXA"));
  // Records are counted from 1 here, so the last index is RecordCount itself.
  for (int i = 1; i <= Q_Resumo->RecordCount(); ++i)
    if (Q_Resumo->FieldAt(i, coluna).AsString() == caixaPrevia_.numero) {
      caixaPrevia_ = {};
      return;
    }
  try {
    // Moving to the first record before inserting is what places the box on top.
    Q_Resumo->First();
    Q_Resumo->InsertRecord(
        {{QStringLiteral("NUMERO_CAIXA"), caixaPrevia_.numero}, {QStringLiteral("PESO"), caixaPrevia_.peso}});
  } catch (const db::EDatabaseError&) {
    caixaPrevia_ = {};
  }
}

// Ends the preview only when the summary has been read again since it was shown: with reading 7
// remembered, it stays while the summary is at 7 and goes at 8. Before that the temporary row is
// still the only sign of the box.
void TF_ImpressaoEtiquetas::FimDaCaixaPrevia() {
  // The box is now the summary's own row, or it was not recorded.
  if (caixaPrevia_.mostrada && Q_Resumo->Active() && Q_Resumo->ReadingNumber() != caixaPrevia_.leitura)
    caixaPrevia_ = {};
}

// Returns false when no preview is showing or the job has finished or is gone, in which case
// nothing has been bound or read. Otherwise the summary is bound to the order given and the result
// is that of ReadAsBound.
bool TF_ImpressaoEtiquetas::ResumoComOJob(double vIdOp) {
  // While the box shows on the summary and its label job runs, the job's
  // refresh after recording it is the summary's next reading: reading
  // before it would only show the box again.
  if (!caixaPrevia_.mostrada || caixaPrevia_.numero.isEmpty() || !Q_Resumo->Active()) return false;
  // The locked pointer keeps the job alive while its state is tested; it is null once the job has
  // been destroyed.
  const std::shared_ptr<TGeraEtiquetaTesteira> job = jobCaixa_.lock();
  if (!job || job->processoTerminado()) return false;
  labelling::LigaResumo(*Q_Resumo, vIdOp, nomeTerminal, pnlProcesso->isVisible(), ProcessoLogin());
  return Q_Resumo->ReadAsBound();
}

// Tells whether the summary's current row is the temporary one. MostraCaixaPrevia fills only the
// box number and weight, so ID_LOTE_ENTRADA stays null there; the number is compared too, so that
// the row is matched to the pending box.
bool TF_ImpressaoEtiquetas::NaCaixaPrevia() const {
  // Only a row of this side has no id.
  return !caixaPrevia_.numero.isEmpty() && Q_Resumo->Active() && !Q_Resumo->IsEmpty() &&
         Q_Resumo->FieldByName(QStringLiteral("ID_LOTE_ENTRADA")).IsNull() &&
         Q_Resumo->FieldByName(QStringLiteral("NUMERO_CAIXA")).AsString() == caixaPrevia_.numero;
}
