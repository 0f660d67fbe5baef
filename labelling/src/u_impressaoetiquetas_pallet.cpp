// The label screen: the pallets of the order item and the printer graphics queries.
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <exception>
#include <tuple>
#include <utility>

#include "db/database.h"
#include "frame/u_consulta.h"
#include "frame/u_kovar.h"
#include "frame/u_mensagem_padrao.h"
#include "labelling/u_impressaoetiquetas.h"
#include "labelling/u_impressaoetiquetas_caixa.h"
#include "labelling/u_impressaoetiquetas_consultas.h"
#include "labelling/u_impressaoetiquetaslogin.h"
#include "peripherals/u_etiqueta.h"
#include "peripherals/u_geraetiquetatesteira.h"
#include "rtl/exceptions.h"
#include "rtl/format.h"
#include "ui/guard.h"
#include "ui/messages.h"

namespace {

// The boxes of the item on a pallet: their count for a box unit, else their weight.
const QString kProduzida = QStringLiteral(
    "NVL((SELECT CASE WHEN %1 = 'C' THEN COUNT(*) ELSE SUM(L.PESO) END\n"
    "       FROM KOVAR_PCP.LOTE_ENTRADA L\n"
    "      WHERE L.ID_PALLET = P.ID_PALLET AND L.ID_ITEM_TABELA_PCP = P.ID_ITEM_TABELA_PCP), 0)");

// The printer graphics of the orders under key 88: each item's layouts (its
// main one, else its material's) and the company's homogeneous pallet layout.
const QString kSqlGRF = QStringLiteral(
    "SELECT I.ID_TABELA_PCP, NVL(I.ID_LAYOUT_EXP, M.ID_LAYOUT_EXP) ID_LAYOUT_EXP, "
    "I.ID_LAYOUT_EXP_SECUNDARIO,\n"
    "       I.ID_LAYOUT_EXP_REPROCESSO, I.ID_LAYOUT_ETIQUETA_PALLET, PA.LAYOUT_PALLET_HOMOGENEO\n"
    "  FROM KOVAR_PCP.ITEM_TABELA_PCP I\n"
    "  JOIN KOVAR_PCP.TABELA_PCP T ON T.ID_TABELA_PCP = I.ID_TABELA_PCP\n"
    "  JOIN KOVAR_VEN.PRODUTO P ON P.SEQUENCIAL_PRODUTO = I.SEQUENCIAL_PRODUTO\n"
    "  LEFT JOIN KOVAR_MAT.MATERIAL M ON M.CODIGO_MATERIAL = P.CODIGO_MATERIAL\n"
    "  LEFT JOIN KOVAR_PCP.PARAMETROS PA ON PA.CODIGO_EMPRESA = T.CODIGO_EMPRESA\n"
    " WHERE I.ID_TABELA_PCP IN (SELECT C.NUMERO FROM KOVAR.CLAUSULA_IN C WHERE C.CHAVE = 88)\n"
    " ORDER BY I.ID_ITEM_TABELA_PCP");

// The order's item layouts that need a graphics package.
const QString kSqlCarregaGRF = QStringLiteral(
    "SELECT DISTINCT G.ID_LAYOUT_EXP\n"
    "  FROM KOVAR_VEN.LAYOUT_EXP_GRF G\n"
    "  JOIN KOVAR_PCP.PACOTE_GRF PG ON PG.ID_PACOTE_GRF = G.ID_PACOTE_GRF\n"
    " WHERE G.ID_LAYOUT_EXP IN (SELECT L.ID FROM KOVAR_PCP.ITEM_TABELA_PCP I\n"
    "                           CROSS JOIN LATERAL (VALUES (I.ID_LAYOUT_EXP), (I.ID_LAYOUT_EXP_SECUNDARIO),\n"
    "                                                      (I.ID_LAYOUT_EXP_REPROCESSO),\n"
    "                                                      (I.ID_LAYOUT_ETIQUETA_PALLET)) L(ID)\n"
    "                          WHERE I.ID_TABELA_PCP = :ID_TABELA_PCP)\n"
    " ORDER BY G.ID_LAYOUT_EXP");

// Lists the open pallets of an item, newest first, so the first row is the current one. kProduzida
// goes in twice, for the quantity and for the balance: 40 programmed and 12 boxes give a SALDO of
// 28. When the item has PALLET_DISTINTO 1, only pallets of this terminal count.
QString SqlBuscaPallet() {
  return QStringLiteral(
             "SELECT P.ID_PALLET, P.SITUACAO, NVL(I.QUANTIDADE_PRODUZIDA_PALLET, 0) QUANTIDADE_PROGRAMADA,\n"
             "       CASE WHEN I.UNIDADE_PRODUZIDA_PALLET = 'C' THEN 'Cx' ELSE 'Kg' END "
             "UNIDADE_PRODUZIDA_PALLET,\n"
             "       ") +
         kProduzida.arg(QStringLiteral("I.UNIDADE_PRODUZIDA_PALLET")) +
         QStringLiteral(
             " QUANTIDADE_PRODUZIDA,\n"
             "       NVL(I.QUANTIDADE_PRODUZIDA_PALLET, 0) - ") +
         kProduzida.arg(QStringLiteral("I.UNIDADE_PRODUZIDA_PALLET")) +
         QStringLiteral(
             " SALDO\n"
             "  FROM KOVAR_PCP.PALLET P\n"
             "  JOIN KOVAR_PCP.ITEM_TABELA_PCP I ON I.ID_ITEM_TABELA_PCP = P.ID_ITEM_TABELA_PCP\n"
             " WHERE P.ID_ITEM_TABELA_PCP = :id_item_tabela_pcp\n"
             "   AND P.SITUACAO = 'I'\n"
             "   AND P.ORIGEM = 'P'\n"
             "   AND (NVL(I.PALLET_DISTINTO, 0) <> 1 OR P.NOME_TERMINAL = :nome_terminal)\n"
             " ORDER BY P.ID_PALLET DESC");
}

// Finds the nearest earlier pallet of the item that was not cancelled: with 10 closed, 11
// cancelled and 12 current, the result is 10. With no such pallet MAX is null and no row comes
// back. The unit arrives as the display text 'Cx', so it is turned into the 'C' that kProduzida
// tests for.
QString SqlBuscaPalletAnterior() {
  return QStringLiteral("SELECT P.ID_PALLET, ") +
         kProduzida.arg(
             QStringLiteral("CASE WHEN CAST(:unidade_produzida AS text) = 'Cx' THEN 'C' ELSE 'K' END")) +
         QStringLiteral(
             " QUANTIDADE_PRODUZIDA\n"
             "  FROM KOVAR_PCP.PALLET P\n"
             " WHERE P.ID_PALLET = (SELECT MAX(A.ID_PALLET) FROM KOVAR_PCP.PALLET A\n"
             "                       WHERE A.ID_PALLET < :id_pallet\n"
             "                         AND A.ID_ITEM_TABELA_PCP = :id_item_tabela_pcp\n"
             "                         AND A.ORIGEM = 'P'\n"
             "                         AND A.SITUACAO <> 'E'\n"
             "                         AND (CAST(:pallet_distinto AS numeric) <> 1\n"
             "                              OR A.NOME_TERMINAL = :nome_terminal))");
}

// The left join keeps the company's row even when no layout is set; ATIVO_HOMOGENEO is then null.
const QString kSqlLayoutPallet = QStringLiteral(
    "SELECT P.LAYOUT_PALLET_HOMOGENEO, L.ATIVO ATIVO_HOMOGENEO\n"
    "  FROM KOVAR_PCP.PARAMETROS P\n"
    "  LEFT JOIN KOVAR_VEN.LAYOUT_EXP L ON L.ID_LAYOUT_EXP = P.LAYOUT_PALLET_HOMOGENEO\n"
    " WHERE P.CODIGO_EMPRESA = :codigo_empresa");

const QString kSqlArquivos = QStringLiteral(
    "SELECT ID_LAYOUT_EXP, DESCRICAO, PREFIXO, EXTENSAO, TIPO, ID_IDIOMA, ATIVO\n"
    "  FROM KOVAR_VEN.LAYOUT_EXP WHERE ID_LAYOUT_EXP = :ID_LAYOUT");

// Creates the pallet as 'I' with origin 'P', the two values SqlBuscaPallet filters on, so the new
// pallet is found as the current one. RETURNING hands back the id taken from the sequence.
const QString kSqlAbrePallet = QStringLiteral(
    "INSERT INTO KOVAR_PCP.PALLET (ID_PALLET, SEQUENCIAL_PRODUTO, DATA_ABERTURA, USUARIO_ABERTURA, "
    "SITUACAO,\n"
    "       CODIGO_ALMOXARIFADO, CODIGO_CLIENTE, ID_CAMARA, ID_ORDEM_VENDA, DESMONTAR_AUTOMATICO,\n"
    "       ID_DESTINO_ABATE, TIPO, TARA_PALLET, TARA_RACK, TARA_STRECH, TARA_CANTONEIRA,\n"
    "       ID_ITEM_TABELA_PCP, ORIGEM, NOME_TERMINAL)\n"
    "VALUES (NEXTVAL('KOVAR_PCP.SQ_PALLET'), :sequencial_produto, LOCALTIMESTAMP(0), TRIM(USER), 'I',\n"
    "        :codigo_almoxarifado, NULL, NULL, NULL, :desmontar_automatico, NULL, 'N', 0, 0, 0, 0,\n"
    "        :id_item_tabela_pcp, 'P', :nome_terminal)\n"
    "RETURNING ID_PALLET");

const QString kTextoSemLayoutPallet = QStringLiteral(
    "Não existe Layout Pallet Homogêneo configurado nos parametros de produção ou o mesmo encontra-se "
    "Inativo!");

double Numero(const rtl::Variant& v) { return TF_ImpressaoEtiquetas::NumeroDe(v); }

// In one statement: the current pallet cancelled ('E'), the previous one open again.
void TrocaPalletAtual(double atual, double anterior) {
  // With 12 as current and 10 as previous, 12 becomes 'E' and 10 becomes 'I', even if 10 had been
  // closed as 'C'. A single statement means that the terminal is not left with both open or with
  // neither.
  frame::Consulta c(BancoDaBiblioteca(),
                    QStringLiteral("UPDATE KOVAR_PCP.PALLET SET SITUACAO = CASE WHEN ID_PALLET = :atual "
                                   "THEN 'E' ELSE 'I' END WHERE ID_PALLET IN (:atual, :anterior)"));
  c[QStringLiteral("atual")].setAsFloat(atual);
  c[QStringLiteral("anterior")].setAsFloat(anterior);
  c.q.ExecSQL();
}

// Boxes are shown as whole numbers and any other unit as a weight with three decimals. The test is
// on the display text "Cx", not on the stored "C".
QString Quantidade(double v, const QString& unidade) {
  return rtl::FormatFloat(unidade == u"Cx" ? QStringLiteral("0") : QStringLiteral(",0.000"), v);
}

}  // namespace

