#pragma once
// The main of a benchmark program that drives screens: the GUI application
// they need (offscreen unless a platform is set), then the benchmarks.
#include <QApplication>
#include <benchmark/benchmark.h>
#include <functional>

// antes runs once the application exists; depois before it goes.
inline int ExecutaBenchmarksQt(int argc, char** argv, const std::function<void()>& antes = {},
                               const std::function<void()>& depois = {}) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  if (antes) antes();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  if (depois) depois();
  benchmark::Shutdown();
  return 0;
}
