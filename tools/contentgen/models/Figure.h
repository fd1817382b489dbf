#pragma once
// A figure in the making: parts placed on the bones of its skeleton, each with a texture
// recipe, then packed into one atlas, baked and painted.
#include <string>
#include <vector>

#include "Image.h"
#include "mesh/Mesh.h"
#include "models/Cycles.h"
#include "models/Materials.h"

namespace contentgen {

struct Figure {
  Skeleton skeleton;
  Motion motion;
  Mesh mesh;  // in the rest pose, every vertex on its bone, texture coordinates in the atlas
  Image texture{1, 1};
};

class FigureBuilder {
 public:
  FigureBuilder(Skeleton skeleton, Motion motion) : m_skeleton(std::move(skeleton)), m_motion(motion) {}

  const Skeleton& Bones() const { return m_skeleton; }
  Vec3 Joint(const std::string& bone) const;
  // The mesh, in the model's rest space, moves with the bone.
  void Add(const std::string& bone, Mesh mesh, const Material& material);
  // The same part mirrored to the figure's other side (x negated), on the mirrored bone
  // ("_l" for "_r" and back).
  void AddMirrored(const std::string& bone, const Mesh& mesh, const Material& material);
  // A part split between two bones: what lies below the lower bone's joint moves with it, the
  // rest with the upper bone (a gown on the pelvis and its hem).
  void AddSplit(const std::string& upper, const std::string& lower, Mesh mesh, const Material& material);

  // The figure with every part and joint scaled by `scale` about the origin on the ground.
  Figure Build(int atlasSize, float scale) const;

 private:
  struct Part {
    int bone;
    Mesh mesh;
    Material material;
  };
  Skeleton m_skeleton;
  Motion m_motion;
  std::vector<Part> m_parts;
};

// The mesh with x negated (and its winding turned so that it still faces out).
Mesh MirroredX(Mesh mesh);

}  // namespace contentgen
