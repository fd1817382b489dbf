#pragma once
// A picture file shown scaled to the control's rectangle: the splash screens and the game's
// full-screen pictures. Until the picture decoder and the GUI's tiles join, no file decodes, so a
// picture has no size and draws nothing.
#include <cstdint>
#include <string>

#include "gui/GUIRect.h"
#include "platform/d3d8/d3d8.h"

class qorScene;

class GUIPicture {
 public:
  GUIPicture(const char* fileName, D3DFORMAT textureFormat);
  ~GUIPicture();
  GUIPicture(const GUIPicture&) = delete;
  GUIPicture& operator=(const GUIPicture&) = delete;

  void SetPos(int32_t x, int32_t y) {
    m_x = x;
    m_y = y;
  }
  void SetSize(int32_t width, int32_t height) {
    m_width = width;
    m_height = height;
  }
  void Show(qorScene*) { m_visible = true; }
  // Builders fade pictures through the vertex colour.
  void SetColor(D3DCOLOR colour) { m_colour = colour; }

  int32_t Render(IDirect3DDevice8* device, qorScene* scene, const GUIRect* clip);

  uint32_t GetPictureWidth() const { return m_pictureWidth; }
  uint32_t GetPictureHeight() const { return m_pictureHeight; }

 private:
  int32_t m_x = 0, m_y = 0, m_width = 0, m_height = 0;
  bool m_visible = false;
  D3DCOLOR m_colour = 0xFFFFFFFF;
  std::string m_fileName;
  uint32_t* m_pixels = nullptr;  // bottom-up rows
  uint32_t m_pictureWidth = 0, m_pictureHeight = 0;
  D3DFORMAT m_textureFormat;
};

// Decodes a picture file into 32-bit pixels, rows bottom-up; false when it cannot be opened or
// decoded. The caller frees the pixels with delete[].
bool LoadPictureFile(const char* path, uint32_t* width, uint32_t* height, uint32_t** pixels);
