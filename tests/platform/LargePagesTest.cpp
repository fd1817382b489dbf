#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

#include "platform/LargePages.h"

namespace {

constexpr size_t kLargePage = size_t{2} << 20;

TEST(LargePagesTest, WholeAlignedPagesOrNothing) {
  void* memory = AllocateLargePages(1);
  ASSERT_NE(memory, nullptr);
  EXPECT_EQ(reinterpret_cast<uintptr_t>(memory) % kLargePage, 0u);
  std::memset(memory, 1, kLargePage);  // the whole page is the caller's
  FreeLargePages(memory);
  // Rounded up past the end of the address space, the size would wrap to almost nothing.
  EXPECT_EQ(AllocateLargePages(SIZE_MAX - 1), nullptr);
}

}  // namespace
