#pragma once
// An engine texture: the file bytes are read at construction, the renderer's texture is made from
// them on the first bind. Until texture creation joins, a texture holds its bytes and never binds.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/d3d8/d3d8.h"

class CTexture {
 public:
  // Reads directory + name with the first extension that exists, loose files before archives.
  CTexture(const std::string& directory, const std::string& name, int32_t mipLevels);
  CTexture(const CTexture&) = delete;
  CTexture& operator=(const CTexture&) = delete;

  // No data: the file was not found. The scene deletes such a texture instead of keeping it.
  bool IsEmpty() const { return m_data.empty(); }
  const std::string& GetName() const { return m_name; }
  bool Bind(IDirect3DDevice8* device, DWORD stage);
  bool ReleaseDeviceObjects() { return true; }
  IDirect3DTexture8* GetD3DTexture() const { return nullptr; }

 private:
  bool LoadFileData();

  std::string m_directory;
  std::string m_name;
  int32_t m_mipLevels;
  std::vector<unsigned char> m_data;
};
