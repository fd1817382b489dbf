// contentgen <run directory>: writes the game's generated data there, remaking only what is
// missing, changed or from another build of this program. Exit status 1 when anything could
// not be written.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <thread>

#include "Product.h"
#include "ProgramStart.h"
#include "RunDirectory.h"

namespace {

constexpr char kUsage[] =
    "usage: contentgen <run directory>\n"
    "Writes the game's generated data there, remaking only what is missing, changed or from another build.\n";

// This build of the generator: its own executable's bytes.
std::string buildIdentity() {
  std::ifstream self(std::filesystem::read_symlink("/proc/self/exe"), std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(self)), std::istreambuf_iterator<char>());
  return "contentgen " + std::to_string(contentgen::ContentHash(bytes));
}

}  // namespace

int main(int argc, char** argv) {
  if (std::optional<int> end = StartProgram(argc, argv, {kUsage, 1, 1})) return *end;
  int threads = int(std::max(1u, std::thread::hardware_concurrency()));
  contentgen::GenerationReport report =
      contentgen::Generate(argv[1], contentgen::AllProducts(), buildIdentity(), threads);
  for (const std::string& error : report.errors) std::fprintf(stderr, "contentgen: %s\n", error.c_str());
  std::printf("contentgen: %zu made, %zu up to date\n", report.made.size(), report.skipped.size());
  return report.ok ? 0 : 1;
}
