#include "platform/d3d8/Surface.h"

#include <vector>

#include "platform/d3d8/Device.h"
#include "platform/d3d8/Texture.h"

namespace d3d8 {
namespace {

D3DSURFACE_DESC MakeDesc(UINT width, UINT height, D3DFORMAT format, D3DPOOL pool, DWORD usage,
                         const FormatInfo* info) {
  D3DSURFACE_DESC desc{};
  desc.Format = format;
  desc.Type = D3DRTYPE_SURFACE;
  desc.Usage = usage;
  desc.Pool = pool;
  desc.Size = info ? ImageSize(*info, width, height) : 0;
  desc.MultiSampleType = D3DMULTISAMPLE_NONE;
  desc.Width = width;
  desc.Height = height;
  return desc;
}

// Compressed images are decoded to A8R8G8B8 for GL; everything else goes up as it lies.
void UploadImage(GLenum target, GLint level, const FormatInfo& info, UINT width, UINT height,
                 const BYTE* bits, UINT pitch) {
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  if (info.compressed) {
    std::vector<DWORD> pixels;
    DecodeDxt(info.format, bits, pitch, width, height, &pixels);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    glTexSubImage2D(target, level, 0, 0, width, height, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV,
                    pixels.data());
    return;
  }
  glPixelStorei(GL_UNPACK_ROW_LENGTH, GLint(pitch / info.blockBytes));
  glTexSubImage2D(target, level, 0, 0, width, height, info.glFormat, info.glType, bits);
  glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
}

}  // namespace

Surface::Surface(Device* device, Kind kind, UINT width, UINT height, D3DFORMAT format,
                 D3DPOOL pool, DWORD usage, bool owned)
    : ResourceCore(device, pool, kind == Kind::kDepthStencil ? "DepthStencil" : "Surface", owned),
      kind_(kind),
      desc_(MakeDesc(width, height, format, pool, usage, FindFormat(format))),
      info_(FindFormat(format)) {
  if (kind_ != Kind::kDepthStencil) AllocateCpuCopy();
  if (kind_ != Kind::kImage) CreateGpuImage();
}

Surface::Surface(Device* device, TextureStorage* container, ResourceCore* containerCore,
                 UINT level, UINT face, UINT width, UINT height, D3DFORMAT format, D3DPOOL pool,
                 DWORD usage)
    : ResourceCore(device, pool, "Surface", true),
      kind_(Kind::kTextureLevel),
      desc_(MakeDesc(width, height, format, pool, usage, FindFormat(format))),
      info_(FindFormat(format)),
      container_(container),
      containerCore_(containerCore),
      level_(level),
      face_(face) {
  AllocateCpuCopy();
}

Surface::~Surface() {
  if (texture_) glDeleteTextures(1, &texture_);
  if (renderbuffer_) glDeleteRenderbuffers(1, &renderbuffer_);
}

void Surface::AllocateCpuCopy() {
  pitch_ = RowPitch(*info_, desc_.Width);
  bits_.assign(size_t(pitch_) * RowCount(*info_, desc_.Height), 0);
}

void Surface::CreateGpuImage() {
  if (kind_ == Kind::kDepthStencil) {
    glGenRenderbuffers(1, &renderbuffer_);
    glBindRenderbuffer(GL_RENDERBUFFER, renderbuffer_);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, desc_.Width, desc_.Height);
    return;
  }
  glGenTextures(1, &texture_);
  glActiveTexture(kUploadUnit);
  glBindTexture(GL_TEXTURE_2D, texture_);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
  glTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_RGBA, info_->swizzle);
  glTexImage2D(GL_TEXTURE_2D, 0, info_->internalFormat, desc_.Width, desc_.Height, 0,
               GL_BGRA, GL_UNSIGNED_BYTE, nullptr);
  Upload();
}

ULONG Surface::AddRef() { return containerCore_ ? containerCore_->AddPublicRef() : AddPublicRef(); }

