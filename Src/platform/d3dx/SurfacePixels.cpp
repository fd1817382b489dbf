#include "platform/d3dx/SurfacePixels.h"

#include <cstring>

namespace {

RECT wholeSurface(const D3DSURFACE_DESC& desc) { return {0, 0, LONG(desc.Width), LONG(desc.Height)}; }

}  // namespace

HRESULT GetLevelSurface(IDirect3DBaseTexture8* texture, UINT face, UINT level, IDirect3DSurface8** surface) {
  if (texture->GetType() == D3DRTYPE_CUBETEXTURE)
    return static_cast<IDirect3DCubeTexture8*>(texture)->GetCubeMapSurface(D3DCUBEMAP_FACES(face), level, surface);
  if (texture->GetType() == D3DRTYPE_TEXTURE && face == 0)
    return static_cast<IDirect3DTexture8*>(texture)->GetSurfaceLevel(level, surface);
  return D3DERR_INVALIDCALL;
}

UINT FaceCount(IDirect3DBaseTexture8* texture) { return texture->GetType() == D3DRTYPE_CUBETEXTURE ? 6 : 1; }

HRESULT ReadSurfacePixels(IDirect3DSurface8* surface, PixelImage& image) {
  D3DSURFACE_DESC desc;
  HRESULT result = surface->GetDesc(&desc);
  if (FAILED(result)) return result;
  if (!pixel_encoder::ColorFormat(desc.Format)) return D3DERR_INVALIDCALL;
  D3DLOCKED_RECT locked;
  result = surface->LockRect(&locked, nullptr, D3DLOCK_READONLY);
  if (FAILED(result)) return result;
  image = PixelImage::Decode(static_cast<const BYTE*>(locked.pBits), UINT(locked.Pitch), desc.Format,
                             wholeSurface(desc));
  surface->UnlockRect();
  return D3D_OK;
}

HRESULT WriteSurfacePixels(IDirect3DSurface8* surface, const RECT* rect, const PixelImage& image) {
  D3DSURFACE_DESC desc;
  HRESULT result = surface->GetDesc(&desc);
  if (FAILED(result)) return result;
  if (!pixel_encoder::ColorFormat(desc.Format)) return D3DERR_INVALIDCALL;
  RECT target = rect ? *rect : wholeSurface(desc);
  bool blocks = pixel_encoder::ColorFormat(desc.Format)->compressed;
  D3DLOCKED_RECT locked;
  result = surface->LockRect(&locked, blocks ? nullptr : &target, 0);
  if (FAILED(result)) return result;
  BYTE* bits = static_cast<BYTE*>(locked.pBits);
  if (!blocks) {
    image.Encode(desc.Format, bits, UINT(locked.Pitch));
  } else {
    PixelImage whole = PixelImage::Decode(bits, UINT(locked.Pitch), desc.Format, wholeSurface(desc));
    for (UINT y = 0; y < image.Height(); ++y)
      for (UINT x = 0; x < image.Width(); ++x) whole.At(target.left + x, target.top + y) = image.At(x, y);
    whole.Encode(desc.Format, bits, UINT(locked.Pitch));
  }
  return surface->UnlockRect();
}

HRESULT WriteSurfaceBits(IDirect3DSurface8* surface, const RECT& rect, const BYTE* bits, UINT pitch) {
  D3DSURFACE_DESC desc;
  HRESULT result = surface->GetDesc(&desc);
  if (FAILED(result)) return result;
  const d3d8::FormatInfo* info = pixel_encoder::ColorFormat(desc.Format);
  if (!info) return D3DERR_INVALIDCALL;
  UINT rowBytes = d3d8::RowPitch(*info, UINT(rect.right - rect.left));
  UINT rows = d3d8::RowCount(*info, UINT(rect.bottom - rect.top));
  D3DLOCKED_RECT locked;
  result = surface->LockRect(&locked, &rect, 0);
  if (FAILED(result)) return result;
  for (UINT row = 0; row < rows; ++row)
    std::memcpy(static_cast<BYTE*>(locked.pBits) + size_t(row) * locked.Pitch, bits + size_t(row) * pitch, rowBytes);
  return surface->UnlockRect();
}
