#include <gtest/gtest.h>
#include <unistd.h>

#include <QApplication>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// A test program started by hand, not by CTest, runs again through the same
// wrapper, so it too gets folders of its own and never writes into the
// user's home or station folder.
void ComPastasProprias(int argc, char** argv) {
  if (!qEnvironmentVariableIsEmpty("KOVAR_TEST_ENV")) return;
  char exe[4096];
  const ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
  if (n <= 0) return;
  exe[n] = '\0';
  const char* nome = std::strrchr(exe, '/');
  std::string pasta = std::string(KOVAR_TEST_ENV_ROOT) + '/' + (nome ? nome + 1 : exe);
  std::string script = KOVAR_TEST_ENV_SCRIPT;
  std::string bash = "bash";
  std::vector<char*> args{bash.data(), script.data(), pasta.data(), exe};
  for (int i = 1; i < argc; ++i) args.push_back(argv[i]);
  args.push_back(nullptr);
  execvp("bash", args.data());
  std::perror("testmain: bash");
  std::exit(1);
}

}  // namespace

// One QApplication for every test program (offscreen: CTest sets
// QT_QPA_PLATFORM), so pure, database and screen tests share one main.
int main(int argc, char** argv) {
  ComPastasProprias(argc, argv);
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
