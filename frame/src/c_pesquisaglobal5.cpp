/*
 * Runs a search dialog over any statement by wrapping it as a subquery, so that a condition on one
 * of its columns can be added without parsing it. Open builds the wrapper with two marker lines,
 * shows the rows and returns one field of the row chosen. Each search replaces the lines between
 * the markers with a new condition and reopens the query. What follows a search is a separate step
 * that a derived dialog replaces. The query is closed whenever Open ends.
 */
#include "frame/c_pesquisaglobal5.h"

#include <QComboBox>
#include <QContextMenuEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QRadioButton>
#include <QVBoxLayout>
#include <array>

#include "db/database.h"
#include "frame/datamodule_library.h"
#include "frame/pesquisa_comum.h"
#include "rtl/exceptions.h"
#include "rtl/strings.h"
#include "ui/cursor.h"
#include "ui/guard.h"

namespace {

// The markers are SQL comments, so the statement is valid before any search. B_LocalizaClick finds
// the place for the condition by them.
const QString marcaWhere = QStringLiteral("/* Clausula WHERE */");
const QString marcaOrder = QStringLiteral("/* Clausula ORDER BY */");

struct Comparacao {
  const char* nome;
  const char* antes;   // wildcard before the word
  const char* depois;  // wildcard after it
  bool padrao;         // a LIKE pattern
};

// The order of ComboBox2; DefaultOperator counts in it.
constexpr std::array<Comparacao, 9> comparacoes{{
    {"Iniciado", "", "%", true},
    {"Finalizado", "%", "", true},
    {"Contendo", "%", "%", true},
    {"=", "", "", false},
    {"<", "", "", false},
    {"<=", "", "", false},
    {">", "", "", false},
    {">=", "", "", false},
    {"<>", "", "", false},
}};

// Predicado puts the operator's text straight into the statement, so a name outside the table is
// refused with an exception.
const Comparacao& comparacaoDe(const QString& operador) {
  for (const auto& c : comparacoes)
    if (operador == QLatin1String(c.nome)) return c;
  throw rtl::Exception(QStringLiteral("Comparação desconhecida: ") + operador);
}

// Searches from the end, because the caller's own statement stands earlier in the text and may
// hold the same marker.
int ultimaLinhaCom(const QStringList& sql, const QString& marca) {
  for (int i = int(sql.size()) - 1; i >= 0; --i)
    if (sql.at(i).contains(marca)) return i;
  return -1;
}

// The caller names the order column as the grid shows it; the statement must
// name it as the server spelled it (a quoted alias as written, an unquoted
// name folded), which only the statement's own columns tell. A name that is
// none of them goes as given, and the server says what is wrong.
QString nomeNoServidor(db::Database& banco, const QStringList& sql, const QString& campo) {
  // Uses a query of its own, so the dialog's query keeps its state while the columns are looked
  // up.
  db::Query colunas(banco);
  colunas.SQL() = sql;
  // Fetches no rows: only the column names are needed.
  colunas.add(QStringLiteral("LIMIT 0"));
  colunas.Open();
  for (int i = 0; i < colunas.FieldCount(); ++i)
    if (colunas.fieldName(i) == campo) return colunas.serverFieldName(i);
  return campo;
}

bool ehRowId(const QString& campo) { return campo.compare(QLatin1String("ROWID"), Qt::CaseInsensitive) == 0; }

}  // namespace

TF_PesquisaGlobal5* F_PesquisaGlobal5 = nullptr;

// ---- comparisons -------------------------------------------------------------

const QStringList& TF_PesquisaGlobal5::Comparacoes() {
  // Built once from the table, so the box and the lookup in comparacaoDe share the same names and
  // order.
  static const QStringList lista = [] {
    QStringList l;
    for (const auto& c : comparacoes) l << QString::fromLatin1(c.nome);
    return l;
  }();
  return lista;
}

