// The printer-port dialog and ".\PORT.INI": the offered list, reading the
// kept port on show, the empty-box refusal, the exact bytes written, a typed
// name, and a folder that cannot take the file.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <exception>

#include "peripherals/u_portaimpressao.h"
#include "rtl/exceptions.h"
#include "testsupport/env_guard.h"
#include "ui/application.h"
#include "ui/seam.h"

namespace {

QByteArray conteudo(const QString& arquivo) {
  QFile f(arquivo);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<none>");
}

// Binary mode keeps line ends as given, and the file is closed on return, so the form can read it
// at once. A failed ASSERT leaves only this helper, not the calling test.
void grava(const QString& arquivo, const QByteArray& bytes) {
  QFile f(arquivo);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
  f.write(bytes);
}

class PortaImpressao : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    // The folder is redirected before a form exists, because showing the form already reads
    // PORT.INI.
    estacaoEnv_.emplace("KOVAR_STATION_DIR", dir_.path().toUtf8());
    ui::Application::instance().setOnException(
        [this](const std::exception_ptr& e) { erros_ << rtl::exceptionMessage(e); });
  }
  void TearDown() override {
    // Tests may have deleted the form already; the destructor clears the global pointer, so this
    // second delete is then a harmless delete of null.
    delete F_PortaImpressao;
    EXPECT_EQ(F_PortaImpressao, nullptr);
    // The handler captured this fixture, so it must be removed before the fixture is destroyed.
    ui::Application::instance().setOnException(nullptr);
    estacaoEnv_.reset();
  }
  std::optional<EnvGuard> estacaoEnv_;
  // Points to another folder in the middle of a test. The guard set up in SetUp is still active
  // and is released in TearDown.
  static void usaEstacao(const QString& pasta) { qputenv("KOVAR_STATION_DIR", pasta.toUtf8()); }
  QString arquivo() const { return dir_.filePath(QStringLiteral("PORT.INI")); }
  // The new form replaces the global pointer, so a test that opens a second one deletes the first
  // beforehand.
  static TF_PortaImpressao* abre() {
    ui::Application::instance().CreateForm(F_PortaImpressao);
    F_PortaImpressao->show();
    return F_PortaImpressao;
  }

  QTemporaryDir dir_;
  QStringList erros_;
};

// "[PORTA]" takes seven characters, so the port starts at the eighth, here a blank that trimming
// removes. The prefix itself is not checked, and a shorter line such as "LPT1" gives an empty
// port.
TEST(PortaDaLinha, TextFromTheEighthCharacterTrimmed) {
  const std::pair<const char*, const char*> casos[] = {
      {"[PORTA] GENERIC", "GENERIC"},
      {"[PORTA]   LPT1  ", "LPT1"},
      {"[PORTA]", ""},
      {"LPT1", ""},
      {"", ""},
      {"[PORTA] \\\\srv\\zebra", "\\\\srv\\zebra"},
      {"XXXXXXXCOM3", "COM3"},               // the 8th character is taken, whatever precedes it
      {"[PORTA] LPT1\x1a", "LPT1"},          // the end-of-file mark of a file typed at the console
      {"[PORTA] \x02LPT2\x03\t", "LPT2"},    // every control character goes, as blanks do
      {"[PORTA] LPT1\u00a0", "LPT1\u00a0"},  // a no-break space is not a blank
  };
  for (const auto& [linha, porta] : casos)
    EXPECT_EQ(PortaDaLinha(QString::fromUtf8(linha)), QString::fromUtf8(porta)) << linha;
}

TEST_F(PortaImpressao, FormTextsAndTheOfferedPortsInOrder) {
  TF_PortaImpressao* f = abre();
  EXPECT_EQ(f->windowTitle(), QStringLiteral("Porta Impressão"));
  EXPECT_EQ(f->GroupBox1->title(), QStringLiteral("Porta"));
  EXPECT_EQ(f->b_OK->text(), QStringLiteral("&OK"));
  EXPECT_EQ(f->b_OK->toolTip(), QStringLiteral("Confirma a Porta de Impressão"));
  QStringList itens;
  for (int i = 0; i < f->ComboBox1->count(); ++i) itens << f->ComboBox1->itemText(i);
  EXPECT_EQ(itens, (QStringList{"PRN", "TSPRN", "GENERIC", "LPT1", "LPT2", "LPT3", "LPT4", "COM1", "COM2",
                                "COM3", "COM4"}));
  EXPECT_TRUE(f->ComboBox1->isEditable());
}

TEST_F(PortaImpressao, NoFileEmptyBoxAndOkRefusedWritingNothing) {
  ui::seam::Scope scope;
  TF_PortaImpressao* f = abre();
  EXPECT_TRUE(f->ComboBox1->currentText().isEmpty());
  // Blanks count as empty: both clicks are refused, with one message each.
  for (const QString& texto : {QString(), QStringLiteral("   ")}) {
    f->ComboBox1->setEditText(texto);
    f->b_OK->click();
  }
  const auto shown = scope.shown();
  ASSERT_EQ(shown.size(), 2u);
  for (const auto& s : shown) {
    EXPECT_EQ(s.kind, QStringLiteral("MessageDlg"));
    EXPECT_EQ(s.text, QStringLiteral("A porta de impressão não foi selecionada!"));
    EXPECT_EQ(s.buttons, QStringList{QStringLiteral("OK")});
  }
  EXPECT_FALSE(QFile::exists(arquivo()));
  EXPECT_TRUE(f->isVisible());
  EXPECT_TRUE(erros_.isEmpty());
}

