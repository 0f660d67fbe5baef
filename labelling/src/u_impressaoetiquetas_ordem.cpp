// The label screen: the production order search, the lot, the shelf flags,
// the production summary and the products-to-produce grid.
#include <QScopedValueRollback>

#include "db/database.h"
#include "frame/u_kovar.h"
#include "labelling/u_impressaoetiquetaquantidade.h"
#include "labelling/u_impressaoetiquetas.h"
#include "labelling/u_impressaoetiquetas_consultas.h"
#include "labelling/u_impressaoetiquetas_entrada.h"
#include "rtl/datetime.h"
#include "rtl/format.h"
#include "rtl/strings.h"
#include "ui/form.h"
#include "ui/guard.h"

namespace {

const QString kProdutoEncerrado =
    QStringLiteral("Produto encerrado e não existente em outra Ordem de Produção!");
const QString kLoteNaoCadastrado = QStringLiteral(
    "Lote não cadastrado nos lotes de produção para este tipo "
    "de operação ou usuário sem permissão para o mesmo!");

// Turns a key field into a number, with 0 for an empty value or for text that does not parse:
// "152" gives 152, "abc" gives 0. The code below reads 0 as no order, so a real key of 0 could not
// be told apart.
double Id(const rtl::Variant& v) {
  if (v.isEmpty()) return 0;
  bool ok = false;
  const double d = v.toString().toDouble(&ok);
  return ok ? d : 0;
}

}  // namespace

// Gives each query its SQL and wires the combos and the grid, so it has to run before any search
// below binds parameters. Q_BuscaLoteOP only lends its text here; BuscaLote runs both lot searches
// on Q_BuscaLote.
void TF_ImpressaoEtiquetas::PreparaOrdem() {
  Q_OrdemProducao->setSQL(labelling::SqlOrdemProducao());
  Q_OrdemProducaoDefault->setSQL(labelling::SqlOrdemProducaoDefault());
  Q_Prioridade_OP->setSQL(labelling::SqlPrioridadeOP());
  Q_BuscaLoteOP->setSQL(labelling::SqlBuscaLoteOP());
  Q_BuscaLote->setSQL(labelling::SqlBuscaLote());
  // Both texts are kept because BuscaLote overwrites the SQL of Q_BuscaLote on each search and
  // must be able to put either one back.
  sqlBuscaLoteOP = Q_BuscaLoteOP->text();
  sqlBuscaLote = Q_BuscaLote->text();
  Q_ParametroLote->setSQL(labelling::SqlParametroLote());
  Q_VerificaPrateleira->setSQL(labelling::SqlVerificaPrateleira());
  Q_PrateleiraProduto->setSQL(labelling::SqlPrateleiraProduto());
  Q_Resumo->setSQL(labelling::SqlResumo());
  Q_SaldoProducao->setSQL(labelling::SqlSaldoProducao());
  cmbPrioridadeOP->setListSource(Q_OrdemProducao, QStringLiteral("ID_TABELA_PCP"),
                                 QStringLiteral("DESCRICAO"));
  ui::setOnEnter(cmbPrioridadeOP, [this] { cmbPrioridadeOPEnter(); });
  cmbPrioridadeOP->OnClick = [this] { cmbPrioridadeOPClick(cmbPrioridadeOP); };
  cmbPrioridadeOP->OnCloseUp = [this] { cmbPrioridadeOPCloseUp(); };
  // QComboBox::activated fires for a choice made by the user, not for an index set by code, so
  // filling or resetting these combos does not reload the grid.
  ui::on(cmbItens, &QComboBox::activated, this, [this] { cmbItensCloseUp(); });
  ui::on(cmbClassificar, &QComboBox::activated, this, [this] { cmbClassificarCloseUp(); });
  ui::on(ctrlProdutos, &QAbstractItemView::clicked, this, [this] { ctrlProdutosClick(ctrlProdutos); });
}

// Reopens the parameters each time, so a change made in the database is seen on the next search.
// The company is bound only when the SQL has that parameter, and a query without SQL stays closed.
void TF_ImpressaoEtiquetas::AbreParametros() {
  Q_Parametros->Close();
  if (Q_Parametros->FindParam(QStringLiteral("codigo_empresa")))
    Q_Parametros->ParamByName(QStringLiteral("codigo_empresa"))
        .setAsFloat(NumeroDe(LinhaLogin(QStringLiteral("CODIGO_EMPRESA"))));
  if (!Q_Parametros->text().trimmed().isEmpty()) Q_Parametros->Open();
}

