// The label station's login against the real server: the operator's print
// rights as the line types listed, the lines, the default line and the
// processes, the station's printer port, the password proven by a
// connection of its own, the refusals of OK with their texts, the
// production-location rule and the release login.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <functional>

#include "db/database.h"
#include "labelling/u_impressaoetiquetas.h"
#include "labelling/u_impressaoetiquetaslogin.h"
#include "labelling/u_loginliberacaopesagemdesossa.h"
#include "testsupport/env_guard.h"
#include "testsupport/errors.h"
#include "testsupport/frame_db_suite.h"
#include "ui/application.h"
#include "ui/seam.h"

namespace {

// Counts the label screens that the login made and freed.
class TelasLiberadas : public QObject {
 public:
  // The filter watches only what happens to the login itself, so the label screen must be its
  // direct child to be counted. Build the counter before the password is typed, because the screen
  // is made and freed within that one call.
  explicit TelasLiberadas(QObject* login) { login->installEventFilter(this); }
  int liberadas = 0;

 protected:
  bool eventFilter(QObject*, QEvent* e) override {
    // Qt sends ChildRemoved to the parent also when a child is merely moved to another parent, so
    // the tests check the global pointer for null beside this count. The child may already be
    // partly destroyed here: only its QObject name is read, with no cast to the screen's class.
    if (e->type() == QEvent::ChildRemoved &&
        static_cast<QChildEvent*>(e)->child()->objectName() == QLatin1String("F_ImpressaoEtiquetas"))
      ++liberadas;
    // False passes the event on, so the login behaves as it would without the counter.
    return false;
  }
};

bool mostrou(const std::vector<ui::seam::Shown>& v, const QString& nome) {
  for (const auto& s : v)
    if (s.name == nome) return true;
  return false;
}

// Holds one form per test over rows inserted once for the whole suite. A test that changes rows
// must leave them as SetUpTestSuite made them: TearDown resets the print rights, the first
// station's port, the location rule and the users' locations, and the tests put back the rest
// themselves.
class Login : public FrameDbSuite {
 protected:
  // This static method hides the base one, so the base set-up is called by hand, and first, before
  // the database is used.
  static void SetUpTestSuite() {
    FrameDbSuite::SetUpTestSuite();
    // The second user needs a real server role, because a password is proven by opening a
    // connection with it. The release login tests use this one.
    tdb().createLoginRole(QStringLiteral("OPER2"), QStringLiteral("outra"));
    tdb().exec(QStringLiteral(R"SQL(
INSERT INTO kovar_fis.empresa (codigo_empresa, razao_social) VALUES (1, 'EMPRESA UM'), (2, 'EMPRESA DOIS');
INSERT INTO kovar.usuario_empresa (usuario, codigo_empresa) VALUES ('OPER1', 1), ('OPER1', 2);
INSERT INTO kovar.config_kovar (id_config_kovar, arquivo_balanca) VALUES (1, '/var/lib/balanca/peso.txt');
INSERT INTO kovar_rh.funcionario (nome, username, imprimir_etiqueta_desossa, imprimir_etiqueta_miudos,
                                  imprimir_etiqueta_tendal, imprimir_etiqueta_embutidos,
                                  imprimir_etiq_industrializado, permite_alterar_lote_imp_eqta)
VALUES ('Operador', 'OPER1', 1, 1, 1, 1, 1, 0), ('Outro', 'OPER2', 1, 0, 0, 0, 0, 1);
INSERT INTO kovar_pcp.linha_producao (id_linha_producao, descricao, codigo_empresa, codigo_fabrica, tipo_processo,
                                      ativa, possui_etapas_producao, pre_etiqueta_saida_producao)
VALUES (10, 'B DESOSSA', 1, '01', 'D', 1, 0, NULL),
       (11, 'A DESOSSA POR PROCESSOS', 1, '01', 'D', 1, 1, 1),
       (12, 'C MIUDOS', 1, '01', 'M', 1, NULL, NULL),
       (13, 'D EMBUTIDOS', 1, '01', 'E', 1, 0, NULL),
       (14, 'E TENDAL', 1, '01', 'T', 1, 0, NULL),
       (15, 'F INDUSTRIALIZADOS', 1, '01', 'I', 1, 0, NULL),
       (16, '0 DESOSSA INATIVA', 1, '01', 'D', 0, 0, NULL),
       (17, '0 SEM O USUARIO', 1, '01', 'D', 1, 0, NULL),
       (20, 'G DESOSSA DA EMPRESA DOIS', 2, '02', 'D', 1, 0, NULL);
INSERT INTO kovar_pcp.usuario_linha_producao (id_linha_producao, usuario)
SELECT l, 'OPER1' FROM unnest(ARRAY[10, 11, 12, 13, 14, 15, 16, 20]) l;
INSERT INTO kovar_pcp.processo (id_processo, descricao) VALUES (1, 'EMBALAGEM'), (2, 'CORTE'), (3, 'PALETIZACAO');
INSERT INTO kovar_pcp.linha_producao_processo (id_linha_producao_processo, id_linha_producao, id_processo,
                                               sequencia, pesagem_entrada, pesagem_saida)
VALUES (100, 11, 1, 2, 'M', 'M'), (101, 11, 2, 1, 'A', 'M'), (102, 11, 3, 0, 'M', 'A');
-- Running orders: line 10 (hours running), 11 (resumed), 13 and 20; line 12
-- has none: a stopped one, one whose hours ended and a closed one.
INSERT INTO kovar_pcp.tabela_pcp (id_tabela_pcp, descricao, codigo_empresa, id_linha_producao, situacao,
                                  data_encerramento)
VALUES (1, 'OP 10', 1, 10, 'A', NULL), (2, 'OP 11', 1, 11, 'A', NULL), (3, 'OP 12 PARADA', 1, 12, 'A', NULL),
       (4, 'OP 12 FIM', 1, 12, 'A', NULL), (5, 'OP 12 ENCERRADA', 1, 12, 'A', LOCALTIMESTAMP(0)),
       (6, 'OP 13', 1, 13, 'A', NULL), (7, 'OP 20', 2, 20, 'A', NULL);
INSERT INTO kovar_pcp.historico_horas_tabela_pcp (id_historico_horas_tabela_pcp, id_tabela_pcp, situacao,
                                                  data_inicio, data_fim)
VALUES (1, 1, 'A', LOCALTIMESTAMP(0), NULL), (2, 2, 'S', LOCALTIMESTAMP(0), NULL),
       (3, 3, 'P', LOCALTIMESTAMP(0), NULL), (4, 4, 'A', LOCALTIMESTAMP(0), LOCALTIMESTAMP(0)),
       (5, 5, 'A', LOCALTIMESTAMP(0), NULL), (6, 6, 'A', LOCALTIMESTAMP(0), NULL),
       (7, 7, 'A', LOCALTIMESTAMP(0), NULL);
INSERT INTO kovar_pcp.parametro_balanca (id_parametro_balanca, codigo_empresa, estacao, porta_impressora_1)
VALUES (1, 1, 'ESTLOGIN01', 'ZEBRA'), (2, 2, 'ESTLOGIN01', 'LPT2');
INSERT INTO kovar_pcp.parametro_usuario_estorno (codigo_empresa, usuario, tipo_permissao_estorno, forma_leitura)
VALUES (1, 'oper1', 'U', 'A'), (2, 'OPER1', 'T', 'M');
INSERT INTO kovar_mat.tipo_movimentacao (codigo_tipo_movimentacao, descricao, codigo_especie)
VALUES (61, 'PRODUCAO', 'PRD');
INSERT INTO kovar_pcp.parametros (id_parametros, codigo_empresa, producao_por_local, producao)
VALUES (1, 1, NULL, 61), (2, 2, 1, 61);
-- A scale of the station for each company, without ports.
INSERT INTO kovar_pcp.balanca (id_balanca, nome_modelo_balanca, rotina) VALUES (1, 'GENERICA', 'G');
INSERT INTO kovar_pcp.parametro_balanca_item (id_parametro_balanca_item, id_parametro_balanca, id_balanca, padrao,
                                              descricao_balanca)
VALUES (1, 1, 1, 1, 'BALANCA UM'), (2, 2, 1, 1, 'BALANCA DOIS');
INSERT INTO kovar_pcp.local_producao (id_local_producao, descricao) VALUES (5, 'MESA 5'), (3, 'MESA 3');
)SQL"));
  }

  void SetUp() override {
    FrameDbSuite::SetUp();
    // CreateForm stores the new form in the global pointer passed to it; the tests and the helpers
    // below reach the form through that global.
    ui::Application::instance().CreateForm(F_ImpressaoEtiquetasLogin);
    ASSERT_NE(F_ImpressaoEtiquetasLogin, nullptr);
  }
  void TearDown() override {
    delete F_ImpressaoEtiquetasLogin;
    // Deleting the form must also clear its global, or later code would follow a dangling pointer.
    EXPECT_EQ(F_ImpressaoEtiquetasLogin, nullptr);
    // This runs even when a failed ASSERT has left the test early, so the next test still finds
    // the starting rows. The port is among them because OK writes the typed port to the station's
    // record. The rights are found by username, so a test that renames that employee must restore
    // the name first.
    tdb().exec(QStringLiteral(
        "UPDATE kovar_rh.funcionario SET imprimir_etiqueta_desossa = 1, imprimir_etiqueta_miudos = 1,"
        " imprimir_etiqueta_tendal = 1, imprimir_etiqueta_embutidos = 1, imprimir_etiq_industrializado = 1"
        " WHERE username = 'OPER1';"
        "UPDATE kovar_pcp.parametro_balanca SET porta_impressora_1 = 'ZEBRA' WHERE id_parametro_balanca = 1;"
        "UPDATE kovar_pcp.parametros SET producao_por_local = NULL WHERE id_parametros = 1;"
        "DELETE FROM kovar_pcp.local_producao_usuario;"));
    FrameDbSuite::TearDown();
  }
  static TF_ImpressaoEtiquetasLogin* form() { return F_ImpressaoEtiquetasLogin; }

  // Shows the login as the export does (the activation too).
  static void mostra() {
    form()->show();
    // The focus checks and the activation handler need an active window. The events are then
    // processed so that all of it has happened before the test goes on. Rows that the login reads
    // at show must be changed before this helper is called.
    QApplication::setActiveWindow(form());
    QApplication::processEvents();
  }
  // Types the password and presses Enter in the password box; what was
  // shown on the way is returned.
  static std::vector<ui::seam::Shown> entra(const QString& senha) {
    // The scope must be open before the keys are sent, since it records what is shown during its
    // life. The label screen gets its answer in advance; its modal show would otherwise wait for
    // an operator. The records are returned by value and so outlive the scope.
    ui::seam::Scope scope;
    ui::seam::answerForm(QStringLiteral("F_ImpressaoEtiquetas"), ui::mrCancel);
    // Typed keys are added to the text already there, and a test may log in twice with the same
    // form.
    form()->Edit2->clear();
    QTest::keyClicks(form()->Edit2, senha);
    // The whole of OK runs inside this call: the checks, the proof, the messages and the label
    // screen. When it returns, the form is in its final state.
    QTest::keyClick(form()->Edit2, Qt::Key_Return);
    return scope.shown();
  }
  // Reads the port from the table, not from the combo box, to tell whether OK really stored it.
  static QString porta() {
    return valor(QStringLiteral(
        "SELECT porta_impressora_1 FROM kovar_pcp.parametro_balanca WHERE id_parametro_balanca = 1"));
  }
  // Takes the texts from the combo box and not from the query, so a comparison covers the order
  // and the displayed column as well as the rows.
  static QStringList linhas() {
    QStringList l;
    for (int i = 0; i < form()->DBLookupComboBox2->count(); ++i) l << form()->DBLookupComboBox2->itemText(i);
    return l;
  }

  // As a member it is built before SetUp runs, so the station name is in place when the form is
  // created. It must equal the estacao of the parametro_balanca rows.
  EnvGuard estacao_{"ClientName", QByteArray("ESTLOGIN01")};
};

// The form is never shown here: the texts, the port list and the read-only state must be there
// from its creation.
TEST_F(Login, TheFormAndItsControls) {
  EXPECT_EQ(form()->windowTitle(), QStringLiteral("Login"));
  EXPECT_EQ(form()->Database_Login.databaseName(), QStringLiteral("Database_Login_Etiqueta"));
  EXPECT_EQ(form()->SpeedButton2->toolTip(), QStringLiteral("Loga o usuário"));
  EXPECT_EQ(form()->SpeedButton1->toolTip(), QStringLiteral("Fecha a tela"));
  EXPECT_EQ(form()->GroupBox3->title(), QStringLiteral("Porta Impressora"));
  QStringList portas;
  for (int i = 0; i < form()->ComboBox1->count(); ++i) portas << form()->ComboBox1->itemText(i);
  EXPECT_EQ(portas, (QStringList{"TSPRN", "GENERIC", "PRN", "LPT1", "LPT2", "LPT3", "COM1", "COM2", "COM3"}));
  EXPECT_TRUE(form()->ComboBox1->isEditable());
  EXPECT_EQ(form()->Ok1->text(), QStringLiteral("&Ok"));
  EXPECT_EQ(form()->Cancel1->text(), QStringLiteral("&Cancel"));
  EXPECT_TRUE(form()->Edit1->isReadOnly());
  EXPECT_EQ(form()->Edit2->echoMode(), QLineEdit::Password);
  // The data source names are the queries themselves, not separate objects between query and
  // control.
  EXPECT_EQ(form()->DS_Linha, form()->Q_Linha);
  EXPECT_EQ(form()->dsProcesso, form()->Q_Processo);
  // The comparison is exact, down to the space after the marker, so nothing may be put before it
  // in these statements.
  for (const QString& sql :
       {TF_ImpressaoEtiquetasLogin::SqlDireitos(), TF_ImpressaoEtiquetasLogin::SqlLinhaPadrao(),
        TF_ImpressaoEtiquetasLogin::SqlDireitosUsuarioEstorno()})
    EXPECT_TRUE(sql.startsWith(QStringLiteral("SELECT /*PRG# 4901*/ "))) << sql.toStdString();
}

TEST_F(Login, ShowListsTheLinesOfTheRightsWithTheSessionAndTheStation) {
  mostra();
  EXPECT_EQ(form()->Edit1->text(), QStringLiteral("OPER1"));
  // The user name is filled in and read-only, so the operator can type the password at once.
  EXPECT_EQ(form()->focusWidget(), form()->Edit2);
  // -1 stands for no location; it stays until OK finds one for the user.
  EXPECT_EQ(form()->ID_Local_Producao, -1);
  // Active lines of the user's companies, by description.
  EXPECT_EQ(linhas(), (QStringList{"A DESOSSA POR PROCESSOS", "B DESOSSA", "C MIUDOS", "D EMBUTIDOS",
                                   "E TENDAL", "F INDUSTRIALIZADOS", "G DESOSSA DA EMPRESA DOIS"}));
  // The default line: the first row of the company's default-line query.
  ASSERT_FALSE(form()->Q_LinhaPadrao->IsEmpty());
  // The form may have left the query on another row. The test compares with whichever row comes
  // first instead of a fixed id, so it does not depend on how the query orders the lines.
  form()->Q_LinhaPadrao->First();
  EXPECT_EQ(form()->DBLookupComboBox2->KeyValue().toInt(),
            form()->Q_LinhaPadrao->FieldByName(QStringLiteral("ID_LINHA_PRODUCAO")).AsInteger());
  // The line query's current row must move with the combo box, because the line's type is read
  // from that row.
  EXPECT_EQ(form()->Q_Linha->FieldByName(QStringLiteral("ID_LINHA_PRODUCAO")).AsInteger(),
            form()->DBLookupComboBox2->KeyValue().toInt());
  EXPECT_EQ(form()->v_origem, form()->Q_Linha->FieldByName(QStringLiteral("TIPO_PROCESSO")).AsString());
  // The station of the first line's company and its port.
  EXPECT_TRUE(form()->parametroPeriferico.Parametrizado);
  // Record 1, not 2: both carry this station's name, and the company of the first line decides.
  EXPECT_EQ(form()->parametroPeriferico.id_parametro_balanca.toInt(), 1);
  // ZEBRA is not one of the nine listed ports; it can be shown because the combo box is editable.
  EXPECT_EQ(form()->ComboBox1->currentText(), QStringLiteral("ZEBRA"));
  EXPECT_EQ(form()->arquivo_balanca, QStringLiteral("/var/lib/balanca/peso.txt"));
  // Company one has NULL in producao_por_local, which counts as no.
  EXPECT_FALSE(form()->UsandoLocalProducao);
}

TEST_F(Login, PrintRightsBecomeTheLineTypesUnderKeyZero) {
  struct Caso {
    const char* nome;
    const char* direitos;  // desossa, miudos, tendal, embutidos, industrializado
    QString letras;        // in alphabetical order
    QStringList linhas;
  };
  // Only a right of exactly 1 counts. In the second case miudos and embutidos give M and E, read
  // back sorted as EM, and the lines of those two types remain. In the third, 2 and NULL give
  // nothing, so T alone is left.
  const Caso casos[] = {
      {"all",
       "1, 1, 1, 1, 1",
       "DEIMT",
       {"A DESOSSA POR PROCESSOS", "B DESOSSA", "C MIUDOS", "D EMBUTIDOS", "E TENDAL", "F INDUSTRIALIZADOS",
        "G DESOSSA DA EMPRESA DOIS"}},
      {"offal and sausages", "0, 1, 0, 1, 0", "EM", {"C MIUDOS", "D EMBUTIDOS"}},
      {"a 2 is no right", "2, 0, 1, NULL, 0", "T", {"E TENDAL"}},
      {"none", "0, 0, 0, 0, 0", "", {}},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nome);
    tdb().exec(QStringLiteral(
                   "UPDATE kovar_rh.funcionario SET (imprimir_etiqueta_desossa, imprimir_etiqueta_miudos,"
                   " imprimir_etiqueta_tendal, imprimir_etiqueta_embutidos, imprimir_etiq_industrializado)"
                   " = (%1) WHERE username = 'OPER1'")
                   .arg(QLatin1String(c.direitos)));
    // Showing a visible form does nothing, so it is hidden first to make the rights be read again.
    // The cases share one form, which also proves that each show replaces the letters of the one
    // before: DEIMT is followed by EM, not by a mix.
    form()->hide();
    mostra();
    // Without rows string_agg gives NULL; coalesce turns it into the empty text that the last case
    // expects.
    EXPECT_EQ(valor(QStringLiteral("SELECT coalesce(string_agg(caracter, '' ORDER BY caracter), '') FROM "
                                   "kovar.clausula_in WHERE chave = 0")),
              c.letras);
    EXPECT_EQ(linhas(), c.linhas);
  }
}

TEST_F(Login, AUserWithoutAnEmployeeRowHasNoLines) {
  // The row is renamed and not deleted, so that it can be put back whole. The name returns right
  // after the show, since the checks below look only at what the show left behind.
  tdb().exec(QStringLiteral("UPDATE kovar_rh.funcionario SET username = 'OPER1X' WHERE username = 'OPER1'"));
  mostra();
  tdb().exec(QStringLiteral("UPDATE kovar_rh.funcionario SET username = 'OPER1' WHERE username = 'OPER1X'"));
  EXPECT_EQ(valor(QStringLiteral("SELECT count(*) FROM kovar.clausula_in WHERE chave = 0")),
            QStringLiteral("0"));
  EXPECT_TRUE(linhas().isEmpty());
  EXPECT_TRUE(form()->v_origem.isEmpty());
  // No line, no company: no station record, the first port.
  EXPECT_FALSE(form()->parametroPeriferico.Parametrizado);
  EXPECT_EQ(form()->ComboBox1->currentText(), QString());
}

TEST_F(Login, AnInactiveDefaultLineLeavesTheFirstListedOne) {
  // Company one's only lines the user may print: the inactive one and one
  // active, whichever of them the default-line query gives first.
  tdb().exec(
      QStringLiteral("UPDATE kovar_rh.funcionario SET (imprimir_etiqueta_desossa, imprimir_etiqueta_miudos,"
                     " imprimir_etiqueta_tendal, imprimir_etiqueta_embutidos, imprimir_etiq_industrializado)"
                     " = (0, 0, 1, 0, 0) WHERE username = 'OPER1';"
                     "UPDATE kovar_pcp.linha_producao SET tipo_processo = 'T' WHERE id_linha_producao = 16"));
  mostra();
  tdb().exec(
      QStringLiteral("UPDATE kovar_pcp.linha_producao SET tipo_processo = 'D' WHERE id_linha_producao = 16"));
  EXPECT_EQ(form()->Q_LinhaPadrao->RecordCount(), 2);
  EXPECT_EQ(linhas(), QStringList{"E TENDAL"});
  EXPECT_EQ(form()->DBLookupComboBox2->currentIndex(), 0);
  EXPECT_EQ(form()->DBLookupComboBox2->KeyValue().toInt(), 14);
  EXPECT_EQ(form()->v_origem, QStringLiteral("T"));
}

TEST_F(Login, ALineWithStepsShowsItsManualExitProcessesInSequence) {
  mostra();
  // Setting the key also runs the form's line handling, so the process controls can be checked at
  // once. It returns false for a key that is not in the list, and the ASSERT stops the test there.
  ASSERT_TRUE(form()->DBLookupComboBox2->setKeyValue(11));
  // isHidden tells whether the control itself was hidden, whatever the state of its parents.
  EXPECT_FALSE(form()->lblProcessos->isHidden());
  EXPECT_FALSE(form()->cmbProcessos->isHidden());
  ASSERT_EQ(form()->Q_Processo->RecordCount(), 2);
  EXPECT_EQ(form()->cmbProcessos->KeyValue().toInt(), 2);  // lowest sequence of the manual exits
  EXPECT_EQ(form()->cmbProcessos->currentText(), QStringLiteral("CORTE"));
  EXPECT_EQ(form()->Q_Processo->FieldByName(QStringLiteral("DESCRICAO_ENTRADA")).AsString(),
            QStringLiteral("Automática"));
  EXPECT_EQ(form()->Q_Processo->FieldByName(QStringLiteral("DESCRICAO_SAIDA")).AsString(),
            QStringLiteral("Manual"));
  EXPECT_EQ(form()->Q_Linha->FieldByName(QStringLiteral("PRE_ETIQUETA_SAIDA_PRODUCAO")).AsInteger(), 1);

  for (int linha : {10, 12}) {  // 0 and NULL: no steps
    SCOPED_TRACE(linha);
    ASSERT_TRUE(form()->DBLookupComboBox2->setKeyValue(linha));
    EXPECT_TRUE(form()->lblProcessos->isHidden());
    EXPECT_TRUE(form()->cmbProcessos->isHidden());
    EXPECT_EQ(form()->Q_Linha->FieldByName(QStringLiteral("PRE_ETIQUETA_SAIDA_PRODUCAO")).AsInteger(), 0);
  }
}

TEST_F(Login, AWrongPasswordKeepsTheLoginOpenWithThePortStored) {
  mostra();
  form()->ComboBox1->setEditText(QStringLiteral("LPT3"));
  const auto shown = entra(QStringLiteral("errada"));
  // Enter runs OK once: one message.
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].kind, QStringLiteral("MessageDlg"));
  EXPECT_EQ(shown[0].caption, QStringLiteral("Erro"));
  EXPECT_EQ(shown[0].text, QStringLiteral("Senha e usuário não combinam !"));
  EXPECT_EQ(shown[0].buttons, QStringList{QStringLiteral("OK")});
  // OK stores the port before it proves the password, so the new port remains although the login
  // failed.
  EXPECT_EQ(porta(), QStringLiteral("LPT3"));
  EXPECT_FALSE(form()->conectou);
  EXPECT_TRUE(form()->current_user.isEmpty());
  EXPECT_FALSE(form()->Database_Login.connected());
  EXPECT_TRUE(form()->isVisible());
  // The focus is back in the password box, ready for another try.
  EXPECT_EQ(form()->focusWidget(), form()->Edit2);
}

