#include "platform/d3dx/DdsWriter.h"

#include <cstring>

#include "platform/d3dx/DdsFormat.h"

namespace {

void putDword(std::string& file, size_t at, DWORD value) { std::memcpy(&file[at], &value, sizeof value); }

}  // namespace

std::string WriteDds(UINT width, UINT height, const D3DCOLOR* argb) {
  const size_t texels = size_t(width) * height;
  std::string file(dds::kFileHeaderSize + 4 * texels, '\0');
  putDword(file, 0, dds::kMagic);
  auto field = [&](size_t at, DWORD value) { putDword(file, 4 + at, value); };
  field(dds::kSizeAt, dds::kHeaderBytes);
  field(dds::kFlagsAt, dds::kCapsFlag | dds::kHeightFlag | dds::kWidthFlag | dds::kPitchFlag | dds::kPixelFormatFlag);
  field(dds::kHeightAt, height);
  field(dds::kWidthAt, width);
  field(dds::kPitchAt, 4 * width);
  field(dds::kPixelFormatSizeAt, dds::kPixelFormatBytes);
  field(dds::kPixelFlagsAt, dds::kRgb | dds::kAlphaPixels);
  field(dds::kBitCountAt, 32);
  field(dds::kRedMaskAt, 0x00FF0000);
  field(dds::kGreenMaskAt, 0x0000FF00);
  field(dds::kBlueMaskAt, 0x000000FF);
  field(dds::kAlphaMaskAt, 0xFF000000);
  field(dds::kCapsAt, dds::kTextureCaps);
  if (texels) std::memcpy(&file[dds::kFileHeaderSize], argb, 4 * texels);
  return file;
}
