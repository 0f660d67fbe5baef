/*
 * Runs a modal search over a caller's SQL statement and returns the chosen value or values as
 * text. Open() copies parametrosPesquisa to atual_, opens the statement once to learn its columns,
 * sets up the controls and searches; the search button then goes through pesquisa() again, which
 * rebuilds the SQL around the same base. The ticks live in marcas_, one entry per record, and are
 * reloaded after a successful search; the delegate asks the dialog for ticks and colours while
 * painting. Parameters, ticks and the open query are dropped when Open() ends, so
 * parametrosPesquisa must be filled before each call.
 */
#include "frame/c_pesquisaglobal5report.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QRadioButton>
#include <QStyledItemDelegate>
#include <QVBoxLayout>
#include <algorithm>

#include "db/database.h"
#include "frame/pesquisa_comum.h"
#include "rtl/exceptions.h"
#include "rtl/strings.h"
#include "ui/cursor.h"
#include "ui/guard.h"
#include "ui/messages.h"
#include "ui/style.h"

TF_PesquisaGlobal5Report* F_PesquisaGlobal5Report = nullptr;

namespace {

// Both markers are SQL comments, so the statement stays valid when no WHERE line stands between
// them.
const QString marcaWhere = QStringLiteral("/* Clausula WHERE */");
const QString marcaOrder = QStringLiteral("/* Clausula ORDER BY */");
constexpr std::uint32_t corMarcado = 6956042;

bool ehRowId(const QString& campo) { return campo.compare(QLatin1String("ROWID"), Qt::CaseInsensitive) == 0; }

// The ticks and the colours of the rows.
class PinturaLinhas : public QStyledItemDelegate {
 public:
  explicit PinturaLinhas(TF_PesquisaGlobal5Report* dialogo)
      : QStyledItemDelegate(dialogo), dialogo_(dialogo) {}

 protected:
  // The base call fills the option from the model, so it must run first or it would undo the
  // changes below. Model rows count from 0 and records from 1, hence row() + 1 for the tick.
  void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
    QStyledItemDelegate::initStyleOption(option, index);
    const auto cores = dialogo_->CoresLinha(index.row());
    option->palette.setColor(QPalette::Text, cores.texto);
    // An invalid background means the row keeps the one the view gave it.
    if (cores.fundo.isValid()) option->backgroundBrush = cores.fundo;
    const auto* modelo = index.model();
    if (dialogo_->MultiplaSelecao() && modelo->headerData(index.column(), Qt::Horizontal)
                                               .toString()
                                               .compare(QLatin1String("SEL"), Qt::CaseInsensitive) == 0) {
      option->features |= QStyleOptionViewItem::HasCheckIndicator;
      option->checkState = dialogo_->Marcado(index.row() + 1) ? Qt::Checked : Qt::Unchecked;
      // Without this the raw SEL value would be drawn beside the check box.
      option->text.clear();
    }
  }

 private:
  TF_PesquisaGlobal5Report* dialogo_;
};

}  // namespace

// The order matters: DefaultOperator is a 1-based position in this list, so "4" selects "=".
const QStringList& TF_PesquisaGlobal5Report::Comparacoes() {
  static const QStringList lista{
      QStringLiteral("Contendo"), QStringLiteral("Iniciado"), QStringLiteral("Finalizado"),
      QStringLiteral("="),        QStringLiteral("<"),        QStringLiteral("<="),
      QStringLiteral(">"),        QStringLiteral(">="),       QStringLiteral("<>")};
  return lista;
}

