#pragma once
// The board's figures for the benchmarks: 32 bodies of revolution of about 2,000 triangles, a
// fixed mesh as the figures are, the squares they stand on and the board under them; and the
// clock, the model files and the wait for the device that the benchmarks share.
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "ScratchFolder.h"
#include "core/CLevel.h"
#include "core/CTemplateObject.h"
#include "core/MathHelpers.h"
#include "core/OffscreenDevice.h"
#include "core/qorScene.h"
#include "platform/d3d8/D3D8Extensions.h"
#include "render/CPMTemplate.h"
#include "render/PMWriter.h"

// The scratch folder as the working directory of the models written there, with a "models" folder.
inline void EnterModelFolder(const ScratchFolder& scratch) {
  std::filesystem::create_directories(scratch.Path() / "models");
  scratch.Enter();
}

inline double Seconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

inline void WriteModel(const char* path, const PMModel& model) {
  std::vector<uint8_t> bytes = EncodePMFile(model);
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

// Reading the frame back waits for everything drawn before it.
inline void Finish(IDirect3DDevice8* device) {
  IDirect3DSurface8* back = nullptr;
  device->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &back);
  std::vector<D3DCOLOR> pixels;
  d3d8::ReadSurface(back, &pixels);
  back->Release();
}

constexpr int kSegments = 32, kRings = 32;  // 2 x 32 x 31 = 1,984 triangles

inline PMModel Figure() {
  PMModel model;
  model.fixedMesh = true;
  for (int ring = 0; ring <= kRings; ++ring) {
    float t = float(ring) / kRings, height = 80.0f * t;
    float radius = 20.0f * std::sin(kPi * t) * (1.2f - 0.5f * t) + 2.0f;
    for (int s = 0; s < kSegments; ++s) {
      float angle = 2 * kPi * s / kSegments;
      model.positions.push_back(Vec3(radius * std::cos(angle), height, radius * std::sin(angle)));
    }
  }
  auto at = [](int ring, int s) { return uint16_t(ring * kSegments + s % kSegments); };
  for (int ring = 0; ring < kRings; ++ring)
    for (int s = 0; s < kSegments; ++s) {
      if (ring > 0) {
        float uv[3][2] = {{0, 0}, {0, 1}, {1, 1}};
        model.triangles.push_back(MakePMTriangle(at(ring, s), at(ring + 1, s + 1), at(ring + 1, s), 0, PMCornerMapping(uv)));
      }
      if (ring < kRings - 1) {
        float uv[3][2] = {{0, 0}, {1, 0}, {1, 1}};
        model.triangles.push_back(MakePMTriangle(at(ring, s), at(ring, s + 1), at(ring + 1, s + 1), 0, PMCornerMapping(uv)));
      }
    }
  model.materials.push_back(MakePMMaterial("figure", false));
  return model;
}

// Two rows at each end of an 8 x 8 board of 100-unit squares.
inline Vec3 Square(int i) { return Vec3(-750.0f + 100.0f * (i % 8), 0.0f, 50.0f + 100.0f * (i / 8 + (i >= 16 ? 4 : 0))); }

// One flat square under the whole board and a margin round it.
inline PMModel BoardModel() {
  PMModel board;
  board.fixedMesh = true;
  board.materials.push_back(MakePMMaterial("board", false));
  for (const Vec3& p : {Vec3(-900, 0, -100), Vec3(900, 0, -100), Vec3(900, 0, 1000), Vec3(-900, 0, 1000)})
    board.positions.push_back(p);
  float uv[3][2] = {{0, 0}, {1, 0}, {1, 1}};
  board.triangles.push_back(MakePMTriangle(0, 1, 2, 0, PMCornerMapping(uv)));
  board.triangles.push_back(MakePMTriangle(0, 2, 3, 0, PMCornerMapping(uv)));
  return board;
}

// The level "board" on an off-screen device of the size, the settings set first; the program
// ends when no device opens.
inline std::unique_ptr<qorScene> OpenBoardLevel(int width, int height,
                                                const std::vector<std::pair<const char*, std::string>>& settings) {
  auto scene = std::make_unique<qorScene>();
  for (const auto& [name, value] : settings) scene->SetSetting(name, value);
  scene->LoadEmptyLevel("board");
  scene->SwitchLevel("board");
  if (!CreateOffscreenDevice(*scene, static_cast<UINT>(width), static_cast<UINT>(height))) {
    std::fprintf(stderr, "no device\n");
    std::exit(1);
  }
  return scene;
}

// The board as the level's static ground, and the figures' template, which draws per frame as
// the figures do.
inline CPMTemplate* PlaceBoard(qorScene& scene) {
  CLevel* level = scene.GetLevel();
  CPMTemplate* board = scene.LoadTemplate("models\\board", level, 0, true, false);
  CPMTemplate* figure = scene.LoadTemplate("models\\figure", level, 0, true, false);
  level->ProcessPendingObjects(&scene);
  figure->SetUseStaticBuffers(false);
  auto* ground = new CTemplateObject();
  ground->SetTemplate(board);
  level->QueueObject(ground, true);
  level->AddStaticObject(ground);
  return figure;
}
