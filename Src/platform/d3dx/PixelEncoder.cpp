#include "platform/d3dx/PixelEncoder.h"

#include <stb_dxt.h>

#include <algorithm>
#include <cmath>

namespace pixel_encoder {
namespace {

struct Channel {
  UINT shift, bits;
};

// Where each channel goes in the little-endian value of an uncompressed format. Luminance
// formats take L into `r`. The unused bits of the X formats are written as ones.
struct Layout {
  D3DFORMAT format;
  Channel r, g, b, a;
  DWORD unused = 0;
  bool luminance = false;
};

constexpr Layout kLayouts[] = {
    {D3DFMT_A8R8G8B8, {16, 8}, {8, 8}, {0, 8}, {24, 8}},
    {D3DFMT_X8R8G8B8, {16, 8}, {8, 8}, {0, 8}, {0, 0}, 0xFF000000},
    {D3DFMT_R8G8B8, {16, 8}, {8, 8}, {0, 8}, {0, 0}},
    {D3DFMT_R5G6B5, {11, 5}, {5, 6}, {0, 5}, {0, 0}},
    {D3DFMT_X1R5G5B5, {10, 5}, {5, 5}, {0, 5}, {0, 0}, 0x8000},
    {D3DFMT_A1R5G5B5, {10, 5}, {5, 5}, {0, 5}, {15, 1}},
    {D3DFMT_A4R4G4B4, {8, 4}, {4, 4}, {0, 4}, {12, 4}},
    {D3DFMT_X4R4G4B4, {8, 4}, {4, 4}, {0, 4}, {0, 0}, 0xF000},
    {D3DFMT_A8, {0, 0}, {0, 0}, {0, 0}, {0, 8}},
    {D3DFMT_L8, {0, 8}, {0, 0}, {0, 0}, {0, 0}, 0, true},
    {D3DFMT_A8L8, {0, 8}, {0, 0}, {0, 0}, {8, 8}, 0, true},
};

DWORD packUnorm(float value, Channel channel) {
  if (!channel.bits) return 0;
  DWORD max = (1u << channel.bits) - 1;
  return DWORD(std::clamp(value, 0.0f, 1.0f) * max + 0.5f) << channel.shift;
}

DWORD packSnorm(float value, UINT shift) {
  auto byte = static_cast<signed char>(std::lround(std::clamp(value, -1.0f, 1.0f) * 127));
  return DWORD(static_cast<BYTE>(byte)) << shift;
}

DWORD encodePixel(const Layout& layout, const FloatColor& color) {
  if (layout.luminance)
    return packUnorm(0.2125f * color.r + 0.7154f * color.g + 0.0721f * color.b, layout.r) |
           packUnorm(color.a, layout.a);
  return packUnorm(color.r, layout.r) | packUnorm(color.g, layout.g) | packUnorm(color.b, layout.b) |
         packUnorm(color.a, layout.a) | layout.unused;
}

void encodeExplicitAlpha(const FloatColor* pixels, BYTE* block) {
  auto nibble = [&](int p) { return BYTE(std::clamp(pixels[p].a, 0.0f, 1.0f) * 15 + 0.5f); };
  for (int i = 0; i < 8; ++i) block[i] = BYTE(nibble(2 * i) | nibble(2 * i + 1) << 4);
}

}  // namespace

const d3d8::FormatInfo* ColorFormat(D3DFORMAT format) {
  const d3d8::FormatInfo* info = d3d8::FindFormat(format);
  return info && !info->depth ? info : nullptr;
}

void EncodeRow(D3DFORMAT format, const FloatColor* pixels, UINT width, BYTE* row) {
  if (format == D3DFMT_V8U8) {
    for (UINT i = 0; i < width; ++i) {
      DWORD value = packSnorm(pixels[i].r, 0) | packSnorm(pixels[i].g, 8);
      row[2 * i] = BYTE(value), row[2 * i + 1] = BYTE(value >> 8);
    }
    return;
  }
  const Layout* layout = std::find_if(std::begin(kLayouts), std::end(kLayouts),
                                      [&](const Layout& l) { return l.format == format; });
  UINT bytes = ColorFormat(format)->blockBytes;
  for (UINT i = 0; i < width; ++i) {
    DWORD value = encodePixel(*layout, pixels[i]);
    for (UINT b = 0; b < bytes; ++b) row[i * bytes + b] = BYTE(value >> (8 * b));
  }
}

// DXT1 keeps no alpha when written: its transparent texels need the three-colour mode.
void EncodeBlock(D3DFORMAT format, const FloatColor* pixels, BYTE* block) {
  BYTE rgba[64];
  for (int i = 0; i < 16; ++i) {
    D3DCOLOR color = ToColor(pixels[i]);
    rgba[4 * i] = BYTE(color >> 16), rgba[4 * i + 1] = BYTE(color >> 8);
    rgba[4 * i + 2] = BYTE(color), rgba[4 * i + 3] = BYTE(color >> 24);
  }
  if (format == D3DFMT_DXT1) {
    stb_compress_dxt_block(block, rgba, 0, STB_DXT_HIGHQUAL);
  } else if (format == D3DFMT_DXT2 || format == D3DFMT_DXT3) {
    encodeExplicitAlpha(pixels, block);
    stb_compress_dxt_block(block + 8, rgba, 0, STB_DXT_HIGHQUAL);
  } else {
    stb_compress_dxt_block(block, rgba, 1, STB_DXT_HIGHQUAL);
  }
}

void DecodeSignedRow(const BYTE* row, UINT width, FloatColor* out) {
  auto snorm = [](BYTE byte) { return std::max(-1.0f, static_cast<signed char>(byte) / 127.0f); };
  for (UINT i = 0; i < width; ++i) out[i] = {snorm(row[2 * i]), snorm(row[2 * i + 1]), 1.0f, 1.0f};
}

D3DCOLOR ToColor(const FloatColor& color) {
  auto byte = [](float value) { return DWORD(std::clamp(value, 0.0f, 1.0f) * 255 + 0.5f); };
  return byte(color.a) << 24 | byte(color.r) << 16 | byte(color.g) << 8 | byte(color.b);
}

FloatColor FromColor(D3DCOLOR color) {
  return {((color >> 16) & 0xFF) / 255.0f, ((color >> 8) & 0xFF) / 255.0f, (color & 0xFF) / 255.0f,
          (color >> 24) / 255.0f};
}

}  // namespace pixel_encoder