// Sets the SQL of the pallet and graphics queries, builds the counters inside PnlPallet and
// registers the steps that follow each opening of the order and pallet queries. The labels must
// exist before either query is opened, because those steps write to them.
void TF_ImpressaoEtiquetas::PreparaPallet() {
  Q_BuscaPallet->setSQL(SqlBuscaPallet());
  Q_BuscaPalletAnterior->setSQL(SqlBuscaPalletAnterior());
  Q_LayoutPallet->setSQL(kSqlLayoutPallet);
  Q_Arquivos->setSQL(kSqlArquivos);
  Q_GRF->setSQL(kSqlGRF);
  Q_CarregaGRF->setSQL(kSqlCarregaGRF);
  // The current pallet's after-open: however it was reopened (here, by the
  // confirmation or by a label job).
  // The panel's counters.
  auto* contadores = new QWidget(PnlPallet);
  auto* grade = new QGridLayout(contadores);
  // Each label is a child of the counters' widget, so Qt deletes it with the panel and the lb_
  // pointers are valid only as long as the panel lives.
  const auto rotulo = [contadores](const char* nome) {
    auto* l = new QLabel(contadores);
    l->setObjectName(QString::fromLatin1(nome));
    return l;
  };
  lb_Pallet = rotulo("lb_Pallet");
  lb_Programado = rotulo("lb_Programado");
  lb_Produzido = rotulo("lb_Produzido");
  lb_Saldo = rotulo("lb_Saldo");
  lb_UndProgramado = rotulo("lb_UndProgramado");
  lb_UndProduzido = rotulo("lb_UndProduzido");
  lb_UndSaldo = rotulo("lb_UndSaldo");
  grade->addWidget(new QLabel(QStringLiteral("Pallet"), contadores), 0, 0);
  grade->addWidget(lb_Pallet, 0, 1);
  // Row 0 already holds the pallet number, so the three quantities go in rows 1 to 3.
  int linha = 1;
  for (auto [titulo, valor, unidade] :
       {std::tuple{"Programado", lb_Programado, lb_UndProgramado},
        std::tuple{"Produzido", lb_Produzido, lb_UndProduzido}, std::tuple{"Saldo", lb_Saldo, lb_UndSaldo}}) {
    grade->addWidget(new QLabel(QString::fromLatin1(titulo), contadores), linha, 0);
    grade->addWidget(valor, linha, 1);
    grade->addWidget(unidade, linha, 2);
    ++linha;
  }
  if (PnlPallet->layout()) PnlPallet->layout()->addWidget(contadores);
  // The order item's after-open: the pallet panel for the item just located.
  Q_OrdemProducao->addCursorWatcher([this] {
    const bool aberta = Q_OrdemProducao->Active();
    // The watcher reacts to cursor changes in general, so only the step from closed to open counts
    // as an opening. Moving between rows of an open query does not set up the pallet again.
    const bool abriu = aberta && !ordemAberta_;
    // Stored before the handler runs, because the handler may move the cursor and notify this
    // watcher again; that nested call must already see the query as open.
    ordemAberta_ = aberta;
    if (abriu) AposAbrir([this] { Q_OrdemProducaoAfterOpen(); });
  });
  Q_BuscaPallet->addCursorWatcher([this] {
    const bool aberta = Q_BuscaPallet->Active();
    const bool abriu = aberta && !palletAberta_;
    // Same order as for the order query: the state is updated first, so a notification raised
    // inside the handler does not start it twice.
    palletAberta_ = aberta;
    if (abriu) AposAbrir([this] { Q_BuscaPalletAfterOpen(); });
  });
  ui::on(b_pallet, &QPushButton::clicked, this, [this] { b_palletClick(b_pallet); });
  ui::on(b_reabrirpallet, &QPushButton::clicked, this, [this] { b_reabrirpalletClick(b_reabrirpallet); });
}

