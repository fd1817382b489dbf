// Device creation, clearing and the simplest draws on the headless device.
#include "D3D8Fixture.h"

namespace {

using D3D8Device = D3D8Fixture;

TEST_F(D3D8Device, ClearFillsOnlyTheViewport) {
  device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF102030, 1.0f, 0);
  D3DVIEWPORT8 viewport = {4, 2, 8, 6, 0.0f, 1.0f};
  ASSERT_EQ(device->SetViewport(&viewport), D3D_OK);
  device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFFFF0000, 1.0f, 0);
  std::vector<D3DCOLOR> pixels = ReadBackBuffer();
  for (UINT y = 0; y < kSize; ++y)
    for (UINT x = 0; x < kSize; ++x) {
      bool inside = x >= 4 && x < 12 && y >= 2 && y < 8;
      EXPECT_EQ(pixels[y * kSize + x], inside ? 0xFFFF0000u : 0xFF102030u) << x << "," << y;
    }
}

TEST_F(D3D8Device, ClearRectsAreCutToTheViewport) {
  device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
  D3DVIEWPORT8 viewport = {0, 0, 8, 8, 0.0f, 1.0f};
  device->SetViewport(&viewport);
  D3DRECT rect = {6, 6, 12, 12};
  device->Clear(1, &rect, D3DCLEAR_TARGET, 0xFF00FF00, 1.0f, 0);
  EXPECT_EQ(Pixel(7, 7), 0xFF00FF00u);
  EXPECT_EQ(Pixel(8, 8), 0xFF000000u);
  EXPECT_EQ(Pixel(5, 5), 0xFF000000u);
}

TEST_F(D3D8Device, UntexturedScreenQuadIsDrawnTopRowFirst) {
  device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
  device->SetRenderState(D3DRS_LIGHTING, FALSE);
  device->SetTexture(0, nullptr);
  device->BeginScene();
  DrawRect(0, 0, 16, 4, 0xFF0000FF);
  device->EndScene();
  EXPECT_EQ(Pixel(3, 0), 0xFF0000FFu);
  EXPECT_EQ(Pixel(3, 3), 0xFF0000FFu);
  EXPECT_EQ(Pixel(3, 4), 0xFF000000u);
  EXPECT_EQ(Pixel(3, 15), 0xFF000000u);
}

TEST_F(D3D8Device, BackBufferFormatsReadBackAsArgb) {
  for (D3DFORMAT format : {D3DFMT_X8R8G8B8, D3DFMT_R5G6B5}) {
    device->Release();
    d3d->Release();
    CreateDevice(format);
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFFFF0000, 1.0f, 0);
    EXPECT_EQ(Pixel(0, 0), 0xFFFF0000u) << format;
    IDirect3DSurface8* back = nullptr;
    device->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &back);
    D3DSURFACE_DESC desc;
    back->GetDesc(&desc);
    EXPECT_EQ(desc.Format, format);
    back->Release();
  }
}

}  // namespace
