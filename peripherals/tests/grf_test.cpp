// The printer graphics chooser and send form against the real database and
// printer sink: pre-ticking from the layouts in use, the tick buttons, the
// refusals, the per-file failures, a full send byte for byte with its log
// rows committed, the second send, and a screen that keeps serving events
// while a printer stalls.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QKeyEvent>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <exception>
#include <functional>

#include "frame/datamodule_library.h"
#include "frame/u_kovar.h"
#include "peripherals/u_impressaoetiquetainternagrf.h"
#include "peripherals/u_portaimpressao.h"
#include "printersink.h"
#include "rtl/exceptions.h"
#include "rtl/strings.h"
#include "testsupport/env_guard.h"
#include "testsupport/labeldb.h"
#include "ui/application.h"
#include "ui/seam.h"

namespace {

using Enviar = TF_ImpressaoEtiquetaInternaGRF_Enviar;

// Printer files holding every byte that a text conversion would spoil.
template <std::size_t N>
QByteArray bytes(const char (&s)[N]) {
  // Taking the array by reference gives the length from its type, so a zero byte inside the
  // literal does not end it early. N counts the terminating zero the language adds:
  // "\xff\xfe\x00\x00ZPL" has N = 8 and yields 7 bytes.
  return QByteArray(s, N - 1);
}
// Holds a zero, 0xff, a CR LF pair and 0x80, so cutting at the zero, changing line ends or
// decoding to text would each show in the byte comparison.
const QByteArray kLogo = bytes("~DGR:LOGO.GRF,6,1,\x00\xff\r\n\x80~");
// Starts with FF FE, which a text reader takes for a UTF-16 byte order mark, and goes on with two
// zeros that would end a C string.
const QByteArray kLogo2 = bytes("\xff\xfe\x00\x00ZPL");
// C3 A7 is one character in UTF-8 and two in Latin-1; a round trip through the wrong one changes
// the length.
const QByteArray kSif = bytes("^XA^FDSIF\xc3\xa7\x00^XZ");

// The send form's refusal when no file is ticked; the next text is the chooser's, for ticked
// packages that hold no file.
const QString kSemArquivo = QStringLiteral("É Necessário selecionar ao menos um arquivo!");
const QString kSemPacote = QStringLiteral("É Necessário selecionar ao menos um pacote com arquivo!");
const QString kComFalhas =
    QStringLiteral("Procedimento de Envio concluído com falhas, verifique e tente novamente!");
const QString kConcluido = QStringLiteral("Procedimento de Envio concluído!");

// Lets raw file bytes travel inside SQL text: decode('...', 'hex') on the server restores them,
// with no quoting or character set in between.
QString hex(const QByteArray& b) { return QString::fromLatin1(b.toHex()); }

// Reads the first field of the first row without testing Eof, so the query must return a row, as
// count(*) does even on an empty table. It runs on the connection given and therefore inside
// whatever transaction that one has open.
int contaSql(db::Database& banco, const QString& sql) {
  db::Query q(banco);
  q.setSQL(sql);
  q.Open();
  return int(q.Fields(0).AsInteger());
}

// A TCP port that takes connections and never reads: a printer that stalls.
class ImpressoraParada {
 public:
  // Binds to port 0 on loopback so the kernel picks a free port, then reads the number back for
  // url(). There is no accept() on purpose: the kernel completes the connection from the listen
  // backlog, so the sender connects normally and stalls only once the socket buffers are full.
  ImpressoraParada() {
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t n = sizeof a;
    // The order matters: getsockname() can report the chosen port only after bind(), and it
    // overwrites n, which has to hold the buffer's size on entry.
    if (fd_ < 0 || ::bind(fd_, reinterpret_cast<sockaddr*>(&a), n) != 0 || ::listen(fd_, 4) != 0 ||
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &n) != 0)
      throw std::runtime_error("listen");
    port_ = ntohs(a.sin_port);
  }
  ~ImpressoraParada() { ::close(fd_); }
  QString url() const { return QStringLiteral("tcp://127.0.0.1:%1").arg(port_); }

 private:
  int fd_ = -1;
  quint16 port_ = 0;
};

