/*
 * Turns a model held in arrays into the bytes of a .pm file, and builds the records that fill
 * those arrays. EncodePMFile checks the array sizes, derives the header from them, checks the
 * indices against that header and then appends the sections in file order. The mapping and record
 * builders stand apart from it and begin with zeroed records, so unused fields reach the file as
 * zeros.
 */
#include "render/PMWriter.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// Copies the items as they lie in memory, so T must be a plain type whose layout is already that
// of the file.
template <typename T>
void append(std::vector<uint8_t>& bytes, const T* items, size_t count) {
  if (count == 0) return;
  const auto* first = reinterpret_cast<const uint8_t*>(items);
  bytes.insert(bytes.end(), first, first + sizeof(T) * count);
}

// Goes through three floats so that each vector takes 12 bytes in the file, whatever the layout of
// Vec3.
void appendVectors(std::vector<uint8_t>& bytes, const std::vector<Vec3>& vectors) {
  for (const Vec3& v : vectors) {
    const float xyz[3] = {v.x, v.y, v.z};
    append(bytes, xyz, 3);
  }
}

// Must pass before headerOf runs, because the casts there would wrap: 65,536 positions would be
// stored as 0.
bool fitsTheFormat(const PMModel& model) {
  size_t nv = model.positions.size();
  size_t nt = model.triangles.size();
  if (nv > 0xFFFF || nt > 0xFFFF || model.materials.size() > 0xFF || model.helpers.size() > 0xFF) return false;
  if (!model.normals.empty() && model.normals.size() != nv) return false;
  if (!model.lightmapMappings.empty() && model.lightmapMappings.size() != nt) return false;
  size_t collapseEntries = model.fixedMesh ? 0 : nv;
  return model.collapseMap.size() == collapseEntries;
}

PMHeader headerOf(const PMModel& model) {
  PMHeader header{};
  header.flags = (model.fixedMesh ? kPMFixedMesh : 0) | (model.normals.empty() ? 0 : kPMNormals) |
                 (model.lightmapMappings.empty() ? 0 : kPMLightmapMapping);
  header.numVertices = static_cast<uint16_t>(model.positions.size());
  header.numTriangles = static_cast<uint16_t>(model.triangles.size());
  header.numMaterials = static_cast<uint8_t>(model.materials.size());
  header.lodDivisor = model.lodDivisor;
  header.numHelpers = static_cast<uint8_t>(model.helpers.size());
  return header;
}

// The gradient g in the plane of e1 and e2 with g . e1 = d1 and g . e2 = d2.
Vec3 planeGradient(const Vec3& e1, const Vec3& e2, float d1, float d2) {
  // Writes g as alpha e1 + beta e2 and solves the two dot-product equations by Cramer's rule.
  float a = Vec3Dot(e1, e1), b = Vec3Dot(e1, e2), c = Vec3Dot(e2, e2);
  float det = a * c - b * b;
  // det / (a c) is the squared sine of the angle between the edges, so the test does not depend on
  // the triangle's size. Parallel or zero edges give a zero gradient instead of a division by
  // zero.
  if (std::fabs(det) <= 1e-12f * std::max(a * c, 1e-30f)) return Vec3();
  float alpha = (d1 * c - d2 * b) / det;
  float beta = (d2 * a - d1 * b) / det;
  return e1 * alpha + e2 * beta;
}

void copyName(char* field, size_t size, const std::string& name) {
  std::memset(field, 0, size);
  // The last byte keeps its zero from the fill: a 70-character texture name is cut to 67 in its
  // 68-byte field.
  std::memcpy(field, name.data(), std::min(name.size(), size - 1));
}

}  // namespace

std::vector<uint8_t> EncodePMFile(const PMModel& model) {
  if (!fitsTheFormat(model)) return {};
  PMHeader header = headerOf(model);
  const uint16_t* collapse = model.collapseMap.empty() ? nullptr : model.collapseMap.data();
  if (CheckPMModel(header, collapse, model.triangles.data())) return {};
  std::vector<uint8_t> bytes;
  append(bytes, &header, 1);
  appendVectors(bytes, model.positions);
  append(bytes, model.collapseMap.data(), model.collapseMap.size());
  appendVectors(bytes, model.normals);
  append(bytes, model.triangles.data(), model.triangles.size());
  append(bytes, model.lightmapMappings.data(), model.lightmapMappings.size());
  append(bytes, model.helpers.data(), model.helpers.size());
  append(bytes, model.materials.data(), model.materials.size());
  return bytes;
}

PMMapping PMCornerMapping(const float uv[3][2]) {
  PMMapping mapping{};
  for (int corner = 0; corner < 3; ++corner) {
    mapping.f[corner * 2] = uv[corner][0];
    mapping.f[corner * 2 + 1] = uv[corner][1];
  }
  return mapping;
}

PMMapping PMLinearMapping(const Vec3 corners[3], const float uv[3][2]) {
  Vec3 e1 = corners[1] - corners[0];
  Vec3 e2 = corners[2] - corners[0];
  PMMapping mapping{};
  for (int axis = 0; axis < 2; ++axis) {
    // Corners (1,0,0), (3,0,0), (1,4,0) with u 0.25, 1.25, 0.25 give e1 = (2,0,0), e2 = (0,4,0)
    // and g = (0.5,0,0). The constant becomes 0.25 - 0.5 = -0.25, and corner 1 gets 0.5 * 3 - 0.25
    // = 1.25 again.
    Vec3 g = planeGradient(e1, e2, uv[1][axis] - uv[0][axis], uv[2][axis] - uv[0][axis]);
    float* f = mapping.f + axis * 4;
    f[0] = g.x;
    f[1] = g.y;
    f[2] = g.z;
    f[3] = uv[0][axis] - Vec3Dot(g, corners[0]);
  }
  return mapping;
}

PMTriangle MakePMTriangle(uint16_t c0, uint16_t c1, uint16_t c2, uint8_t material, const PMMapping& mapping) {
  PMTriangle triangle{};
  triangle.corner[0] = c0;
  triangle.corner[1] = c1;
  triangle.corner[2] = c2;
  triangle.mapping = mapping;
  triangle.material = material;
  return triangle;
}

PMHelper MakePMHelper(const std::string& name, const Vec3& position) {
  PMHelper helper{};
  copyName(helper.name, sizeof helper.name, name);
  helper.position[0] = position.x;
  helper.position[1] = position.y;
  helper.position[2] = position.z;
  return helper;
}

PMMaterial MakePMMaterial(const std::string& texture, bool transparent) {
  PMMaterial material{};
  copyName(material.texture, sizeof material.texture, texture);
  material.flags = transparent ? kPMMaterialTransparent : 0;
  return material;
}
