#include "platform/d3dx/D3DXTexture.h"

#include <algorithm>
#include <vector>

#include "platform/d3dx/D3DXShader.h"
#include "platform/d3dx/ImageFile.h"
#include "platform/d3dx/SurfacePixels.h"

namespace {

constexpr UINT kDefaultEdge = 256;

bool isDefault(UINT value) { return value == 0 || value == D3DX_DEFAULT; }
bool isDefaultFormat(D3DFORMAT format) { return format == D3DFMT_UNKNOWN || DWORD(format) == D3DX_DEFAULT; }

UINT nextPowerOfTwo(UINT value) {
  UINT power = 1;
  while (power < value && power < 0x80000000u) power <<= 1;
  return power;
}

// The format asked for first, then those that keep its alpha, or its colour.
std::vector<D3DFORMAT> formatCandidates(D3DFORMAT format) {
  if (format == D3DFMT_V8U8) return {format};
  const d3d8::FormatInfo* info = pixel_encoder::ColorFormat(format);
  if (info && info->hasAlpha)
    return {format, D3DFMT_A8R8G8B8, D3DFMT_A4R4G4B4, D3DFMT_A1R5G5B5};
  return {format, D3DFMT_X8R8G8B8, D3DFMT_R5G6B5, D3DFMT_X1R5G5B5, D3DFMT_A8R8G8B8};
}

HRESULT chooseFormat(LPDIRECT3DDEVICE8 device, DWORD usage, D3DRESOURCETYPE type, D3DFORMAT& format) {
  IDirect3D8* d3d = nullptr;
  D3DDEVICE_CREATION_PARAMETERS creation;
  D3DDISPLAYMODE mode;
  HRESULT result = device->GetCreationParameters(&creation);
  if (SUCCEEDED(result)) result = device->GetDisplayMode(&mode);
  if (SUCCEEDED(result)) result = device->GetDirect3D(&d3d);
  if (FAILED(result)) return result;
  if (isDefaultFormat(format)) format = D3DFMT_A8R8G8B8;
  result = D3DERR_NOTAVAILABLE;
  for (D3DFORMAT candidate : formatCandidates(format)) {
    if (SUCCEEDED(d3d->CheckDeviceFormat(creation.AdapterOrdinal, creation.DeviceType, mode.Format, usage, type,
                                         candidate))) {
      format = candidate;
      result = D3D_OK;
      break;
    }
  }
  d3d->Release();
  return result;
}

// Size rules of the caps for one edge: a power of two where asked, within the largest size.
UINT fitEdge(UINT edge, UINT largest, bool powerOfTwo) {
  if (isDefault(edge)) edge = kDefaultEdge;
  if (powerOfTwo) edge = nextPowerOfTwo(edge);
  while (largest && edge > largest) edge = powerOfTwo ? edge / 2 : largest;
  return edge;
}

UINT fitLevels(UINT levels, UINT width, UINT height, const D3DCAPS8& caps) {
  UINT full = d3d8::FullChainLevels(width, height);
  if (!(caps.TextureCaps & D3DPTEXTURECAPS_MIPMAP)) return 1;
  return isDefault(levels) ? full : std::min(levels, full);
}

DWORD sizeFilter(DWORD filter) { return filter == D3DX_DEFAULT ? D3DX_FILTER_TRIANGLE : filter; }
DWORD mipmapFilter(DWORD filter) { return filter == D3DX_DEFAULT ? D3DX_FILTER_BOX : filter; }

// Loads one face from the file: level 0 scaled to the texture, then each further level the file
// has at the texture's size. Answers the first level left to filter.
HRESULT loadFace(const DdsImage& image, UINT face, UINT levels, DWORD filter, D3DCOLOR colorKey,
                 IDirect3DBaseTexture8* texture, UINT& firstMissing) {
  for (firstMissing = 0; firstMissing < levels; ++firstMissing) {
    IDirect3DSurface8* surface = nullptr;
    HRESULT result = GetLevelSurface(texture, face, firstMissing, &surface);
    if (FAILED(result)) return result;
    D3DSURFACE_DESC desc;
    result = surface->GetDesc(&desc);
    UINT level = firstMissing;
    bool inFile = level == 0 || (level < image.levels && image.Surface(face, level).width == desc.Width &&
                                 image.Surface(face, level).height == desc.Height);
    if (SUCCEEDED(result) && inFile) {
      const DdsSurface& source = image.Surface(face, level);
      RECT rect{0, 0, LONG(source.width), LONG(source.height)};
      result = D3DXLoadSurfaceFromMemory(surface, nullptr, nullptr, source.bits, image.format, source.pitch,
                                         nullptr, &rect, level == 0 ? filter : D3DX_FILTER_NONE, colorKey);
    }
    surface->Release();
    if (FAILED(result) || !inFile) return result;
  }
  return D3D_OK;
}

HRESULT fillTexture(const DdsImage& image, DWORD filter, DWORD mipFilter, D3DCOLOR colorKey,
                    IDirect3DBaseTexture8* texture) {
  UINT levels = texture->GetLevelCount(), firstMissing = levels;
  for (UINT face = 0; face < FaceCount(texture); ++face) {
    HRESULT result = loadFace(image, face, levels, filter, colorKey, texture, firstMissing);
    if (FAILED(result)) return result;
  }
  return firstMissing < levels ? D3DXFilterTexture(texture, nullptr, firstMissing - 1, mipFilter) : D3D_OK;
}

// Fills a texture just created from the file; a failure releases it.
template <typename Texture>
HRESULT finishFromFile(HRESULT created, const ImageFile& file, DWORD filter, DWORD mipFilter, D3DCOLOR colorKey,
                       D3DXIMAGE_INFO* srcInfo, Texture*& texture) {
  HRESULT result = created;
  if (SUCCEEDED(result)) result = fillTexture(file.Image(), sizeFilter(filter), mipmapFilter(mipFilter), colorKey, texture);
  if (FAILED(result) && texture) {
    texture->Release();
    texture = nullptr;
  }
  if (SUCCEEDED(result) && srcInfo) *srcInfo = file.Info();
  return result;
}

}  // namespace

