#pragma once
// What the back buffer of the tests' off-screen devices holds.
#include <gtest/gtest.h>

#include <vector>

#include "core/OffscreenDevice.h"
#include "platform/d3d8/D3D8Extensions.h"

// The back buffer's pixels, top row first; empty when it cannot be read.
inline std::vector<D3DCOLOR> BackBufferPixels(IDirect3DDevice8* device) {
  std::vector<D3DCOLOR> pixels;
  IDirect3DSurface8* back = nullptr;
  EXPECT_EQ(device->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &back), D3D_OK);
  if (!back) return pixels;
  EXPECT_EQ(d3d8::ReadSurface(back, &pixels), D3D_OK);
  back->Release();
  return pixels;
}
