// The carcass-piece label reprint: the operator's refusals, the layout
// refusals, the piece and side filter, the copies, both layout formats at the
// printer sink, and the port kept next to the printer port's line.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTest>
#include <exception>

#include "peripherals/u_geraetiquetatesteira.h"
#include "peripherals/u_portaimpressao.h"
#include "printersink.h"
#include "rtl/datetime.h"
#include "rtl/exceptions.h"
#include "testsupport/env_guard.h"
#include "testsupport/labeldb.h"
#include "ui/application.h"
#include "ui/dateedit.h"
#include "ui/numedit.h"
#include "ui/seam.h"
#include "weighing/u_pesagemgancheirasegundaviagarrao.h"

namespace {

// Four pieces of each side of carcass C42, with the filter columns.
const char* kSqlPecas =
    "SELECT v.origem, v.banda, v.descricao FROM (VALUES (1, 'A', 'TRASEIRO A'), (1, 'B', 'TRASEIRO B'), "
    "(2, 'A', 'PONTA A'), (2, 'B', 'PONTA B'), (3, 'A', 'DIANTEIRO A'), (3, 'B', 'DIANTEIRO B')) "
    "v(origem, banda, descricao) WHERE CAST(:CRACHA AS varchar) = 'C42' AND :ID_CARCACA_PESAGEM = 500";

// One LabelBench database serves the whole suite, while the printer sink, station map, port file
// and error list start afresh for each test. A test may rewrite layout 80 through layout(), fills
// the form with preenche(), presses the button with confirma(), and then reads the sink, the shown
// messages or erros.
class SegundaViaGarrao : public ::testing::Test {
 protected:
  // Only the records and fields of layout 80 are seeded here. Its own row is written by layout(),
  // which SetUp calls before each test.
  static void SetUpTestSuite() {
    bench = new labeltest::LabelBench;
    // The sequence typed in the form picks the company and so the layout case: 42 leads to company
    // 1 with layout 80, 43 to company 2 with layout 0, and 44 to company 3 with layout 81.
    bench->exec(
        "INSERT INTO kovar_pec.registro_abate (id_registro_abate, sequencia_abate, data_abate, cracha, "
        "codigo_empresa, id_carcaca_pesagem) VALUES (1, 42, '2026-12-10', 'C42', 1, 500), "
        "(2, 43, '2026-12-10', 'C43', 2, 501), (3, 44, '2026-12-10', 'C44', 3, 502);"
        // company 2 has no layout; company 3 an inactive one
        "INSERT INTO kovar_pec.parametros (codigo_empresa, layout_etiqueta_classificacao, "
        "quantidade_etiquetas) VALUES (1, 80, NULL), (2, 0, 1), (3, 81, 1);"
        "INSERT INTO kovar_ven.layout_exp (id_layout_exp, descricao, ativo, novo_layout, sql) VALUES "
        "(81, 'inativo', 0, 0, 'SELECT 1 X');"
        // record 1: a constant and the description; record 2: the side
        "INSERT INTO kovar_ven.layout_exp_registro (id_layout_exp_registro, id_layout_exp, ordem, fixo) "
        "VALUES (8001, 80, 1, NULL), (8002, 80, 2, NULL);"
        "INSERT INTO kovar_ven.layout_exp_campo (id_layout_exp_campo, id_layout_exp_registro, ordem, tipo, "
        "tamanho, conteudo) VALUES (800101, 8001, 1, 'C', 5, 'PECA'), (800102, 8001, 2, 'V', 12, "
        "'DESCRICAO'),"
        " (800201, 8002, 1, 'V', 3, 'BANDA');");
  }
  static void TearDownTestSuite() {
    delete bench;
    bench = nullptr;
  }
  // The sink has to exist before the station map, since its url is what LPT1 is mapped to.
  // PORT.INI is removed so that a port kept by an earlier test is not read back, and the use
  // counts are reset so that usesOf() covers this test alone.
  void SetUp() override {
    sink = std::make_unique<printersink::PrinterSink>();
    bench->setStationMap("LPT1=" + sink->url() + "\n");
    estacaoEnv_.emplace("KOVAR_STATION_DIR", bench->folder().toUtf8());
    QFile::remove(bench->folder() + "/PORT.INI");
    layout(0, QString::fromLatin1(kSqlPecas), std::nullopt);
    bench->resetUses();
    // The handler captures this fixture, so TearDown has to clear it before the object goes away.
    ui::Application::instance().setOnException(
        [this](const std::exception_ptr& e) { erros << rtl::exceptionMessage(e); });
  }
  // The label threads are waited for first, while the form, the environment setting and the sink
  // still exist. Tests that delete the form themselves pass through the same delete here, so the
  // global pointer must be null by then.
  void TearDown() override {
    TGeraEtiquetaTesteira::AguardarTodos();
    delete F_PesagemGancheiraSegundaViaGarrao;
    ui::Application::instance().setOnException(nullptr);
    estacaoEnv_.reset();
  }
  // Optional, so that the guard starts in SetUp, once the bench folder is known, and ends in
  // TearDown.
  std::optional<EnvGuard> estacaoEnv_;

