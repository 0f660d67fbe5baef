/*
 * Checks routines shared by the station's screens, from plain text handling up to work on the
 * database session. The text routines run through tables of input and expected result, and the
 * enabling of controls runs on a panel built in memory. The database tests prepare rows, call a
 * routine and then compare its result or the rows it left; exec() runs in the same session as the
 * routines, which matters for the current company and for session rows. Inserts that tolerate
 * existing rows let several tests work on the same tables. The last test shuts the library down
 * and checks how the routines behave without it.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QThread>
#include <QToolButton>
#include <QWidget>
#include <atomic>
#include <thread>

#include "frame/u_kovar.h"
#include "rtl/datetime.h"
#include "rtl/exceptions.h"
#include "rtl/format.h"
#include "testsupport/frame_db_suite.h"
#include "testsupport/stationsession.h"
#include "ui/numedit.h"
#include "ui/testclock.h"

using rtl::Variant;

namespace {

// Returns the text of whatever f throws. The marker returned when nothing is thrown makes a
// missing exception fail the comparison, and the current exception can only be asked for inside
// the handler.
QString messageOf(const std::function<void()>& f) {
  try {
    f();
  } catch (...) {
    return rtl::exceptionMessage(std::current_exception());
  }
  return QStringLiteral("<no error>");
}

// ---- pure routines

TEST(NomeTerminal, ChoosesTheClientNameOrTheComputerName) {
  // The client name wins when it has at least four characters after trimming, is not one of the
  // refused names and holds no refused character; otherwise the computer name is used. " pc07 "
  // trims to four characters and passes, yet keeps its spaces in the result.
  struct Case {
    const char* client;
    const char* computer;
    const char* expected;
  } cases[] = {
      {"", "estacao01", "ESTACAO01"},
      {"   ", "estacao01", "ESTACAO01"},
      {"Console", "estacao01", "ESTACAO01"},
      {"MS Sans Serif", "estacao01", "ESTACAO01"},
      {"console", "estacao01", "CONSOLE"},  // exact case only
      {"abc", "estacao01", "ESTACAO01"},    // shorter than four
      {" abc ", "estacao01", "ESTACAO01"},  // trimmed length counts
      {"abcd", "estacao01", "ABCD"},
      {"pesagem-01", "estacao01", "PESAGEM-01"},
      {" pc07 ", "estacao01", " PC07 "},  // the result is not trimmed
      {"pc?07", "estacao01", "ESTACAO01"},
      {"pc\xc3\xbf"
       "07",
       "estacao01", "ESTACAO01"},                           // ÿ
      {"", "computador-de-nome-longo", "COMPUTADOR-DE-N"},  // 15 characters
  };
  // The ÿ literal in the table is split in two because a hex escape would otherwise swallow the
  // digits 07 that follow it.
  for (const auto& c : cases)
    EXPECT_EQ(EscolheNomeTerminal(QString::fromUtf8(c.client), QString::fromUtf8(c.computer)),
              QString::fromUtf8(c.expected))
        << c.client;
}

TEST(NomeTerminal, ReadsClientNameFromTheEnvironment) {
  qputenv("ClientName", "balanca07");
  EXPECT_EQ(NomeTerminal(), QStringLiteral("BALANCA07"));
  qputenv("ClientName", "Console");
  // "Console" is refused, so the answer is the name of the machine running the test. That name is
  // not known here, so only its general form is checked.
  EXPECT_FALSE(NomeTerminal().isEmpty());
  EXPECT_NE(NomeTerminal(), QStringLiteral("CONSOLE"));
  EXPECT_EQ(NomeTerminal(), NomeTerminal().toUpper());
  // The variable belongs to the whole process and would otherwise reach later tests.
  qunsetenv("ClientName");
}

TEST(HexParaTexto, DecodesUtf16LittleEndian) {
  // Four digits make one character, low byte first: 4100 is 0x0041, "A", and E700 is 0x00E7, "ç".
  // In "41004200430" the eleventh digit is dropped, leaving five bytes, and the fifth has no
  // partner, so "AB" remains. A bad digit does not shorten the result: "4100ZZ004300" still gives
  // three characters, the last two zero.
  struct Case {
    const char* hex;
    QString expected;
  } cases[] = {
      {"", QString()},
      {"410", QString()},  // one byte makes no character
      {"4100E700", QStringLiteral("Aç")},
      {"4100e700", QStringLiteral("Aç")},
      {"41004200430", QStringLiteral("AB")},  // odd digit and odd byte dropped
      {"4100420043", QStringLiteral("AB")},
      {"4100ZZ004300", QString(QStringLiteral("A")) + QChar(0) + QChar(0)},  // after a non-digit: zeros
      {"41004X004300", QString(QStringLiteral("A")) + QChar(0) + QChar(0)},
  };
  for (const auto& c : cases) EXPECT_EQ(HexParaTexto(QByteArray(c.hex)), c.expected) << c.hex;
}

TEST(SubstituiTexto, ReplacesWithoutRescanning) {
  // The search goes on after the inserted text, so "aaa" with "a" to "aa" ends at six letters
  // instead of growing forever, and "aaaa" with "aa" to "a" gives "aa", not "a". An empty search
  // text leaves the input as it is.
  struct Case {
    const char* texto;
    const char* de;
    const char* para;
    const char* expected;
  } cases[] = {
      {"aaa", "a", "aa", "aaaaaa"},
      {"abc", "", "x", "abc"},
      {"ABC abc", "abc", "x", "ABC x"},  // case-sensitive
      {":EMPRESA and :EMPRESA", ":EMPRESA", "1", "1 and 1"},
      {"aaaa", "aa", "a", "aa"},
      {"", "a", "b", ""},
      {"xyz", "q", "r", "xyz"},
      {"abab", "ab", "", ""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(SubstituiTexto(c.texto, c.de, c.para), QString::fromUtf8(c.expected)) << c.texto;
}

TEST(ValorAposIgual, TakesAtMost22CharactersAfterTheFirstEquals) {
  // Without an equals sign the text is taken from its start, still cut at 22 characters: "sem
  // sinal de igual nenhum aqui" ends at "nen". Only the first sign splits, so "A=B=C" keeps "B=C".
  struct Case {
    const char* texto;
    const char* expected;
  } cases[] = {
      {"CODIGO=1234", "1234"},
      {"sem sinal de igual nenhum aqui", "sem sinal de igual nen"},
      {"X=123456789012345678901234567890", "1234567890123456789012"},
      {"A=B=C", "B=C"},
      {"=", ""},
      {"", ""},
      {"CODIGO=", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(ValorAposIgual(c.texto), QString::fromUtf8(c.expected)) << c.texto;
}

TEST(AlternaBlocosSql, ActivatesAndRemovesBlocksAsARoundTrip) {
  // A removed block is a single SQL comment, with its parameters written with two colons.
  // Activating it closes the comment around each marker, so the body becomes live SQL, and turns
  // ::A into :A.
  const QString removido = QStringLiteral(
      "SELECT * FROM T WHERE 1 = 1\n"
      "/*X(R) AND A = ::A X(R)*/\n"
      "/*Y(R) AND B = ::B Y(R)*/\n"
      "ORDER BY 1");
  const QString xAtivo = QStringLiteral(
      "SELECT * FROM T WHERE 1 = 1\n"
      "/*X(I)*/ AND A = :A /*X(F)*/\n"
      "/*Y(R) AND B = ::B Y(R)*/\n"
      "ORDER BY 1");
  EXPECT_EQ(AlternaBlocosTexto(removido, {QStringLiteral("X")}, true), xAtivo);
  // Removal must restore the text character for character, so that a query can be switched back
  // and forth any number of times.
  EXPECT_EQ(AlternaBlocosTexto(xAtivo, {QStringLiteral("X")}, false), removido);
  // Already in the requested state: unchanged.
  EXPECT_EQ(AlternaBlocosTexto(removido, {QStringLiteral("X")}, false), removido);
  EXPECT_EQ(AlternaBlocosTexto(xAtivo, {QStringLiteral("X")}, true), xAtivo);
  // Several names, several blocks of one name.
  const QString dois = QStringLiteral("/*X(R) :a X(R)*/ mid /*X(R) :b X(R)*/");
  EXPECT_EQ(AlternaBlocosTexto(dois, {QStringLiteral("X")}, true),
            QStringLiteral("/*X(I)*/ :a /*X(F)*/ mid /*X(I)*/ :b /*X(F)*/"));
  const QString ambos = AlternaBlocosTexto(removido, {QStringLiteral("X"), QStringLiteral("Y")}, true);
  EXPECT_TRUE(ambos.contains(QStringLiteral("/*Y(I)*/ AND B = :B /*Y(F)*/")));
  // The names are given in the opposite order here: the result does not depend on the order in
  // which blocks are switched.
  EXPECT_EQ(AlternaBlocosTexto(ambos, {QStringLiteral("Y"), QStringLiteral("X")}, false), removido);
}

