#pragma once
// Flat outlines given thickness: wings, blades, axe heads, crowns, the board's frame.
#include <vector>

#include "mesh/Surface.h"

namespace contentgen {

// The triangles of a simple polygon (any winding) by ear clipping, as index triples into it,
// each counter-clockwise in the outline's plane.
std::vector<std::array<uint32_t, 3>> TriangulatePolygon(const std::vector<SectionPoint>& outline);

// The outline in the xy plane made a slab from z = -depth / 2 to +depth / 2. The chart holds
// the front face on its left half, the back face on its right half, and the rim along the
// bottom eighth.
Mesh Extrude(const std::vector<SectionPoint>& outline, float depth);

}  // namespace contentgen
