// The picture tile packer on full-screen pictures against the texture sizes of a device allowing
// 2048 x 2048, and of devices with smaller textures, where the remainders to pack are many:
// every power of two from 16 up, as the picture control asks them, sorted by area. Prints the
// tiles and their texture total alongside the time.
#include <algorithm>

#include "GoogleBenchmarks.h"
#include "gui/GUIPicture.h"

namespace {

std::vector<GUIPicture::TileSize> deviceCandidates(UINT largest) {
  std::vector<GUIPicture::TileSize> sizes;
  for (UINT w = largest; w >= 16; w /= 2)
    for (UINT h = largest; h >= 16; h /= 2) sizes.push_back({w, h});
  std::stable_sort(sizes.begin(), sizes.end(),
                   [](const auto& a, const auto& b) { return a.width * a.height < b.width * b.height; });
  return sizes;
}

void countTiles(const GUIPicture::TileNode& node, int64_t& tiles, int64_t& texels) {
  ++tiles;
  texels += int64_t{node.tileWidth} * node.tileHeight;
  for (const auto& child : node.children) countTiles(*child, tiles, texels);
}

void BuildTiles(benchmark::State& state) {
  const GUIRect picture{0, 0, static_cast<int32_t>(state.range(0)), static_cast<int32_t>(state.range(1))};
  const std::vector<GUIPicture::TileSize> candidates = deviceCandidates(static_cast<UINT>(state.range(2)));
  std::unique_ptr<GUIPicture::TileNode> tree;
  for (auto _ : state) {
    tree = GUIPicture::BuildTiles(candidates, picture);
    benchmark::DoNotOptimize(tree.get());
  }
  int64_t tiles = 0, texels = 0;
  countTiles(*tree, tiles, texels);
  state.counters["tiles"] = static_cast<double>(tiles);
  state.counters["texels"] = static_cast<double>(texels);
}

}  // namespace

BENCHMARK(BuildTiles)
    ->Args({1023, 767, 2048})
    ->Args({1024, 768, 2048})
    ->Args({640, 480, 2048})
    ->Args({1600, 1200, 2048})
    ->Args({1023, 767, 256})
    ->Args({1023, 767, 64})
    ->Args({1600, 1200, 64})
    ->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
  return RunGoogleBenchmarks(argc, argv,
                             "usage: picture_tiles [--benchmark_...]\n"
                             "The picture tile packer against devices' texture sizes, with Google Benchmark's options.\n");
}
