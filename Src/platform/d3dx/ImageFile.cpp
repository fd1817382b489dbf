#include "platform/d3dx/ImageFile.h"

#include <stb_image.h>

#include <cstring>
#include <utility>
#include <limits>

namespace {

constexpr int kMaxEdge = 16384;
// The densest any of these formats packs a picture: deflate's 1032 to 1 over PNG's one bit a
// pixel.
constexpr size_t kMaxPixelsPerFileByte = 1032 * 8;

D3DXIMAGE_FILEFORMAT fileFormatOf(const BYTE* data, size_t size) {
  auto starts = [&](const char* magic, size_t length) { return size >= length && std::memcmp(data, magic, length) == 0; };
  if (starts("BM", 2)) return D3DXIFF_BMP;
  if (starts("\x89PNG", 4)) return D3DXIFF_PNG;
  if (starts("\xFF\xD8", 2)) return D3DXIFF_JPG;
  // TGA has no signature: whatever else stb_image takes is taken as TGA.
  return D3DXIFF_TGA;
}

// The format a decoded file is reported in; files without alpha read as opaque.
D3DFORMAT sourceFormatOf(D3DXIMAGE_FILEFORMAT fileFormat, int channels) {
  switch (channels) {
    case 1: return D3DFMT_L8;
    case 2: return D3DFMT_A8L8;
    case 3: return fileFormat == D3DXIFF_TGA || fileFormat == D3DXIFF_BMP ? D3DFMT_R8G8B8 : D3DFMT_X8R8G8B8;
    default: return D3DFMT_A8R8G8B8;
  }
}

uint32_t bigEndian32(const BYTE* at) {
  return uint32_t(at[0]) << 24 | uint32_t(at[1]) << 16 | uint32_t(at[2]) << 8 | uint32_t(at[3]);
}

}  // namespace

bool PngChunksFit(const BYTE* data, size_t size) {
  constexpr size_t kSignature = 8, kChunkFrame = 12;  // length, type and CRC around the data
  size_t at = kSignature;
  while (at < size) {
    if (size - at < kChunkFrame) return false;
    uint32_t length = bigEndian32(data + at);
    if (length > size - at - kChunkFrame) return false;
    if (std::memcmp(data + at + 4, "IEND", 4) == 0) return true;
    at += kChunkFrame + length;
  }
  return false;
}

bool MeasurePicture(const BYTE* data, size_t size, int* width, int* height) {
  int channels = 0;
  if (!data || size == 0 || size > size_t(std::numeric_limits<int>::max()) ||
      !stbi_info_from_memory(data, int(size), width, height, &channels))
    return false;
  if (*width <= 0 || *height <= 0 || *width > kMaxEdge || *height > kMaxEdge) return false;
  if (fileFormatOf(data, size) == D3DXIFF_PNG && !PngChunksFit(data, size)) return false;
  return size_t(*width) * size_t(*height) <= kMaxPixelsPerFileByte * size;
}

bool ImageFile::Read(const void* data, size_t size) {
  const BYTE* bytes = static_cast<const BYTE*>(data);
  m_image = DdsImage();
  m_pixels.reset();
  if (!bytes || size == 0) return false;
  if (IsDdsFile(bytes, size)) {
    if (!ReadDds(bytes, size, m_image)) return false;
    m_info = {m_image.width, m_image.height, 1, m_image.levels, m_image.format,
              m_image.cube ? D3DRTYPE_CUBETEXTURE : D3DRTYPE_TEXTURE, D3DXIFF_DDS};
    return true;
  }
  return Decode(bytes, size);
}

bool ImageFile::Decode(const BYTE* data, size_t size) {
  int width = 0, height = 0, channels = 0;
  if (!MeasurePicture(data, size, &width, &height)) return false;
  stbi_uc* rgba = stbi_load_from_memory(data, int(size), &width, &height, &channels, 4);
  if (!rgba) return false;
  m_pixels = {rgba, stbi_image_free};
  // RGBA bytes into the B, G, R, A byte order of A8R8G8B8, in place.
  size_t bytes = size_t(width) * height * 4;
  for (size_t i = 0; i < bytes; i += 4) std::swap(rgba[i], rgba[i + 2]);
  D3DXIMAGE_FILEFORMAT fileFormat = fileFormatOf(data, size);
  m_image.format = D3DFMT_A8R8G8B8;
  m_image.width = UINT(width);
  m_image.height = UINT(height);
  m_image.levels = 1;
  m_image.surfaces = {{UINT(width), UINT(height), UINT(width) * 4, rgba}};
  m_info = {UINT(width), UINT(height), 1, 1, sourceFormatOf(fileFormat, channels), D3DRTYPE_TEXTURE, fileFormat};
  return true;
}