// Only the first line counts, whether it ends in CR LF, in LF or with the file. "[PORT" is too
// short to hold a port and leaves the box empty.
TEST_F(PortaImpressao, ShowPutsTheKeptPortInTheBox) {
  const std::pair<QByteArray, const char*> casos[] = {
      {"[PORTA] COM3", "COM3"},
      {"[PORTA]  ZEBRA1 \r\n[OUTRA] X\r\n", "ZEBRA1"},
      {"[PORTA] LPT2\nresto", "LPT2"},
      {"[PORT", ""},
      {"", ""},
  };
  for (const auto& [bytes, porta] : casos) {
    SCOPED_TRACE(bytes.toStdString());
    grava(arquivo(), bytes);
    TF_PortaImpressao* f = abre();
    EXPECT_EQ(f->ComboBox1->currentText(), QString::fromUtf8(porta));
    EXPECT_EQ(LePortaImpressao(), QString::fromUtf8(porta));
    // The port is read on show, so the next case needs a newly opened form.
    delete f;
  }
}

TEST_F(PortaImpressao, ChosenPortWrittenExactlyWithoutALineEnd) {
  // The old content is longer than the new one, so leftover bytes would show if the file were not
  // truncated.
  grava(arquivo(), "[PORTA] \\\\servidor\\impressora-longa\r\nlinha antiga\r\n");
  TF_PortaImpressao* f = abre();
  f->ComboBox1->setCurrentIndex(f->ComboBox1->findText(QStringLiteral("GENERIC")));
  f->b_OK->click();
  EXPECT_EQ(conteudo(arquivo()), QByteArray("[PORTA] GENERIC"));
  // 8 characters of prefix and 7 of GENERIC; a line end would make it 16 or 17.
  EXPECT_EQ(conteudo(arquivo()).size(), 15);
  EXPECT_FALSE(f->isVisible());
  EXPECT_TRUE(erros_.isEmpty());
  // No temporary or backup file may stay behind in the station folder.
  EXPECT_EQ(QDir(dir_.path()).entryList(QDir::Files), QStringList{QStringLiteral("PORT.INI")});
}

TEST_F(PortaImpressao, TypedNameWrittenAndReadBack) {
  TF_PortaImpressao* f = abre();
  // The name is typed into the line edit because it is not in the offered list. Its inner blank
  // must survive; only the ends are trimmed on reading.
  QTest::keyClicks(f->ComboBox1->lineEdit(), QStringLiteral("\\\\srv\\Zebra 1"));
  f->b_OK->click();
  EXPECT_EQ(conteudo(arquivo()), QByteArray("[PORTA] \\\\srv\\Zebra 1"));
  EXPECT_EQ(LePortaImpressao(), QStringLiteral("\\\\srv\\Zebra 1"));
  delete f;
  TF_PortaImpressao* outra = abre();
  EXPECT_EQ(outra->ComboBox1->currentText(), QStringLiteral("\\\\srv\\Zebra 1"));
}

TEST_F(PortaImpressao, EscClosesWithoutWriting) {
  TF_PortaImpressao* f = abre();
  f->ComboBox1->setEditText(QStringLiteral("LPT1"));
  QTest::keyClick(f->ComboBox1->lineEdit(), Qt::Key_Escape);
  EXPECT_FALSE(f->isVisible());
  EXPECT_FALSE(QFile::exists(arquivo()));
}

// A station folder that cannot exist (its parent is a file): the error goes
// to the application's handler and the form stays.
TEST_F(PortaImpressao, UnwritableFolderRaisesToTheHandlerAndTheFormStays) {
  const QString ocupado = dir_.filePath(QStringLiteral("arquivo"));
  grava(ocupado, "x");
  // A folder below a regular file cannot be created whatever rights the account has, so the
  // failure does not depend on permissions.
  usaEstacao(ocupado + QStringLiteral("/estacao"));
  ui::seam::Scope scope;
  TF_PortaImpressao* f = abre();
  f->ComboBox1->setEditText(QStringLiteral("LPT1"));
  f->b_OK->click();
  // Exactly one error, from the click: opening the form with no readable file reports nothing.
  ASSERT_EQ(erros_.size(), 1);
  EXPECT_TRUE(erros_[0].contains(QLatin1String("PORT.INI"))) << erros_[0].toStdString();
  EXPECT_TRUE(f->isVisible());
  EXPECT_TRUE(scope.shown().empty());
  EXPECT_EQ(conteudo(ocupado), QByteArray("x"));
}

}  // namespace