// One database serves the whole suite, while rows, station directory and printer sink are renewed
// for each test. A test opens the chooser with abre(), ticks packages with marcaSo() and works the
// send form inside comEnvio(), because that form is modal. Errors raised in event handlers gather
// in erros_ and fail the test in TearDown().
class Grf : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { bench = new labeltest::LabelBench; }
  static void TearDownTestSuite() {
    delete bench;
    bench = nullptr;
  }

  // Rebuilds the tables from nothing because the database is shared, so no test depends on the
  // order in which they run.
  void SetUp() override {
    ASSERT_TRUE(estacao_.isValid());
    // Each test has its own temporary directory, so a port stored by one is not there for the
    // next; tests that need a port call GravaPortaImpressao() themselves.
    estacaoEnv_.emplace("KOVAR_STATION_DIR", estacao_.path().toUtf8());
    sink_ = std::make_unique<printersink::PrinterSink>();
    // One working port and two that fail differently: /dev/full opens but refuses every write with
    // "no space left", while the last path does not exist and cannot be opened at all.
    bench->setStationMap("ZEBRA1=" + sink_->url() + "\nCHEIA=/dev/full\nSUMIDA=/dev/kovar-grf-nao-existe\n");
    // Four packages, each for a case: 10 with two files, 20 linked only to a layout not in use, 30
    // linked to layout 2, and 40 with no file. The tables pointing at others are emptied before
    // the ones they point at.
    bench->exec(
        QStringLiteral(
            "DELETE FROM kovar_pcp.arquivos_grf_impressao; DELETE FROM kovar_ven.layout_exp_grf;"
            "DELETE FROM kovar_pcp.arquivos_grf; DELETE FROM kovar_pcp.pacote_grf; DELETE FROM "
            "kovar_ven.layout_exp;"
            "INSERT INTO kovar_pcp.pacote_grf VALUES (10, 'Logos'), (20, 'Selos SIF'), (30, 'Certificações'),"
            " (40, 'Vazio');"
            "INSERT INTO kovar_pcp.arquivos_grf VALUES"
            " (101, 10, 'LOGO.GRF', decode('%1', 'hex')), (102, 10, 'LOGO2.GRF', decode('%2', 'hex')),"
            " (201, 20, 'SIF.GRF', decode('%3', 'hex')), (301, 30, 'CERT.GRF', decode('41', 'hex'));"
            "INSERT INTO kovar_ven.layout_exp (id_layout_exp, descricao) VALUES (1, 'Caixa'), (2, 'Pallet'),"
            " (3, 'Outro');"
            // Layout 1 names package 10 twice and a package that is gone.
            "INSERT INTO kovar_ven.layout_exp_grf VALUES (1, 10), (1, 10), (1, 99), (2, 30), (3, 20);")
            .arg(hex(kLogo), hex(kLogo2), hex(kSif)));
    // Key 1 carries the ticked packages to the send form and key 99 the layouts in use. Both are
    // cleared first, since rows left by an earlier test would change the pre-ticking and the
    // counts.
    LimpaClausulaIn(1);
    LimpaClausulaIn(99);
    // Inserted out of id order, with 77 matching no layout, so that the chooser's sorting and its
    // skipping of unknown ids can both be seen.
    for (int layout : {2, 1, 77}) InsereClausulaIn(99, layout);
    // An exception inside a Qt event handler does not reach the test body; its text is kept here
    // so that TearDown() can report it.
    ui::Application::instance().setOnException(
        [this](const std::exception_ptr& e) { erros_ << rtl::exceptionMessage(e); });
  }

  // Deletes the chooser through its global, which is null when the test opened none or already
  // deleted it; delete accepts that. Both globals must then be null, or the next test would meet a
  // dangling form.
  void TearDown() override {
    delete F_ImpressaoEtiquetaInternaGRF;
    EXPECT_EQ(F_ImpressaoEtiquetaInternaGRF, nullptr);
    EXPECT_EQ(F_ImpressaoEtiquetaInternaGRF_Enviar, nullptr);
    // The handler captures this fixture, so it has to go before the fixture is destroyed.
    ui::Application::instance().setOnException(nullptr);
    EXPECT_TRUE(erros_.isEmpty()) << erros_.join('\n').toStdString();
    // Ends the override by hand: estacao_ is declared after estacaoEnv_ and is destroyed first,
    // which would leave the variable naming a removed directory for a moment.
    estacaoEnv_.reset();
  }
  // Optional because its value is the path of a member declared further down, known only once
  // SetUp() runs.
  std::optional<EnvGuard> estacaoEnv_;

  // The connection the application itself works on, so a count made here also sees rows that are
  // not yet committed.
  static db::Database& banco() { return DataModule_Library->Database1; }

  // As the entry screens do: created with no owner into the global, shown.
  static TF_ImpressaoEtiquetaInternaGRF* abre() {
    // CreateForm stores the form in the global. The caller gets the same pointer and may delete it
    // to open another; otherwise TearDown() does.
    ui::Application::instance().CreateForm(F_ImpressaoEtiquetaInternaGRF);
    F_ImpressaoEtiquetaInternaGRF->show();
    return F_ImpressaoEtiquetaInternaGRF;
  }

  // Only the packages given stay ticked.
  static void marcaSo(TF_ImpressaoEtiquetaInternaGRF* s, const std::vector<int>& pacotes) {
    // Clears the pre-ticking first, so an empty list or an unknown package leaves nothing ticked.
    // Cache rows count from 0 and FieldAt() rows from 1: package 20 is row 1 of the cache and
    // record 2 of the query.
    s->DesmarcarTodosClick(nullptr);
    for (int l = 0; l < s->GrfCache->linhas(); ++l)
      for (int p : pacotes)
        if (s->Q_Grf->FieldAt(l + 1, s->Q_Grf->fieldIndex("ID_PACOTE_GRF")).AsInteger() == p)
          s->GrfCache->setMarca(l, 1);
  }

  // Clicks "&Arquivos"; once the send form runs its modal loop, acao runs
  // on it and the form is closed. False when no send form came up.
  static bool comEnvio(TF_ImpressaoEtiquetaInternaGRF* s, const std::function<void(Enviar*)>& acao) {
    // The click below does not return while the send form is open, so acao has to be started from
    // inside the form's own event loop. A zero-interval timer does this, looking again on each
    // pass until the form is ready.
    bool rodou = false;
    QTimer espera;
    espera.setInterval(0);
    QObject::connect(&espera, &QTimer::timeout, s, [&] {
      Enviar* f = F_ImpressaoEtiquetaInternaGRF_Enviar;
      // The global can be set before the form is on screen and in its loop; acting then would
      // click and close a form that is not running yet.
      if (!f || !f->inModalLoop() || !f->isVisible()) return;
      // Stopped before acao runs, because a send serves events itself and another tick would start
      // acao a second time inside the first.
      espera.stop();
      rodou = true;
      acao(f);
      // Ends the modal loop, which lets the click that opened the form return.
      f->Close();
    });
    espera.start();
    s->btnConfirmar->click();
    // Needed when the chooser refused: no form came up, so the timer is still running.
    espera.stop();
    return rodou;
  }

  // The cached status and tick of every file of the send form.
  static void leItens(TF_ImpressaoEtiquetaInternaGRF* s, QStringList& status, std::vector<int>& marcas) {
    // Appends to both lists without clearing them, so the caller passes empty ones. Index l is the
    // file's row in the cache.
    for (int l = 0; l < s->GrfItemCache->linhas(); ++l) {
      status << s->GrfItemCache->status(l);
      marcas.push_back(s->GrfItemCache->marca(l));
    }
  }
  static QStringList linhas(Enviar* f) {
    const QString t = f->Memo1->toPlainText();
    // Splitting an empty text would give one empty line instead of none, and a cleared log could
    // not be told from a blank entry.
    return t.isEmpty() ? QStringList() : t.split('\n');
  }
  static QStringList textos(const std::vector<ui::seam::Shown>& shown, const QString& kind) {
    QStringList r;
    // The scope records shown forms as well as messages, so texts are picked by kind.
    for (const auto& s : shown)
      if (s.kind == kind) r << s.text;
    return r;
  }
  static QStringList titulosVisiveis(QTableView* g) {
    QStringList r;
    QHeaderView* h = g->horizontalHeader();
    // Walks the header by visual position and maps each to its model column, so the titles come
    // out as the operator sees them, left to right; count() includes hidden columns, hence the
    // test below.
    for (int v = 0; v < h->count(); ++v) {
      const int l = h->logicalIndex(v);
      if (!g->isColumnHidden(l)) r << g->model()->headerData(l, Qt::Horizontal).toString();
    }
    return r;
  }

  static labeltest::LabelBench* bench;
  QTemporaryDir estacao_;
  std::unique_ptr<printersink::PrinterSink> sink_;
  QStringList erros_;
};

