/*
 * Runs a search dialog over a statement supplied by the caller, and holds the text routines that
 * re-sort any grid's statement. Open runs the query, shows the dialog and copies the chosen row's
 * values before the query closes, so they can still be read afterwards. A search changes only the
 * WordSearch parameter and reopens the query; a click on a column title rewrites the statement's
 * order clause. The rewriting relies on a small scanner that ignores quoted text, comments and
 * anything in brackets.
 */
#include "frame/c_pesquisaglobal.h"

#include <QComboBox>
#include <QContextMenuEvent>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QVBoxLayout>
#include <utility>

#include "db/database.h"
#include "frame/pesquisa_comum.h"
#include "rtl/exceptions.h"
#include "rtl/strings.h"
#include "ui/cursor.h"
#include "ui/guard.h"
#include "ui/messages.h"

TF_PesquisaGlobal* F_PesquisaGlobal = nullptr;

namespace {

const QString nomeWordSearch = QStringLiteral("WordSearch");

// Characters that can continue an unquoted name. Underscore and dollar count too, so where_id or
// order$ is not taken for a keyword.
bool ehLetraDeNome(QChar c) { return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('$'); }

// The keyword at i, alone as a word (case-insensitive).
bool palavraEm(const QString& s, qsizetype i, QLatin1String palavra) {
  // Near the end of the text mid returns fewer characters, which simply fail to match. The two
  // tests below check the neighbours: "somewhere" fails on the letter before "where".
  if (s.mid(i, palavra.size()).compare(palavra, Qt::CaseInsensitive) != 0) return false;
  if (i > 0 && ehLetraDeNome(s.at(i - 1))) return false;
  const qsizetype fim = i + palavra.size();
  return fim >= s.size() || !ehLetraDeNome(s.at(fim));
}

// Skips a quoted text, a quoted name or a comment starting at i; returns the
// position after it, or i when none starts there.
qsizetype pulaTrecho(const QString& s, qsizetype i) {
  const QChar c = s.at(i);
  if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
    qsizetype j = i + 1;
    while (j < s.size()) {
      if (s.at(j) == c) {
        // A doubled quote stands for one quote inside the text, so the scan goes on: 'it''s' is
        // skipped as one piece of seven characters.
        if (j + 1 < s.size() && s.at(j + 1) == c) {  // doubled quote inside
          j += 2;
          continue;
        }
        return j + 1;
      }
      ++j;
    }
    // A quote that is not closed takes in the rest of the text, so no keyword is found after it.
    return s.size();
  }
  if (s.mid(i, 2) == QLatin1String("--")) {
    const qsizetype fim = s.indexOf(QLatin1Char('\n'), i);
    return fim < 0 ? s.size() : fim + 1;
  }
  if (s.mid(i, 2) == QLatin1String("/*")) {
    const qsizetype fim = s.indexOf(QLatin1String("*/"), i + 2);
    return fim < 0 ? s.size() : fim + 2;
  }
  return i;
}

}  // namespace

// ---- statement split and sort -----------------------------------------------

