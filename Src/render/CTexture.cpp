/*
 * Holds a texture's source bytes, from a loose file, an archive or the caller's pixels, and turns
 * them into a Direct3D 8 texture on demand. m_bind carries the state: BindLazy runs Create, which
 * switches it to Bind2D, BindCube or BindFailed. Releasing the device objects sets it back to
 * BindLazy but keeps the bytes, so the next bind can rebuild the texture without reading files
 * again. A texture wrapped ready-made has no such bytes.
 */
#include "render/CTexture.h"

#include <cstdio>
#include <cstring>

#include "core/CConsole.h"
#include "core/ErrorReport.h"
#include "core/StreamFile.h"
#include "core/qorScene.h"
#include "platform/crt/CrtFile.h"
#include "platform/d3d8/DeviceHelpers.h"
#include "platform/win32/LastError.h"

namespace {

constexpr const char* kSourceFile = ".\\Src\\qorTexture";

#define REPORT(code) ReportError(static_cast<uint32_t>(code), kSourceFile, __LINE__, __DATE__, __TIME__)

// Reads a whole loose file; false, leaving `data` empty, when any step fails or it is empty.
bool readLooseFile(FILE* file, std::vector<unsigned char>& data) {
  bool read = std::fseek(file, 0, SEEK_END) == 0;
  long length = read ? std::ftell(file) : -1;
  if (length > 0 && std::fseek(file, 0, SEEK_SET) == 0) {
    data.resize(static_cast<size_t>(length));
    read = std::fread(data.data(), 1, data.size(), file) == data.size();
  } else {
    read = false;
  }
  if (!read) data.clear();
  return read;
}

// Bytes of one pixel of the formats pixels are handed over in; 0 for any other.
UINT bytesPerPixel(D3DFORMAT format) {
  switch (format) {
    case D3DFMT_A8R8G8B8:
    case D3DFMT_X8R8G8B8:
      return 4;
    case D3DFMT_R8G8B8:
      return 3;
    case D3DFMT_R5G6B5:
    case D3DFMT_X1R5G5B5:
    case D3DFMT_A1R5G5B5:
    case D3DFMT_A4R4G4B4:
    case D3DFMT_X4R4G4B4:
    case D3DFMT_A8L8:
      return 2;
    case D3DFMT_A8:
    case D3DFMT_L8:
      return 1;
    default:
      return 0;
  }
}

}  // namespace

CTexture::CTexture(const std::string& directory, const std::string& name, int32_t mipLevels)
    : m_directory(directory), m_name(name), m_mipLevels(mipLevels) {
  // The result is not looked at: a failed load leaves m_data empty, and Create then fails for a
  // named texture.
  LoadFileData();
}

CTexture::CTexture(const std::string& name, UINT width, UINT height, UINT pitch, const void* pixels,
                   D3DFORMAT sourceFormat, D3DFORMAT textureFormat, int32_t mipLevels)
    : m_name(name),
      m_sourceFormat(sourceFormat),
      m_textureFormat(textureFormat),
      m_width(width),
      m_height(height),
      m_pitch(pitch),
      m_raw(true),
      m_mipLevels(mipLevels) {
  // Rows shorter than the width would make the surface load read past the copy.
  UINT rowBytes = width * bytesPerPixel(sourceFormat);
  // A format unknown to bytesPerPixel gives rowBytes 0 and is refused too; m_data then stays empty
  // and Create fails. The copy takes the last row's padding as well, so the caller must supply it:
  // 100 pixels of R8G8B8 need 300 bytes a row, and 50 rows at pitch 304 read 15200.
  if (!pixels || rowBytes == 0 || height == 0 || pitch < rowBytes) return;
  const auto* bytes = static_cast<const unsigned char*>(pixels);
  m_data.assign(bytes, bytes + static_cast<size_t>(height) * pitch);
}