  // Layout 80's format, data query and ZPL; copies of company 1.
  static void layout(int novo, const QString& sql, std::optional<int> copias, const QString& zpl = {}) {
    // Both texts end up inside SQL string literals, so each quote is doubled: 'A' becomes ''A''.
    QString s = sql;
    s.replace("'", "''");
    QString z = zpl;
    z.replace("'", "''");
    // Deleting before inserting lets a test call this again after SetUp has already written row
    // 80. The last three values go in with a single arg call, so a percent sign followed by a
    // digit inside the query or the ZPL is not taken for a placeholder.
    bench->exec(
        QString("DELETE FROM kovar_ven.layout_exp WHERE id_layout_exp = 80;"
                "INSERT INTO kovar_ven.layout_exp (id_layout_exp, descricao, ativo, novo_layout, sql, "
                "layout_etiqueta) VALUES (80, 'classificacao', 1, %1, '%2', '%3');"
                "UPDATE kovar_pec.parametros SET quantidade_etiquetas = %4 WHERE codigo_empresa = 1;")
            .arg(novo)
            .arg(s, z, copias ? QString::number(*copias) : QStringLiteral("NULL")));
  }

  TF_PesagemGancheiraSegundaViaGarrao* abre() {
    ui::Application::instance().CreateForm(F_PesagemGancheiraSegundaViaGarrao);
    F_PesagemGancheiraSegundaViaGarrao->show();
    return F_PesagemGancheiraSegundaViaGarrao;
  }
  // Date 10/12/2026, the sequence, the port LPT1 and only the ticks given.
  TF_PesagemGancheiraSegundaViaGarrao* preenche(double sequencia, const QString& pecas = "123",
                                                const QString& bandas = "AB") {
    TF_PesagemGancheiraSegundaViaGarrao* f = abre();
    f->edtDataAbate->setDate(rtl::EncodeDate(2026, 12, 10));
    f->edtSequencia->setValue(sequencia);
    // Each digit stands for an ORIGEM value in kSqlPecas and each letter for a BANDA value. "3"
    // with "B" leaves just chkDianteiro and chkBandaB ticked; the other boxes are unticked
    // explicitly, whatever state the form opens in.
    f->chkTraserio->setChecked(pecas.contains('1'));
    f->chkPontaAgulha->setChecked(pecas.contains('2'));
    f->chkDianteiro->setChecked(pecas.contains('3'));
    f->chkBandaA->setChecked(bandas.contains('A'));
    f->chkBandaB->setChecked(bandas.contains('B'));
    // Must be the name used in the station map, otherwise the output does not reach the sink.
    f->cmbPortaImpressora->setCurrentText("LPT1");
    return f;
  }
  // Calls the click handler directly but inside ui::guard, so an exception ends up in erros
  // instead of aborting the test.
  void confirma(TF_PesagemGancheiraSegundaViaGarrao* f) {
    ui::guard([f] { f->B_ConfirmarClick(f->B_Confirmar); });
  }
  // Joins the jobs in order, so a comparison does not depend on how the output was split into
  // jobs. The marker text makes a missing print show up as a readable mismatch.
  QByteArray impresso() {
    if (!sink->waitForJobs(1)) return "<nothing>";
    QByteArray tudo;
    for (const QByteArray& j : sink->jobs()) tudo += j;
    return tudo;
  }

