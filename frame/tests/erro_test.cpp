// TF_Erro: friendly text and technical information, the accounting path
// ("CTB_ONLINE") with its list and report, failures inside the handler and
// errors raised while the dialog is up.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QPrinterInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include "db/database.h"
#include "frame/datamodule_library.h"
#include "frame/shared_forms.h"
#include "frame/u_erro.h"
#include "frame/u_kovar.h"
#include "frame/u_processarcontabilizacaoinconsistencia.h"
#include "rtl/datetime.h"
#include "rtl/exceptions.h"
#include "rtl/format.h"
#include "testsupport/frame_db_suite.h"
#include "ui/application.h"
#include "ui/guard.h"
#include "ui/seam.h"

namespace {

// The name under which the test seam reports the list dialog, used both to answer it and to
// recognise it.
const QString kLista = QStringLiteral("TF_ProcessarContabilizacaoInconsistencia");

// Gives Translate a ready exception pointer, so the tests need no throw and catch of their own.
std::exception_ptr erro(const QString& texto) { return std::make_exception_ptr(rtl::Exception(texto)); }

class Erro : public FrameDbSuite {
 protected:
  static void SetUpTestSuite() {
    FrameDbSuite::SetUpTestSuite();
    // Runs once for the suite, on the test database's own connection, because OPER1 could not
    // grant itself anything. Its company 7 is the one SetUp selects and pendentes writes.
    tdb().exec(QStringLiteral(
        "INSERT INTO kovar_fis.empresa (codigo_empresa, razao_social) VALUES (7, 'Frigorífico Sete Ltda');"
        "INSERT INTO kovar.usuario_empresa (usuario, codigo_empresa) VALUES ('OPER1', 7);"
        // No station edits the list; the test stages a long text in it.
        "GRANT UPDATE ON kovar_fis.inconsistencia_contabilizacao TO \"OPER1\""));
  }
  void SetUp() override {
    FrameDbSuite::SetUp();
    // The suite's tests share the session and the table, so each begins in company 7 with an empty
    // list.
    exec(QStringLiteral("CALL pkg_kovar.set_empresa(7)"));
    exec(QStringLiteral("DELETE FROM KOVAR_FIS.INCONSISTENCIA_CONTABILIZACAO"));
  }
  void TearDown() override {
    // The data module may already be gone, and without it there is no database to tidy.
    if (DataModule_Library) {
      // Some tests detach the database or swap its connection; the usual handle must be back
      // before the delete below can run.
      banco().setHandle(handle());
      exec(QStringLiteral("DELETE FROM KOVAR_FIS.INCONSISTENCIA_CONTABILIZACAO"));
    }
    FrameDbSuite::TearDown();
  }
  // What the refused posting leaves for grava_inconsistencia.
  static void pendentes(int n) {
    QStringList itens;
    // Each %1 becomes the same number: i = 2 gives the date 2026-03-02, CH2, DOC2 and "Conta 2 sem
    // contrapartida". The day has a fixed leading zero, so n may go up to 9.
    for (int i = 1; i <= n; ++i)
      itens << QStringLiteral("{\"codigo_empresa\": 7, \"data\": \"2026-03-0%1 10:00:00\", \"chave\": \"CH%1\", "
                              "\"especie\": \"NF\", \"documento\": \"DOC%1\", \"descricao_erro\": \"Conta %1 "
                              "sem contrapartida\"}")
                   .arg(i);
    db::Query q(banco());
    // The third argument, false, keeps the setting for the whole session; with true it would end
    // with the transaction, before Translate reads it.
    q.setSQL(QStringLiteral("SELECT set_config('pkg_inconsistencia_contabil.v_inconsistencias', :v, false)"));
    // The joined items form a JSON array; n = 0 gives "[]".
    q.ParamByName(QStringLiteral("v")).setAsString(QLatin1Char('[') + itens.join(QLatin1Char(',')) + QLatin1Char(']'));
    q.Open();
  }
  static int registros() {
    // Counts the recorded rows only; entries still pending in the session setting are not in this
    // table.
    return valor(QStringLiteral("SELECT count(*) FROM KOVAR_FIS.INCONSISTENCIA_CONTABILIZACAO")).toInt();
  }
  static QStringList kinds(const std::vector<ui::seam::Shown>& shown) {
    QStringList k;
    for (const auto& s : shown) k << s.kind;
    return k;
  }
};

TEST_F(Erro, ShowsTheFriendlyTextAndKeepsTheRawMessage) {
  ui::seam::Scope scope;
  // The answer is queued before Translate, because the dialog is modal and is finished by the time
  // Translate returns.
  ui::seam::answerNext(ui::mrOk);
  const QString bruto = QStringLiteral("duplicate key value violates unique constraint \"pk_x\"");
  F_Erro->Translate(erro(bruto));
  const auto shown = scope.shown();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].kind, QStringLiteral("TF_Erro"));
  EXPECT_EQ(shown[0].caption, QStringLiteral("Mensagem"));
  EXPECT_EQ(shown[0].text, QStringLiteral("Registro já cadastrado!"));
  EXPECT_EQ(shown[0].buttons, QStringList{QStringLiteral("&OK")});
  EXPECT_EQ(shown[0].result, ui::mrOk);
  // The user sees the translated sentence, while the server's text stays available word for word.
  EXPECT_EQ(F_Erro->sMensagemTecnica, bruto);
  EXPECT_TRUE(F_Erro->Memo1->isReadOnly());
}

