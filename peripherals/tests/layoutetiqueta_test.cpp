/*
 * Checks how a label layout stored in the database becomes printer bytes, from the SQL text of one
 * field to the job a printer receives. The first tests call the expression builder alone; the
 * fixtures then write layout rows, point a station map at a recording printer and run
 * ImprimirLayoutEtiqueta on a job that notes its undo calls. Results are compared as exact bytes,
 * undo reasons with their numeric prefix, messages with font size, and print files left in the
 * KOVAR folder. The station map has to be written before the job's first label, because a job
 * keeps what it read then. A second fixture puts a private CUPS server in front of two recording
 * printers, to test the senders by themselves.
 */
#include <gtest/gtest.h>

#include <cups/cups.h>
#include <unistd.h>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "db/database.h"
#include "frame/u_kovar.h"
#include "peripherals/u_geraetiquetatesteira.h"
#include "peripherals/u_layoutetiqueta.h"
#include "printersink.h"
#include "privatecups.h"
#include "rtl/exceptions.h"
#include "testsupport/env_guard.h"
#include "testsupport/labeldb.h"
#include "ui/seam.h"

namespace {

// ---- field expressions ----

struct CasoExpressao {
  // Rows are filled by position, in an order that differs from TCampoLayout: here conteudo comes
  // before formato and fixo before elimina. The loop that builds the field does the reordering.
  const char* nome;
  QString tipo;
  QString conteudo;
  QString formato;
  rtl::Variant tamanho;
  // fixo = 1 asks for padding to tamanho and elimina = 1 for trimming. When both are 1 trimming
  // wins: the constant CX with size 8 gives TRIM('CX'), with no RPAD.
  int fixo, elimina;
  QString esperado;
};

// The column's kind picks the form of a "V" field, and fixo and elimina pick what wraps it. A
// number format holding D or G is rewritten with a point or a comma, and TRANSLATE then swaps the
// two marks: FM990D00 becomes FM990.00, so 12.5 turns into 12.50 and then 12,50. A format such as
// 0000 has neither mark and gets no TRANSLATE.
TEST(MontarExpressaoCampoLayout, FormasDaTabela) {
  TColunasLayout colunas;
  colunas.insert("PESO", {"PESO", TTipoColunaLayout::Numero});
  colunas.insert("DATA_P", {"DATA_P", TTipoColunaLayout::Data});
  colunas.insert("CAIXA", {"CAIXA", TTipoColunaLayout::Texto});
  // Outro and SemValor are kept apart: a column of the first kind yields an empty string, so the
  // field has no expression, while the second yields NULL under the usual alias.
  colunas.insert("FLAG", {"FLAG", TTipoColunaLayout::Outro});
  colunas.insert("VAZIA", {"VAZIA", TTipoColunaLayout::SemValor});
  const rtl::Variant t(8);
  const std::vector<CasoExpressao> casos = {
      {"constante fixa", "C", "CX", "", t, 1, 0, "RPAD('CX', 8) AS X3"},
      {"constante fixa aparada", "C", "CX", "", t, 1, 1, "TRIM('CX') AS X3"},
      {"constante livre", "C", "CX", "", t, 0, 0, "'CX' AS X3"},
      {"constante livre aparada", "C", "CX", "", t, 0, 1, "TRIM('CX') AS X3"},
      {"constante vazia", "C", "", "", t, 0, 0, "NULL AS X3"},
      {"numero fixo", "V", "peso", "FM990D00", t, 1, 0,
       "RPAD(TRIM(TRANSLATE(TO_CHAR(\"PESO\", 'FM990.00'), '.,', ',.')), 8) AS X3"},
      {"numero fixo aparado", "V", "PESO", "0000", t, 1, 1, "TRIM(TO_CHAR(\"PESO\", '0000')) AS X3"},
      {"numero livre", "V", "PESO", "9G990", t, 0, 0,
       "TRANSLATE(TO_CHAR(\"PESO\", '9,990'), '.,', ',.') AS X3"},
      {"numero livre aparado", "V", "PESO", "0000", t, 0, 1, "TRIM( TO_CHAR(\"PESO\", '0000')) AS X3"},
      {"data fixa", "V", "DATA_P", "DD/MM/YYYY", t, 1, 0,
       "RPAD(TO_CHAR(\"DATA_P\" , 'DD/MM/YYYY'), 8) AS X3"},
      {"data fixa aparada", "V", "DATA_P", "DD/MM/YYYY", t, 1, 1,
       "TRIM(TO_CHAR(\"DATA_P\" , 'DD/MM/YYYY')) AS X3"},
      {"data livre", "V", "DATA_P", "DD/MM", t, 0, 0, "TO_CHAR(\"DATA_P\" , 'DD/MM') AS X3"},
      {"data livre aparada", "V", "DATA_P", "DD/MM", t, 0, 1, "TRIM( TO_CHAR(\"DATA_P\" , 'DD/MM')) AS X3"},
      {"texto fixo", "V", "CAIXA", "", t, 1, 0, "RPAD(\"CAIXA\", 8) AS X3"},
      {"texto fixo aparado", "V", "CAIXA", "", t, 1, 1, "TRIM(\"CAIXA\") AS X3"},
      {"texto livre", "V", "CAIXA", "", t, 0, 0, "\"CAIXA\" AS X3"},
      {"texto livre aparado", "V", "CAIXA", "", t, 0, 1, "TRIM(\"CAIXA\") AS X3"},
      {"unicode", "U", "CAIXA", "", t, 0, 0, "\"CAIXA\" AS X3UNICODE"},
      {"outro tipo", "V", "FLAG", "", t, 1, 0, ""},
      {"sem valor", "V", "VAZIA", "", t, 1, 0, "NULL AS X3"},
      {"tamanho nulo", "C", "CX", "", rtl::Variant::null(), 1, 0, "RPAD('CX', NULL) AS X3"},
      // Texts of the layout stay literals, whatever they hold.
      {"aspas na constante", "C", "a'); DELETE FROM x; --", "", t, 0, 0, "'a''); DELETE FROM x; --' AS X3"},
      {"barra na constante", "C", "a\\'b", "", t, 0, 0, "E'a\\\\''b' AS X3"},
      {"aspas no formato", "V", "DATA_P", "DD') || version() || ('", t, 0, 0,
       "TO_CHAR(\"DATA_P\" , 'DD'') || version() || (''') AS X3"},
      {"tamanho em texto", "C", "CX", "", rtl::Variant("12"), 1, 0, "RPAD('CX', 12) AS X3"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nome);
    // The leading 3 is the field's number and becomes the alias X3 in the expected texts.
    TCampoLayout campo{rtl::Variant(3),     c.tipo, c.formato, c.tamanho, c.conteudo, rtl::Variant(c.elimina),
                       rtl::Variant(c.fixo)};
    // Starts false for every case, so a true afterwards can only come from the call. Only type "U"
    // sets it, and that type also adds UNICODE to the alias.
    bool dll = false;
    EXPECT_EQ(MontarExpressaoCampoLayout(campo, colunas, dll), c.esperado);
    EXPECT_EQ(dll, c.tipo == "U");
  }
}

// The size, the field number and the column name enter the SQL outside a quoted literal, so
// escaping can't cover them and bad values must be refused with an exception. Sizes have to be
// whole and not negative: 2.5 and -1 throw, while the text "12" and a null size are accepted by
// the test above.
TEST(MontarExpressaoCampoLayout, RecusaTamanhoRegistroEColunaInvalidos) {
  TColunasLayout colunas;
  colunas.insert("CAIXA", {"CAIXA", TTipoColunaLayout::Texto});
  struct Caso {
    const char* nome;
    rtl::Variant ordem, tamanho;
    QString tipo, conteudo;
  };
  const std::vector<Caso> casos = {
      {"tamanho com sql", rtl::Variant(1), rtl::Variant("5) || version() || (1"), "C", "x"},
      {"tamanho fracionado", rtl::Variant(1), rtl::Variant(2.5), "C", "x"},
      {"tamanho negativo", rtl::Variant(1), rtl::Variant(-1), "C", "x"},
      {"registro em texto", rtl::Variant("1 AS Y, version() "), rtl::Variant(3), "C", "x"},
      {"coluna que nao existe", rtl::Variant(1), rtl::Variant(3), "V", "CAIXA\" || version() || \""},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nome);
    // fixo = 1 with elimina = 0 selects the RPAD form, the one that puts the size into the SQL.
    // Each case spoils a single value, so the exception can be traced to it.
    TCampoLayout campo{c.ordem, c.tipo, {}, c.tamanho, c.conteudo, rtl::Variant(0), rtl::Variant(1)};
    bool dll = false;
    EXPECT_THROW(MontarExpressaoCampoLayout(campo, colunas, dll), rtl::Exception);
  }
}