// Runs an after-open step. When the query was opened directly, the step goes through ui::guard.
// When it was opened through Abre, an error is held back until the opening has finished, and Abre
// then passes it to its caller.
void TF_ImpressaoEtiquetas::AposAbrir(const std::function<void()>& f) {
  if (abrindo_ == 0) {
    ui::guard(f);
    return;
  }
  try {
    f();
  } catch (...) {
    // Only the first error is kept, so a later one does not hide the cause.
    if (!aposAbrir_) aposAbrir_ = std::current_exception();
  }
}

// Opens a query so that errors of its after-open step reach the caller. abrindo_ is a counter
// because openings nest: the order's step opens the pallet query, taking it 0, 1, 2 and back. An
// error in the inner step is thrown by the inner Abre, caught by the outer AposAbrir and thrown
// again by the outer Abre.
void TF_ImpressaoEtiquetas::Abre(db::Query& q, bool kept) {
  aposAbrir_ = nullptr;
  ++abrindo_;
  try {
    if (kept)
      q.OpenKept();
    else
      q.Open();
  } catch (...) {
    // The count goes down on failure too; otherwise later direct openings would be taken for
    // openings through Abre and their errors would be stored and not shown.
    --abrindo_;
    throw;
  }
  --abrindo_;
  // The stored error is taken out before it is thrown, so the next opening does not raise it
  // again.
  if (std::exception_ptr e = std::exchange(aposAbrir_, nullptr)) std::rethrow_exception(e);
}

