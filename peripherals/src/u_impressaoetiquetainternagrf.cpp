/*
 * Lets the user mark packages of stored printer files and sends the files they hold to the
 * configured port, one at a time. The chooser loads packages and layouts into cached models,
 * premarks packages linked to the layouts in use, and hands the marked ids to its file query
 * through KOVAR.CLAUSULA_IN. The send form works on the chooser's own file query and model, so it
 * depends on the chooser staying alive. Marks and statuses live in the models, whose rows count
 * from 0 while query records count from 1. Sending serves events, so both forms are checked again
 * after each wait.
 */
#include "peripherals/u_impressaoetiquetainternagrf.h"

#include <QCloseEvent>
#include <QEventLoop>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPointer>
#include <QScopeGuard>
#include <QThread>
#include <QVBoxLayout>
#include <set>

#include "frame/u_kovar.h"
#include "peripherals/u_portaimpressao.h"
#include "printing/rawprint.h"
#include "rtl/exceptions.h"
#include "rtl/strings.h"
#include "ui/application.h"
#include "ui/guard.h"
#include "ui/messages.h"

TF_ImpressaoEtiquetaInternaGRF* F_ImpressaoEtiquetaInternaGRF = nullptr;
// Set by the chooser just for the time the send form is modal. Both destructors look at it, so it
// must not be left pointing at a deleted form.
TF_ImpressaoEtiquetaInternaGRF_Enviar* F_ImpressaoEtiquetaInternaGRF_Enviar = nullptr;

