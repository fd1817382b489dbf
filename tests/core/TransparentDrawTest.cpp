#include <gtest/gtest.h>

#include "../platform/D3D8Fixture.h"
#include "core/DynamicVertexBuffer.h"
#include "render/CTexture.h"
#include "core/Matrix4.h"
#include "core/qorScene.h"

namespace {

// The transparent queue drawn on the headless 16 x 16 device. View and projection are the
// identity: x and y run from -1 to 1 across the back buffer and z is the depth.
class TransparentDraw : public D3D8Fixture {
 protected:
  void SetUp() override {
    D3D8Fixture::SetUp();
    ASSERT_TRUE(scene.CreateDeviceObjects(device, &scene));
    // The default render states set the scene's perspective; these tests draw in clip space.
    scene.SetMatrix(qorScene::kMatrixProjection, Matrix4());
    device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
  }

  void TearDown() override {
    device->SetStreamSource(0, nullptr, 0);
    device->SetTexture(0, nullptr);
    scene.ReleaseDeviceObjects();
    D3D8Fixture::TearDown();
  }

  // A square of side 1.2 facing the camera, centred at (x, y, z).
  void Square(float x, float y, float z, DWORD colour, int32_t kind = 2, CTexture* texture = nullptr) {
    scene.AddBillboard(Vec3(x, y, z), 1.2f, 1.2f, texture, kind, colour);
  }

  qorScene scene;
};

::testing::AssertionResult RgbNear(D3DCOLOR actual, D3DCOLOR expected) {
  return ColourNear(actual | 0xFF000000, expected | 0xFF000000, 3);
}

TEST_F(TransparentDraw, BlendedSquaresOfSeveralProducersComeOutBackToFront) {
  // Half-transparent red in front, half-transparent blue behind it, queued front first.
  Square(-0.3f, 0, 0.3f, 0x80FF0000);
  Square(0.3f, 0, 0.7f, 0x800000FF);
  EXPECT_EQ(scene.DrawSortedTriangles(device), 4);
  EXPECT_TRUE(RgbNear(Pixel(3, 8), 0x800000));  // red alone
  EXPECT_TRUE(RgbNear(Pixel(12, 8), 0x000080));  // blue alone
  // Red over blue: drawn the other way round the blue would stay 0x80 and the red halve.
  EXPECT_TRUE(RgbNear(Pixel(8, 8), 0x800040));
}

TEST_F(TransparentDraw, OddKindsIgnoreTheDepthBuffer) {
  // An opaque grey wall at depth 0.1 over the left half.
  struct Vertex {
    float x, y, z, rhw;
    D3DCOLOR colour;
  } wall[4] = {{0, 0, 0.1f, 1, 0xFF404040}, {8, 0, 0.1f, 1, 0xFF404040}, {8, 16, 0.1f, 1, 0xFF404040},
               {0, 16, 0.1f, 1, 0xFF404040}};
  device->SetVertexShader(D3DFVF_XYZRHW | D3DFVF_DIFFUSE);
  device->SetRenderState(D3DRS_LIGHTING, FALSE);
  // The default stage 0 selects the texture; the wall is its vertex colour.
  device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
  device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_DIFFUSE);
  device->DrawPrimitiveUP(D3DPT_TRIANGLEFAN, 2, wall, sizeof(Vertex));
  // Behind it, a square of kind 0 above and one of kind 1 below, both without a material.
  Square(-0.5f, 0.5f, 0.7f, 0xFFFFFFFF, 0);
  Square(-0.5f, -0.5f, 0.7f, 0xFFFFFFFF, 1);
  scene.DrawSortedTriangles(device);
  EXPECT_TRUE(RgbNear(Pixel(4, 4), 0x404040));
  EXPECT_TRUE(RgbNear(Pixel(4, 12), 0xFFFFFF));
}

TEST_F(TransparentDraw, ATexturedTriangleTakesItsTextureTimesItsColour) {
  IDirect3DTexture8* texture = nullptr;
  ASSERT_EQ(device->CreateTexture(1, 1, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture), D3D_OK);
  D3DLOCKED_RECT locked;
  texture->LockRect(0, &locked, nullptr, 0);
  *static_cast<DWORD*>(locked.pBits) = 0xFF00FF00;
  texture->UnlockRect(0);
  CTexture wrapped(texture);
  texture->Release();
  Square(0, 0, 0.5f, 0xFF808080, 2, &wrapped);
  scene.DrawSortedTriangles(device);
  EXPECT_TRUE(RgbNear(Pixel(8, 8), 0x008000));
  device->SetTexture(0, nullptr);
}

TEST_F(TransparentDraw, DynamicBuffersFillFrontToBackAndRestartWhenFull) {
  DynamicVertexBuffer* buffer = scene.GetDynamicVB(3);
  ASSERT_EQ(buffer->GetCapacity(), 3072u);
  struct Step {
    UINT count;
    bool granted;
    UINT start;
  };
  // 3000, then 72 more fit exactly; 73 more start the buffer again; more than it holds fails.
  const Step steps[] = {{3000, true, 0}, {72, true, 3000}, {3000, true, 0}, {73, true, 0}, {3073, false, 0}, {1, true, 73}};
  for (const Step& step : steps) {
    UINT start = 99;
    void* room = buffer->Lock(step.count, &start);
    EXPECT_EQ(room != nullptr, step.granted) << step.count;
    EXPECT_EQ(start, step.start) << step.count;
    buffer->Unlock();
  }
  buffer->RequestDiscard();
  UINT start = 99;
  buffer->Lock(1, &start);
  buffer->Unlock();
  EXPECT_EQ(start, 0u);
}

TEST_F(TransparentDraw, AFailedLockKeepsTheFillPositionAndTheDiscardRequest) {
  DynamicVertexBuffer* buffer = scene.GetDynamicVB(3);
  UINT start = 99;
  ASSERT_NE(buffer->Lock(10, &start), nullptr);
  // Still locked: the device refuses a second lock.
  buffer->RequestDiscard();
  EXPECT_EQ(buffer->Lock(5, &start), nullptr);
  EXPECT_EQ(start, 0u);
  buffer->Unlock();
  ASSERT_NE(buffer->Lock(5, &start), nullptr);
  EXPECT_EQ(start, 0u) << "the discard request still stands";
  buffer->Unlock();
  // Without a request, a failed lock leaves the next run where it was.
  ASSERT_NE(buffer->Lock(5, &start), nullptr);
  EXPECT_EQ(buffer->Lock(5, &start), nullptr);
  buffer->Unlock();
  ASSERT_NE(buffer->Lock(5, &start), nullptr);
  EXPECT_EQ(start, 10u);
  buffer->Unlock();
}

}  // namespace
