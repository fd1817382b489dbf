#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "platform/d3d8/D3D8Extensions.h"
#include "platform/d3d8/d3d8.h"
#include "qorScene.h"

namespace {

// The transparent queue drawn on a headless 16 x 16 device. View and projection are the
// identity: x and y run from -1 to 1 across the back buffer and z is the depth.
class TransparentDraw : public ::testing::Test {
 protected:
  static constexpr UINT kSize = 16;

  void SetUp() override {
    d3d = Direct3DCreate8(D3D_SDK_VERSION);
    ASSERT_NE(d3d, nullptr);
    D3DPRESENT_PARAMETERS params{};
    params.BackBufferWidth = params.BackBufferHeight = kSize;
    params.BackBufferFormat = D3DFMT_A8R8G8B8;
    params.BackBufferCount = 1;
    params.SwapEffect = D3DSWAPEFFECT_DISCARD;
    params.Windowed = TRUE;
    params.EnableAutoDepthStencil = TRUE;
    params.AutoDepthStencilFormat = D3DFMT_D24S8;
    ASSERT_EQ(d3d->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, D3DCREATE_HARDWARE_VERTEXPROCESSING, &params, &device),
              D3D_OK);
    ASSERT_TRUE(scene.CreateDeviceObjects(device, &scene));
    device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
    device->BeginScene();
  }

  void TearDown() override {
    scene.ReleaseDeviceObjects();
    if (device) device->Release();
    if (d3d) d3d->Release();
  }

  // A square of side 1.2 facing the camera, centred at (x, y, z).
  void Square(float x, float y, float z, DWORD colour, int32_t kind = 2, IDirect3DBaseTexture8* texture = nullptr) {
    scene.AddBillboard(Vec3(x, y, z), 1.2f, 1.2f, texture, kind, colour);
  }

  D3DCOLOR Pixel(UINT x, UINT y) {
    device->EndScene();
    IDirect3DSurface8* back = nullptr;
    device->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &back);
    std::vector<D3DCOLOR> pixels;
    d3d8::ReadSurface(back, &pixels);
    back->Release();
    device->BeginScene();
    return pixels[y * kSize + x];
  }

  IDirect3D8* d3d = nullptr;
  IDirect3DDevice8* device = nullptr;
  qorScene scene;
};

::testing::AssertionResult RgbNear(D3DCOLOR actual, D3DCOLOR expected) {
  for (int shift = 0; shift < 24; shift += 8) {
    int a = int((actual >> shift) & 255), e = int((expected >> shift) & 255);
    if (std::abs(a - e) > 3) {
      return ::testing::AssertionFailure() << std::hex << "0x" << actual << " vs expected 0x" << expected;
    }
  }
  return ::testing::AssertionSuccess();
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
  Square(0, 0, 0.5f, 0xFF808080, 2, texture);
  scene.DrawSortedTriangles(device);
  EXPECT_TRUE(RgbNear(Pixel(8, 8), 0x008000));
  device->SetTexture(0, nullptr);
  texture->Release();
}

}  // namespace
