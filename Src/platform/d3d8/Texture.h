#pragma once
// 2-D and cube textures: a GL texture with every level allocated, and one surface per level and
// face holding that image's CPU copy.
#include <vector>

#include "platform/d3d8/Surface.h"

namespace d3d8 {

constexpr GLenum kUploadUnit = GL_TEXTURE15;  // never used for sampling

class TextureStorage {
 public:
  TextureStorage(Device* device, ResourceCore* owner, bool cube, UINT width, UINT height,
                 UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool);
  ~TextureStorage();
  TextureStorage(const TextureStorage&) = delete;
  TextureStorage& operator=(const TextureStorage&) = delete;

  GLuint Name() const { return name_; }
  GLenum Target() const { return cube_ ? GL_TEXTURE_CUBE_MAP : GL_TEXTURE_2D; }
  bool IsCube() const { return cube_; }
  UINT Levels() const { return levels_; }
  Surface* Level(UINT face, UINT level) const;
  // Before sampling: pending uploads are already done; nothing lazy is left.
  HRESULT LevelDesc(UINT level, D3DSURFACE_DESC* desc) const;

 private:
  GLuint name_ = 0;
  bool cube_;
  UINT levels_;
  std::vector<Surface*> surfaces_;  // face-major
};

// What SetTexture needs of either kind.
class TextureBase : public ResourceCore {
 public:
  TextureStorage& Storage() { return storage_; }

 protected:
  TextureBase(Device* device, const char* kind, bool cube, UINT width, UINT height, UINT levels,
              DWORD usage, D3DFORMAT format, D3DPOOL pool)
      : ResourceCore(device, pool, kind),
        storage_(device, this, cube, width, height, levels, usage, format, pool) {}
  TextureStorage storage_;
};

class Texture final : public IDirect3DTexture8, public TextureBase {
 public:
  Texture(Device* device, UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format,
          D3DPOOL pool)
      : TextureBase(device, "Texture", false, width, height, levels, usage, format, pool) {}
  ULONG AddRef() override { return AddPublicRef(); }
  ULONG Release() override { return ReleasePublicRef(); }
  HRESULT GetDevice(IDirect3DDevice8** device) override;
  D3DRESOURCETYPE GetType() override { return D3DRTYPE_TEXTURE; }
  void PreLoad() override {}
  DWORD GetLevelCount() override { return storage_.Levels(); }
  HRESULT GetLevelDesc(UINT level, D3DSURFACE_DESC* desc) override {
    return storage_.LevelDesc(level, desc);
  }
  HRESULT GetSurfaceLevel(UINT level, IDirect3DSurface8** surface) override;
  HRESULT LockRect(UINT level, D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags) override;
  HRESULT UnlockRect(UINT level) override;
  HRESULT AddDirtyRect(const RECT*) override { return D3D_OK; }
};

class CubeTexture final : public IDirect3DCubeTexture8, public TextureBase {
 public:
  CubeTexture(Device* device, UINT edge, UINT levels, DWORD usage, D3DFORMAT format,
              D3DPOOL pool)
      : TextureBase(device, "CubeTexture", true, edge, edge, levels, usage, format, pool) {}
  ULONG AddRef() override { return AddPublicRef(); }
  ULONG Release() override { return ReleasePublicRef(); }
  HRESULT GetDevice(IDirect3DDevice8** device) override;
  D3DRESOURCETYPE GetType() override { return D3DRTYPE_CUBETEXTURE; }
  void PreLoad() override {}
  DWORD GetLevelCount() override { return storage_.Levels(); }
  HRESULT GetLevelDesc(UINT level, D3DSURFACE_DESC* desc) override {
    return storage_.LevelDesc(level, desc);
  }
  HRESULT GetCubeMapSurface(D3DCUBEMAP_FACES face, UINT level,
                            IDirect3DSurface8** surface) override;
  HRESULT LockRect(D3DCUBEMAP_FACES face, UINT level, D3DLOCKED_RECT* locked, const RECT* rect,
                   DWORD flags) override;
  HRESULT UnlockRect(D3DCUBEMAP_FACES face, UINT level) override;
};

// Null for anything that is not one of our textures.
TextureBase* AsTextureBase(IDirect3DBaseTexture8* texture);

}  // namespace d3d8
