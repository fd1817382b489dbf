#include "platform/win32/CursorFile.h"

#include <cstdlib>

namespace {

struct Reader {
  const std::string& data;
  bool has(size_t offset, size_t count) const { return offset <= data.size() && count <= data.size() - offset; }
  uint32_t byte(size_t at) const { return static_cast<uint8_t>(data[at]); }
  uint32_t u16(size_t at) const { return byte(at) | byte(at + 1) << 8; }
  uint32_t u32(size_t at) const { return u16(at) | u16(at + 2) << 16; }
};

struct Entry {
  int width, height, hotX, hotY;
  size_t offset, size;
};

size_t rowBytes(int width, int bits) { return ((static_cast<size_t>(width) * bits + 31) / 32) * 4; }

// Colour of pixel x in a bottom-up bitmap row, without alpha unless the format has it.
uint32_t colourAt(const Reader& in, size_t row, int x, int bits, size_t palette, uint32_t paletteSize) {
  if (bits == 32) return in.u32(row + x * 4);
  if (bits == 24) return in.byte(row + x * 3) | in.byte(row + x * 3 + 1) << 8 | in.byte(row + x * 3 + 2) << 16;
  uint32_t bitOffset = static_cast<uint32_t>(x) * bits;
  uint32_t index = (in.byte(row + bitOffset / 8) >> (8 - bits - bitOffset % 8)) & ((1u << bits) - 1);
  return index < paletteSize ? in.u32(palette + index * 4) & 0xFFFFFF : 0;
}

bool decodeBitmap(const Reader& in, const Entry& entry, CursorPicture& picture) {
  if (!in.has(entry.offset, 40) || in.u32(entry.offset) < 40) return false;
  size_t header = entry.offset;
  int width = static_cast<int>(in.u32(header + 4));
  int height = static_cast<int>(in.u32(header + 8)) / 2;  // colour rows, then the mask rows
  int bits = static_cast<int>(in.u16(header + 14));
  if (in.u32(header + 16) != 0 || width <= 0 || height <= 0 || width > 256 || height > 256) return false;
  if (bits != 1 && bits != 4 && bits != 8 && bits != 24 && bits != 32) return false;
  uint32_t paletteSize = bits <= 8 ? (in.u32(header + 32) ? in.u32(header + 32) : 1u << bits) : 0;
  if (paletteSize > 256) return false;
  size_t palette = header + in.u32(header);
  size_t colours = palette + paletteSize * 4;
  size_t mask = colours + rowBytes(width, bits) * height;
  if (!in.has(palette, paletteSize * 4) || !in.has(colours, rowBytes(width, bits) * height) ||
      !in.has(mask, rowBytes(width, 1) * height))
    return false;
  picture.width = width;
  picture.height = height;
  picture.pixels.assign(static_cast<size_t>(width) * height, 0);
  bool anyAlpha = false;
  for (int y = 0; y < height; ++y) {
    size_t colourRow = colours + rowBytes(width, bits) * (height - 1 - y);
    size_t maskRow = mask + rowBytes(width, 1) * (height - 1 - y);
    for (int x = 0; x < width; ++x) {
      uint32_t colour = colourAt(in, colourRow, x, bits, palette, paletteSize);
      bool transparent = (in.byte(maskRow + x / 8) >> (7 - x % 8)) & 1;
      if (bits != 32) colour |= transparent ? 0 : 0xFF000000u;
      anyAlpha |= (colour >> 24) != 0;
      picture.pixels[static_cast<size_t>(y) * width + x] = colour;
    }
  }
  // A 32-bit image whose alpha is all zero is drawn with its mask instead.
  if (bits == 32 && !anyAlpha)
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) {
        size_t maskRow = mask + rowBytes(width, 1) * (height - 1 - y);
        if (!((in.byte(maskRow + x / 8) >> (7 - x % 8)) & 1)) picture.pixels[static_cast<size_t>(y) * width + x] |= 0xFF000000u;
      }
  return true;
}

void scaleTo(CursorPicture& picture, int width, int height) {
  if ((width == 0 && height == 0) || (width == picture.width && height == picture.height)) return;
  if (width == 0) width = picture.width;
  if (height == 0) height = picture.height;
  std::vector<uint32_t> scaled(static_cast<size_t>(width) * height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      scaled[static_cast<size_t>(y) * width + x] =
          picture.pixels[static_cast<size_t>(y * picture.height / height) * picture.width + x * picture.width / width];
  picture.hotX = picture.hotX * width / picture.width;
  picture.hotY = picture.hotY * height / picture.height;
  picture.width = width;
  picture.height = height;
  picture.pixels.swap(scaled);
}

}  // namespace

bool DecodeCursorFile(const std::string& data, int width, int height, CursorPicture& picture) {
  Reader in{data};
  if (!in.has(0, 6) || in.u16(0) != 0 || in.u16(2) != 2) return false;
  uint32_t count = in.u16(4);
  if (count == 0 || !in.has(6, count * 16)) return false;
  Entry best{};
  int bestDistance = -1;
  for (uint32_t i = 0; i < count; ++i) {
    size_t at = 6 + i * 16;
    Entry entry{in.byte(at) ? int(in.byte(at)) : 256, in.byte(at + 1) ? int(in.byte(at + 1)) : 256,
                int(in.u16(at + 4)), int(in.u16(at + 6)), in.u32(at + 12), in.u32(at + 8)};
    int distance = (width ? std::abs(entry.width - width) : 0) + (height ? std::abs(entry.height - height) : 0);
    if (bestDistance < 0 || distance < bestDistance) {
      best = entry;
      bestDistance = distance;
    }
  }
  if (!in.has(best.offset, best.size) || !decodeBitmap(in, best, picture)) return false;
  picture.hotX = best.hotX < picture.width ? best.hotX : 0;
  picture.hotY = best.hotY < picture.height ? best.hotY : 0;
  scaleTo(picture, width, height);
  return true;
}