TEST_F(Login, AUserWithoutLinesIsWarnedAfterTheProof) {
  tdb().exec(
      QStringLiteral("UPDATE kovar_rh.funcionario SET (imprimir_etiqueta_desossa, imprimir_etiqueta_miudos,"
                     " imprimir_etiqueta_tendal, imprimir_etiqueta_embutidos, imprimir_etiq_industrializado)"
                     " = (0, 2, 0, 0, 0) WHERE username = 'OPER1'"));
  mostra();
  const auto shown = entra(QStringLiteral("senha1"));
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].caption, QStringLiteral("Aviso"));
  EXPECT_EQ(shown[0].text, QStringLiteral("O Usuário sem permissão para esta operação ! "));
  EXPECT_EQ(shown[0].buttons, QStringList{QStringLiteral("OK")});
  // The password is proven before the missing lines are noticed, so the user is already known when
  // the warning comes. The 2 in imprimir_etiqueta_miudos gives no right, which leaves the list
  // empty.
  EXPECT_TRUE(form()->conectou);
  EXPECT_EQ(form()->current_user, QStringLiteral("OPER1"));
  EXPECT_TRUE(form()->isVisible());
}

TEST_F(Login, ALineWithoutARunningOrderIsRefusedWithItsMessage) {
  mostra();
  ASSERT_TRUE(form()->DBLookupComboBox2->setKeyValue(12));
  const auto shown = entra(QStringLiteral("senha1"));
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].kind, QStringLiteral("TF_MensagemPadrao"));
  // The text is built from the line's id and description. The carriage return and the double space
  // belong to it.
  EXPECT_EQ(shown[0].text,
            QStringLiteral("Não é possível iniciar a pesagem! \rNão existe Ordem de Produção ativa  "
                           "para a linha 12 - C MIUDOS !"));
  EXPECT_EQ(shown[0].fontSize, 27);
  EXPECT_FALSE(shown[0].sounds.isEmpty());
  EXPECT_TRUE(form()->conectou);
  EXPECT_EQ(form()->v_origem, QStringLiteral("M"));
  EXPECT_TRUE(form()->isVisible());
}

