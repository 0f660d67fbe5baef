// The label screen: the slaughter lots of the box and how many pieces came
// from each, checked against the production order's raw material.
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QVBoxLayout>

#include "db/database.h"
#include "frame/u_kovar.h"
#include "frame/u_mensagem_padrao.h"
#include "labelling/u_impressaoetiquetas.h"
#include "rtl/exceptions.h"
#include "rtl/format.h"
#include "ui/form.h"
#include "ui/guard.h"

namespace {

// The lot is typed and shown by its SEQUENCIA, under the titles "Número Lote" and "Lote Abate";
// the NUMERO_LOTE field itself is hidden or left out of the grids.
const QString kSequencia = QStringLiteral("SEQUENCIA");
const QString kQuantidade = QStringLiteral("QUANTIDADE_PECA");
const QString kIdLoteAbate = QStringLiteral("ID_LOTE_ABATE");

// Lots of the order's raw material; sequencia 0: every lot of the order.
const char* const kSqlLoteAbateOrdemProducao =
    "SELECT LO.NUMERO_LOTE, LO.ID_LOTE_ABATE\n"
    "  FROM KOVAR_PEC.LOTE_ABATE LO\n"
    "  JOIN KOVAR_PCP.ORDEM_PRODUCAO_LOTE OPL ON OPL.ID_LOTE_ABATE = LO.ID_LOTE_ABATE\n"
    "  JOIN KOVAR_PCP.ORDEM_PRODUCAO OP ON OP.ID_ORDEM_PRODUCAO = OPL.ID_ORDEM_PRODUCAO\n"
    " WHERE OP.ID_TABELA_PCP = :id_tabela_pcp\n"
    "   AND (LO.SEQUENCIA = :sequencia OR :sequencia = 0)\n"
    " GROUP BY LO.NUMERO_LOTE, LO.ID_LOTE_ABATE\n"
    " ORDER BY LO.NUMERO_LOTE DESC";

// The lots of the newest box of the product in the order.
const char* const kSqlUltimoLoteInformado =
    "SELECT L.NUMERO_LOTE, L.ID_LOTE_ABATE, L.SEQUENCIA, LL.QUANTIDADE_PECA\n"
    "  FROM KOVAR_PEC.LOTE_ABATE L\n"
    "  JOIN KOVAR_PCP.LOTE_ENTRADA_LOTE_ABATE LL ON LL.ID_LOTE_ABATE = L.ID_LOTE_ABATE\n"
    " WHERE LL.ID_LOTE_ENTRADA = (SELECT MAX(LE.ID_LOTE_ENTRADA)\n"
    "                               FROM KOVAR_PCP.LOTE_ENTRADA LE\n"
    "                               JOIN KOVAR_VEN.PRODUTO P ON P.SEQUENCIAL_PRODUTO = "
    "LE.SEQUENCIAL_PRODUTO\n"
    "                              WHERE P.CODIGO_PRODUTO = :codigo_produto\n"
    "                                AND LE.ID_TABELA_PCP = :id_tabela_pcp)\n"
    " ORDER BY LL.ID_LOTE_ENTRADA_LOTE_ABATE";

// The lots of the box chosen in the production summary, newest link first.
const char* const kSqlResumoLote =
    "SELECT LO.NUMERO_LOTE, LO.SEQUENCIA, L.QUANTIDADE_PECA, L.ID_LOTE_ENTRADA_LOTE_ABATE,\n"
    "       L.ID_LOTE_ENTRADA, L.ID_LOTE_ABATE\n"
    "  FROM KOVAR_PCP.LOTE_ENTRADA_LOTE_ABATE L\n"
    "  JOIN KOVAR_PEC.LOTE_ABATE LO ON LO.ID_LOTE_ABATE = L.ID_LOTE_ABATE\n"
    " WHERE L.ID_LOTE_ENTRADA = :id_lote_entrada\n"
    " ORDER BY L.ID_LOTE_ENTRADA_LOTE_ABATE DESC";

// The slaughter destination's rule: the customer order's destination, else
// the domestic one.
const char* const kSqlLoteAbateTesteira =
    "SELECT D.LOTE_ABATE_TESTEIRA\n"
    "  FROM KOVAR_PEC.DESTINO_ABATE D, KOVAR_VEN.ORDEM_VENDA O\n"
    " WHERE O.ID_ORDEM_VENDA = :id_ordem_venda\n"
    "   AND O.ID_DESTINO_ABATE = D.ID_DESTINO_ABATE";
// Takes no parameter, and is used only when the order's own destination yields no row.
const char* const kSqlLoteAbateTesteiraInterno =
    "SELECT D.LOTE_ABATE_TESTEIRA\n"
    "  FROM KOVAR_PEC.DESTINO_ABATE D\n"
    " WHERE D.MERCADO_INTERNO = 1\n"
    "   AND D.TIPO_DESTINO = 'D'";

// A piece count as the lists keep it: 0 for an empty or unreadable text.
int Pecas(const rtl::Variant& v) {
  if (v.isEmpty()) return 0;
  std::int64_t n = 0;
  // Text that is not a whole number counts as 0, so one bad row does not stop the sum.
  return rtl::TryStrToInt(v.toString(), n) ? int(n) : 0;
}

}  // namespace

