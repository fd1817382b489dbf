// A cold full generation of the game's data on two cores, into a fresh folder each time.
#include <optional>

#include "GoogleBenchmarks.h"
#include "Product.h"
#include "RunDirectory.h"
#include "ScratchFolder.h"

// The product list is built once, outside the timed loop. Each pass times the making of the folder
// and the generation.
static void coldGeneration(benchmark::State& state) {
  std::vector<contentgen::Product> products = contentgen::AllProducts();
  for (auto _ : state) {
    // Held in an optional so that reset() can delete the folder while the timer is paused.
    std::optional<ScratchFolder> root(std::in_place, "qor_contentgen_bench_");
    contentgen::GenerationReport report = contentgen::Generate(root->Path().string(), products, "bench", 2);
    state.PauseTiming();
    root.reset();
    if (!report.ok) state.SkipWithError("generation failed");
    state.ResumeTiming();
  }
}
// Wall time, since work on other threads would not show in this thread's CPU time.
BENCHMARK(coldGeneration)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

int main(int argc, char** argv) {
  return RunGoogleBenchmarks(argc, argv,
                             "usage: contentgen_cold [--benchmark_...]\n"
                             "A cold full generation of the game's data on two cores, with Google Benchmark's options.\n");
}
