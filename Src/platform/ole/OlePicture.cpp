#include "platform/ole/OlePicture.h"

#include <cstring>

#include "platform/d3dx/ImageFile.h"

bool DecodePicture(const void* data, size_t size, PictureBits& out) {
  out = {};
  ImageFile file;
  // The picture loader never read texture containers.
  if (!file.Read(data, size) || file.Info().ImageFileFormat == D3DXIFF_DDS) return false;
  const DdsSurface& top = file.Image().surfaces.front();
  const size_t rowBytes = size_t(top.width) * 4;
  out.pixels = std::make_unique<uint32_t[]>(size_t(top.width) * top.height);
  for (UINT row = 0; row < top.height; ++row)
    std::memcpy(&out.pixels[size_t(top.height - 1 - row) * top.width], top.bits + size_t(row) * top.pitch, rowBytes);
  out.width = top.width;
  out.height = top.height;
  return true;
}
