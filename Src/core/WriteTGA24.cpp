#include "core/WriteTGA24.h"

#include <cstdio>
#include <utility>
#include <vector>

#include "platform/crt/CrtFile.h"

namespace {
constexpr int kMaxSide = 0xFFFF;
// Image descriptor: the number of alpha bits; rows from the bottom up.
constexpr unsigned char kAlphaBits32 = 8;

void putU16(unsigned char* at, int value) {
  at[0] = static_cast<unsigned char>(value);
  at[1] = static_cast<unsigned char>(value >> 8);
}

bool fitsFormat(int width, int height) { return width >= 0 && height >= 0 && width <= kMaxSide && height <= kMaxSide; }

// The header and `bytes` pixel bytes, already in the file's order, opened with `mode`.
int writeTGA(const char* path, const char* mode, int width, int height, unsigned char depth, unsigned char descriptor,
             const unsigned char* pixels, size_t bytes) {
  FILE* file = crt::fopen(path, mode);
  if (!file) return 0;
  unsigned char header[18] = {0, 0, 2};  // no identifier, no colour map, uncompressed true colour
  putU16(header + 12, width);
  putU16(header + 14, height);
  header[16] = depth;
  header[17] = descriptor;
  bool written = std::fwrite(header, 1, sizeof header, file) == sizeof header;
  written = written && std::fwrite(pixels, 1, bytes, file) == bytes;
  written = std::fclose(file) == 0 && written;
  return written ? 1 : 0;
}

// The pixels' A8R8G8B8 values as the file's blue, green, red and alpha bytes.
int writeTGA32(const char* path, const char* mode, int width, int height, const uint32_t* pixels) {
  if (!fitsFormat(width, height)) return 0;
  size_t count = static_cast<size_t>(width) * static_cast<size_t>(height);
  if (count && !pixels) return 0;
  std::vector<unsigned char> bytes(count * 4);
  for (size_t i = 0; i < count; ++i) {
    uint32_t argb = pixels[i];
    bytes[4 * i] = static_cast<unsigned char>(argb);
    bytes[4 * i + 1] = static_cast<unsigned char>(argb >> 8);
    bytes[4 * i + 2] = static_cast<unsigned char>(argb >> 16);
    bytes[4 * i + 3] = static_cast<unsigned char>(argb >> 24);
  }
  return writeTGA(path, mode, width, height, 32, kAlphaBits32, bytes.data(), bytes.size());
}
}  // namespace

void SwapRedBlue24(unsigned char* pixels, int width, int height) {
  if (width <= 0 || height <= 0) return;
  int64_t count = static_cast<int64_t>(width) * height;
  for (int64_t i = 0; i < count; ++i) std::swap(pixels[3 * i], pixels[3 * i + 2]);
}

int WriteTGA24(const char* path, int width, int height, unsigned char* pixels) {
  if (!fitsFormat(width, height)) return 0;
  size_t bytes = static_cast<size_t>(width) * static_cast<size_t>(height) * 3;
  if (bytes && !pixels) return 0;
  SwapRedBlue24(pixels, width, height);
  int result = writeTGA(path, "wb", width, height, 24, 0, pixels, bytes);
  SwapRedBlue24(pixels, width, height);
  return result;
}

int WriteTGA32(const char* path, int width, int height, const uint32_t* pixels) {
  return writeTGA32(path, "wb", width, height, pixels);
}

int WriteNewTGA32(const char* path, int width, int height, const uint32_t* pixels) {
  // "x": the file is made new or not at all.
  return writeTGA32(path, "wbx", width, height, pixels);
}