namespace {

// These names must match the column aliases in the SELECTs below, since the models find their mark
// and status columns by field name.
const QString kMarca = QStringLiteral("SELECIONADO");
const QString kStatus = QStringLiteral("STATUS");

QTableView* novaGrade(QWidget* pai, const QString& nome) {
  auto* g = new QTableView(pai);
  g->setObjectName(nome);
  // Stops cell editors from opening, yet check boxes still toggle: the item delegate handles that
  // click itself and calls the model's setData.
  g->setEditTriggers(QAbstractItemView::NoEditTriggers);
  g->setSelectionBehavior(QAbstractItemView::SelectRows);
  g->setSelectionMode(QAbstractItemView::SingleSelection);
  // Tab moves on to the next control instead of walking through the cells.
  g->setTabKeyNavigation(false);
  g->horizontalHeader()->setStretchLastSection(true);
  return g;
}

// One printer file on a thread of its own while this one keeps serving
// events: a dead printer holds the file for the printing layer's time
// limits, never the screen.
printing::SendResult enviaSemTravar(const printing::PortTarget& destino, const QByteArray& dados,
                                    const QString& titulo) {
  // Shared with the worker, which writes it before finishing; this thread reads it after wait(),
  // so the two never touch it at the same time and no lock is needed.
  auto resultado = std::make_shared<printing::SendResult>();
  std::unique_ptr<QThread> envio(QThread::create([destino, dados, titulo, resultado] {
    // An exception leaving a thread's function would end the whole program, so everything is
    // turned into a result here. The stage is Write, not Open, because the caller reports Open as
    // access denied and drops the detail text.
    try {
      *resultado = printing::sendRaw(destino, dados, titulo);
    } catch (const std::exception& e) {
      *resultado =
          printing::SendResult::failed(printing::SendResult::Stage::Write, QString::fromUtf8(e.what()));
    } catch (...) {
      *resultado = printing::SendResult::failed(printing::SendResult::Stage::Write, QString());
    }
  }));
  QEventLoop espera;
  // Connected before start() so that a very quick send cannot finish unnoticed. The signal comes
  // from the worker and is queued to this thread, so a quit raised just before exec() is still
  // waiting when the loop begins.
  QObject::connect(envio.get(), &QThread::finished, &espera, &QEventLoop::quit);
  envio->start();
  if (!envio->isFinished()) espera.exec();
  // finished is emitted while the thread is still winding down, and destroying a QThread that is
  // still running is fatal; wait() closes that gap before envio goes out of scope.
  envio->wait();
  return *resultado;
}

// ARQUIVO as stored, byte for byte (read as hex so no byte is lost on the way).
QByteArray leArquivoGrf(double idArquivo, const QString& nome) {
  db::Query q(BancoDaBiblioteca());
  q.add(QStringLiteral("SELECT ENCODE(A.ARQUIVO, 'hex') ARQUIVO"));
  q.add(QStringLiteral("FROM KOVAR_PCP.ARQUIVOS_GRF A"));
  q.add(QStringLiteral("WHERE A.ID_ARQUIVOS_GRF = :ID_ARQUIVOS_GRF"));
  q.ParamByName(QStringLiteral("ID_ARQUIVOS_GRF")).setAsFloat(idArquivo);
  q.Open();
  // A file deleted since the list was read was not sent: never a success.
  if (q.IsEmpty())
    throw rtl::Exception(QStringLiteral("Arquivo GRF ") + nome + QStringLiteral(" não encontrado!"));
  // Two hex digits make one byte again: "5E58" becomes the bytes 0x5E 0x58. The text is plain
  // ASCII, so toLatin1 changes nothing.
  return QByteArray::fromHex(q.FieldByName(QStringLiteral("ARQUIVO")).AsString().toLatin1());
}

// Adds one row for a file that was sent. The package and file names are stored as text beside the
// id, so the row keeps the names as they were at printing time.
void gravaLogImpressao(double idArquivo, const QString& pacote, const QString& nome, const QString& usuario,
                       const QString& estacao, const QString& porta) {
  db::Database& banco = BancoDaBiblioteca();
  db::Query q(banco);
  q.add(QStringLiteral("INSERT INTO KOVAR_PCP.ARQUIVOS_GRF_IMPRESSAO"));
  q.add(QStringLiteral("  (ID_ARQUIVOS_GRF_IMPRESSAO, ID_ARQUIVOS_GRF, DESCRICAO_PACOTE, NOME_ARQUIVO,"));
  q.add(QStringLiteral("   DATA_IMPRESSAO, USUARIO_IMPRESSAO, ESTACAO_TRABALHO, PORTA_IMPRESSAO)"));
  q.add(QStringLiteral(
      "VALUES (NEXTVAL('KOVAR_PCP.SQ_ARQUIVOS_GRF_IMPRESSAO'), :ID_ARQUIVOS_GRF, :DESCRICAO_PACOTE,"));
  // The time comes from the database server, not the workstation. clock_timestamp() is the actual
  // moment rather than the start of the transaction, and timestamp(0) rounds to whole seconds:
  // 10:00:00.6 is stored as 10:00:01.
  q.add(
      QStringLiteral("  :NOME_ARQUIVO, clock_timestamp()::timestamp(0), :USUARIO_IMPRESSAO, "
                     ":ESTACAO_TRABALHO, :PORTA_IMPRESSAO)"));
  q.ParamByName(QStringLiteral("ID_ARQUIVOS_GRF")).setAsFloat(idArquivo);
  q.ParamByName(QStringLiteral("DESCRICAO_PACOTE")).setAsString(pacote);
  q.ParamByName(QStringLiteral("NOME_ARQUIVO")).setAsString(nome);
  q.ParamByName(QStringLiteral("USUARIO_IMPRESSAO")).setAsString(usuario);
  q.ParamByName(QStringLiteral("ESTACAO_TRABALHO")).setAsString(estacao);
  q.ParamByName(QStringLiteral("PORTA_IMPRESSAO")).setAsString(porta);
  q.ExecSQL();
  // The block's own commit: each file's row is kept at once.
  banco.commitPending();
}

// Gives a failed close its own text and uses the sending text for the other stages. With the
// detail "timeout", a write failure reads "Problemas ao enviar dados para a impressora !
// (timeout)"; an empty detail adds no brackets.
QString textoFalhaEnvio(const printing::SendResult& r) {
  QString texto = r.stage == printing::SendResult::Stage::Close
                      ? QStringLiteral("Problemas ao fechar a conexão com a impressora !")
                      : QStringLiteral("Problemas ao enviar dados para a impressora !");
  if (!r.detail.isEmpty()) texto += QStringLiteral(" (") + r.detail + QLatin1Char(')');
  return texto;
}

}  // namespace

// ---- cached columns ----------------------------------------------------------

TGradeCacheModel::TGradeCacheModel(QObject* parent, QList<Coluna> colunas, QString campoMarca,
                                   QString campoStatus)
    : ui::QueryModel(parent),
      colunas_(std::move(colunas)),
      campoMarca_(std::move(campoMarca)),
      campoStatus_(std::move(campoStatus)) {}

// Copies the starting marks and statuses out of the query, one entry per record, so record 1 lands
// at index 0. A null or closed query leaves both lists empty, and a column that is not found gives
// 0 or empty text. Earlier marks are discarded.
void TGradeCacheModel::recarrega(db::Query* q) {
  std::vector<int> marcas;
  std::vector<QString> status;
  if (q && q->Active()) {
    const int im = campoMarca_.isEmpty() ? -1 : q->fieldIndex(campoMarca_);
    const int is = campoStatus_.isEmpty() ? -1 : q->fieldIndex(campoStatus_);
    for (int r = 1; r <= q->RecordCount(); ++r) {
      marcas.push_back(im >= 0 ? int(q->FieldAt(r, im).AsInteger()) : 0);
      status.push_back(is >= 0 ? q->FieldAt(r, is).AsString() : QString());
    }
  }
  // The lists are replaced before setQuery so that views reading the model during its change of
  // query already find marks and statuses that belong to the new rows.
  marcas_ = std::move(marcas);
  status_ = std::move(status);
  setQuery(q);
}