TEST(AlternaBlocosSql, ClosingMarkerIsTheOneAfterItsOpening) {
  // A stray closing marker before the block must not pair with its opening.
  const QString texto = QStringLiteral("-- X(R)*/ note\n/*X(R) AND A = ::A X(R)*/");
  // The stray marker comes before the opening one. Pairing the two would rewrite the note and
  // leave the real block half changed.
  EXPECT_EQ(AlternaBlocosTexto(texto, {QStringLiteral("X")}, true),
            QStringLiteral("-- X(R)*/ note\n/*X(I)*/ AND A = :A /*X(F)*/"));
  // An opening marker without a closing one after it: nothing changes.
  const QString aberto = QStringLiteral("X(R)*/ /*X(R) :a");
  // Both markers are present but in the wrong order, which counts as an unclosed block.
  EXPECT_EQ(AlternaBlocosTexto(aberto, {QStringLiteral("X")}, true), aberto);
}

TEST(HabilitaControles, EditsBecomeReadOnlyOtherControlsDisabled) {
  // The panel owns the controls created below and deletes them when it goes out of scope.
  QWidget painel;
  auto* grupo = new QGroupBox(&painel);
  auto* edit = new QLineEdit(grupo);
  auto* numero = new TNumEdit(grupo);  // an edit control of its own kind
  auto* botao = new QPushButton(grupo);
  auto* speed = new QToolButton(&painel);
  auto* check = new QCheckBox(&painel);
  auto* data = new QDateEdit(&painel);
  auto* combo = new QComboBox(&painel);
  combo->setEditable(true);
  auto* grade = new QTableView(&painel);
  auto* radios = new QGroupBox(&painel);
  auto* r1 = new QRadioButton(radios);
  // A group box with radio buttons directly in it is switched as one control, while grupo, which
  // has none, is only a container to walk through.
  new QRadioButton(radios);
  auto* radioSolto = new QRadioButton(&painel);

  HabilitaControles(&painel, false);
  // A plain edit stays enabled when locked, so its text can still be selected and copied.
  EXPECT_TRUE(edit->isReadOnly());
  EXPECT_TRUE(edit->isEnabled());
  EXPECT_FALSE(numero->isEnabled());
  EXPECT_FALSE(numero->isReadOnly());
  EXPECT_FALSE(botao->isEnabled());
  EXPECT_FALSE(speed->isEnabled());
  EXPECT_FALSE(check->isEnabled());
  EXPECT_FALSE(data->isEnabled());
  EXPECT_FALSE(combo->isEnabled());
  EXPECT_FALSE(grade->isEnabled());
  EXPECT_FALSE(radios->isEnabled());
  // isEnabledTo(radios) leaves out the group's own state. It shows that r1 was not disabled itself
  // and is only off because its group is.
  EXPECT_TRUE(radios->isEnabled() == false && r1->isEnabledTo(radios));
  // Containers and unlisted controls keep their state.
  EXPECT_TRUE(painel.isEnabled());
  EXPECT_TRUE(grupo->isEnabled());
  EXPECT_TRUE(radioSolto->isEnabled());
  // Inner parts of a control are its own: the combo's line edit is untouched.
  EXPECT_FALSE(combo->lineEdit()->isReadOnly());

  // Enabling has to undo both ways of locking: the read-only flag of the edit and the disabled
  // state of the others.
  HabilitaControles(&painel, true);
  EXPECT_FALSE(edit->isReadOnly());
  EXPECT_TRUE(numero->isEnabled());
  EXPECT_TRUE(botao->isEnabled());
  EXPECT_TRUE(speed->isEnabled());
  EXPECT_TRUE(check->isEnabled());
  EXPECT_TRUE(data->isEnabled());
  EXPECT_TRUE(combo->isEnabled());
  EXPECT_TRUE(grade->isEnabled());
  EXPECT_TRUE(radios->isEnabled());
  HabilitaControles(nullptr, false);  // no container: nothing to do
}