TEST_F(Login, APasswordTypedInCapitalsIsProvenInLowerCase) {
  mostra();
  ASSERT_TRUE(form()->DBLookupComboBox2->setKeyValue(10));
  const auto shown = entra(QStringLiteral("SENHA1"));
  // The lower-cased password is written back to the box, and it is the form that matches the
  // role's password. The user name keeps its capitals.
  EXPECT_EQ(form()->Edit2->text(), QStringLiteral("senha1"));
  EXPECT_TRUE(form()->conectou);
  // The login goes on after the proof and may show other things, so only the text of the refused
  // password is ruled out.
  for (const auto& s : shown) EXPECT_NE(s.text, TF_ImpressaoEtiquetasLogin::TextoSenhaInvalida());
  // The proof's own connection: the shared one's server, the typed user,
  // no password in its lines; it stays up while the form lives.
  ASSERT_TRUE(form()->Database_Login.connected());
  EXPECT_EQ(form()->Database_Login.handle()->serverPort(), handle()->serverPort());
  EXPECT_EQ(form()->Database_Login.handle()->databaseName(), tdb().name());
  EXPECT_EQ(form()->Database_Login.handle()->userName(), QStringLiteral("OPER1"));
  // The connection's lines hold the user name and nothing else; a password left here would stay
  // readable while the form lives.
  EXPECT_EQ(form()->Database_Login.params(), QStringList{QStringLiteral("USERNAME=OPER1")});
  EXPECT_EQ(form()->current_user, QStringLiteral("OPER1"));
  // The user's code is the oid of the server role, not an id from the employee table.
  EXPECT_EQ(QString::number(form()->codigo_user),
            valor(QStringLiteral("SELECT oid FROM pg_roles WHERE rolname = 'OPER1'")));
  // The reversal rights of the line's company, the user's name in any case.
  ASSERT_TRUE(form()->Q_DireitosUsuarioEstorno->Active());
  // U comes from company one's row, stored as oper1. A T would mean company two's row was taken,
  // and no row at all that the name was compared with its case.
  EXPECT_EQ(
      form()->Q_DireitosUsuarioEstorno->FieldByName(QStringLiteral("TIPO_PERMISSAO_ESTORNO")).AsString(),
      QStringLiteral("U"));
}

