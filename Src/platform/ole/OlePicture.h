#pragma once
// Picture files decoded as the system's picture loader gave them: 32-bit B, G, R, A pixels with
// the bottom row first. JPEG, BMP, GIF and PNG decode; pictures without alpha come out opaque.
#include <cstddef>
#include <cstdint>
#include <memory>

struct PictureBits {
  uint32_t width = 0, height = 0;
  std::unique_ptr<uint32_t[]> pixels;  // width x height, rows bottom-up
};

// False for bytes that are no such picture, and for pictures too large to be believed (see
// MeasurePicture); `out` is then left empty.
bool DecodePicture(const void* data, size_t size, PictureBits& out);