labeltest::LabelBench* Grf::bench = nullptr;

TEST_F(Grf, ChooserTextsButtonsAndPages) {
  TF_ImpressaoEtiquetaInternaGRF* s = abre();
  EXPECT_EQ(s->windowTitle(), QStringLiteral("Selecionar Pacotes GRF"));
  // text() keeps the & that marks the keyboard shortcut, so the expected strings carry it too.
  EXPECT_EQ(s->btnConfirmar->text(), QStringLiteral("&Arquivos"));
  EXPECT_EQ(s->btnConfirmar->toolTip(), QStringLiteral("Envia .GRF para a Impressora"));
  EXPECT_EQ(s->btnPorta->text(), QStringLiteral("&Porta"));
  EXPECT_EQ(s->btnPorta->toolTip(), QStringLiteral("Porta Impressora"));
  EXPECT_TRUE(s->btnConfirmar->isEnabled());
  // Side by side from the left.
  EXPECT_LT(s->btnConfirmar->x(), s->btnPorta->x());
  EXPECT_LT(s->btnPorta->x(), s->B_Sair->x());
  EXPECT_EQ(s->PageControl1->tabText(0), QStringLiteral("Pacotes"));
  EXPECT_EQ(s->PageControl1->tabText(1), QStringLiteral("Layouts Utilizados"));
  EXPECT_EQ(s->PageControl1->currentIndex(), 0);
  EXPECT_EQ(titulosVisiveis(s->DBGrid1), (QStringList{"", "Código Pacote", "Descrição Pacote"}));
  EXPECT_EQ(titulosVisiveis(s->DBGrid2), (QStringList{"Código", "Descrição"}));
  EXPECT_EQ(s->btnSelecionarTodos->text(), QStringLiteral("Selecionar Todos"));
  EXPECT_EQ(s->btnDesmarcarTodos->text(), QStringLiteral("Desmarcar Todos"));
  EXPECT_EQ(s->btnInverterSelecao->text(), QStringLiteral("Inverter Seleção"));
}

