/*
 * Shows a picture file scaled to a rectangle by cutting it into textures the device accepts. The
 * constructor decodes the file; Render then runs Initialize, which collects usable texture sizes,
 * has BuildTiles plan the cover and turns each node of that plan into a texture and a Tile. The
 * pixel buffer doubles as the flag for this work: while it exists each Render tries again, and
 * once it is freed only the tiles are drawn. Tiles keep picture coordinates and are scaled at each
 * draw, so the control can be moved or resized later.
 */
#include "gui/GUIPicture.h"

#include <algorithm>
#include <cstring>

#include "core/CConsole.h"
#include "core/StreamFile.h"
#include "core/qorScene.h"
#include "gui/GUIDraw.h"
#include "platform/d3dx/D3DXTexture.h"
#include "platform/ole/OlePicture.h"
#include "platform/win32/Display.h"
#include "render/CTexture.h"

namespace {
constexpr UINT kSmallestTile = 16;
constexpr float kTileDepth = 0.5f;

// The whole stream; empty when it holds nothing or cannot be read.
std::vector<unsigned char> readWhole(StreamFile* stream) {
  // Whence 2 seeks to the end, so the position read next is the length; the second seek rewinds
  // for the read.
  if (FileSeek(stream, 0, 2) != 0) return {};
  long length = FileTell(stream);
  if (length <= 0 || FileSeek(stream, 0, 0) != 0) return {};
  std::vector<unsigned char> data(static_cast<size_t>(length));
  if (FileRead(data.data(), 1, data.size(), stream) != data.size()) return {};
  return data;
}

UINT largestPowerOfTwo(DWORD limit) {
  // Comparing with half the limit keeps the doubling from overflowing: a limit of 1000 stops at
  // 512, 2048 gives 2048. A limit of 0 gives 0, which skips the loops in TileCandidates.
  UINT power = 1;
  while (power <= limit / 2) power *= 2;
  return limit ? power : 0;
}

// The same file cut into the same areas yields the same names, which is how CreateTileTextures
// finds textures it can reuse.
std::string tileName(const std::string& fileName, const GUIRect& area) {
  return fileName + "#X" + std::to_string(area.x) + "Y" + std::to_string(area.y) + "W" + std::to_string(area.width) +
         "H" + std::to_string(area.height);
}
}  // namespace

bool LoadPictureFile(const char* path, uint32_t& width, uint32_t& height, std::unique_ptr<uint32_t[]>& pixels) {
  StreamFile* stream = path ? FileOpen(path, "rb") : nullptr;
  if (!stream) return false;
  std::vector<unsigned char> data = readWhole(stream);
  // Closed before the data is judged, so the failure return below leaves no stream open.
  FileClose(stream);
  PictureBits picture;
  if (data.empty() || !DecodePicture(data.data(), data.size(), picture)) return false;
  width = picture.width;
  height = picture.height;
  pixels = std::move(picture.pixels);
  return true;
}

GUIPicture::GUIPicture(const char* fileName, D3DFORMAT textureFormat)
    : m_fileName(fileName ? fileName : ""), m_textureFormat(textureFormat) {
  width = GetSystemMetrics(SM_CXSCREEN);
  height = GetSystemMetrics(SM_CYSCREEN);
  if (!LoadPictureFile(m_fileName.c_str(), m_pictureWidth, m_pictureHeight, m_pixels)) {
    m_pictureWidth = m_pictureHeight = 0;
    m_pixels.reset();
  }
}

int32_t GUIPicture::Render(IDirect3DDevice8* device, qorScene* scene, const GUIRect* clip) {
  if (m_pixels) Initialize(device, scene);
  if (m_tiles.empty()) return 0;
  device->SetVertexShader(kGUIVertexFVF);
  device->SetTexture(1, nullptr);
  for (const Tile& tile : m_tiles) DrawTile(device, tile, clip);
  return 0;
}

void GUIPicture::DrawTile(IDirect3DDevice8* device, const Tile& tile, const GUIRect* clip) const {
  // A texture that could not be made has no size to take the half-texel offset from.
  if (!tile.texture || !tile.texture->Bind(device, 0)) return;
  const D3DSURFACE_DESC& desc = tile.texture->GetSurfaceDesc();
  if (desc.Width == 0 || desc.Height == 0) return;
  // BuildTiles refuses an empty area, so a tile implies a nonzero picture size here. A 640-pixel
  // picture on a 1280-pixel control has sx = 2, and a tile from 255 to 510 is drawn from 510 to
  // 1020.
  const float sx = static_cast<float>(width) / static_cast<float>(m_pictureWidth);
  const float sy = static_cast<float>(height) / static_cast<float>(m_pictureHeight);
  // Direct3D 8 puts pixel centres on whole coordinates but texel centres on halves; the shift of
  // half a texel lines them up. It is added to both edges, so it moves the image without
  // stretching it.
  const float du = 0.5f / static_cast<float>(desc.Width), dv = 0.5f / static_cast<float>(desc.Height);
  const float left = static_cast<float>(x) + sx * tile.x0, right = static_cast<float>(x) + sx * tile.x1;
  const float top = static_cast<float>(y) + sy * tile.y0, bottom = static_cast<float>(y) + sy * tile.y1;
  // Four corners, with room for the extra points clipping may add: one for each of the four clip
  // edges.
  GUIVertex quad[8] = {{left, top, kTileDepth, 1.0f, colour, tile.leftU + du, tile.topV + dv},
                       {right, top, kTileDepth, 1.0f, colour, tile.rightU + du, tile.topV + dv},
                       {right, bottom, kTileDepth, 1.0f, colour, tile.rightU + du, tile.bottomV + dv},
                       {left, bottom, kTileDepth, 1.0f, colour, tile.leftU + du, tile.bottomV + dv}};
  int count = 4;
  if (clip) {
    count = ClipPolygonToRect(quad, count, clip, static_cast<int>(std::size(quad)));
    if (count < 4) return;
  }
  device->DrawPrimitiveUP(D3DPT_TRIANGLEFAN, static_cast<UINT>(count - 2), quad, sizeof(GUIVertex));
}

