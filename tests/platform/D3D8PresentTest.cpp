#include <gtest/gtest.h>

#include <malloc.h>

#include "D3D8Fixture.h"

namespace {

constexpr UINT kWidth = 800, kHeight = 600;
constexpr int kRectsAFrame = 30, kSettleFrames = 10, kFrames = 80;
constexpr size_t kMegabyte = size_t(1) << 20;

size_t HeapInUse() { return mallinfo2().uordblks; }

class D3D8Present : public D3D8Fixture {
 protected:
  void SetUp() override { CreateDevice(D3DFMT_A8R8G8B8, kWidth, kHeight); }

  // A frame the software rasterizer takes far longer to fill than the device takes to hand over.
  void HeavyFrame() {
    ASSERT_EQ(device->BeginScene(), D3D_OK);
    DrawFlat();
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    for (int i = 0; i < kRectsAFrame; ++i) DrawRect(0, 0, float(kWidth), float(kHeight), 0x10FF8040);
    ASSERT_EQ(device->EndScene(), D3D_OK);
    ASSERT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
  }
};

// A present hands its frame over and waits for it, as a windowed present does, so a run that never
// reads its frames back does not queue frame after frame of the driver's work in memory.
TEST_F(D3D8Present, FramesNeverReadBackQueueNoMemory) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the address sanitizer's allocator serves the driver: the heap measured here sees none of it";
#endif
  for (int frame = 0; frame < kSettleFrames; ++frame) HeavyFrame();
  const size_t settled = HeapInUse();
  for (int frame = kSettleFrames; frame < kFrames; ++frame) HeavyFrame();
  EXPECT_LT(HeapInUse(), settled + 4 * kMegabyte) << "now " << HeapInUse() / kMegabyte << " settled at " << settled / kMegabyte << " MB";
}

}  // namespace