// Looks for the current pallet of the order item on the current row of Q_OrdemProducao. Opening it
// triggers Q_BuscaPalletAfterOpen through the watcher, unless habilitarPallet holds that back.
void TF_ImpressaoEtiquetas::AbreBuscaPallet() {
  Q_BuscaPallet->Close();
  frame::BindCodigo(Q_BuscaPallet->ParamByName(QStringLiteral("id_item_tabela_pcp")),
                    CampoDe(Q_OrdemProducao, QStringLiteral("ID_ITEM_TABELA_PCP")).toString());
  Q_BuscaPallet->ParamByName(QStringLiteral("nome_terminal")).setAsString(nomeTerminal);
  Abre(*Q_BuscaPallet);
}

// Returns whether an earlier pallet exists and leaves the query open on it, so callers read its id
// and quantity straight afterwards. Item, terminal rule and unit come from the current order row,
// which must not move in between.
bool TF_ImpressaoEtiquetas::BuscaPalletAnterior(double idPallet) {
  Q_BuscaPalletAnterior->Close();
  Q_BuscaPalletAnterior->ParamByName(QStringLiteral("id_pallet")).setAsFloat(idPallet);
  frame::BindCodigo(Q_BuscaPalletAnterior->ParamByName(QStringLiteral("id_item_tabela_pcp")),
                    CampoDe(Q_OrdemProducao, QStringLiteral("ID_ITEM_TABELA_PCP")).toString());
  Q_BuscaPalletAnterior->ParamByName(QStringLiteral("pallet_distinto"))
      .setAsFloat(Numero(CampoDe(Q_OrdemProducao, QStringLiteral("PALLET_DISTINTO"))));
  Q_BuscaPalletAnterior->ParamByName(QStringLiteral("nome_terminal")).setAsString(nomeTerminal);
  Q_BuscaPalletAnterior->ParamByName(QStringLiteral("unidade_produzida"))
      .setAsString(CampoDe(Q_OrdemProducao, QStringLiteral("UNIDADE_PRODUZIDA_PALLET")).toString());
  Q_BuscaPalletAnterior->Open();
  return !Q_BuscaPalletAnterior->IsEmpty();
}

// Stores the id together with the button text, because b_reabrirpalletClick reopens
// nId_PalletAnterior and not whatever the caption says.
void TF_ImpressaoEtiquetas::MostraReabrirPallet(double idAnterior) {
  nId_PalletAnterior = idAnterior;
  b_reabrirpallet->setText(QStringLiteral("<F6> Reabrir ") +
                           rtl::FormatFloat(QStringLiteral("0"), idAnterior));
  b_reabrirpallet->setVisible(true);
}