// The server's LIKE takes the backslash as its escape character by default;
// ESCAPE '' switches it off, so the word is matched as the ERP's server does.
QString TF_PesquisaGlobal5::Predicado(const QString& operador, const QString& valor) {
  // "Contendo" with :P gives LIKE :P ESCAPE '', and ">=" with :P gives >= :P. The wildcards are
  // not added here but in ValorPredicado, so the two must be called with the same operator.
  const Comparacao& c = comparacaoDe(operador);
  if (c.padrao) return QStringLiteral("LIKE ") + valor + QStringLiteral(" ESCAPE ''");
  return operador + QLatin1Char(' ') + valor;
}

// For " abc " the result is %abc% with "Contendo", abc% with "Iniciado" and abc with "=".
// Wildcards typed inside the word are kept and work in the LIKE comparisons.
QString TF_PesquisaGlobal5::ValorPredicado(const QString& operador, const QString& palavra) {
  const Comparacao& c = comparacaoDe(operador);
  return QLatin1String(c.antes) + rtl::Trim(palavra) + QLatin1String(c.depois);
}

// ---- form --------------------------------------------------------------------

TF_PesquisaGlobal5::TF_PesquisaGlobal5(QWidget* owner) : TF_PesquisaGlobal5(owner, ColunaRowId::Oculta) {}

// rowId decides only whether the grid shows the ROWID column; Open takes that field out of the
// search box in either case.
TF_PesquisaGlobal5::TF_PesquisaGlobal5(QWidget* owner, ColunaRowId rowId)
    : ui::Form(owner), barra_(MontaBarraFerramentas5(this, QSize(70, 26))) {
  setObjectName(QStringLiteral("F_PesquisaGlobal5"));
  setWindowTitle(QStringLiteral("Pesquisa "));
  setSizeGripEnabled(true);
  resize(640, 420);
  Panel_ToolBar = barra_.Panel_ToolBar;
  ToolBar1 = barra_.ToolBar1;
  B_OK = barra_.botao(QStringLiteral("B_OK"), QStringLiteral("&OK"));
  B_Cancela = barra_.botao(QStringLiteral("B_Cancela"), QStringLiteral("&Cancela"));
  B_Localiza = barra_.botao(QStringLiteral("B_Localiza"), QStringLiteral("&Localizar"),
                            QStringLiteral("Localiza um registro"));
  // The word starts empty; the textChanged handler below enables the button once something is
  // typed.
  B_Localiza->setEnabled(false);

  auto* corpo = new QVBoxLayout(barra_.clientArea);
  corpo->setContentsMargins(4, 4, 4, 4);
  Panel1 = new QFrame(barra_.clientArea);
  Panel1->setObjectName(QStringLiteral("Panel1"));
  auto* painel = new QGridLayout(Panel1);
  painel->setContentsMargins(0, 0, 0, 0);
  Word_Search = new QLineEdit(Panel1);
  Word_Search->setObjectName(QStringLiteral("Word_Search"));
  ComboBox1 = new QComboBox(Panel1);
  ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
  ComboBox1->setEditable(false);
  ComboBox2 = new QComboBox(Panel1);
  ComboBox2->setObjectName(QStringLiteral("ComboBox2"));
  ComboBox2->setEditable(false);
  ComboBox2->addItems(Comparacoes());
  RadioMaiuscula = new QRadioButton(QStringLiteral("&Maiúsculas"), Panel1);
  RadioMaiuscula->setObjectName(QStringLiteral("RadioMaiuscula"));
  // The three buttons share Panel1 as parent, which makes Qt treat them as one exclusive group.
  RadioMaiuscula->setChecked(true);
  RadioMinuscula = new QRadioButton(QStringLiteral("Mi&núsculas"), Panel1);
  RadioMinuscula->setObjectName(QStringLiteral("RadioMinuscula"));
  RadioIdentico = new QRadioButton(QStringLiteral("&Idêntico"), Panel1);
  RadioIdentico->setObjectName(QStringLiteral("RadioIdentico"));
  painel->addWidget(Word_Search, 0, 0, 1, 3);
  painel->addWidget(ComboBox1, 1, 0);
  painel->addWidget(ComboBox2, 1, 1);
  auto* radios = new QHBoxLayout;
  radios->addWidget(RadioMaiuscula);
  radios->addWidget(RadioMinuscula);
  radios->addWidget(RadioIdentico);
  painel->addLayout(radios, 1, 2);
  corpo->addWidget(Panel1);
  DBGrid1 = new ui::DBGrid(barra_.clientArea);
  DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
  if (rowId == ColunaRowId::Oculta) DBGrid1->hideField(QStringLiteral("ROWID"));
  corpo->addWidget(DBGrid1, 1);

  frame::MontaMenuEAcoes(this, [this] { teclaEnter(); });
  ui::on(Word_Search, &QLineEdit::textChanged, this,
         [this](const QString& t) { B_Localiza->setEnabled(!t.isEmpty()); });
  ui::on(DBGrid1, &ui::DBGrid::TitleClick, this, [this](int column) { DBGrid1TitleClick(column); });
  ui::on(DBGrid1, &QAbstractItemView::doubleClicked, this, [this] { DBGrid1DblClick(DBGrid1); });
}