ULONG Surface::Release() {
  return containerCore_ ? containerCore_->ReleasePublicRef() : ReleasePublicRef();
}

void Surface::Bind() {
  if (containerCore_)
    containerCore_->Bind();
  else
    ResourceCore::Bind();
}

void Surface::Unbind() {
  if (containerCore_)
    containerCore_->Unbind();
  else
    ResourceCore::Unbind();
}

HRESULT Surface::GetDevice(IDirect3DDevice8** device) {
  return OwnerDevice()->QueryDevice(device);
}

HRESULT Surface::GetDesc(D3DSURFACE_DESC* desc) {
  if (!desc) return D3DERR_INVALIDCALL;
  *desc = desc_;
  return D3D_OK;
}

bool Surface::CanRenderTo() const {
  if (kind_ == Kind::kRenderTarget) return true;
  return kind_ == Kind::kTextureLevel && (desc_.Usage & D3DUSAGE_RENDERTARGET) &&
         !info_->compressed;
}

HRESULT Surface::LockRect(D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags) {
  if (!locked || locked_ || bits_.empty()) return D3DERR_INVALIDCALL;
  LONG left = 0, top = 0;
  if (rect) {
    if (rect->left < 0 || rect->top < 0 || rect->right > LONG(desc_.Width) ||
        rect->bottom > LONG(desc_.Height) || rect->left >= rect->right ||
        rect->top >= rect->bottom)
      return D3DERR_INVALIDCALL;
    left = rect->left;
    top = rect->top;
  }
  OwnerDevice()->MakeCurrent();
  SyncFromGpu();
  locked_ = true;
  lockReadOnly_ = (flags & D3DLOCK_READONLY) != 0;
  size_t row = info_->compressed ? top / 4 : top;
  size_t column = info_->compressed ? (left / 4) * info_->blockBytes : left * info_->blockBytes;
  locked->Pitch = INT(pitch_);
  locked->pBits = bits_.data() + row * pitch_ + column;
  return D3D_OK;
}

HRESULT Surface::UnlockRect() {
  if (!locked_) return D3DERR_INVALIDCALL;
  locked_ = false;
  if (!lockReadOnly_) {
    OwnerDevice()->MakeCurrent();
    Upload();
  }
  return D3D_OK;
}

GLenum Surface::ImageTarget() const {
  if (!container_) return GL_TEXTURE_2D;
  return container_->IsCube() ? GL_TEXTURE_CUBE_MAP_POSITIVE_X + face_ : GL_TEXTURE_2D;
}

GLuint Surface::ImageName() const { return container_ ? container_->Name() : texture_; }

void Surface::Attach() const {
  if (kind_ == Kind::kDepthStencil) {
    glFramebufferRenderbuffer(GL_DRAW_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER,
                              renderbuffer_);
    return;
  }
  glFramebufferTexture2D(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, ImageTarget(), ImageName(),
                         ImageLevel());
}

void Surface::SyncFromGpu() {
  if (!gpuNewer_ || bits_.empty()) return;
  gpuNewer_ = false;
  glActiveTexture(kUploadUnit);
  glBindTexture(container_ ? container_->Target() : GL_TEXTURE_2D, ImageName());
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glPixelStorei(GL_PACK_ROW_LENGTH, GLint(pitch_ / info_->blockBytes));
  glGetTexImage(ImageTarget(), ImageLevel(), info_->glFormat, info_->glType, bits_.data());
  glPixelStorei(GL_PACK_ROW_LENGTH, 0);
}

void Surface::Upload() {
  GLuint name = ImageName();
  if (!name || bits_.empty()) return;
  glActiveTexture(kUploadUnit);
  glBindTexture(container_ ? container_->Target() : GL_TEXTURE_2D, name);
  UploadImage(ImageTarget(), ImageLevel(), *info_, desc_.Width, desc_.Height, bits_.data(),
              pitch_);
}

}  // namespace d3d8