TEST_F(Login, ProductionByLocationNeedsTheUsersLocation) {
  tdb().exec(
      QStringLiteral("UPDATE kovar_pcp.parametros SET producao_por_local = 1 WHERE id_parametros = 1"));
  mostra();
  ASSERT_TRUE(form()->DBLookupComboBox2->setKeyValue(10));
  TelasLiberadas telas(form());
  auto shown = entra(QStringLiteral("senha1"));
  // The rule was set to 1 before the show, because the form reads it there.
  EXPECT_TRUE(form()->UsandoLocalProducao);
  ASSERT_FALSE(shown.empty());
  EXPECT_EQ(shown.back().caption, QStringLiteral("Erro"));
  EXPECT_EQ(shown.back().text,
            QStringLiteral("Nenhhum \"Local de Produção\" cadastrado para o usuário OPER1.\r Informe o "
                           "Local de Produção nos Parâmetros para continuar !"));
  EXPECT_EQ(shown.back().buttons, QStringList{QStringLiteral("OK")});
  EXPECT_EQ(form()->ID_Local_Producao, -1);
  // The label screen was made, then freed without being shown.
  EXPECT_EQ(telas.liberadas, 1);
  EXPECT_FALSE(mostrou(shown, QStringLiteral("F_ImpressaoEtiquetas")));
  EXPECT_EQ(F_ImpressaoEtiquetas, nullptr);
  EXPECT_FALSE(form()->isVisible());  // the login closes: the module must be started again

  // With locations, the lowest id of the user's (any case of the name).
  tdb().exec(QStringLiteral(
      "INSERT INTO kovar_pcp.local_producao_usuario (id_parametros, id_local_producao, usuario)"
      " VALUES (1, 5, 'oper1'), (1, 3, 'OPER1'), (2, 5, 'OPER2')"));
  // The login was only hidden, so the same form is shown again and logs in a second time.
  mostra();
  ASSERT_TRUE(form()->DBLookupComboBox2->setKeyValue(10));
  shown = entra(QStringLiteral("senha1"));
  for (const auto& s : shown)
    EXPECT_FALSE(s.text.startsWith(QStringLiteral("Nenhhum"))) << s.text.toStdString();
  // OPER1 has locations 5 and 3 under two spellings of the name. The lowest wins, although it was
  // inserted second; the third row belongs to another user and another company's parameters.
  EXPECT_EQ(form()->ID_Local_Producao, 3);
  EXPECT_TRUE(mostrou(shown, QStringLiteral("F_ImpressaoEtiquetas")));
}