// ---- one label with a fixed layout ----

class JobLayout : public TGeraEtiquetaTesteira {
 public:
  JobLayout(const TEtiqueta& etq, bool interna) : TGeraEtiquetaTesteira(etq, interna) {}
  // The reason is stored before the throw, so a test can still count the undo calls when the undo
  // itself fails.
  void DesfazerEtiqueta(const QString& motivo) override {
    desfeitas << motivo;
    if (desfazerFalha) throw db::EDatabaseError(QStringLiteral("desfazer falhou"));
  }
  QStringList desfeitas;
  bool desfazerFalha = false;
  int marcacoes = 0;

 protected:
  // Counts the call in place of the base class's own marking, which lets a test tell a label that
  // went out from one that failed.
  void MarcarRegistroAbateImpresso() override { ++marcacoes; }
};

// One field row of a layout; its order within the record is its position in the vector. Filled by
// position, with conteudo before formato.
struct Campo {
  QString tipo, conteudo, formato;
  int tamanho, elimina;
};
// fixo belongs to the record and so applies to the fields in it; the record's order is its
// position in the list given to layoutFixo.
struct Registro {
  int fixo;
  std::vector<Campo> campos;
};

// One database bench serves the whole suite, while the printer, the station map and the layout
// rows are renewed for each test. The two seeded boxes are not renewed, so a test must leave
// lote_entrada as it found it.
class LayoutEtiqueta : public ::testing::Test {
 protected:
  // A derived fixture inherits this pair of suite functions, so its suite builds its own bench
  // with the same two boxes, 501 and 502.
  static void SetUpTestSuite() {
    bench = new labeltest::LabelBench;
    bench->exec(
        "INSERT INTO kovar_pcp.lote_entrada (id_lote_entrada, numero_caixa, peso, data_producao) VALUES "
        "(501, 'A1', 12.5, '2026-03-01'), (502, 'A2', 7.25, '2026-03-02');");
  }
  static void TearDownTestSuite() {
    delete bench;
    bench = nullptr;
  }
  void SetUp() override {
    sink = std::make_unique<printersink::PrinterSink>();
    // Maps the port name ZEBRA1 to this test's printer. It is rewritten each time because the sink
    // is new, and because some tests replace the map with their own.
    bench->setStationMap("ZEBRA1=" + sink->url() + "\n");
    tmp = bench->folder() + "/tmp";
    QDir().mkpath(tmp);
    // The bench's folder outlives a test, so print files left by an earlier one would spoil the
    // checks for an empty folder and change the name given to the next file.
    QDir(tmp + "/KOVAR").removeRecursively();
    // The print folder is derived from TMPDIR, which is why PastaArquivosImpressao must answer tmp
    // + "/KOVAR/" while this guard is held.
    tmpdir_.emplace("TMPDIR", tmp.toLocal8Bit());
    bench->resetUses();
    // Children go before their parents: fields, records, then layouts. Emptying the tables lets
    // several tests use the same layout number, such as 80.
    bench->exec(
        "DELETE FROM kovar_ven.layout_exp_campo; DELETE FROM kovar_ven.layout_exp_registro; "
        "DELETE FROM kovar_ven.layout_exp;");
  }
  void TearDown() override { tmpdir_.reset(); }
  // Optional because the folder it points to is known only once SetUp runs; TearDown drops it
  // explicitly.
  std::optional<EnvGuard> tmpdir_;