// ---- database routines

class UKovarDb : public FrameDbSuite {};

TEST_F(UKovarDb, SessionUserCompanyAndServerClock) {
  EXPECT_EQ(UsuarioAtual(), QStringLiteral("OPER1"));
  tdb().exec(QStringLiteral(
      "INSERT INTO kovar_fis.empresa (codigo_empresa, razao_social) VALUES (7, 'Sete') ON CONFLICT DO NOTHING;"
      "INSERT INTO kovar.usuario_empresa (usuario, codigo_empresa) VALUES ('OPER1', 7) ON CONFLICT DO NOTHING"));
  // The current company is state of the database session, so it is set over the connection that
  // EmpresaAtual then reads.
  exec(QStringLiteral("CALL pkg_kovar.set_empresa(7)"));
  const Variant empresa = EmpresaAtual();
  EXPECT_EQ(empresa.type(), Variant::Type::Integer);
  EXPECT_EQ(empresa.toInt(), 7);
  const double agora = rtl::fromQDateTime(QDateTime::currentDateTime()).days;
  // Dates count in days, so 60.0 / 86400 is one minute: room for the query and for a small
  // difference between the two clocks.
  EXPECT_NEAR(DataHoraServidor().days, agora, 60.0 / 86400);
  // Whole seconds, as SYSDATE.
  const double s = DataHoraServidor().days * 86400;
  // Days times 86400 gives seconds. The tolerance only absorbs floating-point rounding; a fraction
  // such as 0.4 s would fail.
  EXPECT_NEAR(s, std::round(s), 1e-3);
}

