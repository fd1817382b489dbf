/*
 * Converts meshes into the model format's arrays, turning the winding and the sign of v on the
 * way. ToPMModel fills a new model with one mesh, its helpers and its material.
 */
#include "mesh/ModelFile.h"

namespace contentgen {

void AppendToPMModel(PMModel& model, const Mesh& mesh, uint8_t material) {
  // Taken before the vertices go in, since this mesh's indices count from here.
  const auto first = static_cast<uint32_t>(model.positions.size());
  for (const MeshVertex& v : mesh.vertices) {
    model.positions.push_back(v.position);
    model.normals.push_back(v.normal);
  }
  for (const auto& t : mesh.triangles) {
    // The file winds the other way round from the mesh, and drawing negates its v.
    const uint32_t corners[3] = {t[0], t[2], t[1]};
    float uv[3][2];
    // Reading through the swapped corners keeps each texture coordinate with its own vertex.
    for (int k = 0; k < 3; ++k) {
      uv[k][0] = mesh.vertices[corners[k]].u;
      uv[k][1] = -mesh.vertices[corners[k]].v;
    }
    // Indices are kept in 16 bits, so those past 65535 would wrap round to earlier vertices.
    model.triangles.push_back(MakePMTriangle(uint16_t(first + corners[0]), uint16_t(first + corners[1]),
                                             uint16_t(first + corners[2]), material, PMCornerMapping(uv)));
  }
}

PMModel ToPMModel(const Mesh& mesh, const std::string& texture, const std::vector<ModelHelper>& helpers) {
  PMModel model;
  model.fixedMesh = true;
  // Material 0 is the one pushed below.
  AppendToPMModel(model, mesh, 0);
  for (const ModelHelper& helper : helpers) model.helpers.push_back(MakePMHelper(helper.name, helper.position));
  model.materials.push_back(MakePMMaterial(texture, false));
  return model;
}

}  // namespace contentgen
