// Picture files as D3DX reads them: DDS of our own reader, TGA, BMP, PNG and JPEG through
// stb_image; each surface read is then decoded to pixels as a texture load would.
#include "FuzzSupport.h"
#include "platform/d3dx/ImageFile.h"
#include "platform/d3dx/PixelImage.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  constexpr size_t kMaxDecodedPixels = 1 << 20;
  ImageFile file;
  if (!file.Read(data, size)) return 0;
  const DdsImage& image = file.Image();
  for (const DdsSurface& surface : image.surfaces) {
    if (size_t(surface.width) * surface.height > kMaxDecodedPixels) continue;
    RECT rect{0, 0, LONG(surface.width), LONG(surface.height)};
    PixelImage::Decode(surface.bits, surface.pitch, image.format, rect);
  }
  return 0;
}