// Sets up the queries, the in-memory list Q_LoteAbate and the two panels. The list's events keep
// the piece count in TolvekSpinEdit1 in step with its rows, so this must run before the list is
// opened.
void TF_ImpressaoEtiquetas::PreparaLoteAbate() {
  Q_LoteAbateOrdemProducao->setSQL(QString::fromLatin1(kSqlLoteAbateOrdemProducao));
  Q_UltimoLoteInformado->setSQL(QString::fromLatin1(kSqlUltimoLoteInformado));
  Q_ResumoLote->setSQL(QString::fromLatin1(kSqlResumoLote));

  Q_LoteAbate = new ui::ClientDataSet(this);
  Q_LoteAbate->setObjectName(QStringLiteral("Q_LoteAbate"));
  Q_LoteAbate->setFields({QStringLiteral("NUMERO_LOTE"), kIdLoteAbate, kQuantidade, kSequencia});
  Q_LoteAbate->BeforePost = [this] { Q_LoteAbateBeforePost(); };
  Q_LoteAbate->AfterPost = [this] { Q_LoteAbateAfterPost(); };
  // A deletion changes the sum just as a post does, hence the same handler.
  Q_LoteAbate->AfterDelete = [this] { Q_LoteAbateAfterPost(); };
  Q_LoteAbate->AfterInsert = [this] { Q_LoteAbateAfterInsert(); };
  Q_LoteAbate->AfterScroll = [this] { Q_LoteAbateAfterScroll(); };
  Q_LoteAbate->AfterClose = [this] { Q_LoteAbateAfterClose(); };

  // The entry panel: the list, the lot and pieces of the current row, F5.
  auto* painel = new QVBoxLayout;
  // Qt refuses a new layout on a widget that still has one, so the old one goes first; deleting a
  // null pointer does nothing.
  delete pnlLoteAbate->layout();
  pnlLoteAbate->setLayout(painel);
  auto* titulo = new QLabel(QStringLiteral("Lote Abate (F3)"), pnlLoteAbate);
  titulo->setObjectName(QStringLiteral("lblLoteAbate"));
  painel->addWidget(titulo);
  GroupBox3 = new QGroupBox(pnlLoteAbate);
  GroupBox3->setObjectName(QStringLiteral("GroupBox3"));
  auto* grupo = new QGridLayout(GroupBox3);
  DBCtrlGrid3 = new ui::ClientGrid(GroupBox3);
  DBCtrlGrid3->setObjectName(QStringLiteral("DBCtrlGrid3"));
  DBCtrlGrid3->setDataSource(Q_LoteAbate);
  DBCtrlGrid3->clientModel()->setColumns({kSequencia, kQuantidade},
                                         {QStringLiteral("Número Lote"), QStringLiteral("Qtd de peças")});
  // Room for four rows and the header, plus 4 pixels.
  DBCtrlGrid3->setFixedHeight(DBCtrlGrid3->verticalHeader()->defaultSectionSize() * 4 +
                              DBCtrlGrid3->horizontalHeader()->sizeHint().height() + 4);
  grupo->addWidget(DBCtrlGrid3, 0, 0, 1, 2);
  grupo->addWidget(new QLabel(QStringLiteral("Número Lote"), GroupBox3), 1, 0);
  grupo->addWidget(new QLabel(QStringLiteral("Qtd de peças"), GroupBox3), 1, 1);
  dbeNumeroLote = new ui::DBEdit(GroupBox3);
  dbeNumeroLote->setObjectName(QStringLiteral("dbeNumeroLote"));
  dbeNumeroLote->setDataSource(Q_LoteAbate, kSequencia);
  dbeQuantidadePecas = new ui::DBEdit(GroupBox3);
  dbeQuantidadePecas->setObjectName(QStringLiteral("dbeQuantidadePecas"));
  dbeQuantidadePecas->setDataSource(Q_LoteAbate, kQuantidade);
  dbeQuantidadePecas->setReadOnly(true);  // until the lots are reset for an order
  grupo->addWidget(dbeNumeroLote, 2, 0);
  grupo->addWidget(dbeQuantidadePecas, 2, 1);
  painel->addWidget(GroupBox3);
  b_confirmaLote = new QPushButton(QStringLiteral("Confirma (F5)"), pnlLoteAbate);
  b_confirmaLote->setObjectName(QStringLiteral("b_confirmaLote"));
  painel->addWidget(b_confirmaLote);
  ui::on(b_confirmaLote, &QPushButton::clicked, this, [this] { b_confirmaLoteClick(b_confirmaLote); });
  ui::setOnEnter(GroupBox3, [this] { GroupBox3Enter(); });
  // The grid and both edits share the handler, so F2, Enter and Ctrl+Delete reach it whichever of
  // them has the focus.
  for (QWidget* w : std::initializer_list<QWidget*>{DBCtrlGrid3, dbeNumeroLote, dbeQuantidadePecas})
    ui::setOnKeyDown(w, [this](int& key, Qt::KeyboardModifiers shift) { DBCtrlGrid3KeyDown(key, shift); });

  // The chosen box's lots, five rows.
  DBGridResumoLote = new ui::DBGrid(pnlResumoLote);
  DBGridResumoLote->setObjectName(QStringLiteral("DBGridResumoLote"));
  DBGridResumoLote->setDataSource(Q_ResumoLote);
  for (const char* oculto : {"NUMERO_LOTE", "ID_LOTE_ENTRADA_LOTE_ABATE", "ID_LOTE_ENTRADA", "ID_LOTE_ABATE"})
    DBGridResumoLote->hideField(QString::fromLatin1(oculto));
  DBGridResumoLote->setFieldTitle(kSequencia, QStringLiteral("Lote Abate"));
  DBGridResumoLote->setFieldTitle(kQuantidade, QStringLiteral("Quantidade"));
  DBGridResumoLote->setFixedHeight(DBGridResumoLote->verticalHeader()->defaultSectionSize() * 5 +
                                   DBGridResumoLote->horizontalHeader()->sizeHint().height() + 4);
  // Joins the panel's layout when there is one; otherwise a new one is made, owned by the panel.
  pnlResumoLote->layout() ? pnlResumoLote->layout()->addWidget(DBGridResumoLote)
                          : (new QVBoxLayout(pnlResumoLote))->addWidget(DBGridResumoLote);
  pnlResumoLote->hide();
  // FimDaCaixaPrevia runs first because Q_ResumoAfterScroll then asks whether the cursor is on the
  // requested box.
  vigiaResumo_ = Q_Resumo->addCursorWatcher([this] {
    FimDaCaixaPrevia();
    Q_ResumoAfterScroll();
  });
}