CTexture::CTexture(IDirect3DTexture8* texture) : m_bind(&CTexture::Bind2D), m_texture(texture) {
  // This reference is the one ReleaseTextures gives back; the caller keeps its own.
  m_texture->AddRef();
  m_texture->GetLevelDesc(0, &m_surfaceDesc);
  m_width = m_surfaceDesc.Width;
  m_height = m_surfaceDesc.Height;
  m_mipLevels = static_cast<int32_t>(m_texture->GetLevelCount());
}

CTexture::~CTexture() { ReleaseTextures(); }

bool CTexture::LoadFileData() {
  ReleaseTextures();
  m_bind = &CTexture::BindLazy;
  m_data.clear();
  std::string base = m_directory + m_name;
  // The extension order is the priority, and a loose file beats only an archive member of the same
  // extension: an archived .dds wins over a loose .tga.
  for (const char* extension : {".dds", ".tga", ".bmp", ".png", ".jpg", ".dib"}) {
    std::string path = base + extension;
    if (FILE* file = crt::fopen(path.c_str(), "rb")) {
      bool read = readLooseFile(file, m_data);
      std::fclose(file);
      if (read) return true;
      // A loose file that opens but cannot be read hides the archive member of the same path; the
      // search moves on to the next extension.
      continue;
    }
    StreamFile member;
    int size = 0;
    if (ArchiveLookup(path.c_str(), &member, &size) && size > 0) {
      m_data.assign(member.data, member.data + size);
      delete[] member.data;
      return true;
    }
    delete[] member.data;
  }
  return false;
}

void CTexture::ReleaseTextures() {
  ReleaseInterface(m_texture);
  ReleaseInterface(m_cubeTexture);
}

bool CTexture::ReleaseDeviceObjects() {
  ReleaseTextures();
  m_bind = &CTexture::BindLazy;
  return true;
}

bool CTexture::Create(IDirect3DDevice8* device) {
  ReleaseDeviceObjects();
  qorScene* scene = qorScene::GetInstance();
  // Without a scene m_bind stays BindLazy, so a later bind tries again, whereas a failed creation
  // below is remembered as BindFailed.
  if (!scene) return false;
  SetLastError(0);
  // Managed textures survive a device reset; default-pool ones must be released before it and then
  // built again from m_data.
  D3DPOOL pool = scene->IsOptimizedForCompatibility() ? D3DPOOL_MANAGED : D3DPOOL_DEFAULT;
  bool created = true;
  if (m_raw) {
    created = CreateFromPixels(device, pool);
  } else if (!m_name.empty()) {
    created = CreateFromFileData(device, pool);
  }
  if (!created) {
    // CreateFromPixels can fail with the texture already made, so it is let go here.
    ReleaseTextures();
    m_bind = &CTexture::BindFailed;
    return false;
  }
  m_bind = m_cubeTexture ? &CTexture::BindCube : &CTexture::Bind2D;
  return true;
}

bool CTexture::CreateFromFileData(IDirect3DDevice8* device, D3DPOOL pool) {
  if (m_data.empty()) return false;
  UINT levels = static_cast<UINT>(m_mipLevels);
  UINT length = static_cast<UINT>(m_data.size());
  // The cube loader fails on a file that holds no cube map, so its failure goes unreported; only
  // when the plain loader fails as well is the data at fault.
  if (FAILED(D3DXCreateCubeTextureFromFileInMemoryEx(device, m_data.data(), length, D3DX_DEFAULT, levels, 0,
                                                     D3DFMT_UNKNOWN, pool, D3DX_DEFAULT, D3DX_DEFAULT, 0,
                                                     &m_imageInfo, nullptr, &m_cubeTexture))) {
    m_cubeTexture = nullptr;
    HRESULT result = D3DXCreateTextureFromFileInMemoryEx(device, m_data.data(), length, D3DX_DEFAULT, D3DX_DEFAULT,
                                                         levels, 0, D3DFMT_UNKNOWN, pool, D3DX_DEFAULT, D3DX_DEFAULT,
                                                         0, &m_imageInfo, nullptr, &m_texture);
    if (FAILED(result)) {
      m_texture = nullptr;
      qorScene* scene = qorScene::GetInstance();
      if (scene && scene->FirstDataFault(m_directory + m_name))
        LogMessage(scene->GetConsole(), "Texture [%s] creation failed!", m_name.c_str());
      REPORT(result);
      return false;
    }
  }
  return ReadSurfaceDesc();
}

