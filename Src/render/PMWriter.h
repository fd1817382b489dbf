#pragma once
// Writes .pm model files from the same records the model template reads. The content generator
// builds its models with it, and the tests build their fixtures with it.
#include <cstdint>
#include <string>
#include <vector>

#include "core/Vec3.h"
#include "render/PMFormat.h"

// A model as the file holds it. The counts come from the arrays; the normal and lightmap flags
// are set exactly when those arrays are given.
struct PMModel {
  bool fixedMesh = false;
  uint16_t lodDivisor = 1;
  std::vector<Vec3> positions;
  std::vector<uint16_t> collapseMap;  // progressive meshes: one entry per position
  std::vector<Vec3> normals;          // none, or one per position
  std::vector<PMTriangle> triangles;
  std::vector<PMLightmapMapping> lightmapMappings;  // none, or one per triangle
  std::vector<PMHelper> helpers;
  std::vector<PMMaterial> materials;
};

// The file's bytes, or nothing when the model breaks the format: a count too large for its
// field, an array of the wrong length, or what CheckPMModel refuses.
std::vector<uint8_t> EncodePMFile(const PMModel& model);

// The mapping of a fixed-mesh triangle from its corners' (u, v), in the file's v direction.
PMMapping PMCornerMapping(const float uv[3][2]);
// The linear mapping of a progressive-mesh triangle that gives its corners at these positions
// these (u, v); its gradient lies in the triangle's plane. A triangle without area maps every
// point to corner 0's (u, v).
PMMapping PMLinearMapping(const Vec3 corners[3], const float uv[3][2]);

PMTriangle MakePMTriangle(uint16_t c0, uint16_t c1, uint16_t c2, uint8_t material, const PMMapping& mapping);
// Names are cut to fit their field with room for the terminator.
PMHelper MakePMHelper(const std::string& name, const Vec3& position);
PMMaterial MakePMMaterial(const std::string& texture, bool transparent);