TEST_F(Erro, SilentAbortShowsNothing) {
  ui::seam::Scope scope;
  // EAbort is the silent exception: it ends an operation without a message.
  F_Erro->Translate(std::make_exception_ptr(rtl::EAbort()));
  EXPECT_TRUE(scope.shown().empty());
}

TEST_F(Erro, CopyPutsBothHeadingsOnTheClipboard) {
  struct Caso {
    const char* rotulo;
    QString bruto;
    QString exibida;
  } casos[] = {
      {"friendly text", QStringLiteral("ERROR: violates not-null constraint"), QStringLiteral("Campo obrigatório não informado!")},
      {"empty friendly text", QStringLiteral("   "), QString()},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.rotulo);
    ui::seam::Scope scope;
    ui::seam::answerNext(ui::mrOk);
    F_Erro->Translate(erro(c.bruto));
    ASSERT_EQ(F_Erro->Memo1->toPlainText(), c.exibida);
    // Cleared so that the text of the previous case cannot pass for this one's.
    QApplication::clipboard()->clear();
    F_Erro->Copiarinformaestcnicas1->trigger();
    const QString copiado = QApplication::clipboard()->text();
    EXPECT_EQ(copiado, QStringLiteral("****** Mensagem Exibida ******\n") + c.exibida +
                           QStringLiteral("\n\n****** Mensagem Técnica ******\n") + c.bruto);
  }
}

TEST_F(Erro, OkAndEnterClose) {
  {
    ui::seam::Scope scope;
    // Presses the form's real button, so the handler behind SpeedButton1 is tested and not just a
    // prepared result.
    ui::seam::answerForm(QStringLiteral("F_Erro"), QStringLiteral("SpeedButton1"));
    F_Erro->Translate(erro(QStringLiteral("um")));
    const auto shown = scope.shown();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_TRUE(shown[0].answered);
    EXPECT_EQ(shown[0].result, ui::mrOk);
  }
  EXPECT_EQ(F_Erro->Fechar1->text(), QStringLiteral("Fechar"));
  EXPECT_EQ(F_Erro->Fechar1->shortcut(), QKeySequence(Qt::Key_Return));
  ui::seam::Scope scope(false);  // the key below closes it
  // Set up before Translate, which does not return until the dialog closes; the timer fires inside
  // its modal loop.
  QTimer::singleShot(0, F_Erro, [] { QTest::keyClick(F_Erro->Memo1, Qt::Key_Return); });
  F_Erro->Translate(erro(QStringLiteral("dois")));
  const auto shown = scope.shown();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].result, ui::mrOk);
}

