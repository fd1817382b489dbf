#pragma once
// A level seen from above on a 128 x 128 headless device, with ground and boxes built as models,
// and casters that allocate and bind shadow records the way cars and pedestrians do.
#include <gtest/gtest.h>

#include <string>

#include "../core/SceneTestUtil.h"
#include "../platform/D3D8Fixture.h"
#include "ModelFixture.h"
#include "core/CLevel.h"
#include "core/CTemplateObject.h"
#include "render/qorShadowManager.h"

// Allocates its record when the scene makes device objects, takes the record as its object id,
// and binds itself when asked.
class ShadowCasterObject : public CTemplateObject {
 public:
  explicit ShadowCasterObject(int32_t type) : m_type(type) {}
  bool CreateDeviceObjects(IDirect3DDevice8* device, qorScene* scene) override {
    bool made = CTemplateObject::CreateDeviceObjects(device, scene);
    m_shadow = scene->GetShadowManager()->AllocateShadow();
    SetId(m_shadow);
    return made;
  }
  void Bind(qorScene* scene) { scene->GetShadowManager()->SetCaster(m_shadow, m_type, this); }
  int32_t GetShadow() const { return m_shadow; }

 private:
  int32_t m_type;
  int32_t m_shadow = -1;
};

// Both windings of each face, so that every face shows whichever way it is seen.
inline void AddBox(PMModel& model, const Vec3& centre, float half) {
  const float h = half;
  auto p = [&](float x, float y, float z) { return centre + Vec3(x * h, y * h, z * h); };
  const Vec3 faces[6][4] = {
      {p(-1, 1, -1), p(1, 1, -1), p(1, 1, 1), p(-1, 1, 1)},      {p(-1, -1, -1), p(1, -1, -1), p(1, -1, 1), p(-1, -1, 1)},
      {p(-1, -1, -1), p(1, -1, -1), p(1, 1, -1), p(-1, 1, -1)},  {p(-1, -1, 1), p(1, -1, 1), p(1, 1, 1), p(-1, 1, 1)},
      {p(-1, -1, -1), p(-1, 1, -1), p(-1, 1, 1), p(-1, -1, 1)},  {p(1, -1, -1), p(1, 1, -1), p(1, 1, 1), p(1, -1, 1)}};
  for (const auto& f : faces) {
    AddQuad(model, f[0], f[1], f[2], f[3]);
    AddQuad(model, f[3], f[2], f[1], f[0]);
  }
}

// A level ground: a rectangle at height y from (x0, z0) to (x1, z1), facing up.
inline void AddGround(PMModel& model, float x0, float z0, float x1, float z1, float y) {
  AddQuad(model, Vec3(x0, y, z0), Vec3(x1, y, z0), Vec3(x1, y, z1), Vec3(x0, y, z1));
}

inline PMModel FixedModel() {
  PMModel model;
  model.fixedMesh = true;
  model.materials.push_back(MakePMMaterial("white", false));
  return model;
}

class ShadowScene : public SceneTest {
 protected:
  static constexpr UINT kSize = 128;

  void Start(int decalSlots, int projectedSlots) {
    MakeScene();
    scene->SetSetting("MaxDecaledShadows", std::to_string(decalSlots));
    scene->SetSetting("MaxProjectedShadows", std::to_string(projectedSlots));
    ASSERT_TRUE(scene->LoadEmptyLevel("arena"));
    ASSERT_TRUE(scene->SwitchLevel("arena"));
    MakeDevice(kSize, kSize);
    level = scene->GetLevel();
    device = scene->GetDevice();
    scene->SetFOVAndClipPlanes(40, 1, 1000);
    scene->LookAt(Vec3(0, 120, -90), Vec3(0, 0, 0), 0);
  }

  CPMTemplate* Template(const std::string& name, const PMModel& model) {
    WriteModel(name, model);
    CPMTemplate* loaded = scene->LoadTemplate(name, level, 0, true, false);
    level->ProcessPendingObjects(scene.get());
    return loaded;
  }
  // A level object of the template; static objects are the ground decals clip onto.
  template <typename Object = CTemplateObject, typename... Args>
  Object* Place(CPMTemplate* model, const Vec3& at, bool isStatic, Args... args) {
    auto* object = new Object(args...);
    object->SetTemplate(model);
    object->SetLocalMatrix(Matrix4().Translation(at));
    level->QueueObject(object, true);
    if (isStatic) level->AddStaticObject(object);
    level->ProcessPendingObjects(scene.get());
    object->CreateDeviceObjects(device, scene.get());
    return object;
  }
  ShadowCasterObject* Caster(CPMTemplate* model, const Vec3& at, int32_t type) {
    ShadowCasterObject* caster = Place<ShadowCasterObject>(model, at, false, type);
    casters.push_back(caster);
    return caster;
  }
  // The device objects again, as after a device loss: the casters allocate their records.
  void Reopen() { ASSERT_TRUE(scene->CreateDeviceObjectsAll()); }
  qorShadowManager* Shadows() { return scene->GetShadowManager(); }

  // One frame: the casters bind, the scene renders and presents.
  std::vector<D3DCOLOR> Frame() {
    Shadows()->Update(scene.get());
    for (ShadowCasterObject* caster : casters) caster->Bind(scene.get());
    scene->RenderFrame();
    return ShownFrame();
  }
  // The pixel that shows a world point.
  D3DCOLOR At(const std::vector<D3DCOLOR>& pixels, const Vec3& world) {
    Matrix4 toClip = scene->GetMatrix(qorScene::kMatrixView) * scene->GetMatrix(qorScene::kMatrixProjection);
    float clip[4];
    for (int c = 0; c < 4; ++c)
      clip[c] = world.x * toClip.m[0][c] + world.y * toClip.m[1][c] + world.z * toClip.m[2][c] + toClip.m[3][c];
    int x = static_cast<int>((clip[0] / clip[3] + 1) * 0.5f * kSize);
    int y = static_cast<int>((1 - clip[1] / clip[3]) * 0.5f * kSize);
    EXPECT_TRUE(x >= 0 && x < int(kSize) && y >= 0 && y < int(kSize)) << "off screen";
    x = std::clamp(x, 0, int(kSize) - 1), y = std::clamp(y, 0, int(kSize) - 1);
    return pixels[y * kSize + x];
  }
  static int Red(D3DCOLOR colour) { return (colour >> 16) & 0xFF; }
  // White ground under one shadow of full intensity, alpha 168: 255 x 87 / 255.
  static ::testing::AssertionResult Shadowed(D3DCOLOR colour) {
    int red = Red(colour);
    if (red >= 75 && red <= 100) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "red " << red << ", not the 87 of one shadow";
  }

  CLevel* level = nullptr;
  IDirect3DDevice8* device = nullptr;
  std::vector<ShadowCasterObject*> casters;
};
