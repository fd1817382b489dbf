#include <cstring>

#include "platform/d3dx/D3DXTexture.h"
#include "platform/d3dx/SurfacePixels.h"

namespace {

PixelImage::Sampling samplingOf(DWORD filter) {
  switch (filter & 0xFFFF) {
    case D3DX_FILTER_NONE: return PixelImage::Sampling::None;
    case D3DX_FILTER_POINT: return PixelImage::Sampling::Point;
    default: return PixelImage::Sampling::Smooth;
  }
}

bool isValidRect(const RECT& rect, UINT width, UINT height) {
  return rect.left >= 0 && rect.top >= 0 && rect.left < rect.right && rect.top < rect.bottom &&
         UINT(rect.right) <= width && UINT(rect.bottom) <= height;
}

bool onBlockBoundaries(const RECT& rect, UINT width, UINT height) {
  auto aligned = [](LONG edge, UINT size) { return edge % 4 == 0 || UINT(edge) == size; };
  return aligned(rect.left, width) && aligned(rect.top, height) && aligned(rect.right, width) &&
         aligned(rect.bottom, height);
}

// Same format, same size: the bits go over unchanged, so nothing is lost to a conversion.
bool canCopyBits(D3DFORMAT srcFormat, const RECT& source, const D3DSURFACE_DESC& desc, const RECT& target,
                 D3DCOLOR colorKey) {
  LONG width = source.right - source.left, height = source.bottom - source.top;
  if (srcFormat != desc.Format || colorKey || width != target.right - target.left ||
      height != target.bottom - target.top)
    return false;
  return !pixel_encoder::ColorFormat(srcFormat)->compressed ||
         (source.left % 4 == 0 && source.top % 4 == 0 && onBlockBoundaries(target, desc.Width, desc.Height));
}

const BYTE* rectStart(const BYTE* bits, UINT pitch, D3DFORMAT format, const RECT& rect) {
  const d3d8::FormatInfo& info = *pixel_encoder::ColorFormat(format);
  if (info.compressed) return bits + size_t(rect.top / 4) * pitch + size_t(rect.left / 4) * info.blockBytes;
  return bits + size_t(rect.top) * pitch + size_t(rect.left) * info.blockBytes;
}

void applyColorKey(PixelImage& image, D3DCOLOR colorKey) {
  for (UINT y = 0; y < image.Height(); ++y)
    for (UINT x = 0; x < image.Width(); ++x)
      if (pixel_encoder::ToColor(image.At(x, y)) == colorKey) image.At(x, y) = {0, 0, 0, 0};
}

}  // namespace

HRESULT D3DXLoadSurfaceFromMemory(LPDIRECT3DSURFACE8 destSurface, const PALETTEENTRY* destPalette,
                                  const RECT* destRect, LPCVOID srcMemory, D3DFORMAT srcFormat, UINT srcPitch,
                                  const PALETTEENTRY* srcPalette, const RECT* srcRect, DWORD filter,
                                  D3DCOLOR colorKey) {
  if (!destSurface || !srcMemory || !srcRect || !pixel_encoder::ColorFormat(srcFormat)) return D3DERR_INVALIDCALL;
  D3DSURFACE_DESC desc;
  HRESULT result = destSurface->GetDesc(&desc);
  if (FAILED(result)) return result;
  RECT target = destRect ? *destRect : RECT{0, 0, LONG(desc.Width), LONG(desc.Height)};
  const RECT& source = *srcRect;
  if (!isValidRect(target, desc.Width, desc.Height) || !isValidRect(source, UINT(source.right), UINT(source.bottom)))
    return D3DERR_INVALIDCALL;
  const BYTE* bits = static_cast<const BYTE*>(srcMemory);
  if (canCopyBits(srcFormat, source, desc, target, colorKey))
    return WriteSurfaceBits(destSurface, target, rectStart(bits, srcPitch, srcFormat, source), srcPitch);
  PixelImage image = PixelImage::Decode(bits, srcPitch, srcFormat, source);
  if (colorKey) applyColorKey(image, colorKey);
  PixelImage::Sampling sampling = samplingOf(filter == D3DX_DEFAULT ? D3DX_FILTER_TRIANGLE : filter);
  image = image.Resampled(UINT(target.right - target.left), UINT(target.bottom - target.top), sampling);
  return WriteSurfacePixels(destSurface, &target, image);
}

HRESULT D3DXFilterTexture(LPDIRECT3DBASETEXTURE8 texture, const PALETTEENTRY* palette, UINT srcLevel,
                          DWORD filter) {
  if (!texture) return D3DERR_INVALIDCALL;
  if (srcLevel == D3DX_DEFAULT) srcLevel = 0;
  UINT levels = texture->GetLevelCount();
  if (srcLevel >= levels) return D3DERR_INVALIDCALL;
  PixelImage::Sampling sampling = samplingOf(filter == D3DX_DEFAULT ? D3DX_FILTER_BOX : filter);
  for (UINT face = 0; face < FaceCount(texture); ++face) {
    PixelImage above;
    for (UINT level = srcLevel; level < levels; ++level) {
      IDirect3DSurface8* surface = nullptr;
      HRESULT result = GetLevelSurface(texture, face, level, &surface);
      if (FAILED(result)) return result;
      D3DSURFACE_DESC desc;
      result = surface->GetDesc(&desc);
      if (SUCCEEDED(result)) {
        if (level == srcLevel) {
          result = ReadSurfacePixels(surface, above);
        } else {
          above = above.Resampled(desc.Width, desc.Height, sampling);
          result = WriteSurfacePixels(surface, nullptr, above);
        }
      }
      surface->Release();
      if (FAILED(result)) return result;
    }
  }
  return D3D_OK;
}

HRESULT D3DXFillTexture(LPDIRECT3DTEXTURE8 texture, LPD3DXFILL2D function, LPVOID data) {
  if (!texture || !function) return D3DERR_INVALIDCALL;
  for (UINT level = 0; level < texture->GetLevelCount(); ++level) {
    IDirect3DSurface8* surface = nullptr;
    HRESULT result = texture->GetSurfaceLevel(level, &surface);
    if (FAILED(result)) return result;
    D3DSURFACE_DESC desc;
    result = surface->GetDesc(&desc);
    if (SUCCEEDED(result)) {
      PixelImage image(desc.Width, desc.Height);
      D3DXVECTOR2 texelSize(1.0f / desc.Width, 1.0f / desc.Height);
      for (UINT y = 0; y < desc.Height; ++y) {
        for (UINT x = 0; x < desc.Width; ++x) {
          D3DXVECTOR2 centre((x + 0.5f) * texelSize.x, (y + 0.5f) * texelSize.y);
          D3DXVECTOR4 color;
          function(&color, &centre, &texelSize, data);
          image.At(x, y) = {color.x, color.y, color.z, color.w};
        }
      }
      result = WriteSurfacePixels(surface, nullptr, image);
    }
    surface->Release();
    if (FAILED(result)) return result;
  }
  return D3D_OK;
}