TEST_F(Login, AGoodLoginShowsTheLabelScreenModallyThenFreesItAndCloses) {
  mostra();
  ASSERT_TRUE(form()->DBLookupComboBox2->setKeyValue(11));
  TelasLiberadas telas(form());
  const auto shown = entra(QStringLiteral("senha1"));
  // This must stop the test, because the loop below would check nothing if the screen had not been
  // recorded.
  ASSERT_TRUE(mostrou(shown, QStringLiteral("F_ImpressaoEtiquetas")));
  for (const auto& s : shown)
    if (s.name == QLatin1String("F_ImpressaoEtiquetas")) {
      EXPECT_EQ(s.caption, QStringLiteral("Saída da Produção"));
      // The result is the answer given in advance by entra.
      EXPECT_EQ(s.result, int(ui::mrCancel));
    }
  EXPECT_EQ(telas.liberadas, 1);
  EXPECT_EQ(F_ImpressaoEtiquetas, nullptr);
  EXPECT_FALSE(form()->isVisible());
  EXPECT_TRUE(form()->conectou);
  EXPECT_EQ(form()->v_origem, QStringLiteral("D"));
}

// A set-up stop of the label screen ends its show; the login frees it and
// closes as after its close.
TEST_F(Login, ALabelScreenWithoutTheProductionMovementTypeClosesTheLogin) {
  // The label screen needs this movement type to set itself up. TearDown does not restore the
  // column, so the test does it as soon as the login has run.
  tdb().exec(QStringLiteral("UPDATE kovar_pcp.parametros SET producao = NULL WHERE id_parametros = 1"));
  mostra();
  ASSERT_TRUE(form()->DBLookupComboBox2->setKeyValue(10));
  TelasLiberadas telas(form());
  const auto shown = entra(QStringLiteral("senha1"));
  tdb().exec(QStringLiteral("UPDATE kovar_pcp.parametros SET producao = 61 WHERE id_parametros = 1"));
  QStringList textos;
  // Other things shown on the way, such as the screen itself, are left out; the message must come
  // exactly once.
  for (const auto& s : shown)
    if (s.kind == QLatin1String("MessageDlg")) textos << s.text;
  EXPECT_EQ(
      textos,
      QStringList{QStringLiteral(
          "É necessário configurar a especie de movimentação da produção nos Parâmetros de Produção!")});
  EXPECT_EQ(telas.liberadas, 1);
  EXPECT_EQ(F_ImpressaoEtiquetas, nullptr);
  EXPECT_FALSE(form()->isVisible());
}

