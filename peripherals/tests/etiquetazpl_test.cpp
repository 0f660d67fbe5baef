/*
 * Tests the printing of ZPL labels from stored layouts: a layout row holds a query and templates,
 * the rows of the query fill a template, and the bytes that reach a local printer sink are
 * compared with the expected text. Most tests store a layout, print it by id, wait for the jobs
 * and then check the bytes and the layout's use count. The database bench serves the whole suite,
 * so its boxes and products outlive a test, while layouts, station parameters, use counts and the
 * sink start afresh in SetUp. The last tests leave layouts aside and check port routing, the print
 * spooler and the balance of a traced reception.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <thread>

#include "peripherals/u_etiqueta.h"
#include "peripherals/u_etiquetazpl.h"
#include "printersink.h"
#include "privatecups.h"
#include "rtl/datetime.h"
#include "rtl/exceptions.h"
#include "testsupport/labeldb.h"

namespace {

// The same text is expected for an unmapped name and for a mapped one whose device fails. The port
// appears in the case the caller wrote, so "tsprn" stays in lower case.
const QString kPortaNaoMapeada = QStringLiteral("Problemas ao abrir conexão com a porta %1 da impressora !");

// Turns a refusal into text that EXPECT_EQ can compare. When nothing is thrown the marker comes
// back, so a missing refusal shows up as a readable mismatch; an exception of another type is not
// caught here.
QString mensagemDe(const std::function<void()>& f) {
  try {
    f();
  } catch (const rtl::Exception& e) {
    return e.message();
  }
  return QStringLiteral("<no exception>");
}

// A file that cannot be opened reads as empty, the same as an empty file, so compare the result
// with non-empty text.
QByteArray lerArquivo(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

class EtiquetaZPL : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    bench = new labeltest::LabelBench;
    // Boxes 501 to 504 all belong to product 10. Tests that filter by product count on exactly
    // these rows, so another box with sequencial_produto 10 would change their number of jobs.
    bench->exec(QStringLiteral(
        "INSERT INTO kovar_ven.produto (sequencial_produto, codigo_produto, descricao) VALUES (10, 1001, "
        "'PICANHA');"
        "INSERT INTO kovar_pcp.lote_entrada (id_lote_entrada, numero_caixa, sequencial_produto, peso) VALUES "
        " (501, 'ABC', 10, 12.5), (502, 'CX502', 10, 10), (503, 'CX503', 10, 11), (504, 'CX504', 10, 9);"));
  }
  static void TearDownTestSuite() {
    delete bench;
    bench = nullptr;
  }
  void SetUp() override {
    sink = std::make_unique<printersink::PrinterSink>();
    // The map has to name the sink just created, so it is written after it. ZEBRA1 is the one port
    // mapped by default; a test that needs others rewrites the map.
    bench->setStationMap("ZEBRA1=" + sink->url() + "\n");
    bench->resetUses();
    // A station row left behind would change the resolution that the next test gets when it passes
    // none, and a left layout could clash with a reused id.
    bench->exec("DELETE FROM kovar_ven.layout_exp; DELETE FROM kovar_pcp.parametro_balanca;");
  }
  // A layout of the new format; empty texts are stored as NULL.
  static void layout(int id, const QString& sql, const QString& zpl203, const QString& zpl300 = {},
                     const QString& zpl600 = {}, int novo = 1) {
    auto lit = [](const QString& s) {
      if (s.isEmpty()) return QStringLiteral("NULL");
      QString t = s;
      // Layout queries carry literals of their own, so their quotes are doubled: SELECT 'x' A
      // travels inside the INSERT as 'SELECT ''x'' A'.
      t.replace("'", "''");
      return "'" + t + "'";
    };
    bench->exec(
        QStringLiteral("INSERT INTO kovar_ven.layout_exp (id_layout_exp, descricao, ativo, novo_layout, sql, "
                       "layout_etiqueta, layout_etiqueta_300dpi, layout_etiqueta_600dpi) "
                       "VALUES (%1, 'teste', 1, %2, %3, %4, %5, %6)")
            .arg(id)
            .arg(novo)
            .arg(lit(sql), lit(zpl203), lit(zpl300), lit(zpl600)));
  }
  // A request for a recorded box, found by its id. None of the queries printed with it bind
  // numeroCaixa, so the number on the label comes from the table. Tests that select by product
  // pass 0 and set sequencialProduto instead.
  static TEtiqueta caixa(double idLoteEntrada) {
    TEtiqueta e;
    e.idLoteEntrada = idLoteEntrada;
    e.numeroCaixa = QStringLiteral("ISENTO");
    return e;
  }
  // Builds the standard list for the layout's SQL and prints.
  static bool imprimir(const TEtiqueta& e, int idLayout, const QString& porta = QStringLiteral("ZEBRA1"),
                       const QString& resolucao = QStringLiteral("1")) {
    db::Query q(BancoDaBibliotecaParaTeste());
    // The query text is read first because the parameter list is built from the names it mentions.
    // ImprimirEtiquetaZPL gets just the layout id and the finished list.
    q.setSQL(QStringLiteral("SELECT SQL FROM KOVAR_VEN.LAYOUT_EXP WHERE ID_LAYOUT_EXP = :id"));
    q.ParamByName("id").setAsInteger(idLayout);
    q.Open();
    TParametrosEtiquetaList lista;
    // A layout that does not exist gives an empty query here, which leaves the refusal to
    // ImprimirEtiquetaZPL.
    MontarParametrosEtiqueta(lista, e, q.Eof() ? QString() : q.Fields(0).AsString());
    return ImprimirEtiquetaZPL(lista, porta, e.sqlFixaImpressao, resolucao, idLayout);
  }
  static db::Database& BancoDaBibliotecaParaTeste();

  static labeltest::LabelBench* bench;
  std::unique_ptr<printersink::PrinterSink> sink;
};
labeltest::LabelBench* EtiquetaZPL::bench = nullptr;

}  // namespace

#include "frame/u_kovar.h"
// Gives the fixture the library's own connection, so imprimir() reads the layout through the same
// database object the library uses.
db::Database& EtiquetaZPL::BancoDaBibliotecaParaTeste() { return BancoDaBiblioteca(); }

TEST_F(EtiquetaZPL, OneRowIsFilledAndSentWithCrLf) {
  layout(1,
         "SELECT l.numero_caixa PRODUTO FROM kovar_pcp.lote_entrada l WHERE l.id_lote_entrada = "
         ":ID_LOTE_ENTRADA",
         "^XA^FD<<PRODUTO>>^FS^XZ");
  EXPECT_TRUE(imprimir(caixa(501), 1));
  ASSERT_TRUE(sink->waitForJobs(1));
  // Box 501 has the number ABC, so <<PRODUTO>> becomes ABC. The template ends at ^XZ; the CR LF is
  // added on sending.
  EXPECT_EQ(sink->jobs()[0], QByteArray("^XA^FDABC^FS^XZ\r\n"));
  EXPECT_EQ(bench->usesOf(1), 1);
}

TEST_F(EtiquetaZPL, PlaceholdersAreFoundByExactNameThenReplacedInAnyCase) {
  struct Case {
    const char* modelo;
    const char* esperado;
  };
  const Case cases[] = {
      {"<<produto>>", "<<produto>>"},          // not found: the column is PRODUTO
      {"<<PRODUTO>>/<<produto>>", "ABC/ABC"},  // found, then every occurrence in any case
      {"<<PRODUTO>><<PRODUTO>>", "ABCABC"},
      {"<<PESO>> kg <<PRODUTO>>", "12.5 kg ABC"},
      {"<<UNICODE NOME>>", "Aç"},
      {"<<unicode NOME>>", "<<unicode NOME>>"},
      {"<<Nome>>", "<<Nome>>"},
  };
  const QStringList colunas{"PRODUTO", "PESO", "NOME"};
  // The last value is UTF-16LE in hex, low byte first: 4100 is U+0041, A, and E700 is U+00E7, ç.
  // Without the UNICODE prefix it would be plain text.
  const QStringList valores{"ABC", "12.5", "4100E700"};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.modelo);
    // Starts as false so that a true value can come from the call alone.
    bool unicode = false;
    EXPECT_EQ(PreencherLayoutEtiqueta(QString::fromUtf8(c.modelo), colunas, valores, unicode),
              QString::fromUtf8(c.esperado));
    // The flag is expected just for the upper-case prefix. "<<unicode NOME>>" is neither decoded
    // nor replaced, and it leaves the flag false.
    EXPECT_EQ(unicode, QString::fromUtf8(c.modelo).startsWith("<<UNICODE"));
  }
}

// The query writes the alias in lower case too, and still the placeholder is not found: the column
// name reaches the filling step as PRODUTO. The label is printed anyway, with the placeholder left
// in its text.
TEST_F(EtiquetaZPL, LowerCasePlaceholderStaysAgainstTheDatabaseColumn) {
  layout(2,
         "SELECT l.numero_caixa produto FROM kovar_pcp.lote_entrada l WHERE l.id_lote_entrada = "
         ":ID_LOTE_ENTRADA",
         "^FD<<produto>>^FS");
  EXPECT_TRUE(imprimir(caixa(501), 2));
  ASSERT_TRUE(sink->waitForJobs(1));
  EXPECT_EQ(sink->jobs()[0], QByteArray("^FD<<produto>>^FS\r\n"));
}

TEST_F(EtiquetaZPL, ThreeRowsAreThreeJobsAndThreeUseMarks) {
  layout(
      3,
      "SELECT numero_caixa CAIXA FROM kovar_pcp.lote_entrada WHERE sequencial_produto = :SEQUENCIAL_PRODUTO "
      "AND id_lote_entrada > 501 ORDER BY id_lote_entrada",
      "^XA^FD<<CAIXA>>^FS^XZ");
  // Selecting by product instead of by box gives several rows: 502, 503 and 504 pass the id
  // filter. Each is filled, sent and counted separately, and the ORDER BY is what makes the job
  // order testable.
  TEtiqueta e = caixa(0);
  e.sequencialProduto = 10;
  EXPECT_TRUE(imprimir(e, 3));
  ASSERT_TRUE(sink->waitForJobs(3));
  const auto jobs = sink->jobs();
  ASSERT_EQ(jobs.size(), 3u);
  EXPECT_EQ(jobs[0], QByteArray("^XA^FDCX502^FS^XZ\r\n"));
  EXPECT_EQ(jobs[1], QByteArray("^XA^FDCX503^FS^XZ\r\n"));
  EXPECT_EQ(jobs[2], QByteArray("^XA^FDCX504^FS^XZ\r\n"));
  EXPECT_EQ(bench->usesOf(3), 3);
}

TEST_F(EtiquetaZPL, UnicodePlaceholderDecodesUtf16LeHex) {
  // "Açúcar" as the ERP stores it: four hex digits per UTF-16LE character.
  layout(4, "SELECT '4100E700FA006300610072002000346C' NOME FROM dual WHERE :ID_LOTE_ENTRADA > 0",
         "^XA^CI28^FD<<UNICODE NOME>>^FS^XZ");
  EXPECT_TRUE(imprimir(caixa(501), 4));
  ASSERT_TRUE(sink->waitForJobs(1));
  // The last two groups are 2000, a space, and 346C, which is U+6C34 once its bytes are swapped.
  // The decoded text is sent as UTF-8, the encoding that ^CI28 selects on the printer.
  EXPECT_EQ(sink->jobs()[0], QString::fromUtf8("^XA^CI28^FDAçúcar 水^FS^XZ\r\n").toUtf8());
}

TEST_F(EtiquetaZPL, UnknownParameterIsRefusedBeforeAnyRow) {
  layout(5,
         "SELECT numero_caixa CAIXA FROM kovar_pcp.lote_entrada WHERE id_lote_entrada = :ID_LOTE_ENTRADA "
         "AND numero_caixa <> :LOTE",
         "^FD<<CAIXA>>^FS");
  // LOTE is not among the standard parameters, so the list lacks it. The message names layout 5,
  // and MontarParametrosEtiqueta is not given that id, so the refusal comes from the print step,
  // before a job or use mark exists.
  EXPECT_EQ(
      mensagemDe([&] { imprimir(caixa(501), 5); }),
      "Parâmetro (LOTE) informado no SQL do Layout de Etiqueta (5) não previsto na Rotina de Impressão");
  EXPECT_EQ(sink->jobCount(), 0);
  EXPECT_EQ(bench->usesOf(5), 0);
}

TEST_F(EtiquetaZPL, ColumnValuesAreWrittenAsTheLibraryWritesThem) {
  layout(
      17,
      "SELECT 12.5::numeric P, 7 Q, DATE '2026-12-16' D, TIMESTAMP '2026-12-16 08:05:09' DH, NULL::text N, "
      "'a<<b' T FROM dual",
      "<<P>>|<<Q>>|<<D>>|<<DH>>|<<N>>|<<T>>");
  TParametrosEtiquetaList vazia;
  // An empty list is accepted because the query has no parameters.
  EXPECT_TRUE(ImprimirEtiquetaZPL(vazia, "ZEBRA1", {}, "1", 17));
  ASSERT_TRUE(sink->waitForJobs(1));
  // The decimal separator is a comma, so 12.5 prints as 12,5. Dates come day first, a time is
  // added just for the timestamp, and NULL prints as nothing. The "<<" inside the last value is
  // copied as it is and not taken for the start of a placeholder.
  EXPECT_EQ(sink->jobs()[0], QByteArray("12,5|7|16/12/2026|16/12/2026 08:05:09||a<<b\r\n"));
}

TEST_F(EtiquetaZPL, PortFailureStopsThePrintBeforeTheUseMark) {
  layout(
      18,
      "SELECT numero_caixa CAIXA FROM kovar_pcp.lote_entrada WHERE sequencial_produto = :SEQUENCIAL_PRODUTO",
      "^FD<<CAIXA>>^FS");
  TEtiqueta e = caixa(0);
  e.sequencialProduto = 10;
  // LPT9 is not in the station map. Four boxes match product 10, yet the count stays at 0, because
  // a use is marked after its label was sent and the first failure ends the print.
  EXPECT_EQ(mensagemDe([&] { imprimir(e, 18, "LPT9"); }),
            "Problemas ao abrir conexão com a porta LPT9 da impressora !");
  EXPECT_EQ(bench->usesOf(18), 0);
}

// The label thread prints from a thread of its own on the shared connection.
TEST_F(EtiquetaZPL, PrintsFromAWorkerThread) {
  layout(19, "SELECT numero_caixa CAIXA FROM kovar_pcp.lote_entrada WHERE id_lote_entrada = :ID_LOTE_ENTRADA",
         "^FD<<CAIXA>>^FS");
  QString erro;
  // An exception that left the thread function would terminate the whole test program, so its text
  // is carried out in erro. Reading erro is sound after join(), since no lock guards it.
  std::thread worker([&] {
    try {
      imprimir(caixa(502), 19);
    } catch (const std::exception& ex) {
      erro = QString::fromUtf8(ex.what());
    }
  });
  worker.join();
  EXPECT_EQ(erro, "");
  ASSERT_TRUE(sink->waitForJobs(1));
  EXPECT_EQ(sink->jobs()[0], QByteArray("^FDCX502^FS\r\n"));
  EXPECT_EQ(bench->usesOf(19), 1);
}

TEST_F(EtiquetaZPL, RefusalsOfTheLayoutInOrder) {
  layout(6, "", "^XA^XZ");                                          // no query
  layout(7, "SELECT 1 A FROM dual", "", "^XA300^XZ", "^XA600^XZ");  // no 203 dpi template
  layout(8, "SELECT 1 A FROM dual", "^XA203^XZ", "", "^XA600^XZ");
  // Two spaces are stored as text, not as NULL, and still count as an empty template.
  layout(9, "SELECT 1 A FROM dual", "^XA203^XZ", "^XA300^XZ", "  ");
  layout(10, "SELECT 1 A FROM dual", "^XA^XZ", {}, {}, 0);  // fixed format: not this engine's
  struct Case {
    int id;
    const char* resolucao;
    const char* mensagem;
  };
  const Case cases[] = {
      {99, "1", "Layout Etiqueta (99) não localizado. Por favor verifique."},
      {10, "1", "Layout Etiqueta (10) não localizado. Por favor verifique."},
      {6, "1", "O campo Comando SQL do Layout Etiqueta (6) está vazio. Por favor verifique."},
      {7, "1", "O campo Código ZPL 203 dpi do Layout Etiqueta (7) está vazio. Por favor verifique."},
      {8, "2", "O campo Código ZPL 300 dpi do Layout Etiqueta (8) está vazio. Por favor verifique."},
      {9, "3", "O campo Código ZPL 600 dpi do Layout Etiqueta (9) está vazio. Por favor verifique."},
      {9, "4", "Resolução de impressora (4) sem Código ZPL no Layout Etiqueta (9). Por favor verifique."},
  };
  // A fixed-format layout (10) is reported just like a missing one (99). A missing template has no
  // fallback: layout 7 is refused at resolution 1 although its other two are filled. Layout 9
  // appears twice, once for a blank template and once for a resolution that has no template field.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    TParametrosEtiquetaList vazia;
    EXPECT_EQ(mensagemDe([&] { ImprimirEtiquetaZPL(vazia, "ZEBRA1", {}, c.resolucao, c.id); }),
              QString::fromUtf8(c.mensagem));
  }
  EXPECT_EQ(sink->jobCount(), 0);
}

TEST_F(EtiquetaZPL, FixedQueryStillNeedsTheLayoutQuery) {
  layout(11, "", "^FD<<A>>^FS");
  TParametrosEtiquetaList vazia;
  EXPECT_EQ(mensagemDe([&] { ImprimirEtiquetaZPL(vazia, "ZEBRA1", "SELECT 'x' A FROM dual", "1", 11); }),
            "O campo Comando SQL do Layout Etiqueta (11) está vazio. Por favor verifique.");
  layout(12, "SELECT 'layout' A FROM dual", "^FD<<A>>^FS");
  // The fixed query takes the place of the layout's own, so the label says "fixa" and not
  // "layout". The layout's query must still be filled, as the refusal of layout 11 shows.
  EXPECT_TRUE(ImprimirEtiquetaZPL(vazia, "ZEBRA1", "SELECT 'fixa' A FROM dual", "1", 12));
  ASSERT_TRUE(sink->waitForJobs(1));
  EXPECT_EQ(sink->jobs()[0], QByteArray("^FDfixa^FS\r\n"));
}

TEST_F(EtiquetaZPL, NothingPrintedIsAFailure) {
  layout(13, "SELECT numero_caixa CAIXA FROM kovar_pcp.lote_entrada WHERE id_lote_entrada = :ID_LOTE_ENTRADA",
         "^FD<<CAIXA>>^FS");
  // Box 999 does not exist, so the query gives no rows. That raises an exception instead of
  // returning false, and the message lists the parameters used and their total.
  const QString m = mensagemDe([&] { imprimir(caixa(999), 13); });
  EXPECT_TRUE(
      m.startsWith("Etiqueta não impressa, faça a pesagem novamente.Layout (13) ! Parametros: "
                   "ID_LOTE_ENTRADA = 999\r"))
      << m.toStdString();
  EXPECT_TRUE(m.endsWith("Total parametros: 1")) << m.toStdString();
  // A station whose resolution column is empty has no template to send.
  bench->exec(
      "INSERT INTO kovar_pcp.parametro_balanca (id_parametro_balanca, estacao, codigo_empresa, "
      "resolucao_impressora_zebra) VALUES (1, 'ESTZPL01', 1, NULL)");
  // An empty resolution argument means the station's own is looked up. Its row holds NULL, hence
  // the empty parentheses in the message; a station with no row at all gets "1" instead.
  EXPECT_EQ(mensagemDe([&] { imprimir(caixa(501), 13, "ZEBRA1", {}); }),
            "Resolução de impressora () sem Código ZPL no Layout Etiqueta (13). Por favor verifique.");
  EXPECT_EQ(sink->jobCount(), 0);
  EXPECT_EQ(bench->usesOf(13), 0);
}

TEST_F(EtiquetaZPL, StationResolutionPicksTheTemplate) {
  layout(14, "SELECT 1 A FROM dual", "203:<<A>>", "300:<<A>>", "600:<<A>>");
  EXPECT_EQ(ResolucaoImpressoraEstacao(), "1");  // no row for the station
  TParametrosEtiquetaList vazia;
  EXPECT_TRUE(ImprimirEtiquetaZPL(vazia, "ZEBRA1", {}, {}, 14));
  bench->exec(
      "INSERT INTO kovar_pcp.parametro_balanca (id_parametro_balanca, estacao, codigo_empresa, "
      "resolucao_impressora_zebra) VALUES (2, 'ESTZPL01', 1, '3'), (3, 'ESTZPL01', 2, '2'), "
      "(4, 'OUTRA', 1, '2')");
  // Row 2 matches. Row 3 is the same station under company 2 and row 4 is another station, both
  // with "2", so the answer "3" shows that station and company both count.
  EXPECT_EQ(ResolucaoImpressoraEstacao(), "3");
  EXPECT_TRUE(ImprimirEtiquetaZPL(vazia, "ZEBRA1", {}, {}, 14));
  EXPECT_TRUE(ImprimirEtiquetaZPL(vazia, "ZEBRA1", {}, "2", 14));  // the argument wins
  // The jobs are indexed below, so all three must have arrived first. They show the default, the
  // station's resolution and then the explicit one: 203, 600, 300.
  ASSERT_TRUE(sink->waitForJobs(3));
  const auto jobs = sink->jobs();
  EXPECT_EQ(jobs[0], QByteArray("203:1\r\n"));
  EXPECT_EQ(jobs[1], QByteArray("600:1\r\n"));
  EXPECT_EQ(jobs[2], QByteArray("300:1\r\n"));
}

TEST_F(EtiquetaZPL, ParameterValueOfTheWrongKindIsRefused) {
  layout(15, "SELECT :PESO + 1 A FROM dual", "^FD<<A>>^FS");
  TParametrosEtiquetaList lista;
  // "doze" cannot be read as a float. The refusal shows the name in upper case, although it was
  // added as "peso", and gives the type as the number of ftFloat, 6.
  lista.Add("peso", ftFloat, rtl::Variant("doze"));
  EXPECT_EQ(mensagemDe([&] { ImprimirEtiquetaZPL(lista, "ZEBRA1", {}, "1", 15); }),
            "Atenção Problemas no parâmetro PESO com valor doze e tipo de dados 6");
  EXPECT_EQ(sink->jobCount(), 0);
}

TEST_F(EtiquetaZPL, StandardParametersFollowTheRequest) {
  // The station name is stored in lower case here and is still matched, since MAQUINA becomes this
  // row's id, 77.
  bench->exec(
      "INSERT INTO kovar_pcp.parametro_balanca (id_parametro_balanca, estacao, codigo_empresa) "
      "VALUES (77, 'estzpl01', 1)");
  TEtiqueta e;
  e.numeroCaixa = "000123";
  e.pesoLiquido = 12.5;
  e.pesoBruto = 13.25;
  e.qtdPC = 4;
  e.banda = 2;
  e.codigoEmpresa = 3;
  e.dataProducao = rtl::EncodeDate(2026, 12, 16);
  const QString sql =
      "SELECT :NUMERO_CAIXA N, :PESO P, :PESO_LIQUIDO PL, :PESO_BRUTO PB, :QUANTIDADE Q, :BANDA B, "
      ":EMPRESA E, :CODIGO_EMPRESA CE, :MAQUINA M, :EMPRESA_CONECTADA EC, :DATA D, :ID_PALLET IP FROM dual";
  TParametrosEtiquetaList lista;
  MontarParametrosEtiqueta(lista, e, sql);
  QStringList nomes;
  for (int i = 0; i < lista.Count(); ++i) nomes << lista.Get(i)->nome;
  // The order is that of the building step, not of the query: MAQUINA comes second although the
  // query names it ninth. A standard parameter the query does not mention, such as DATA_VALIDADE,
  // is left out.
  EXPECT_EQ(nomes, QStringList({"NUMERO_CAIXA", "MAQUINA", "DATA", "PESO", "QUANTIDADE", "PESO_BRUTO",
                                "PESO_LIQUIDO", "CODIGO_EMPRESA", "EMPRESA", "EMPRESA_CONECTADA", "ID_PALLET",
                                "BANDA"}));
  EXPECT_EQ(lista.GetParam("maquina")->valor, rtl::Variant("77"));
  EXPECT_EQ(lista.GetParam("MAQUINA")->tipoDados, ftString);
  EXPECT_EQ(lista.GetParam("Empresa")->valor, rtl::Variant(3));
  EXPECT_EQ(lista.GetParam("EMPRESA_CONECTADA")->valor.toInt(), 1);
  EXPECT_EQ(lista.GetParam("BANDA")->tipoDados, ftInteger);
  EXPECT_EQ(lista.GetParam("DATA")->valor, rtl::Variant(e.dataProducao));
  // The request sets no pallet, but the query asks for one. The parameter is therefore listed
  // without a value, which avoids the unknown-parameter refusal and prints as an empty field.
  EXPECT_TRUE(lista.GetParam("ID_PALLET")->valor.isUnassigned());
  EXPECT_EQ(lista.GetParam("DATA_VALIDADE"), nullptr);

  layout(16, sql, "<<N>>|<<P>>|<<PB>>|<<Q>>|<<B>>|<<E>>|<<M>>|<<IP>>");
  EXPECT_TRUE(ImprimirEtiquetaZPL(lista, "ZEBRA1", {}, "1", 16));
  ASSERT_TRUE(sink->waitForJobs(1));
  // The box number is bound as text, so its leading zeros survive. The weights 12.5 and 13.25 come
  // out with commas.
  EXPECT_EQ(sink->jobs()[0], QByteArray("000123|12,5|13,25|4|2|3|77|\r\n"));
}

TEST_F(EtiquetaZPL, InternalLabelVariantCarriesItsOwnParameters) {
  TEtiqueta e;
  e.etiquetaInterna = true;
  e.codigoProduto = "1001";
  e.codigoBarrasEtiquetaInterna = "0123456789";
  e.Q_ParametrosAdicionais.ativo = true;
  e.Q_ParametrosAdicionais.campos = QStringList{"PARAMETRO", "VALOR"};
  // A row follows the order of campos, name first and value second, so this one adds a parameter
  // TURNO with the value B.
  e.Q_ParametrosAdicionais.linhas = {{rtl::Variant("TURNO"), rtl::Variant("B")}};
  TParametrosEtiquetaList lista;
  MontarParametrosEtiqueta(lista, e,
                           "SELECT :EMPRESA, :QUANTIDADE_ETIQUETAS, :CODIGO_BARRA, :TURNO FROM dual", 5);
  // On an internal label EMPRESA carries the product code as a string, not the company number it
  // holds on an ordinary one. The final argument, 5, becomes QUANTIDADE_ETIQUETAS.
  EXPECT_EQ(lista.GetParam("EMPRESA")->valor, rtl::Variant("1001"));
  EXPECT_EQ(lista.GetParam("EMPRESA")->tipoDados, ftString);
  EXPECT_EQ(lista.GetParam("QUANTIDADE_ETIQUETAS")->valor, rtl::Variant(5));
  EXPECT_EQ(lista.GetParam("CODIGO_BARRA")->valor, rtl::Variant("0123456789"));
  EXPECT_EQ(lista.GetParam("turno")->valor, rtl::Variant("B"));
  EXPECT_EQ(lista.GetParam("REPRESENTANTE"), nullptr);  // not in the query
}

TEST_F(EtiquetaZPL, ParameterListFindsByUpperCaseNameFirstWins) {
  TParametrosEtiquetaList lista;
  EXPECT_EQ(lista.Add("Peso", ftFloat, rtl::Variant(1.5)), 0);
  EXPECT_EQ(lista.Add(new TParametrosEtiqueta{"PESO", rtl::Variant(2.5), ftFloat}), 1);
  EXPECT_EQ(lista.Count(), 2);
  // Add accepts a name that is already there and returns its position. A lookup stops at the first
  // match ignoring case, so "peso" finds the entry with 1.5 and never reaches the one with 2.5.
  EXPECT_EQ(lista.GetParam("peso"), lista.Get(0));
  EXPECT_EQ(lista.Get(2), nullptr);
  EXPECT_EQ(lista.GetParam("TARA"), nullptr);
}

// Where each port name leads: only mapped names reach a device.
TEST_F(EtiquetaZPL, PortRouting) {
  const QString device = bench->folder() + "/lp0";
  const QString arquivo = bench->folder() + "/etiquetas.zpl";
  QFile::remove(arquivo);
  {
    // A port mapped to a plain path needs its target to exist, so the file is created beforehand.
    // The file: form creates its own, which is why the other one is removed instead.
    QFile f(device);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
  }
  quint16 desligada;
  {
    // The sink is closed at the end of this block and just its port number is kept, so ZEBRA2
    // leads to an address where nothing listens.
    printersink::PrinterSink s;
    desligada = s.port();
  }
  bench->setStationMap("LPT1=" + device + "\nARQUIVO=file:" + arquivo + "\nZEBRA1=" + sink->url() +
                       "\nSUMIU=" + bench->folder() +
                       "/lp9\nZEBRA2=tcp://127.0.0.1:" + QString::number(desligada) + "\nCHEIA=/dev/full\n");
  EnviarTextoImpressora("^XA1^XZ", "LPT1", false);
  // The port name is matched in any case, and the second job is appended to the first on the same
  // device.
  EnviarTextoImpressora("^XA2^XZ", "lpt1", false);
  EnviarTextoImpressora("^XA3^XZ", "ARQUIVO", false);
  EnviarTextoImpressora("^XA4^XZ", "ZEBRA1", false);
  EnviarTextoImpressora("   ", "NAOEXISTE", false);  // blank: nothing, not even a port
  EXPECT_EQ(lerArquivo(device), QByteArray("^XA1^XZ\r\n^XA2^XZ\r\n"));
  EXPECT_EQ(lerArquivo(arquivo), QByteArray("^XA3^XZ\r\n"));
  ASSERT_TRUE(sink->waitForJobs(1));
  EXPECT_EQ(sink->jobs()[0], QByteArray("^XA4^XZ\r\n"));

  const char* recusadas[] = {"COM7",  "tsprn",  "/etc/passwd", "../../etc/passwd", "\\\\server\\zebra",
                             "SUMIU", "ZEBRA2", "CHEIA"};
  // The names fail at different stages. COM7, tsprn and the path-like ones are not in the map, and
  // a path is not opened as a file. SUMIU has no target, ZEBRA2 gets no connection, and CHEIA
  // opens but cannot be written, as /dev/full reports a full disk on Linux.
  for (const char* porta : recusadas) {
    SCOPED_TRACE(porta);
    EXPECT_EQ(mensagemDe([&] { EnviarTextoImpressora("^XA^XZ", porta, false); }),
              kPortaNaoMapeada.arg(QString::fromUtf8(porta)));
  }
  // A failed print must not create the missing device as an ordinary file, which would swallow
  // later labels unnoticed.
  EXPECT_FALSE(QFile::exists(bench->folder() + "/lp9"));
}

TEST_F(EtiquetaZPL, PortRoutingThroughTheSpooler) {
  printersink::PrivateCups cups;
  ASSERT_TRUE(cups.ok()) << "no private CUPS spooler: " << cups.reason().toStdString();
  // Separate sinks behind the two queues show which queue a port name selected.
  printersink::PrinterSink generica, padrao;
  QString why;
  ASSERT_TRUE(cups.addRawQueue("Padrao", "socket://127.0.0.1:" + QString::number(padrao.port()), &why))
      << why.toStdString();
  ASSERT_TRUE(
      cups.addRawQueue("Zebra_Generic", "socket://127.0.0.1:" + QString::number(generica.port()), &why))
      << why.toStdString();
  ASSERT_TRUE(cups.setDefault("Padrao", &why)) << why.toStdString();

  EnviarTextoImpressora("^XAg^XZ", "generic", false);  // any case; the spooler adds no line break
  // "generic" is just part of the queue name Zebra_Generic, and the job still arrives there. The
  // spooler delivers in its own time, so the wait has an explicit limit.
  ASSERT_TRUE(generica.waitForJobs(1, 60000));
  EXPECT_EQ(generica.jobs()[0], QByteArray("^XAg^XZ"));
  EnviarTextoImpressora("^XAt^XZ", "TSPRN", false);
  EnviarTextoImpressora("^XAp^XZ", "PRN", false);  // unmapped PRN: the default printer
  ASSERT_TRUE(padrao.waitForJobs(2, 60000));
  // TSPRN and PRN go to the default queue and end in CR LF, unlike the job sent to the generic
  // queue.
  EXPECT_EQ(padrao.jobs()[0], QByteArray("^XAt^XZ\r\n"));
  EXPECT_EQ(padrao.jobs()[1], QByteArray("^XAp^XZ\r\n"));
  EXPECT_TRUE(ImprimirSpoolerRAW("zebra", "x"));
}

TEST_F(EtiquetaZPL, SpoolerWithoutAnyPrinterFails) {
  printersink::PrivateCups cups;
  ASSERT_TRUE(cups.ok()) << "no private CUPS spooler: " << cups.reason().toStdString();
  // With no queue at all, ImprimirSpoolerRAW reports failure by its return value, while
  // EnviarTextoImpressora raises the port message.
  EXPECT_FALSE(ImprimirSpoolerRAW("Generic", "x"));
  EXPECT_EQ(mensagemDe([] { EnviarTextoImpressora("^XA^XZ", "GENERIC", false); }),
            kPortaNaoMapeada.arg("GENERIC"));
  EXPECT_EQ(mensagemDe([] { EnviarTextoImpressora("^XA^XZ", "TSPRN", false); }),
            kPortaNaoMapeada.arg("TSPRN"));
}

TEST_F(EtiquetaZPL, TracedReceptionBalance) {
  bench->exec(
      "UPDATE kovar_ven.produto SET codigo_unidade_medida = 'KG' WHERE sequencial_produto = 10;"
      "INSERT INTO kovar_ven.recepcao_produto (id_recepcao_produto, data_recepcao) VALUES (70, '2026-12-01 "
      "08:30');"
      "INSERT INTO kovar_pcp.recepcao_item_rastreado (id_recepcao_item_rastreado, id_recepcao_produto, "
      "  sequencial_produto, ignorar_recepcao) VALUES (700, 70, 10, 0), (701, 70, 10, 1), (702, 70, 10, "
      "NULL);"
      "INSERT INTO kovar_pcp.lote_entrada (id_lote_entrada, numero_caixa, peso, id_rastreio_origem, "
      "  id_item_recepcao_produto, id_tabela_pcp, id_item_lote_devolucao) VALUES "
      " (801, 'R1', 100, 700, 1, NULL, NULL), (802, 'R2', 50, 700, 2, NULL, NULL),"
      " (803, 'P1', 30, 700, NULL, 9, NULL), (804, 'D1', 20, 700, NULL, 9, 5), (805, 'X1', 7, 700, NULL, "
      "NULL, NULL),"
      " (806, 'I1', 40, 701, 3, NULL, NULL);");
  TRastreioOrigem r;
  ConsultarSaldoRecepcaoRastreada(r, 700);
  EXPECT_EQ(r.idOrdemRecebimento, 70);
  EXPECT_EQ(r.idRastreioOrigem, 700);
  EXPECT_DOUBLE_EQ(r.dataRecebimento.days,
                   rtl::EncodeDate(2026, 12, 1).days + rtl::EncodeTime(8, 30, 0, 0).days);
  // Boxes 801 and 802 are linked to a reception item: 100 + 50 = 150 received. Box 803 is linked
  // to production, 30. Box 804 is too, but it also has a return item and is not counted, and 805
  // has neither link. The balance is 150 - 30 = 120.
  EXPECT_DOUBLE_EQ(r.pesoRecepcionado, 150);
  EXPECT_DOUBLE_EQ(r.pesoProduzido, 30);
  EXPECT_DOUBLE_EQ(r.saldoProduzir, 120);
  EXPECT_EQ(r.unidadeMedida, "KG");

  struct Case {
    double id;
    const char* why;
  };
  // Item 701 has a box of 40, but its reception is flagged as ignored. Item 702 has no flag and no
  // boxes, and 999 does not exist. The three give the same blank result and no exception.
  for (const Case& c : {Case{701, "ignored reception"}, Case{702, "no box yet"}, Case{999, "no such item"}}) {
    SCOPED_TRACE(c.why);
    TRastreioOrigem vazio;
    // Values from an earlier query are put in first, to show that a query without a result clears
    // the record instead of leaving the old balance in place.
    vazio.pesoRecepcionado = 5;
    vazio.unidadeMedida = "UN";
    ConsultarSaldoRecepcaoRastreada(vazio, c.id);
    EXPECT_EQ(vazio.idRastreioOrigem, 0);
    EXPECT_EQ(vazio.pesoRecepcionado, 0);
    EXPECT_EQ(vazio.saldoProduzir, 0);
    EXPECT_EQ(vazio.unidadeMedida, "");
  }
}
