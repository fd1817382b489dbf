#include "platform/LargePages.h"

#include <sys/mman.h>

#include <cstdint>
#include <cstdlib>

namespace {
constexpr size_t kLargePage = size_t{2} << 20;
}

void* AllocateLargePages(size_t bytes) {
  if (bytes > SIZE_MAX - (kLargePage - 1)) return nullptr;
  const size_t rounded = (bytes + kLargePage - 1) / kLargePage * kLargePage;
  void* memory = std::aligned_alloc(kLargePage, rounded);
  if (memory) madvise(memory, rounded, MADV_HUGEPAGE);  // only a hint: small pages serve as well, if slower
  return memory;
}

void FreeLargePages(void* memory) { std::free(memory); }