TEST_F(Erro, FriendlyTextUnreadableShowsTheRawMessage) {
  const QString bruto = QStringLiteral("ORA-00001: unique constraint violated");
  struct Caso {
    const char* rotulo;
    // What breaks the translation in each case; desfaz puts it back.
    std::function<void()> prepara;
    std::function<void()> desfaz;
  } casos[] = {
      {"database detached", [] { banco().setHandle(nullptr); }, [] { banco().setHandle(handle()); }},
      {"statement failing",
       [] {
         // PostgreSQL lets PUBLIC execute a function by default, so revoking it from the role
         // alone would leave the call working.
         tdb().exec(QStringLiteral(
             "REVOKE EXECUTE ON FUNCTION pkg_erro.mensagem_erro(text) FROM PUBLIC, \"KOVAR_USER\""));
       },
       [] { tdb().exec(QStringLiteral("GRANT EXECUTE ON FUNCTION pkg_erro.mensagem_erro(text) TO \"KOVAR_USER\"")); }},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.rotulo);
    c.prepara();
    ui::seam::Scope scope;
    ui::seam::answerNext(ui::mrOk);
    F_Erro->Translate(erro(bruto));
    // Undone before the checks, since a failing ASSERT would leave the test and the later ones
    // would find the database broken.
    c.desfaz();
    const auto shown = scope.shown();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].text, bruto);
    EXPECT_EQ(F_Erro->sMensagemTecnica, bruto);
  }

  // A connection the server has dropped and that cannot be made again: still
  // the raw message.
  tdb().createLoginRole(QStringLiteral("OPERPERDIDO"), QStringLiteral("senha9"));
  // A connection of its own, so that ending it does not take the suite's shared session along.
  auto perdida = tdb().connect(QStringLiteral("OPERPERDIDO"), QStringLiteral("senha9"));
  banco().setHandle(perdida.get());
  const QString pid = valor(QStringLiteral("SELECT pg_backend_pid()"));
  // Login is forbidden before the session is ended; in the other order the connection could be
  // made again and the text translated.
  tdb().exec(QStringLiteral("ALTER ROLE \"OPERPERDIDO\" NOLOGIN"));
  tdb().exec(QStringLiteral("SELECT pg_terminate_backend(%1)").arg(pid));
  ui::seam::Scope scope;
  ui::seam::answerNext(ui::mrOk);
  F_Erro->Translate(erro(bruto));
  // The database goes back to the shared handle while perdida still exists, so it never points to
  // a destroyed connection.
  banco().setHandle(handle());
  tdb().exec(QStringLiteral("ALTER ROLE \"OPERPERDIDO\" LOGIN"));
  const auto shown = scope.shown();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].text, bruto);
}

TEST_F(Erro, ErrorRaisedWhileTheDialogIsUpIsShownAfterIt) {
  // Stands for the application's own wiring, so that errors caught by the event guard also end in
  // Translate.
  ui::Application::instance().setOnException([](const std::exception_ptr& e) { F_Erro->Translate(e); });
  ui::seam::Scope scope;
  // One answer more than the three dialogs expected, so an unexpected extra one would be answered
  // and counted instead of blocking the test.
  for (int i = 0; i < 4; ++i) ui::seam::answerNext(ui::mrOk);
  // Through the event guard (a timer of a screen) and straight into Translate.
  QTimer::singleShot(0, F_Erro, ui::guarded([] { throw rtl::Exception(QStringLiteral("segundo")); }));
  QTimer::singleShot(0, F_Erro, [] { F_Erro->Translate(erro(QStringLiteral("terceiro"))); });
  // Both timers are already waiting, so they fire while this first dialog is open.
  ui::Application::instance().handleException(erro(QStringLiteral("primeiro")));
  // The handler is shared by the whole program and must not stay for other tests.
  ui::Application::instance().setOnException(nullptr);
  const auto shown = scope.shown();
  QStringList textos;
  for (const auto& s : shown) textos << s.text;
  ASSERT_EQ(textos.size(), 3);
  EXPECT_EQ(textos[0], QStringLiteral("primeiro"));
  // Only "primeiro" has a fixed place; the order of the two that came while it was open is left
  // free.
  EXPECT_TRUE(textos.contains(QStringLiteral("segundo")));
  EXPECT_TRUE(textos.contains(QStringLiteral("terceiro")));
  EXPECT_EQ(kinds(shown), QStringList(3, QStringLiteral("TF_Erro")));
}