double TF_ImpressaoEtiquetas::OrdemAtual() const {
  return Id(CampoDe(Q_OrdemProducao, QStringLiteral("ID_TABELA_PCP")));
}

// Picks the order for a product in three steps: the default search, then the priority search, then
// LocalizaProximaOrdem with the typed text. The result goes to vIdTabelaPcP, where -1 means none
// was found; after that the order list, the slaughter date panel and the summary follow the row
// current in Q_OrdemProducao.
void TF_ImpressaoEtiquetas::LocalizaOrdemProducao(const QString& codigo_produto) {
  // Read before anything reopens Q_OrdemProducao, because the reopening loses the current row and
  // this value is what finds it again.
  const rtl::Variant lembrada = CampoDe(Q_OrdemProducao, QStringLiteral("ID_TABELA_PCP"));
  vIdTabelaPcP = -1;
  if (Operacao == QLatin1String("RE")) {
    // A reprint goes on the order current when it was asked for.
    if (Id(lembrada) > 0) vIdTabelaPcP = Id(lembrada);
    return;
  }

  Q_Prioridade_OP->Close();
  Q_OrdemProducaoDefault->Close();
  const double empresa = NumeroDe(LinhaLogin(QStringLiteral("CODIGO_EMPRESA")));
  const double linha = NumeroDe(LinhaLogin(QStringLiteral("ID_LINHA_PRODUCAO")));
  // The default search gets the product only when a code was passed and the edit box holds
  // something; otherwise it gets "0".
  const QString produto =
      !Edit2->text().trimmed().isEmpty() && !codigo_produto.isEmpty() ? codigo_produto : QStringLiteral("0");
  // DiaProducao takes HORA_INICIO_DIA from Q_Parametros, so the parameters are reopened before the
  // production day is worked out from the server clock.
  AbreParametros();
  const rtl::DateTime agora = DataHoraServidor();
  const rtl::DateTime dia =
      labelling::DiaProducao(agora, rtl::toQTime(agora).toString(QStringLiteral("HH:mm")),
                             CampoDe(Q_Parametros, QStringLiteral("HORA_INICIO_DIA")).toString());
  const double processo = pnlProcesso->isVisible() ? NumeroDe(ProcessoLogin()) : 0;
  labelling::LigaOrdemProducaoDefault(*Q_OrdemProducaoDefault, produto, linha, empresa, processo, dia);
  Q_OrdemProducaoDefault->Open();

  // Copies the three values of the chosen order from whichever query supplied it, so both searches
  // leave the same state behind.
  const auto escolhe = [this](db::Query* q) {
    generica = NumeroDe(CampoDe(q, QStringLiteral("GENERICA")));
    vIdTabelaPcP = Id(CampoDe(q, QStringLiteral("ID_TABELA_PCP")));
    data_etiqueta_informada_op = !CampoDe(q, QStringLiteral("DATA_ETIQUETA")).isEmpty();
  };
  // Follows the query that supplied the order, since its rows fill the list under key 9 further
  // down.
  db::Query* candidatas = Q_OrdemProducaoDefault;
  // A default order is taken only when the line's TIPO_PROCESSO is not "I"; for "I" the priority
  // search decides even if the default search returned a row.
  if (!CampoDe(Q_OrdemProducaoDefault, QStringLiteral("ID_TABELA_PCP")).isEmpty() &&
      LinhaLogin(QStringLiteral("TIPO_PROCESSO")).toString() != QLatin1String("I")) {
    escolhe(Q_OrdemProducaoDefault);
  } else {
    labelling::LigaPrioridadeOP(*Q_Prioridade_OP, codigo_produto, linha, processo);
    Q_Prioridade_OP->Open();
    if (!CampoDe(Q_Prioridade_OP, QStringLiteral("ID_TABELA_PCP")).isEmpty())
      escolhe(Q_Prioridade_OP);
    else
      LocalizaProximaOrdem();
    candidatas = Q_Prioridade_OP;
  }

  // The order list is rebuilt only for a new, non-empty product or another order item. With the
  // same product and item the list stays open and keeps its current row.
  if ((!codigo_produto_new.isEmpty() && codigo_produto_new != codigo_produto_old) ||
      id_item_tabela_pcp_new != id_item_tabela_pcp_old) {
    id_item_tabela_pcp_old = id_item_tabela_pcp_new;
    codigo_produto_old = codigo_produto_new;
    // The list under key 9 is emptied first, or orders of the previous product would remain in it.
    // It is then filled with one id per candidate row before AbreOrdemProducao reopens the list; a
    // closed candidate query leaves it empty.
    LimpaClausulaIn(9);
    if (candidatas->Active())
      for (candidatas->First(); !candidatas->Eof(); candidatas->Next())
        InsereClausulaIn(9, rtl::Variant(Id(CampoDe(candidatas, QStringLiteral("ID_TABELA_PCP")))));
    AbreOrdemProducao();
    // Taken from the first reading of the reopened list, after the old id was stored above. If the
    // item changed, the two ids differ and the next call rebuilds the list once more.
    const rtl::Variant item = CampoDe(Q_OrdemProducao, QStringLiteral("ID_ITEM_TABELA_PCP"));
    id_item_tabela_pcp_new = item.isEmpty() ? QString() : item.toString();
    // The order current before the reopening is kept only if the user may choose orders and it is
    // still in the list. Locate runs last in the condition, so it moves the cursor only when the
    // other two tests hold; otherwise the first row becomes current.
    if (!(cmbPrioridadeOP->isEnabled() && !lembrada.isEmpty() &&
          Q_OrdemProducao->Locate(QStringLiteral("ID_TABELA_PCP"), lembrada)))
      Q_OrdemProducao->First();
  }

  // Cleared on every search, so the permission to print the slaughter date of one order cannot
  // carry over to the next.
  v_imprime_data_abate_reprocesso = false;
  const double atual = OrdemAtual();
  if (atual != 0) {
    const labelling::SituacaoOrdem s =
        labelling::LeSituacaoOrdem(Q_OrdemProducao->database(), atual, codigo_produto);
    // Situation "I" is the inactive order: it gets a message and the print, second copy and
    // reversal buttons go off, yet its summary is still read below. For another situation the date
    // panel shows when the order asks for it and v_permite_data_abate_impres_etq allows it, and
    // hides when the order's flag is 0.
    if (s.situacao != QLatin1String("I")) {
      if (s.imprimirDataAbateReprocesso == 1 && v_permite_data_abate_impres_etq) {
        if (codigo_produto != codigo_produto_old) cxDataAbateRep->setDate(s.dataAbate);
        v_imprime_data_abate_reprocesso = true;
        pnlDataAbate->setVisible(true);
      } else if (s.imprimirDataAbateReprocesso == 0) {
        pnlDataAbate->setVisible(false);
      }
    } else {
      MensagemTela(QStringLiteral("A Ordem de Produção escolhida como padrão (") + cmbPrioridadeOP->Text() +
                       QStringLiteral(") está Inativa! "),
                   13);
      Habilita_Desabilita_Botoes(false);
      B_SegundaVia->setEnabled(false);
      B_Estorno->setEnabled(false);
      b_EstornaUltimaEtiqueta->setEnabled(false);
      pnlDataAbate->setVisible(false);
    }
    BuscaResumoProducao(UsuarioAtual(), atual);
  }

  cmbPrioridadeOP->setKeyValue(rtl::Variant(atual));
  // This setting also decides the next search: while the combo is disabled, a rebuilt list goes to
  // its first row instead of back to the remembered order.
  cmbPrioridadeOP->setEnabled(NumeroDe(LinhaLogin(QStringLiteral("PERMITE_SELECIONAR_OP"))) == 1);
  AjustaPainelLoteAbate();
  LimpaLotesAbate(atual);

  // A closed priority query counts as empty, because it was closed at the start and is not opened
  // again when the default order was accepted.
  const bool semPrioridade = !Q_Prioridade_OP->Active() || Q_Prioridade_OP->IsEmpty();
  // The product has no order only when all three sources are empty. The internal label code is
  // cleared as well, so it does not outlive the failed search.
  if (Q_OrdemProducaoDefault->IsEmpty() && (!Q_OrdemProducao->Active() || Q_OrdemProducao->IsEmpty()) &&
      semPrioridade) {
    MensagemTela(QStringLiteral("Não existe Ordem de Produção ativa para o Produto ") + codigo_produto +
                     QStringLiteral("!"),
                 13);
    Habilita_Desabilita_Botoes(false);
    codigoProtudoEtiquetaInterna.clear();
  } else if (Q_OrdemProducao->Active() && !Q_OrdemProducao->IsEmpty() &&
             cmbPrioridadeOP->KeyValue().isEmpty()) {
    Q_OrdemProducao->First();
    cmbPrioridadeOP->setKeyValue(CampoDe(Q_OrdemProducao, QStringLiteral("ID_TABELA_PCP")));
  }
}

