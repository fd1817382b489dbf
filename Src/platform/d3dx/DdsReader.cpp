#include "platform/d3dx/DdsReader.h"

#include <algorithm>
#include <cstring>

#include "platform/d3dx/DdsFormat.h"
#include "platform/d3dx/PixelEncoder.h"

namespace {

using namespace dds;

constexpr UINT kMaxEdge = 16384;

struct PixelFormatRecord {
  DWORD flags, fourCC, bitCount, rMask, gMask, bMask, aMask;
};

DWORD readDword(const BYTE* bytes) {
  DWORD value;
  std::memcpy(&value, bytes, sizeof value);
  return value;
}

struct MaskedFormat {
  D3DFORMAT format;
  DWORD flags, bitCount, rMask, gMask, bMask, aMask;
};

constexpr MaskedFormat kMaskedFormats[] = {
    {D3DFMT_A8R8G8B8, kRgb | kAlphaPixels, 32, 0xFF0000, 0xFF00, 0xFF, 0xFF000000},
    {D3DFMT_X8R8G8B8, kRgb, 32, 0xFF0000, 0xFF00, 0xFF, 0},
    {D3DFMT_R8G8B8, kRgb, 24, 0xFF0000, 0xFF00, 0xFF, 0},
    {D3DFMT_R5G6B5, kRgb, 16, 0xF800, 0x7E0, 0x1F, 0},
    {D3DFMT_A1R5G5B5, kRgb | kAlphaPixels, 16, 0x7C00, 0x3E0, 0x1F, 0x8000},
    {D3DFMT_X1R5G5B5, kRgb, 16, 0x7C00, 0x3E0, 0x1F, 0},
    {D3DFMT_A4R4G4B4, kRgb | kAlphaPixels, 16, 0xF00, 0xF0, 0xF, 0xF000},
    {D3DFMT_X4R4G4B4, kRgb, 16, 0xF00, 0xF0, 0xF, 0},
    {D3DFMT_A8, kAlphaOnly, 8, 0, 0, 0, 0xFF},
    {D3DFMT_L8, kLuminance, 8, 0xFF, 0, 0, 0},
    {D3DFMT_A8L8, kLuminance | kAlphaPixels, 16, 0xFF, 0, 0, 0xFF00},
    {D3DFMT_V8U8, kBumpDuDv, 16, 0xFF, 0xFF00, 0, 0},
};

D3DFORMAT formatOf(const PixelFormatRecord& record) {
  if (record.flags & kFourCC) {
    const d3d8::FormatInfo* info = pixel_encoder::ColorFormat(static_cast<D3DFORMAT>(record.fourCC));
    return info && info->compressed ? info->format : D3DFMT_UNKNOWN;
  }
  constexpr DWORD kKinds = kAlphaPixels | kAlphaOnly | kRgb | kLuminance | kBumpDuDv;
  for (const MaskedFormat& masked : kMaskedFormats) {
    // Alpha-only files set the alpha mask and nothing else; the others must match every mask.
    bool masksMatch = record.rMask == masked.rMask && record.gMask == masked.gMask &&
                      record.bMask == masked.bMask && (record.aMask == masked.aMask || !(record.flags & kAlphaPixels));
    if ((record.flags & kKinds) == masked.flags && record.bitCount == masked.bitCount &&
        (masked.flags == kAlphaOnly ? record.aMask == masked.aMask : masksMatch))
      return masked.format;
  }
  return D3DFMT_UNKNOWN;
}

}  // namespace

bool IsDdsFile(const BYTE* data, size_t size) { return size >= 4 && readDword(data) == kMagic; }

bool ReadDds(const BYTE* data, size_t size, DdsImage& image) {
  if (size < kFileHeaderSize || !IsDdsFile(data, size) || readDword(data + 4 + kSizeAt) != kHeaderBytes)
    return false;
  const BYTE* header = data + 4;
  DWORD flags = readDword(header + kFlagsAt);
  image.height = readDword(header + kHeightAt);
  image.width = readDword(header + kWidthAt);
  DWORD mipCount = readDword(header + kMipCountAt);
  PixelFormatRecord record{readDword(header + kPixelFlagsAt), readDword(header + kFourCCAt),
                           readDword(header + kBitCountAt),   readDword(header + kRedMaskAt),
                           readDword(header + kGreenMaskAt),  readDword(header + kBlueMaskAt),
                           readDword(header + kAlphaMaskAt)};
  DWORD caps2 = readDword(header + kCaps2At);
  image.format = formatOf(record);
  image.cube = caps2 & kCubeMap;
  image.levels = (flags & kMipMapCountFlag) && mipCount > 0 ? mipCount : 1;
  if (image.format == D3DFMT_UNKNOWN || (caps2 & kVolume) || image.width == 0 || image.height == 0 ||
      image.width > kMaxEdge || image.height > kMaxEdge || image.levels > 15)
    return false;
  if (image.cube && ((caps2 & kAllFaces) != kAllFaces || image.width != image.height)) return false;
  image.surfaces.clear();
  size_t offset = kFileHeaderSize;
  for (UINT face = 0; face < (image.cube ? 6u : 1u); ++face) {
    for (UINT level = 0; level < image.levels; ++level) {
      UINT width = std::max(1u, image.width >> level), height = std::max(1u, image.height >> level);
      const d3d8::FormatInfo& info = *pixel_encoder::ColorFormat(image.format);
      UINT pitch = d3d8::RowPitch(info, width);
      size_t bytes = size_t(pitch) * d3d8::RowCount(info, height);
      if (bytes > size - offset) return false;
      image.surfaces.push_back({width, height, pitch, data + offset});
      offset += bytes;
    }
  }
  return true;
}