// What the line handling does to the label screen while it exists.
TEST_F(Login, TheLineSetsTheLabelScreensProcessPanels) {
  tdb().exec(QStringLiteral(
      "UPDATE kovar_pcp.linha_producao SET localiza_op_said_prod_codbarra = 1 WHERE id_linha_producao = 11"));
  mostra();
  auto* tela = ui::create<TF_ImpressaoEtiquetas>(form());
  // The test makes the screen itself and sets the global by hand, as no OK runs here to do it.
  F_ImpressaoEtiquetas = tela;
  tela->show();
  QApplication::processEvents();
  // The screen's process box reads the login's own process query, so choosing a line there must
  // select the first process here too.
  tela->cmbProcessoDetalhe->setListSource(form()->dsProcesso, QStringLiteral("ID_PROCESSO"),
                                          QStringLiteral("DESCRICAO_PROCESSO"));
  ASSERT_TRUE(form()->DBLookupComboBox2->setKeyValue(11));
  EXPECT_FALSE(tela->pnlProcesso->isHidden());
  EXPECT_FALSE(tela->pnlProdutosProcessos->isHidden());
  EXPECT_TRUE(tela->B_SaldoProducao->isHidden());
  EXPECT_EQ(tela->cmbProcessoDetalhe->KeyValue().toInt(), 2);
  EXPECT_EQ(tela->width(), 1023);
  EXPECT_FALSE(tela->pnlEtiqueta->isHidden());
  // The sizes are right only after the layouts have run, so the events are processed before the
  // heights are kept for comparison.
  QApplication::processEvents();
  const int blocoCheio = tela->Panel3->height();
  const int alturaEtiqueta = tela->pnlEtiqueta->height();
  // With a height of zero the last comparison would hold even if the block had not shrunk.
  ASSERT_GT(alturaEtiqueta, 0);

  ASSERT_TRUE(form()->DBLookupComboBox2->setKeyValue(10));
  EXPECT_TRUE(tela->pnlProcesso->isHidden());
  EXPECT_TRUE(tela->pnlProdutosProcessos->isHidden());
  EXPECT_FALSE(tela->B_SaldoProducao->isHidden());
  // 1035 less the hidden products panel.
  EXPECT_LT(tela->width(), 1023);
  EXPECT_TRUE(tela->pnlEtiqueta->isHidden());
  // The top block loses the order-label row: no blank band is left (the
  // layouts settle one level per pass).
  for (int i = 0; i < 5; ++i) QApplication::processEvents();
  EXPECT_LE(tela->Panel3->height(), blocoCheio - alturaEtiqueta);
  tdb().exec(
      QStringLiteral("UPDATE kovar_pcp.linha_producao SET localiza_op_said_prod_codbarra = NULL WHERE "
                     "id_linha_producao = 11"));
  // Freed here, while the login still lives; its destruction must clear the global as well.
  delete tela;
  EXPECT_EQ(F_ImpressaoEtiquetas, nullptr);
}

