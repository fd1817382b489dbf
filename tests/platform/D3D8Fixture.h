#pragma once
// A headless device with a small back buffer, and helpers to draw and read pixels.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/d3d8/D3D8Extensions.h"
#include "platform/d3d8/WindowedParameters.h"
#include "platform/d3d8/d3d8.h"

struct ScreenVertex {  // XYZRHW | DIFFUSE | TEX1
  float x, y, z, rhw;
  D3DCOLOR colour;
  float u, v;
};
constexpr DWORD kScreenFvf = D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1;

class D3D8Fixture : public ::testing::Test {
 protected:
  static constexpr UINT kSize = 16;

  void SetUp() override { CreateDevice(D3DFMT_A8R8G8B8); }
  void TearDown() override {
    if (device) {
      EXPECT_EQ(device->Release(), 0u);
    }
    if (d3d) d3d->Release();
  }

  void CreateDevice(D3DFORMAT format, UINT width = kSize, UINT height = kSize) {
    d3d = Direct3DCreate8(D3D_SDK_VERSION);
    ASSERT_NE(d3d, nullptr);
    params = WindowedParameters(width, height);
    params.BackBufferFormat = format;
    params.EnableAutoDepthStencil = TRUE;
    params.AutoDepthStencilFormat = D3DFMT_D24S8;
    ASSERT_EQ(d3d->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, D3DCREATE_HARDWARE_VERTEXPROCESSING,
                                &params, &device),
              D3D_OK);
  }

  std::vector<D3DCOLOR> ReadBackBuffer() {
    IDirect3DSurface8* back = nullptr;
    EXPECT_EQ(device->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &back), D3D_OK);
    std::vector<D3DCOLOR> pixels;
    EXPECT_EQ(d3d8::ReadSurface(back, &pixels), D3D_OK);
    back->Release();
    return pixels;
  }
  D3DCOLOR Pixel(UINT x, UINT y) { return ReadBackBuffer()[y * params.BackBufferWidth + x]; }

  // No lighting, no depth test, both faces drawn.
  void DrawFlat() {
    device->SetRenderState(D3DRS_LIGHTING, FALSE);
    device->SetRenderState(D3DRS_ZENABLE, FALSE);
    device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
  }

  // Draws a screen-space rectangle as two triangles.
  void DrawRect(float x0, float y0, float x1, float y1, D3DCOLOR colour, float z = 0.5f) {
    ScreenVertex v[4] = {{x0, y0, z, 1, colour, 0, 0},
                         {x1, y0, z, 1, colour, 1, 0},
                         {x1, y1, z, 1, colour, 1, 1},
                         {x0, y1, z, 1, colour, 0, 1}};
    device->SetVertexShader(kScreenFvf);
    ASSERT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLEFAN, 2, v, sizeof(ScreenVertex)), D3D_OK);
  }

  IDirect3D8* d3d = nullptr;
  IDirect3DDevice8* device = nullptr;
  D3DPRESENT_PARAMETERS params{};
};

inline std::string Hex(D3DCOLOR c) {
  char text[12];
  std::snprintf(text, sizeof text, "%08X", c);
  return text;
}

// Channel-wise comparison with a tolerance, printing both colours on failure.
inline ::testing::AssertionResult ColourNear(D3DCOLOR actual, D3DCOLOR expected, int tolerance) {
  for (int shift = 0; shift < 32; shift += 8) {
    int a = int((actual >> shift) & 255), e = int((expected >> shift) & 255);
    if (std::abs(a - e) > tolerance)
      return ::testing::AssertionFailure() << "0x" << Hex(actual) << " vs expected 0x" << Hex(expected);
  }
  return ::testing::AssertionSuccess();
}