// Second attempt at an order, starting from the typed text. The text is first looked up as a bar
// code and, if no row matches, used as the product code itself. When no order is found
// vIdTabelaPcP is left alone, so it keeps the -1 set by LocalizaOrdemProducao.
void TF_ImpressaoEtiquetas::LocalizaProximaOrdem() {
  const QString texto = Edit2->text().trimmed();
  Q_CodigoBarra->Close();
  Q_CodigoBarra->ParamByName(QStringLiteral("codigo_ean")).setAsString(texto);
  Q_CodigoBarra->Open();
  const QString produto = Q_CodigoBarra->IsEmpty()
                              ? texto
                              : Q_CodigoBarra->FieldByName(QStringLiteral("CODIGO_PRODUTO")).AsString();
  Q_Prioridade_OP->Close();
  labelling::LigaPrioridadeOP(*Q_Prioridade_OP, produto,
                              NumeroDe(LinhaLogin(QStringLiteral("ID_LINHA_PRODUCAO"))),
                              pnlProcesso->isVisible() ? NumeroDe(ProcessoLogin()) : 0);
  Q_Prioridade_OP->Open();

  if (!CampoDe(Q_Prioridade_OP, QStringLiteral("ID_TABELA_PCP")).isEmpty()) {
    generica = NumeroDe(CampoDe(Q_Prioridade_OP, QStringLiteral("GENERICA")));
    vIdTabelaPcP = Id(CampoDe(Q_Prioridade_OP, QStringLiteral("ID_TABELA_PCP")));
    data_etiqueta_informada_op = !CampoDe(Q_Prioridade_OP, QStringLiteral("DATA_ETIQUETA")).isEmpty();
    // While replicating, only the product details and the description are refreshed. Otherwise the
    // product code replaces the typed text and Edit2Exit runs, as if the user had entered that
    // code.
    if (replicar == 1) {
      AbreDetalhesProduto(rtl::Variant(OrdemAtual()),
                          CampoDe(Q_Prioridade_OP, QStringLiteral("ID_ITEM_TABELA_PCP")), produto);
      if (!Q_DetalhesProduto->IsEmpty()) {
        const QString descricao = Detalhe(QStringLiteral("DESCRICAO")).toString();
        Label5->setText(descricao);
        // Up to 30 characters get size 24; from 31 on the label keeps the font size it already
        // has.
        if (descricao.size() <= 30) ui::setFontSize(Label5, 24);
      } else {
        LedConfirma->setActive(false);
        MensagemTela(kProdutoEncerrado, 11);
      }
    } else {
      Edit2->setText(produto);
      Edit2Exit();
    }
    return;
  }
  // A replication that runs out of orders is stopped through the quantity window's own buttons
  // when that window exists, and the weights and the product are cleared so the next reading
  // starts from an empty screen.
  if (replicar == 1 && multiplas_etiquetas) {
    if (F_Quantidade) {
      F_Quantidade->SpeedButton1->click();
      F_Quantidade->B_Sair->click();
    }
    LedConfirma->setActive(false);
    Edit2->clear();
    Label5->clear();
    TolvekSpinEdit1->setValue(0);
    lblPesoBruto->setText(QStringLiteral("0.000"));
    lblTara->setText(QStringLiteral("0.000"));
    lblPesoLiq->setText(QStringLiteral("0.000"));
    Foca(Edit2);
    MensagemTela(kProdutoEncerrado, 11);
  }
}