  // Makes an SQL literal by doubling single quotes: a'); becomes 'a''); and reaches the table
  // unchanged. Layout texts with quotes in them depend on this to be stored as written.
  static QString lit(const QString& s) {
    QString t = s;
    t.replace("'", "''");
    return "'" + t + "'";
  }
  // Writes a layout of the fixed kind (novo_layout = 0) with its records and fields. The
  // description is "fixo" plus the id, a text the inactive layout test expects in its message. The
  // SQL goes in as the last argument, so a percent sign in it is not taken for a placeholder.
  static void layoutFixo(int id, const QString& sql, const std::vector<Registro>& registros, int ativo = 1) {
    bench->exec(
        QString("INSERT INTO kovar_ven.layout_exp (id_layout_exp, descricao, ativo, novo_layout, sql) "
                "VALUES (%1, 'fixo %1', %2, 0, %3)")
            .arg(id)
            .arg(ativo)
            .arg(lit(sql)));
    int ordem = 0;
    for (const Registro& r : registros) {
      ++ordem;
      // Ids are built from the parent's id, so layout 80 gets records 8001 and 8002, and record
      // 8001 gets fields 800101 and 800102. They stay unique while a layout has fewer than 100
      // records and a record fewer than 100 fields.
      const int idr = id * 100 + ordem;
      bench->exec(QString("INSERT INTO kovar_ven.layout_exp_registro VALUES (%1, %2, %3, %4, NULL)")
                      .arg(idr)
                      .arg(id)
                      .arg(ordem)
                      .arg(r.fixo));
      int oc = 0;
      for (const Campo& c : r.campos) {
        ++oc;
        bench->exec(
            QString("INSERT INTO kovar_ven.layout_exp_campo (id_layout_exp_campo, id_layout_exp_registro, "
                    "ordem, tipo, formato, tamanho, conteudo, elimina_espaco_vazio) "
                    "VALUES (%1, %2, %3, %4, %5, %6, %7, %8)")
                .arg(idr * 100 + oc)
                .arg(idr)
                .arg(oc)
                .arg(lit(c.tipo), c.formato.isEmpty() ? "NULL" : lit(c.formato))
                .arg(c.tamanho)
                .arg(lit(c.conteudo))
                .arg(c.elimina));
      }
    }
  }
  // The defaults name the first seeded box. kSqlDuasLinhas adds 1 to the lot itself, so a request
  // for 501 also prints 502.
  static TEtiqueta pedido(double layout, double idLote = 501, const QString& caixa = "A1") {
    TEtiqueta e;
    e.usaSpoolImpressora = true;  // no turn of the lock for a job that is never started
    e.imprimeTesteira = true;
    e.idLayoutImpressao = layout;
    e.idLoteEntrada = rtl::Variant(idLote);
    e.numeroCaixa = caixa;
    e.portaImpressora = "ZEBRA1";
    return e;
  }
  // The switch to false must come after construction: the constructor has to see the spooler on,
  // and printing has to see it off. Tests change the job's own copy through j->etiqueta, since
  // changing the request afterwards has no effect on which port the job uses.
  static std::unique_ptr<JobLayout> job(const TEtiqueta& e) {
    auto j = std::make_unique<JobLayout>(e, false);
    j->etiqueta.usaSpoolImpressora = false;  // print files go to the port
    return j;
  }
  // QDir::System makes the listing include links whose target doesn't exist, which QDir otherwise
  // leaves out, so such a leftover is seen too.
  QStringList arquivosKovar() const { return QDir(tmp + "/KOVAR").entryList(QDir::Files | QDir::System); }
  // Returns empty bytes when no job arrives, so the caller's comparison fails as well instead of
  // reading the front of an empty list.
  QByteArray unicoJob() {
    EXPECT_TRUE(sink->waitForJobs(1));
    const auto jobs = sink->jobs();
    return jobs.empty() ? QByteArray() : jobs.front();
  }

  static labeltest::LabelBench* bench;
  std::unique_ptr<printersink::PrinterSink> sink;
  QString tmp;
};
labeltest::LabelBench* LayoutEtiqueta::bench = nullptr;

// ORDER BY matters because the expected bytes depend on box A1 coming before A2.
const QString kSqlDuasLinhas =
    "SELECT numero_caixa CAIXA, peso PESO, data_producao DATA_P FROM kovar_pcp.lote_entrada "
    "WHERE id_lote_entrada IN (:ID_LOTE_ENTRADA, :ID_LOTE_ENTRADA + 1) ORDER BY id_lote_entrada";

// The first record is padded: "CX " has 3 characters and "A1" is filled to 6. The second is free,
// so its sizes of 0 are not used, and elimina = 1 cuts "kg " down to "kg".
const std::vector<Registro> kDoisRegistros = {
    {1, {{"C", "CX", "", 3, 0}, {"V", "CAIXA", "", 6, 0}}},
    {0, {{"V", "PESO", "FM990D00", 0, 0}, {"C", "kg ", "", 0, 1}, {"V", "DATA_P", "DD/MM", 0, 0}}},
};

TEST_F(LayoutEtiqueta, DuasLinhasDeDadosSaemUmaApos_aOutra) {
  ui::seam::Scope scope;
  layoutFixo(80, kSqlDuasLinhas, kDoisRegistros);
  auto j = job(pedido(80));
  EXPECT_TRUE(j->ImprimirLayoutEtiqueta(false));
  EXPECT_TRUE(j->etiquetaImpressa);
  // Each record's line is trimmed before joining: "CX " plus "A1    " leaves "CX A1", followed by
  // "12,50kg01/03". The second row adds "CX A2" and "7,25kg02/03", and the only line end comes
  // after both rows.
  EXPECT_EQ(unicoJob(), QByteArray("CX A112,50kg01/03CX A27,25kg02/03\r\n"));
  EXPECT_TRUE(j->desfeitas.isEmpty());
  EXPECT_TRUE(scope.shown().empty());
  EXPECT_TRUE(arquivosKovar().isEmpty());  // the print file is gone
  // Two data rows are still one label, so the layout's use is counted once.
  EXPECT_EQ(bench->usesOf(80), 1);
}