  static labeltest::LabelBench* bench;
  std::unique_ptr<printersink::PrinterSink> sink;
  QStringList erros;
};
labeltest::LabelBench* SegundaViaGarrao::bench = nullptr;

TEST_F(SegundaViaGarrao, RefusesWhatTheOperatorLeftOutWithItsInformationText) {
  struct Caso {
    bool data;
    double sequencia;
    const char* pecas;
    const char* bandas;
    const char* texto;
  } casos[] = {
      {false, 42, "123", "AB", "ATENÇÃO! É necessário informar a Data do Abate. Por favor verifique."},
      {true, 0, "123", "AB", "ATENÇÃO! É necessário informar a Sequencia do Abate. Por favor verifique."},
      {true, 42, "", "AB", "É necessário informar uma das peças para realizar a impressão!"},
      {true, 42, "2", "", "É necessário informar uma das bandas para realizar a impressão!"},
  };
  // Each case leaves out one thing and fills in the rest, so the single message expected can come
  // from that check alone. The message scope is new for each case, which keeps the count at one.
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.texto);
    ui::seam::Scope scope;
    TF_PesagemGancheiraSegundaViaGarrao* f = preenche(c.sequencia, c.pecas, c.bandas);
    // preenche() sets a date every time, so the missing date is made by clearing it afterwards.
    if (!c.data) f->edtDataAbate->Clear();
    confirma(f);
    const auto shown = scope.shown();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].caption, "..::Informação::..");
    EXPECT_EQ(shown[0].text, QString::fromUtf8(c.texto));
    EXPECT_TRUE(f->isVisible());  // stays open for another try
    delete F_PesagemGancheiraSegundaViaGarrao;
  }
  EXPECT_EQ(sink->jobCount(), 0);
}

TEST_F(SegundaViaGarrao, RefusesAMissingCarcassAMissingLayoutAndAnInactiveOne) {
  struct Caso {
    double sequencia;
    const char* texto;
  } casos[] = {
      {99, "ATENÇÃO! Não foi encontrado dados para a Data Abate e Sequencia informada. Por favor verifique."},
      {43,
       "É necessário informar o layout e quantidade de etiquetas a ser impressa no programa "
       "\"Parâmetros Compra de Gado\" !"},
      {44, "O Layout (81) encontra-se inativo! Por favor, verifique! "},
  };
  // Sequence 99 has no slaughter record, 43 finds a company whose layout is 0, and 44 finds layout
  // 81, which is inactive.
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.texto);
    ui::seam::Scope scope;
    confirma(preenche(c.sequencia));
    const auto shown = scope.shown();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].text, QString::fromUtf8(c.texto));
    delete F_PesagemGancheiraSegundaViaGarrao;
  }
  EXPECT_EQ(sink->jobCount(), 0);
  // These refusals are messages to the operator, not exceptions, so the error handler must have
  // received nothing.
  EXPECT_TRUE(erros.isEmpty()) << erros.join('\n').toStdString();
}

TEST_F(SegundaViaGarrao, FixedLayoutPrintsOnlyThePiecesAndSidesTicked) {
  ui::seam::Scope scope;
  confirma(preenche(42, "3", "B"));
  // Of the six rows only (3, 'B') passes both filters. PECA in a field of five gives one space
  // before the description, and the padding of the last field in each record does not appear in
  // the output.
  EXPECT_EQ(impresso(), QByteArray("PECA DIANTEIRO B\r\nB\r\n"));
  // The quantity is NULL in this test, and the layout is still used once.
  EXPECT_EQ(bench->usesOf(80), 1);
  EXPECT_TRUE(erros.isEmpty()) << erros.join('\n').toStdString();
}