// Compares what was produced for the item with its planned quantity and closes the item when
// ItemConcluido accepts the pair. The order-level call follows whether or not the item was closed,
// since other items also belong to the order. Nothing runs with an empty product box.
void TF_ImpressaoEtiquetas::VerificaQuantidadeProduzida() {
  if (Edit2->text().trimmed().isEmpty()) return;
  db::Database& banco = Q_DetalhesProduto->database();
  const rtl::Variant item = Detalhe(QStringLiteral("ID_ITEM_TABELA_PCP"));
  const double produzido =
      labelling::QuantidadeProduzida(banco, item, Detalhe(QStringLiteral("TIPO_UNIDADE_MEDIDA")).toString());
  const double planejado = NumeroDe(Detalhe(QStringLiteral("QUANTIDADE_PRODUZIR")));
  if (labelling::ItemConcluido(planejado, produzido))
    labelling::EncerraItem(banco, item, Detalhe(QStringLiteral("SEQUENCIAL_PRODUTO")));
  const double atual = OrdemAtual();
  if (atual != 0) labelling::EncerraOrdemProducao(banco, atual);
}

// Finds the lot for the next box and shows its number and description. A lot given by the user is
// left untouched and only marked in red; a lot found by the search is marked in blue.
void TF_ImpressaoEtiquetas::BuscaLote() {
  if (gerandoCaixaEmLoteEspecificadoPeloUsuario) {
    ui::setTextColor(Label22, Qt::red);
    ui::setTextColor(Label16, Qt::red);
    ui::setTextColor(B_Lote, Qt::red);
    return;
  }
  ui::setTextColor(Label22, Qt::blue);
  ui::setTextColor(Label16, Qt::blue);
  ui::setTextColor(B_Lote, QColor(0, 0, 128));
  const double atual = OrdemAtual();
  const rtl::Variant programacao =
      BuscaCampo(QStringLiteral("KOVAR_PCP.TABELA_PCP"), QStringLiteral("DATA_PROGRAMACAO"),
                 QStringLiteral("ID_TABELA_PCP"), QString(), rtl::Variant(atual));
  const double empresa = NumeroDe(LinhaLogin(QStringLiteral("CODIGO_EMPRESA")));
  Q_BuscaLote->Close();
  // The search bound to the order needs a dated order, open product details and a typed product,
  // and is not used for a reprint. In the other cases the lot is searched by company, origin, user
  // and operation.
  if (Operacao != QLatin1String("RE") && !programacao.isEmpty() && Q_DetalhesProduto->Active() &&
      !Edit2->text().trimmed().isEmpty()) {
    // The text is changed before the values are bound, because the two searches take different
    // parameters.
    Q_BuscaLote->setSQL(sqlBuscaLoteOP);
    labelling::LigaBuscaLoteOP(*Q_BuscaLote, empresa, Origem, UsuarioAtual(),
                               Detalhe(QStringLiteral("ID_TABELA_PCP")),
                               Detalhe(QStringLiteral("ID_ITEM_TABELA_PCP")));
  } else {
    Q_BuscaLote->setSQL(sqlBuscaLote);
    labelling::LigaBuscaLote(*Q_BuscaLote, empresa, Origem, UsuarioAtual(), Operacao);
  }
  Q_BuscaLote->OpenKept();
  operacao_lote = rtl::UpperCase(CampoDe(Q_BuscaLote, QStringLiteral("Operação")).toString());
  if (!Q_BuscaLote->IsEmpty()) {
    // Label22 is filled before ValidaNumeroLote runs, as that method takes the lot number from the
    // label and not from the query.
    Label22->setText(CampoDe(Q_BuscaLote, QStringLiteral("Número do Lote")).toString());
    Label16->setText(CampoDe(Q_BuscaLote, QStringLiteral("Descrição")).toString());
    ValidaNumeroLote();
  } else {
    Label22->clear();
    MensagemTelaVariante(QString(), 13, kLoteNaoCadastrado, false);
  }
}

