#pragma once
// How each surface format is laid out in memory (Direct3D's layout) and held in GL.
#include <vector>

#include "platform/d3d8/D3D8Types.h"
#include "platform/d3d8/GL.h"

namespace d3d8 {

struct FormatInfo {
  D3DFORMAT format;
  UINT blockBytes;  // bytes per pixel, or per 4 x 4 block when compressed
  bool compressed;
  bool depth;
  bool hasAlpha;
  GLenum internalFormat;  // compressed formats are decoded to A8R8G8B8 on upload
  GLenum glFormat;
  GLenum glType;
  GLint swizzle[4];
};

// Null for formats we do not support.
const FormatInfo* FindFormat(D3DFORMAT format);
bool IsDepthFormat(D3DFORMAT format);
UINT RowPitch(const FormatInfo& info, UINT width);
UINT RowCount(const FormatInfo& info, UINT height);  // block rows when compressed
UINT ImageSize(const FormatInfo& info, UINT width, UINT height);
UINT LevelDimension(UINT size, UINT level);
UINT FullChainLevels(UINT width, UINT height);

// Decodes a DXT1-5 image (block rows of pitch bytes) to A8R8G8B8 pixels, top row first.
void DecodeDxt(D3DFORMAT format, const BYTE* blocks, UINT pitch, UINT width, UINT height,
               std::vector<DWORD>* pixels);

// Converts one image of any uncompressed colour format to A8R8G8B8 (alpha 0xFF when absent).
void ConvertToArgb(const FormatInfo& info, const BYTE* bits, UINT pitch, UINT width, UINT height,
                   std::vector<DWORD>* pixels);

}  // namespace d3d8
