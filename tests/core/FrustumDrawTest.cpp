// The frustum's debug edges on real pixels of the headless device.
#include <cstring>

#include "../platform/D3D8Fixture.h"
#include "core/CFrustum.h"
#include "core/DeviceMatrix.h"
#include "core/Matrix4.h"
#include "ProjectionTestUtil.h"

namespace {

constexpr UINT kSide = 64;
constexpr D3DCOLOR kGreen = 0xFF00FF00;

class FrustumEdgesDrawn : public D3D8Fixture {
 protected:
  void SetUp() override { CreateDevice(D3DFMT_A8R8G8B8, kSide, kSide); }

  bool AnyGreen(UINT x0, UINT x1, UINT y0, UINT y1) {
    std::vector<D3DCOLOR> pixels = ReadBackBuffer();
    for (UINT y = y0; y <= y1; ++y)
      for (UINT x = x0; x <= x1; ++x)
        if (pixels[y * kSide + x] == kGreen) return true;
    return false;
  }
};

TEST_F(FrustumEdgesDrawn, GreenEdgesAndTheDeviceLeftAsItWas) {
  // Seen from 100 units behind its apex, a 60-degree frustum reaching to 50 shows its far face
  // as a square about 6 pixels around the centre and its side edges as diagonals.
  D3DMATRIX view = ToD3DMatrix(Matrix4().Translation(0, 0, 100));
  D3DMATRIX projection = ToD3DMatrix(PerspectiveFovLH(kTestPi / 2, 1, 1, 1000));
  D3DMATRIX world = ToD3DMatrix(Matrix4().Translation(1, 2, 3));
  device->SetTransform(D3DTS_VIEW, &view);
  device->SetTransform(D3DTS_PROJECTION, &projection);
  device->SetTransform(D3DTS_WORLD, &world);
  device->SetRenderState(D3DRS_LIGHTING, FALSE);
  device->SetRenderState(D3DRS_TEXTUREFACTOR, 0x12345678);
  device->SetVertexShader(D3DFVF_XYZ | D3DFVF_DIFFUSE);
  device->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_MODULATE);
  device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);

  device->BeginScene();
  CFrustum().DrawEdges(device, PerspectiveFovLH(kTestPi / 3, 1, 10, 50), Matrix4());
  device->EndScene();

  EXPECT_TRUE(AnyGreen(30, 30, 24, 27));  // the far face's top edge
  EXPECT_TRUE(AnyGreen(37, 39, 34, 34));  // its right edge
  EXPECT_TRUE(AnyGreen(28, 29, 28, 29));  // a side edge on its way to the near face
  EXPECT_FALSE(AnyGreen(30, 30, 28, 28));
  EXPECT_FALSE(AnyGreen(0, kSide - 1, 0, 20));
  EXPECT_FALSE(AnyGreen(0, 20, 0, kSide - 1));

  D3DMATRIX worldAfter;
  device->GetTransform(D3DTS_WORLD, &worldAfter);
  EXPECT_EQ(std::memcmp(&worldAfter, &world, sizeof world), 0);
  DWORD value = 0;
  device->GetRenderState(D3DRS_TEXTUREFACTOR, &value);
  EXPECT_EQ(value, 0x12345678u);
  device->GetVertexShader(&value);
  EXPECT_EQ(value, DWORD(D3DFVF_XYZ | D3DFVF_DIFFUSE));
  device->GetTextureStageState(0, D3DTSS_COLOROP, &value);
  EXPECT_EQ(value, DWORD(D3DTOP_MODULATE));
  device->GetTextureStageState(1, D3DTSS_COLOROP, &value);
  EXPECT_EQ(value, DWORD(D3DTOP_MODULATE));
}

}  // namespace
