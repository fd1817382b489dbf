#pragma once
// An engine texture. A file texture reads its bytes once, at construction, and keeps them for the
// run; the device texture is made from them on the first bind after construction or after a
// release, so a device reset re-creates every texture without touching the disk. A raw texture
// keeps a copy of pixels handed over in memory; a wrapped texture binds a device texture it was
// given. What the file holds decides between a 2-D and a cube texture.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/d3d8/d3d8.h"
#include "platform/d3dx/D3DXTexture.h"

class CTexture {
 public:
  // Reads directory + name with the first extension found, each one loose before archived.
  CTexture(const std::string& directory, const std::string& name, int32_t mipLevels);
  // Copies height x pitch bytes of the pixels; a copy shorter than the size needs is no data.
  CTexture(const std::string& name, UINT width, UINT height, UINT pitch, const void* pixels,
           D3DFORMAT sourceFormat, D3DFORMAT textureFormat, int32_t mipLevels);
  // Holds a reference of its own and binds it at once.
  explicit CTexture(IDirect3DTexture8* texture);
  virtual ~CTexture();
  CTexture(const CTexture&) = delete;
  CTexture& operator=(const CTexture&) = delete;

  // No data: the file was not found. The scene deletes such a texture instead of keeping it.
  bool IsEmpty() const { return m_data.empty(); }
  const std::string& GetName() const { return m_name; }
  // Creates the device texture first when needed. False when creating or binding failed; a
  // texture that failed to create binds no texture, and succeeds, until its next release.
  bool Bind(IDirect3DDevice8* device, DWORD stage) { return (this->*m_bind)(device, stage); }
  // Creates the device texture now.
  bool Create(IDirect3DDevice8* device);
  // Back to bytes only; the next bind creates the device texture again.
  bool ReleaseDeviceObjects();
  // Null before creation and for cube maps.
  IDirect3DTexture8* GetD3DTexture() const { return m_texture; }
  // Null before creation and for 2-D maps.
  IDirect3DCubeTexture8* GetCubeTexture() const { return m_cubeTexture; }
  // The top level's description, zero until the first creation.
  const D3DSURFACE_DESC& GetSurfaceDesc() const { return m_surfaceDesc; }

 private:
  using BindOperation = bool (CTexture::*)(IDirect3DDevice8*, DWORD);

  bool LoadFileData();
  void ReleaseTextures();
  bool CreateFromFileData(IDirect3DDevice8* device, D3DPOOL pool);
  bool CreateFromPixels(IDirect3DDevice8* device, D3DPOOL pool);
  bool ReadSurfaceDesc();

  bool BindLazy(IDirect3DDevice8* device, DWORD stage);
  bool Bind2D(IDirect3DDevice8* device, DWORD stage);
  bool BindCube(IDirect3DDevice8* device, DWORD stage);
  bool BindFailed(IDirect3DDevice8* device, DWORD stage);
  bool SetStageTexture(IDirect3DDevice8* device, DWORD stage, IDirect3DBaseTexture8* texture);

  BindOperation m_bind = &CTexture::BindLazy;
  std::string m_directory;
  std::string m_name;
  D3DFORMAT m_sourceFormat = D3DFMT_UNKNOWN;
  D3DFORMAT m_textureFormat = D3DFMT_UNKNOWN;
  std::vector<unsigned char> m_data;
  UINT m_width = 0;
  UINT m_height = 0;
  UINT m_pitch = 0;
  bool m_raw = false;
  IDirect3DTexture8* m_texture = nullptr;
  IDirect3DCubeTexture8* m_cubeTexture = nullptr;
  D3DXIMAGE_INFO m_imageInfo{};
  D3DSURFACE_DESC m_surfaceDesc{};
  int32_t m_mipLevels = 0;
};
