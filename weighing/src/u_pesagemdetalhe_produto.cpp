// The product of the next pieces and its tare: typed, scanned or chosen in
// the search, checked against the order (and in Q and G the carcass label),
// its threshold, tare and downgrade motives loaded.
#include "consulta.h"
#include "frame/c_pesquisaglobal5.h"
#include "frame/u_kovar.h"
#include "frame/u_mensagem_padrao.h"
#include "peripherals/u_leitorcodigobarras.h"
#include "rtl/exceptions.h"
#include "rtl/format.h"
#include "ui/form.h"
#include "ui/messages.h"
#include "weighing/u_consultaregras.h"
#include "weighing/u_entradapesagem.h"
#include "weighing/u_pesagemdetalhe.h"
#include "weighing/u_produtotara.h"

namespace {

const QString kProdutoForaDaOrdem = QStringLiteral("Produto não encontrado nesta ordem de produção!");
const QString kProdutoNaoEncontrado = QStringLiteral("Produto não Encontrado!");
const QString kProdutoSemPesoBruto = QStringLiteral(
    "Produto sem Peso Bruto Informado no cadastro!\rAcesse o cadastro de Produtos e informe o Peso Bruto");
const QString kInformeEtiqueta = QStringLiteral("É Necessário Informar a Etiqueta!");

// The columns every screen's product row carries.
const QString kColunasProduto = QStringLiteral(
    "P.SEQUENCIAL_PRODUTO, P.CODIGO_PRODUTO, P.DESCRICAO, P.SEXO, P.TIPO_CLASSIFICACAO,\n"
    "       P.UTILIZA_GANCHEIRA, P.TARA_GANCHEIRA, P.TARA_CARRETILHA,\n"
    "       NVL(P.DIAS_VALIDADE, 0) DIAS_VALIDADE, NVL(P.QUANTIDADE_EMBALAGEM, 0) QUANTIDADE_EMBALAGEM,\n"
    "       NVL(KOVAR_VEN.PESO_BRUTO_PRODUTO(P.SEQUENCIAL_PRODUTO, P.PESO_LIQUIDO), 0) PESO_BRUTO,\n"
    "       P.QUANTIDADE_CAIXA_PALLET");

// Builds the lookup that edtProdutoExit opens. Both forms limit the product to the items of one
// order, but their extra columns and parameters differ: CorteMenor returns what
// DecisaoControlePecas reads, while the others also match the label's piece type and cattle
// species. A column or parameter added to one form must not be used on a screen that gets the
// other.
QString SqlProduto(TelaPesagem tela) {
  if (tela == TelaPesagem::CorteMenor) {
    // The sales order of the production order wins, and the item's own is used only when that one
    // is null. The NVL around FORMA_MOVIMENTACAO keeps products where it is null: NULL <> 'S' is
    // not true in SQL, so without it those rows would vanish.
    return QStringLiteral("SELECT ") + kColunasProduto +
           QStringLiteral(
               ",\n       I.ID_ITEM_TABELA_PCP, T.OPERACAO, NVL(T.ID_ORDEM_VENDA, I.ID_ORDEM_VENDA) "
               "ID_ORDEM_VENDA\n"
               "  FROM KOVAR_VEN.PRODUTO P, KOVAR_PCP.ITEM_TABELA_PCP I, KOVAR_PCP.TABELA_PCP T\n"
               " WHERE P.CODIGO_PRODUTO = :codigo_produto\n"
               "   AND I.SEQUENCIAL_PRODUTO = P.SEQUENCIAL_PRODUTO\n"
               "   AND I.ID_TABELA_PCP = :id_tabela_pcp\n"
               "   AND T.ID_TABELA_PCP = I.ID_TABELA_PCP\n"
               "   AND NVL(P.FORMA_MOVIMENTACAO, ' ') <> 'S'");
  }
  // DISTINCT folds the repeats that the joins to families and species can produce for one product.
  // TIPO and ID_ESPECIE_GADO are compared with "=", so a null in either parameter finds no product
  // at all.
  QString sql =
      QStringLiteral("SELECT DISTINCT ") + kColunasProduto +
      QStringLiteral(
          ",\n       F.REFERENCIA_RASTREABILIDADE, P.IMPRIME_ETIQUETA_QUARTEIO, P.FORMA_MOVIMENTACAO\n"
          "  FROM KOVAR_VEN.PRODUTO P, KOVAR_PCP.ITEM_TABELA_PCP I, KOVAR_PCP.FAMILIA_MATERIA_PRIMA FM,\n"
          "       KOVAR_PCP.FAMILIA F, KOVAR_PCP.PARAMETRO_QUARTEIO_ESPECIE E\n"
          " WHERE P.CODIGO_PRODUTO = :CODIGO_PRODUTO\n"
          "   AND I.SEQUENCIAL_PRODUTO = P.SEQUENCIAL_PRODUTO\n"
          "   AND I.ID_TABELA_PCP = :ID_TABELA_PCP\n"
          "   AND FM.CODIGO_MATERIAL = P.CODIGO_MATERIAL\n"
          "   AND F.ID_FAMILIA = FM.ID_FAMILIA\n"
          "   AND F.REFERENCIA_RASTREABILIDADE = :TIPO\n"
          "   AND E.SEQUENCIAL_PRODUTO = P.SEQUENCIAL_PRODUTO\n"
          "   AND E.ID_ESPECIE_GADO = :ID_ESPECIE_GADO");
  // A product that moves no stock box cannot hang on a rack.
  if (tela == TelaPesagem::Gancheira) sql += QStringLiteral("\n   AND NVL(P.FORMA_MOVIMENTACAO, ' ') <> 'S'");
  return sql;
}

// The left join keeps a product that has no packaging record, giving it PESO_EMBALAGEM 0. A plain
// join would return no row and lose the other tare figures as well.
const QString kSqlTara = QStringLiteral(
    "SELECT NVL(P.EMBALAGEM_INDIVIDUAL, 0) EMBALAGEM_INDIVIDUAL, NVL(P.EMBALAGEM_COLETIVA, 0) "
    "EMBALAGEM_COLETIVA,\n"
    "       KOVAR_VEN.PESO_BRUTO_PRODUTO(P.SEQUENCIAL_PRODUTO, 0, :p_qtd_pc, :p_qtd_cx) TARA_TOTAL,\n"
    "       NVL(E.PESO, 0) PESO_EMBALAGEM\n"
    "  FROM KOVAR_VEN.PRODUTO P\n"
    "  LEFT JOIN KOVAR_VEN.EMBALAGEM E ON E.ID_EMBALAGEM = P.ID_EMBALAGEM\n"
    " WHERE P.CODIGO_PRODUTO = :p_codigo_produto");

// The two motive queries differ only in the link table. A table name cannot be a bound parameter,
// so it is joined into the text and must come from constants in the code. The table needs the
// columns ID_MOTIVO_DESCLASSIFICACAO and SEQUENCIAL_PRODUTO.
QString SqlMotivos(const QString& ligacao) {
  return QStringLiteral(
             "SELECT M.SIGLA, M.DESCRICAO\n"
             "  FROM KOVAR_PEC.MOTIVO_DESCLASSIFICACAO M, ") +
         ligacao +
         QStringLiteral(
             " L\n"
             " WHERE L.ID_MOTIVO_DESCLASSIFICACAO = M.ID_MOTIVO_DESCLASSIFICACAO\n"
             "   AND L.SEQUENCIAL_PRODUTO = :sequencial_produto");
}

using weighing::BindCodigo;

using weighing::Campo;
using weighing::Numero;

}  // namespace