// Loads the rules of the lot shown in Label22: quantity and weight checks, operation and leftover
// flag. An empty number, "0" or an unknown lot returns early, so the fields then still hold the
// values of the last valid lot.
void TF_ImpressaoEtiquetas::ValidaNumeroLote() {
  const QString numero = Label22->text();
  if (numero.isEmpty() || numero == QLatin1String("0")) return;
  Q_ParametroLote->Close();
  labelling::LigaParametroLote(*Q_ParametroLote, NumeroDe(LinhaLogin(QStringLiteral("CODIGO_EMPRESA"))),
                               numero);
  Q_ParametroLote->OpenKept();
  if (Q_ParametroLote->IsEmpty()) {
    MensagemTelaVariante(QStringLiteral("Lote inválido!"), 13, QString(), false, Qt::red);
    return;
  }
  parametro_lote = NumeroDe(CampoDe(Q_ParametroLote, QStringLiteral("ID_PARAMETRO_LOTE")));
  valida_qtde_peca = NumeroDe(CampoDe(Q_ParametroLote, QStringLiteral("VALIDA_QTDE_PECA")));
  validaPesoMinimoMaximo = NumeroDe(CampoDe(Q_ParametroLote, QStringLiteral("VALIDA_PESO"))) == 1;
  // Replaces the operation that BuscaLote took from the search row with the one held by the lot's
  // own parameters.
  operacao_lote = CampoDe(Q_ParametroLote, QStringLiteral("OPERACAO_LOTE")).toString();
  Label16->setText(CampoDe(Q_ParametroLote, QStringLiteral("DESCRICAO")).toString());
  loteSobra = NumeroDe(CampoDe(Q_ParametroLote, QStringLiteral("SOBRA_PRODUCAO")));
  if (operacao_lote == QLatin1String("RC")) reclassifica = true;
  ConfiguraPesoPadrao(false);
}