// Puts the listed columns first, in list order, and hides the rest. It needs a loaded query,
// because the columns are looked up by field name; the callers therefore run recarrega first.
void TGradeCacheModel::montaGrade(QTableView* grade) {
  if (grade->model() != this) grade->setModel(this);
  QHeaderView* cab = grade->horizontalHeader();
  int posicao = 0;
  for (const Coluna& c : colunas_) {
    const int i = fieldIndex(c.campo);
    if (i < 0) continue;
    // moveSection takes visual positions, and each move shifts the others, so the current one is
    // asked for every time. In the file grid NOME_ARQUIVO moves from 2 to 1, which pushes
    // ID_ARQUIVOS_GRF to 2, where it belongs. A listed field the query lacks uses up no position.
    cab->moveSection(cab->visualIndex(i), posicao++);
  }
  for (int i = 0; i < columnCount(); ++i) {
    bool titulada = false;
    for (const Coluna& c : colunas_)
      titulada = titulada || fieldName(i).compare(c.campo, Qt::CaseInsensitive) == 0;
    // Extra fields such as those brought in by G.* stay readable through the query but are not
    // shown.
    grade->setColumnHidden(i, !titulada);
  }
}

// Rows outside the cache count as unmarked, so callers need no range check of their own.
int TGradeCacheModel::marca(int linha) const {
  return linha >= 0 && std::size_t(linha) < marcas_.size() ? marcas_[std::size_t(linha)] : 0;
}

// Changes the mark whatever setEditavel says: that lock holds back the user's clicks, while the
// send loop must still clear marks during a send.
void TGradeCacheModel::setMarca(int linha, int valor) {
  if (linha < 0 || std::size_t(linha) >= marcas_.size()) return;
  marcas_[std::size_t(linha)] = valor;
  avisa(linha, fieldIndex(campoMarca_));
}

int TGradeCacheModel::marcados() const {
  int n = 0;
  for (int m : marcas_) n += m != 0;
  return n;
}

QString TGradeCacheModel::status(int linha) const {
  return linha >= 0 && std::size_t(linha) < status_.size() ? status_[std::size_t(linha)] : QString();
}

void TGradeCacheModel::setStatus(int linha, const QString& s) {
  if (linha < 0 || std::size_t(linha) >= status_.size()) return;
  status_[std::size_t(linha)] = s;
  avisa(linha, fieldIndex(campoStatus_));
}

void TGradeCacheModel::setEditavel(bool editavel) {
  editavel_ = editavel;
  const int c = fieldIndex(campoMarca_);
  // The check boxes' flags depend on editavel_, so the whole mark column is announced as changed
  // and attached views refresh it. An empty model has no valid index range to announce.
  if (c >= 0 && rowCount() > 0) Q_EMIT dataChanged(index(0, c), index(rowCount() - 1, c));
}

void TGradeCacheModel::avisa(int linha, int coluna) {
  // The cache may already be filled for rows the model does not show yet, and fieldIndex may find
  // no column; neither gives an index that can be announced.
  if (coluna >= 0 && linha < rowCount()) Q_EMIT dataChanged(index(linha, coluna), index(linha, coluna));
}

// Serves the mark and status columns from the cached lists and leaves the others to the base
// model, so a change shows without running the query again.
QVariant TGradeCacheModel::data(const QModelIndex& idx, int role) const {
  if (!idx.isValid()) return {};
  const QString campo = fieldName(idx.column());
  if (!campoMarca_.isEmpty() && campo.compare(campoMarca_, Qt::CaseInsensitive) == 0) {
    if (role == Qt::CheckStateRole) return marca(idx.row()) != 0 ? Qt::Checked : Qt::Unchecked;
    // No display text for this column, otherwise the number 0 or 1 would be drawn beside the check
    // box.
    return {};
  }
  if (!campoStatus_.isEmpty() && campo.compare(campoStatus_, Qt::CaseInsensitive) == 0)
    return role == Qt::DisplayRole ? QVariant(status(idx.row())) : QVariant();
  return ui::QueryModel::data(idx, role);
}

// The path of a user's click on a check box. Anything but a check state on the mark column of an
// editable model is refused, and returning false tells the view that nothing changed.
bool TGradeCacheModel::setData(const QModelIndex& idx, const QVariant& value, int role) {
  if (!idx.isValid() || role != Qt::CheckStateRole || !editavel_ ||
      fieldName(idx.column()).compare(campoMarca_, Qt::CaseInsensitive) != 0 || campoMarca_.isEmpty())
    return false;
  // Qt::Checked is 2, but the lists hold 1 for a marked row, so the state is converted rather than
  // stored as it comes.
  setMarca(idx.row(), value.toInt() == Qt::Checked ? 1 : 0);
  return true;
}