// A station moved ahead by the test clock finds the server moved as far. The
// server's own clock goes on meanwhile: a read may fall into the next second.
TEST_F(UKovarDb, TheServerClockMovesWithTheTestClock) {
  const QDateTime antes = rtl::toQDateTime(DataHoraServidor());
  // Whole seconds of server time since the first reading, asked anew at each call.
  const auto passados = [&antes] { return antes.secsTo(rtl::toQDateTime(DataHoraServidor())); };
  {
    // The test clock acts for as long as this object lives; the check after the block shows that
    // the server time is back to normal.
    ui::seam::TestClock relogio;
    EXPECT_LE(passados(), 1);
    relogio.advance(2 * 60 * 1000);
    EXPECT_GE(passados(), 120);
    EXPECT_LE(passados(), 121);
    // The skew adds to the advance instead of replacing it: 120 seconds less 30 gives 90.
    relogio.setServerSkew(-30 * 1000);
    EXPECT_GE(passados(), 90);
    EXPECT_LE(passados(), 91);
  }
  EXPECT_LE(passados(), 1);
}

TEST_F(UKovarDb, DataHoraServidorAdvancesInsideATransaction) {
  banco().startTransaction();
  const rtl::DateTime antes = DataHoraServidor();
  // PostgreSQL's now() stands still within a transaction, so a routine built on it would show no
  // progress here. Two whole-second readings 1.2 seconds apart differ by at least one, which is
  // why the limit below is 1.0 and not 1.2.
  exec(QStringLiteral("SELECT pg_sleep(1.2)"));
  const rtl::DateTime depois = DataHoraServidor();
  banco().rollback();
  // The transaction began before the wait; the server's clock did not stop.
  EXPECT_GE((depois.days - antes.days) * 86400, 1.0 - 1e-3);
}

TEST_F(UKovarDb, NomeEmpresa) {
  tdb().exec(
      QStringLiteral("INSERT INTO kovar_fis.empresa (codigo_empresa, razao_social) VALUES "
                     "(1, 'Frigorífico São João Ltda') ON CONFLICT DO NOTHING"));
  // Clears the counters so that the check for zero statements covers just the two calls below.
  handle()->resetStats();
  EXPECT_EQ(NomeEmpresa(0), QStringLiteral("<Todas>"));
  EXPECT_EQ(NomeEmpresa(-3), QStringLiteral("<Todas>"));
  EXPECT_EQ(handle()->stats().statements, 0u);  // no query for those
  // The stored name is in mixed case; the result is in capitals, accented letters included.
  EXPECT_EQ(NomeEmpresa(1), QStringLiteral("FRIGORÍFICO SÃO JOÃO LTDA"));
  // An unknown company gives an empty text, not an error.
  EXPECT_EQ(NomeEmpresa(99), QString());
}

