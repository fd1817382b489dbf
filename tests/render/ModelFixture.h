#pragma once
// Small models built with the engine's own .pm writer, written under the working directory and
// loaded into templates.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "render/CPMTemplate.h"
#include "render/PMWriter.h"

// The path the engine opens ("models\a" + ".pm") as a file under the working directory.
inline std::filesystem::path ModelPath(const std::string& name) {
  std::string path = name + ".pm";
  for (char& c : path)
    if (c == '\\') c = '/';
  return path;
}

inline void WriteBytes(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
  if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

inline void WriteModel(const std::string& name, const PMModel& model) {
  std::vector<uint8_t> bytes = EncodePMFile(model);
  ASSERT_FALSE(bytes.empty()) << "the fixture breaks the format";
  WriteBytes(ModelPath(name), bytes);
}

// A template of the model, loaded without a level (and so without level materials).
inline std::unique_ptr<CPMTemplate> LoadModel(const std::string& name, const PMModel& model, qorScene* scene,
                                              bool loadMaterials = false) {
  WriteModel(name, model);
  auto loaded = std::make_unique<CPMTemplate>(name);
  EXPECT_TRUE(loaded->Load(nullptr, name + ".pm", scene, 0, loadMaterials));
  return loaded;
}

// Texture coordinates (0, 0), (1, 0), (1, 1), (0, 1) at a quad's corners.
constexpr float kQuadUV[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};

// Appends the quad a, b, c, d (counter-clockwise seen from its front) as triangles (a, b, c) and
// (a, c, d) of the material.
inline void AddQuad(PMModel& model, const Vec3& a, const Vec3& b, const Vec3& c, const Vec3& d,
                    uint8_t material = 0) {
  auto first = static_cast<uint16_t>(model.positions.size());
  for (const Vec3& p : {a, b, c, d}) model.positions.push_back(p);
  const uint16_t corners[2][3] = {{0, 1, 2}, {0, 2, 3}};
  for (const auto& tri : corners) {
    Vec3 p[3];
    float uv[3][2];
    for (int k = 0; k < 3; ++k) {
      p[k] = model.positions[first + tri[k]];
      uv[k][0] = kQuadUV[tri[k]][0];
      uv[k][1] = kQuadUV[tri[k]][1];
    }
    PMMapping mapping = model.fixedMesh ? PMCornerMapping(uv) : PMLinearMapping(p, uv);
    model.triangles.push_back(MakePMTriangle(first + tri[0], first + tri[1], first + tri[2], material, mapping));
  }
  if (model.fixedMesh) return;
  // Vertices past the free ones collapse into the model's first vertex.
  for (uint16_t i = first; i < first + 4; ++i) model.collapseMap.push_back(i < kPMMinLodVertices ? i : 0);
}

// A square facing -z (the camera of the tests looks along +z), from (x0, y0) to (x1, y1) at depth z.
inline void AddSquare(PMModel& model, float x0, float y0, float x1, float y1, float z, uint8_t material = 0) {
  AddQuad(model, Vec3(x0, y0, z), Vec3(x1, y0, z), Vec3(x1, y1, z), Vec3(x0, y1, z), material);
}