TEST_F(LayoutEtiqueta, SecundarioComParteInteiraZeroNaoImprime) {
  ui::seam::Scope scope;
  layoutFixo(80, kSqlDuasLinhas, kDoisRegistros);
  TEtiqueta e = pedido(80);
  // The whole part of 0.9 is 0, which means there is no secondary layout. The call below returns
  // true with nothing sent, and it must not fall back to the primary layout 80.
  e.idLayoutImpressaoSecundaria = 0.9;
  auto j = job(e);
  EXPECT_TRUE(j->ImprimirLayoutEtiqueta(true));
  EXPECT_FALSE(sink->waitForJobs(1, 300));
  EXPECT_EQ(bench->usesOf(80), 0);
}

TEST_F(LayoutEtiqueta, CampoUnicodeVaiInteiroPeloEnviadorDeTexto) {
  ui::seam::Scope scope;
  // "Ação" as hexadecimal UTF-16LE, in two rows.
  layoutFixo(81,
             "SELECT '4100E700E3006F00' NOME FROM dual WHERE :ID_LOTE_ENTRADA > 0 "
             "UNION ALL SELECT '4100E700E3006F00' FROM dual",
             {{0, {{"U", "NOME", "", 0, 0}, {"C", "|", "", 0, 0}}}});
  auto j = job(pedido(81));
  EXPECT_TRUE(j->ImprimirLayoutEtiqueta(false));
  // One "U" field is enough for the whole text to leave as UTF-8, the plain "|" constants
  // included. The two rows are joined as in an ordinary fixed layout.
  EXPECT_EQ(unicoJob(), QString("Ação|Ação|\r\n").toUtf8());
  EXPECT_FALSE(j->Impressaodll);
  EXPECT_TRUE(arquivosKovar().isEmpty());
}

TEST_F(LayoutEtiqueta, ArquivoQueSobrouGanhaNomeComHorarioEFicaIntacto) {
  ui::seam::Scope scope;
  layoutFixo(80, kSqlDuasLinhas, kDoisRegistros);
  QDir().mkpath(tmp + "/KOVAR");
  // The file name comes from the box number, so the label for box A1 would want exactly this name.
  QFile velho(tmp + "/KOVAR/etiqueta_A1");
  ASSERT_TRUE(velho.open(QIODevice::WriteOnly));
  velho.write("velho");
  velho.close();
  auto j = job(pedido(80));
  EXPECT_TRUE(j->ImprimirLayoutEtiqueta(false));
  EXPECT_EQ(unicoJob(), QByteArray("CX A112,50kg01/03CX A27,25kg02/03\r\n"));
  // Only the old file remains: the job made its own under another name and removed it after
  // sending. Reading the old one back shows it was neither truncated nor appended to.
  EXPECT_EQ(arquivosKovar(), QStringList({"etiqueta_A1"}));
  ASSERT_TRUE(velho.open(QIODevice::ReadOnly));
  EXPECT_EQ(velho.readAll(), QByteArray("velho"));
}

TEST_F(LayoutEtiqueta, NomeDoArquivoSoComCaracteresSegurosENuncaPorUmLink) {
  const QString pasta = PastaArquivosImpressao();
  EXPECT_EQ(pasta, tmp + "/KOVAR/");
  // The folder holds label contents, so other users get neither read nor write and the group can't
  // read it.
  EXPECT_EQ(QFileInfo(pasta).permissions() & (QFile::ReadOther | QFile::WriteOther | QFile::ReadGroup), 0);
  const QString a = CriarArquivoImpressao("../../x;rm -rf ~/1");
  // Letters, digits and the hyphen are kept; dots, slashes, the semicolon, spaces and the tilde
  // are dropped. With no slash left, the name can't lead out of the folder.
  EXPECT_EQ(a, pasta + "etiqueta_xrm-rf1");
  // A link planted under the name is never followed.
  const QString alvo = tmp + "/alvo";
  // The target doesn't exist on purpose: opening the link for writing would create it, so its
  // absence at the end proves the link was not followed.
  ASSERT_EQ(::symlink(alvo.toLocal8Bit().constData(), (pasta + "etiqueta_L1").toLocal8Bit().constData()), 0);
  const QString b = CriarArquivoImpressao("L1");
  EXPECT_NE(b, pasta + "etiqueta_L1");
  EXPECT_TRUE(b.startsWith(pasta + "etiqueta_L1"));
  EXPECT_FALSE(QFileInfo::exists(alvo));
  // A folder that is a link is refused.
  QDir(pasta).removeRecursively();
  // The link points to a real directory, so a check that only asks whether the folder exists would
  // accept it. It is unlinked at the end because tmp is used again by later tests.
  ASSERT_EQ(::symlink(tmp.toLocal8Bit().constData(), (tmp + "/KOVAR").toLocal8Bit().constData()), 0);
  EXPECT_THROW(PastaArquivosImpressao(), rtl::Exception);
  ::unlink((tmp + "/KOVAR").toLocal8Bit().constData());
}

TEST_F(LayoutEtiqueta, SemLinhaDesfazCom02EAMensagemExata) {
  ui::seam::Scope scope;
  layoutFixo(82,
             "SELECT numero_caixa CAIXA FROM kovar_pcp.lote_entrada WHERE id_lote_entrada = :ID_LOTE_ENTRADA",
             {{0, {{"V", "CAIXA", "", 0, 0}}}});
  // Lot 999 is not seeded, so the query is valid but returns no row. The message lists the
  // parameters with their values, and the undo receives the same text behind "02-".
  auto j = job(pedido(82, 999));
  EXPECT_FALSE(j->ImprimirLayoutEtiqueta(false));
  const QString texto =
      "Etiqueta não impressa, faça a pesagem novamente.Layout (82) ! Parametros: ID_LOTE_ENTRADA = 999\r"
      "Total parametros: 1";
  EXPECT_EQ(j->desfeitas, QStringList({"02-" + texto}));
  const auto shown = scope.shown();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].text, texto);
  EXPECT_EQ(shown[0].fontSize, 20);
  EXPECT_FALSE(sink->waitForJobs(1, 300));
  EXPECT_TRUE(arquivosKovar().isEmpty());
}