TEST_F(UKovarDb, BuscaCampo) {
  tdb().exec(QStringLiteral(
      "INSERT INTO kovar_fis.empresa (codigo_empresa, razao_social, sif) VALUES "
      "(21, 'Empresa A', '100'), (22, 'Empresa B', NULL), (23, 'Empresa C', '100') ON CONFLICT DO NOTHING"));
  const QString t = QStringLiteral("KOVAR_FIS.EMPRESA");
  // The arguments are the table, the column wanted, the key column, an optional extra condition
  // and the key value.
  EXPECT_EQ(BuscaCampo(t, "RAZAO_SOCIAL", "CODIGO_EMPRESA", "", Variant(21)).toString(),
            QStringLiteral("Empresa A"));
  // The key's type need not match the column's: 21.0 and the text "22" both find their rows in a
  // numeric column.
  EXPECT_EQ(BuscaCampo(t, "RAZAO_SOCIAL", "CODIGO_EMPRESA", "", Variant(21.0)).toString(),
            QStringLiteral("Empresa A"));
  EXPECT_EQ(BuscaCampo(t, "RAZAO_SOCIAL", "CODIGO_EMPRESA", "", Variant("22")).toString(),
            QStringLiteral("Empresa B"));
  EXPECT_TRUE(BuscaCampo(t, "RAZAO_SOCIAL", "CODIGO_EMPRESA", "", Variant(99)).isNull());
  // The row exists but its column is null. The result is the same as for a missing row, so a
  // caller cannot tell the two apart.
  EXPECT_TRUE(BuscaCampo(t, "SIF", "CODIGO_EMPRESA", "", Variant(22)).isNull());  // null column
  // A text key column compared with a number, and the condition line.
  EXPECT_EQ(BuscaCampo(t, "RAZAO_SOCIAL", "SIF", "CODIGO_EMPRESA > 22", Variant(100)).toString(),
            QStringLiteral("Empresa C"));
  // Whatever the screen's decimal separator, 21.5 is not 21 nor 215.
  rtl::setSeparators(u',', u'.');
  // A number turned into text with the screen's separators could be read back as 215, or lose its
  // fraction and match company 21. Both settings must find nothing.
  EXPECT_TRUE(BuscaCampo(t, "RAZAO_SOCIAL", "CODIGO_EMPRESA", "", Variant(21.5)).isNull());
  rtl::setSeparators(u'.', u',');
  EXPECT_TRUE(BuscaCampo(t, "RAZAO_SOCIAL", "CODIGO_EMPRESA", "", Variant(21.5)).isNull());
  // The separators stay set after the call, so the test returns to the pair it started with.
  rtl::setSeparators(u',', u'.');
  // A date key.
  exec(QStringLiteral("DELETE FROM KOVAR.CLAUSULA_IN WHERE CHAVE = 5"));
  exec(QStringLiteral("INSERT INTO KOVAR.CLAUSULA_IN (CHAVE, DATA) VALUES (5, '2024-03-01 10:20:30')"));
  // A date and time is one number of days: the date is the whole part and 10:20:30 adds 37230 /
  // 86400, about 0.4309. The match must hold to the second after that fraction is turned back into
  // a time.
  const rtl::DateTime d{rtl::EncodeDate(2024, 3, 1).days + rtl::EncodeTime(10, 20, 30, 0).days};
  EXPECT_EQ(BuscaCampo("KOVAR.CLAUSULA_IN", "CHAVE", "DATA", "", Variant(d)).toInt(), 5);
  // A failing statement raises an error; null is kept for a value that is absent.
  EXPECT_THROW(BuscaCampo(t, "NO_SUCH_COLUMN", "CODIGO_EMPRESA", "", Variant(21)), db::EDatabaseError);
}

TEST_F(UKovarDb, LeConfiguracao) {
  tdb().exec(QStringLiteral("DELETE FROM kovar.config_kovar"));
  // With no configuration row at all the result is null and nothing is thrown.
  EXPECT_TRUE(LeConfiguracao(QStringLiteral("VERSAO_CONTROLE_ESTOQUE")).isNull());
  tdb().exec(QStringLiteral(
      "INSERT INTO kovar.config_kovar (id_config_kovar, versao_controle_estoque) VALUES (1, 2)"));
  EXPECT_EQ(LeConfiguracao(QStringLiteral("VERSAO_CONTROLE_ESTOQUE")).toInt(), 2);
  // The row now exists, but this column was not filled in.
  EXPECT_TRUE(LeConfiguracao(QStringLiteral("ARQUIVO_BALANCA")).isNull());
}

