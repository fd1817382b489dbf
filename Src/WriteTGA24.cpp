#include "WriteTGA24.h"

#include <cstdint>
#include <cstdio>
#include <utility>

#include "platform/crt/CrtFile.h"

namespace {
constexpr int kMaxSide = 0xFFFF;

void putU16(unsigned char* at, int value) {
  at[0] = static_cast<unsigned char>(value);
  at[1] = static_cast<unsigned char>(value >> 8);
}
}  // namespace

void SwapRedBlue24(unsigned char* pixels, int width, int height) {
  if (width <= 0 || height <= 0) return;
  int64_t count = static_cast<int64_t>(width) * height;
  for (int64_t i = 0; i < count; ++i) std::swap(pixels[3 * i], pixels[3 * i + 2]);
}

int WriteTGA24(const char* path, int width, int height, unsigned char* pixels) {
  if (width < 0 || height < 0 || width > kMaxSide || height > kMaxSide) return 0;
  size_t bytes = static_cast<size_t>(width) * static_cast<size_t>(height) * 3;
  if (bytes && !pixels) return 0;
  FILE* file = crt::fopen(path, "wb");
  if (!file) return 0;
  unsigned char header[18] = {0, 0, 2};  // no identifier, no colour map, uncompressed true colour
  putU16(header + 12, width);
  putU16(header + 14, height);
  header[16] = 24;
  bool written = std::fwrite(header, 1, sizeof header, file) == sizeof header;
  SwapRedBlue24(pixels, width, height);
  written = written && std::fwrite(pixels, 1, bytes, file) == bytes;
  SwapRedBlue24(pixels, width, height);
  written = std::fclose(file) == 0 && written;
  return written ? 1 : 0;
}