TEST_F(Grf, PackagesOfTheLayoutsInUseArePreTicked) {
  TF_ImpressaoEtiquetaInternaGRF* s = abre();
  ASSERT_EQ(s->GrfCache->linhas(), 4);
  // 10 (linked twice by layout 1), 30 (layout 2); 20 belongs to a layout not
  // in use; package 99 of layout 1 is gone.
  const int esperado[] = {1, 0, 1, 0};
  for (int l = 0; l < 4; ++l) {
    // Packages come ordered by id, 10 to 40, so row 2 must be package 30.
    EXPECT_EQ(s->Q_Grf->FieldAt(l + 1, s->Q_Grf->fieldIndex("ID_PACOTE_GRF")).AsInteger(), (l + 1) * 10);
    EXPECT_EQ(s->GrfCache->marca(l), esperado[l]) << l;
    const QModelIndex i = s->GrfCache->index(l, s->GrfCache->fieldIndex("SELECIONADO"));
    // The tick is 0 or 1 but the grid's check state is Unchecked or Checked, which is 2, so the
    // two are compared separately.
    EXPECT_EQ(s->GrfCache->data(i, Qt::CheckStateRole).toInt(),
              int(esperado[l] ? Qt::Checked : Qt::Unchecked));
  }
  // The layouts of key 99 ordered by id; 77 has no layout row.
  ASSERT_EQ(s->LayoutCache->linhas(), 2);
  EXPECT_EQ(s->LayoutCache->data(s->LayoutCache->index(0, 1)).toString(), QStringLiteral("Caixa"));
  EXPECT_EQ(s->LayoutCache->data(s->LayoutCache->index(1, 1)).toString(), QStringLiteral("Pallet"));
}

TEST_F(Grf, NoPackagesLeavesArquivosDisabled) {
  // Has to run before abre(), as the form is neither reopened nor refreshed afterwards.
  bench->exec(
      QStringLiteral("DELETE FROM kovar_ven.layout_exp_grf; DELETE FROM kovar_pcp.arquivos_grf;"
                     "DELETE FROM kovar_pcp.pacote_grf;"));
  TF_ImpressaoEtiquetaInternaGRF* s = abre();
  EXPECT_EQ(s->GrfCache->linhas(), 0);
  EXPECT_FALSE(s->btnConfirmar->isEnabled());
}

TEST_F(Grf, SelectAllNoneInvertAndTheOperatorsTick) {
  TF_ImpressaoEtiquetaInternaGRF* s = abre();
  auto marcas = [s] {
    std::vector<int> v;
    for (int l = 0; l < s->GrfCache->linhas(); ++l) v.push_back(s->GrfCache->marca(l));
    return v;
  };
  s->GrfCache->setMarca(1, 5);  // any tick that is not 0 counts as ticked
  EXPECT_EQ(marcas(), (std::vector<int>{1, 5, 1, 0}));
  // Inverting turns 0 into 1 and any other value into 0, so 1, 5, 1, 0 becomes 0, 0, 0, 1;
  // computing 1 - tick would have left -4 in the second row.
  s->btnInverterSelecao->click();
  EXPECT_EQ(marcas(), (std::vector<int>{0, 0, 0, 1}));
  s->btnSelecionarTodos->click();
  EXPECT_EQ(marcas(), (std::vector<int>{1, 1, 1, 1}));
  s->btnDesmarcarTodos->click();
  EXPECT_EQ(marcas(), (std::vector<int>{0, 0, 0, 0}));
  // The grid's check box, kept in memory only.
  const QModelIndex i = s->GrfCache->index(2, s->GrfCache->fieldIndex("SELECIONADO"));
  EXPECT_TRUE(s->GrfCache->flags(i) & Qt::ItemIsUserCheckable);
  EXPECT_TRUE(s->GrfCache->setData(i, Qt::Checked, Qt::CheckStateRole));
  EXPECT_EQ(marcas(), (std::vector<int>{0, 0, 1, 0}));
  // Record 3 is the row just ticked, yet the query's own field still reads 0. Ticks must be read
  // through GrfCache, not through Q_Grf.
  EXPECT_EQ(s->Q_Grf->FieldAt(3, s->Q_Grf->fieldIndex("SELECIONADO")).AsInteger(), 0);
}

TEST_F(Grf, SairClearsTheLayoutsInUse) {
  TF_ImpressaoEtiquetaInternaGRF* s = abre();
  // Three rows, not two: 77 is stored under the key although no layout has that id.
  EXPECT_EQ(contaSql(banco(), "SELECT count(*) FROM kovar.clausula_in WHERE chave = 99"), 3);
  s->B_Sair->click();
  EXPECT_EQ(contaSql(banco(), "SELECT count(*) FROM kovar.clausula_in WHERE chave = 99"), 0);
  EXPECT_FALSE(s->isVisible());
}

TEST_F(Grf, PortaOpensThePortDialogAndReleasesIt) {
  ui::seam::Scope scope;
  // Registered before the click, so that the modal dialog is answered with Cancel without an
  // operator.
  ui::seam::answerForm(QStringLiteral("TF_PortaImpressao"), ui::mrCancel);
  TF_ImpressaoEtiquetaInternaGRF* s = abre();
  s->btnPorta->click();
  const auto shown = scope.shown();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].kind, QStringLiteral("TF_PortaImpressao"));
  EXPECT_EQ(F_PortaImpressao, nullptr);
}