PartesSql SeparaSql(const QString& sql) {
  // For "select a from t where x = 1 order by a", onde becomes 16, ordem 28 and fimOrdem 36. The
  // parts are then "select a from t ", " x = 1 " and " a", with the keywords themselves left out.
  // Both positions stay at -1 when the clause is missing.
  qsizetype onde = -1;
  qsizetype ordem = -1;
  qsizetype fimOrdem = -1;
  int nivel = 0;
  for (qsizetype i = 0; i < sql.size() && ordem < 0;) {
    const qsizetype depois = pulaTrecho(sql, i);
    if (depois != i) {
      i = depois;
      continue;
    }
    const QChar c = sql.at(i);
    if (c == QLatin1Char('(')) ++nivel;
    // A stray closing bracket must not take the level below zero, or no later keyword would be
    // seen at level 0.
    if (c == QLatin1Char(')') && nivel > 0) --nivel;
    // Only the first where outside brackets splits the statement; those of subqueries sit at a
    // higher level and stay in their part.
    if (nivel == 0 && onde < 0 && palavraEm(sql, i, QLatin1String("where"))) {
      onde = i;
      i += 5;
      continue;
    }
    if (nivel == 0 && palavraEm(sql, i, QLatin1String("order"))) {
      // "order", blanks (comments too), then "by".
      qsizetype j = i + 5;
      while (j < sql.size()) {
        const qsizetype k = pulaTrecho(sql, j);
        // Comments count as blanks here, but a quote ends the run: pulaTrecho would otherwise jump
        // over a quoted name as if it were blank.
        if (k != j && sql.at(j) != QLatin1Char('\'') && sql.at(j) != QLatin1Char('"')) {
          j = k;
        } else if (sql.at(j).isSpace()) {
          ++j;
        } else {
          break;
        }
      }
      // Without "by" the word is not an order clause, and the scan goes on at the next character.
      if (j > i + 5 && palavraEm(sql, j, QLatin1String("by"))) {
        ordem = i;
        fimOrdem = j + 2;
        break;
      }
    }
    ++i;
  }
  PartesSql p;
  p.temWhere = onde >= 0;
  p.temOrdem = ordem >= 0;
  // The head ends at the first clause present: where, else order by, else the end of the text.
  const qsizetype fimCabeca = p.temWhere ? onde : p.temOrdem ? ordem : sql.size();
  p.cabeca = sql.left(fimCabeca);
  if (p.temWhere) p.condicao = sql.mid(onde + 5, (p.temOrdem ? ordem : sql.size()) - onde - 5);
  if (p.temOrdem) p.ordem = sql.mid(fimOrdem);
  return p;
}

// Rebuilds the statement sorted by one column. With no sort, or a sort on another column, the
// result is ascending; a second click on the same column gives descending and a third ascending
// again. Any former order clause is replaced, not extended.
QString OrdenaSqlPorColuna(const QString& sql, const QString& coluna) {
  const PartesSql p = SeparaSql(sql);
  const QString nome = ui::quotedIdentifier(coluna);
  const QString asc = QStringLiteral(" ASC /* ORDER ASC */");
  // Trailing blanks of the head would grow with every click.
  QString texto = p.cabeca;
  while (!texto.isEmpty() && texto.back().isSpace()) texto.chop(1);
  if (p.temWhere) texto += QStringLiteral(" where ") + rtl::Trim(p.condicao);
  const QString ordem = p.ordem.simplified();
  if (ordem != nome) {
    // The direction is known only from the clause written by the last click, so it must match the
    // text of asc, comment included. Simplified blanks make line breaks irrelevant.
    const bool jaAscendente = ordem.compare(nome + asc, Qt::CaseInsensitive) == 0;
    texto +=
        QStringLiteral(" order by ") + nome + (jaAscendente ? QStringLiteral(" DESC /* ORDER DESC */") : asc);
  }
  return texto;
}

// Reopens the grid's query sorted by the clicked column, or puts the former statement back when
// the server refuses the new one. A grid without a query is left alone.
void OrdenaGridPorColuna(ui::DBGrid* grid, int Column) {
  ui::HourGlass espera;
  db::Query* q = grid ? grid->DataSource() : nullptr;
  if (!q) return;
  // The values are copied by name before the statement changes, so they can be put back into
  // whatever parameters the new text has; a name it no longer has is skipped.
  std::vector<std::pair<QString, rtl::Variant>> parametros;
  for (int i = 0; i < q->paramCount(); ++i)
    parametros.emplace_back(q->Params(i).name(), q->Params(i).value());
  const auto devolveParametros = [&] {
    for (const auto& [nome, valor] : parametros)
      if (db::Param* p = q->FindParam(nome)) p->setValue(valor);
  };
  const QStringList anterior = q->SQL();
  const QString campo = grid->serverFieldName(Column);
  try {
    q->Close();
    q->setSQL(OrdenaSqlPorColuna(q->text(), campo));
    devolveParametros();
    q->Open();
  } catch (const rtl::EAbort&) {
    // A silent abort passes through with no message and no restoring.
    throw;
  } catch (...) {
    ui::MessageDlg(QStringLiteral("Erro no filtro!"), ui::MsgType::Error, ui::mbOK);
    q->Close();
    q->SQL() = anterior;
    devolveParametros();
    try {
      // Reopens the former statement so the operator keeps a filled grid. If even this fails, its
      // error goes to the caller with the query left closed.
      q->Open();
    } catch (...) {
      grid->refresh();
      throw;
    }
    grid->refresh();
    rtl::Abort();  // the operator has read why: the action stops here
  }
  grid->refresh();
}

