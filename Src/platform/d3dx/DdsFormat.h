#pragma once
// The layout of a DDS file's header, shared by the reader and the writer: the magic, then a
// 124-byte header whose fields sit at these offsets (counted from after the magic).
#include <cstddef>

#include "platform/d3d8/D3D8Types.h"

namespace dds {

constexpr DWORD kMagic = MAKEFOURCC('D', 'D', 'S', ' ');
constexpr DWORD kHeaderBytes = 124;
constexpr size_t kFileHeaderSize = 4 + kHeaderBytes;

constexpr size_t kSizeAt = 0, kFlagsAt = 4, kHeightAt = 8, kWidthAt = 12, kPitchAt = 16, kMipCountAt = 24;
constexpr size_t kPixelFormatSizeAt = 72, kPixelFlagsAt = 76, kFourCCAt = 80, kBitCountAt = 84, kRedMaskAt = 88,
                 kGreenMaskAt = 92, kBlueMaskAt = 96, kAlphaMaskAt = 100, kCapsAt = 104, kCaps2At = 108;
constexpr DWORD kPixelFormatBytes = 32;

// Header flags.
constexpr DWORD kCapsFlag = 0x1, kHeightFlag = 0x2, kWidthFlag = 0x4, kPitchFlag = 0x8, kPixelFormatFlag = 0x1000,
                kMipMapCountFlag = 0x20000;
// Pixel format flags.
constexpr DWORD kAlphaPixels = 0x1, kAlphaOnly = 0x2, kFourCC = 0x4, kRgb = 0x40, kLuminance = 0x20000,
                kBumpDuDv = 0x80000;
// Caps and caps2.
constexpr DWORD kTextureCaps = 0x1000, kCubeMap = 0x200, kAllFaces = 0xFC00, kVolume = 0x200000;

}  // namespace dds