// Must run before any product is entered: the handlers below only bind and open these queries. The
// product SQL is fixed for the screen at this point, since Tela() is read once here.
void TF_PesagemDetalhe::PreparaProduto() {
  Q_Produto->setSQL(SqlProduto(Tela()));
  Q_Tara->setSQL(kSqlTara);
  Q_MotivoDesclassificacaoProduto->setSQL(SqlMotivos(QStringLiteral("KOVAR_PEC.MOTIVO_DESCLASS_QUARTEIO")));
  Q_ParametroQuarteioProdutoMotivo->setSQL(SqlMotivos(QStringLiteral("KOVAR_PCP.PARAMETRO_QUARTEIO_MOTIVO")));
  Q_ParametoCodigoBarras->setSQL(peripherals::SqlParametoCodigoBarras(QString()));
  ui::setOnEnter(edtProduto, [this] { edtProdutoEnter(); });
  ui::setOnExit(edtProduto, [this] { return edtProdutoExit(); });
  ui::setOnKeyDown(edtProduto,
                   [this](int& key, Qt::KeyboardModifiers shift) { edtProdutoKeyDown(key, shift); });
  if (Tela() == TelaPesagem::CorteMenor)
    ui::setOnKeyPress(edtProduto, [this](QChar& key) { edtProdutoKeyPress(key); });
  edtTara->OnExit = [this] { return edtTaraExit(); };
}