bool CTexture::CreateFromPixels(IDirect3DDevice8* device, D3DPOOL pool) {
  if (m_data.empty()) return false;
  m_imageInfo = {m_width, m_height, 24, 1, m_sourceFormat, D3DRTYPE_TEXTURE, D3DXIFF_DIB};
  UINT width = m_width, height = m_height, levels = static_cast<UINT>(m_mipLevels);
  D3DFORMAT format = m_textureFormat;
  // The call rewrites its arguments to what the device can take, so it gets copies, and m_width
  // and m_height go on describing the source. A 100 by 60 image may get a 128 by 64 texture; the
  // load below then scales it to fill the top level.
  HRESULT result = D3DXCheckTextureRequirements(device, &width, &height, &levels, 0, &format, pool);
  if (SUCCEEDED(result)) result = D3DXCreateTexture(device, width, height, levels, 0, format, pool, &m_texture);
  if (FAILED(result)) {
    REPORT(result);
    return false;
  }
  IDirect3DSurface8* top = nullptr;
  result = m_texture->GetSurfaceLevel(0, &top);
  if (FAILED(result)) {
    REPORT(result);
    return false;
  }
  RECT source{0, 0, static_cast<LONG>(m_width), static_cast<LONG>(m_height)};
  result = D3DXLoadSurfaceFromMemory(top, nullptr, nullptr, m_data.data(), m_sourceFormat, m_pitch, nullptr, &source,
                                     D3DX_DEFAULT, 0);
  // Released before the result is tested, so that a failed load does not keep the surface alive.
  top->Release();
  // Only the top level has been filled so far; the smaller ones are filtered down from it.
  if (SUCCEEDED(result) && m_texture->GetLevelCount() > 1)
    result = D3DXFilterTexture(m_texture, nullptr, D3DX_DEFAULT, D3DX_DEFAULT);
  if (FAILED(result)) {
    REPORT(result);
    return false;
  }
  return ReadSurfaceDesc();
}

bool CTexture::ReadSurfaceDesc() {
  // One of the two textures must exist by now. The description gives the size and format really
  // created, which may differ from those asked for.
  HRESULT result = m_cubeTexture ? m_cubeTexture->GetLevelDesc(0, &m_surfaceDesc)
                                 : m_texture->GetLevelDesc(0, &m_surfaceDesc);
  if (FAILED(result)) {
    REPORT(result);
    return false;
  }
  return true;
}

bool CTexture::BindLazy(IDirect3DDevice8* device, DWORD stage) {
  if (Create(device)) return Bind(device, stage);
  device->SetTexture(stage, nullptr);
  return false;
}

bool CTexture::Bind2D(IDirect3DDevice8* device, DWORD stage) { return SetStageTexture(device, stage, m_texture); }

bool CTexture::BindCube(IDirect3DDevice8* device, DWORD stage) {
  return SetStageTexture(device, stage, m_cubeTexture);
}

// The stage is emptied rather than left with the previous draw's texture.
bool CTexture::BindFailed(IDirect3DDevice8* device, DWORD stage) {
  device->SetTexture(stage, nullptr);
  // BindLazy answers false when creation fails; from then on draws go ahead with an empty stage,
  // and no new attempt is made until the device objects are released or the file is loaded again.
  return true;
}

bool CTexture::SetStageTexture(IDirect3DDevice8* device, DWORD stage, IDirect3DBaseTexture8* texture) {
  HRESULT result = device->SetTexture(stage, texture);
  if (FAILED(result)) {
    REPORT(result);
    return false;
  }
  return true;
}