TEST_F(LayoutEtiqueta, LayoutInativoFalhaCom03) {
  ui::seam::Scope scope;
  layoutFixo(83, kSqlDuasLinhas, kDoisRegistros, 0);
  auto j = job(pedido(83));
  EXPECT_FALSE(j->ImprimirLayoutEtiqueta(false));
  const QString inativo = "O Layout Informado(83) encontra-se inativo! Por favor, verifique!";
  const QString erro =
      "Erro ao Imprimir Etiqueta. Verifique Lay-Out de Impressão !\r83 - fixo 83!\r\r" + inativo;
  const auto shown = scope.shown();
  // The cause is shown first at size 20, then a general message at size 9 that repeats it after
  // the layout's number and description. Only the general one reaches the undo, so there is a
  // single "03-" entry.
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_EQ(shown[0].text, inativo);
  EXPECT_EQ(shown[0].fontSize, 20);
  EXPECT_EQ(shown[1].text, erro);
  EXPECT_EQ(shown[1].fontSize, 9);
  EXPECT_EQ(j->desfeitas, QStringList({"03-" + erro}));
  EXPECT_FALSE(sink->waitForJobs(1, 300));
  EXPECT_TRUE(arquivosKovar().isEmpty());
}

TEST_F(LayoutEtiqueta, FalhaNoEnvioDesfazCom04EMarcaOAbateSoQuandoSaiu) {
  ui::seam::Scope scope;
  layoutFixo(80, kSqlDuasLinhas, kDoisRegistros);
  TEtiqueta e = pedido(80);
  // With these set, the job calls MarcarRegistroAbateImpresso once a send has worked, so the
  // counter separates the failed run from the good one.
  e.setaImpressaoClassificacaoFinalRastreabilidade = true;
  e.cracha = "1234A";
  e.portaImpressora = "LPT9";  // not in the station map
  auto j = job(e);
  EXPECT_FALSE(j->ImprimirLayoutEtiqueta(false));
  EXPECT_EQ(j->desfeitas, QStringList({"04-Falha na impressão"}));
  EXPECT_EQ(j->marcacoes, 0);
  ASSERT_EQ(scope.shown().size(), 1u);
  EXPECT_EQ(scope.shown()[0].text, "Problemas ao abrir a porta LPT9 da impressora !");
  EXPECT_TRUE(arquivosKovar().isEmpty());

  // The same job can print again after a failed send. The map it read already holds ZEBRA1, so a
  // new port name is enough.
  j->etiqueta.portaImpressora = "ZEBRA1";
  EXPECT_TRUE(j->ImprimirLayoutEtiqueta(false));
  EXPECT_EQ(j->marcacoes, 1);
}

TEST_F(LayoutEtiqueta, LayoutInexistenteFalhaAEtiquetaSemEncerrarOJob) {
  ui::seam::Scope scope;
  auto j = job(pedido(99));
  EXPECT_FALSE(j->ImprimirLayoutEtiqueta(false));
  const QString texto = "Verifique a existência do Layout Informado(99)!";
  // Unlike an inactive layout, a missing one is reported once: the text goes to the undo without
  // the general message around it, and the call returns false instead of throwing.
  EXPECT_EQ(j->desfeitas, QStringList({"03-" + texto}));
  ASSERT_EQ(scope.shown().size(), 1u);
  EXPECT_EQ(scope.shown()[0].text, texto);
  EXPECT_EQ(scope.shown()[0].fontSize, 20);
}

TEST_F(LayoutEtiqueta, AspasNosCamposNaoMudamOComando) {
  ui::seam::Scope scope;
  // The first record tests a quote in a constant, the second one in a date format. In TO_CHAR,
  // text between double quotes is copied as it is, so DD"'"MM prints March 1st as 01'03.
  layoutFixo(84, kSqlDuasLinhas,
             {{0, {{"C", "a'); DELETE FROM kovar_pcp.lote_entrada; --", "", 0, 0}}},
              {0, {{"V", "DATA_P", "DD\"'\"MM", 0, 0}}}});
  auto j = job(pedido(84));
  EXPECT_TRUE(j->ImprimirLayoutEtiqueta(false));
  EXPECT_EQ(unicoJob(), QByteArray("a'); DELETE FROM kovar_pcp.lote_entrada; --01'03"
                                   "a'); DELETE FROM kovar_pcp.lote_entrada; --02'03\r\n"));
  // The printed bytes show that the text came through whole; this count shows it was not also run
  // as a statement, since both seeded boxes are still there.
  db::Query q(BancoDaBiblioteca());
  q.setSQL("SELECT count(*) N FROM kovar_pcp.lote_entrada");
  q.Open();
  EXPECT_EQ(q.FieldByName("N").AsInteger(), 2);
}

TEST_F(LayoutEtiqueta, FormatoNovoComFalhaSoMostraAMensagem) {
  ui::seam::Scope scope;
  // Inserted directly because layoutFixo writes only the fixed kind. The template's <<A>> is
  // replaced by column A of the query, so the value 1 gives ^XA1^XZ.
  bench->exec(
      "INSERT INTO kovar_ven.layout_exp (id_layout_exp, descricao, ativo, novo_layout, sql, layout_etiqueta) "
      "VALUES (85, 'novo', 1, 1, 'SELECT 1 A FROM dual WHERE :ID_LOTE_ENTRADA > 0', '^XA<<A>>^XZ')");
  TEtiqueta e = pedido(85);
  e.portaImpressora = "LPT9";
  auto j = job(e);
  EXPECT_FALSE(j->ImprimirLayoutEtiqueta(false));
  // A failed send in the new format shows its message and returns false but calls no undo, whereas
  // a fixed layout is undone with "04-".
  EXPECT_TRUE(j->desfeitas.isEmpty());
  ASSERT_EQ(scope.shown().size(), 1u);
  EXPECT_EQ(scope.shown()[0].text, "Problemas ao abrir conexão com a porta LPT9 da impressora !");

  j->etiqueta.portaImpressora = "ZEBRA1";
  EXPECT_TRUE(j->ImprimirLayoutEtiqueta(false));
  EXPECT_EQ(unicoJob(), QByteArray("^XA1^XZ\r\n"));
}

