/*
 * Checks that INI text can be read, changed and written back without disturbing the rest of the
 * file, and that text converts to and from single-byte code pages. The INI tests start from bytes
 * or a file, go through value() or setValue(), and compare the result byte for byte, so line ends,
 * blanks and encoding count too. The larger tests are tables of cases run in a loop, with the
 * case's name or text streamed into the failure message.
 */
#include "system/inifile.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "system/codepage.h"

namespace {

using sys::IniFile;

// Entries ahead of the first header belong to the section with the empty name, so "top" is found
// under "" but not under Porta. "[ porta ]" loses its blanks and joins the earlier Porta.
TEST(IniFile, NamesIgnoreCaseAndValuesArePlainText) {
  const IniFile ini = IniFile::fromBytes(
      "top=1\r\n"
      "[Porta]\r\n"
      "  StopBits = 1,5  \r\n"
      "Caminho=C:\\Work\\Ok.wav\r\n"
      "Lista=a, b ,c\r\n"
      "Aspas=\"x\"\r\n"
      "Igual=a=b\r\n"
      "; Caminho=comentario\r\n"
      "sem sinal de igual\r\n"
      "=sem nome\r\n"
      "stopbits=segunda\r\n"
      "[ porta ]\r\n"
      "Outra=2\r\n");
  // nullopt means the entry does not exist, which a plain QString could not tell from an empty
  // value. "Igual=a=b" splits at the first equals sign, and quotes and commas stay in the value.
  const struct {
    const char* secao;
    const char* chave;
    std::optional<QString> valor;
  } casos[] = {
      {"", "TOP", "1"},
      {"PORTA", "stopbits", "1,5"},  // the first entry of the name
      {"porta", "Caminho", "C:\\Work\\Ok.wav"},
      {"Porta", "Lista", "a, b ,c"},
      {"Porta", "Aspas", "\"x\""},
      {"Porta", "Igual", "a=b"},
      {"Porta", "Outra", "2"},  // a second section of the same name
      {"Porta", "sem sinal de igual", std::nullopt},
      {"Porta", "", std::nullopt},
      {"Porta", "top", std::nullopt},
      {"Nenhuma", "Caminho", std::nullopt},
  };
  for (const auto& c : casos)
    EXPECT_EQ(ini.value(QString::fromUtf8(c.secao), QString::fromUtf8(c.chave)), c.valor)
        << c.secao << "/" << c.chave;
  EXPECT_EQ(ini.sections(), QStringList({"", "Porta"}));
  EXPECT_TRUE(ini.hasSection("PORTA"));
  EXPECT_FALSE(ini.hasSection("Sons"));
  // Both StopBits and stopbits are listed, although value() answers with the first; the comment
  // line and the lines without a name or an equals sign give no key.
  EXPECT_EQ(ini.keys("porta"),
            QStringList({"StopBits", "Caminho", "Lista", "Aspas", "Igual", "stopbits", "Outra"}));
}

// An existing entry is rewritten as name=value: "K = 1" set through "k" becomes "K=9", losing its
// blanks but keeping its capital. A new entry goes before the blank line that closes the section.
TEST(IniFile, SettingAValueTouchesOnlyItsLine) {
  struct Caso {
    const char* nome;
    QByteArray antes;
    const char *secao, *chave, *valor;
    QByteArray depois;
  };
  // Line ends follow the file: "[b]\nY=3" first gets its missing "\n", then the new section in the
  // same style. An empty file has no style to copy and gets "\r\n".
  const Caso casos[] = {
      {"replaced in place, the key as written", "; c\r\n[a]\r\nK = 1\r\nX=2\r\n", "A", "k", "9",
       "; c\r\n[a]\r\nK=9\r\nX=2\r\n"},
      {"added after the section's last entry", "[a]\r\nX=2\r\n\r\n[b]\r\nY=3\r\n", "a", "K", "9",
       "[a]\r\nX=2\r\nK=9\r\n\r\n[b]\r\nY=3\r\n"},
      {"added under an empty section", "[a]\r\n[b]\r\nY=3\r\n", "a", "K", "9",
       "[a]\r\nK=9\r\n[b]\r\nY=3\r\n"},
      {"a new section at the end, the file's line ends", "[b]\nY=3", "a", "K", "9", "[b]\nY=3\n[a]\nK=9\n"},
      {"a new file", "", "a", "K", "9", "[a]\r\nK=9\r\n"},
      {"a comma and a backslash stay as they are", "[a]\r\n", "a", "P", "C:\\x,1", "[a]\r\nP=C:\\x,1\r\n"},
  };
  for (const Caso& c : casos) {
    IniFile ini = IniFile::fromBytes(c.antes);
    ini.setValue(c.secao, c.chave, c.valor);
    EXPECT_EQ(ini.toBytes(), c.depois) << c.nome;
    // Reading the output again proves that what was written parses back to the same value.
    EXPECT_EQ(IniFile::fromBytes(ini.toBytes()).value(c.secao, c.chave), QString::fromUtf8(c.valor))
        << c.nome;
  }
}

TEST(IniFile, AFileInTheStationsCodePageIsReadAndWrittenInIt) {
  // "Açougue" and "Nº" in windows-1252: not UTF-8.
  const QByteArray antes = "[Loja]\r\nNome=A\xE7ougue N\xBA 1\r\nOutro=\xE9\r\n";
  IniFile ini = IniFile::fromBytes(antes);
  EXPECT_EQ(ini.value("loja", "nome"), QString::fromUtf8("Açougue Nº 1"));
  ini.setValue("Loja", "Nome", QString::fromUtf8("Salsicharia Nº 2"));
  // The º goes back as the single byte BA, and the untouched E9 on the next line survives as it
  // was.
  EXPECT_EQ(ini.toBytes(), QByteArray("[Loja]\r\nNome=Salsicharia N\xBA 2\r\nOutro=\xE9\r\n"));

  IniFile utf8 = IniFile::fromBytes("\xEF\xBB\xBF[Loja]\r\nNome=x\r\n");
  EXPECT_EQ(utf8.value("Loja", "Nome"), QString("x"));  // a byte-order mark is not part of the name
  utf8.setValue("Loja", "Nome", QString::fromUtf8("Nº"));
  // With the mark at the start the file stays UTF-8: the mark is kept and º takes two bytes, C2
  // BA.
  EXPECT_EQ(utf8.toBytes(), QByteArray("\xEF\xBB\xBF[Loja]\r\nNome=N\xC2\xBA\r\n"));
}

TEST(IniFile, LoadAndSave) {
  QTemporaryDir dir;
  const QString arquivo = dir.filePath("X.INI");
  const auto vazio = IniFile::load(arquivo);  // a missing file is an empty one
  ASSERT_TRUE(vazio);
  EXPECT_TRUE(vazio->sections().isEmpty());
  IniFile ini = *vazio;
  ini.setValue("S", "K", "V");
  ASSERT_TRUE(ini.save(arquivo));
  QFile f(arquivo);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  // Read with QFile rather than load(), so the bytes on disk are checked independently of the
  // parser.
  EXPECT_EQ(f.readAll(), QByteArray("[S]\r\nK=V\r\n"));

  // A folder fails to open as a file even for root, whom permission bits would not stop.
  ASSERT_TRUE(QDir().mkpath(dir.filePath("PASTA.INI")));
  EXPECT_FALSE(IniFile::load(dir.filePath("PASTA.INI")).has_value());  // not a readable file
  EXPECT_FALSE(ini.save(dir.filePath("PASTA.INI")));
}

TEST(CodePage, Windows1252DiffersFromLatin1Above0x7F) {
  struct Caso {
    const char* texto;
    QByteArray bytes;
  };
  // The literal is split after \x93 because the "a" of "aspas" is a hex digit and would be taken
  // into the escape.
  const Caso casos[] = {
      {"Açougue Nº 1", "A\xE7ougue N\xBA 1"},
      {"€ “aspas” – … ™ Š",
       "\x80 \x93"
       "aspas\x94 \x96 \x85 \x99 \x8A"},  // 0x80-0x9F are not controls here
      {"\u00a0ÿ", "\xA0\xFF"},
      {"中", "?"},  // a character the code page lacks
      {"", ""},
  };
  for (const Caso& c : casos) {
    EXPECT_EQ(sys::encodeCodePage(QString::fromUtf8(c.texto), "windows-1252"), c.bytes) << c.texto;
    // The replacement "?" has lost the original character, so that case cannot be decoded back.
    if (c.bytes != "?") {
      EXPECT_EQ(sys::decodeCodePage(c.bytes, "Windows-1252"), QString::fromUtf8(c.texto)) << c.texto;
    }
  }
  // The same º is BA in windows-1252 but A7 in cp850, so the page's name must really select the
  // table.
  EXPECT_EQ(sys::encodeCodePage(QString::fromUtf8("Nº"), "cp850"), QByteArray("N\xA7"));
  EXPECT_TRUE(sys::isCodePage(sys::kStationCodePage));
  EXPECT_FALSE(sys::isCodePage("no-such-page"));
  EXPECT_FALSE(sys::isCodePage(""));
  EXPECT_TRUE(sys::encodeCodePage("x", "no-such-page").isEmpty());
}

}  // namespace