// Opens the product search and treats the choice as if it had been typed. The list is narrowed by
// the order and, outside CorteMenor, by the label's piece type and the carcass, so that it offers
// what fits the piece at hand.
void TF_PesagemDetalhe::btnProdutoClick(QObject*) {
  // The F3 key calls this without going through the button, so its disabled state has to be tested
  // here.
  if (!btnProduto->isEnabled()) return;
  // On the Gancheira screen the list depends on the label's data, so without an open label the
  // search is refused, the weighing stops and erro is set.
  if (Tela() == TelaPesagem::Gancheira && !Q_DadosEtiqueta->Active()) {
    MostrarMensagemPadrao(kInformeEtiqueta, 24, true);
    txtProduto->clear();
    erro = true;
    Pesando = false;
    return;
  }
  // Kept so that edtProdutoExit can compare: choosing the product already in the field changes
  // nothing and reloads nothing.
  U.ProdutoAnterior = edtProduto->text().trimmed();
  Foca(edtProduto);

  QString sql;
  if (Tela() == TelaPesagem::CorteMenor) {
    // CorteMenor uses the order typed on this screen, the others the order of the entry form. Text
    // that is not a number becomes order 0 instead of raising an error.
    const int ordem = rtl::StrToIntDef(edtOrdemProducao->text().trimmed(), 0);
    sql = QStringLiteral(
              "SELECT P.CODIGO_PRODUTO \"Código\", P.DESCRICAO \"Descrição\"\n"
              "  FROM KOVAR_PCP.ITEM_TABELA_PCP I, KOVAR_VEN.PRODUTO P\n"
              " WHERE P.SEQUENCIAL_PRODUTO = I.SEQUENCIAL_PRODUTO\n"
              "   AND NVL(P.FORMA_MOVIMENTACAO, ' ') <> 'S'\n"
              "   AND I.ID_TABELA_PCP = ") +
          QString::number(ordem);
  } else {
    sql = QStringLiteral(
              "SELECT P.CODIGO_PRODUTO \"Código\", P.DESCRICAO \"Descrição\"\n"
              "  FROM KOVAR_PCP.ITEM_TABELA_PCP I\n"
              "  LEFT JOIN KOVAR_VEN.PRODUTO P ON P.SEQUENCIAL_PRODUTO = I.SEQUENCIAL_PRODUTO\n"
              " WHERE I.ID_TABELA_PCP = ") +
          QString::number(OrdemEntrada());
    const QString etiqueta = edtManualID->text();
    // Only a label longer than 15 characters is used to find a piece type. With 15 or fewer the
    // list is not narrowed by type, whereas 16 adds the condition.
    if (etiqueta.size() > 15)
      sql +=
          QStringLiteral("\n   AND ") +
          weighing::CondicaoTiposPeca(QStringLiteral("P.TIPO_PECA"), weighing::TipoPecaDaEtiqueta(etiqueta));
    const double carcaca = Numero(Campo(Q_DadosEtiqueta, QStringLiteral("SEQUENCIAL_PRODUTO_CARCACA")));
    // Zero means that no carcass product is known, and the group filter is left out. Otherwise
    // only products whose group lists that carcass as raw material remain.
    if (carcaca != 0) {
      // Without an entry form the family is 0.
      const QString familia = QString::number(Entrada() ? Entrada()->id_familia : 0);
      // The last condition also ties the carcass's own material to the family of the group, so a
      // group reached through another family does not count. The carcass id is a double, written
      // without decimals or exponent so that it compares as a whole number.
      sql += QStringLiteral(
                 "\n   AND P.ID_GRUPO IN (SELECT G.ID_GRUPO\n"
                 "                         FROM KOVAR_PCP.GRUPO G, KOVAR_PCP.GRUPO_MATERIA_PRIMA GM,\n"
                 "                              KOVAR_VEN.PRODUTO PC, KOVAR_PCP.FAMILIA_MATERIA_PRIMA FM\n"
                 "                        WHERE G.ID_FAMILIA = ") +
             familia +
             QStringLiteral(
                 "\n                          AND GM.ID_GRUPO = G.ID_GRUPO\n"
                 "                          AND GM.SEQUENCIAL_PRODUTO = ") +
             QString::number(carcaca, 'f', 0) +
             QStringLiteral(
                 "\n                          AND PC.SEQUENCIAL_PRODUTO = GM.SEQUENCIAL_PRODUTO\n"
                 "                          AND FM.CODIGO_MATERIAL = PC.CODIGO_MATERIAL\n"
                 "                          AND FM.ID_FAMILIA = G.ID_FAMILIA)");
    }
  }
  const rtl::Variant codigo = F_PesquisaGlobal5->Open(sql, 1, 1, 3, pgWordSearch, QString());
  // No choice leaves the field, the loaded product and its tare as they were.
  if (codigo.isEmpty()) return;
  edtProduto->setText(codigo.toString());
  // Run by hand because setting the text raises no exit event. The answer about the focus is not
  // used.
  edtProdutoExit();
}