// The grid outlives the form's members, as Qt deletes child widgets last, so it must drop the
// query here.
TF_PesquisaGlobal5::~TF_PesquisaGlobal5() { DBGrid1->setDataSource(nullptr); }

db::Query& TF_PesquisaGlobal5::query() { return frame::QueryDoDialogo(query_, dados_, DBGrid1); }

// ResultField, DefaultField and DefaultOperator count from 1. Returns the value of ResultField in
// the chosen row, or null when the operator cancels or there is no row.
rtl::Variant TF_PesquisaGlobal5::Open(const QString& SQL, int ResultField, int DefaultField,
                                      int DefaultOperator, pgStyle Style, const QString& OrderField) {
  db::Query& q = query();
  q.Close();
  // The server wants a name for the caller's statement as a subquery.
  QStringList sql{QStringLiteral("SELECT * FROM (")};
  QStringList linhas = SQL.split(QLatin1Char('\n'));
  while (!linhas.isEmpty() && linhas.last().trimmed().isEmpty()) linhas.removeLast();
  sql << linhas << QStringLiteral(") PESQUISA") << marcaWhere << marcaOrder;
  // The order clause goes after the last marker, out of reach of the lines a search replaces, so
  // it survives every search. Finding the server's spelling costs one extra run of the statement.
  if (!rtl::Trim(OrderField).isEmpty())
    sql << QStringLiteral("ORDER BY ") +
               ui::quotedIdentifier(nomeNoServidor(q.database(), sql, rtl::Trim(OrderField)));
  q.SQL() = sql;

  // Closed on every way out, so the grid never keeps rows of a past search;
  // nothing is touched when the dialog was destroyed while it was up.
  struct Fecha {
    QPointer<TF_PesquisaGlobal5> dialogo;
    ~Fecha() {
      if (!dialogo) return;
      dialogo->query_->Close();
      dialogo->DBGrid1->refresh();
    }
  } fecha{this};
  // Shows all rows before any word is typed. The guard above already exists, so a failure here
  // also leaves the query closed.
  q.Open();
  DBGrid1->refresh();

  const bool palavra = Style == pgWordSearch;
  barra_.mostra(B_Localiza, palavra);
  Panel1->setVisible(palavra);
  Localizar1->setEnabled(palavra);
  if (palavra) {
    frame::CarregaCampos(ComboBox1, q);
    // Chosen before ROWID is removed, because DefaultField counts all columns. With ROWID first
    // and DefaultField 3, index 2 is selected and becomes index 1 after the removal, still the
    // same field. A number out of range selects the first.
    ComboBox1->setCurrentIndex(DefaultField >= 1 && DefaultField <= ComboBox1->count() ? DefaultField - 1
                                                                                       : 0);
    // Runs backwards so that a removal does not shift the items still to be tested.
    for (int i = ComboBox1->count() - 1; i >= 0; --i)
      if (ehRowId(ComboBox1->itemText(i))) ComboBox1->removeItem(i);
    ComboBox2->setCurrentIndex(
        DefaultOperator >= 1 && DefaultOperator <= ComboBox2->count() ? DefaultOperator - 1 : 0);
  }
  B_Localiza->setEnabled(!Word_Search->text().isEmpty());

  const int resultado = ShowModal();
  // The dialog is tested first, since q may have gone with it.
  if (!fecha.dialogo || resultado != ui::mrOk || !q.Active() || q.IsEmpty()) return rtl::Variant::null();
  // Checked only after a row was chosen, so a wrong ResultField goes unnoticed when the operator
  // cancels. The message counts from 0.
  if (ResultField < 1 || ResultField > q.FieldCount())
    throw rtl::Exception(QStringLiteral("List index out of bounds (%1)").arg(ResultField - 1));
  return q.Fields(ResultField - 1).AsVariant();
}