// Sets up the panel for the current order item: takes the open pallet or creates one, then fills
// the counters and decides whether an earlier pallet can be reopened. Any value other than 1 just
// hides the panel and leaves nId_Pallet as it is.
void TF_ImpressaoEtiquetas::habilitarPallet(int ativa) {
  if (ativa != 1) {
    PnlPallet->setVisible(false);
    return;
  }
  PnlPallet->setVisible(true);
  const QString unidade = CampoDe(Q_OrdemProducao, QStringLiteral("UNIDADE_PRODUZIDA_PALLET")).toString();
  const double programado = Numero(CampoDe(Q_OrdemProducao, QStringLiteral("QUANTIDADE_PRODUZIDA_PALLET")));
  lb_Programado->setText(Quantidade(programado, unidade));
  for (QLabel* l : {lb_UndProgramado, lb_UndProduzido, lb_UndSaldo}) l->setText(unidade);

  // Where a new pallet is stored.
  double almoxarifado = 0;
  const TF_ImpressaoEtiquetasLogin* login = Login();
  if (pnlProcesso->isVisible() && login && login->Q_Processo)
    almoxarifado = Numero(CampoDe(login->Q_Processo, QStringLiteral("CODIGO_ALMOXARIFADO")));
  if (almoxarifado <= 0) {
    const rtl::Variant daLinha = LinhaLogin(QStringLiteral("CODIGO_ALMOXARIFADO_PRODUCAO"));
    almoxarifado = daLinha.isEmpty() ? Numero(CampoDe(Q_OrdemProducao, QStringLiteral("CODIGO_ALMOXARIFADO")))
                                     : Numero(daLinha);
  }

  nId_PalletAnterior = 0;
  {
    // The after-open steps run below, once the pallet is settled.
    const bool antes = habilitandoPallet_;
    // With this flag on, the watcher still calls Q_BuscaPalletAfterOpen but it returns at once.
    // Otherwise it would look for an earlier pallet, or close a full one, while nId_Pallet still
    // holds the previous value.
    habilitandoPallet_ = true;
    AbreBuscaPallet();
    habilitandoPallet_ = antes;
  }
  if (!Q_BuscaPallet->IsEmpty()) {
    nId_Pallet = Numero(CampoDe(Q_BuscaPallet, QStringLiteral("ID_PALLET")));
    // A pallet that already has production stays current, so there is no offer to go back to an
    // earlier one.
    if (Numero(CampoDe(Q_BuscaPallet, QStringLiteral("QUANTIDADE_PRODUZIDA"))) != 0) {
      b_reabrirpallet->setVisible(false);
    } else if (BuscaPalletAnterior(nId_Pallet)) {
      const double anterior = Numero(CampoDe(Q_BuscaPalletAnterior, QStringLiteral("ID_PALLET")));
      const double produzidoAnterior =
          Numero(CampoDe(Q_BuscaPalletAnterior, QStringLiteral("QUANTIDADE_PRODUZIDA")));
      // During a reversal the earlier pallet is taken back only if it still has room: 40
      // programmed and 38 produced qualifies, 40 produced does not. In that second case, or
      // outside a reversal, the user is only offered the button.
      if (Estorno &&
          Numero(CampoDe(Q_BuscaPallet, QStringLiteral("QUANTIDADE_PROGRAMADA"))) > produzidoAnterior) {
        // A reversal emptied the older pallet: it is the current one again,
        // and the empty one is cancelled so the terminal keeps one open pallet.
        TrocaPalletAtual(nId_Pallet, anterior);
        nId_Pallet = anterior;
        nId_PalletAnterior = 0;
        b_reabrirpallet->setVisible(false);
        b_reabrirpallet->setText(QStringLiteral("<F6> Reabrir ") +
                                 rtl::FormatFloat(QStringLiteral("0"), anterior));
      } else {
        MostraReabrirPallet(anterior);
      }
    }
    // Called by hand because the flag above suppressed it during the opening; nId_Pallet now has
    // its final value.
    Q_BuscaPalletAfterOpen();
  } else if (!codigo_produto_new.isEmpty()) {
    // Without an open pallet one is created, but only when a product is known, since the pallet is
    // recorded for that product.
    nId_Pallet = AbrePallet(codigo_produto_new, almoxarifado,
                            Numero(CampoDe(Q_OrdemProducao, QStringLiteral("ID_ITEM_TABELA_PCP"))));
    // Q_BuscaPallet was read before this pallet existed and has no row for it, so the counters are
    // written directly: nothing produced and the whole programmed quantity as balance.
    lb_Produzido->setText(QStringLiteral("0"));
    lb_Saldo->setText(lb_Programado->text());
    if (BuscaPalletAnterior(nId_Pallet))
      MostraReabrirPallet(Numero(CampoDe(Q_BuscaPalletAnterior, QStringLiteral("ID_PALLET"))));
    else
      b_reabrirpallet->setVisible(false);
  }
  lb_Pallet->setText(rtl::FormatFloat(QStringLiteral("0"), nId_Pallet));
}

