#pragma once
// D3DRS_WRAPn: a wrapped texture coordinate is interpolated the short way round the unit
// circle, so that u from 0.9 to 0.1 crosses 1.0 rather than the whole texture. GL has no such
// state, so a draw with wrapping is unrolled on the CPU into a triangle list in which each
// triangle's wrapped coordinates are moved by whole units to lie within half a unit of its
// first vertex; repeating textures sample the same texels there.
#include <cstddef>
#include <vector>

#include "platform/d3d8/D3D8Types.h"
#include "platform/d3d8/VertexLayout.h"

namespace d3d8 {

struct WrappedCoordinate {
  UINT offset;      // bytes into the vertex
  UINT components;  // floats in the coordinate set
  DWORD wrap;       // D3DWRAPCOORD_0 (u) .. D3DWRAPCOORD_3 bits
};

// The coordinate sets of a fixed-function layout that the D3DRS_WRAP0..7 values wrap; none for
// layouts that read more than stream 0.
std::vector<WrappedCoordinate> FindWrappedCoordinates(const VertexLayout& layout, const DWORD wrapStates[8]);

// Where the vertices of a draw come from: 16- or 32-bit indices (null: consecutive vertices
// from `first`), the base added to each index, and the bytes the vertices lie in.
struct VertexSource {
  const BYTE* vertices;
  size_t vertexBytes;
  UINT stride;
  const BYTE* indices;
  UINT indexSize;
  UINT first;
  INT baseVertex;
};

// The triangles of a list, strip or fan as a list, with the wrapped coordinates moved; triangles
// that repeat a vertex are left out. False when a vertex lies outside the source.
bool UnrollWrapped(D3DPRIMITIVETYPE type, UINT primitives, const VertexSource& source,
                   const std::vector<WrappedCoordinate>& wrapped, std::vector<BYTE>* out);

}  // namespace d3d8