// Starts the lot entry afresh and unlocks both fields. An idOrdem of 0 skips the order's lots but
// still empties the list; with the panel hidden nothing happens at all.
void TF_ImpressaoEtiquetas::LimpaLotesAbate(double idOrdem) {
  if (pnlLoteAbate->isHidden()) return;
  dbeNumeroLote->setReadOnly(false);
  dbeQuantidadePecas->setReadOnly(false);
  if (idOrdem != 0) {
    Q_LoteAbateOrdemProducao->Close();
    Q_LoteAbateOrdemProducao->ParamByName(QStringLiteral("id_tabela_pcp")).setAsFloat(idOrdem);
    Q_LoteAbateOrdemProducao->ParamByName(QStringLiteral("sequencia")).setAsFloat(0);
    Q_LoteAbateOrdemProducao->Open();
    Q_LoteAbateOrdemProducao->First();
  }
  // Closing also runs Q_LoteAbateAfterClose, which puts the piece count back to 0.
  Q_LoteAbate->Close();
  Q_LoteAbate->Open();
}

// Checks the current row against the order's raw material and fills in its ID_LOTE_ABATE. It is
// called from the BeforePost event, so an Abort here stops the post and the row stays in entry.
void TF_ImpressaoEtiquetas::ValidaLoteOP() {
  // The lot id is written into the row at the end, which needs the list in edit or insert state.
  if (!Q_LoteAbate->editing()) Q_LoteAbate->Edit();
  const QString pecas = Q_LoteAbate->FieldByName(kQuantidade).AsString();
  // Without pieces there is no check, and ID_LOTE_ABATE is not touched.
  if (pecas.isEmpty() || pecas == QLatin1String("0")) return;
  const QString sequencia = Q_LoteAbate->FieldByName(kSequencia).AsString();
  Q_LoteAbateOrdemProducao->Close();
  Q_LoteAbateOrdemProducao->ParamByName(QStringLiteral("id_tabela_pcp"))
      .setAsFloat(NumeroDe(CampoDe(Q_OrdemProducao, QStringLiteral("ID_TABELA_PCP"))));
  Q_LoteAbateOrdemProducao->ParamByName(QStringLiteral("sequencia")).setAsFloat(rtl::StrToFloat(sequencia));
  Q_LoteAbateOrdemProducao->Open();
  if (Q_LoteAbateOrdemProducao->IsEmpty()) {
    MostrarMensagemPadrao(QStringLiteral("Lote de Abate ") + sequencia +
                              QStringLiteral(" não informado na Matéria-Prima da OP!"),
                          15, false);
    Foca(dbeNumeroLote);
    rtl::Abort();
  }
  // Empty and "0" have already returned above, so this catches a negative count such as -3.
  if (rtl::StrToFloat(pecas) <= 0) {
    MostrarMensagemPadrao(QStringLiteral("É necessário Informar a Quantidade de Peças!"), 15, false);
    Foca(dbeQuantidadePecas);
    rtl::Abort();
  }
  // Several lots may share a SEQUENCIA; the query sorts by NUMERO_LOTE descending, so the highest
  // one is taken.
  Q_LoteAbateOrdemProducao->First();
  Q_LoteAbate->FieldByName(kIdLoteAbate)
      .setValue(Q_LoteAbateOrdemProducao->FieldByName(kIdLoteAbate).AsVariant());
}

