// Rasterisation on real pixels: depth, blending, alpha test, culling and Direct3D's pixel
// coverage of pre-transformed vertices.
#include <algorithm>
#include <cmath>

#include "D3D8Fixture.h"

namespace {

class D3D8Raster : public D3D8Fixture {
 protected:
  void SetUp() override {
    D3D8Fixture::SetUp();
    device->SetRenderState(D3DRS_LIGHTING, FALSE);
    device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_DIFFUSE);
    device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
    device->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_DIFFUSE);
    device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
  }
  void DrawTriangle(const float (&xy)[6], D3DCOLOR colour) {
    ScreenVertex v[3];
    for (int i = 0; i < 3; ++i) v[i] = {xy[2 * i], xy[2 * i + 1], 0.5f, 1.0f, colour, 0, 0};
    device->SetVertexShader(kScreenFvf);
    ASSERT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, v, sizeof(ScreenVertex)), D3D_OK);
  }
};

TEST_F(D3D8Raster, DepthTestAndWrite) {
  struct Case {
    DWORD zEnable, zWrite, zFunc;
    D3DCOLOR expected;  // red drawn near first, then green far
  };
  const Case cases[] = {
      {TRUE, TRUE, D3DCMP_LESSEQUAL, 0xFFFF0000},   // far is hidden
      {TRUE, FALSE, D3DCMP_LESSEQUAL, 0xFF00FF00},  // near left no depth behind
      {FALSE, TRUE, D3DCMP_LESSEQUAL, 0xFF00FF00},  // no test
      {TRUE, TRUE, D3DCMP_GREATER, 0xFF000000},     // nothing passes against 1.0
      {TRUE, TRUE, D3DCMP_ALWAYS, 0xFF00FF00},
  };
  for (const Case& c : cases) {
    device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
    device->SetRenderState(D3DRS_ZENABLE, c.zEnable);
    device->SetRenderState(D3DRS_ZWRITEENABLE, c.zWrite);
    device->SetRenderState(D3DRS_ZFUNC, c.zFunc);
    DrawRect(0, 0, 16, 16, 0xFFFF0000, 0.2f);
    DrawRect(0, 0, 16, 16, 0xFF00FF00, 0.8f);
    EXPECT_EQ(Pixel(8, 8), c.expected) << c.zEnable << c.zWrite << c.zFunc;
  }
}

double Factor(DWORD blend, const double src[4], const double dst[4], int channel) {
  switch (blend) {
    case D3DBLEND_ZERO: return 0;
    case D3DBLEND_ONE: return 1;
    case D3DBLEND_SRCCOLOR: return src[channel];
    case D3DBLEND_INVSRCCOLOR: return 1 - src[channel];
    case D3DBLEND_SRCALPHA: return src[3];
    case D3DBLEND_INVSRCALPHA: return 1 - src[3];
    case D3DBLEND_DESTALPHA: return dst[3];
    case D3DBLEND_INVDESTALPHA: return 1 - dst[3];
    case D3DBLEND_DESTCOLOR: return dst[channel];
    default: return -1;
  }
}

TEST_F(D3D8Raster, BlendFactorPairsOfTheEngine) {
  const D3DCOLOR dstColour = 0x80408010, srcColour = 0x40FF80C0;
  const DWORD pairs[][2] = {
      {D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA}, {D3DBLEND_ONE, D3DBLEND_ONE},
      {D3DBLEND_SRCCOLOR, D3DBLEND_INVSRCCOLOR}, {D3DBLEND_SRCALPHA, D3DBLEND_ONE},
      {D3DBLEND_DESTCOLOR, D3DBLEND_ZERO},       {D3DBLEND_ONE, D3DBLEND_ZERO},
      {D3DBLEND_INVDESTALPHA, D3DBLEND_ONE},     {D3DBLEND_SRCCOLOR, D3DBLEND_DESTCOLOR},
      {D3DBLEND_SRCCOLOR, D3DBLEND_ONE},         {D3DBLEND_ONE, D3DBLEND_DESTALPHA},
  };
  // Channels in r, g, b, a order.
  auto unpack = [](D3DCOLOR c, double out[4]) {
    out[0] = ((c >> 16) & 255) / 255.0;
    out[1] = ((c >> 8) & 255) / 255.0;
    out[2] = (c & 255) / 255.0;
    out[3] = (c >> 24) / 255.0;
  };
  double src[4], dst[4];
  unpack(srcColour, src);
  unpack(dstColour, dst);
  device->SetRenderState(D3DRS_ZENABLE, FALSE);
  for (const auto& pair : pairs) {
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
    DrawRect(0, 0, 16, 16, dstColour);
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    device->SetRenderState(D3DRS_SRCBLEND, pair[0]);
    device->SetRenderState(D3DRS_DESTBLEND, pair[1]);
    DrawRect(0, 0, 16, 16, srcColour);
    int out[4];
    for (int ch = 0; ch < 4; ++ch) {
      double value = src[ch] * Factor(pair[0], src, dst, ch) + dst[ch] * Factor(pair[1], src, dst, ch);
      out[ch] = int(std::lround(std::clamp(value, 0.0, 1.0) * 255));
    }
    D3DCOLOR expected = D3DCOLOR_ARGB(out[3], out[0], out[1], out[2]);
    EXPECT_TRUE(ColourNear(Pixel(5, 5), expected, 2)) << pair[0] << "," << pair[1];
  }
}