Qt::ItemFlags TGradeCacheModel::flags(const QModelIndex& idx) const {
  Qt::ItemFlags f = ui::QueryModel::flags(idx);
  if (idx.isValid() && editavel_ && !campoMarca_.isEmpty() &&
      fieldName(idx.column()).compare(campoMarca_, Qt::CaseInsensitive) == 0)
    f |= Qt::ItemIsUserCheckable;
  return f;
}

// Takes titles from the column list. The mark column is listed with an empty title, so its header
// stays blank instead of showing the field name.
QVariant TGradeCacheModel::headerData(int section, Qt::Orientation o, int role) const {
  if (o == Qt::Horizontal && role == Qt::DisplayRole) {
    const QString campo = fieldName(section);
    for (const Coluna& c : colunas_)
      if (campo.compare(c.campo, Qt::CaseInsensitive) == 0) return c.titulo;
  }
  return ui::QueryModel::headerData(section, o, role);
}

// ---- chooser -------------------------------------------------------------------

TF_ImpressaoEtiquetaInternaGRF::TF_ImpressaoEtiquetaInternaGRF(QWidget* owner)
    : TF_Single_Form5(owner),
      Q_Grf(std::make_unique<db::Query>(BancoDaBiblioteca())),
      Q_Layout(std::make_unique<db::Query>(BancoDaBiblioteca())),
      Q_GrfItem(std::make_unique<db::Query>(BancoDaBiblioteca())) {
  setObjectName(QStringLiteral("F_ImpressaoEtiquetaInternaGRF"));
  setWindowTitle(QStringLiteral("Selecionar Pacotes GRF"));
  resize(560, 420);

  Q_Grf->add(QStringLiteral("SELECT 0 SELECIONADO, G.*"));
  Q_Grf->add(QStringLiteral("FROM KOVAR_PCP.PACOTE_GRF G"));
  Q_Grf->add(QStringLiteral("ORDER BY G.ID_PACOTE_GRF"));

  // Key 99 in CLAUSULA_IN carries the ids of the layouts in use. This form reads them but does not
  // insert them, so they must be there before it is shown; with no rows the layout tab is empty
  // and no package is premarked.
  Q_Layout->add(QStringLiteral("SELECT L.ID_LAYOUT_EXP, L.DESCRICAO"));
  Q_Layout->add(QStringLiteral("FROM KOVAR_VEN.LAYOUT_EXP L"));
  Q_Layout->add(QStringLiteral(
      "WHERE L.ID_LAYOUT_EXP IN (SELECT C.NUMERO FROM KOVAR.CLAUSULA_IN C WHERE C.CHAVE = 99)"));
  Q_Layout->add(QStringLiteral("ORDER BY L.ID_LAYOUT_EXP"));

  // Every file starts out marked, as SELECIONADO is 1. STATUS is a blank placeholder that gives
  // the model a column; the text written during a send goes to the model's list, not to the
  // database.
  Q_GrfItem->add(
      QStringLiteral("SELECT 1 SELECIONADO, A.ID_ARQUIVOS_GRF, A.NOME_ARQUIVO, RPAD(' ', 254) STATUS,"));
  Q_GrfItem->add(QStringLiteral("       P.DESCRICAO DESCRICAO_PACOTE"));
  Q_GrfItem->add(QStringLiteral("FROM KOVAR_PCP.ARQUIVOS_GRF A"));
  // The inner join starts from the files, so a chosen package without files adds no row. That is
  // why btnConfirmarClick can find the result empty even when packages were marked.
  Q_GrfItem->add(QStringLiteral("JOIN KOVAR_PCP.PACOTE_GRF P ON P.ID_PACOTE_GRF = A.ID_PACOTE_GRF"));
  Q_GrfItem->add(QStringLiteral(
      "WHERE A.ID_PACOTE_GRF IN (SELECT C.NUMERO FROM KOVAR.CLAUSULA_IN C WHERE C.CHAVE = 1)"));
  Q_GrfItem->add(QStringLiteral("ORDER BY A.ID_PACOTE_GRF, A.ID_ARQUIVOS_GRF"));

  // The models are children of the form and the queries are its members, which decides the order
  // in which they die; see the destructor.
  GrfCache = new TGradeCacheModel(this,
                                  {{kMarca, QString()},
                                   {QStringLiteral("ID_PACOTE_GRF"), QStringLiteral("Código Pacote")},
                                   {QStringLiteral("DESCRICAO"), QStringLiteral("Descrição Pacote")}},
                                  kMarca);
  GrfCache->setObjectName(QStringLiteral("GrfCache"));
  LayoutCache = new TGradeCacheModel(this, {{QStringLiteral("ID_LAYOUT_EXP"), QStringLiteral("Código")},
                                            {QStringLiteral("DESCRICAO"), QStringLiteral("Descrição")}});
  LayoutCache->setObjectName(QStringLiteral("LayoutCache"));
  GrfItemCache = new TGradeCacheModel(this,
                                      {{kMarca, QString()},
                                       {QStringLiteral("NOME_ARQUIVO"), QStringLiteral("Arquivo GRF")},
                                       {QStringLiteral("ID_ARQUIVOS_GRF"), QStringLiteral("ID")},
                                       {QStringLiteral("DESCRICAO_PACOTE"), QStringLiteral("Pacote")},
                                       {kStatus, QStringLiteral("Status")}},
                                      kMarca, kStatus);
  GrfItemCache->setObjectName(QStringLiteral("GrfItemCache"));

  // "&Arquivos", "&Porta", "&Sair" side by side from the left.
  btnConfirmar = barra_.botao(QStringLiteral("btnConfirmar"), QStringLiteral("&Arquivos"),
                              QStringLiteral("Envia .GRF para a Impressora"), B_Sair);
  btnPorta = barra_.botao(QStringLiteral("btnPorta"), QStringLiteral("&Porta"),
                          QStringLiteral("Porta Impressora"), B_Sair);
  ui::on(btnConfirmar, &QToolButton::clicked, this, [this] { btnConfirmarClick(btnConfirmar); });
  ui::on(btnPorta, &QToolButton::clicked, this, [this] { btnPortaClick(btnPorta); });

  auto* layout = new QVBoxLayout(clientArea());
  PageControl1 = new QTabWidget(clientArea());
  PageControl1->setObjectName(QStringLiteral("PageControl1"));
  layout->addWidget(PageControl1);

  TabSheet1 = new QWidget(PageControl1);
  TabSheet1->setObjectName(QStringLiteral("TabSheet1"));
  auto* pacotes = new QVBoxLayout(TabSheet1);
  DBGrid1 = novaGrade(TabSheet1, QStringLiteral("DBGrid1"));
  DBGrid1->setModel(GrfCache);
  pacotes->addWidget(DBGrid1, 1);
  auto* botoes = new QHBoxLayout;
  btnSelecionarTodos = new QPushButton(QStringLiteral("Selecionar Todos"), TabSheet1);
  btnSelecionarTodos->setObjectName(QStringLiteral("btnSelecionarTodos"));
  btnDesmarcarTodos = new QPushButton(QStringLiteral("Desmarcar Todos"), TabSheet1);
  btnDesmarcarTodos->setObjectName(QStringLiteral("btnDesmarcarTodos"));
  btnInverterSelecao = new QPushButton(QStringLiteral("Inverter Seleção"), TabSheet1);
  btnInverterSelecao->setObjectName(QStringLiteral("btnInverterSelecao"));
  for (QPushButton* b : {btnSelecionarTodos, btnDesmarcarTodos, btnInverterSelecao}) {
    // Keeps Enter in a dialog from pressing one of these buttons and changing all the marks at
    // once.
    b->setAutoDefault(false);
    botoes->addWidget(b);
  }
  botoes->addStretch(1);
  pacotes->addLayout(botoes);
  PageControl1->addTab(TabSheet1, QStringLiteral("Pacotes"));

  TabSheet2 = new QWidget(PageControl1);
  TabSheet2->setObjectName(QStringLiteral("TabSheet2"));
  auto* layouts = new QVBoxLayout(TabSheet2);
  DBGrid2 = novaGrade(TabSheet2, QStringLiteral("DBGrid2"));
  DBGrid2->setModel(LayoutCache);
  layouts->addWidget(DBGrid2);
  PageControl1->addTab(TabSheet2, QStringLiteral("Layouts Utilizados"));

  ui::on(btnSelecionarTodos, &QPushButton::clicked, this,
         [this] { SelecionarTodosClick(btnSelecionarTodos); });
  ui::on(btnDesmarcarTodos, &QPushButton::clicked, this, [this] { DesmarcarTodosClick(btnDesmarcarTodos); });
  ui::on(btnInverterSelecao, &QPushButton::clicked, this,
         [this] { InverterSelecaoClick(btnInverterSelecao); });
}