// ---- the print file's code page ----

// A fixed layout's line as the stations' layouts have it: accented letters,
// a no-break space, and the printer's control characters around it that the
// line's trim takes away.
const QString kAcougue = QString::fromUtf8(
    "\x02"
    "Açougue Nº 1\u00a0\x03");

TEST_F(LayoutEtiqueta, ArquivoDeImpressaoNaPaginaDeCodigoDaEstacao) {
  // Expected bytes for one text under four station settings. The no-break space stays at the end
  // of the line, while the control characters around it are trimmed. The cp850 row also has its
  // section and key in lower case, which must work the same.
  const struct {
    const char* estacao;
    QByteArray bytes;
  } casos[] = {
      {"", "A\xE7ougue N\xBA 1\xA0\r\n"},  // windows-1252 unless the station says otherwise
      {"[Station]\nCodePage=windows-1252\n", "A\xE7ougue N\xBA 1\xA0\r\n"},
      {"[station]\ncodepage=cp850\n", "A\x87ougue N\xA7 1\xFF\r\n"},
      {"[Station]\nCodePage=UTF-8\n", "A\xC3\xA7ougue N\xC2\xBA 1\xC2\xA0\r\n"},
  };
  // The query is cut before its WHERE and limited to one lot, so the constant is printed once
  // instead of once for each of two rows.
  layoutFixo(
      86, kSqlDuasLinhas.left(kSqlDuasLinhas.indexOf("WHERE")) + "WHERE id_lote_entrada = :ID_LOTE_ENTRADA",
      {{0, {{"C", kAcougue, "", 0, 0}}}});
  for (const auto& c : casos) {
    SCOPED_TRACE(c.estacao);
    ui::seam::Scope scope;
    printersink::PrinterSink impressora;
    // Each round needs its own map and a new job, because the code page is read with the map when
    // a job prints its first label.
    bench->setStationMap("ZEBRA1=" + impressora.url() + "\n" + QString::fromUtf8(c.estacao));
    auto j = job(pedido(86));
    EXPECT_TRUE(j->ImprimirLayoutEtiqueta(false));
    ASSERT_TRUE(impressora.waitForJobs(1));
    EXPECT_EQ(impressora.jobs().front(), c.bytes);
    EXPECT_TRUE(scope.shown().empty());
  }
}

TEST_F(LayoutEtiqueta, PaginaDeCodigoDesconhecidaFalhaAEtiquetaCom03) {
  ui::seam::Scope scope;
  bench->setStationMap("ZEBRA1=" + sink->url() + "\n[Station]\nCodePage=nenhuma\n");
  layoutFixo(86, kSqlDuasLinhas, {{0, {{"C", kAcougue, "", 0, 0}}}});
  auto j = job(pedido(86));
  // An unknown code page stops the label before a byte is sent: there is no replacement page, the
  // reason travels inside the general "03-" message, and the print file doesn't stay behind.
  EXPECT_FALSE(j->ImprimirLayoutEtiqueta(false));
  ASSERT_EQ(j->desfeitas.size(), 1);
  EXPECT_TRUE(j->desfeitas[0].startsWith("03-Erro ao Imprimir Etiqueta."));
  EXPECT_TRUE(
      j->desfeitas[0].endsWith("Página de código \"nenhuma\" da estação não existe neste computador!"));
  EXPECT_FALSE(sink->waitForJobs(1, 300));
  EXPECT_TRUE(arquivosKovar().isEmpty());
}

// ---- an undo that fails ends the job ----

TEST_F(LayoutEtiqueta, DesfazerQueFalhaEncerraOJobSemOutroDesfazer) {
  const QString semLinha =
      "SELECT numero_caixa CAIXA FROM kovar_pcp.lote_entrada WHERE id_lote_entrada = :ID_LOTE_ENTRADA";
  const QString unicode = "SELECT '4100E700E3006F00' NOME FROM dual WHERE :ID_LOTE_ENTRADA > 0";
  const struct {
    const char* nome;
    QString sql;
    QString tipo;
    double lote;
    const char* porta;
    QString motivo;
    // Zero when no row is found, because that path calls the undo before it shows its message, so
    // the throw comes first. The two port failures show theirs before the undo, hence 1.
    size_t mensagens;  // what the label showed before its undo
  } casos[] = {
      {"sem linha, 02-", semLinha, "V", 999, "ZEBRA1", "02-", 0},
      {"unicode sem porta, 04-", unicode, "U", 501, "LPT9", "04-Falha na impressão", 1},
      {"arquivo sem porta, 04-", semLinha, "V", 501, "LPT9", "04-Falha na impressão", 1},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nome);
    ui::seam::Scope scope;
    // The column has to match the query: the unicode query returns NOME, the other one CAIXA.
    layoutFixo(87, c.sql, {{0, {{c.tipo, c.tipo == "U" ? "NOME" : "CAIXA", "", 0, 0}}}});
    TEtiqueta e = pedido(87, c.lote);
    e.portaImpressora = c.porta;
    auto j = job(e);
    j->desfazerFalha = true;
    // The undo's own error must leave the call. If it were handled like other print errors, there
    // would be a second undo with "03-" and a general message, which the checks below rule out.
    EXPECT_THROW(j->ImprimirLayoutEtiqueta(false), db::EDatabaseError);
    ASSERT_EQ(j->desfeitas.size(), 1);
    EXPECT_TRUE(j->desfeitas[0].startsWith(c.motivo)) << j->desfeitas[0].toStdString();
    EXPECT_EQ(scope.shown().size(), c.mensagens);
    for (const auto& m : scope.shown()) EXPECT_FALSE(m.text.startsWith("Erro ao Imprimir Etiqueta."));
    EXPECT_TRUE(arquivosKovar().isEmpty());
    // Each round inserts layout 87 again with the same ids, so the rows have to go before the next
    // one.
    bench->exec(
        "DELETE FROM kovar_ven.layout_exp_campo; DELETE FROM kovar_ven.layout_exp_registro; "
        "DELETE FROM kovar_ven.layout_exp;");
  }
}