TEST_F(D3D8Raster, AlphaTestComparesEightBitAlphaWithReference) {
  struct Case {
    DWORD ref, func;
    bool drawn;  // the quad's alpha is 31
  };
  const Case cases[] = {
      {30, D3DCMP_GREATEREQUAL, true},  {31, D3DCMP_GREATEREQUAL, true},
      {32, D3DCMP_GREATEREQUAL, false}, {31, D3DCMP_GREATER, false},
      {30, D3DCMP_GREATER, true},       {31, D3DCMP_EQUAL, true},
      {32, D3DCMP_LESS, true},          {0, D3DCMP_NOTEQUAL, true},
      {31, D3DCMP_NEVER, false},
  };
  device->SetRenderState(D3DRS_ZENABLE, FALSE);
  device->SetRenderState(D3DRS_ALPHATESTENABLE, TRUE);
  for (const Case& c : cases) {
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
    device->SetRenderState(D3DRS_ALPHAREF, c.ref);
    device->SetRenderState(D3DRS_ALPHAFUNC, c.func);
    DrawRect(0, 0, 16, 16, 0x1FFFFFFF);
    EXPECT_EQ(Pixel(8, 8), c.drawn ? 0x1FFFFFFFu : 0xFF000000u) << c.ref << " " << c.func;
  }
}

TEST_F(D3D8Raster, CullingFollowsScreenWinding) {
  const float clockwise[6] = {2, 2, 14, 2, 2, 14};  // on screen, y down
  const float counterClockwise[6] = {2, 2, 2, 14, 14, 2};
  struct Case {
    DWORD cull;
    bool clockwiseDrawn, counterClockwiseDrawn;
  };
  const Case cases[] = {{D3DCULL_NONE, true, true},
                        {D3DCULL_CCW, true, false},
                        {D3DCULL_CW, false, true}};
  device->SetRenderState(D3DRS_ZENABLE, FALSE);
  for (const Case& c : cases) {
    device->SetRenderState(D3DRS_CULLMODE, c.cull);
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
    DrawTriangle(clockwise, 0xFFFFFFFF);
    EXPECT_EQ(Pixel(4, 4) == 0xFFFFFFFF, c.clockwiseDrawn) << c.cull;
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
    DrawTriangle(counterClockwise, 0xFFFFFFFF);
    EXPECT_EQ(Pixel(4, 4) == 0xFFFFFFFF, c.counterClockwiseDrawn) << c.cull;
  }
}

TEST_F(D3D8Raster, ScreenQuadCoversThePixelsDirect3DCovers) {
  struct Case {
    float x0, y0, x1, y1;
    UINT first, last;  // covered pixel columns and rows, inclusive
  };
  // Pixel centres lie on integer coordinates; edges through a centre take it on the left/top.
  const Case cases[] = {{2, 2, 6, 6, 2, 5}, {2.5f, 2.5f, 6.5f, 6.5f, 3, 6},
                        {1.9f, 1.9f, 6.1f, 6.1f, 2, 6}, {0, 0, 16, 16, 0, 15}};
  device->SetRenderState(D3DRS_ZENABLE, FALSE);
  for (const Case& c : cases) {
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
    DrawRect(c.x0, c.y0, c.x1, c.y1, 0xFFFFFFFF);
    std::vector<D3DCOLOR> pixels = ReadBackBuffer();
    for (UINT y = 0; y < kSize; ++y)
      for (UINT x = 0; x < kSize; ++x) {
        bool covered = x >= c.first && x <= c.last && y >= c.first && y <= c.last;
        ASSERT_EQ(pixels[y * kSize + x] == 0xFFFFFFFF, covered)
            << "quad " << c.x0 << ".." << c.x1 << " pixel " << x << "," << y;
      }
  }
}

TEST_F(D3D8Raster, TexelsMapOntoPixelsWithTheHalfPixelOffset) {
  IDirect3DTexture8* texture = nullptr;
  ASSERT_EQ(device->CreateTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture), D3D_OK);
  D3DLOCKED_RECT locked;
  ASSERT_EQ(texture->LockRect(0, &locked, nullptr, 0), D3D_OK);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x)
      reinterpret_cast<DWORD*>(static_cast<BYTE*>(locked.pBits) + y * locked.Pitch)[x] =
          0xFF000000 | (x * 60 << 16) | (y * 60 << 8);
  texture->UnlockRect(0);
  device->SetRenderState(D3DRS_ZENABLE, FALSE);
  device->SetTexture(0, texture);
  device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
  DrawRect(-0.5f, -0.5f, 3.5f, 3.5f, 0xFFFFFFFF);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x)
      EXPECT_EQ(Pixel(x, y), 0xFF000000u | (x * 60 << 16) | (y * 60 << 8)) << x << "," << y;
  device->SetTexture(0, nullptr);
  texture->Release();
}

TEST_F(D3D8Raster, ColourWriteMaskAndWireframe) {
  device->SetRenderState(D3DRS_ZENABLE, FALSE);
  device->SetRenderState(D3DRS_COLORWRITEENABLE, D3DCOLORWRITEENABLE_GREEN);
  DrawRect(0, 0, 16, 16, 0xFFFFFFFF);
  EXPECT_EQ(Pixel(8, 8), 0xFF00FF00u);
  device->SetRenderState(D3DRS_COLORWRITEENABLE, 0xF);
  device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
  device->SetRenderState(D3DRS_FILLMODE, D3DFILL_WIREFRAME);
  DrawRect(2, 2, 14, 14, 0xFFFFFFFF);
  EXPECT_EQ(Pixel(8, 5), 0xFF000000u);  // inside, away from the diagonal
  device->SetRenderState(D3DRS_FILLMODE, D3DFILL_SOLID);
  DrawRect(2, 2, 14, 14, 0xFFFFFFFF);
  EXPECT_EQ(Pixel(8, 5), 0xFFFFFFFFu);
}

}  // namespace