TF_ImpressaoEtiquetaInternaGRF::~TF_ImpressaoEtiquetaInternaGRF() {
  // The send form goes first: its grid shows Q_GrfItem.
  if (F_ImpressaoEtiquetaInternaGRF_Enviar && F_ImpressaoEtiquetaInternaGRF_Enviar->parent() == this)
    delete F_ImpressaoEtiquetaInternaGRF_Enviar;
  // The queries are destroyed right after this body, but the models, as child objects, live until
  // the QObject base goes. Detaching them here keeps them from holding pointers to deleted
  // queries.
  for (TGradeCacheModel* m : {GrfCache, LayoutCache, GrfItemCache}) m->setQuery(nullptr);
  if (F_ImpressaoEtiquetaInternaGRF == this) F_ImpressaoEtiquetaInternaGRF = nullptr;
}

// The order matters: a query is opened, then copied into its model, then the grid is arranged from
// the model's fields. Premarking comes after the package model is loaded, since recarrega would
// wipe the marks.
void TF_ImpressaoEtiquetaInternaGRF::FormShow() {
  TF_Single_Form5::FormShow();
  Q_Grf->Open();
  GrfCache->recarrega(Q_Grf.get());
  GrfCache->montaGrade(DBGrid1);
  Q_Layout->Open();
  LayoutCache->recarrega(Q_Layout.get());
  LayoutCache->montaGrade(DBGrid2);
  btnConfirmar->setEnabled(!Q_Grf->IsEmpty());
  preMarcaPacotes();
  PageControl1->setCurrentIndex(0);
}

