#include "platform/crt/Clock.h"

#include <chrono>

namespace crt {
namespace {
const auto processStart = std::chrono::steady_clock::now();
}

long clock() {
  auto elapsed = std::chrono::steady_clock::now() - processStart;
  return static_cast<long>(std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count());
}

}  // namespace crt
