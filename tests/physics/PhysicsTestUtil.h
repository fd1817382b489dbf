#pragma once
// A scene with one level for rigid bodies, and collision files written by the test.
#include <cstdio>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/CLevel.h"
#include "core/Matrix4.h"
#include "physics/CBoundingBox.h"
#include "core/qorScene.h"

inline Matrix4 At(float x, float y, float z) {
  Matrix4 m;
  m.Translation(x, y, z);
  return m;
}

// A collision file whose primitives are the given boxes, each without planes.
inline std::string WriteCollisionFile(const char* name, const std::vector<CBoundingBox>& boxes) {
  std::FILE* file = std::fopen(name, "wb");
  unsigned char header[68] = {};
  int32_t count = static_cast<int32_t>(boxes.size());
  std::memcpy(header, &count, sizeof count);
  std::fwrite(header, 1, sizeof header, file);
  for (const CBoundingBox& box : boxes) {
    unsigned char primitive[36] = {};
    const float corners[6] = {box.min.x, box.min.y, box.min.z, box.max.x, box.max.y, box.max.z};
    std::memcpy(primitive + 4, corners, sizeof corners);
    std::fwrite(primitive, 1, sizeof primitive, file);
  }
  std::fclose(file);
  return name;
}

inline CBoundingBox Cube(float half) {
  CBoundingBox box;
  box.Set(Vec3(-half, -half, -half), Vec3(half, half, half));
  return box;
}

class PhysicsTest : public ::testing::Test {
 protected:
  qorScene scene;
  CLevel level{&scene, "", "physics"};
};