// Inserts an open pallet for the item and returns its id. The product code is translated to its
// sequence first; a code that is not a number is looked up as 0, and a lookup that throws gives
// sequence 0 while the insert still goes ahead.
double TF_ImpressaoEtiquetas::AbrePallet(const QString& codigo_produto, double codigo_almoxarifado,
                                         double id_item_tabela_pcp) {
  double sequencial = 0;
  try {
    sequencial = Numero(BuscaCampo(QStringLiteral("KOVAR_VEN.PRODUTO"), QStringLiteral("SEQUENCIAL_PRODUTO"),
                                   QStringLiteral("CODIGO_PRODUTO"), QString(),
                                   rtl::Variant(rtl::StrToFloatDef(codigo_produto.trimmed(), 0))));
  } catch (...) {
    sequencial = 0;
  }
  frame::Consulta c(BancoDaBiblioteca(), kSqlAbrePallet);
  c[QStringLiteral("sequencial_produto")].setAsFloat(sequencial);
  c[QStringLiteral("codigo_almoxarifado")].setAsFloat(codigo_almoxarifado);
  c[QStringLiteral("desmontar_automatico")].setValue(
      CampoDe(Q_Parametros, QStringLiteral("DESMONTAR_PALLET_LER_ETQ_EXP")));
  c[QStringLiteral("id_item_tabela_pcp")].setAsFloat(id_item_tabela_pcp);
  c[QStringLiteral("nome_terminal")].setAsString(nomeTerminal);
  // Opened as a query and not executed as a command, because the RETURNING clause produces the row
  // with the new id.
  c.q.Open();
  return c.q.Fields(0).AsFloat();
}

// Closes a pallet, first storing it at the order's address when the order asks for automatic
// addressing. If the storing throws, the update to 'C' is not reached.
void TF_ImpressaoEtiquetas::ConcluirPallet(double nIdPallet) {
  if (Numero(CampoDe(Q_OrdemProducao, QStringLiteral("ENDERECAR_AUTOMATICAMENTE"))) == 1) {
    const rtl::Variant endereco = CampoDe(Q_OrdemProducao, QStringLiteral("ID_ENDERECO_ALMOXARIFADO"));
    // The chamber is not in the order; it is derived from the address, so the two passed to the
    // procedure belong together.
    const rtl::Variant camara =
        BuscaCampo(QStringLiteral("KOVAR_MAT.ENDERECO_ALMOXARIFADO"), QStringLiteral("ID_CAMARA"),
                   QStringLiteral("ID_ENDERECO_ALMOXARIFADO"), QString(), endereco);
    // The casts give every argument a definite type, so the call also resolves when the address or
    // the chamber is null.
    frame::Consulta c(BancoDaBiblioteca(),
                      QStringLiteral("CALL PKG_PALLET.ALOCAR_PALLET(CAST(:id_pallet AS numeric), "
                                     "CAST(:id_endereco AS numeric), CAST(:id_camara AS numeric))"));
    c[QStringLiteral("id_pallet")].setAsFloat(nIdPallet);
    c[QStringLiteral("id_endereco")].setValue(endereco);
    c[QStringLiteral("id_camara")].setValue(camara);
    c.q.ExecSQL();
  }
  // With 'C' the pallet no longer matches SqlBuscaPallet, which reads only 'I'. That is why the
  // habilitarPallet(1) that follows in the callers moves on to another pallet.
  frame::Consulta c(
      BancoDaBiblioteca(),
      QStringLiteral("UPDATE KOVAR_PCP.PALLET SET SITUACAO = 'C' WHERE ID_PALLET = :id_pallet"));
  c[QStringLiteral("id_pallet")].setAsFloat(nIdPallet);
  c.q.ExecSQL();
}

// Prints the pallet's label with the layout of the order item or, if it has none, with the
// company's homogeneous pallet layout.
void TF_ImpressaoEtiquetas::ImprimeEtiquetaPallet(double id_pallet) {
  const rtl::Variant empresa = LinhaLogin(QStringLiteral("CODIGO_EMPRESA"));
  // The company's layout is read once and reused; it may already be open from
  // Q_OrdemProducaoAfterOpen.
  if (!Q_LayoutPallet->Active()) {
    Q_LayoutPallet->ParamByName(QStringLiteral("codigo_empresa")).setValue(empresa);
    Q_LayoutPallet->Open();
  }
  rtl::Variant layout = CampoDe(Q_OrdemProducao, QStringLiteral("ID_LAYOUT_ETIQUETA_PALLET"));
  if (layout.isEmpty()) layout = CampoDe(Q_LayoutPallet, QStringLiteral("LAYOUT_PALLET_HOMOGENEO"));
  Q_Arquivos->Close();
  Q_Arquivos->ParamByName(QStringLiteral("ID_LAYOUT")).setValue(layout);
  Q_Arquivos->Open();
  // An inactive layout stops here with a message. Abort also leaves the calling method, so the
  // step it has after the printing does not run.
  if (Numero(CampoDe(Q_Arquivos, QStringLiteral("ATIVO"))) == 0) {
    ui::MessageDlg(QStringLiteral("O Layout (") + layout.toString() +
                       QStringLiteral(") encontra-se inativo! Por favor, verifique! "),
                   ui::MsgType::Error, ui::mbOK);
    rtl::Abort();
  }
  TEtiqueta etq;
  etq.imprimeTesteira = true;
  etq.geraLoteEntrada = false;
  etq.validaTesteira = false;
  etq.qtdEtiquetas = 1;
  // The printer is the one chosen in the login window; without that window the port stays empty.
  etq.portaImpressora = Login() ? Login()->ComboBox1->currentText().trimmed() : QString();
  etq.idLinhaProducao = Numero(LinhaLogin(QStringLiteral("ID_LINHA_PRODUCAO")));
  etq.idLayoutImpressao = Numero(layout);
  etq.idPallet = rtl::Variant(id_pallet);
  etq.codigoEmpresa = empresa;
  etq.numeroCaixa = QStringLiteral("ISENTO");
  TGeraEtiquetaTesteira::CriarEtq(etq, false);
}