// Marks the packages linked to the layouts under key 99. It only adds marks. If layouts 5 and 7
// both use package 12, DISTINCT yields 12 once, and if that package is record 3 of Q_Grf, row 2
// gets the mark.
void TF_ImpressaoEtiquetaInternaGRF::preMarcaPacotes() {
  db::Query q(BancoDaBiblioteca());
  q.add(QStringLiteral("SELECT DISTINCT LG.ID_PACOTE_GRF"));
  q.add(QStringLiteral("FROM KOVAR_VEN.LAYOUT_EXP_GRF LG"));
  q.add(QStringLiteral(
      "WHERE LG.ID_LAYOUT_EXP IN (SELECT C.NUMERO FROM KOVAR.CLAUSULA_IN C WHERE C.CHAVE = 99)"));
  q.Open();
  std::set<double> usados;
  for (; !q.Eof(); q.Next())
    if (!q.Fields(0).IsNull()) usados.insert(q.Fields(0).AsFloat());
  const int id = Q_Grf->fieldIndex(QStringLiteral("ID_PACOTE_GRF"));
  for (int l = 0; l < GrfCache->linhas(); ++l)
    if (usados.count(Q_Grf->FieldAt(l + 1, id).AsFloat())) GrfCache->setMarca(l, 1);
}

void TF_ImpressaoEtiquetaInternaGRF::SelecionarTodosClick(QObject*) {
  for (int l = 0; l < GrfCache->linhas(); ++l) GrfCache->setMarca(l, 1);
}

void TF_ImpressaoEtiquetaInternaGRF::DesmarcarTodosClick(QObject*) {
  for (int l = 0; l < GrfCache->linhas(); ++l) GrfCache->setMarca(l, 0);
}

void TF_ImpressaoEtiquetaInternaGRF::InverterSelecaoClick(QObject*) {
  // Anything but 0 counts as marked, so the result is always exactly 0 or 1.
  for (int l = 0; l < GrfCache->linhas(); ++l) GrfCache->setMarca(l, GrfCache->marca(l) == 0 ? 1 : 0);
}

void TF_ImpressaoEtiquetaInternaGRF::btnPortaClick(QObject*) {
  ui::Application::instance().CreateForm(F_PortaImpressao);
  // Takes over ownership, so the form is destroyed when this handler ends, also when ShowModal
  // throws.
  std::unique_ptr<TF_PortaImpressao> porta(F_PortaImpressao);
  porta->ShowModal();
}

void TF_ImpressaoEtiquetaInternaGRF::B_SairClick(QObject* Sender) {
  // Key 99 is dealt with before the base class handles the exit, while the form is certainly still
  // in place.
  LimpaClausulaIn(99);
  TF_Single_Form5::B_SairClick(Sender);
}

