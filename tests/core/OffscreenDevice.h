#pragma once
// The windowless device the tests draw with, of a given size, and what its back buffer holds.
#include <gtest/gtest.h>

#include <vector>

#include "core/qorScene.h"
#include "platform/d3d8/D3D8Extensions.h"
#include "platform/d3d8/WindowedParameters.h"

inline bool CreateOffscreenDevice(qorScene& scene, UINT width, UINT height) {
  IDirect3D8* d3d = Direct3DCreate8(D3D_SDK_VERSION);
  if (!d3d) return false;
  const bool created = scene.CreateDevice(d3d, WindowedParameters(width, height), 0, D3DCREATE_HARDWARE_VERTEXPROCESSING);
  d3d->Release();
  return created;
}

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