TEST_F(Grf, NoPortFileRefusesWithThePortMessage) {
  ui::seam::Scope scope;
  // A row left under key 1, as from an earlier send, so that the final count of 0 shows it is
  // removed even though the send is refused.
  InsereClausulaIn(1, 10);
  TF_ImpressaoEtiquetaInternaGRF* s = abre();
  // Packages 10 and 30 are pre-ticked here, so the missing port is the only ground for refusing.
  EXPECT_FALSE(comEnvio(s, [](Enviar*) {}));
  const auto shown = scope.shown();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].kind, QStringLiteral("MessageDlg"));
  EXPECT_EQ(shown[0].caption, QStringLiteral("Erro"));
  EXPECT_EQ(shown[0].text, QStringLiteral("A porta de impressão não foi selecionada!"));
  EXPECT_EQ(contaSql(banco(), "SELECT count(*) FROM kovar.clausula_in WHERE chave = 1"), 0);
}

TEST_F(Grf, PackagesWithoutFilesAreRefused) {
  GravaPortaImpressao(QStringLiteral("ZEBRA1"));
  // A package that exists but has no file, and no package at all: both end in the same refusal.
  const std::vector<std::vector<int>> casos = {{40}, {}};
  for (const auto& pacotes : casos) {
    ui::seam::Scope scope;
    TF_ImpressaoEtiquetaInternaGRF* s = abre();
    marcaSo(s, pacotes);
    EXPECT_FALSE(comEnvio(s, [](Enviar*) {}));
    const auto shown = scope.shown();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].caption, QStringLiteral("Aviso"));
    EXPECT_EQ(shown[0].text, kSemPacote);
    // The ticked packages are written under key 1 before their files are looked for, and stay
    // there after the refusal: one row for {40}. The second case expects 0, so it also shows that
    // the earlier row was cleared.
    EXPECT_EQ(contaSql(banco(), "SELECT count(*) FROM kovar.clausula_in WHERE chave = 1"),
              int(pacotes.size()));
    // Frees this case's form so that the next round opens a new one instead of overwriting the
    // global.
    delete s;
  }
}

TEST_F(Grf, SendFormListsTheFilesOfTheTickedPackages) {
  GravaPortaImpressao(QStringLiteral("ZEBRA1"));
  ui::seam::Scope scope;
  TF_ImpressaoEtiquetaInternaGRF* s = abre();
  // Given in reverse, while the files are expected with package 10 first: the list follows the
  // query's order, not the order of ticking.
  marcaSo(s, {20, 10});
  QStringList titulos, nomes, pacotes, status;
  QString titulo, porta, botao, dica;
  // Values are copied out while the form is open, because comEnvio() closes it before returning.
  ASSERT_TRUE(comEnvio(s, [&](Enviar* f) {
    titulo = f->windowTitle();
    botao = f->btnConfirmar->text();
    dica = f->btnConfirmar->toolTip();
    porta = f->sPorta;
    titulos = titulosVisiveis(f->DBGrid1);
    for (int l = 0; l < s->GrfItemCache->linhas(); ++l) {
      nomes << s->Q_GrfItem->FieldAt(l + 1, s->Q_GrfItem->fieldIndex("NOME_ARQUIVO")).AsString();
      pacotes << s->Q_GrfItem->FieldAt(l + 1, s->Q_GrfItem->fieldIndex("DESCRICAO_PACOTE")).AsString();
      status << s->GrfItemCache->status(l);
      EXPECT_EQ(s->GrfItemCache->marca(l), 1);
    }
  }));
  EXPECT_EQ(titulo, QStringLiteral("Selecionar Arquivos"));
  EXPECT_EQ(botao, QStringLiteral("&Enviar"));
  EXPECT_EQ(dica, QStringLiteral("Envia .GRF para a Impressora"));
  EXPECT_EQ(porta, QStringLiteral("ZEBRA1"));
  EXPECT_EQ(titulos, (QStringList{"", "Arquivo GRF", "ID", "Pacote", "Status"}));
  EXPECT_EQ(nomes, (QStringList{"LOGO.GRF", "LOGO2.GRF", "SIF.GRF"}));
  EXPECT_EQ(pacotes, (QStringList{"Logos", "Logos", "Selos SIF"}));
  // A file not yet sent has 254 blanks as its status, not an empty string; code testing for "no
  // status" has to allow for that.
  EXPECT_EQ(status, QStringList(3, QString(254, ' ')));
  EXPECT_EQ(contaSql(banco(), "SELECT count(*) FROM kovar.clausula_in WHERE chave = 1"), 2);
  // Nothing is sent until "&Enviar".
  EXPECT_EQ(sink_->jobCount(), 0);
}