TEST_F(Login, ALineChangeReadsTheTypeAndTheLocationRuleAgain) {
  mostra();
  ASSERT_TRUE(form()->DBLookupComboBox2->setKeyValue(20));
  // The close-up and exit handlers are called directly, since choosing a line from code opens no
  // list and moves no focus. Each is paired with a different company, so both ways of leaving the
  // box are seen to read the rule.
  form()->DBLookupComboBox2CloseUp(form()->DBLookupComboBox2);
  EXPECT_EQ(form()->v_origem, QStringLiteral("D"));
  EXPECT_TRUE(form()->UsandoLocalProducao);  // company two produces by location
  ASSERT_TRUE(form()->DBLookupComboBox2->setKeyValue(13));
  form()->DBLookupComboBox2Exit(form()->DBLookupComboBox2);
  EXPECT_EQ(form()->v_origem, QStringLiteral("E"));
  EXPECT_FALSE(form()->UsandoLocalProducao);
}

TEST_F(Login, AnUnreadableLocationRuleIsReportedAndStopsOk) {
  Errors erros;
  tdb().exec(QStringLiteral("REVOKE SELECT ON kovar_pcp.parametros FROM \"KOVAR_USER\""));
  mostra();
  // The show already reports errors of its own. Counting them first lets the test prove that OK
  // adds exactly one.
  const int vistos = erros.seen.size();
  form()->ComboBox1->setEditText(QStringLiteral("LPT1"));
  const auto shown = entra(QStringLiteral("senha1"));
  // Granted again before the ASSERTs, because a failed one leaves the test and TearDown does not
  // restore the right.
  tdb().exec(QStringLiteral("GRANT SELECT ON kovar_pcp.parametros TO \"KOVAR_USER\""));
  ASSERT_GE(vistos, 1);  // at show
  ASSERT_EQ(erros.seen.size(), vistos + 1);
  EXPECT_TRUE(erros.seen.last().contains(QStringLiteral("permission denied")))
      << erros.seen.last().toStdString();
  // Nothing after the rule ran: no port stored, no proof.
  EXPECT_EQ(porta(), QStringLiteral("ZEBRA"));
  // The failure goes to the error collector and opens no dialog.
  EXPECT_TRUE(shown.empty());
  EXPECT_FALSE(form()->Database_Login.connected());
  EXPECT_TRUE(form()->isVisible());
}