// Trimmed in the same way as in the exit handler, so added spaces alone do not count as a change
// of product.
void TF_PesagemDetalhe::edtProdutoEnter() { U.ProdutoAnterior = edtProduto->text().trimmed(); }

void TF_PesagemDetalhe::edtProdutoKeyDown(int& key, Qt::KeyboardModifiers) {
  if (key == Qt::Key_F3) btnProdutoClick(btnProduto);
}

void TF_PesagemDetalhe::edtProdutoKeyPress(QChar&) {
  // Packets wait while the operator types.
  if (Tela() == TelaPesagem::CorteMenor) Pesando = false;
}

// Loads everything that hangs on the product: name, validity, minimum weight, piece control, tare
// and motives, and then lets weighing packets in through Pesando. It returns false, holding the
// focus, when the label check refuses or the product is not found. A product without gross weight
// lets the focus go but leaves erro set.
bool TF_PesagemDetalhe::edtProdutoExit() {
  const TelaPesagem tela = Tela();
  const bool corteMenor = tela == TelaPesagem::CorteMenor;
  const bool gancheira = tela == TelaPesagem::Gancheira;
  const QString codigo = edtProduto->text().trimmed();

  if (corteMenor) {
    // Stands before the unchanged test on purpose: an empty field stops the weighing even if it
    // was already empty on entry.
    if (codigo.isEmpty()) Pesando = false;
    if (edtProduto->isReadOnly() || codigo == U.ProdutoAnterior) return true;
    // Cleared only after the early return, so leaving the field unchanged does not wipe an error
    // that is still pending.
    erro = false;
  } else {
    // Without label data there are no type and species to search by, so the Gancheira screen lets
    // the focus pass and looks nothing up.
    if (gancheira && !Q_DadosEtiqueta->Active()) return true;
    U.ProdutoDigitado = codigo;
    if (U.ProdutoDigitado == U.ProdutoAnterior) return true;
    bool recusada = false;
    // The label is checked against the product before the lookup. A refusal empties the field,
    // stops the weighing and holds the focus, so the code must be entered again.
    ValidaEtiquetaRastreabilidade(edtProduto, edtManualID->text(), recusada);
    if (recusada) {
      edtProduto->clear();
      Pesando = false;
      return false;
    }
    // Reset before the lookup, so a product that is not found cannot inherit the setting of the
    // one before it.
    produtoImprimeEtiqueta = false;
  }

  // Closed even for an empty code, which leaves no product open for the routines that read
  // Q_Produto. It also lets the new parameters take effect on opening.
  Q_Produto->Close();
  if (codigo.isEmpty()) {
    txtProduto->clear();
    if (tela == TelaPesagem::Quarteio || (corteMenor && !Estorno)) lblMensagem->clear();
    return true;
  }

  if (corteMenor) {
    BindCodigo(Q_Produto->ParamByName(QStringLiteral("codigo_produto")), codigo);
    Q_Produto->ParamByName(QStringLiteral("id_tabela_pcp"))
        .setAsInteger(rtl::StrToIntDef(edtOrdemProducao->text().trimmed(), 0));
  } else {
    BindCodigo(Q_Produto->ParamByName(QStringLiteral("CODIGO_PRODUTO")), codigo);
    Q_Produto->ParamByName(QStringLiteral("ID_TABELA_PCP")).setAsInteger(OrdemEntrada());
    // The family's piece type is text; the label's is a number.
    const rtl::Variant tipo = Campo(Q_DadosEtiqueta, QStringLiteral("TIPO"));
    Q_Produto->ParamByName(QStringLiteral("TIPO")).setAsString(tipo.isEmpty() ? QString() : tipo.toString());
    Q_Produto->ParamByName(QStringLiteral("ID_ESPECIE_GADO"))
        .setValue(Campo(Q_DadosEtiqueta, QStringLiteral("ID_ESPECIE")));
  }
  Q_Produto->Open();

  bool manter = true;  // false: the focus stays in the product field
  if (Q_Produto->IsEmpty()) {
    MostrarMensagemPadrao(tela == TelaPesagem::Quarteio ? kProdutoForaDaOrdem : kProdutoNaoEncontrado, 24,
                          true);
    manter = false;
    txtProduto->clear();
    erro = true;
    // A failed lookup stops the packets on CorteMenor and Gancheira. Quarteio leaves Pesando as it
    // was and relies on erro alone.
    if (tela != TelaPesagem::Quarteio) Pesando = false;
    if (gancheira) edtProduto->clear();
  } else if (Q_Produto->FieldByName(QStringLiteral("PESO_BRUTO")).AsFloat() == 0) {
    // The lookup turns a missing gross weight into 0, so this covers both an absent weight and a
    // stored zero. Without it no minimum weight can be worked out, and the tare and motives are
    // not loaded either.
    MostrarMensagemPadrao(kProdutoSemPesoBruto, 22, true);
    erro = true;
    if (tela != TelaPesagem::Quarteio) Pesando = false;
  } else {
    txtProduto->setText(Q_Produto->FieldByName(QStringLiteral("DESCRICAO")).AsString());
    U.DiasValidade = static_cast<int>(Q_Produto->FieldByName(QStringLiteral("DIAS_VALIDADE")).AsInteger());
    // The threshold for the next weighing comes from the limit in the entry's parameters and this
    // product's gross weight, so it has to be worked out again at each change of product.
    PesoMinimoNovaPesagem = weighing::PesoMinimoPorPercentual(
        Numero(ParametroEntrada(QStringLiteral("LIMITE_PESO_MINIMO_QUARTEIO"))),
        Q_Produto->FieldByName(QStringLiteral("PESO_BRUTO")).AsFloat());
    if (!corteMenor)
      produtoImprimeEtiqueta =
          Q_Produto->FieldByName(QStringLiteral("IMPRIME_ETIQUETA_QUARTEIO")).AsInteger() == 1;
    // Only CorteMenor's product row has the operation, sales order and item columns that this
    // decision reads. It comes before the tare, whose abort would otherwise skip it.
    if (corteMenor) VerificaControlePecas();
    // A negative packaging tare ends the handler here (silent abort).
    if (tela == TelaPesagem::Quarteio) {
      // The tare is set before Pesando, so no packet is taken in with the previous product's tare.
      // If the calculation aborts, Pesando is not switched on and the motives are not loaded.
      CalculaTaraProduto();
      if (PesagemAberta()) Pesando = true;
    } else if (corteMenor || !edtProduto->isReadOnly()) {
      CalculaTaraProduto();
      // Unlike Quarteio, these screens also need erro to be clear before packets are accepted.
      if (PesagemAberta() && !erro) Pesando = true;
    }
    const double sequencial = Q_Produto->FieldByName(QStringLiteral("SEQUENCIAL_PRODUTO")).AsFloat();
    // A non-zero parameter chooses the motives linked directly to the product, zero those linked
    // through the quartering parameters. Only the chosen query is reopened, so code that lists the
    // motives must make the same choice.
    db::Query* motivos = Numero(ParametroEntrada(QStringLiteral("UTILIZA_BLOQ_MOT_DESCLAS_QUART"))) != 0
                             ? Q_MotivoDesclassificacaoProduto
                             : Q_ParametroQuarteioProdutoMotivo;
    motivos->Close();
    motivos->ParamByName(QStringLiteral("sequencial_produto")).setAsFloat(sequencial);
    motivos->Open();
  }

  // The waiting text appears only when packets are really accepted: erro clear and Pesando on.
  // Otherwise the line is blanked. Gancheira, and CorteMenor during a reversal, keep their own
  // message.
  if (tela == TelaPesagem::Quarteio || (corteMenor && !Estorno))
    lblMensagem->setText(erro || !Pesando ? QString() : TextoMensagemAguardando());
  return manter;
}

