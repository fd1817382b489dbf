#include "platform/d3d8/Texture.h"

#include "platform/d3d8/Device.h"

namespace d3d8 {

TextureStorage::TextureStorage(Device* device, ResourceCore* owner, bool cube, UINT width,
                               UINT height, UINT levels, DWORD usage, D3DFORMAT format,
                               D3DPOOL pool)
    : cube_(cube), levels_(levels) {
  const FormatInfo* info = FindFormat(format);
  GLenum target = Target();
  glGenTextures(1, &name_);
  glActiveTexture(kUploadUnit);
  glBindTexture(target, name_);
  glTexParameteri(target, GL_TEXTURE_BASE_LEVEL, 0);
  glTexParameteri(target, GL_TEXTURE_MAX_LEVEL, GLint(levels_ - 1));
  glTexParameteriv(target, GL_TEXTURE_SWIZZLE_RGBA, info->swizzle);
  UINT faces = cube_ ? 6 : 1;
  for (UINT face = 0; face < faces; ++face) {
    GLenum imageTarget = cube_ ? GL_TEXTURE_CUBE_MAP_POSITIVE_X + face : GL_TEXTURE_2D;
    for (UINT level = 0; level < levels_; ++level) {
      UINT w = LevelDimension(width, level), h = LevelDimension(height, level);
      glTexImage2D(imageTarget, GLint(level), info->internalFormat, w, h, 0, GL_BGRA,
                   GL_UNSIGNED_BYTE, nullptr);
      surfaces_.push_back(
          new Surface(device, this, owner, level, face, w, h, format, pool, usage));
      surfaces_.back()->Upload();
    }
  }
}

TextureStorage::~TextureStorage() {
  for (Surface* surface : surfaces_) delete surface;
  glDeleteTextures(1, &name_);
}

Surface* TextureStorage::Level(UINT face, UINT level) const {
  if (level >= levels_ || face >= (cube_ ? 6u : 1u)) return nullptr;
  return surfaces_[face * levels_ + level];
}

HRESULT TextureStorage::LevelDesc(UINT level, D3DSURFACE_DESC* desc) const {
  Surface* surface = Level(0, level);
  if (!surface || !desc) return D3DERR_INVALIDCALL;
  return surface->GetDesc(desc);
}

HRESULT Texture::GetDevice(IDirect3DDevice8** device) {
  return OwnerDevice()->QueryDevice(device);
}

HRESULT Texture::GetSurfaceLevel(UINT level, IDirect3DSurface8** surface) {
  if (!surface) return D3DERR_INVALIDCALL;
  *surface = storage_.Level(0, level);
  if (!*surface) return D3DERR_INVALIDCALL;
  (*surface)->AddRef();
  return D3D_OK;
}

HRESULT Texture::LockRect(UINT level, D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags) {
  Surface* surface = storage_.Level(0, level);
  return surface ? surface->LockRect(locked, rect, flags) : D3DERR_INVALIDCALL;
}

HRESULT Texture::UnlockRect(UINT level) {
  Surface* surface = storage_.Level(0, level);
  return surface ? surface->UnlockRect() : D3DERR_INVALIDCALL;
}

HRESULT CubeTexture::GetDevice(IDirect3DDevice8** device) {
  return OwnerDevice()->QueryDevice(device);
}

HRESULT CubeTexture::GetCubeMapSurface(D3DCUBEMAP_FACES face, UINT level,
                                       IDirect3DSurface8** surface) {
  if (!surface) return D3DERR_INVALIDCALL;
  *surface = storage_.Level(face, level);
  if (!*surface) return D3DERR_INVALIDCALL;
  (*surface)->AddRef();
  return D3D_OK;
}

HRESULT CubeTexture::LockRect(D3DCUBEMAP_FACES face, UINT level, D3DLOCKED_RECT* locked,
                              const RECT* rect, DWORD flags) {
  Surface* surface = storage_.Level(face, level);
  return surface ? surface->LockRect(locked, rect, flags) : D3DERR_INVALIDCALL;
}

HRESULT CubeTexture::UnlockRect(D3DCUBEMAP_FACES face, UINT level) {
  Surface* surface = storage_.Level(face, level);
  return surface ? surface->UnlockRect() : D3DERR_INVALIDCALL;
}

TextureBase* AsTextureBase(IDirect3DBaseTexture8* texture) {
  if (auto* t = dynamic_cast<Texture*>(texture)) return t;
  if (auto* c = dynamic_cast<CubeTexture*>(texture)) return c;
  return nullptr;
}

}  // namespace d3d8