// ---- dialog -----------------------------------------------------------------

const QStringList& TF_PesquisaGlobal::Modos() {
  static const QStringList modos{QStringLiteral("Conteúdo"), QStringLiteral("Iniciado por"),
                                 QStringLiteral("Finalizado por")};
  return modos;
}

// The mode is the position in Modos. For "abc " mode 0 gives %ABC%, mode 1 ABC% and mode 2 %ABC.
// The word is put in upper case, so the caller's statement has to compare upper-case text.
QString TF_PesquisaGlobal::ValorWordSearch(int modo, const QString& palavra) {
  const QString w = rtl::Trim(palavra).toUpper();
  switch (modo) {
    case 1:
      return w + QLatin1Char('%');
    case 2:
      return QLatin1Char('%') + w;
    default:
      return QLatin1Char('%') + w + QLatin1Char('%');
  }
}

TF_PesquisaGlobal::TF_PesquisaGlobal(QWidget* owner)
    : ui::Form(owner), barra_(MontaBarraFerramentas5(this, QSize(70, 26))) {
  setObjectName(QStringLiteral("F_PesquisaGlobal"));
  setWindowTitle(QStringLiteral("Pesquisa "));
  // Over the screen's middle, not over its tool bar.
  setPosition(Position::ScreenCenter);
  setSizeGripEnabled(true);
  resize(640, 420);
  Panel_ToolBar = barra_.Panel_ToolBar;
  ToolBar1 = barra_.ToolBar1;
  B_OK = barra_.botao(QStringLiteral("B_OK"), QStringLiteral("&OK"));
  B_Cancela = barra_.botao(QStringLiteral("B_Cancela"), QStringLiteral("&Cancela"));
  B_Localiza = barra_.botao(QStringLiteral("B_Localiza"), QStringLiteral("&Localizar"),
                            QStringLiteral("Localiza um registro"));

  auto* corpo = new QVBoxLayout(barra_.clientArea);
  corpo->setContentsMargins(4, 4, 4, 4);
  Panel1 = new QFrame(barra_.clientArea);
  Panel1->setObjectName(QStringLiteral("Panel1"));
  auto* painel = new QHBoxLayout(Panel1);
  painel->setContentsMargins(0, 0, 0, 0);
  Word_Search = new QLineEdit(Panel1);
  Word_Search->setObjectName(QStringLiteral("Word_Search"));
  ComboBox1 = new QComboBox(Panel1);
  ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
  ComboBox1->setEditable(false);
  ComboBox1->addItems(Modos());
  painel->addWidget(Word_Search, 1);
  painel->addWidget(ComboBox1);
  corpo->addWidget(Panel1);
  DBGrid1 = new ui::DBGrid(barra_.clientArea);
  DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
  corpo->addWidget(DBGrid1, 1);

  frame::MontaMenuEAcoes(this, [this] { teclaEnter(); });
  ui::on(DBGrid1, &ui::DBGrid::TitleClick, this, [this](int column) { DBGrid1TitleClick(column); });
  ui::on(DBGrid1, &QAbstractItemView::doubleClicked, this, [this] { B_OKClick(DBGrid1); });
}

