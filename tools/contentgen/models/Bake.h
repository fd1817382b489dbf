#pragma once
// Light baked into a model's texture: the occlusion each vertex sees from the model itself,
// and the atlas painted texel by texel from the surface point each texel shows.
#include <vector>

#include "Image.h"
#include "mesh/Mesh.h"
#include "models/Materials.h"

namespace contentgen {

// Per vertex, the share of rays over the hemisphere of its normal that leave the model within
// `reach` (1 open .. 0 shut in).
std::vector<float> VertexOcclusion(const Mesh& mesh, int rays, float reach);

// The atlas of `size` texels: every triangle's chart painted with its material's recipe under
// the baked light; texels between charts take the colour of the nearest chart, so filtering
// pulls in no background.
Image PaintAtlas(const Mesh& mesh, const std::vector<const Material*>& triangleMaterials,
                 const std::vector<float>& occlusion, int size);


// A piece of a model and what it is painted with.
struct PaintedPart {
  Mesh mesh;
  const Material* material;
};
struct BakedModel {
  Mesh mesh;
  Image texture{1, 1};
};
// The parts merged into one mesh over one atlas of `size` texels, painted under the light that
// the model itself lets through.
BakedModel BakeParts(const std::vector<PaintedPart>& parts, int size);

}  // namespace contentgen