TEST_F(Erro, CtbOnlineAnywhereTakesTheAccountingPath) {
  struct Caso {
    const char* mensagem;
    bool contabil;
  } casos[] = {
      {"CTB_ONLINE: lançamento recusado", true},
      {"ORA-20001: falha na integração CTB_ONLINE (lote 12)", true},
      {"lançamento recusado: CTB_ONLINE", true},
      {"ctb_online em minúsculas", false},
      {"CTB ONLINE", false},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.mensagem);
    // Entries are pending in the ordinary cases too, so it is the message and not their presence
    // that decides the path.
    pendentes(2);
    ui::seam::Scope scope;
    ui::seam::answerForm(kLista, ui::mrOk);
    // Answers the ordinary dialog, in case the message does not lead to the list.
    ui::seam::answerNext(ui::mrOk);
    F_Erro->Translate(erro(QString::fromUtf8(c.mensagem)));
    const auto shown = scope.shown();
    ASSERT_EQ(shown.size(), 1u);
    if (c.contabil) {
      EXPECT_EQ(shown[0].kind, kLista);
      EXPECT_EQ(shown[0].caption, QStringLiteral("Inconsistências Contábeis"));
    } else {
      EXPECT_EQ(shown[0].kind, QStringLiteral("TF_Erro"));
      EXPECT_EQ(shown[0].text, QString::fromUtf8(c.mensagem));
      // The ordinary path leaves the pending entries alone, so they are dropped here before the
      // next case.
      exec(QStringLiteral("CALL pkg_inconsistencia_contabil.zera_inconsistencia()"));
    }
    // Zero on both paths: the accounting one clears what it recorded, the ordinary one records
    // nothing.
    EXPECT_EQ(registros(), 0);
    // The list lives only as long as its showing, and its global pointer is null again afterwards.
    EXPECT_EQ(F_ProcessarContabilizacaoInconsistencia, nullptr);
  }
}

TEST_F(Erro, NoInconsistenciesShowNothing) {
  ui::seam::Scope scope;
  ui::seam::answerForm(kLista, ui::mrOk);  // were it shown
  F_Erro->Translate(erro(QStringLiteral("CTB_ONLINE")));
  // Neither dialog appears: the marker leads away from the ordinary message, and there is nothing
  // to list.
  EXPECT_TRUE(scope.shown().empty());
  EXPECT_EQ(registros(), 0);
  EXPECT_EQ(F_ProcessarContabilizacaoInconsistencia, nullptr);
}

TEST_F(Erro, ListFailureStillClearsTheInconsistencies) {
  pendentes(3);
  // The entries can still be recorded, but the list cannot be read, so the failure falls between
  // recording and clearing.
  tdb().exec(QStringLiteral("REVOKE SELECT ON kovar_fis.inconsistencia_contabilizacao FROM \"KOVAR_USER\""));
  ui::seam::Scope scope;
  ui::seam::answerNext(ui::mrOk);
  F_Erro->Translate(erro(QStringLiteral("CTB_ONLINE")));
  // Given back before registros(), which reads the same table as OPER1 and would fail without it.
  tdb().exec(QStringLiteral("GRANT SELECT ON kovar_fis.inconsistencia_contabilizacao TO \"KOVAR_USER\""));
  EXPECT_EQ(registros(), 0);
  EXPECT_EQ(F_ProcessarContabilizacaoInconsistencia, nullptr);
  // The failure itself is shown, never the accounting path again.
  const auto shown = scope.shown();
  ASSERT_EQ(shown.size(), 1u);
  // Handling the second error as an accounting one could go round again; it is shown in the
  // ordinary dialog instead.
  EXPECT_EQ(shown[0].kind, QStringLiteral("TF_Erro"));
  EXPECT_EQ(shown[0].text, QStringLiteral("Usuário sem permissão para esta operação!"));
  EXPECT_TRUE(F_Erro->sMensagemTecnica.contains(QLatin1String("permission denied")));
}