// Gathers the tare figures from Q_Tara, the open product row and, for one classification, the
// entry's parameters, and has ComporTaraProduto combine them. Q_Produto must already be open on
// the same code that is in the field.
void TF_PesagemDetalhe::CalculaTaraProduto() {
  Q_Tara->Close();
  BindCodigo(Q_Tara->ParamByName(QStringLiteral("p_codigo_produto")), edtProduto->text().trimmed());
  // The tare is asked for one piece in one box, whatever the product's usual quantities.
  Q_Tara->ParamByName(QStringLiteral("p_qtd_pc")).setAsInteger(1);
  Q_Tara->ParamByName(QStringLiteral("p_qtd_cx")).setAsInteger(1);
  Q_Tara->Open();

  weighing::DadosTaraProduto d;
  // With no row the four packaging figures keep the defaults of DadosTaraProduto, and the
  // calculation still goes on with the product's own values.
  if (!Q_Tara->IsEmpty()) {
    d.tara_total = Q_Tara->FieldByName(QStringLiteral("TARA_TOTAL")).AsFloat();
    d.peso_embalagem = Q_Tara->FieldByName(QStringLiteral("PESO_EMBALAGEM")).AsFloat();
    d.embalagem_individual = Q_Tara->FieldByName(QStringLiteral("EMBALAGEM_INDIVIDUAL")).AsFloat();
    d.embalagem_coletiva = Q_Tara->FieldByName(QStringLiteral("EMBALAGEM_COLETIVA")).AsFloat();
  }
  d.TIPO_CLASSIFICACAO = Campo(Q_Produto, QStringLiteral("TIPO_CLASSIFICACAO")).toString();
  d.UTILIZA_GANCHEIRA = static_cast<int>(Numero(Campo(Q_Produto, QStringLiteral("UTILIZA_GANCHEIRA"))));
  d.TARA_CARRETILHA = Numero(Campo(Q_Produto, QStringLiteral("TARA_CARRETILHA")));
  d.TARA_GANCHEIRA = Numero(Campo(Q_Produto, QStringLiteral("TARA_GANCHEIRA")));
  // For class "CCO" the trolley and rack tares of the entry's parameters are supplied as well. The
  // upper-case members hold the product's values and the lower-case ones the entry's, so the two
  // sets must not be mixed up.
  if (d.TIPO_CLASSIFICACAO == QLatin1String("CCO")) {
    TF_EntradaPesagem* e = Entrada();
    // The parameters may not have been read yet. They are opened for the company of the entry's
    // row first, since the two values below come from them.
    if (e && !e->Q_Parametros->Active()) e->AbreParametros(LinhaEntrada(QStringLiteral("CODIGO_EMPRESA")));
    d.tara_carretilha = Numero(ParametroEntrada(QStringLiteral("TARA_CARRETILHA")));
    d.tara_gancheira = Numero(ParametroEntrada(QStringLiteral("TARA_GANCHEIRA")));
  }

  const weighing::TaraProduto t = weighing::ComporTaraProduto(d);
  // Stored before the sign is tested, so after a negative result valor_tara already holds the new
  // figure while the other tare fields still hold the previous product's.
  valor_tara = t.valor_tara;
  if (t.negativa) {
    ui::MessageDlg(weighing::kTaraNegativa, ui::MsgType::Warning, ui::mbOK);
    // Raises the silent exception, which leaves not only this method but also edtProdutoExit, its
    // caller.
    rtl::Abort();
  }
  tara_produto = t.tara_produto;
  tara_caixa = t.tara_caixa;
  tara_embalagem = t.tara_embalagem;
  p_pesoCarretilha = t.p_pesoCarretilha;
  p_pesoGancheira = t.p_pesoGancheira;
  edtTara->setValue(t.edtTara);
}