TF_PesquisaGlobal5Report::TF_PesquisaGlobal5Report(QWidget* owner) : TF_PesquisaGlobal5(owner) {
  setObjectName(QStringLiteral("F_PesquisaGlobal5Report"));
  ComboBox2->clear();
  ComboBox2->addItems(Comparacoes());

  auto* painel = qobject_cast<QGridLayout*>(Panel1->layout());
  CheckAtivos = new QCheckBox(QStringLiteral("Ativos"), Panel1);
  CheckAtivos->setObjectName(QStringLiteral("CheckAtivos"));
  CheckInativos = new QCheckBox(QStringLiteral("Inativos"), Panel1);
  CheckInativos->setObjectName(QStringLiteral("CheckInativos"));
  auto* situacoes = new QHBoxLayout;
  situacoes->addWidget(CheckAtivos);
  situacoes->addWidget(CheckInativos);
  situacoes->addStretch(1);
  if (painel) painel->addLayout(situacoes, 2, 0, 1, 3);

  PanelSelecao = new QFrame(DBGrid1->parentWidget());
  PanelSelecao->setObjectName(QStringLiteral("PanelSelecao"));
  auto* selecao = new QHBoxLayout(PanelSelecao);
  selecao->setContentsMargins(0, 0, 0, 0);
  const auto botao = [this, selecao](const char* nome, const QString& texto, const QString& dica) {
    auto* b = new QToolButton(PanelSelecao);
    b->setObjectName(QString::fromLatin1(nome));
    b->setText(texto);
    b->setToolTip(dica);
    // Clicking one of these buttons leaves the keyboard focus where it was.
    b->setFocusPolicy(Qt::NoFocus);
    selecao->addWidget(b);
    return b;
  };
  B_MarcaTodos =
      botao("B_MarcaTodos", QStringLiteral("Marcar todos"), QStringLiteral("Marca todos os registros"));
  B_DesmarcaTodos = botao("B_DesmarcaTodos", QStringLiteral("Desmarcar todos"),
                          QStringLiteral("Desmarca todos os registros"));
  B_InverteSelecao =
      botao("B_InverteSelecao", QStringLiteral("Inverter seleção"), QStringLiteral("Inverte a seleção"));
  selecao->addStretch(1);
  // Inserting at the grid's own index puts the panel directly above the grid.
  if (auto* corpo = qobject_cast<QVBoxLayout*>(DBGrid1->parentWidget()->layout()))
    corpo->insertWidget(corpo->indexOf(DBGrid1), PanelSelecao);
  PanelSelecao->setVisible(false);

  // The view does not take ownership of a delegate; the dialog, passed as parent, deletes it.
  DBGrid1->setItemDelegate(new PinturaLinhas(this));
  ui::on(B_MarcaTodos, &QToolButton::clicked, this, [this] { MarcaTodos(true); });
  ui::on(B_DesmarcaTodos, &QToolButton::clicked, this, [this] { MarcaTodos(false); });
  ui::on(B_InverteSelecao, &QToolButton::clicked, this, [this] { InverteSelecao(); });
  ui::on(DBGrid1, &QAbstractItemView::clicked, this, [this](const QModelIndex& i) {
    if (atual_.utilizaMultiplasSelecao && i.isValid() && i.column() == colunaSel())
      Marca(i.row() + 1, !Marcado(i.row() + 1));
  });
  parametrosPesquisa = TParametrosPesquisa{};
}

// The grid is a child widget and is destroyed later than this class's own members, so it is
// detached from its data source first.
TF_PesquisaGlobal5Report::~TF_PesquisaGlobal5Report() { DBGrid1->setDataSource(nullptr); }

db::Query& TF_PesquisaGlobal5Report::query() { return frame::QueryDoDialogo(query_, dados_, DBGrid1); }

// Wraps the caller's SQL as a subquery T, so conditions can name its output columns whatever its
// own clauses are. Trailing blank lines are dropped: "SELECT A FROM X\n\n" splits into three
// entries and only the first stays.
QStringList TF_PesquisaGlobal5Report::sqlBase(const QString& linhaWhere) const {
  QStringList sql{QStringLiteral("SELECT T.*  FROM (")};
  QStringList linhas = atual_.Sql.split(QLatin1Char('\n'));
  while (!linhas.isEmpty() && linhas.last().trimmed().isEmpty()) linhas.removeLast();
  sql << linhas << QStringLiteral(") T ") << marcaWhere;
  if (!linhaWhere.isEmpty()) sql << linhaWhere;
  sql << marcaOrder;
  return sql;
}

