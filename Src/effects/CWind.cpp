#include "effects/CWind.h"

#include "core/CWindGust.h"
#include "core/CWindVortex.h"
#include "core/HitInfo.h"
#include "core/qorScene.h"
#include "effects/DirectionAhead.h"
#include "effects/ToggleWord.h"
#include "platform/crt/Rand.h"

namespace {

constexpr float kGustDistance = 2500.0f;
constexpr float kGroundProbe = 15000.0f;

// (random mod modulo) + base, as a float.
float Draw(int32_t modulo, int32_t base) { return static_cast<float>(crt::rand() % modulo + base); }

}  // namespace

bool AddWindToLevel(qorScene* scene, CLevel* level) {
  auto* wind = new CWind;
  wind->InitialUpdate(scene, level);
  return scene->AddObjectToLevel(wind, level, true);
}

bool CWind::Update(qorScene* scene) {
  if (!m_on || crt::rand() % 200 != 0) return true;
  const Matrix4& camera = scene->GetMatrix(qorScene::kMatrixCamera);
  Vec3 eye = camera.GetTranslation();
  Vec3 forward = HorizontalForward(camera);
  Vec3 toCamera = RandomHorizontalDirection(3001, 1500);
  Vec3 origin = eye - toCamera * kGustDistance;
  origin.y = SpawnHeight(scene, origin, eye.y);
  if (crt::rand() % 200 < 100)
    SpawnVortex(scene, eye, forward);
  else
    SpawnGust(scene, origin, toCamera);
  return true;
}

float CWind::SpawnHeight(qorScene* scene, const Vec3& point, float cameraHeight) {
  HitInfo hit;
  float ground = scene->IntersectLine(hit, point, point - Vec3(0.0f, kGroundProbe, 0.0f)) ? hit.point.y : cameraHeight;
  return ground + Draw(201, -100);
}

void CWind::SpawnVortex(qorScene* scene, const Vec3& camera, const Vec3& forward) {
  Vec3 direction;
  if (!DrawDirectionAhead(forward, 3000, 1500, direction)) return;
  Vec3 centre = camera + direction * Draw(1601, 0);
  centre.y = SpawnHeight(scene, centre, camera.y);
  float inner = Draw(100, 150);
  float outer = Draw(151, 150);
  float height = Draw(500, 200);
  float strength = Draw(200, 80) * 0.1f;
  float life = Draw(50, 20) * 0.1f;
  float lift = Draw(30, 10) * 0.01f;
  int32_t turn = crt::rand() % 2;
  CWindVortex vortex(centre, inner, outer, height, strength, lift, life, turn);
  scene->GetWindAffectors()->AddAffector(&vortex);
}

void CWind::SpawnGust(qorScene* scene, const Vec3& origin, const Vec3& direction) {
  float inner = Draw(150, 150);
  float outer = inner + Draw(150, 0);
  float length = Draw(7001, 3000);
  float strength = Draw(150, 20) * 0.1f;
  float life = Draw(30, 10) * 0.1f;
  CWindGust gust(origin, inner, outer, direction, length, strength, life);
  scene->GetWindAffectors()->AddAffector(&gust);
}

bool CWind::OnCommand(qorScene* scene, int32_t id, void* data) {
  RunToggleWord(scene, id, data, {"twu", "Wind OFF", "Wind ON", "twu - togle wind"}, m_on);
  return false;
}
