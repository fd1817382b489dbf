#include "platform/d3dx/PixelImage.h"

#include <algorithm>
#include <cmath>

// Read through the device's own conversion to A8R8G8B8, which covers every format but the
// signed one; block formats are read from the block that holds the rectangle's corner.
PixelImage PixelImage::Decode(const BYTE* bits, UINT pitch, D3DFORMAT format, const RECT& rect) {
  const d3d8::FormatInfo& info = *pixel_encoder::ColorFormat(format);
  UINT width = UINT(rect.right - rect.left), height = UINT(rect.bottom - rect.top);
  PixelImage image(width, height);
  if (format == D3DFMT_V8U8) {
    for (UINT y = 0; y < height; ++y)
      pixel_encoder::DecodeSignedRow(bits + size_t(rect.top + y) * pitch + size_t(rect.left) * 2, width, &image.At(0, y));
    return image;
  }
  UINT skipX = info.compressed ? rect.left % 4 : 0, skipY = info.compressed ? rect.top % 4 : 0;
  UINT rows = info.compressed ? rect.top / 4 : rect.top, columns = info.compressed ? rect.left / 4 : rect.left;
  std::vector<DWORD> argb;
  d3d8::ConvertToArgb(info, bits + size_t(rows) * pitch + size_t(columns) * info.blockBytes, pitch, width + skipX,
                      height + skipY, &argb);
  for (UINT y = 0; y < height; ++y)
    for (UINT x = 0; x < width; ++x)
      image.At(x, y) = pixel_encoder::FromColor(argb[size_t(y + skipY) * (width + skipX) + x + skipX]);
  return image;
}

void PixelImage::Encode(D3DFORMAT format, BYTE* bits, UINT pitch) const {
  const d3d8::FormatInfo& info = *pixel_encoder::ColorFormat(format);
  if (!info.compressed) {
    for (UINT y = 0; y < m_height; ++y) pixel_encoder::EncodeRow(format, &At(0, y), m_width, bits + size_t(y) * pitch);
    return;
  }
  // Texels of a partial edge block repeat the image's last row and column.
  FloatColor block[16];
  for (UINT by = 0; by < m_height; by += 4) {
    for (UINT bx = 0; bx < m_width; bx += 4) {
      for (UINT i = 0; i < 16; ++i) block[i] = At(std::min(bx + i % 4, m_width - 1), std::min(by + i / 4, m_height - 1));
      pixel_encoder::EncodeBlock(format, block, bits + size_t(by / 4) * pitch + size_t(bx / 4) * info.blockBytes);
    }
  }
}

PixelImage PixelImage::Resampled(UINT width, UINT height, Sampling sampling) const {
  if (width == m_width && height == m_height) return *this;
  return ResampledRows(width, sampling).Transposed().ResampledRows(height, sampling).Transposed();
}

PixelImage PixelImage::ResampledRows(UINT width, Sampling sampling) const {
  PixelImage result(width, m_height);
  if (m_width == 0) return result;
  double scale = double(m_width) / width;
  for (UINT y = 0; y < m_height; ++y) {
    const FloatColor* row = &At(0, y);
    for (UINT x = 0; x < width; ++x) {
      FloatColor& out = result.At(x, y);
      if (sampling == Sampling::None) {
        out = x < m_width ? row[x] : FloatColor{0, 0, 0, 0};
      } else if (sampling == Sampling::Point) {
        out = row[std::min(UINT((x + 0.5) * scale), m_width - 1)];
      } else if (scale > 1) {
        // Each source pixel weighs by how much of it the output pixel covers.
        double start = x * scale, end = start + scale;
        FloatColor sum{0, 0, 0, 0};
        for (UINT s = UINT(start); s < m_width && s < end; ++s) {
          float weight = float((std::min(end, s + 1.0) - std::max(start, double(s))) / scale);
          sum = {sum.r + row[s].r * weight, sum.g + row[s].g * weight, sum.b + row[s].b * weight,
                 sum.a + row[s].a * weight};
        }
        out = sum;
      } else {
        double position = std::clamp((x + 0.5) * scale - 0.5, 0.0, double(m_width - 1));
        UINT left = UINT(position), right = std::min(left + 1, m_width - 1);
        float t = float(position - left), u = 1 - t;
        out = {row[left].r * u + row[right].r * t, row[left].g * u + row[right].g * t,
               row[left].b * u + row[right].b * t, row[left].a * u + row[right].a * t};
      }
    }
  }
  return result;
}

PixelImage PixelImage::Transposed() const {
  PixelImage result(m_height, m_width);
  for (UINT y = 0; y < m_height; ++y)
    for (UINT x = 0; x < m_width; ++x) result.At(y, x) = At(x, y);
  return result;
}