// Proposes the lots of the product's newest box in this order, so the operator need not type them
// again.
void TF_ImpressaoEtiquetas::CarregaUltimosLotesAbate() {
  // The preload says nothing of its own failures; a refused row has shown
  // the check's message and stays in entry.
  try {
    // A row left without a lot is removed first; otherwise the list would not count as empty and
    // the preload would be skipped.
    if (Q_LoteAbate->Active() && !Q_LoteAbate->IsEmpty() &&
        Q_LoteAbate->FieldByName(kSequencia).AsString().isEmpty())
      Q_LoteAbate->Delete();
    // Rows already entered are never mixed with the proposed ones.
    if (!Q_LoteAbate->Active() || !Q_LoteAbate->IsEmpty()) return;
    Q_UltimoLoteInformado->Close();
    Q_UltimoLoteInformado->ParamByName(QStringLiteral("codigo_produto"))
        .setAsFloat(NumeroDe(Detalhe(QStringLiteral("CODIGO_PRODUTO"))));
    Q_UltimoLoteInformado->ParamByName(QStringLiteral("id_tabela_pcp"))
        .setAsFloat(NumeroDe(CampoDe(Q_OrdemProducao, QStringLiteral("ID_TABELA_PCP"))));
    Q_UltimoLoteInformado->Open();
    for (Q_UltimoLoteInformado->First(); !Q_UltimoLoteInformado->Eof(); Q_UltimoLoteInformado->Next()) {
      Q_LoteAbate->Append();
      Q_LoteAbate->FieldByName(kSequencia)
          .setAsString(Q_UltimoLoteInformado->FieldByName(kSequencia).AsString());
      Q_LoteAbate->FieldByName(kQuantidade)
          .setAsInteger(Q_UltimoLoteInformado->FieldByName(kQuantidade).AsInteger());
      // Each row goes through the same BeforePost handler as a typed one. A refusal throws out of
      // the loop, so the lots after it are not loaded.
      Q_LoteAbate->Post();
    }
  } catch (...) {
  }
}

// Recounts from the rows themselves: 10 and 5 pieces give 15. The walk leaves the cursor at the
// end, so a caller that needs its row must find it again.
void TF_ImpressaoEtiquetas::SomaPecasLotesAbate() {
  if (!Q_LoteAbate->Active()) return;
  int total = 0;
  for (Q_LoteAbate->First(); !Q_LoteAbate->Eof(); Q_LoteAbate->Next())
    total += Pecas(Q_LoteAbate->FieldByName(kQuantidade).Value());
  TolvekSpinEdit1->setValue(total);
}

