// Resource creation and the copies between surfaces.
#include <algorithm>
#include <cstring>

#include "platform/d3d8/Device.h"
#include "platform/d3d8/Direct3D8.h"

namespace d3d8 {
namespace {

bool ValidTextureRequest(UINT width, UINT height, UINT* levels, DWORD usage, D3DFORMAT format,
                         D3DPOOL pool, const D3DCAPS8& caps) {
  const FormatInfo* info = FindFormat(format);
  if (!info || info->depth || width == 0 || height == 0) return false;
  if (width > caps.MaxTextureWidth || height > caps.MaxTextureHeight) return false;
  if (usage & D3DUSAGE_RENDERTARGET) {
    if (pool != D3DPOOL_DEFAULT || !IsRenderTargetFormat(format)) return false;
  }
  UINT full = FullChainLevels(width, height);
  if (*levels == 0) *levels = full;
  return *levels <= full;
}

}  // namespace

HRESULT Device::CreateTexture(UINT width, UINT height, UINT levels, DWORD usage,
                              D3DFORMAT format, D3DPOOL pool, IDirect3DTexture8** texture) {
  if (!texture) return D3DERR_INVALIDCALL;
  *texture = nullptr;
  if (!ValidTextureRequest(width, height, &levels, usage, format, pool, caps_))
    return D3DERR_INVALIDCALL;
  MakeCurrent();
  *texture = new Texture(this, width, height, levels, usage, format, pool);
  return D3D_OK;
}

HRESULT Device::CreateCubeTexture(UINT edge, UINT levels, DWORD usage, D3DFORMAT format,
                                  D3DPOOL pool, IDirect3DCubeTexture8** texture) {
  if (!texture) return D3DERR_INVALIDCALL;
  *texture = nullptr;
  if (!ValidTextureRequest(edge, edge, &levels, usage, format, pool, caps_))
    return D3DERR_INVALIDCALL;
  MakeCurrent();
  *texture = new CubeTexture(this, edge, levels, usage, format, pool);
  return D3D_OK;
}

HRESULT Device::CreateVertexBuffer(UINT length, DWORD usage, DWORD fvf, D3DPOOL pool,
                                   IDirect3DVertexBuffer8** buffer) {
  if (!buffer) return D3DERR_INVALIDCALL;
  *buffer = nullptr;
  if (length == 0 || (fvf && length < FvfStride(fvf))) return D3DERR_INVALIDCALL;
  MakeCurrent();
  *buffer = new VertexBuffer(this, length, usage, fvf, pool);
  return D3D_OK;
}

HRESULT Device::CreateIndexBuffer(UINT length, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                                  IDirect3DIndexBuffer8** buffer) {
  if (!buffer) return D3DERR_INVALIDCALL;
  *buffer = nullptr;
  if (length == 0 || (format != D3DFMT_INDEX16 && format != D3DFMT_INDEX32))
    return D3DERR_INVALIDCALL;
  MakeCurrent();
  *buffer = new IndexBuffer(this, length, usage, format, pool);
  return D3D_OK;
}

HRESULT Device::CreateRenderTarget(UINT width, UINT height, D3DFORMAT format,
                                   D3DMULTISAMPLE_TYPE, BOOL, IDirect3DSurface8** surface) {
  if (!surface) return D3DERR_INVALIDCALL;
  *surface = nullptr;
  if (!IsRenderTargetFormat(format) || width == 0 || height == 0) return D3DERR_INVALIDCALL;
  MakeCurrent();
  *surface = new Surface(this, Surface::Kind::kRenderTarget, width, height, format,
                         D3DPOOL_DEFAULT, D3DUSAGE_RENDERTARGET, false);
  return D3D_OK;
}

HRESULT Device::CreateDepthStencilSurface(UINT width, UINT height, D3DFORMAT format,
                                          D3DMULTISAMPLE_TYPE, IDirect3DSurface8** surface) {
  if (!surface) return D3DERR_INVALIDCALL;
  *surface = nullptr;
  if (!IsDepthFormat(format) || width == 0 || height == 0) return D3DERR_INVALIDCALL;
  MakeCurrent();
  *surface = new Surface(this, Surface::Kind::kDepthStencil, width, height, format,
                         D3DPOOL_DEFAULT, D3DUSAGE_DEPTHSTENCIL, false);
  return D3D_OK;
}

HRESULT Device::CreateImageSurface(UINT width, UINT height, D3DFORMAT format,
                                   IDirect3DSurface8** surface) {
  if (!surface) return D3DERR_INVALIDCALL;
  *surface = nullptr;
  const FormatInfo* info = FindFormat(format);
  if (!info || info->depth || width == 0 || height == 0) return D3DERR_INVALIDCALL;
  *surface = new Surface(this, Surface::Kind::kImage, width, height, format, D3DPOOL_SYSTEMMEM,
                         0, false);
  return D3D_OK;
}

HRESULT Device::CopyRects(IDirect3DSurface8* source, const RECT* sourceRects, UINT count,
                          IDirect3DSurface8* dest, const POINT* destPoints) {
  Surface* from = dynamic_cast<Surface*>(source);
  Surface* to = dynamic_cast<Surface*>(dest);
  if (!from || !to || from == to || from->IsDepth() || to->IsDepth() ||
      from->Desc().Format != to->Desc().Format)
    return D3DERR_INVALIDCALL;
  const FormatInfo& info = from->Info();
  RECT whole = {0, 0, LONG(from->Desc().Width), LONG(from->Desc().Height)};
  if (!sourceRects || count == 0) {
    sourceRects = &whole;
    count = 1;
  }
  MakeCurrent();
  from->SyncFromGpu();
  to->SyncFromGpu();
  UINT block = info.compressed ? 4 : 1;
  for (UINT i = 0; i < count; ++i) {
    const RECT& r = sourceRects[i];
    POINT at = destPoints ? destPoints[i] : POINT{r.left, r.top};
    LONG width = r.right - r.left, height = r.bottom - r.top;
    if (r.left < 0 || r.top < 0 || width <= 0 || height <= 0 ||
        r.right > LONG(from->Desc().Width) || r.bottom > LONG(from->Desc().Height) ||
        at.x < 0 || at.y < 0 || at.x + width > LONG(to->Desc().Width) ||
        at.y + height > LONG(to->Desc().Height))
      return D3DERR_INVALIDCALL;
    UINT rows = (UINT(height) + block - 1) / block;
    UINT bytes = ((UINT(width) + block - 1) / block) * info.blockBytes;
    for (UINT row = 0; row < rows; ++row) {
      const BYTE* src = from->Bits() + (r.top / block + row) * from->Pitch() +
                        (r.left / block) * info.blockBytes;
      BYTE* dst = to->Bits() + (at.y / block + row) * to->Pitch() + (at.x / block) * info.blockBytes;
      std::memcpy(dst, src, bytes);
    }
  }
  to->Upload();
  return D3D_OK;
}

HRESULT Device::UpdateTexture(IDirect3DBaseTexture8* source, IDirect3DBaseTexture8* dest) {
  TextureBase* from = source ? AsTextureBase(source) : nullptr;
  TextureBase* to = dest ? AsTextureBase(dest) : nullptr;
  if (!from || !to || from->Storage().IsCube() != to->Storage().IsCube()) return D3DERR_INVALIDCALL;
  UINT faces = from->Storage().IsCube() ? 6 : 1;
  UINT levels = std::min(from->Storage().Levels(), to->Storage().Levels());
  for (UINT face = 0; face < faces; ++face)
    for (UINT level = 0; level < levels; ++level) {
      HRESULT hr = CopyRects(from->Storage().Level(face, level), nullptr, 0,
                             to->Storage().Level(face, level), nullptr);
      if (FAILED(hr)) return hr;
    }
  return D3D_OK;
}

}  // namespace d3d8