// Gives -1 while no query is open, which matches no valid grid column.
int TF_PesquisaGlobal5Report::colunaSel() const {
  return query_ && query_->Active() ? query_->fieldIndex(QStringLiteral("SEL")) : -1;
}

// Starts with every record unticked, then ticks those whose SEL is 1. Ticks made by hand before a
// new search are therefore replaced by what the data says.
void TF_PesquisaGlobal5Report::carregaMarcas() {
  marcas_.assign(std::size_t(query_ && query_->Active() ? query_->RecordCount() : 0), 0);
  const int sel = colunaSel();
  if (sel < 0) return;
  for (int r = 1; r <= int(marcas_.size()); ++r)
    marcas_[std::size_t(r - 1)] = query_->FieldAt(r, sel).AsInteger() == 1;
}

// Record numbers start at 1. A number out of range counts as unticked, so painting may ask while
// marcas_ is empty.
bool TF_PesquisaGlobal5Report::Marcado(int recNo) const {
  return recNo >= 1 && recNo <= int(marcas_.size()) && marcas_[std::size_t(recNo - 1)];
}

// Changes marcas_ and repaints; the record's SEL field is not written.
void TF_PesquisaGlobal5Report::Marca(int recNo, bool marcado) {
  if (recNo < 1 || recNo > int(marcas_.size())) return;
  marcas_[std::size_t(recNo - 1)] = marcado;
  DBGrid1->viewport()->update();
}

void TF_PesquisaGlobal5Report::MarcaTodos(bool marcado) {
  std::fill(marcas_.begin(), marcas_.end(), char(marcado));
  DBGrid1->viewport()->update();
}

void TF_PesquisaGlobal5Report::InverteSelecao() {
  for (auto& m : marcas_) m = !m;
  DBGrid1->viewport()->update();
}

// A tick wins over the active colour. Otherwise only the exact text "1" in the active column gives
// black, and any other value gives red.
TF_PesquisaGlobal5Report::Cores TF_PesquisaGlobal5Report::CoresLinha(int row) const {
  if (atual_.utilizaMultiplasSelecao && Marcado(row + 1))
    return {ui::colorOf(ui::clWhite), ui::colorOf(corMarcado)};
  if (campoAtivo_.isEmpty() || !query_ || !query_->Active() || row < 0 || row >= query_->RecordCount())
    return {QColor(Qt::black), QColor()};
  // Painted also while a new statement opens, before its field is known.
  const int campo = query_->fieldIndex(campoAtivo_);
  if (campo < 0) return {QColor(Qt::black), QColor()};
  const QString ativo = query_->FieldAt(row + 1, campo).AsString();
  return {ativo == QLatin1String("1") ? QColor(Qt::black) : ui::colorOf(ui::clRed), QColor()};
}