// What stands in the field when the operator leaves it becomes the tare. If 1.2 was calculated and
// 1.5 is typed, valor_tara becomes 1.5, while tara_produto, tara_caixa and tara_embalagem keep
// their calculated shares.
bool TF_PesagemDetalhe::edtTaraExit() {
  valor_tara = edtTara->Value();
  return true;
}

QString TF_PesagemDetalhe::TiposPecaPermitidos(int tipoPeca) {
  return weighing::TiposPecaPermitidos(tipoPeca);
}

// Returns 0 when no product has this code, so callers must treat 0 as not found and not as an id.
int TF_PesagemDetalhe::BuscaSequencialProduto(const QString& codigoProduto) {
  // A piece's label reading and its checks ask for it: read once in its scope.
  auto q = weighing::ConsultaSequencialProduto(BancoDaBiblioteca(), codigoProduto);
  q->OpenKept();
  return q->Eof() ? 0 : static_cast<int>(q->Fields(0).AsInteger());
}

// Returns 0 when the layout does not exist, the same answer that a stored language of 0 would
// give.
double TF_PesagemDetalhe::IdiomaLayout(double idLayout) {
  db::Query q(BancoDaBiblioteca());
  q.add(QStringLiteral("SELECT ID_IDIOMA FROM KOVAR_VEN.LAYOUT_EXP WHERE ID_LAYOUT_EXP = :id_layout_exp"));
  q.ParamByName(QStringLiteral("id_layout_exp")).setAsFloat(idLayout);
  q.Open();
  return q.Eof() ? 0 : q.Fields(0).AsFloat();
}

void TF_PesagemDetalhe::LocalizaParametros(double campo_chave, const QString& coluna_relacionada) {
  peripherals::LocalizaParametros(*Q_ParametoCodigoBarras, campo_chave, coluna_relacionada);
}

// Sends a scanned code to the field it belongs to. CorteMenor takes no codes this way, and a code
// that fits neither kind is dropped without a message.
void TF_PesagemDetalhe::TrataCodigoLido() {
  if (Tela() == TelaPesagem::CorteMenor || CodBarra.isEmpty()) return;
  const weighing::CodigoLido lido = weighing::ClassificaCodigoLido(CodBarra);
  switch (lido.tipo) {
    case weighing::CodigoLido::Tipo::Nada:
      return;
    case weighing::CodigoLido::Tipo::Produto:
      // Its exit handler runs when the focus moves on.
      edtProduto->setText(lido.texto);
      return;
    case weighing::CodigoLido::Tipo::Etiqueta:
      edtManualID->setText(lido.texto);
      // The label's handler is called at once, not left to the focus change, so its data is
      // already handled when ComDataPacketLeitorPacket moves the focus on.
      edtManualIDExit(edtManualID);
      return;
  }
}
