#pragma once
// A rectangle of floating-point pixels, top row first: what D3DX reads surfaces and files into,
// scales and filters, and writes back in any colour format of the device.
#include <cstddef>
#include <vector>

#include "platform/d3dx/PixelEncoder.h"

class PixelImage {
 public:
  // How an image changes size: not at all (cropped, or padded with transparent black), to the
  // nearest pixel, or smoothly (averaging what shrinks, interpolating what grows).
  enum class Sampling { None, Point, Smooth };

  PixelImage() = default;
  PixelImage(UINT width, UINT height) : m_width(width), m_height(height), m_pixels(size_t(width) * height) {}

  // The rectangle of an image laid out in `format` with rows `pitch` bytes apart. For block
  // formats `bits` is the first block row and the rectangle may start inside a block.
  static PixelImage Decode(const BYTE* bits, UINT pitch, D3DFORMAT format, const RECT& rect);
  // Writes the whole image at `bits`; block formats start at a block boundary.
  void Encode(D3DFORMAT format, BYTE* bits, UINT pitch) const;

  PixelImage Resampled(UINT width, UINT height, Sampling sampling) const;

  UINT Width() const { return m_width; }
  UINT Height() const { return m_height; }
  FloatColor& At(UINT x, UINT y) { return m_pixels[size_t(y) * m_width + x]; }
  const FloatColor& At(UINT x, UINT y) const { return m_pixels[size_t(y) * m_width + x]; }

 private:
  PixelImage ResampledRows(UINT width, Sampling sampling) const;
  PixelImage Transposed() const;

  UINT m_width = 0;
  UINT m_height = 0;
  std::vector<FloatColor> m_pixels;
};
