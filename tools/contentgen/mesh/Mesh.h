#pragma once
// A triangle mesh as the generator builds models: vertices with their own normal, texture
// coordinate and bone, so that a seam or a crease is two vertices. Triangles wind so that
// Cross(b - a, c - a) points out of the surface; the model writer turns them into the file's
// order.
#include <array>
#include <cstdint>
#include <vector>

#include "mesh/Affine.h"

namespace contentgen {

struct MeshVertex {
  Vec3 position;
  Vec3 normal;
  float u = 0, v = 0;  // 0..1 over the part's own chart until the atlas places it
  int bone = 0;
};

struct Mesh {
  std::vector<MeshVertex> vertices;
  std::vector<std::array<uint32_t, 3>> triangles;

  // Merging: the other mesh's vertices and triangles after this one's.
  void Append(const Mesh& other);
  void SetBone(int bone);
  // Normals from the faces around each vertex, weighted by area.
  void ComputeNormals();
  // Drops triangles without area (the poles of a surface of revolution leave some).
  void RemoveDegenerate(float minArea = 1e-6f);
  float SurfaceArea() const;
  void Bounds(Vec3& low, Vec3& high) const;
};

Mesh Transformed(Mesh mesh, const Affine& placement);
Mesh Merged(const std::vector<Mesh>& meshes);

}  // namespace contentgen