// Turns the marked packages into rows under key 1, opens the file query that reads them, and runs
// the send form modally. Key 1 is cleared first, because ids left from an earlier press would
// otherwise join the new choice.
void TF_ImpressaoEtiquetaInternaGRF::btnConfirmarClick(QObject*) {
  LimpaClausulaIn(1);
  if (!QFileInfo::exists(ArquivoPortaImpressao())) {
    ui::MessageDlg(TF_PortaImpressao::TextoPortaNaoSelecionada(), ui::MsgType::Error, ui::mbOK);
    rtl::Abort();
  }
  // Read once here and handed to the send form, so all the files of that form go to the same port.
  const QString porta = LePortaImpressao();
  const int id = Q_Grf->fieldIndex(QStringLiteral("ID_PACOTE_GRF"));
  for (int l = 0; l < GrfCache->linhas(); ++l)
    if (GrfCache->marca(l) != 0) InsereClausulaIn(1, rtl::Variant(Q_Grf->FieldAt(l + 1, id).AsFloat()));

  Q_GrfItem->Open();
  // Must come before the send form is created, as that form's constructor arranges its grid from
  // the fields loaded here.
  GrfItemCache->recarrega(Q_GrfItem.get());
  if (Q_GrfItem->IsEmpty()) {
    ui::MessageDlg(QStringLiteral("É Necessário selecionar ao menos um pacote com arquivo!"),
                   ui::MsgType::Warning, ui::mbOK);
    rtl::Abort();
  }

  // The form is a child of this one and can be deleted along with it while ShowModal runs. The
  // pointer then turns null, and the delete at the end does nothing instead of freeing it twice.
  QPointer<TF_ImpressaoEtiquetaInternaGRF_Enviar> envio =
      ui::create<TF_ImpressaoEtiquetaInternaGRF_Enviar>(this);
  F_ImpressaoEtiquetaInternaGRF_Enviar = envio;
  envio->sPorta = porta;
  envio->ShowModal();
  F_ImpressaoEtiquetaInternaGRF_Enviar = nullptr;
  delete envio.data();
}

// ---- send form -----------------------------------------------------------------

TF_ImpressaoEtiquetaInternaGRF_Enviar::TF_ImpressaoEtiquetaInternaGRF_Enviar(QWidget* owner)
    : TF_Single_Form5(owner) {
  setObjectName(QStringLiteral("F_ImpressaoEtiquetaInternaGRF_Enviar"));
  setWindowTitle(QStringLiteral("Selecionar Arquivos"));
  resize(620, 460);
  btnConfirmar = barra_.botao(QStringLiteral("btnConfirmar"), QStringLiteral("&Enviar"),
                              QStringLiteral("Envia .GRF para a Impressora"), B_Sair);
  ui::on(btnConfirmar, &QToolButton::clicked, this, [this] { btnConfirmarClick(btnConfirmar); });

  auto* layout = new QVBoxLayout(clientArea());
  DBGrid1 = novaGrade(clientArea(), QStringLiteral("DBGrid1"));
  layout->addWidget(DBGrid1, 2);
  Memo1 = new QPlainTextEdit(clientArea());
  Memo1->setObjectName(QStringLiteral("Memo1"));
  Memo1->setReadOnly(true);
  layout->addWidget(Memo1, 1);
  // Shows the chooser's model directly, so marks changed in this grid are the ones the send loop
  // reads. Without a chooser the grid stays without a model.
  if (TF_ImpressaoEtiquetaInternaGRF* s = seletor()) s->GrfItemCache->montaGrade(DBGrid1);
}

TF_ImpressaoEtiquetaInternaGRF_Enviar::~TF_ImpressaoEtiquetaInternaGRF_Enviar() {
  if (F_ImpressaoEtiquetaInternaGRF_Enviar == this) F_ImpressaoEtiquetaInternaGRF_Enviar = nullptr;
}

// Prefers the real parent and falls back to the global form. The result can be null, which the
// callers check.
TF_ImpressaoEtiquetaInternaGRF* TF_ImpressaoEtiquetaInternaGRF_Enviar::seletor() const {
  if (auto* dono = qobject_cast<TF_ImpressaoEtiquetaInternaGRF*>(parentWidget())) return dono;
  return F_ImpressaoEtiquetaInternaGRF;
}

void TF_ImpressaoEtiquetaInternaGRF_Enviar::closeEvent(QCloseEvent* e) {
  // The send loop is still on the stack and uses this form, so closing waits until it has
  // finished.
  if (enviando_) {
    e->ignore();
    return;
  }
  TF_Single_Form5::closeEvent(e);
}

