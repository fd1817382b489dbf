#pragma once
// The start of a program of Google Benchmark's registered benchmarks: its usage, Google
// Benchmark's own options ("--benchmark_..."), and a stop from outside, as every bench starts.
#include <benchmark/benchmark.h>

#include <optional>

#include "ProgramStart.h"

inline int RunGoogleBenchmarks(int argc, char** argv, const char* usage) {
  if (std::optional<int> end = StartProgram(argc, argv, {usage, 0, 0, {"--benchmark_", "--v="}})) return *end;
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
