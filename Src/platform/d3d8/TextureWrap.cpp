#include "platform/d3d8/TextureWrap.h"

#include <cmath>
#include <cstring>

namespace d3d8 {
namespace {

UINT VertexNumber(const VertexSource& source, UINT k) {
  if (!source.indices) return source.first + k;
  const BYTE* at = source.indices + size_t(source.first + k) * source.indexSize;
  UINT index = 0;
  if (source.indexSize == 4) {
    uint32_t value;
    std::memcpy(&value, at, 4);
    index = value;
  } else {
    uint16_t value;
    std::memcpy(&value, at, 2);
    index = value;
  }
  return UINT(INT(index) + source.baseVertex);
}

// The vertex numbers of triangle t, in the winding the primitive type gives it.
void TriangleCorners(D3DPRIMITIVETYPE type, const VertexSource& source, UINT t, UINT corners[3]) {
  switch (type) {
    case D3DPT_TRIANGLESTRIP: {
      bool odd = (t & 1) != 0;
      corners[0] = VertexNumber(source, odd ? t + 1 : t);
      corners[1] = VertexNumber(source, odd ? t : t + 1);
      corners[2] = VertexNumber(source, t + 2);
      break;
    }
    case D3DPT_TRIANGLEFAN:
      corners[0] = VertexNumber(source, 0);
      corners[1] = VertexNumber(source, t + 1);
      corners[2] = VertexNumber(source, t + 2);
      break;
    default:
      for (UINT i = 0; i < 3; ++i) corners[i] = VertexNumber(source, 3 * t + i);
  }
}

void MoveWrapped(BYTE* triangle, UINT stride, const WrappedCoordinate& coordinate) {
  for (UINT c = 0; c < coordinate.components && c < 4; ++c) {
    if (!(coordinate.wrap & (1u << c))) continue;
    float reference;
    std::memcpy(&reference, triangle + coordinate.offset + 4 * c, 4);
    for (UINT corner = 1; corner < 3; ++corner) {
      BYTE* at = triangle + corner * stride + coordinate.offset + 4 * c;
      float value;
      std::memcpy(&value, at, 4);
      value -= std::round(value - reference);
      std::memcpy(at, &value, 4);
    }
  }
}

}  // namespace

std::vector<WrappedCoordinate> FindWrappedCoordinates(const VertexLayout& layout, const DWORD wrapStates[8]) {
  std::vector<WrappedCoordinate> wrapped;
  for (const VertexElement& element : layout.elements) {
    if (element.stream != 0) return {};
    if (element.location < kLocTexCoord0 || element.location >= kLocTexCoord0 + 8) continue;
    if (element.type > D3DVSDT_FLOAT4) continue;
    DWORD wrap = wrapStates[element.location - kLocTexCoord0] & 0xF;
    if (wrap) wrapped.push_back({element.offset, UINT(element.type - D3DVSDT_FLOAT1) + 1, wrap});
  }
  return wrapped;
}

bool UnrollWrapped(D3DPRIMITIVETYPE type, UINT primitives, const VertexSource& source,
                   const std::vector<WrappedCoordinate>& wrapped, std::vector<BYTE>* out) {
  out->clear();
  out->reserve(size_t(primitives) * 3 * source.stride);
  for (UINT t = 0; t < primitives; ++t) {
    UINT corners[3];
    TriangleCorners(type, source, t, corners);
    if (corners[0] == corners[1] || corners[1] == corners[2] || corners[0] == corners[2]) continue;
    size_t start = out->size();
    for (UINT corner : corners) {
      size_t at = size_t(corner) * source.stride;
      if (at + source.stride > source.vertexBytes) return false;
      out->insert(out->end(), source.vertices + at, source.vertices + at + source.stride);
    }
    for (const WrappedCoordinate& coordinate : wrapped) MoveWrapped(out->data() + start, source.stride, coordinate);
  }
  return true;
}

}  // namespace d3d8
