#pragma once
// An image file held in memory, decoded into the surfaces D3DX builds textures from: a DDS
// file's own surfaces, or the A8R8G8B8 pixels stb_image makes of TGA, BMP, PNG and JPEG files
// (opaque where the file has no alpha).
#include <memory>

#include "platform/d3dx/D3DXTexture.h"
#include "platform/d3dx/DdsReader.h"

// The size a TGA, BMP, PNG or JPEG file gives its picture, read without decoding it. False for
// a picture above 16384 pixels a side, or with more pixels than a file of this size can hold:
// decoding those would take the memory and time of a far larger file.
bool MeasurePicture(const BYTE* data, size_t size, int* width, int* height);
// Whether every chunk of a PNG file, up to its IEND, lies within the file. The decoder sizes its
// buffer by what a chunk declares, so a few bytes could otherwise ask for gigabytes.
bool PngChunksFit(const BYTE* data, size_t size);

class ImageFile {
 public:
  // False for bytes that are no image of those formats. DDS surfaces point into `data`.
  bool Read(const void* data, size_t size);

  const D3DXIMAGE_INFO& Info() const { return m_info; }
  const DdsImage& Image() const { return m_image; }

 private:
  bool Decode(const BYTE* data, size_t size);

  D3DXIMAGE_INFO m_info{};
  DdsImage m_image;
  std::unique_ptr<BYTE, void (*)(void*)> m_pixels{nullptr, nullptr};
};