TEST_F(SegundaViaGarrao, FixedLayoutWithoutTheFilterColumnsPrintsEveryRowEachCopyInTurn) {
  // This query has BANDA but no ORIGEM, and that is enough to switch off both filters: UM on side
  // A prints although only side B is ticked. With two copies the whole set repeats, UM, DOIS, UM,
  // DOIS, rather than each row twice.
  layout(0,
         "SELECT v.descricao, v.banda FROM (VALUES ('UM', 'A'), ('DOIS', 'B')) v(descricao, banda) "
         "WHERE :ID_CARCACA_PESAGEM = 500",
         2);
  ui::seam::Scope scope;
  confirma(preenche(42, "3", "B"));
  EXPECT_EQ(impresso(), QByteArray("PECA UM\r\nA\r\nPECA DOIS\r\nB\r\nPECA UM\r\nA\r\nPECA DOIS\r\nB\r\n"));
}

TEST_F(SegundaViaGarrao, AMarkerOtherThanTheCarcassValuesGoesToTheErrorDialog) {
  // LOTE is not among the values supplied for the carcass, unlike CRACHA and ID_CARCACA_PESAGEM in
  // kSqlPecas.
  layout(0, "SELECT 1 ORIGEM, 'A' BANDA, 'X' DESCRICAO WHERE :LOTE = 1", std::nullopt);
  ui::seam::Scope scope;
  confirma(preenche(42));
  ASSERT_EQ(erros.size(), 1);
  EXPECT_TRUE(erros[0].contains("LOTE")) << erros[0].toStdString();
  EXPECT_EQ(sink->jobCount(), 0);
}

TEST_F(SegundaViaGarrao, NewLayoutGoesToTheLabelThreadAsAPrintOnlyRequest) {
  layout(1, QString::fromLatin1(kSqlPecas), 1, "^XA^FD<<DESCRICAO>>^FS^XZ");
  // With the sequence set to 1000, the next value is 1001 only if printing drew none. The check at
  // the end draws that value itself.
  bench->exec("SELECT setval('kovar_pcp.sq_numero_caixa', 1000)");
  ui::seam::Scope scope;
  confirma(preenche(42, "13", "A"));
  // The labels are printed on threads, so they must finish before the jobs are counted. Pieces 1
  // and 3 on side A give two rows, each arriving as its own job in row order.
  TGeraEtiquetaTesteira::AguardarTodos();
  ASSERT_TRUE(sink->waitForJobs(2));
  const auto jobs = sink->jobs();
  EXPECT_EQ(jobs.size(), 2u);
  EXPECT_EQ(jobs[0], QByteArray("^XA^FDTRASEIRO A^FS^XZ\r\n"));
  EXPECT_EQ(jobs[1], QByteArray("^XA^FDDIANTEIRO A^FS^XZ\r\n"));
  // No box number drawn for a reprint.
  bench->exec(
      "DO $$ BEGIN IF nextval('kovar_pcp.sq_numero_caixa') <> 1001 THEN "
      "RAISE EXCEPTION 'a box number was drawn'; END IF; END $$");
}

TEST_F(SegundaViaGarrao, ThePortIsKeptNextToThePrinterPortLineAndBothReadBack) {
  const QString arquivo = bench->folder() + "/PORT.INI";
  // Written before the form opens, so that the form has an existing line to preserve when it
  // stores its own port.
  GravaPortaImpressao("ZEBRA1");
  {
    TF_PesagemGancheiraSegundaViaGarrao* f = abre();
    EXPECT_EQ(f->cmbPortaImpressora->currentText(), "PRN");  // nothing kept yet
    f->cmbPortaImpressora->setCurrentText("COM2");
    // Closing is what stores the chosen port, so it has to come before the delete.
    f->Close();
    delete F_PesagemGancheiraSegundaViaGarrao;
  }
  EXPECT_EQ(LePortaImpressao(), "ZEBRA1");
  EXPECT_EQ(LePortaSegundaViaGarrao(), "COM2");
  QFile f(arquivo);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  // The printer port must remain the first line, byte for byte, after the form has added its own.
  EXPECT_TRUE(f.readAll().startsWith("[PORTA] ZEBRA1\r\n"));
  // A newly created form must pick up COM2 from the file, as the earlier one is already deleted.
  EXPECT_EQ(abre()->cmbPortaImpressora->currentText(), "COM2");
}

}  // namespace
