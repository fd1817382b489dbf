/*
 * Joins, moves and measures triangle meshes. Triangles refer to vertices by position in the array,
 * so Append shifts the indices it adds, and the other operations leave the vertex order alone.
 * Normals, areas and the removal of empty triangles all rest on faceCross.
 */
#include "mesh/Mesh.h"

#include <algorithm>
#include <limits>

namespace contentgen {

namespace {

// Points out of the face, and its length is twice the triangle's area.
Vec3 faceCross(const Mesh& mesh, const std::array<uint32_t, 3>& t) {
  const Vec3& a = mesh.vertices[t[0]].position;
  return Cross(mesh.vertices[t[1]].position - a, mesh.vertices[t[2]].position - a);
}

}  // namespace

void Mesh::Append(const Mesh& other) {
  auto base = static_cast<uint32_t>(vertices.size());
  vertices.insert(vertices.end(), other.vertices.begin(), other.vertices.end());
  for (const auto& t : other.triangles) triangles.push_back({t[0] + base, t[1] + base, t[2] + base});
}

void Mesh::SetBone(int bone) {
  for (MeshVertex& v : vertices) v.bone = bone;
}

void Mesh::ComputeNormals() {
  for (MeshVertex& v : vertices) v.normal = Vec3();
  for (const auto& t : triangles) {
    // Left unnormalized, so a face of area 4 pulls four times as hard as one of area 1. Vertices
    // that no face with area uses end up pointing up.
    Vec3 n = faceCross(*this, t);
    for (uint32_t i : t) vertices[i].normal += n;
  }
  for (MeshVertex& v : vertices)
    v.normal = v.normal.Length() > 0 ? v.normal.Normalized() : Vec3(0, 1, 0);
}

void Mesh::RemoveDegenerate(float minArea) {
  // Vertices stay even when no triangle uses them any more, so the remaining indices hold.
  std::erase_if(triangles, [&](const auto& t) { return faceCross(*this, t).Length() * 0.5f < minArea; });
}

float Mesh::SurfaceArea() const {
  float area = 0;
  for (const auto& t : triangles) area += faceCross(*this, t).Length() * 0.5f;
  return area;
}

void Mesh::Bounds(Vec3& low, Vec3& high) const {
  constexpr float big = std::numeric_limits<float>::max();
  // Starting inside out lets the first vertex set both corners; an empty mesh keeps low above
  // high.
  low = Vec3(big, big, big), high = Vec3(-big, -big, -big);
  for (const MeshVertex& v : vertices) {
    low = Vec3(std::min(low.x, v.position.x), std::min(low.y, v.position.y), std::min(low.z, v.position.z));
    high = Vec3(std::max(high.x, v.position.x), std::max(high.y, v.position.y), std::max(high.z, v.position.z));
  }
}

// The mesh is a copy, so the caller's stays as it was. Winding is not changed, so a mirroring
// placement would turn the faces inward.
Mesh Transformed(Mesh mesh, const Affine& placement) {
  for (MeshVertex& v : mesh.vertices) {
    v.position = placement.Point(v.position);
    v.normal = placement.Normal(v.normal);
  }
  return mesh;
}

Mesh Merged(const std::vector<Mesh>& meshes) {
  Mesh out;
  for (const Mesh& m : meshes) out.Append(m);
  return out;
}

}  // namespace contentgen
