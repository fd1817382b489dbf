#pragma once
// Models drawn by their template objects on a 64 x 64 headless device, in a level of their own,
// judged by the pixels they leave.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "ModelFixture.h"
#include "RenderTestUtil.h"
#include "core/CLevel.h"
#include "core/CTemplateObject.h"
#include "render/CMaterial.h"

constexpr UINT kSize = 64;
constexpr D3DCOLOR kBackground = 0xFF000000;
constexpr float kPi = 3.1415927f;

// The camera at (0, 0, -100) looks along +z with a 60-degree view: at depth 0 the screen spans
// about +-57.7 units, so one unit is about 0.55 pixels.
class ModelDraw : public SceneTest {
 protected:
  void SetUp() override {
    SceneTest::SetUp();
    MakeScene();
    ASSERT_TRUE(scene->LoadEmptyLevel("arena"));
    ASSERT_TRUE(scene->SwitchLevel("arena"));
    MakeDevice(kSize, kSize);
    level = scene->GetLevel();
    device = scene->GetDevice();
    scene->SetFOVAndClipPlanes(60, 1, 1000);
    scene->LookAt(Vec3(0, 0, -100), Vec3(0, 0, 0), 0);
    Clear();
  }
  void TearDown() override {
    objects.clear();
    SceneTest::TearDown();
  }

  void Clear() { device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, kBackground, 1.0f, 0); }

  // A template of the level, its materials' textures found, and an object of it with its device
  // data made.
  CPMTemplate* Template(const std::string& name, const PMModel& model, bool separate = false) {
    WriteModel(name, model);
    CPMTemplate* loaded = scene->LoadTemplate(name, level, 0, true, separate);
    level->ProcessPendingObjects(scene.get());
    for (size_t i = 0; i < level->GetNamedObjectCount(); ++i)
      level->GetNamedObjectAt(i)->CreateDeviceObjects(device, scene.get());
    EXPECT_TRUE(loaded->CreateDeviceObjects(device, scene.get()));
    return loaded;
  }
  CTemplateObject* Object(CPMTemplate* model, const Vec3& at = Vec3()) {
    objects.push_back(std::make_unique<CTemplateObject>());
    CTemplateObject* object = objects.back().get();
    object->SetTemplate(model);
    object->SetLocalMatrix(Matrix4().Translation(at));
    EXPECT_TRUE(object->CreateDeviceObjects(device, scene.get()));
    return object;
  }

  D3DCOLOR At(const std::vector<D3DCOLOR>& pixels, int x, int y) { return pixels[y * kSize + x]; }
  // The pixel of a world point at depth 0.
  D3DCOLOR AtWorld(const std::vector<D3DCOLOR>& pixels, float x, float y) {
    float scale = kSize / 2 / (100 * std::tan(30 * kPi / 180));
    return At(pixels, static_cast<int>(kSize / 2 + x * scale), static_cast<int>(kSize / 2 - y * scale));
  }
  bool Drawn(D3DCOLOR colour) { return (colour & 0xFFFFFF) != (kBackground & 0xFFFFFF); }

  static PMModel Square(float half, bool fixed = true) {
    PMModel model;
    model.fixedMesh = fixed;
    AddSquare(model, -half, -half, half, half, 0);
    model.materials.push_back(MakePMMaterial("white", false));
    return model;
  }

  CLevel* level = nullptr;
  IDirect3DDevice8* device = nullptr;
  std::vector<std::unique_ptr<CTemplateObject>> objects;
};
