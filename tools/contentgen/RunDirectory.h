#pragma once
// Writes the products into a run directory, skipping those whose files are still exactly what
// the same build of the generator wrote last time (a stamp file keeps their sizes and hashes).
#include <cstdint>
#include <string>
#include <vector>

#include "Product.h"

namespace contentgen {

struct GenerationReport {
  bool ok = true;
  std::vector<std::string> made, skipped, errors;
};

// `identity` names the generator build (a different one remakes everything); `threads` products
// are made at once. The products drawn by the engine come last, one at a time, with the run
// directory as the current directory, and are drawn again whenever another product was made.
// A product whose maker throws fails the run with the exception's message; the others are
// still written.
GenerationReport Generate(const std::string& runDirectory, const std::vector<Product>& products,
                          const std::string& identity, int threads);

// A 64-bit FNV-1a hash, as the stamp keeps it.
uint64_t ContentHash(const std::string& bytes);

// The disk path of a generated file: the engine's Windows-style name under the run directory,
// each existing folder matched without regard to case as the engine finds it.
std::string DiskPath(const std::string& runDirectory, const std::string& windowsPath);

}  // namespace contentgen