TEST_F(UKovarDb, ProximoSequencial) {
  tdb().exec(
      QStringLiteral("CREATE SEQUENCE IF NOT EXISTS kovar_pcp.sq_teste_frame; "
                     "GRANT USAGE, SELECT ON SEQUENCE kovar_pcp.sq_teste_frame TO \"KOVAR_USER\""));
  // Outer spaces and letter case do not matter: this call and the next name the same sequence, so
  // the second number is one higher.
  const double a = ProximoSequencial(QStringLiteral(" KOVAR_PCP.SQ_TESTE_FRAME "));
  const double b = ProximoSequencial(QStringLiteral("kovar_pcp.sq_teste_frame"));
  EXPECT_EQ(b, a + 1);
  // The message carries the trimmed name with its case as given.
  EXPECT_EQ(messageOf([] { ProximoSequencial(QStringLiteral(" NOPE ")); }),
            QStringLiteral("Sequence NOPE não existe!"));
  EXPECT_EQ(messageOf([] { ProximoSequencial(QStringLiteral("x'); drop table t; --")); }),
            QStringLiteral("Sequence x'); drop table t; -- não existe!"));
  // Inside a transaction the failure undoes only itself.
  banco().startTransaction();
  // In PostgreSQL a failed statement blocks the rest of its transaction unless it is undone to a
  // savepoint. The next call succeeding shows that the failure was contained, and its b + 1 that
  // no number was used up.
  EXPECT_THROW(ProximoSequencial(QStringLiteral("NOPE")), rtl::Exception);
  EXPECT_EQ(ProximoSequencial(QStringLiteral("kovar_pcp.sq_teste_frame")), b + 1);
  banco().rollback();
}

TEST_F(UKovarDb, ClausulaIn) {
  // Rows left under this key by an earlier run would spoil the comparison below.
  LimpaClausulaIn(99);
  InsereClausulaIn(99, Variant(12));
  InsereClausulaIn(99, Variant(3.25));
  const rtl::DateTime d{rtl::EncodeDate(2025, 12, 31).days + rtl::EncodeTime(23, 59, 58, 0).days};
  InsereClausulaIn(99, Variant(d));
  InsereClausulaIn(99, Variant("ABC"));
  // Each value goes into the column for its type and leaves the other two null, shown as "-".
  // PostgreSQL sorts nulls last, so the numbers come first, 3.25 before 12, then the date and then
  // the text.
  EXPECT_EQ(
      valor("SELECT string_agg(coalesce(numero::text,'-') || '|' || coalesce(to_char(data, "
            "'YYYY-MM-DD HH24:MI:SS'),'-') || '|' || coalesce(caracter,'-'), ';' ORDER BY numero, data, "
            "caracter) FROM KOVAR.CLAUSULA_IN WHERE CHAVE = 99"),
      QStringLiteral("3.25|-|-;12|-|-;-|2025-12-31 23:59:58|-;-|-|ABC"));
  // The screen's separators do not change the number stored.
  rtl::setSeparators(u'.', u',');
  InsereClausulaIn(98, Variant(1.5));
  rtl::setSeparators(u',', u'.');
  InsereClausulaIn(98, Variant(2.5));
  EXPECT_EQ(
      valor("SELECT string_agg(numero::text, ';' ORDER BY numero) FROM KOVAR.CLAUSULA_IN WHERE CHAVE = 98"),
      QStringLiteral("1.5;2.5"));
  // Refused types write nothing.
  for (const Variant& v : {Variant(true), Variant(), Variant::null()}) {
    // Booleans, unassigned and null values are refused with the same message, and the count below
    // shows that the refusal comes before anything is stored.
    EXPECT_EQ(messageOf([&] { InsereClausulaIn(97, v); }), QStringLiteral("Tipo de dado inválido!"));
  }
  EXPECT_EQ(valor("SELECT count(*) FROM KOVAR.CLAUSULA_IN WHERE CHAVE = 97"), QStringLiteral("0"));
  LimpaClausulaIn(99);
  EXPECT_EQ(valor("SELECT count(*) FROM KOVAR.CLAUSULA_IN WHERE CHAVE = 99"), QStringLiteral("0"));
  // Clearing key 99 must leave the two rows of key 98 alone.
  EXPECT_EQ(valor("SELECT count(*) FROM KOVAR.CLAUSULA_IN WHERE CHAVE = 98"), QStringLiteral("2"));
  LimpaClausulaIn(98);
}