TEST_F(Erro, RecordingFailureIsShownAndTheTableCleared) {
  db::Query q(banco());
  // Valid JSON, but an object where a list is expected, so the recording itself is what fails.
  q.setSQL(QStringLiteral("SELECT set_config('pkg_inconsistencia_contabil.v_inconsistencias', '{}', false)"));
  q.Open();
  ui::seam::Scope scope;
  ui::seam::answerNext(ui::mrOk);
  F_Erro->Translate(erro(QStringLiteral("CTB_ONLINE")));
  const auto shown = scope.shown();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].text, QStringLiteral("Inconsistências contábeis em formato inválido!"));
  EXPECT_EQ(registros(), 0);
}

TEST_F(Erro, ListShowsTheColumnsTheCountAndPrints) {
  pendentes(2);
  // Moves the pending entries into the table directly; the form is created here by the test and
  // not through Translate.
  exec(QStringLiteral("CALL pkg_inconsistencia_contabil.grava_inconsistencia()"));
  // CH2's description grows from 25 characters to 386: a space and 60 times the six characters of
  // "longo ". That is well past what the grid shows.
  exec(QStringLiteral("UPDATE KOVAR_FIS.INCONSISTENCIA_CONTABILIZACAO SET descricao_erro = descricao_erro || ' ' || "
                      "repeat('longo ', 60) WHERE chave = 'CH2'"));
  auto* lista = ui::Application::instance().CreateForm(F_ProcessarContabilizacaoInconsistencia);
  // The test owns the form; CreateForm also puts it in the global pointer.
  std::unique_ptr<TF_ProcessarContabilizacaoInconsistencia> dono(lista);
  const QString hoje = rtl::DateToStr(DataHoraServidor());
  // The company was inserted as "Frigorífico Sete Ltda"; the form keeps it in capitals.
  EXPECT_EQ(lista->sEmpresaContabil, QStringLiteral("FRIGORÍFICO SETE LTDA"));
  EXPECT_EQ(lista->sPeriodoContabil, hoje + QStringLiteral(" a ") + hoje);
  ASSERT_TRUE(lista->AbreInconsistencias());
  EXPECT_EQ(lista->lblRodape->text(), QStringLiteral("2"));
  // On a machine without printers the button must report an error. Where there is one it is not
  // pressed, so the test prints nothing on paper.
  if (QPrinterInfo::availablePrinterNames().isEmpty()) {
    EXPECT_THROW(lista->B_ImprimeClick(lista->B_Imprime), rtl::Exception);
  }

  QStringList titulos;
  auto* modelo = lista->cxGrid1DBTableView1;
  for (int c = 0; c < modelo->columnCount(); ++c)
    if (!lista->cxGrid1->isColumnHidden(c)) titulos << modelo->headerData(c, Qt::Horizontal).toString();
  EXPECT_EQ(titulos, (QStringList{"Empresa", "Data", "Chave", "Espécie", "Documento", "Descrição"}));
  const int descricao = modelo->fieldIndex(QStringLiteral("DESCRICAO"));
  ASSERT_GE(descricao, 0);
  // The 386 characters of CH2, in row 1, are cut to 250 in the grid.
  EXPECT_EQ(modelo->data(modelo->index(1, descricao)).toString().size(), 250);
  EXPECT_EQ(modelo->data(modelo->index(0, modelo->fieldIndex(QStringLiteral("CHAVE")))).toString(), QStringLiteral("CH1"));

  QTemporaryDir pasta;
  ASSERT_TRUE(pasta.isValid());
  const QString pdf = pasta.filePath(QStringLiteral("relatorio.pdf"));
  {
    // The inner block ends the printer's life, so the PDF is finished before it is looked for and
    // read.
    QPrinter impressora(QPrinter::HighResolution);
    impressora.setOutputFormat(QPrinter::PdfFormat);
    impressora.setOutputFileName(pdf);
    lista->ImprimeRelatorio(impressora);
  }
  ASSERT_TRUE(QFile::exists(pdf));
  const QString pdftotext = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
  // Skipped and not failed: the checks above have already run, and only reading the PDF needs this
  // program.
  if (pdftotext.isEmpty()) GTEST_SKIP() << "pdftotext (poppler-utils) not installed";
  QProcess p;
  p.start(pdftotext, {pdf, QStringLiteral("-")});
  ASSERT_TRUE(p.waitForFinished(60000));
  // Line breaks and runs of spaces become single spaces, so a phrase wrapped in the report is
  // still found.
  const QString texto = QString::fromUtf8(p.readAllStandardOutput()).simplified();
  for (const QString& esperado :
       {QStringLiteral("Relação Inconsistências Contabilização"), QStringLiteral("Empresa:"),
        QStringLiteral("FRIGORÍFICO SETE LTDA"), QStringLiteral("Período:"), hoje + QStringLiteral(" a ") + hoje,
        QStringLiteral("Espécie"), QStringLiteral("Documento"), QStringLiteral("Descrição"), QStringLiteral("DOC1"),
        QStringLiteral("CH2"), QStringLiteral("Conta 1 sem contrapartida"), QStringLiteral("01/03/2026 10:00"),
        TF_ProcessarContabilizacaoInconsistencia::NomeSistema(), QStringLiteral("Emissão: ") + rtl::DateToStr(rtl::Now()),
        QStringLiteral("Página 1 de 1")})
    EXPECT_TRUE(texto.contains(esperado)) << esperado.toStdString() << "\n" << texto.toStdString();
  // The full description prints, not the grid's 250 characters.
  EXPECT_GT(texto.count(QStringLiteral("longo")), 55);
}

