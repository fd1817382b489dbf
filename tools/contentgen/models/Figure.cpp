/*
 * Collects a figure's parts, each tied to one bone or split between two, and turns them into one
 * skinned, textured mesh. The Add methods only store unscaled parts; Build packs, scales, shades
 * and paints them, working on copies, so the builder stays as it was. A bone name that the
 * skeleton lacks throws std::logic_error.
 */
#include "models/Figure.h"

#include <stdexcept>

#include "mesh/Atlas.h"
#include "models/Bake.h"

namespace contentgen {

namespace {

// arm_l becomes arm_r and leg_fl becomes leg_fr. A name without a side, such as head, comes back
// unchanged, so its mirrored part stays on the same bone.
std::string mirroredBone(std::string bone) {
  size_t n = bone.size();
  if (n > 2 && bone[n - 2] == '_' && (bone[n - 1] == 'l' || bone[n - 1] == 'r')) bone[n - 1] = bone[n - 1] == 'l' ? 'r' : 'l';
  else if (n > 3 && bone[n - 3] == '_' && (bone[n - 1] == 'l' || bone[n - 1] == 'r'))
    bone[n - 1] = bone[n - 1] == 'l' ? 'r' : 'l';  // the legs: leg_fl, shin_br
  return bone;
}

}  // namespace

Mesh MirroredX(Mesh mesh) {
  for (MeshVertex& v : mesh.vertices) {
    v.position.x = -v.position.x;
    v.normal.x = -v.normal.x;
  }
  for (auto& t : mesh.triangles) std::swap(t[1], t[2]);
  return mesh;
}

Vec3 FigureBuilder::Joint(const std::string& bone) const {
  int index = m_skeleton.Find(bone);
  if (index < 0) throw std::logic_error("no bone " + bone);
  return m_skeleton.bones[size_t(index)].joint;
}

void FigureBuilder::Add(const std::string& bone, Mesh mesh, const Material& material) {
  int index = m_skeleton.Find(bone);
  if (index < 0) throw std::logic_error("no bone " + bone);
  mesh.SetBone(index);
  m_parts.push_back({index, std::move(mesh), material});
}

// The split goes by vertex: a triangle across the joint's height has corners on both bones and
// stretches between them. A vertex exactly at that height stays with the upper bone.
void FigureBuilder::AddSplit(const std::string& upper, const std::string& lower, Mesh mesh, const Material& material) {
  int below = m_skeleton.Find(lower);
  if (below < 0) throw std::logic_error("no bone " + lower);
  float split = m_skeleton.bones[size_t(below)].joint.y;
  Add(upper, std::move(mesh), material);
  for (MeshVertex& v : m_parts.back().mesh.vertices)
    if (v.position.y < split) v.bone = below;
}

void FigureBuilder::AddMirrored(const std::string& bone, const Mesh& mesh, const Material& material) {
  Add(mirroredBone(bone), MirroredX(mesh), material);
}

Figure FigureBuilder::Build(int atlasSize, float scale) const {
  std::vector<std::pair<float, float>> extents;
  for (const Part& part : m_parts) extents.push_back(ChartExtent(part.mesh));
  std::vector<AtlasRect> rects = PackAtlas(extents, atlasSize, 2);
  Figure figure{m_skeleton, m_motion, Mesh(), Image(1, 1)};
  for (Bone& bone : figure.skeleton.bones) bone.joint *= scale;
  const Affine scaling = Affine::Scaling(Vec3(scale, scale, scale));
  std::vector<const Material*> materials;
  // rects[i] belongs to part i, and `materials` gets one entry per triangle in the order they are
  // appended, so this order must hold throughout.
  for (size_t i = 0; i < m_parts.size(); ++i) {
    Mesh placed = Transformed(m_parts[i].mesh, scaling);
    PlaceInAtlas(placed, rects[i], atlasSize);
    figure.mesh.Append(placed);
    materials.insert(materials.end(), placed.triangles.size(), &m_parts[i].material);
  }
  // Occluders further off than about a forearm would shade whole limbs rather than crevices.
  std::vector<float> occlusion = VertexOcclusion(figure.mesh, 24, 18.0f);
  figure.texture = PaintAtlas(figure.mesh, materials, occlusion, atlasSize);
  return figure;
}

}  // namespace contentgen
