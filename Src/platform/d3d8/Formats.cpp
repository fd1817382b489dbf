#include "platform/d3d8/Formats.h"

#include <algorithm>
#include <cstring>

namespace d3d8 {
namespace {

constexpr GLint kRgba[4] = {GL_RED, GL_GREEN, GL_BLUE, GL_ALPHA};
constexpr GLint kRgb1[4] = {GL_RED, GL_GREEN, GL_BLUE, GL_ONE};

const FormatInfo kFormats[] = {
    {D3DFMT_A8R8G8B8, 4, false, false, true, GL_RGBA8, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV,
     {kRgba[0], kRgba[1], kRgba[2], kRgba[3]}},
    {D3DFMT_X8R8G8B8, 4, false, false, false, GL_RGB8, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV,
     {kRgb1[0], kRgb1[1], kRgb1[2], kRgb1[3]}},
    {D3DFMT_R8G8B8, 3, false, false, false, GL_RGB8, GL_BGR, GL_UNSIGNED_BYTE,
     {kRgb1[0], kRgb1[1], kRgb1[2], kRgb1[3]}},
    {D3DFMT_R5G6B5, 2, false, false, false, GL_RGB565, GL_RGB, GL_UNSIGNED_SHORT_5_6_5,
     {kRgb1[0], kRgb1[1], kRgb1[2], kRgb1[3]}},
    {D3DFMT_X1R5G5B5, 2, false, false, false, GL_RGB5_A1, GL_BGRA, GL_UNSIGNED_SHORT_1_5_5_5_REV,
     {kRgb1[0], kRgb1[1], kRgb1[2], kRgb1[3]}},
    {D3DFMT_A1R5G5B5, 2, false, false, true, GL_RGB5_A1, GL_BGRA, GL_UNSIGNED_SHORT_1_5_5_5_REV,
     {kRgba[0], kRgba[1], kRgba[2], kRgba[3]}},
    {D3DFMT_A4R4G4B4, 2, false, false, true, GL_RGBA4, GL_BGRA, GL_UNSIGNED_SHORT_4_4_4_4_REV,
     {kRgba[0], kRgba[1], kRgba[2], kRgba[3]}},
    {D3DFMT_X4R4G4B4, 2, false, false, false, GL_RGBA4, GL_BGRA, GL_UNSIGNED_SHORT_4_4_4_4_REV,
     {kRgb1[0], kRgb1[1], kRgb1[2], kRgb1[3]}},
    {D3DFMT_L8, 1, false, false, false, GL_R8, GL_RED, GL_UNSIGNED_BYTE,
     {GL_RED, GL_RED, GL_RED, GL_ONE}},
    {D3DFMT_A8, 1, false, false, true, GL_R8, GL_RED, GL_UNSIGNED_BYTE,
     {GL_ZERO, GL_ZERO, GL_ZERO, GL_RED}},
    {D3DFMT_A8L8, 2, false, false, true, GL_RG8, GL_RG, GL_UNSIGNED_BYTE,
     {GL_RED, GL_RED, GL_RED, GL_GREEN}},
    // du in the low byte, dv in the high byte; the bump stage reads them signed.
    {D3DFMT_V8U8, 2, false, false, false, GL_RG8_SNORM, GL_RG, GL_BYTE,
     {GL_RED, GL_GREEN, GL_ONE, GL_ONE}},
    {D3DFMT_DXT1, 8, true, false, true, GL_RGBA8, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV,
     {kRgba[0], kRgba[1], kRgba[2], kRgba[3]}},
    {D3DFMT_DXT2, 16, true, false, true, GL_RGBA8, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV,
     {kRgba[0], kRgba[1], kRgba[2], kRgba[3]}},
    {D3DFMT_DXT3, 16, true, false, true, GL_RGBA8, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV,
     {kRgba[0], kRgba[1], kRgba[2], kRgba[3]}},
    {D3DFMT_DXT4, 16, true, false, true, GL_RGBA8, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV,
     {kRgba[0], kRgba[1], kRgba[2], kRgba[3]}},
    {D3DFMT_DXT5, 16, true, false, true, GL_RGBA8, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV,
     {kRgba[0], kRgba[1], kRgba[2], kRgba[3]}},
    // Every depth format is held as 24-bit depth with 8-bit stencil.
    {D3DFMT_D16_LOCKABLE, 2, false, true, false, GL_DEPTH24_STENCIL8, GL_DEPTH_STENCIL,
     GL_UNSIGNED_INT_24_8, {kRgba[0], kRgba[1], kRgba[2], kRgba[3]}},
    {D3DFMT_D32, 4, false, true, false, GL_DEPTH24_STENCIL8, GL_DEPTH_STENCIL,
     GL_UNSIGNED_INT_24_8, {kRgba[0], kRgba[1], kRgba[2], kRgba[3]}},
    {D3DFMT_D15S1, 2, false, true, false, GL_DEPTH24_STENCIL8, GL_DEPTH_STENCIL,
     GL_UNSIGNED_INT_24_8, {kRgba[0], kRgba[1], kRgba[2], kRgba[3]}},
    {D3DFMT_D24S8, 4, false, true, false, GL_DEPTH24_STENCIL8, GL_DEPTH_STENCIL,
     GL_UNSIGNED_INT_24_8, {kRgba[0], kRgba[1], kRgba[2], kRgba[3]}},
    {D3DFMT_D24X8, 4, false, true, false, GL_DEPTH24_STENCIL8, GL_DEPTH_STENCIL,
     GL_UNSIGNED_INT_24_8, {kRgba[0], kRgba[1], kRgba[2], kRgba[3]}},
    {D3DFMT_D24X4S4, 4, false, true, false, GL_DEPTH24_STENCIL8, GL_DEPTH_STENCIL,
     GL_UNSIGNED_INT_24_8, {kRgba[0], kRgba[1], kRgba[2], kRgba[3]}},
    {D3DFMT_D16, 2, false, true, false, GL_DEPTH24_STENCIL8, GL_DEPTH_STENCIL,
     GL_UNSIGNED_INT_24_8, {kRgba[0], kRgba[1], kRgba[2], kRgba[3]}},
};

DWORD Expand565(WORD c) {
  DWORD r = (c >> 11) & 31, g = (c >> 5) & 63, b = c & 31;
  r = (r << 3) | (r >> 2);
  g = (g << 2) | (g >> 4);
  b = (b << 3) | (b >> 2);
  return (r << 16) | (g << 8) | b;
}

DWORD Mix(DWORD a, DWORD b, int wa, int wb, int div) {
  DWORD result = 0;
  for (int shift = 0; shift < 24; shift += 8) {
    DWORD ca = (a >> shift) & 0xFF, cb = (b >> shift) & 0xFF;
    result |= ((ca * wa + cb * wb) / div) << shift;
  }
  return result;
}

WORD ReadWord(const BYTE* p) { return WORD(p[0] | (p[1] << 8)); }

// The four colours of a block and whether colour 3 is transparent black.
void BlockPalette(const BYTE* block, bool allowTransparent, DWORD palette[4], bool* punch) {
  WORD c0 = ReadWord(block), c1 = ReadWord(block + 2);
  palette[0] = Expand565(c0);
  palette[1] = Expand565(c1);
  *punch = allowTransparent && c0 <= c1;
  if (!*punch) {
    palette[2] = Mix(palette[0], palette[1], 2, 1, 3);
    palette[3] = Mix(palette[0], palette[1], 1, 2, 3);
  } else {
    palette[2] = Mix(palette[0], palette[1], 1, 1, 2);
    palette[3] = 0;
  }
}

void DecodeAlpha5(const BYTE* block, BYTE alpha[16]) {
  BYTE a[8];
  a[0] = block[0];
  a[1] = block[1];
  if (a[0] > a[1]) {
    for (int i = 1; i < 7; ++i) a[i + 1] = BYTE(((7 - i) * a[0] + i * a[1]) / 7);
  } else {
    for (int i = 1; i < 5; ++i) a[i + 1] = BYTE(((5 - i) * a[0] + i * a[1]) / 5);
    a[6] = 0;
    a[7] = 255;
  }
  uint64_t bits = 0;
  for (int i = 0; i < 6; ++i) bits |= uint64_t(block[2 + i]) << (8 * i);
  for (int i = 0; i < 16; ++i) alpha[i] = a[(bits >> (3 * i)) & 7];
}

void DecodeBlock(D3DFORMAT format, const BYTE* block, DWORD out[16]) {
  BYTE alpha[16];
  const BYTE* colour = block;
  if (format == D3DFMT_DXT1) {
    std::fill(alpha, alpha + 16, 255);
  } else if (format == D3DFMT_DXT2 || format == D3DFMT_DXT3) {
    for (int i = 0; i < 16; ++i) {
      int nibble = (block[i / 2] >> ((i & 1) * 4)) & 15;
      alpha[i] = BYTE(nibble * 17);
    }
    colour = block + 8;
  } else {
    DecodeAlpha5(block, alpha);
    colour = block + 8;
  }
  DWORD palette[4];
  bool punch = false;
  BlockPalette(colour, format == D3DFMT_DXT1, palette, &punch);
  DWORD indices = colour[4] | (colour[5] << 8) | (colour[6] << 16) | (DWORD(colour[7]) << 24);
  for (int i = 0; i < 16; ++i) {
    int index = (indices >> (2 * i)) & 3;
    BYTE a = (punch && index == 3) ? 0 : alpha[i];
    out[i] = palette[index] | (DWORD(a) << 24);
  }
}

DWORD ExpandBits(DWORD value, int bits) {
  if (bits == 0) return 0;
  DWORD max = (1u << bits) - 1;
  return (value * 255 + max / 2) / max;
}

DWORD PixelToArgb(D3DFORMAT format, const BYTE* p) {
  switch (format) {
    case D3DFMT_A8R8G8B8: return p[0] | (p[1] << 8) | (p[2] << 16) | (DWORD(p[3]) << 24);
    case D3DFMT_X8R8G8B8: return p[0] | (p[1] << 8) | (p[2] << 16) | 0xFF000000u;
    case D3DFMT_R8G8B8: return p[0] | (p[1] << 8) | (p[2] << 16) | 0xFF000000u;
    case D3DFMT_R5G6B5: return Expand565(ReadWord(p)) | 0xFF000000u;
    case D3DFMT_X1R5G5B5:
    case D3DFMT_A1R5G5B5: {
      WORD c = ReadWord(p);
      DWORD a = (format == D3DFMT_X1R5G5B5 || (c & 0x8000)) ? 255 : 0;
      return (a << 24) | (ExpandBits((c >> 10) & 31, 5) << 16) |
             (ExpandBits((c >> 5) & 31, 5) << 8) | ExpandBits(c & 31, 5);
    }
    case D3DFMT_A4R4G4B4:
    case D3DFMT_X4R4G4B4: {
      WORD c = ReadWord(p);
      DWORD a = format == D3DFMT_X4R4G4B4 ? 255 : ExpandBits(c >> 12, 4);
      return (a << 24) | (ExpandBits((c >> 8) & 15, 4) << 16) |
             (ExpandBits((c >> 4) & 15, 4) << 8) | ExpandBits(c & 15, 4);
    }
    case D3DFMT_L8: return 0xFF000000u | (p[0] * 0x010101u);
    case D3DFMT_A8: return DWORD(p[0]) << 24;
    case D3DFMT_A8L8: return (DWORD(p[1]) << 24) | (p[0] * 0x010101u);
    case D3DFMT_V8U8: return 0xFF000000u | (p[0] << 16) | (p[1] << 8);
    default: return 0;
  }
}

}  // namespace

const FormatInfo* FindFormat(D3DFORMAT format) {
  for (const FormatInfo& info : kFormats)
    if (info.format == format) return &info;
  return nullptr;
}

bool IsDepthFormat(D3DFORMAT format) {
  const FormatInfo* info = FindFormat(format);
  return info && info->depth;
}

UINT RowPitch(const FormatInfo& info, UINT width) {
  return info.compressed ? std::max(1u, (width + 3) / 4) * info.blockBytes
                         : width * info.blockBytes;
}

UINT RowCount(const FormatInfo& info, UINT height) {
  return info.compressed ? std::max(1u, (height + 3) / 4) : height;
}

UINT ImageSize(const FormatInfo& info, UINT width, UINT height) {
  return RowPitch(info, width) * RowCount(info, height);
}

UINT LevelDimension(UINT size, UINT level) { return std::max(1u, size >> level); }

UINT FullChainLevels(UINT width, UINT height) {
  UINT levels = 1;
  for (UINT size = std::max(width, height); size > 1; size >>= 1) ++levels;
  return levels;
}

void DecodeDxt(D3DFORMAT format, const BYTE* blocks, UINT pitch, UINT width, UINT height,
               std::vector<DWORD>* pixels) {
  pixels->assign(size_t(width) * height, 0);
  const FormatInfo* info = FindFormat(format);
  for (UINT by = 0; by * 4 < height; ++by) {
    for (UINT bx = 0; bx * 4 < width; ++bx) {
      DWORD texels[16];
      DecodeBlock(format, blocks + by * pitch + bx * info->blockBytes, texels);
      for (UINT i = 0; i < 16; ++i) {
        UINT x = bx * 4 + i % 4, y = by * 4 + i / 4;
        if (x < width && y < height) (*pixels)[size_t(y) * width + x] = texels[i];
      }
    }
  }
}

void ConvertToArgb(const FormatInfo& info, const BYTE* bits, UINT pitch, UINT width, UINT height,
                   std::vector<DWORD>* pixels) {
  if (info.compressed) {
    DecodeDxt(info.format, bits, pitch, width, height, pixels);
    return;
  }
  pixels->resize(size_t(width) * height);
  for (UINT y = 0; y < height; ++y)
    for (UINT x = 0; x < width; ++x)
      (*pixels)[size_t(y) * width + x] =
          PixelToArgb(info.format, bits + size_t(y) * pitch + x * info.blockBytes);
}

}  // namespace d3d8
