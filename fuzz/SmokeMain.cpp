// The smoke run of a fuzz target, for the test suite and any compiler: every seed of the corpus,
// then inputs made from them by a small mutator with a fixed random sequence, so that a run that
// fails fails again the same way.
//
//   smoke_<target> <corpus folder> <inputs> [random seed]
//
// With QOR_FUZZ_SMOKE_KEEP set to a file name, each input is written there before it runs: after
// a crash the file holds the input that caused it.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "FuzzSupport.h"

namespace {

using Bytes = std::vector<uint8_t>;

constexpr size_t kMaxInput = 8192;

// Values that sit on the edges loaders test: zero, one, sign bits, all ones, the limits of
// sizes and counts.
constexpr uint32_t kEdgeValues[] = {0,          1,          2,          4,          0x7F,       0x80,
                                    0xFF,       0x100,      0x7FFF,     0x8000,     0xFFFF,     0x10000,
                                    16384,      16385,      0x7FFFFFFF, 0x80000000, 0xFFFFFFFE, 0xFFFFFFFF};
constexpr char kEdgeBytes[] = {'\0', '\n', '\r', ' ', '%', '=', '[', ']', '"', '\\', '/', ':', '.', '-', '0', '9'};

class Mutator {
 public:
  explicit Mutator(uint64_t seed) : m_state(seed ? seed : 1) {}

  Bytes Make(const std::vector<Bytes>& seeds) {
    Bytes input = seeds[Below(seeds.size())];
    for (size_t steps = 1 + Below(4); steps > 0; --steps) Mutate(input, seeds);
    if (input.size() > kMaxInput) input.resize(kMaxInput);
    return input;
  }

 private:
  uint64_t Next() {
    m_state ^= m_state << 13;
    m_state ^= m_state >> 7;
    m_state ^= m_state << 17;
    return m_state;
  }
  size_t Below(size_t n) { return n ? size_t(Next() % n) : 0; }

  void Mutate(Bytes& input, const std::vector<Bytes>& seeds) {
    size_t at = Below(input.size() + 1);
    switch (Below(9)) {
      case 0:
        if (at < input.size()) input[at] ^= uint8_t(1u << Below(8));
        break;
      case 1:
        if (at < input.size()) input[at] = uint8_t(Next());
        break;
      case 2:
        if (at < input.size()) input[at] = uint8_t(kEdgeBytes[Below(std::size(kEdgeBytes))]);
        break;
      case 3: {
        uint32_t value = kEdgeValues[Below(std::size(kEdgeValues))];
        size_t width = Below(2) ? 4 : 2;
        for (size_t i = 0; i < width && at + i < input.size(); ++i) input[at + i] = uint8_t(value >> (8 * i));
        break;
      }
      case 4:
        for (size_t n = 1 + Below(8); n > 0; --n) input.insert(input.begin() + at, uint8_t(Next()));
        break;
      case 5:
        input.erase(input.begin() + at, input.begin() + std::min(input.size(), at + 1 + Below(16)));
        break;
      case 6: {
        size_t from = Below(input.size()), length = std::min(input.size() - from, 1 + Below(32));
        Bytes piece(input.begin() + from, input.begin() + from + length);
        input.insert(input.begin() + at, piece.begin(), piece.end());
        break;
      }
      case 7: {
        const Bytes& other = seeds[Below(seeds.size())];
        size_t from = Below(other.size() + 1);
        input.resize(at);
        input.insert(input.end(), other.begin() + from, other.end());
        break;
      }
      default:
        input.resize(at);
    }
  }

  uint64_t m_state;
};

std::vector<Bytes> readCorpus(const std::filesystem::path& folder) {
  std::vector<std::filesystem::path> files;
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    if (entry.is_regular_file()) files.push_back(entry.path());
  std::sort(files.begin(), files.end());
  std::vector<Bytes> seeds;
  for (const auto& file : files) {
    std::ifstream in(file, std::ios::binary);
    seeds.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  return seeds;
}

void run(const Bytes& input, const char* keep) {
  if (keep) std::ofstream(keep, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(input.data()), std::streamsize(input.size()));
  LLVMFuzzerTestOneInput(input.data(), input.size());
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s <corpus folder> <inputs> [random seed]\n", argv[0]);
    return 2;
  }
  // Read before a target moves the working directory.
  std::vector<Bytes> seeds = readCorpus(std::filesystem::absolute(argv[1]));
  if (seeds.empty()) {
    std::fprintf(stderr, "%s: no seeds in %s\n", argv[0], argv[1]);
    return 2;
  }
  size_t inputs = std::strtoul(argv[2], nullptr, 10);
  const char* keep = std::getenv("QOR_FUZZ_SMOKE_KEEP");
  std::string keepPath = keep ? std::filesystem::absolute(keep).string() : std::string();
  for (const Bytes& seed : seeds) run(seed, keep ? keepPath.c_str() : nullptr);
  Mutator mutator(argc > 3 ? std::strtoull(argv[3], nullptr, 10) : 0x5EED5EED5EEDull);
  for (size_t i = 0; i < inputs; ++i) run(mutator.Make(seeds), keep ? keepPath.c_str() : nullptr);
  std::printf("%zu seeds and %zu mutated inputs ran clean\n", seeds.size(), inputs);
  return 0;
}
