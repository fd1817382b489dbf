#pragma once
// Texture coordinates: projections that replace a part's own chart, and the packing of every
// part's chart into one texture.
#include <utility>
#include <vector>

#include "mesh/Mesh.h"

namespace contentgen {

// u and v along the two axes, spread over 0..1 across the mesh's extent.
void ProjectPlanar(Mesh& mesh, const Vec3& uAxis, const Vec3& vAxis);
// u around the vertical axis through `centre`, v up the mesh's height.
void ProjectCylindrical(Mesh& mesh, const Vec3& centre);

// How large the chart is in model units (width along u, height along v), for a surface that
// its chart stretches evenly.
std::pair<float, float> ChartExtent(const Mesh& mesh);

struct AtlasRect {
  int x = 0, y = 0, width = 0, height = 0;
};

// Places charts of these sizes (any common unit) in a square atlas of `size` texels, all
// scaled by the largest factor that fits, with `padding` texels around each.
std::vector<AtlasRect> PackAtlas(const std::vector<std::pair<float, float>>& sizes, int size, int padding);

// Moves the mesh's 0..1 chart into the rectangle of the atlas (texel centres at the edges).
void PlaceInAtlas(Mesh& mesh, const AtlasRect& rect, int atlasSize);

}  // namespace contentgen