// Decides whether the product is under shelf control. The flag goes off first, so every early
// return leaves it off; tipo_prateleira is not reset, so it has a meaning only while the flag is
// on.
void TF_ImpressaoEtiquetas::VerificaPrateleira() {
  controla_prateleira = false;
  const QString origem = OrigemLogin();
  // Origins "D" and "E" follow the production setting and "M" follows its own. With only
  // UTILIZA_ESTOCAGEM_PRODUCAO at 1, origin "M" therefore has no shelf control.
  const bool producao = (origem == QLatin1String("D") || origem == QLatin1String("E")) &&
                        NumeroDe(CampoDe(Q_Parametros, QStringLiteral("UTILIZA_ESTOCAGEM_PRODUCAO"))) == 1;
  const bool miudos = origem == QLatin1String("M") &&
                      NumeroDe(CampoDe(Q_Parametros, QStringLiteral("UTILIZA_ESTOCAGEM_MIUDOS"))) == 1;
  if (!producao && !miudos) return;
  const rtl::Variant sequencial = BuscaCampo(
      QStringLiteral("KOVAR_VEN.PRODUTO"), QStringLiteral("SEQUENCIAL_PRODUTO"),
      QStringLiteral("CODIGO_PRODUTO"), QString(), rtl::Variant(Id(rtl::Variant(codigo_produto_new))));
  Q_VerificaPrateleira->Close();
  Q_VerificaPrateleira->ParamByName(QStringLiteral("sequencial_produto")).setValue(sequencial);
  Q_VerificaPrateleira->Open();
  if (Q_VerificaPrateleira->IsEmpty()) return;
  controla_prateleira = true;
  Q_PrateleiraProduto->Close();
  Q_PrateleiraProduto->ParamByName(QStringLiteral("sequencial_produto")).setValue(sequencial);
  Q_PrateleiraProduto->Open();
  // "P" when the product has a row in Q_PrateleiraProduto, "A" when it has none.
  tipo_prateleira = Q_PrateleiraProduto->IsEmpty() ? QStringLiteral("A") : QStringLiteral("P");
}

// Reads the production summary of the order, unless ResumoComOJob reports that it has dealt with
// it. The user argument is not used.
void TF_ImpressaoEtiquetas::BuscaResumoProducao(const QString&, double vIdOp) {
  if (ResumoComOJob(vIdOp)) return;
  // Noted before the reading, because the requested box may be gone by the end of it and the
  // closing step must still know that it was there.
  const bool previa = !caixaPrevia_.numero.isEmpty();
  {
    // With the box of the request to show, the lots are read for the row
    // current once it is back, not for the row before it.
    QScopedValueRollback<bool> semLotes(resumoSemLotes_, previa);
    Q_Resumo->Close();
    labelling::LigaResumo(*Q_Resumo, vIdOp, nomeTerminal, pnlProcesso->isVisible(), ProcessoLogin());
    // Refreshed at several steps of one box: read again only when something
    // ran on the connection since.
    Q_Resumo->OpenAgain();
    // The box asked for shows on its first reading and again while that
    // reading stands; a new reading ended it (FimDaCaixaPrevia).
    if (!caixaPrevia_.numero.isEmpty()) MostraCaixaPrevia();
  }
  // Called by hand, and after the block, because the rollback must first restore resumoSemLotes_
  // or the lots would be left out again.
  if (previa) Q_ResumoAfterScroll();
}