// Closes the full pallet, prints its label and moves on to the next one. The id is read first
// because habilitarPallet reopens the query and its row is gone by then.
void TF_ImpressaoEtiquetas::FechaPalletCheio() {
  const double pallet = Numero(CampoDe(Q_BuscaPallet, QStringLiteral("ID_PALLET")));
  ConcluirPallet(pallet);
  ImprimeEtiquetaPallet(pallet);
  habilitarPallet(1);
}

void TF_ImpressaoEtiquetas::b_palletClick(QObject*) {
  // A pallet without production cannot be closed. A query that is not open counts the same, as
  // there is then no current pallet to judge.
  if (!Q_BuscaPallet->Active() ||
      Numero(CampoDe(Q_BuscaPallet, QStringLiteral("QUANTIDADE_PRODUZIDA"))) <= 0) {
    MostrarMensagemPadrao(
        QStringLiteral("Atenção! Não é possível encerrar um pallet que ainda não começou a ser produzido!"),
        15, false);
    return;
  }
  if (ui::MessageDlg(QStringLiteral("Deseja encerrar o Pallet: ") + lb_Pallet->text() +
                         QStringLiteral(" e emitir a etiqueta do mesmo?"),
                     ui::MsgType::Confirmation, ui::mbYesNo) != ui::mrYes)
    return;
  // The pallet is concluded before the panel is set up again; in the other order habilitarPallet
  // would find the same pallet still open.
  ConcluirPallet(nId_Pallet);
  ImprimeEtiquetaPallet(nId_Pallet);
  habilitarPallet(1);
}

// Cancels the current pallet and reopens the earlier one after the user confirms. The button is
// offered only while the current pallet has no production, so no boxes are left on the cancelled
// one.
void TF_ImpressaoEtiquetas::b_reabrirpalletClick(QObject*) {
  if (ui::MessageDlg(QStringLiteral("Deseja reabrir o Pallet: ") +
                         rtl::FormatFloat(QStringLiteral("0"), nId_PalletAnterior) + QStringLiteral(" ?"),
                     ui::MsgType::Confirmation, ui::mbYesNo) != ui::mrYes)
    return;
  TrocaPalletAtual(nId_Pallet, nId_PalletAnterior);
  lb_Pallet->setText(rtl::FormatFloat(QStringLiteral("0"), nId_PalletAnterior));
  // Must be set before the query is reopened, because Q_BuscaPalletAfterOpen searches for the
  // pallet before nId_Pallet and would otherwise start from the cancelled one.
  nId_Pallet = nId_PalletAnterior;
  AbreBuscaPallet();
}

// Reopens the order list for the current product. It goes through Abre so that an abort in
// Q_OrdemProducaoAfterOpen, such as the one for a missing pallet layout, reaches the method that
// asked for the list.
void TF_ImpressaoEtiquetas::AbreOrdemProducao(bool kept) {
  Q_OrdemProducao->Close();
  labelling::LigaOrdemProducao(*Q_OrdemProducao, codigo_produto_new);
  Abre(*Q_OrdemProducao, kept);
}