TEST_F(UKovarDb, LayoutExpAtivoAndMarcaUso) {
  tdb().exec(
      QStringLiteral("INSERT INTO kovar_ven.layout_exp (id_layout_exp, descricao, ativo) VALUES "
                     "(501, 'Caixa', 1), (502, 'Antigo', 0) ON CONFLICT DO NOTHING"));
  EXPECT_EQ(LayoutExpAtivo(501), 1.0);
  // An inactive layout and an unknown one both give zero, so zero does not prove that the layout
  // exists.
  EXPECT_EQ(LayoutExpAtivo(502), 0.0);
  EXPECT_EQ(LayoutExpAtivo(999), 0.0);
  MarcaUsoLayoutExp(QStringLiteral("data_base"), 501);
  // The cast turns the boolean into 1 or 0, so the expected text is plain.
  EXPECT_EQ(
      valor("SELECT (data_utilizacao IS NOT NULL)::int FROM kovar_ven.layout_exp WHERE id_layout_exp = 501"),
      QStringLiteral("1"));
  EXPECT_EQ(
      valor("SELECT (data_utilizacao IS NULL)::int FROM kovar_ven.layout_exp WHERE id_layout_exp = 502"),
      QStringLiteral("1"));
  // An unknown database name is an error here, while FindDatabase just returns null for one.
  EXPECT_THROW(MarcaUsoLayoutExp(QStringLiteral("Outra_Base"), 501), rtl::Exception);
  // The name matches in any letter case, and the result is the station's own database object, not
  // a copy.
  EXPECT_EQ(FindDatabase(QStringLiteral("DATA_BASE")), &banco());
  EXPECT_EQ(FindDatabase(QStringLiteral("Outra")), nullptr);
}

TEST_F(UKovarDb, MensagemPkg) {
  const QString bruto = QStringLiteral("ERROR: duplicate key value violates unique constraint \"x\"");
  EXPECT_EQ(MensagemPkg(bruto), QStringLiteral("Registro já cadastrado!"));
  const QString semTexto = QStringLiteral("algo que nenhum padrão conhece 12345");
  // A text that matches no known pattern comes back unchanged, so the original error is not lost.
  EXPECT_EQ(MensagemPkg(semTexto), semTexto);
}

TEST_F(UKovarDb, SubstituiNoSqlAndAlternaBlocosOnAQuery) {
  db::Query q(banco());
  q.add(QStringLiteral("SELECT CODIGO_EMPRESA FROM KOVAR_FIS.EMPRESA WHERE 1 = 1"));
  q.add(QStringLiteral("/*EMP(R) AND CODIGO_EMPRESA = ::EMPRESA EMP(R)*/"));
  q.add(QStringLiteral("AND CODIGO_EMPRESA = #ALVO#"));
  SubstituiNoSql(q, QStringLiteral("#ALVO#"), QStringLiteral("CODIGO_EMPRESA"));
  // The lines of the query count from zero, so this is the third one added.
  EXPECT_EQ(q.SQL().at(2), QStringLiteral("AND CODIGO_EMPRESA = CODIGO_EMPRESA"));
  // The block is still a comment and its ::EMPRESA does not count as a parameter. Once activated
  // it becomes :EMPRESA, and the parameter list must follow the text.
  EXPECT_EQ(q.paramCount(), 0);
  AlternaBlocosSql(q, {QStringLiteral("EMP")}, true);
  EXPECT_EQ(q.SQL().size(), 3);
  // Stops the test here if the parameter is missing, because the next line reads it by index.
  ASSERT_EQ(q.paramCount(), 1);
  EXPECT_EQ(q.Params(0).name().toUpper(), QStringLiteral("EMPRESA"));
  AlternaBlocosSql(q, {QStringLiteral("EMP")}, false);
  EXPECT_EQ(q.paramCount(), 0);
  EXPECT_EQ(q.SQL().at(1), QStringLiteral("/*EMP(R) AND CODIGO_EMPRESA = ::EMPRESA EMP(R)*/"));
}