HRESULT D3DXCheckTextureRequirements(LPDIRECT3DDEVICE8 device, UINT* width, UINT* height, UINT* numMipLevels,
                                     DWORD usage, D3DFORMAT* format, D3DPOOL pool) {
  if (!device) return D3DERR_INVALIDCALL;
  D3DCAPS8 caps;
  HRESULT result = device->GetDeviceCaps(&caps);
  if (FAILED(result)) return result;
  bool powerOfTwo = caps.TextureCaps & D3DPTEXTURECAPS_POW2;
  UINT w = fitEdge(width ? *width : 0, caps.MaxTextureWidth, powerOfTwo);
  UINT h = fitEdge(height ? *height : 0, caps.MaxTextureHeight, powerOfTwo);
  D3DFORMAT chosen = format ? *format : D3DFMT_UNKNOWN;
  result = chooseFormat(device, usage, D3DRTYPE_TEXTURE, chosen);
  if (FAILED(result)) return result;
  if (width) *width = w;
  if (height) *height = h;
  if (numMipLevels) *numMipLevels = fitLevels(*numMipLevels, w, h, caps);
  if (format) *format = chosen;
  return D3D_OK;
}

HRESULT D3DXCheckCubeTextureRequirements(LPDIRECT3DDEVICE8 device, UINT* size, UINT* numMipLevels, DWORD usage,
                                         D3DFORMAT* format, D3DPOOL pool) {
  if (!device) return D3DERR_INVALIDCALL;
  D3DCAPS8 caps;
  HRESULT result = device->GetDeviceCaps(&caps);
  if (FAILED(result)) return result;
  if (!(caps.TextureCaps & D3DPTEXTURECAPS_CUBEMAP)) return D3DERR_NOTAVAILABLE;
  UINT edge = fitEdge(size ? *size : 0, caps.MaxTextureWidth, caps.TextureCaps & D3DPTEXTURECAPS_CUBEMAP_POW2);
  D3DFORMAT chosen = format ? *format : D3DFMT_UNKNOWN;
  result = chooseFormat(device, usage, D3DRTYPE_CUBETEXTURE, chosen);
  if (FAILED(result)) return result;
  if (size) *size = edge;
  if (numMipLevels) *numMipLevels = fitLevels(*numMipLevels, edge, edge, caps);
  if (format) *format = chosen;
  return D3D_OK;
}

