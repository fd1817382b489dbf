#include "platform/d3d8/VertexLayout.h"

namespace d3d8 {

UINT ElementSize(BYTE type) {
  switch (type) {
    case D3DVSDT_FLOAT1: return 4;
    case D3DVSDT_FLOAT2: return 8;
    case D3DVSDT_FLOAT3: return 12;
    case D3DVSDT_FLOAT4: return 16;
    case D3DVSDT_D3DCOLOR: return 4;
    case D3DVSDT_UBYTE4: return 4;
    case D3DVSDT_SHORT2: return 4;
    case D3DVSDT_SHORT4: return 8;
    default: return 0;
  }
}

FvfInfo DecodeFvf(DWORD fvf) {
  FvfInfo info;
  info.transformed = (fvf & D3DFVF_POSITION_MASK) == D3DFVF_XYZRHW;
  info.normal = (fvf & D3DFVF_NORMAL) != 0;
  info.pointSize = (fvf & D3DFVF_PSIZE) != 0;
  info.diffuse = (fvf & D3DFVF_DIFFUSE) != 0;
  info.specular = (fvf & D3DFVF_SPECULAR) != 0;
  info.texCoordSets = int((fvf & D3DFVF_TEXCOUNT_MASK) >> D3DFVF_TEXCOUNT_SHIFT);
  if (info.texCoordSets > 8) info.texCoordSets = 8;
  for (int i = 0; i < info.texCoordSets; ++i) {
    static const BYTE kSizes[4] = {2, 3, 4, 1};  // D3DFVF_TEXTUREFORMAT2, 3, 4, 1
    info.texCoordSize[i] = kSizes[(fvf >> (16 + 2 * i)) & 3];
  }
  return info;
}

bool FvfToLayout(DWORD fvf, VertexLayout* layout) {
  layout->elements.clear();
  DWORD position = fvf & D3DFVF_POSITION_MASK;
  if (position == 0 || (fvf & D3DFVF_RESERVED0)) return false;
  FvfInfo info = DecodeFvf(fvf);
  UINT offset = 0;
  auto add = [&](BYTE type, BYTE location) {
    layout->elements.push_back({0, offset, type, location});
    offset += ElementSize(type);
  };
  if (position == D3DFVF_XYZRHW) {
    add(D3DVSDT_FLOAT4, kLocPosition);
  } else {
    add(D3DVSDT_FLOAT3, kLocPosition);
    if (position >= D3DFVF_XYZB1) offset += 4 * ((position - D3DFVF_XYZ) / 2);  // blend weights
  }
  if (info.normal) add(D3DVSDT_FLOAT3, kLocNormal);
  if (info.pointSize) add(D3DVSDT_FLOAT1, kLocPointSize);
  if (info.diffuse) add(D3DVSDT_D3DCOLOR, kLocDiffuse);
  if (info.specular) add(D3DVSDT_D3DCOLOR, kLocSpecular);
  for (int i = 0; i < info.texCoordSets; ++i)
    add(BYTE(D3DVSDT_FLOAT1 + info.texCoordSize[i] - 1), BYTE(kLocTexCoord0 + i));
  layout->stride = offset;
  return true;
}

UINT FvfStride(DWORD fvf) {
  VertexLayout layout;
  return FvfToLayout(fvf, &layout) ? layout.stride : 0;
}

}  // namespace d3d8
