// A cold full generation of the game's data on two cores, into a fresh folder each time.
#include <filesystem>
#include <random>

#include "GoogleBenchmarks.h"
#include "Product.h"
#include "RunDirectory.h"

static void ColdGeneration(benchmark::State& state) {
  std::vector<contentgen::Product> products = contentgen::AllProducts();
  for (auto _ : state) {
    std::filesystem::path root =
        std::filesystem::temp_directory_path() / ("qor_contentgen_bench_" + std::to_string(std::random_device{}()));
    contentgen::GenerationReport report = contentgen::Generate(root.string(), products, "bench", 2);
    state.PauseTiming();
    std::filesystem::remove_all(root);
    if (!report.ok) state.SkipWithError("generation failed");
    state.ResumeTiming();
  }
}
BENCHMARK(ColdGeneration)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

int main(int argc, char** argv) {
  return RunGoogleBenchmarks(argc, argv,
                             "usage: contentgen_cold [--benchmark_...]\n"
                             "A cold full generation of the game's data on two cores, with Google Benchmark's options.\n");
}