HRESULT D3DXCreateTexture(LPDIRECT3DDEVICE8 device, UINT width, UINT height, UINT mipLevels, DWORD usage,
                          D3DFORMAT format, D3DPOOL pool, LPDIRECT3DTEXTURE8* texture) {
  if (!texture) return D3DERR_INVALIDCALL;
  *texture = nullptr;
  HRESULT result = D3DXCheckTextureRequirements(device, &width, &height, &mipLevels, usage, &format, pool);
  if (FAILED(result)) return result;
  return device->CreateTexture(width, height, mipLevels, usage, format, pool, texture);
}

HRESULT D3DXCreateTextureFromFileInMemory(LPDIRECT3DDEVICE8 device, LPCVOID srcData, UINT srcDataSize,
                                          LPDIRECT3DTEXTURE8* texture) {
  return D3DXCreateTextureFromFileInMemoryEx(device, srcData, srcDataSize, D3DX_DEFAULT, D3DX_DEFAULT, D3DX_DEFAULT,
                                             0, D3DFMT_UNKNOWN, D3DPOOL_MANAGED, D3DX_DEFAULT, D3DX_DEFAULT, 0,
                                             nullptr, nullptr, texture);
}

HRESULT D3DXCreateTextureFromFileInMemoryEx(LPDIRECT3DDEVICE8 device, LPCVOID srcData, UINT srcDataSize, UINT width,
                                            UINT height, UINT mipLevels, DWORD usage, D3DFORMAT format,
                                            D3DPOOL pool, DWORD filter, DWORD mipFilter, D3DCOLOR colorKey,
                                            D3DXIMAGE_INFO* srcInfo, PALETTEENTRY* palette,
                                            LPDIRECT3DTEXTURE8* texture) {
  if (!device || !texture) return D3DERR_INVALIDCALL;
  *texture = nullptr;
  ImageFile file;
  if (!file.Read(srcData, srcDataSize)) return D3DXERR_INVALIDDATA;
  const D3DXIMAGE_INFO& info = file.Info();
  if (isDefault(width)) width = info.Width;
  if (isDefault(height)) height = info.Height;
  if (isDefaultFormat(format)) format = info.Format;
  HRESULT result = D3DXCreateTexture(device, width, height, mipLevels, usage, format, pool, texture);
  return finishFromFile(result, file, filter, mipFilter, colorKey, srcInfo, *texture);
}

HRESULT D3DXCreateCubeTextureFromFileInMemoryEx(LPDIRECT3DDEVICE8 device, LPCVOID srcData, UINT srcDataSize,
                                                UINT size, UINT mipLevels, DWORD usage, D3DFORMAT format,
                                                D3DPOOL pool, DWORD filter, DWORD mipFilter, D3DCOLOR colorKey,
                                                D3DXIMAGE_INFO* srcInfo, PALETTEENTRY* palette,
                                                LPDIRECT3DCUBETEXTURE8* cubeTexture) {
  if (!device || !cubeTexture) return D3DERR_INVALIDCALL;
  *cubeTexture = nullptr;
  ImageFile file;
  if (!file.Read(srcData, srcDataSize) || !file.Image().cube) return D3DXERR_INVALIDDATA;
  const D3DXIMAGE_INFO& info = file.Info();
  if (isDefault(size)) size = info.Width;
  if (isDefaultFormat(format)) format = info.Format;
  HRESULT result = D3DXCheckCubeTextureRequirements(device, &size, &mipLevels, usage, &format, pool);
  if (SUCCEEDED(result)) result = device->CreateCubeTexture(size, mipLevels, usage, format, pool, cubeTexture);
  return finishFromFile(result, file, filter, mipFilter, colorKey, srcInfo, *cubeTexture);
}