// Returns nullptr when the dialog is not confirmed or has no rows. In multiple selection over
// several rows with none ticked, it returns an empty list instead.
std::unique_ptr<QStringList> TF_PesquisaGlobal5Report::Open() {
  // Whatever happens, the next caller starts from the defaults.
  atual_ = parametrosPesquisa;
  // The destructor runs on every way out, exceptions included. The QPointer covers a dialog
  // destroyed while it was shown modally.
  struct Restaura {
    QPointer<TF_PesquisaGlobal5Report> dialogo;
    ~Restaura() {
      if (!dialogo) return;
      dialogo->parametrosPesquisa = TParametrosPesquisa{};
      if (dialogo->query_) dialogo->query_->Close();
      dialogo->marcas_.clear();
      dialogo->DBGrid1->refresh();
    }
  } restaura{this};
  db::Query& q = query();
  q.Close();
  // This first run, without conditions, is needed because the column names decide which controls
  // appear and which filter applies.
  q.SQL() = sqlBase(QString());
  q.Open();

  // The active column: the caller's, or ATIVO when the SQL speaks of it; only
  // a column the statement really returns is used.
  QString ativo = rtl::Trim(atual_.nomeCampoAtivo);
  // This is only a guess from the text: INATIVO matches too, so the field lookup below decides.
  if (ativo.isEmpty() && atual_.Sql.contains(QLatin1String("ATIVO"), Qt::CaseInsensitive))
    ativo = QStringLiteral("ATIVO");
  campoAtivo_.clear();
  campoAtivoServidor_.clear();
  if (!ativo.isEmpty() && q.fieldIndex(ativo) >= 0) {
    // The dataset name serves lookups in the open query, the server name goes into the WHERE line.
    campoAtivo_ = q.fieldName(q.fieldIndex(ativo));
    campoAtivoServidor_ = q.serverFieldName(q.fieldIndex(ativo));
  }

  const bool palavra = atual_.Style == pgWordSearch;
  ToolBar1->setWidgetVisible(B_Localiza, palavra);
  Panel1->setVisible(palavra || !campoAtivo_.isEmpty());
  Word_Search->setVisible(palavra);
  ComboBox1->setVisible(palavra);
  ComboBox2->setVisible(palavra);
  for (QRadioButton* r : {RadioMaiuscula, RadioMinuscula, RadioIdentico}) r->setVisible(palavra);
  Localizar1->setEnabled(true);
  frame::CarregaCampos(ComboBox1, q);
  const int campo = int(atual_.DefaultField.toDouble());
  // DefaultField counts the list as loaded, so the choice is made before entries are removed. With
  // "3", index 2 is selected; if ROWID at index 0 then goes, the same field stays selected at
  // index 1. Text that is not a number gives 0 and falls back to the first entry.
  ComboBox1->setCurrentIndex(campo >= 1 && campo <= ComboBox1->count() ? campo - 1 : 0);
  // Runs backwards because removing an entry shifts those after it.
  for (int i = ComboBox1->count() - 1; i >= 0; --i)
    if (ehRowId(ComboBox1->itemText(i)) || (!campoAtivo_.isEmpty() && ComboBox1->itemText(i) == campoAtivo_))
      ComboBox1->removeItem(i);
  const int operador = int(atual_.DefaultOperator.toDouble());
  ComboBox2->setCurrentIndex(operador >= 1 && operador <= ComboBox2->count() ? operador - 1 : 0);
  CheckAtivos->setVisible(!campoAtivo_.isEmpty());
  CheckInativos->setVisible(!campoAtivo_.isEmpty());
  // Set before the first search, which therefore lists only active records when there is an active
  // column.
  CheckAtivos->setChecked(true);
  CheckInativos->setChecked(false);
  PanelSelecao->setVisible(atual_.utilizaMultiplasSelecao);
  DBGrid1->horizontalHeader()->setSectionResizeMode(q.FieldCount() > 3 ? QHeaderView::Interactive
                                                                       : QHeaderView::Stretch);
  // With false, a single hit does not confirm the dialog before it has been shown.
  pesquisa(false);
  B_Localiza->setEnabled(!Word_Search->text().isEmpty());

  const int resultado = ShowModal();
  // The QPointer is tested first, since q must not be touched once the dialog is gone.
  if (!restaura.dialogo || resultado != ui::mrOk || !q.Active() || q.IsEmpty()) return nullptr;
  // In multiple selection the count skips the first column: ResultField "1" gives coluna 2, read
  // at index 1.
  const int coluna = int(atual_.ResultField.toDouble()) + (atual_.utilizaMultiplasSelecao ? 1 : 0);
  if (coluna < 1 || coluna > q.FieldCount())
    throw rtl::Exception(QStringLiteral("List index out of bounds (%1)").arg(coluna - 1));
  auto lista = std::make_unique<QStringList>();
  // With a single record the tick is not consulted and the current record is returned.
  if (atual_.utilizaMultiplasSelecao && q.RecordCount() > 1) {
    for (int r = 1; r <= q.RecordCount(); ++r)
      if (Marcado(r)) lista->append(q.FieldAt(r, coluna - 1).AsString());
  } else {
    lista->append(q.Fields(coluna - 1).AsString());
  }
  return lista;
}

