#include "effects/MakeDuDvFromHeightMap.h"

#include <cstring>
#include <vector>

#include "platform/d3dx/D3DXTexture.h"

namespace {

// The first byte of each texel, rows top first; empty when the level cannot be read.
std::vector<BYTE> readHeights(IDirect3DTexture8* source, UINT width, UINT height) {
  std::vector<BYTE> heights;
  D3DLOCKED_RECT locked;
  if (FAILED(source->LockRect(0, &locked, nullptr, D3DLOCK_READONLY))) return heights;
  heights.resize(static_cast<size_t>(width) * height);
  for (UINT y = 0; y < height; ++y) {
    const BYTE* row = static_cast<const BYTE*>(locked.pBits) + static_cast<size_t>(y) * locked.Pitch;
    for (UINT x = 0; x < width; ++x) heights[static_cast<size_t>(y) * width + x] = row[4 * x];
  }
  source->UnlockRect(0);
  return heights;
}

std::vector<BYTE> slopes(const std::vector<BYTE>& heights, UINT width, UINT height) {
  std::vector<BYTE> dudv(heights.size() * 2);
  auto at = [&](UINT x, UINT y) { return heights[static_cast<size_t>(y) * width + x]; };
  for (UINT y = 0; y < height; ++y) {
    UINT above = (y + height - 1) % height, below = (y + 1) % height;
    for (UINT x = 0; x < width; ++x) {
      UINT left = (x + width - 1) % width, right = (x + 1) % width;
      size_t texel = static_cast<size_t>(y) * width + x;
      dudv[2 * texel] = static_cast<BYTE>(at(left, y) - at(right, y));
      dudv[2 * texel + 1] = static_cast<BYTE>(at(x, above) - at(x, below));
    }
  }
  return dudv;
}

bool load(IDirect3DTexture8* texture, const std::vector<BYTE>& dudv, UINT width, UINT height) {
  IDirect3DSurface8* surface = nullptr;
  if (FAILED(texture->GetSurfaceLevel(0, &surface))) return false;
  RECT rect{0, 0, static_cast<LONG>(width), static_cast<LONG>(height)};
  HRESULT result = D3DXLoadSurfaceFromMemory(surface, nullptr, nullptr, dudv.data(), D3DFMT_V8U8, width * 2, nullptr,
                                             &rect, D3DX_FILTER_LINEAR, 0);
  surface->Release();
  return SUCCEEDED(result) && SUCCEEDED(D3DXFilterTexture(texture, nullptr, 0, D3DX_FILTER_BOX));
}

}  // namespace

IDirect3DTexture8* MakeDuDvFromHeightMap(IDirect3DDevice8* device, IDirect3DTexture8* source) {
  if (!device || !source) return nullptr;
  D3DSURFACE_DESC desc{};
  if (FAILED(source->GetLevelDesc(0, &desc)) || (desc.Format != D3DFMT_A8R8G8B8 && desc.Format != D3DFMT_X8R8G8B8))
    return nullptr;
  std::vector<BYTE> heights = readHeights(source, desc.Width, desc.Height);
  if (heights.empty()) return nullptr;
  IDirect3DTexture8* dudv = nullptr;
  if (FAILED(device->CreateTexture(desc.Width, desc.Height, 1, 0, D3DFMT_V8U8, D3DPOOL_DEFAULT, &dudv))) return nullptr;
  if (!load(dudv, slopes(heights, desc.Width, desc.Height), desc.Width, desc.Height)) {
    dudv->Release();
    return nullptr;
  }
  return dudv;
}