// Every failing port: each file fails on its own, is logged and counted, and
// the loop goes on to the end.
TEST_F(Grf, EachFileFailsOnItsOwnAndTheLoopGoesOn) {
  struct Caso {
    QString porta;
    QString linha;  // the log line before ". Arquivo <file>" / after "FALHA: "
    bool dialogo;   // one error dialog per file
  };
  // Lies in this test's own directory, so if the file existed afterwards, only the send could have
  // created it.
  const QString semCaminho = estacao_.filePath(QStringLiteral("digitado.prn"));
  const Caso casos[] = {
      {QStringLiteral("GENERIC"), QStringLiteral("FALHA: Porta inválida! (GENERIC)"), true},
      {QStringLiteral("LPT9"), QStringLiteral("FALHA: Acesso Negado"), false},
      {QStringLiteral("SUMIDA"), QStringLiteral("FALHA: Acesso Negado"), false},
      {semCaminho, QStringLiteral("FALHA: Acesso Negado"), false},  // a typed path is never opened
      {QStringLiteral("CHEIA"), QStringLiteral("FALHA: Problemas ao enviar dados para a impressora !"),
       false},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.porta.toStdString());
    GravaPortaImpressao(c.porta);
    ui::seam::Scope scope;
    TF_ImpressaoEtiquetaInternaGRF* s = abre();
    marcaSo(s, {10, 20});
    QStringList log, status;
    std::vector<int> marcas;
    ASSERT_TRUE(comEnvio(s, [&](Enviar* f) {
      f->btnConfirmar->click();
      log = linhas(f);
      leItens(s, status, marcas);
    }));
    ASSERT_EQ(log.size(), 3);
    const QStringList nomes{"LOGO.GRF", "LOGO2.GRF", "SIF.GRF"};
    for (int i = 0; i < 3; ++i) {
      // Only the start and the end are fixed; text in between, such as a system error, may vary
      // with the port.
      EXPECT_TRUE(log[i].startsWith(c.linha)) << log[i].toStdString();
      EXPECT_TRUE(log[i].endsWith(QStringLiteral(". Arquivo ") + nomes[i])) << log[i].toStdString();
    }
    EXPECT_EQ(status, QStringList(3, QStringLiteral("Falhou")));
    // A failed file keeps its tick, so pressing the button again retries it without a new
    // selection.
    EXPECT_EQ(marcas, (std::vector<int>{1, 1, 1}));
    const QStringList erros = textos(scope.shown(), QStringLiteral("MessageDlg"));
    QStringList esperado;
    // An invalid port raises a dialog for each of the three files before the closing warning, four
    // in all; the other ports show the closing warning alone and leave the cause to the log.
    if (c.dialogo) esperado = QStringList(3, QStringLiteral("Porta inválida! (GENERIC)"));
    esperado << kComFalhas;
    EXPECT_EQ(erros, esperado);
    EXPECT_EQ(scope.shown().back().caption, QStringLiteral("Aviso"));
    // Only successful sends are recorded in the table; failures appear just in the form's log.
    EXPECT_EQ(contaSql(banco(), "SELECT count(*) FROM kovar_pcp.arquivos_grf_impressao"), 0);
    EXPECT_FALSE(QFile::exists(semCaminho));
    delete s;
  }
  EXPECT_EQ(sink_->jobCount(), 0);
}