// ---- the spooler and the printer ports of the print file ----

class EnvioDoArquivo : public LayoutEtiqueta {
 protected:
  void SetUp() override {
    // The base part runs first because it sets TMPDIR, which decides where CriarArquivoImpressao
    // puts the file below.
    LayoutEtiqueta::SetUp();
    ASSERT_TRUE(cups.ok()) << cups.reason().toStdString();
    QString why;
    // CUPS names its raw TCP backend "socket", so the sink's address needs that scheme in place of
    // tcp.
    ASSERT_TRUE(cups.addRawQueue("Padrao", padrao.url().replace("tcp://", "socket://"), &why))
        << why.toStdString();
    ASSERT_TRUE(cups.addRawQueue("Zebra_Generic", generica.url().replace("tcp://", "socket://"), &why))
        << why.toStdString();
    ASSERT_TRUE(cups.setDefault("Padrao", &why)) << why.toStdString();
    arquivo = CriarArquivoImpressao("E1");
    // f closes when SetUp returns, so the bytes are on disk before a test sends the file.
    QFile f(arquivo);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("A\xE7ougue\r\nN\xBA 1\r\n");  // two lines in windows-1252
  }
  void TearDown() override {
    QFile::remove(arquivo);
    LayoutEtiqueta::TearDown();
  }
  // Joins font size and text as "20:text", so one list comparison checks both along with the
  // number and order of messages. The callback holds this and must not outlive the fixture.
  TMostrarMensagemEtiqueta anotar() {
    return [this](const QString& texto, int fonte) { mensagens << QString::number(fonte) + ":" + texto; };
  }

  printersink::PrivateCups cups;
  printersink::PrinterSink padrao, generica;
  QString arquivo;
  QStringList mensagens;
};

// EnviarArquivoPorta returns false on success and true on failure, and the port name may be in
// either case. The file's two lines are joined without their line ends, "Açougue" and "Nº 1"
// giving "AçougueNº 1". EnviarArquivoSpooler returns 0 on success and keeps the line ends.
TEST_F(EnvioDoArquivo, PortasDoSpoolerLevamAsLinhasJuntas) {
  // GENERIC: the spooler's job takes the text as UTF-8, with no line end.
  EXPECT_FALSE(EnviarArquivoPorta(arquivo, "generic", anotar()));
  // Delivery goes through the scheduler and its backend after the call has returned, so the wait
  // is far longer than for a direct port.
  ASSERT_TRUE(generica.waitForJobs(1, 60000));
  EXPECT_EQ(generica.jobs()[0], QString::fromUtf8("AçougueNº 1").toUtf8());
  // TSPRN and PRN: the station's printer, in the file's code page.
  EXPECT_FALSE(EnviarArquivoPorta(arquivo, "TSPRN", anotar()));
  EXPECT_FALSE(EnviarArquivoPorta(arquivo, "PRN", anotar()));
  ASSERT_TRUE(padrao.waitForJobs(2, 60000));
  EXPECT_EQ(padrao.jobs()[0], QByteArray("A\xE7ougueN\xBA 1\r\n"));
  EXPECT_EQ(padrao.jobs()[1], QByteArray("A\xE7ougueN\xBA 1\r\n"));
  EXPECT_TRUE(mensagens.isEmpty()) << mensagens.join("|").toStdString();
  // The spooler takes the file as it is.
  EXPECT_EQ(EnviarArquivoSpooler(arquivo, QString(), anotar()), 0);
  ASSERT_TRUE(padrao.waitForJobs(3, 60000));
  EXPECT_EQ(padrao.jobs()[2], QByteArray("A\xE7ougue\r\nN\xBA 1\r\n"));
  // A queue name selects that queue; the empty name used above means the default one.
  EXPECT_EQ(EnviarArquivoSpooler(arquivo, "Zebra_Generic", anotar()), 0);
  ASSERT_TRUE(generica.waitForJobs(2, 60000));
  EXPECT_TRUE(mensagens.isEmpty()) << mensagens.join("|").toStdString();
}

// The return value carries either an errno or an IPP status, depending on which step failed, and
// two of the messages end with that same number. A missing queue gets the text about the default
// printer, without a code.
TEST_F(EnvioDoArquivo, FalhasDoSpoolerComOCodigoDoSistema) {
  const QString tecnico = "\r\rCódigo Técnico do Erro => ";
  const QString semImpressora =
      "9:Impressora Padrão não localizada !\rCaso não exista impressora Padrão Instale uma ou use impressão "
      "diretamente para porta da Impressora selecionando por exemplo a porta \"LPT1\"!";
  EXPECT_EQ(EnviarArquivoSpooler(arquivo, "Nenhuma", anotar()), int(IPP_STATUS_ERROR_NOT_FOUND));
  EXPECT_EQ(mensagens, QStringList{semImpressora});

  mensagens.clear();
  // The queue is fine here and only the file is missing, so the error comes from opening it:
  // ENOENT is both returned and written in the message.
  EXPECT_EQ(EnviarArquivoSpooler(arquivo + "_sumido", QString(), anotar()), ENOENT);
  EXPECT_EQ(mensagens, QStringList{"9:Problemas ao transferir dados da impressão para fila de Impressão!" +
                                   tecnico + QString::number(ENOENT)});

  mensagens.clear();
  QString why;
  ASSERT_TRUE(cups.rejectJobs("Padrao", &why)) << why.toStdString();
  EXPECT_EQ(EnviarArquivoSpooler(arquivo, QString(), anotar()), int(IPP_STATUS_ERROR_NOT_ACCEPTING_JOBS));
  EXPECT_EQ(mensagens, QStringList{"9:Problemas ao adicionar a impressão na fila de Impressão!" + tecnico +
                                   QString::number(int(IPP_STATUS_ERROR_NOT_ACCEPTING_JOBS))});
  EXPECT_FALSE(padrao.waitForJobs(1, 300));
}

