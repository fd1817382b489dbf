#pragma once
// One image: a standalone image, render-target or depth-stencil surface, or one level (and
// face) of a texture. Colour images keep Direct3D's memory layout in a CPU copy; what the GPU
// rendered into a surface is read back into the copy when it is locked.
#include <vector>

#include "platform/d3d8/Formats.h"
#include "platform/d3d8/GL.h"
#include "platform/d3d8/Resource.h"

namespace d3d8 {

class TextureStorage;

class Surface final : public IDirect3DSurface8, public ResourceCore {
 public:
  enum class Kind { kImage, kRenderTarget, kDepthStencil, kTextureLevel };

  Surface(Device* device, Kind kind, UINT width, UINT height, D3DFORMAT format, D3DPOOL pool,
          DWORD usage, bool owned);
  Surface(Device* device, TextureStorage* container, ResourceCore* containerCore, UINT level,
          UINT face, UINT width, UINT height, D3DFORMAT format, D3DPOOL pool, DWORD usage);
  ~Surface() override;

  ULONG AddRef() override;
  ULONG Release() override;
  HRESULT GetDevice(IDirect3DDevice8** device) override;
  HRESULT GetDesc(D3DSURFACE_DESC* desc) override;
  HRESULT LockRect(D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags) override;
  HRESULT UnlockRect() override;

  // Device bindings of a texture's level hold the texture.
  void Bind();
  void Unbind();

  Kind GetKind() const { return kind_; }
  const D3DSURFACE_DESC& Desc() const { return desc_; }
  const FormatInfo& Info() const { return *info_; }
  bool IsDepth() const { return kind_ == Kind::kDepthStencil; }
  bool CanRenderTo() const;

  // Attaches the image to the bound draw framebuffer.
  void Attach() const;
  void MarkRendered() { gpuNewer_ = true; }
  // Brings the CPU copy up to date with what was rendered.
  void SyncFromGpu();
  // Sends the CPU copy to the GPU image.
  void Upload();
  BYTE* Bits() { return bits_.data(); }
  UINT Pitch() const { return pitch_; }
  // The flip chain swaps the GL images of its two buffers.
  GLuint& OwnTexture() { return texture_; }

 private:
  void AllocateCpuCopy();
  void CreateGpuImage();
  GLenum ImageTarget() const;
  GLuint ImageName() const;
  GLint ImageLevel() const { return GLint(level_); }

  Kind kind_;
  D3DSURFACE_DESC desc_;
  const FormatInfo* info_;
  std::vector<BYTE> bits_;
  UINT pitch_ = 0;
  TextureStorage* container_ = nullptr;
  ResourceCore* containerCore_ = nullptr;
  UINT level_ = 0, face_ = 0;
  GLuint texture_ = 0;       // own colour image
  GLuint renderbuffer_ = 0;  // own depth image
  bool gpuNewer_ = false;
  bool locked_ = false;
  bool lockReadOnly_ = false;
};

}  // namespace d3d8
