#pragma once
// Reads DDS files: 2-D textures and cube maps with their mip chains, uncompressed or DXT1-5.
// The surfaces point into the file's bytes, which must outlive them.
#include <cstddef>
#include <vector>

#include "platform/d3d8/D3D8Types.h"

struct DdsSurface {
  UINT width, height;
  UINT pitch;  // bytes of one row of pixels, or of one row of 4 x 4 blocks
  const BYTE* bits;
};

struct DdsImage {
  D3DFORMAT format = D3DFMT_UNKNOWN;
  UINT width = 0, height = 0, levels = 0;
  bool cube = false;
  // Face after face (+X, -X, +Y, -Y, +Z, -Z for cube maps), each with its levels.
  std::vector<DdsSurface> surfaces;

  const DdsSurface& Surface(UINT face, UINT level) const { return surfaces[face * levels + level]; }
};

bool IsDdsFile(const BYTE* data, size_t size);
// False for anything but a whole, well-formed file in a supported pixel format.
bool ReadDds(const BYTE* data, size_t size, DdsImage& image);