// Reloads the products-to-produce grid with one chosen ordering and returns to the product that
// was selected, if it is still listed. Painting is suspended meanwhile, so the closed query does
// not flicker on the screen.
void TF_ImpressaoEtiquetas::atualizarGridProdutosProcessos(double idTabelaPcp, double idProcessoProducao,
                                                           double filtraMinhaEstacao,
                                                           const QString& vNomeTerminal,
                                                           TOrdemProdutosProcesso ordenacao) {
  const rtl::Variant atual = CampoDe(Q_SaldoProducao, QStringLiteral("CODIGO_PRODUTO"));
  ctrlProdutos->setUpdatesEnabled(false);
  Q_SaldoProducao->Close();
  const QStringList& blocos = labelling::BlocosOrdenacaoSaldo();
  // All ordering blocks are switched off before one is switched on, so two orderings are never
  // active together. The enum value is the index into the list: value 2 enables the third block.
  AlternaBlocosSql(*Q_SaldoProducao, blocos, false);
  AlternaBlocosSql(*Q_SaldoProducao, QStringList{blocos.value(static_cast<int>(ordenacao))}, true);
  labelling::LigaSaldoProducao(*Q_SaldoProducao, idTabelaPcp, idProcessoProducao, filtraMinhaEstacao,
                               vNomeTerminal);
  Q_SaldoProducao->Open();
  if (!atual.isEmpty()) Q_SaldoProducao->Locate(QStringLiteral("CODIGO_PRODUTO"), atual);
  if (Q_SaldoProducao->IsEmpty()) Q_SaldoProducao->Close();
  ctrlProdutos->setUpdatesEnabled(true);
}

void TF_ImpressaoEtiquetas::AtualizaGradeProdutos() {
  // With nothing selected the index is -1, which becomes 0, the first ordering. The combo's
  // entries must keep the order of the enum and of the SQL blocks, as the index is cast straight
  // across.
  const int ordem = cmbClassificar->currentIndex();
  atualizarGridProdutosProcessos(OrdemAtual(), NumeroDe(ProcessoLogin()), cmbItens->currentIndex(),
                                 nomeTerminal, static_cast<TOrdemProdutosProcesso>(ordem < 0 ? 0 : ordem));
}

// Stores the order current before the user opens the choice, as text, empty when there is none.
void TF_ImpressaoEtiquetas::cmbPrioridadeOPEnter() {
  const rtl::Variant atual = CampoDe(Q_OrdemProducao, QStringLiteral("ID_TABELA_PCP"));
  id_tabela_pcp_old = atual.isEmpty() ? QString() : atual.toString();
}

// Loads the details of the order just chosen. The order comes from the combo's key, while the item
// comes from the current row of Q_OrdemProducao, which is the combo's list source.
void TF_ImpressaoEtiquetas::cmbPrioridadeOPClick(QObject*) {
  Edit2Enter();
  AbreDetalhesProduto(rtl::Variant(Id(cmbPrioridadeOP->KeyValue())),
                      CampoDe(Q_OrdemProducao, QStringLiteral("ID_ITEM_TABELA_PCP")), codigo_produto_new);
  LimpaLotesAbate(Id(cmbPrioridadeOP->KeyValue()));
  AtualizaDataProducao();
}

void TF_ImpressaoEtiquetas::cmbPrioridadeOPCloseUp() {
  if (pnlProcesso->isVisible()) AtualizaGradeProdutos();
  // The chosen order may or may not use pallets: a flag of 1 sets up the panel for it and any
  // other value hides the panel.
  habilitarPallet(
      static_cast<int>(NumeroDe(CampoDe(Q_OrdemProducao, QStringLiteral("IMPRIME_ETIQUETA_PALLET")))));
}

// A click on a product works like typing its code. It is ignored while Edit2 is disabled, so the
// grid cannot change the product when the edit box does not allow it.
void TF_ImpressaoEtiquetas::ctrlProdutosClick(QObject*) {
  if (!Edit2->isEnabled()) return;
  const rtl::Variant produto = CampoDe(Q_SaldoProducao, QStringLiteral("CODIGO_PRODUTO"));
  if (produto.isEmpty()) return;
  Edit2->setText(produto.toString());
  Edit2Exit();
}

void TF_ImpressaoEtiquetas::cmbItensCloseUp() {
  if (pnlProcesso->isVisible()) AtualizaGradeProdutos();
}

void TF_ImpressaoEtiquetas::cmbClassificarCloseUp() {
  if (pnlProcesso->isVisible()) AtualizaGradeProdutos();
}
