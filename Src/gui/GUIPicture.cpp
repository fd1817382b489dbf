#include "gui/GUIPicture.h"

GUIPicture::GUIPicture(const char* fileName, D3DFORMAT textureFormat)
    : m_fileName(fileName ? fileName : ""), m_textureFormat(textureFormat) {
  if (!LoadPictureFile(m_fileName.c_str(), &m_pictureWidth, &m_pictureHeight, &m_pixels)) {
    m_pictureWidth = m_pictureHeight = 0;
    m_pixels = nullptr;
  }
}

GUIPicture::~GUIPicture() { delete[] m_pixels; }

int32_t GUIPicture::Render(IDirect3DDevice8*, qorScene*, const GUIRect*) { return 0; }

bool LoadPictureFile(const char*, uint32_t*, uint32_t*, uint32_t**) { return false; }