TEST_F(Grf, FullSendReachesThePrinterByteForByteAndLogsEachFile) {
  GravaPortaImpressao(QStringLiteral("ZEBRA1"));
  // The entry screen's open transaction: each file's own commit covers it
  // and the connection stays in its mode.
  banco().startTransaction();
  // The log's date is the server's clock at the send, not the start of the
  // transaction around it.
  const rtl::DateTime inicio = DataHoraServidor();
  {
    // Runs inside the open transaction. PostgreSQL's now() stands still from the start of a
    // transaction, so a log date taken from it would not come after inicio; the pause makes that
    // difference measurable.
    db::Query espera(banco());
    espera.setSQL(QStringLiteral("SELECT pg_sleep(1.2)"));
    espera.ExecSQL();
  }
  ui::seam::Scope scope;
  TF_ImpressaoEtiquetaInternaGRF* s = abre();
  marcaSo(s, {10, 20});
  QStringList log, status, segundo;
  std::vector<int> marcas;
  bool emTransacao = false;
  int vistosDeFora = -1;
  ASSERT_TRUE(comEnvio(s, [&](Enviar* f) {
    f->btnConfirmar->click();
    log = linhas(f);
    leItens(s, status, marcas);
    emTransacao = banco().inTransaction();
    {
      // A second connection sees only committed rows, so finding 3 while the first still has its
      // transaction open proves that the commits took place. The handle is only lent to fora,
      // which is declared later and so is destroyed before it.
      auto outra = bench->database().connectAdmin();
      db::Database fora(QStringLiteral("Fora"));
      fora.setHandle(outra.get());
      vistosDeFora = contaSql(fora, "SELECT count(*) FROM kovar_pcp.arquivos_grf_impressao");
    }
    // A second send finds nothing ticked; the log is cleared first.
    f->btnConfirmar->click();
    segundo = linhas(f);
  }));
  // Undoes whatever was still open. The log rows read further down survive this because they were
  // already committed.
  banco().rollback();
  EXPECT_EQ(log, (QStringList{"SUCESSO: Arquivo LOGO.GRF OK!", "SUCESSO: Arquivo LOGO2.GRF OK!",
                              "SUCESSO: Arquivo SIF.GRF OK!"}));
  EXPECT_EQ(status, QStringList(3, QStringLiteral("Enviado com sucesso!")));
  EXPECT_EQ(marcas, (std::vector<int>{0, 0, 0}));
  EXPECT_TRUE(segundo.isEmpty());
  EXPECT_TRUE(emTransacao);
  EXPECT_EQ(vistosDeFora, 3);

  // The sink receives on its own side of the connection, so the jobs may arrive slightly after the
  // form reports success.
  ASSERT_TRUE(sink_->waitForJobs(3));
  const auto jobs = sink_->jobs();
  ASSERT_EQ(jobs.size(), 3u);
  EXPECT_EQ(jobs[0], kLogo);
  EXPECT_EQ(jobs[1], kLogo2);
  EXPECT_EQ(jobs[2], kSif);

  const QStringList mensagens = textos(scope.shown(), QStringLiteral("MessageDlg"));
  EXPECT_EQ(mensagens, (QStringList{kConcluido, kSemArquivo}));
  // Messages start at index 1 because the first thing shown is of another kind.
  EXPECT_EQ(scope.shown()[1].caption, QStringLiteral("Informação"));
  EXPECT_EQ(scope.shown()[2].caption, QStringLiteral("Aviso"));

  db::Query q(banco());
  q.setSQL(QStringLiteral(
      "SELECT id_arquivos_grf_impressao, id_arquivos_grf, descricao_pacote, nome_arquivo, usuario_impressao,"
      " estacao_trabalho, porta_impressao, data_impressao"
      " FROM kovar_pcp.arquivos_grf_impressao ORDER BY id_arquivos_grf_impressao"));
  q.Open();
  ASSERT_EQ(q.RecordCount(), 3);
  const int ids[] = {101, 102, 201};
  const char* pacotes[] = {"Logos", "Logos", "Selos SIF"};
  const char* nomes[] = {"LOGO.GRF", "LOGO2.GRF", "SIF.GRF"};
  double anterior = 0;
  for (int i = 0; i < 3; ++i, q.Next()) {
    // Starting from 0 and strictly rising, the ids show that rows were written in the order the
    // files were sent.
    EXPECT_GT(q.FieldByName("ID_ARQUIVOS_GRF_IMPRESSAO").AsFloat(), anterior);
    anterior = q.FieldByName("ID_ARQUIVOS_GRF_IMPRESSAO").AsFloat();
    EXPECT_EQ(q.FieldByName("ID_ARQUIVOS_GRF").AsInteger(), ids[i]);
    EXPECT_EQ(q.FieldByName("DESCRICAO_PACOTE").AsString(), QString::fromUtf8(pacotes[i]));
    EXPECT_EQ(q.FieldByName("NOME_ARQUIVO").AsString(), QString::fromUtf8(nomes[i]));
    EXPECT_EQ(q.FieldByName("USUARIO_IMPRESSAO").AsString(), rtl::Trim(UsuarioAtual()));
    EXPECT_EQ(q.FieldByName("ESTACAO_TRABALHO").AsString(), labeltest::LabelBench::station());
    EXPECT_EQ(q.FieldByName("PORTA_IMPRESSAO").AsString(), QStringLiteral("ZEBRA1"));
    // The difference is in days, so 86400 turns it into seconds. At least 1 is expected after the
    // 1.2 second pause, less a millisecond for rounding; the upper limit would catch a clock that
    // is hours off.
    const double segundos = (q.FieldByName("DATA_IMPRESSAO").AsDateTime().days - inicio.days) * 86400;
    EXPECT_GE(segundos, 1.0 - 1e-3);
    EXPECT_LT(segundos, 600);
  }
}

// What is sent is what is ticked: an unticked file stays behind, a sent one
// ticked again goes once more, and a file deleted meanwhile fails.
TEST_F(Grf, OnlyTickedFilesGoAndAVanishedFileFails) {
  GravaPortaImpressao(QStringLiteral("ZEBRA1"));
  ui::seam::Scope scope;
  TF_ImpressaoEtiquetaInternaGRF* s = abre();
  marcaSo(s, {10, 20});
  QStringList primeiro, segundo, status;
  ASSERT_TRUE(comEnvio(s, [&](Enviar* f) {
    // Row 1 is LOGO2.GRF, so the first send takes rows 0 and 2 and clears their ticks on success.
    s->GrfItemCache->setMarca(1, 0);
    f->btnConfirmar->click();
    primeiro = linhas(f);
    s->GrfItemCache->setMarca(0, 1);
    s->GrfItemCache->setMarca(1, 1);
    // The row stays in the list already loaded and only the database loses it, so the failure can
    // come only from reading the contents again at the send.
    bench->exec(QStringLiteral("DELETE FROM kovar_pcp.arquivos_grf WHERE id_arquivos_grf = 102"));
    f->btnConfirmar->click();
    segundo = linhas(f);
    std::vector<int> marcas;
    leItens(s, status, marcas);
  }));
  EXPECT_EQ(primeiro, (QStringList{"SUCESSO: Arquivo LOGO.GRF OK!", "SUCESSO: Arquivo SIF.GRF OK!"}));
  EXPECT_EQ(segundo, (QStringList{"SUCESSO: Arquivo LOGO.GRF OK!",
                                  "FALHA: Arquivo GRF LOGO2.GRF não encontrado!. Arquivo LOGO2.GRF"}));
  // SIF.GRF was not part of the second send and keeps the status of the first.
  EXPECT_EQ(status, (QStringList{"Enviado com sucesso!", "Falhou", "Enviado com sucesso!"}));
  ASSERT_TRUE(sink_->waitForJobs(3));
  const auto jobs = sink_->jobs();
  ASSERT_EQ(jobs.size(), 3u);
  EXPECT_EQ(jobs[0], kLogo);
  EXPECT_EQ(jobs[1], kSif);
  EXPECT_EQ(jobs[2], kLogo);
  // Two rows from the first send and one from the second: a repeated file gets a new row, the
  // vanished one gets none.
  EXPECT_EQ(contaSql(banco(), "SELECT count(*) FROM kovar_pcp.arquivos_grf_impressao"), 3);
  EXPECT_EQ(textos(scope.shown(), QStringLiteral("MessageDlg")), (QStringList{kConcluido, kComFalhas}));
}

