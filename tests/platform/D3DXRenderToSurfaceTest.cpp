// Drawing into a texture through ID3DXRenderToSurface, then sampling the result, and the D3DX
// font drawing the console's glyph cells into such a texture.
#include <cstring>

#include "D3D8Fixture.h"
#include "platform/d3dx/D3DXTexture.h"
#include "platform/d3dx/ID3DXFont.h"
#include "platform/d3dx/ID3DXRenderToSurface.h"

namespace {

constexpr UINT kTarget = 8;

class D3DXRenderToSurface : public D3D8Fixture {
 protected:
  void SetUp() override {
    D3D8Fixture::SetUp();
    ASSERT_EQ(D3DXCreateTexture(device, kTarget, kTarget, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT,
                                &target),
              D3D_OK);
    target->GetSurfaceLevel(0, &surface);
    device->SetRenderState(D3DRS_LIGHTING, FALSE);
    device->SetTexture(0, nullptr);
  }
  void TearDown() override {
    if (surface) surface->Release();
    if (target) target->Release();
    D3D8Fixture::TearDown();
  }

  std::vector<D3DCOLOR> TargetPixels() {
    std::vector<D3DCOLOR> pixels;
    EXPECT_EQ(d3d8::ReadSurface(surface, &pixels), D3D_OK);
    return pixels;
  }

  IDirect3DTexture8* target = nullptr;
  IDirect3DSurface8* surface = nullptr;
};

}  // namespace

TEST_F(D3DXRenderToSurface, DrawsIntoTheTextureWithDepthThenRestoresTheBackBuffer) {
  ID3DXRenderToSurface* rts = nullptr;
  ASSERT_EQ(D3DXCreateRenderToSurface(device, kTarget, kTarget, D3DFMT_A8R8G8B8, TRUE, D3DFMT_D24S8, &rts), D3D_OK);
  D3DXRTS_DESC desc;
  rts->GetDesc(&desc);
  EXPECT_EQ(desc.Width, kTarget);
  EXPECT_TRUE(desc.DepthStencil);
  device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
  ASSERT_EQ(rts->BeginScene(surface, nullptr), D3D_OK);
  device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF202020, 1.0f, 0);
  device->SetRenderState(D3DRS_ZENABLE, TRUE);
  // A near red square on the left half, then a farther green one over everything: the depth
  // buffer of the render-to-surface keeps the red.
  DrawRect(0, 0, 4, 8, 0xFFFF0000, 0.2f);
  DrawRect(0, 0, 8, 8, 0xFF00FF00, 0.6f);
  ASSERT_EQ(rts->EndScene(), D3D_OK);
  std::vector<D3DCOLOR> drawn = TargetPixels();
  EXPECT_EQ(drawn[3 * kTarget + 1], 0xFFFF0000u);
  EXPECT_EQ(drawn[3 * kTarget + 6], 0xFF00FF00u);
  // The back buffer was left alone, and is the target again, with its viewport.
  EXPECT_EQ(Pixel(12, 12), 0xFF000000u);
  D3DVIEWPORT8 viewport;
  device->GetViewport(&viewport);
  EXPECT_EQ(viewport.Width, kSize);

  // Sample the texture over the left half of the back buffer, one texel per pixel pair.
  device->SetRenderState(D3DRS_ZENABLE, FALSE);
  device->SetTexture(0, target);
  device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
  device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
  device->SetTextureStageState(0, D3DTSS_MINFILTER, D3DTEXF_POINT);
  device->SetTextureStageState(0, D3DTSS_MAGFILTER, D3DTEXF_POINT);
  device->BeginScene();
  DrawRect(0, 0, 16, 16, 0xFFFFFFFF);
  device->EndScene();
  EXPECT_EQ(Pixel(2, 8), 0xFFFF0000u);
  EXPECT_EQ(Pixel(13, 8), 0xFF00FF00u);
  device->SetTexture(0, nullptr);
  EXPECT_EQ(rts->Release(), 0u);
}

