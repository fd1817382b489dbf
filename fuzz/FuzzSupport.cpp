/*
 * Gives a fuzz process one folder under the system's temporary directory, set up on first use.
 * Writing a file asks for the folder first, so callers need no setup call.
 */
#include "FuzzSupport.h"

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>

namespace fuzz {
namespace {

std::filesystem::path makeScratch() {
  std::filesystem::path base = std::filesystem::temp_directory_path();
  std::mt19937_64 unique(std::random_device{}() ^ uint64_t(std::chrono::steady_clock::now().time_since_epoch().count()));
  for (;;) {
    std::filesystem::path candidate = base / ("quenmar-fuzz-" + std::to_string(unique() % 1000000000));
    // False means the name is already taken, so another number is tried; other failures throw.
    if (std::filesystem::create_directory(candidate)) return candidate;
  }
}

std::filesystem::path& scratchPath() {
  static std::filesystem::path path;
  return path;
}

void removeScratch() {
  std::error_code ignored;
  // Steps out first, as some systems refuse to remove a working directory.
  std::filesystem::current_path(std::filesystem::temp_directory_path(), ignored);
  std::filesystem::remove_all(scratchPath(), ignored);
}

}  // namespace

const std::string& ScratchDirectory() {
  static const std::string directory = [] {
    scratchPath() = makeScratch();
    std::filesystem::current_path(scratchPath());
    // Registered after the static path is constructed, so the handler runs before that path is
    // destroyed.
    std::atexit(removeScratch);
    return scratchPath().string();
  }();
  return directory;
}

std::string WriteScratchFile(const char* name, const uint8_t* data, size_t size) {
  std::string path = ScratchDirectory() + "/" + name;
  std::ofstream(path, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(data), std::streamsize(size));
  return path;
}

}  // namespace fuzz
