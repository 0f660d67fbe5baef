// The dynamic symbols each module defines, as nm reads them from the built
// library: the product libraries carry their entry points and nothing else
// (no test hook, nothing of the static libraries inside them).
#include <gtest/gtest.h>

#include <QProcess>
#include <QSet>
#include <QString>
#include <QStringList>

namespace {

QSet<QString> definedDynamicSymbols(const QString& library) {
  QProcess nm;
  nm.start(QStringLiteral("nm"), {QStringLiteral("-D"), QStringLiteral("--defined-only"), library});
  EXPECT_TRUE(nm.waitForFinished(60000));
  EXPECT_EQ(nm.exitCode(), 0) << nm.readAllStandardError().toStdString();
  // The linker's own markers of the image's extent are not exports.
  static const QSet<QString> linker{"__bss_start", "_edata", "_end", "_init", "_fini"};
  QSet<QString> symbols;
  for (const QString& line :
       QString::fromLocal8Bit(nm.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts)) {
    const QString name = line.section(u' ', -1);
    if (!linker.contains(name)) symbols.insert(name);
  }
  return symbols;
}

QStringList sorted(const QSet<QString>& s) {
  QStringList l(s.begin(), s.end());
  l.sort();
  return l;
}

TEST(ModuleExports, EachLibraryDefinesExactlyItsEntryPoints) {
  struct Case {
    const char* library;
    QStringList exports;
  };
  const QStringList pesamod{"DBSync", "LibExit", "Ex_F_Quarteio", "Ex_F_PesagemGancheira"};
  const QStringList etiqmod{"DBSync", "LibExit", "Ex_F_ImpressaoEtiquetasLogin"};
  const Case cases[] = {
      {KOVAR_PESAMOD_PRODUCT, pesamod},
      {KOVAR_ETIQMOD_PRODUCT, etiqmod},
      // The test variants add the hooks and nothing more.
      {KOVAR_PESAMOD_HOOKS, pesamod + QStringList{"KovarModuleInfo", "KovarModuleClock"}},
      {KOVAR_ETIQMOD_HOOKS, etiqmod + QStringList{"KovarModuleInfo", "KovarModuleClock"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.library);
    const QSet<QString> want(c.exports.begin(), c.exports.end());
    EXPECT_EQ(sorted(definedDynamicSymbols(QString::fromUtf8(c.library))).join(u' ').toStdString(),
              sorted(want).join(u' ').toStdString());
  }
}

}  // namespace
