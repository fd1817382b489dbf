#pragma once
// A finished mesh as a .pm model: a fixed mesh (no level of detail, which would drop the
// vertices that the animations move) with its normals and one material.
#include <string>
#include <vector>

#include "mesh/Mesh.h"
#include "render/PMWriter.h"

namespace contentgen {

struct ModelHelper {
  std::string name;
  Vec3 position;
};

// `texture` is the material's name under "Textures\". The chart's v runs down the texture's
// rows, as the images are painted.
// Another material's mesh after what the model holds; the caller adds the material.
void AppendToPMModel(PMModel& model, const Mesh& mesh, uint8_t material);
PMModel ToPMModel(const Mesh& mesh, const std::string& texture, const std::vector<ModelHelper>& helpers = {});

}  // namespace contentgen
