// The console's device objects: the font sheet, a 16 x 16 grid of the 256 character codes,
// white glyphs with their coverage as alpha, and the panel colours.
#include <cstring>
#include <string_view>
#include <vector>

#include "core/CConsole.h"
#include "core/EngineSettings.h"
#include "core/GamePath.h"
#include "core/WriteTGA24.h"
#include "core/StreamFile.h"
#include "platform/d3d8/DeviceHelpers.h"
#include "platform/d3d8/d3d8.h"
#include "platform/d3dx/D3DXTexture.h"
#include "platform/d3dx/GlyphRasterizer.h"
#include "core/qorScene.h"

namespace {
constexpr DWORD kCellTextFormat = DT_SINGLELINE | DT_BOTTOM | DT_CENTER;

LOGFONTA sheetFont(const std::string& face, int width, int height) {
  LOGFONTA font{};
  font.lfHeight = height / CConsole::kGlyphGrid;
  font.lfWidth = width / CConsole::kGlyphGrid - 13;
  font.lfWeight = FW_BOLD;
  font.lfCharSet = ANSI_CHARSET;
  font.lfQuality = ANTIALIASED_QUALITY;
  font.lfPitchAndFamily = FIXED_PITCH | FF_MODERN;
  std::strncpy(font.lfFaceName, face.c_str(), LF_FACESIZE - 1);
  return font;
}

// Sheets saved without their alpha show every glyph on a black box: such a file is drawn anew.
bool hasAlphaChannel(D3DFORMAT format) {
  switch (format) {
    case D3DFMT_R8G8B8:
    case D3DFMT_X8R8G8B8:
    case D3DFMT_R5G6B5:
    case D3DFMT_X1R5G5B5:
    case D3DFMT_X4R4G4B4:
    case D3DFMT_L8:
      return false;
    default:
      return true;
  }
}

// The whole file, through the archives too; empty when it cannot be read.
std::vector<unsigned char> readWholeFile(const std::string& path) {
  std::vector<unsigned char> bytes;
  StreamFile* file = path.empty() ? nullptr : FileOpen(path.c_str(), "rb");
  if (!file) return bytes;
  long size = FileSeek(file, 0, 2) == 0 ? FileTell(file) : -1;
  if (size > 0 && FileSeek(file, 0, 0) == 0) {
    bytes.resize(static_cast<size_t>(size));
    if (FileRead(bytes.data(), 1, bytes.size(), file) != bytes.size()) bytes.clear();
  }
  FileClose(file);
  return bytes;
}

// A managed A8R8G8B8 texture holding the pixels, top row first.
IDirect3DTexture8* createSheetTexture(IDirect3DDevice8* device, int width, int height,
                                      const std::vector<DWORD>& pixels) {
  IDirect3DTexture8* texture = nullptr;
  if (FAILED(device->CreateTexture(width, height, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture))) return nullptr;
  D3DLOCKED_RECT locked;
  if (FAILED(texture->LockRect(0, &locked, nullptr, 0))) {
    texture->Release();
    return nullptr;
  }
  for (int y = 0; y < height; ++y) {
    std::memcpy(static_cast<unsigned char*>(locked.pBits) + static_cast<size_t>(y) * locked.Pitch,
                &pixels[static_cast<size_t>(y) * width], static_cast<size_t>(width) * sizeof(DWORD));
  }
  texture->UnlockRect(0);
  return texture;
}

// The sheet as the file keeps it: rows from the bottom up, with the alpha, so that a sheet
// loaded on a later start draws as this one. Only where no file stands inside the game's
// folders: a script may set the setting to any name, and a file that is no sheet is not the
// console's to replace.
void saveSheet(const std::string& path, int width, int height, const std::vector<DWORD>& pixels) {
  if (GameWritePath(path).empty()) return;
  std::vector<uint32_t> bottomUp(pixels.size());
  for (int y = 0; y < height; ++y) {
    std::memcpy(&bottomUp[static_cast<size_t>(height - 1 - y) * width], &pixels[static_cast<size_t>(y) * width],
                static_cast<size_t>(width) * sizeof(DWORD));
  }
  // A sheet that cannot be saved is simply drawn again on the next start.
  WriteNewTGA32(path.c_str(), width, height, bottomUp.data());
}
}  // namespace