// The order's destination decides whenever it is found, even if its rule is not 1. The domestic
// destination is asked only when there is no such row, and with neither the answer is false.
bool TF_ImpressaoEtiquetas::ExigeLoteAbateTesteira(double idOrdemVenda) {
  db::Query q(Q_DetalhesProduto->database());
  q.setSQL(QString::fromLatin1(kSqlLoteAbateTesteira));
  q.ParamByName(QStringLiteral("id_ordem_venda")).setAsFloat(idOrdemVenda);
  q.Open();
  if (q.IsEmpty()) {
    // The same query object is used again, so it is closed before its text changes.
    q.Close();
    q.setSQL(QString::fromLatin1(kSqlLoteAbateTesteiraInterno));
    q.Open();
  }
  return !q.IsEmpty() && NumeroDe(q.FieldByName(QStringLiteral("LOTE_ABATE_TESTEIRA")).AsVariant()) == 1;
}

// Entering the group suspends weighing: the weight panel and BitBtn3 stay disabled until
// b_confirmaLoteClick accepts the lots.
void TF_ImpressaoEtiquetas::GroupBox3Enter() {
  // The preload's new rows move the focus into the group: that is no new entry.
  if (carregandoLotes_) return;
  carregandoLotes_ = true;
  CarregaUltimosLotesAbate();
  // A plain reset is enough because the preload catches every exception. If one could pass, the
  // flag would stay set and later entries into the group would return at once.
  carregandoLotes_ = false;
  HabilitaControles(PnlPesos, false);
  pesagemAtiva = false;
  b_confirmaLote->setEnabled(true);
  BitBtn3->setEnabled(false);
}

// Ends the lot entry and gives weighing back; an empty or closed list is refused with a message.
void TF_ImpressaoEtiquetas::b_confirmaLoteClick(QObject*) {
  if (!Q_LoteAbate->Active() || Q_LoteAbate->IsEmpty()) {
    MostrarMensagemPadrao(QStringLiteral("É necessário Informar Lote Abate e a Quantidade de Peças!"), 15,
                          false);
    return;
  }
  // A row begun but left blank is dropped; one typed is posted first, and
  // its refusal keeps the entry going.
  if (Q_LoteAbate->state() == ui::ClientDataSet::dsInsert &&
      Q_LoteAbate->FieldByName(kSequencia).AsString().isEmpty() &&
      Q_LoteAbate->FieldByName(kQuantidade).AsString().isEmpty())
    Q_LoteAbate->Cancel();
  Q_LoteAbate->Insert();
  if (Q_LoteAbate->editing()) Q_LoteAbate->Post();
  SomaPecasLotesAbate();
  // Reached only when nothing above threw, so a refused row leaves weighing off.
  HabilitaControles(PnlPesos, true);
  pesagemAtiva = true;
  Foca(BitBtn3);
  // Disabled after the focus has moved on, since Qt passes on the focus of a widget that gets
  // disabled while holding it.
  b_confirmaLote->setEnabled(false);
}

// Enter goes back and forth between lot and pieces, and setting Key to 0 marks the key as used.
void TF_ImpressaoEtiquetas::DBCtrlGrid3KeyDown(int& Key, Qt::KeyboardModifiers Shift) {
  const bool enter = Key == Qt::Key_Return || Key == Qt::Key_Enter;
  if (Key == Qt::Key_F2) {
    btnProduto->click();
    Key = 0;
  } else if (enter && dbeNumeroLote->hasFocus()) {
    Foca(dbeQuantidadePecas);
    Key = 0;
  } else if (enter && dbeQuantidadePecas->hasFocus()) {
    Foca(dbeNumeroLote);
    // A new row begins only when both fields are filled; otherwise Enter just returns to the lot
    // number.
    if (!dbeNumeroLote->text().isEmpty() && !dbeQuantidadePecas->text().isEmpty()) Q_LoteAbate->Append();
    Key = 0;
  } else if (Key == Qt::Key_Delete && (Shift & ~Qt::KeypadModifier) == Qt::ControlModifier) {
    // The keypad modifier is masked out above, so Ctrl with the keypad's Delete works too, while
    // Ctrl+Shift+Delete does not.
    if (Q_LoteAbate->Active() && !Q_LoteAbate->IsEmpty()) Q_LoteAbate->Delete();
  }
}