void TF_ImpressaoEtiquetas::Q_OrdemProducaoAfterOpen() {
  // Done first, because every test below and habilitarPallet read the current row; on another row
  // the panel would be set up for the wrong order.
  if (!ordemEscolhida_.isEmpty()) Q_OrdemProducao->Locate(QStringLiteral("ID_TABELA_PCP"), ordemEscolhida_);
  if (Q_OrdemProducao->IsEmpty() ||
      Numero(CampoDe(Q_OrdemProducao, QStringLiteral("IMPRIME_ETIQUETA_PALLET"))) != 1) {
    habilitarPallet(0);
    // Zero marks that there is no current pallet, so the id of the previous order's pallet is not
    // kept.
    nId_Pallet = 0;
    return;
  }
  // An item with its own pallet layout does not depend on the company's layout, so that check is
  // skipped.
  if (!CampoDe(Q_OrdemProducao, QStringLiteral("ID_LAYOUT_ETIQUETA_PALLET")).isEmpty()) {
    habilitarPallet(1);
    return;
  }
  // Closed and read again, so that a layout just configured or deactivated is taken into account
  // for this order.
  Q_LayoutPallet->Close();
  Q_LayoutPallet->ParamByName(QStringLiteral("codigo_empresa"))
      .setValue(LinhaLogin(QStringLiteral("CODIGO_EMPRESA")));
  Q_LayoutPallet->Open();
  if (!CampoDe(Q_LayoutPallet, QStringLiteral("LAYOUT_PALLET_HOMOGENEO")).isEmpty() &&
      Numero(CampoDe(Q_LayoutPallet, QStringLiteral("ATIVO_HOMOGENEO"))) == 1) {
    habilitarPallet(1);
    return;
  }
  MostrarMensagemPadrao(kTextoSemLayoutPallet, 15, false);
  // The order asks for pallet labels but has no usable layout, so the buttons go off and the abort
  // ends the opening for its caller.
  Habilita_Desabilita_Botoes(false);
  rtl::Abort();
}

// Refreshes the counters from the current pallet, offers the earlier one if this one is empty, and
// closes the pallet if it is full. It relies on nId_Pallet already matching the row in
// Q_BuscaPallet.
void TF_ImpressaoEtiquetas::Q_BuscaPalletAfterOpen() {
  if (habilitandoPallet_ || Q_BuscaPallet->IsEmpty()) return;
  const QString unidade = CampoDe(Q_BuscaPallet, QStringLiteral("UNIDADE_PRODUZIDA_PALLET")).toString();
  const double produzida = Numero(CampoDe(Q_BuscaPallet, QStringLiteral("QUANTIDADE_PRODUZIDA")));
  const double saldo = Numero(CampoDe(Q_BuscaPallet, QStringLiteral("SALDO")));
  lb_Produzido->setText(Quantidade(produzida, unidade));
  lb_Saldo->setText(Quantidade(saldo, unidade));
  // The search for an earlier pallet runs only when nothing was produced, since || skips it
  // otherwise; with production the button is simply hidden.
  if (produzida != 0 || !BuscaPalletAnterior(nId_Pallet)) {
    nId_PalletAnterior = 0;
    b_reabrirpallet->setVisible(false);
  } else {
    MostraReabrirPallet(Numero(CampoDe(Q_BuscaPalletAnterior, QStringLiteral("ID_PALLET"))));
  }
  // One close per refresh: the next pallet opened here is not closed again
  // in the same turn, and a pallet without a programmed quantity never is.
  if (labelling::PalletCheio(Numero(CampoDe(Q_BuscaPallet, QStringLiteral("QUANTIDADE_PROGRAMADA"))),
                             saldo) &&
      !fechandoPallet_) {
    // FechaPalletCheio calls habilitarPallet, which comes back into this method for the next
    // pallet; the flag stops that inner call from closing again.
    fechandoPallet_ = true;
    // The destructor clears the flag on every way out, including an abort while printing. Without
    // it one failed label would prevent full pallets from being closed from then on.
    struct Fim {
      bool& f;
      ~Fim() { f = false; }
    } fim{fechandoPallet_};
    FechaPalletCheio();
  }
}

// The printer graphics of the order are loaded by the screen's set-up.
void TF_ImpressaoEtiquetas::Q_GRFBeforeOpen() {
  // kSqlGRF selects its orders from the list under key 88, so the list is emptied and refilled
  // with the current order before each opening.
  LimpaClausulaIn(88);
  const rtl::Variant ordem = CampoDe(Q_OrdemProducao, QStringLiteral("ID_TABELA_PCP"));
  if (!ordem.isEmpty()) InsereClausulaIn(88, ordem);  // no order: no graphics
}

// Runs the before and after steps by hand around the opening. The order matters: the list under
// key 88 must be ready before Q_GRF opens, and the after step needs its rows.
void TF_ImpressaoEtiquetas::ReabreGRF() {
  Q_GRF->Close();
  Q_GRFBeforeOpen();
  Q_GRF->Open();
  Q_GRFAfterOpen();
}

void TF_ImpressaoEtiquetas::Q_GRFAfterOpen() {
  // With no order or no items there is nothing to load, so Q_CarregaGRF is not read and the button
  // is not shown from here.
  if (Q_GRF->IsEmpty()) return;
  Q_CarregaGRF->Close();
  // The first row is enough: only one order was put under key 88, so all rows carry the same
  // ID_TABELA_PCP.
  Q_CarregaGRF->ParamByName(QStringLiteral("ID_TABELA_PCP"))
      .setValue(CampoDe(Q_GRF, QStringLiteral("ID_TABELA_PCP")));
  Q_CarregaGRF->Open();
  Q_CarregaGRFAfterOpen();
}

void TF_ImpressaoEtiquetas::Q_CarregaGRFAfterOpen() { barra_.mostra(btnCarregarGRF, true); }