void TF_PesquisaGlobal5::FormShow() { frame::FocoInicialPesquisa(this, Panel1, Word_Search, DBGrid1); }

void TF_PesquisaGlobal5::B_OKClick(QObject*) { setModalResult(ui::mrOk); }

void TF_PesquisaGlobal5::B_CancelaClick(QObject*) { setModalResult(ui::mrCancel); }

void TF_PesquisaGlobal5::B_LocalizaClick(QObject*) {
  // The boxes have no selection until Open has filled them for a word search, and without a field
  // and a comparison there is no condition to build.
  if (!query_ || ComboBox1->currentIndex() < 0 || ComboBox2->currentIndex() < 0) return;
  ui::HourGlass espera;
  db::Query& q = *query_;
  const QString nome = nomeParametro();
  const frame::CondicaoPesquisa condicao =
      frame::MontaCondicaoPesquisa(frame::CampoEscolhido(ComboBox1), ComboBox2->currentText(),
                                   RadioMaiuscula->isChecked()   ? frame::CaixaPesquisa::Maiusculas
                                   : RadioMinuscula->isChecked() ? frame::CaixaPesquisa::Minusculas
                                                                 : frame::CaixaPesquisa::Identico,
                                   Word_Search->text(), nome);

  QStringList sql = q.SQL();
  // Without an order marker the condition goes to the end of the statement; without a where marker
  // it goes just before the order marker.
  int ordem = ultimaLinhaCom(sql, marcaOrder);
  if (ordem < 0) ordem = int(sql.size());
  int onde = ultimaLinhaCom(sql, marcaWhere);
  if (onde < 0) onde = ordem;
  const int de = std::min(onde, ordem);
  for (int i = std::max(onde, ordem) - 1; i >= de; --i) sql.removeAt(i);
  // The marker is written again so that the next search finds this condition and replaces it
  // instead of adding a second one.
  sql.insert(de, marcaWhere);
  sql.insert(de + 1, QStringLiteral("WHERE ") + condicao.texto);

  try {
    // The new statement and the value of its parameter go together, as the condition names that
    // parameter. An error still reaches the caller after the grid is refreshed.
    frame::ReabreOuRestaura(q, sql, nome, condicao.valor);
  } catch (...) {
    DBGrid1->refresh();
    throw;
  }
  PesquisaConcluida(q.RecordCount());
}

// With no match the dialog stays open on an empty grid, with several it goes to the first row, and
// a single match is accepted at once as if OK had been pressed.
void TF_PesquisaGlobal5::PesquisaConcluida(int achados) {
  if (achados > 1) query_->First();
  DBGrid1->refresh();
  if (achados == 1) setModalResult(ui::mrOk);
}

void TF_PesquisaGlobal5::DBGrid1TitleClick(int Column) { ui::sortByColumn(DBGrid1, Column); }

// Goes through the OK handler, so a double click and the button end the dialog alike.
void TF_PesquisaGlobal5::DBGrid1DblClick(QObject*) { B_OKClick(DBGrid1); }

// Leaves the choice between searching and accepting to EnterPesquisa, which gets both the search
// handler and the OK action.
void TF_PesquisaGlobal5::teclaEnter() {
  frame::EnterPesquisa(
      this, Panel1, Word_Search, DBGrid1, [this] { B_LocalizaClick(Word_Search); }, OK1);
}

void TF_PesquisaGlobal5::contextMenuEvent(QContextMenuEvent* e) { PopupMenu1->popup(e->globalPos()); }