TEST_F(Login, EscCancelsAndDropsTheProof) {
  mostra();
  // Esc works from the password box, where the operator normally is.
  QTest::keyClick(form()->Edit2, Qt::Key_Escape);
  EXPECT_FALSE(form()->isVisible());
  EXPECT_FALSE(form()->Database_Login.connected());
}

// ---- the release login

class Liberacao : public Login {
 protected:
  void SetUp() override {
    Login::SetUp();
    // Made after the base set-up and without a parent, so the fixture owns it and deletes it
    // before the base is torn down.
    libera_ = new TF_LoginLiberacaoPesagemDesossa;
  }
  void TearDown() override {
    delete libera_;
    Login::TearDown();
  }
  TF_LoginLiberacaoPesagemDesossa* libera_ = nullptr;
};

TEST_F(Liberacao, ProvesAnotherUserAndSaysNothing) {
  EXPECT_EQ(libera_->windowTitle(), QStringLiteral("Login para Liberação"));
  struct Caso {
    const char* nome;
    QString usuario;
    QString senha;
    bool conecta;
  };
  const Caso casos[] = {
      {"right", "OPER2", "outra", true},
      {"capitals in the password", "OPER2", "OUTRA", true},
      {"wrong password", "OPER2", "errada", false},
      {"unknown user", "NINGUEM", "outra", false},
      {"empty password", "OPER2", "", false},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nome);
    // All cases use one form, so the result of the case before must be wiped; a true left over
    // from a good login would spoil the refused ones.
    libera_->Conected = false;
    libera_->Username.clear();
    libera_->show();
    QApplication::setActiveWindow(libera_);
    QApplication::processEvents();
    // Each show fills in the session's user again, even though the case before typed another name.
    EXPECT_EQ(libera_->Edit1->text(), QStringLiteral("OPER1"));
    EXPECT_FALSE(libera_->Edit1->isReadOnly());
    libera_->Edit1->setText(c.usuario);
    libera_->Edit2->clear();
    QTest::keyClicks(libera_->Edit2, c.senha);
    ui::seam::Scope scope;
    QTest::keyClick(libera_->Edit2, Qt::Key_Return);
    // A refused password gives no message here, and the form closes either way, so a caller can
    // learn the outcome only from Conected.
    EXPECT_TRUE(scope.shown().empty());
    EXPECT_FALSE(libera_->isVisible());
    EXPECT_EQ(libera_->Conected, c.conecta);
    // After the two good cases this also proves that the earlier connection is gone once a later
    // proof fails.
    EXPECT_EQ(libera_->Database_Login.connected(), c.conecta);
    if (c.conecta) {
      EXPECT_EQ(libera_->Username, QStringLiteral("OPER2"));
      EXPECT_EQ(QString::number(libera_->UserCode),
                valor(QStringLiteral("SELECT oid FROM pg_roles WHERE rolname = 'OPER2'")));
    }
  }
}

TEST_F(Liberacao, CancelLeavesConectedFalse) {
  libera_->show();
  // A password is waiting in the box, but Esc must close the form without trying it.
  libera_->Edit2->setText(QStringLiteral("outra"));
  QTest::keyClick(libera_->Edit2, Qt::Key_Escape);
  EXPECT_FALSE(libera_->isVisible());
  EXPECT_FALSE(libera_->Conected);
  EXPECT_FALSE(libera_->Database_Login.connected());
}

}  // namespace