TEST_F(D3DXRenderToSurface, WithoutDepthAndInAViewport) {
  ID3DXRenderToSurface* rts = nullptr;
  ASSERT_EQ(D3DXCreateRenderToSurface(device, kTarget, kTarget, D3DFMT_A8R8G8B8, FALSE, D3DFMT_UNKNOWN, &rts), D3D_OK);
  D3DVIEWPORT8 corner{4, 4, 4, 4, 0, 1};
  ASSERT_EQ(rts->BeginScene(surface, &corner), D3D_OK);
  EXPECT_EQ(rts->BeginScene(surface, &corner), D3DERR_INVALIDCALL) << "one scene at a time";
  device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF0000FF, 1.0f, 0);
  rts->EndScene();
  std::vector<D3DCOLOR> drawn = TargetPixels();
  EXPECT_EQ(drawn[5 * kTarget + 5], 0xFF0000FFu);
  EXPECT_NE(drawn[1 * kTarget + 1], 0xFF0000FFu);
  EXPECT_EQ(rts->EndScene(), D3DERR_INVALIDCALL);
  // Losing the device drops nothing the reset needs back: there is no depth buffer.
  EXPECT_EQ(rts->OnLostDevice(), D3D_OK);
  EXPECT_EQ(rts->OnResetDevice(), D3D_OK);
  rts->Release();
}

TEST_F(D3DXRenderToSurface, FontDrawsWhiteGlyphsIntoTransparentCells) {
  LOGFONTA logFont{};
  logFont.lfHeight = 8;
  logFont.lfWeight = FW_BOLD;
  logFont.lfQuality = ANTIALIASED_QUALITY;
  logFont.lfPitchAndFamily = FIXED_PITCH | FF_MODERN;
  std::strcpy(logFont.lfFaceName, "Courier New");
  ID3DXFont* font = nullptr;
  ASSERT_EQ(D3DXCreateFontIndirect(device, &logFont, &font), D3D_OK);
  ID3DXRenderToSurface* rts = nullptr;
  ASSERT_EQ(D3DXCreateRenderToSurface(device, kTarget, kTarget, D3DFMT_A8R8G8B8, FALSE, D3DFMT_UNKNOWN, &rts), D3D_OK);
  ASSERT_EQ(rts->BeginScene(surface, nullptr), D3D_OK);
  device->Clear(0, nullptr, D3DCLEAR_TARGET, 0x00000000, 1.0f, 0);
  // Two cells of the sheet: the left half, the right half.
  RECT left{0, 0, 4, 8}, right{4, 0, 8, 8};
  EXPECT_EQ(font->DrawText("#", 1, &left, DT_BOTTOM | DT_CENTER | DT_SINGLELINE, 0xFFFFFFFF), 8);
  EXPECT_EQ(font->DrawText(" ", -1, &right, DT_BOTTOM | DT_CENTER | DT_SINGLELINE, 0xFFFFFFFF), 8);
  rts->EndScene();
  std::vector<D3DCOLOR> drawn = TargetPixels();
  DWORD strongest = 0;
  for (UINT y = 0; y < kTarget; ++y) {
    for (UINT x = 0; x < kTarget; ++x) {
      D3DCOLOR pixel = drawn[y * kTarget + x];
      if (x >= 4) {
        EXPECT_EQ(pixel, 0u) << "a space leaves its cell transparent";
      }
      // Premultiplied white: every channel equals the coverage in alpha.
      EXPECT_EQ(pixel & 0xFF, pixel >> 24);
      strongest = std::max(strongest, pixel >> 24);
    }
  }
  EXPECT_GT(strongest, 128u) << "the glyph has ink";
  RECT extent{0, 0, 0, 0};
  EXPECT_EQ(font->DrawText("ab", -1, &extent, DT_CALCRECT, 0xFFFFFFFF), 8);
  EXPECT_GT(extent.right, 4);
  // The font put the device's states back.
  DWORD blend = 0;
  device->GetRenderState(D3DRS_ALPHABLENDENABLE, &blend);
  EXPECT_EQ(blend, FALSE);
  rts->Release();
  EXPECT_EQ(font->Release(), 0u);
}