// While the files go out the screen serves its events, and neither a second
// "&Enviar", Esc nor closing the window acts under the loop.
TEST_F(Grf, EventsAreServedDuringTheSendAndNothingReentersIt) {
  GravaPortaImpressao(QStringLiteral("ZEBRA1"));
  ui::seam::Scope scope;
  TF_ImpressaoEtiquetaInternaGRF* s = abre();
  marcaSo(s, {10, 20});
  // Each starts at the opposite of what is expected, so the test fails if the timer's function
  // never runs.
  bool durante = false, botaoAtivo = true, visivel = false, editavel = true;
  QStringList log;
  ASSERT_TRUE(comEnvio(s, [&](Enviar* f) {
    // Queued before the click, it can run only if the send itself serves events, as the click does
    // not return until the last file is done.
    QTimer::singleShot(0, f, [&, f] {
      durante = f->Enviando();
      botaoAtivo = f->btnConfirmar->isEnabled();
      editavel = bool(s->GrfItemCache->flags(s->GrfItemCache->index(0, 0)) & Qt::ItemIsUserCheckable);
      // Qt ignores click() on a disabled button, so no second send is started.
      f->btnConfirmar->click();
      QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
      // Sent straight to the log box, so it does not depend on focus, and handled before the call
      // returns, so visivel below already reflects it.
      QApplication::sendEvent(f->Memo1, &esc);
      f->close();
      visivel = f->isVisible();
    });
    f->btnConfirmar->click();
    log = linhas(f);
    // The lock lasts only for the send: the window has stayed open and the button works again.
    EXPECT_TRUE(f->isVisible());
    EXPECT_TRUE(f->btnConfirmar->isEnabled());
    EXPECT_FALSE(f->Enviando());
  }));
  EXPECT_TRUE(durante);
  EXPECT_FALSE(botaoAtivo);
  EXPECT_FALSE(editavel);
  EXPECT_TRUE(visivel);
  // Three lines for three files; a nested send would have added more or cleared the log midway.
  EXPECT_EQ(log.size(), 3);
  ASSERT_TRUE(sink_->waitForJobs(3));
  EXPECT_EQ(sink_->jobCount(), 3);
  EXPECT_EQ(textos(scope.shown(), QStringLiteral("MessageDlg")), QStringList{kConcluido});
}

// A printer that takes the connection and never reads: the file fails at the
// printing layer's stall limit while the screen keeps serving events.
TEST_F(Grf, AStalledPrinterNeverFreezesTheScreen) {
  ImpressoraParada parada;
  // Replaces the whole station map, so PARADA is the only port in this test.
  bench->setStationMap("PARADA=" + parada.url() + "\n");
  // More than the loopback buffers hold.
  bench->exec(
      QStringLiteral("UPDATE kovar_pcp.arquivos_grf SET arquivo = convert_to(repeat('A', 24 * 1024 * 1024),"
                     " 'UTF8') WHERE id_arquivos_grf = 301"));
  GravaPortaImpressao(QStringLiteral("PARADA"));
  ui::seam::Scope scope;
  TF_ImpressaoEtiquetaInternaGRF* s = abre();
  marcaSo(s, {30});
  int servidos = 0;
  QStringList log;
  ASSERT_TRUE(comEnvio(s, [&](Enviar* f) {
    QTimer relogio;
    relogio.setInterval(50);
    // Counts only ticks that arrive while a send is under way, so time before or after it adds
    // nothing.
    QObject::connect(&relogio, &QTimer::timeout, f, [&, f] {
      if (f->Enviando()) ++servidos;
    });
    relogio.start();
    f->btnConfirmar->click();
    relogio.stop();
    log = linhas(f);
  }));
  ASSERT_EQ(log.size(), 1);
  EXPECT_TRUE(log[0].startsWith(QStringLiteral("FALHA: Problemas ao enviar dados para a impressora !")))
      << log[0].toStdString();
  EXPECT_TRUE(log[0].endsWith(QStringLiteral(". Arquivo CERT.GRF")));
  // More than 5 ticks at 50 ms means events were served for roughly a quarter of a second or
  // longer, whereas a blocking write would leave the count near 0.
  EXPECT_GT(servidos, 5);
  EXPECT_EQ(textos(scope.shown(), QStringLiteral("MessageDlg")), QStringList{kComFalhas});
}

}  // namespace