// The grid is a child widget, which Qt deletes only after the form's own members are gone, so it
// lets go of the query first.
TF_PesquisaGlobal::~TF_PesquisaGlobal() { DBGrid1->setDataSource(nullptr); }

db::Query* TF_PesquisaGlobal::Query() { return &frame::QueryDoDialogo(query_, dados_, DBGrid1); }

rtl::Variant TF_PesquisaGlobal::Open() {
  db::Query& q = *Query();
  resultados_.clear();
  Word_Search->setText(QStringLiteral("%"));
  barra_.mostra(B_Localiza, WordSearch);
  Panel1->setVisible(WordSearch);
  Localizar1->setEnabled(WordSearch);
  // A caller that left WordSearch unbound gets every row of the box's "%".
  if (db::Param* p = q.FindParam(nomeWordSearch); p && p->isNull())
    p->setAsString(ValorWordSearch(ComboBox1->currentIndex(), Word_Search->text()));

  // Declared before the query opens, so the query is closed on a failed open too. The QPointer
  // turns null if the dialog is destroyed while it is showing, and then nothing is touched.
  struct Fecha {
    QPointer<TF_PesquisaGlobal> dialogo;
    ~Fecha() {
      if (!dialogo) return;
      dialogo->query_->Close();
      dialogo->DBGrid1->refresh();
    }
  } fecha{this};
  q.Close();
  q.Open();
  DBGrid1->refresh();

  const int resultado = ShowModal();
  // The dialog is tested first because q may be gone along with it. Cancelling, a closed query and
  // an empty result all return null.
  if (!fecha.dialogo || resultado != ui::mrOk || !q.Active() || q.IsEmpty()) return rtl::Variant::null();
  // Copies each field of the current row now, because fecha closes the query on return; GetResults
  // reads this copy.
  for (int i = 0; i < q.FieldCount(); ++i) resultados_.push_back(q.Fields(i).AsVariant());
  return GetResults(ResultField);
}

// Positions count from 1, while the message counts from 0: asking for 0 reports -1. Without a
// chosen row the answer is null for any position.
rtl::Variant TF_PesquisaGlobal::GetResults(int index) const {
  if (resultados_.empty()) return rtl::Variant::null();
  if (index < 1 || index > int(resultados_.size()))
    throw rtl::Exception(QStringLiteral("List index out of bounds (%1)").arg(index - 1));
  return resultados_[std::size_t(index - 1)];
}

void TF_PesquisaGlobal::FormShow() { frame::FocoInicialPesquisa(this, Panel1, Word_Search, DBGrid1); }

void TF_PesquisaGlobal::B_OKClick(QObject*) { setModalResult(ui::mrOk); }

void TF_PesquisaGlobal::B_CancelaClick(QObject*) { setModalResult(ui::mrCancel); }

void TF_PesquisaGlobal::B_LocalizaClick(QObject*) {
  if (!query_) return;
  ui::HourGlass espera;
  db::Query& q = *query_;
  try {
    // The statement stays as it is and only the word's value changes. The grid is refreshed on
    // success and on failure, and an error still reaches the caller.
    frame::ReabreOuRestaura(q, q.SQL(), nomeWordSearch,
                            ValorWordSearch(ComboBox1->currentIndex(), Word_Search->text()));
  } catch (...) {
    DBGrid1->refresh();
    throw;
  }
  DBGrid1->refresh();
}

void TF_PesquisaGlobal::DBGrid1TitleClick(int Column) { OrdenaGridPorColuna(DBGrid1, Column); }

void TF_PesquisaGlobal::teclaEnter() {
  frame::EnterPesquisa(
      this, Panel1, Word_Search, DBGrid1, [this] { B_LocalizaClick(Word_Search); }, OK1);
}

void TF_PesquisaGlobal::contextMenuEvent(QContextMenuEvent* e) { PopupMenu1->popup(e->globalPos()); }