// Sends the marked files in grid order. With rows 0 and 2 of three marked, records 1 and 3 go out.
// A sent file loses its mark while one that fails to send keeps it, so pressing the button again
// retries just those. One failure does not stop the remaining files.
void TF_ImpressaoEtiquetaInternaGRF_Enviar::btnConfirmarClick(QObject*) {
  if (enviando_) return;
  Memo1->clear();
  // Weak pointer, because the chooser may be destroyed while events are served; itens belongs to
  // it and is valid only as long as dono is not null.
  QPointer<TF_ImpressaoEtiquetaInternaGRF> dono = seletor();
  TGradeCacheModel* itens = dono ? dono->GrfItemCache : nullptr;
  if (!itens || itens->marcados() == 0) {
    ui::MessageDlg(QStringLiteral("É Necessário selecionar ao menos um arquivo!"), ui::MsgType::Warning,
                   ui::mbOK);
    rtl::Abort();
  }
  db::Query& arquivos = *dono->Q_GrfItem;
  const QString estacao = NomeTerminal();
  const QString usuario = rtl::Trim(UsuarioAtual());
  const printing::StationMap mapa = printing::StationMap::load();
  const int cId = arquivos.fieldIndex(QStringLiteral("ID_ARQUIVOS_GRF"));
  const int cNome = arquivos.fieldIndex(QStringLiteral("NOME_ARQUIVO"));
  const int cPacote = arquivos.fieldIndex(QStringLiteral("DESCRICAO_PACOTE"));

  // While the files go out the screen serves events; nothing may start a
  // second send or close the form under the loop.
  QPointer<TF_ImpressaoEtiquetaInternaGRF_Enviar> self = this;
  // Locks (false) or unlocks (true) the controls. The two forms are tested separately, since
  // either may be gone by the time the guard calls this.
  const auto livre = [this, self, dono, itens](bool sim) {
    if (self) {
      enviando_ = !sim;
      btnConfirmar->setEnabled(sim);
      B_Sair->setEnabled(sim);
      Sair1->setEnabled(sim);
    }
    if (dono) itens->setEditavel(sim);
  };
  int falhas = 0;
  {
    livre(false);
    // Unlocks on every way out of the block: normal end, break or exception. The block closes
    // before the final message, so the form is usable again when that message appears.
    const auto fim = qScopeGuard([&livre] { livre(true); });
    for (int l = 0; self && dono && l < itens->linhas(); ++l) {
      if (itens->marca(l) == 0) continue;
      arquivos.setRecNo(l + 1);
      DBGrid1->selectRow(l);
      const double id = arquivos.FieldAt(l + 1, cId).AsFloat();
      const QString nome = arquivos.FieldAt(l + 1, cNome).AsString();
      const QString pacote = arquivos.FieldAt(l + 1, cPacote).AsString();
      try {
        // Throwing sends this case through the catch below, so the file is logged in the memo as
        // failed and the loop goes on; the message box therefore appears for each marked file.
        if (sPorta == QLatin1String("GENERIC")) {
          const QString texto = QStringLiteral("Porta inválida! (") + sPorta + QLatin1Char(')');
          ui::MessageDlg(texto, ui::MsgType::Error, ui::mbOK);
          throw rtl::Exception(texto);
        }
        // Only a port the station map knows (or the spooler's default)
        // reaches a device: the file's text never names a path.
        const auto destino = printing::resolvePrinterPort(sPorta, mapa);
        // Starts as a failure to open, so a port that does not resolve ends in the access denied
        // branch without the file being read or a thread started.
        printing::SendResult r = printing::SendResult::failed(printing::SendResult::Stage::Open, QString());
        // leArquivoGrf runs here, before the worker starts, so the database connection is used on
        // this thread alone.
        if (destino) r = enviaSemTravar(*destino, leArquivoGrf(id, nome), nome);
        // Events were served during the send; if either form died, itens, Memo1 and the rest must
        // not be touched.
        if (!self || !dono) break;
        if (r.stage == printing::SendResult::Stage::Open) {
          Memo1->appendPlainText(QStringLiteral("FALHA: Acesso Negado. Arquivo ") + nome);
          itens->setStatus(l, QStringLiteral("Falhou"));
          ++falhas;
        } else if (!r.ok()) {
          // Write and close failures, like a missing file, are reported in one place, the catch
          // below.
          throw rtl::Exception(textoFalhaEnvio(r));
        } else {
          Memo1->appendPlainText(QStringLiteral("SUCESSO: Arquivo ") + nome + QStringLiteral(" OK!"));
          itens->setMarca(l, 0);
          itens->setStatus(l, QStringLiteral("Enviado com sucesso!"));
          gravaLogImpressao(id, pacote, nome, usuario, estacao, sPorta);
        }
      } catch (...) {
        // The exception may come after a wait or a message box, so the forms are checked here as
        // well before the memo and the model are used.
        if (!self || !dono) break;
        Memo1->appendPlainText(QStringLiteral("FALHA: ") + rtl::exceptionMessage(std::current_exception()) +
                               QStringLiteral(". Arquivo ") + nome);
        itens->setStatus(l, QStringLiteral("Falhou"));
        ++falhas;
      }
      // Lets the new memo line and status be painted before the next file. The forms can also go
      // away here, which the loop condition tests.
      ui::Application::instance().ProcessMessages();
    }
  }
  // The loop also ends when a form disappears; there is then nothing left to update and no result
  // to announce.
  if (!self || !dono) return;
  if (itens->linhas() > 0) {
    arquivos.First();
    DBGrid1->selectRow(0);
  }
  if (falhas > 0)
    ui::MessageDlg(QStringLiteral("Procedimento de Envio concluído com falhas, verifique e tente novamente!"),
                   ui::MsgType::Warning, ui::mbOK);
  else
    ui::MessageDlg(QStringLiteral("Procedimento de Envio concluído!"), ui::MsgType::Information, ui::mbOK);
}
