// A host that loads a module before its QApplication exists: the module
// creates its shared objects at DBSync instead of at load. Run by the
// hand-over test; exit code 0 when every step behaved.
//   host_early_load <module path>   (database settings from KOVAR_PG*)
#include <QApplication>
#include <cstdio>
#include <exception>

#include "host/host.h"

namespace {
bool has(const QString& info, const char* line) {
  return info.split(u'\n').contains(QString::fromUtf8(line));
}
}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  try {
    auto module = host::Module::load(QString::fromLocal8Bit(argv[1]));
    if (!has(module->info(), "shared=0")) return 10;  // no widget without a QApplication
    {
      QApplication app(argc, argv);
      host::Options o = host::parseOptions({"--module", "pesamod"});
      host::Session session(o.settings);
      session.writeSessionRows();
      module->DBSync(session.handle());
      const QString info = module->info();
      if (!has(info, "shared=6") || !has(info, "handler=1")) return 11;
      module->LibExit();
      if (!has(module->info(), "shared=0")) return 12;
    }
    return 0;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "host_early_load: %s\n", e.what());
    return 1;
  }
}
