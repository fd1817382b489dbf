#pragma once
// Writing floating-point colours into the memory layout of the texture formats D3DX converts
// to (the device's format table says how each is laid out; it also reads them, see
// PixelImage). Colours are (r, g, b, a) in [0, 1]; V8U8 keeps u in r and v in g, in [-1, 1].
#include "platform/d3d8/Formats.h"

struct FloatColor {
  float r, g, b, a;
};

namespace pixel_encoder {

// The layout of a colour format; null for depth formats and formats the device lacks.
const d3d8::FormatInfo* ColorFormat(D3DFORMAT format);

void EncodeRow(D3DFORMAT format, const FloatColor* pixels, UINT width, BYTE* row);
// One 4 x 4 block of a DXT format from 16 colours in rows.
void EncodeBlock(D3DFORMAT format, const FloatColor* pixels, BYTE* block);
// V8U8 holds signed bytes, which the device's A8R8G8B8 view does not keep apart.
void DecodeSignedRow(const BYTE* row, UINT width, FloatColor* out);

D3DCOLOR ToColor(const FloatColor& color);
FloatColor FromColor(D3DCOLOR color);

}  // namespace pixel_encoder