TEST_F(EnvioDoArquivo, PortaGenericNaoMostraNadaMasOEnvioPerdidoFalha) {
  QString why;
  // Both queues refuse jobs, so the GENERIC send can't succeed through either of them and the
  // TSPRN send further down fails as well.
  ASSERT_TRUE(cups.rejectJobs("Padrao", &why)) << why.toStdString();
  ASSERT_TRUE(cups.rejectJobs("Zebra_Generic", &why)) << why.toStdString();
  // The lost send is reported by the return value alone, so a caller that ignores it would take
  // the label as sent.
  EXPECT_TRUE(EnviarArquivoPorta(arquivo, "GENERIC", anotar()));
  EXPECT_TRUE(mensagens.isEmpty()) << mensagens.join("|").toStdString();
  // The station's printer that takes no job: the port's own message.
  EXPECT_TRUE(EnviarArquivoPorta(arquivo, "TSPRN", anotar()));
  EXPECT_EQ(mensagens, QStringList{"20:Problemas ao abrir a porta TSPRN da impressora !"});
}

// A label counts as printed only when the printer took all of it: a fixed
// layout to a printer that took part and reset is undone with "04-", a new
// layout shows its port message and keeps its box.
TEST_F(LayoutEtiqueta, ImpressaSoQuandoAImpressoraRecebeuTudo) {
  layoutFixo(80, kSqlDuasLinhas, kDoisRegistros);
  bench->exec(
      "INSERT INTO kovar_ven.layout_exp (id_layout_exp, descricao, ativo, novo_layout, sql, layout_etiqueta) "
      "VALUES (86, 'novo', 1, 1, 'SELECT 1 A FROM dual WHERE :ID_LOTE_ENTRADA > 0', '^XA<<A>>^XZ')");
  struct Caso {
    const char* nome;
    double layout;
    // Number of bytes the printer takes before it resets the connection; the rows with -1 are
    // received whole.
    int reiniciaApos;
    // A printer that keeps the connection open after taking everything still counts as success, so
    // the sender can't depend on the other side closing.
    bool ficaAberta;
    bool impressa;
    QStringList desfeitas;
    QString mensagem;
  };
  const Caso casos[] = {
      {"fixo: recebe 5 bytes e reinicia",
       80,
       5,
       false,
       false,
       {"04-Falha na impressão"},
       "Problemas ao enviar dados para a impressora !"},
      {"fixo: recebe tudo e fecha", 80, -1, false, true, {}, {}},
      {"fixo: recebe tudo e fica conectada", 80, -1, true, true, {}, {}},
      {"novo: recebe 5 bytes e reinicia",
       86,
       5,
       false,
       false,
       {},
       "Problemas ao abrir conexão com a porta ZEBRA1 da impressora !"},
      {"novo: recebe tudo e fecha", 86, -1, false, true, {}, {}},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nome);
    ui::seam::Scope scope;
    printersink::PrinterSink impressora;
    impressora.setResetAfter(c.reiniciaApos);
    impressora.setKeepOpen(c.ficaAberta);
    bench->setStationMap("ZEBRA1=" + impressora.url() + "\n");
    auto j = job(pedido(c.layout));
    EXPECT_EQ(j->ImprimirLayoutEtiqueta(false), c.impressa);
    EXPECT_EQ(j->etiquetaImpressa, c.impressa);
    EXPECT_EQ(j->desfeitas, c.desfeitas);
    if (c.mensagem.isEmpty()) {
      EXPECT_TRUE(scope.shown().empty());
    } else {
      ASSERT_EQ(scope.shown().size(), 1u);
      EXPECT_EQ(scope.shown()[0].text, c.mensagem);
      EXPECT_EQ(scope.shown()[0].fontSize, 20);
    }
    // This holds in the reset rows too, since the sink records a cut job as a job. The label
    // therefore failed after it had reached the printer, not for lack of a connection.
    EXPECT_TRUE(impressora.waitForJobs(1));
    EXPECT_TRUE(arquivosKovar().isEmpty());
  }
}

// A fixed layout, its fields and the station map are read once per job: the
// job's next label runs only its data query, its print query and its use
// mark, and goes where the map said when the job began.
TEST_F(LayoutEtiqueta, LayoutECamposLidosUmaVezPorJob) {
  ui::seam::Scope scope;
  layoutFixo(80, kSqlDuasLinhas, kDoisRegistros);
  auto j = job(pedido(80));
  db::Handle& h = BancoDaBiblioteca().requireHandle();
  // The counter is cleared before each label, so the two counts can be compared: the first
  // includes reading the layout and its fields, the second must be exactly 3.
  h.resetStats();
  ASSERT_TRUE(j->ImprimirLayoutEtiqueta(false));
  const auto primeira = h.stats().statements;
  printersink::PrinterSink outra;
  // Both changes would show if the map were read again: the label would go to the other printer,
  // and the unknown code page would make it fail with "03-".
  bench->setStationMap("ZEBRA1=" + outra.url() + "\n[Station]\nCodePage=nenhuma\n");
  h.resetStats();
  ASSERT_TRUE(j->ImprimirLayoutEtiqueta(false));
  EXPECT_EQ(h.stats().statements, 3u);
  EXPECT_GT(primeira, 3u);
  EXPECT_TRUE(sink->waitForJobs(2));
  EXPECT_EQ(sink->jobs()[0], sink->jobs()[1]);
  EXPECT_EQ(outra.jobCount(), 0);
  EXPECT_TRUE(scope.shown().empty());
}

}  // namespace
