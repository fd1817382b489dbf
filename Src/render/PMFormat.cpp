/*
 * Checks each index in a model's triangles and collapse map against its bound and returns a
 * message at the first that breaks it.
 */
#include "render/PMFormat.h"

const char* CheckPMModel(const PMHeader& header, const uint16_t* collapseMap, const PMTriangle* triangles) {
  for (uint32_t i = 0; i < header.numTriangles; ++i) {
    const PMTriangle& triangle = triangles[i];
    for (uint16_t corner : triangle.corner) {
      if (corner >= header.numVertices) return "a corner beyond the vertices";
    }
    if (triangle.material >= header.numMaterials) return "a material beyond the materials";
  }
  if (!collapseMap) return nullptr;
  // An entry equal to its own index would never lead downwards.
  for (uint32_t i = kPMMinLodVertices; i < header.numVertices; ++i) {
    if (collapseMap[i] >= i) return "a collapse entry not below its vertex";
  }
  return nullptr;
}