TEST_F(UKovarDb, LeParametrosSessaoReadsInOrderAndDeletesOnlyThisSession) {
  exec(QStringLiteral("DELETE FROM KOVAR.KOVAR_SESSION"));
  EXPECT_EQ(LeParametrosSessao(), QString());
  exec(
      QStringLiteral("INSERT INTO KOVAR.KOVAR_SESSION (name, n_value, c_value) VALUES "
                     "('*BDE*LANGUAGE', 3, '3'), ('*BDE*SERVER NAME', 1, 'srv'), "
                     "('*BDE*DEFAULT COMPANY', 2, NULL), ('*BDE*LANGUAGE', 4, '2'), ('OUTRA', 0, 'x'), "
                     "('X*BDE*Y', 5, 'z')"));
  // Another session's rows are not this library's.
  auto outra = testsupport::connectStation(tdb().params(QStringLiteral("OPER1"), QStringLiteral("senha1")));
  // The database object is given a plain pointer to the connection, which outra owns. Declaring
  // outra first makes it outlive the object.
  db::Database outraBase(QStringLiteral("Outra"));
  outraBase.setHandle(outra.get());
  {
    db::Query q(outraBase);
    q.setSQL(QStringLiteral(
        "INSERT INTO KOVAR.KOVAR_SESSION (name, n_value, c_value) VALUES ('*BDE*LANGUAGE', 1, '9')"));
    q.ExecSQL();
  }
  // Rows come in the order of n_value, not of insertion, and lose the *BDE* prefix. A null value
  // leaves nothing after the equals sign, and a repeated name is kept twice.
  EXPECT_EQ(LeParametrosSessao(),
            QStringLiteral("SERVER NAME=srv\nDEFAULT COMPANY=\nLANGUAGE=3\nLANGUAGE=2\n"));
  // Only names that begin with the prefix are read and deleted, so X*BDE*Y stays although it
  // contains it.
  EXPECT_EQ(valor("SELECT string_agg(name, ',' ORDER BY name) FROM KOVAR.KOVAR_SESSION"),
            QStringLiteral("OUTRA,X*BDE*Y"));
  db::Query q(outraBase);
  q.setSQL(QStringLiteral("SELECT count(*) FROM KOVAR.KOVAR_SESSION"));
  q.Open();
  // The other session still sees its own row, although its name matches those deleted in this one.
  EXPECT_EQ(q.Fields(0).AsInteger(), 1);
  q.Close();
  outraBase.close();
  exec(QStringLiteral("DELETE FROM KOVAR.KOVAR_SESSION"));
}

TEST_F(UKovarDb, RoutinesRunFromAnotherThread) {
  tdb().exec(
      QStringLiteral("CREATE SEQUENCE IF NOT EXISTS kovar_pcp.sq_teste_thread; "
                     "GRANT USAGE, SELECT ON SEQUENCE kovar_pcp.sq_teste_thread TO \"KOVAR_USER\""));
  std::atomic<int> falhas{0};
  std::vector<double> numeros;
  std::mutex m;
  auto trabalho = [&] {
    for (int i = 0; i < 20; ++i) {
      // An exception leaving a thread's function would end the whole program, so failures are
      // counted and checked after the threads are done.
      try {
        const double n = ProximoSequencial(QStringLiteral("kovar_pcp.sq_teste_thread"));
        DataHoraServidor();
        EmpresaAtual();
        // The lock is taken only after the database calls, so they can overlap between threads; it
        // protects nothing but the vector.
        std::lock_guard l(m);
        numeros.push_back(n);
      } catch (...) {
        ++falhas;
      }
    }
  };
  std::thread t1(trabalho), t2(trabalho);
  // The main thread does the same work beside the two others: three times 20 calls give the 60
  // numbers expected below.
  trabalho();
  t1.join();
  t2.join();
  EXPECT_EQ(falhas.load(), 0);
  // Both threads have been joined, so the vector can be read without the lock. Sorting puts equal
  // values side by side, where adjacent_find sees them.
  std::sort(numeros.begin(), numeros.end());
  EXPECT_EQ(numeros.size(), 60u);
  EXPECT_EQ(std::adjacent_find(numeros.begin(), numeros.end()), numeros.end());  // no value twice
}

TEST(UKovarNoLibrary, RoutinesFailClearlyWithoutTheDataModule) {
  frame::LibExit();
  // The checks below only mean something once the data module is gone, so the test stops if it is
  // still there.
  ASSERT_EQ(DataModule_Library, nullptr);
  // A routine that needs the session raises an error it can report, while a lookup by name simply
  // finds nothing.
  EXPECT_THROW(UsuarioAtual(), rtl::Exception);
  EXPECT_EQ(FindDatabase(QStringLiteral("Data_Base")), nullptr);
}

}  // namespace
