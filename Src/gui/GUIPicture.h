#pragma once
// A picture file shown scaled to the control's rectangle: the splash screens and the game's
// full-screen pictures. The file is decoded when the control is built; the first render covers
// the picture with power-of-two tiles, enters each as a texture of the scene and frees the
// pixels. It takes no input and draws whether visible or not: its owner decides.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "gui/CGUIObject.h"
#include "platform/d3d8/d3d8.h"

class CTexture;

class GUIPicture : public CGUIObject {
 public:
  struct TileSize {
    UINT width, height;
  };
  // The packer's tree: a part of the picture and the texture size that covers it.
  struct TileNode {
    GUIRect area;
    UINT tileWidth, tileHeight;
    std::vector<std::unique_ptr<TileNode>> children;
  };
  struct Tile {
    float x0, y0, x1, y1;  // picture pixels
    float leftU, topV, rightU, bottomV;
    CTexture* texture;  // the scene's
  };

  // `textureFormat` is that of the tiles. A file that cannot be decoded gives a picture with no
  // size, which draws nothing.
  GUIPicture(const char* fileName, D3DFORMAT textureFormat);
  ~GUIPicture() override = default;

  // 0.
  int32_t Render(IDirect3DDevice8* device, qorScene* scene, const GUIRect* clip) override;
  // False when the device takes no tile size: the pixels stay for the next try.
  bool Initialize(IDirect3DDevice8* device, qorScene* scene);
  // The tiles over `area`, each placed at the top-left of what is left, with neighbours sharing
  // a row or column of pixels; null without candidates. `candidates` are sorted by area.
  static std::unique_ptr<TileNode> BuildTiles(const std::vector<TileSize>& candidates, const GUIRect& area);

  void SetColor(D3DCOLOR argb) { colour = argb; }
  uint32_t GetPictureWidth() const { return m_pictureWidth; }
  uint32_t GetPictureHeight() const { return m_pictureHeight; }
  bool HasPixels() const { return m_pixels != nullptr; }
  const std::vector<Tile>& GetTiles() const { return m_tiles; }

  D3DCOLOR colour = 0xFFFFFFFF;  // of every tile; builders fade pictures with it

 private:
  // The sizes the device takes in the tile format, by increasing area.
  std::vector<TileSize> TileCandidates(IDirect3DDevice8* device) const;
  void CreateTileTextures(qorScene* scene, const TileNode& node);
  std::unique_ptr<uint32_t[]> TilePixels(const TileNode& node) const;
  void DrawTile(IDirect3DDevice8* device, const Tile& tile, const GUIRect* clip) const;

  std::string m_fileName;  // also the prefix of the tile textures' names
  std::unique_ptr<uint32_t[]> m_pixels;  // bottom-up rows; gone once the tiles exist
  uint32_t m_pictureWidth = 0, m_pictureHeight = 0;
  D3DFORMAT m_textureFormat;
  std::vector<Tile> m_tiles;
};

// Decodes a picture file read through the engine's streams into 32-bit pixels, rows bottom-up.
// False, with nothing allocated, for a file that cannot be opened, is empty, cannot be decoded
// or is too large to be a picture.
bool LoadPictureFile(const char* path, uint32_t& width, uint32_t& height, std::unique_ptr<uint32_t[]>& pixels);