RECT CConsole::GlyphCellBounds(int index, int width, int height) {
  int row = index / kGlyphGrid, column = index % kGlyphGrid;
  return {width * 64 * column / 1024, height * 64 * row / 1024, width * (64 * column + 63) / 1024,
          height * (64 * row + 63) / 1024};
}

bool CConsole::ReleaseDeviceObjects() {
  ReleaseInterface(m_fontTexture);
  return true;
}

bool CConsole::CreateDeviceObjects(IDirect3DDevice8* device, qorScene* scene) {
  ReleaseDeviceObjects();
  CreateFont(device, scene, kFontSheetSize, kFontSheetSize);
  for (int corner = 0; corner < 4; ++corner)
    m_cornerColours[corner] = ReadSetting(*scene, setting::kConsoleCorners[corner]);
  return true;
}

bool CConsole::CreateFont(IDirect3DDevice8* device, qorScene* scene, int width, int height) {
  ReleaseDeviceObjects();
  if (!device || !scene || width <= 0 || height <= 0) return false;
  if (!LoadFontFile(device, scene) && !DrawFontSheet(device, scene, width, height)) return false;
  FillGlyphTable(width, height);
  return true;
}

bool CConsole::LoadFontFile(IDirect3DDevice8* device, qorScene* scene) {
  std::vector<unsigned char> bytes = readWholeFile(ReadSetting(*scene, setting::kFontFile));
  if (bytes.empty()) return false;
  D3DXIMAGE_INFO info{};
  IDirect3DTexture8* texture = nullptr;
  if (FAILED(D3DXCreateTextureFromFileInMemoryEx(device, bytes.data(), static_cast<UINT>(bytes.size()), D3DX_DEFAULT,
                                                 D3DX_DEFAULT, 1, 0, D3DFMT_UNKNOWN, D3DPOOL_MANAGED,
                                                 D3DX_FILTER_NONE, D3DX_FILTER_NONE, 0, &info, nullptr, &texture)))
    return false;
  if (!hasAlphaChannel(info.Format)) {
    texture->Release();
    return false;
  }
  m_fontTexture = texture;
  return true;
}

bool CConsole::DrawFontSheet(IDirect3DDevice8* device, qorScene* scene, int width, int height) {
  GlyphRasterizer rasterizer;
  if (!rasterizer.Open(sheetFont(ReadSetting(*scene, setting::kFont), width, height))) return false;
  std::vector<DWORD> pixels(static_cast<size_t>(width) * height, 0);
  GlyphCanvas canvas{pixels.data(), static_cast<UINT>(width), static_cast<UINT>(height), static_cast<UINT>(width)};
  for (int code = 0; code < kGlyphGrid * kGlyphGrid; ++code) {
    char character = static_cast<char>(code);
    RECT cell = GlyphCellBounds(code, width, height);
    rasterizer.Draw(std::string_view(&character, 1), cell, kCellTextFormat, 0xFFFFFFFF, &canvas);
  }
  saveSheet(ReadSetting(*scene, setting::kFontFile), width, height, pixels);
  m_fontTexture = createSheetTexture(device, width, height, pixels);
  return m_fontTexture != nullptr;
}

void CConsole::FillGlyphTable(int width, int height) {
  for (int code = 0; code < kGlyphGrid * kGlyphGrid; ++code) {
    RECT cell = GlyphCellBounds(code, width, height);
    m_glyphs[code] = {static_cast<float>(cell.left) / static_cast<float>(width),
                      static_cast<float>(cell.top) / static_cast<float>(height),
                      static_cast<float>(cell.right) / static_cast<float>(width),
                      static_cast<float>(cell.bottom) / static_cast<float>(height)};
  }
}
