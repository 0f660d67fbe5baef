// Every test program of a folder lives in the same build folder and they
// run at the same time: the files that go beside "the host's executable"
// (the grid-text file) go to a folder of each program's own.
#include <QTemporaryDir>
#include <QtGlobal>

namespace {

struct PastaDoExecutavel {
  QTemporaryDir pasta;
  PastaDoExecutavel() { qputenv("KOVAR_EXE_DIR", pasta.path().toUtf8()); }
  ~PastaDoExecutavel() { qunsetenv("KOVAR_EXE_DIR"); }
};

const PastaDoExecutavel pastaDoExecutavel;

}  // namespace