// Brings the piece count up to date before the row is in the list, because Atualiza_Tara runs
// here. Q_LoteAbateAfterPost later replaces this running total with the sum of the rows.
void TF_ImpressaoEtiquetas::Q_LoteAbateBeforePost() {
  if (!dbeNumeroLote->text().isEmpty() && !dbeQuantidadePecas->text().isEmpty()) ValidaLoteOP();
  const int pecas = Pecas(Q_LoteAbate->FieldByName(kQuantidade).Value());
  int total = TolvekSpinEdit1->value();
  // An edited row replaces its old count: with a total of 15, a row going from 5 to 8 gives 15 - 5
  // + 8 = 18. An inserted row is simply added.
  if (Q_LoteAbate->state() == ui::ClientDataSet::dsEdit) total = std::max(0, total - qtdePecaLoteOld);
  TolvekSpinEdit1->setValue(total + pecas);
  qtdePecaLoteOld = pecas;
  Atualiza_Tara();
}

void TF_ImpressaoEtiquetas::Q_LoteAbateAfterPost() {
  // Read before the sum, which walks through the whole list; Locate then returns to the row. After
  // deleting the last row there is none to return to.
  const QString sequencia =
      Q_LoteAbate->IsEmpty() ? QString() : Q_LoteAbate->FieldByName(kSequencia).AsString();
  SomaPecasLotesAbate();
  if (!sequencia.isEmpty()) Q_LoteAbate->Locate(kSequencia, rtl::Variant(sequencia));
}

void TF_ImpressaoEtiquetas::Q_LoteAbateAfterInsert() {
  if (Foca(dbeNumeroLote)) dbeNumeroLote->selectAll();
}

void TF_ImpressaoEtiquetas::Q_LoteAbateAfterScroll() {
  // Remembers the count of the row the cursor reaches, for Q_LoteAbateBeforePost to subtract if
  // that row is edited.
  qtdePecaLoteOld = Q_LoteAbate->IsEmpty() ? 0 : Pecas(Q_LoteAbate->FieldByName(kQuantidade).Value());
}

void TF_ImpressaoEtiquetas::Q_LoteAbateAfterClose() { TolvekSpinEdit1->setValue(0); }

// The lot summary holds the lots of the box asked for and nothing else.
bool TF_ImpressaoEtiquetas::SoLotesDaCaixaPrevia() const {
  // A different number of rows already shows that the list is not the requested box's, and saves
  // looking at each one.
  if (!Q_ResumoLote->Active() || Q_ResumoLote->RecordCount() != int(caixaPrevia_.lotes.size())) return false;
  const int id = Q_ResumoLote->fieldIndex(QStringLiteral("ID_LOTE_ENTRADA_LOTE_ABATE"));
  // Rows are numbered from 1. A row put in from the request has no link id, while one read from
  // the database has.
  for (int i = 1; i <= Q_ResumoLote->RecordCount(); ++i)
    if (!Q_ResumoLote->FieldAt(i, id).IsNull()) return false;  // a recorded link
  // Also true when the list and the request are both empty.
  return true;
}

// Shows the lots of the box under the summary's cursor: a recorded box is read from the database,
// while a requested one takes its lots from caixaPrevia_.
void TF_ImpressaoEtiquetas::Q_ResumoAfterScroll() {
  if (resumoSemLotes_ || pnlResumoLote->isHidden() || !Q_Resumo->Active()) return;
  // The box asked for but not recorded yet: its lots are the request's,
  // already in the list when the request put them there.
  const bool previa = NaCaixaPrevia();
  if (previa && SoLotesDaCaixaPrevia()) {
    // Only a repaint: the rows are already right, and a new query would drop them.
    DBGridResumoLote->refresh();
    return;
  }
  Q_ResumoLote->Close();
  Q_ResumoLote->ParamByName(QStringLiteral("id_lote_entrada"))
      .setValue(CampoDe(Q_Resumo, QStringLiteral("ID_LOTE_ENTRADA")));
  // Opening replaces the rows, so the request's lots can only be appended after it.
  Q_ResumoLote->Open();
  if (previa)
    for (const auto& lote : caixaPrevia_.lotes) Q_ResumoLote->AppendRecord(lote);
  DBGridResumoLote->refresh();
}