bool GUIPicture::Initialize(IDirect3DDevice8* device, qorScene* scene) {
  LogMessage(scene->GetConsole(), "GUIPicture::Initialize: %d %d", static_cast<int>(m_pictureWidth),
             static_cast<int>(m_pictureHeight));
  std::unique_ptr<TileNode> tree =
      BuildTiles(TileCandidates(device),
                 {0, 0, static_cast<int32_t>(m_pictureWidth), static_cast<int32_t>(m_pictureHeight)});
  // Returning before anything is cleared keeps the pixels, so the next Render plans again.
  if (!tree) return false;
  m_tiles.clear();
  CreateTileTextures(scene, *tree);
  // Must follow CreateTileTextures, whose TilePixels copies from this buffer.
  m_pixels.reset();
  return true;
}

// Tries each pair of powers of two from the device's maximum down to kSmallestTile. If the caps
// cannot be read the list is empty, and Initialize fails.
std::vector<GUIPicture::TileSize> GUIPicture::TileCandidates(IDirect3DDevice8* device) const {
  D3DCAPS8 caps{};
  if (FAILED(device->GetDeviceCaps(&caps))) return {};
  std::vector<TileSize> candidates;
  for (UINT w = largestPowerOfTwo(caps.MaxTextureWidth); w >= kSmallestTile; w /= 2) {
    for (UINT h = largestPowerOfTwo(caps.MaxTextureHeight); h >= kSmallestTile; h /= 2) {
      UINT width = w, height = h;
      D3DFORMAT format = m_textureFormat;
      // The check may adjust the size and format it is given, so copies are passed and the
      // adjusted size is the one kept. Different requests can end up as the same size, hence the
      // search for duplicates.
      if (FAILED(D3DXCheckTextureRequirements(device, &width, &height, nullptr, 0, &format, D3DPOOL_DEFAULT))) continue;
      auto same = [&](const TileSize& size) { return size.width == width && size.height == height; };
      if (std::none_of(candidates.begin(), candidates.end(), same)) candidates.push_back({width, height});
    }
  }
  // The planner lets the later of two equal scores win, so this order favours the larger texture.
  // The 64-bit product cannot overflow for 32-bit sides.
  std::stable_sort(candidates.begin(), candidates.end(), [](const TileSize& a, const TileSize& b) {
    return uint64_t{a.width} * a.height < uint64_t{b.width} * b.height;
  });
  return candidates;
}

void GUIPicture::CreateTileTextures(qorScene* scene, const TileNode& node) {
  const std::string name = tileName(m_fileName, node.area);
  // An earlier picture of this file may still draw with the texture of that name.
  if (!scene->FindTexture(name)) {
    std::unique_ptr<uint32_t[]> pixels = TilePixels(node);
    scene->RegisterTexture(new CTexture(name, node.tileWidth, node.tileHeight, node.tileWidth * 4, pixels.get(),
                                        D3DFMT_A8R8G8B8, m_textureFormat, 1));
  }
  const GUIRect& a = node.area;
  // The texture range ends where the picture part does: 200 columns in a 256-wide tile give rightU
  // = 200 / 256 = 0.78125, so the zero padding is not stretched into view.
  m_tiles.push_back({static_cast<float>(a.x), static_cast<float>(a.y), static_cast<float>(a.x + a.width),
                     static_cast<float>(a.y + a.height), 0.0f, 0.0f,
                     static_cast<float>(a.width) / static_cast<float>(node.tileWidth),
                     static_cast<float>(a.height) / static_cast<float>(node.tileHeight), scene->FindTexture(name)});
  for (const auto& child : node.children) CreateTileTextures(scene, *child);
}

// Top row first, as textures are; what the area does not fill stays 0.
std::unique_ptr<uint32_t[]> GUIPicture::TilePixels(const TileNode& node) const {
  auto pixels = std::make_unique<uint32_t[]>(size_t{node.tileWidth} * node.tileHeight);
  const GUIRect& a = node.area;
  const size_t columns = std::min<size_t>(static_cast<size_t>(a.width), node.tileWidth);
  for (size_t row = 0; row < node.tileHeight; ++row) {
    const size_t pictureRow = static_cast<size_t>(a.y) + row;
    if (row >= static_cast<size_t>(a.height) || pictureRow >= m_pictureHeight) break;
    // Flips the rows: in a picture 480 high, row 0 of a tile at y = 255 comes from stored row 480
    // - 255 - 1 = 224. The check above keeps this subtraction from wrapping below zero.
    const uint32_t* source = &m_pixels[(m_pictureHeight - pictureRow - 1) * m_pictureWidth + static_cast<size_t>(a.x)];
    std::memcpy(&pixels[row * node.tileWidth], source, columns * 4);
  }
  return pixels;
}