TEST_F(Erro, ReportBreaksPages) {
  pendentes(9);
  exec(QStringLiteral("CALL pkg_inconsistencia_contabil.grava_inconsistencia()"));
  // 500 times six characters is 3000 for each of the nine entries, 27000 in all, too much for one
  // page.
  exec(QStringLiteral("UPDATE KOVAR_FIS.INCONSISTENCIA_CONTABILIZACAO SET descricao_erro = repeat('texto ', 500)"));
  std::unique_ptr<TF_ProcessarContabilizacaoInconsistencia> lista(
      ui::Application::instance().CreateForm(F_ProcessarContabilizacaoInconsistencia));
  ASSERT_TRUE(lista->AbreInconsistencias());
  QTemporaryDir pasta;
  const QString pdf = pasta.filePath(QStringLiteral("r.pdf"));
  {
    QPrinter impressora(QPrinter::HighResolution);
    impressora.setOutputFormat(QPrinter::PdfFormat);
    impressora.setOutputFileName(pdf);
    lista->ImprimeRelatorio(impressora);
  }
  const QString pdftotext = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
  if (pdftotext.isEmpty()) GTEST_SKIP() << "pdftotext (poppler-utils) not installed";
  QProcess p;
  p.start(pdftotext, {pdf, QStringLiteral("-")});
  ASSERT_TRUE(p.waitForFinished(60000));
  const QString texto = QString::fromUtf8(p.readAllStandardOutput());
  EXPECT_TRUE(texto.contains(QStringLiteral("Página 1 de "))) << texto.toStdString();
  // The line end matters: without it, "Página 1 de 12" would match as well.
  EXPECT_FALSE(texto.contains(QStringLiteral("Página 1 de 1\n")));
  // As many titles as page numbers means that the heading is repeated on each page.
  EXPECT_EQ(texto.count(QStringLiteral("Relação Inconsistências Contabilização")),
            texto.count(QStringLiteral("Página ")));
}

}  // namespace
