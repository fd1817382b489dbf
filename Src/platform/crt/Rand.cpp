#include "platform/crt/Rand.h"

#include <cstdint>

namespace crt {
namespace {
thread_local uint32_t holdrand = 1;
}

void srand(unsigned seed) { holdrand = seed; }

int rand() {
  holdrand = holdrand * 214013u + 2531011u;
  return static_cast<int>((holdrand >> 16) & 0x7FFF);
}

}  // namespace crt