void TF_PesquisaGlobal5Report::B_LocalizaClick(QObject*) { pesquisa(true); }

void TF_PesquisaGlobal5Report::pesquisa(bool confirmaUnica) {
  if (!query_) return;
  if (!campoAtivo_.isEmpty() && !CheckAtivos->isChecked() && !CheckInativos->isChecked()) {
    ui::MessageDlg(QStringLiteral("Informe uma das situações, \"Ativo\" ou \"Inativo\" !"),
                   ui::MsgType::Information, ui::mbOK);
    return;
  }
  ui::HourGlass espera;
  db::Query& q = *query_;
  const QString nome = nomeParametro();
  QStringList condicoes;
  QString valor;
  // A word of blanks counts as no word and adds no condition.
  if (atual_.Style == pgWordSearch && !rtl::Trim(Word_Search->text()).isEmpty() &&
      ComboBox1->currentIndex() >= 0 && ComboBox2->currentIndex() >= 0) {
    const auto caixa = RadioMaiuscula->isChecked()   ? frame::CaixaPesquisa::Maiusculas
                       : RadioMinuscula->isChecked() ? frame::CaixaPesquisa::Minusculas
                                                     : frame::CaixaPesquisa::Identico;
    const auto c = frame::MontaCondicaoPesquisa(frame::CampoEscolhido(ComboBox1), ComboBox2->currentText(),
                                                caixa, Word_Search->text(), nome);
    condicoes << c.texto;
    valor = c.valor;
  }
  // One box ticked adds "= 1" or "= 0". Both ticked add nothing, so records with a null or other
  // value appear too.
  if (!campoAtivo_.isEmpty() && CheckAtivos->isChecked() != CheckInativos->isChecked())
    condicoes << ui::quotedIdentifier(campoAtivoServidor_) +
                     (CheckAtivos->isChecked() ? QStringLiteral(" = 1") : QStringLiteral(" = 0"));
  const QString linha =
      condicoes.isEmpty() ? QString() : QStringLiteral("WHERE ") + condicoes.join(QStringLiteral(" AND "));

  // Kept so that a failed search gives the user's ticks back before the error goes on.
  const std::vector<char> marcasAntes = marcas_;
  try {
    frame::ReabreOuRestaura(q, sqlBase(linha), nome, valor);
  } catch (...) {
    marcas_ = marcasAntes;
    DBGrid1->refresh();
    throw;
  }
  carregaMarcas();
  // Must be set before PesquisaConcluida, which reads it to decide whether a single hit closes the
  // dialog.
  confirmaUnica_ = confirmaUnica;
  PesquisaConcluida(q.RecordCount());
}

void TF_PesquisaGlobal5Report::PesquisaConcluida(int achados) {
  if (achados > 1) query_->First();
  DBGrid1->refresh();
  if (achados == 1 && confirmaUnica_) setModalResult(ui::mrOk);
}

void TF_PesquisaGlobal5Report::DBGrid1TitleClick(int) {}

void TF_PesquisaGlobal5Report::DBGrid1DblClick(QObject* Sender) {
  // Sets the tick rather than toggling it, as the clicks themselves may already have toggled SEL.
  // It comes before the OK handling so that the record is in the result.
  if (atual_.utilizaMultiplasSelecao && query_ && query_->Active()) Marca(query_->RecNo(), true);
  B_OKClick(Sender);
}
