// The car's decals: the pool of light its headlights throw ahead on the ground, and, when the
// shadow manager draws no cars, its own shadow under it.
#include <cmath>
#include <cstdio>
#include <vector>

#include "core/CLevel.h"
#include "core/EngineSettings.h"
#include "core/MathHelpers.h"
#include "core/qorScene.h"
#include "physics/CCar.h"
#include "render/CDecalShadow.h"
#include "render/CMaterial.h"
#include "render/CPMTemplate.h"
#include "render/qorShadowManager.h"

namespace {

// 270 degrees in radians, the quarter-turn correction that projecting() applies about x.
constexpr float kThreeHalvesPi = 4.71238898038469f;

// Shared by all cars. The counter grows only when no returned number is waiting, which keeps the
// set of decal names, and so of materials, small.
int32_t g_decalCounter = 0;
std::vector<int32_t> g_returnedDecalNumbers;

// Looking from the eye along the direction, turned so that the footprint lies across the view.
Matrix4 projecting(const Vec3& eye, const Vec3& direction) {
  Vec3 z = direction.Normalized();
  // A direction close to vertical is nearly parallel to the y axis and the cross product would
  // collapse, so z stands in as up. The shadow's lean of 0.01 gives a y of about 0.99995 and takes
  // this way; the light cone's 0.1 gives about 0.995 on level ground and does not.
  Vec3 up = std::fabs(z.y) > 0.999f ? Vec3(0, 0, 1) : Vec3(0, 1, 0);
  Vec3 x, y;
  Vec3Cross(&x, up, z);
  x = x.Normalized();
  Vec3Cross(&y, z, x);
  Matrix4 frame;
  frame.m[0][0] = x.x, frame.m[0][1] = x.y, frame.m[0][2] = x.z;
  frame.m[1][0] = y.x, frame.m[1][1] = y.y, frame.m[1][2] = y.z;
  frame.m[2][0] = z.x, frame.m[2][1] = z.y, frame.m[2][2] = z.z;
  frame.SetTranslation(eye);
  Matrix4 turn;
  turn.RotationX(kThreeHalvesPi);
  // Rows hold the axes, so the left factor acts first: the turn happens in the eye's own frame
  // before that frame is placed in the world.
  return turn * frame;
}

std::unique_ptr<CDecalShadow> makeDecal(IDirect3DDevice8* device, qorScene* scene, DecalFootprint& footprint,
                                        const std::string& name, const char* texture, const char* slotName) {
  CLevel* level = scene->GetLevel();
  // The material is looked up by name first, so creating the device objects again under the same
  // number reuses it.
  if (level && level->FindNamedIndex(name) < 0) {
    scene->LoadTexture(".\\textures\\", texture, -1);
    auto* material = new CMaterial;
    material->SetTexture(CMaterial::kBaseSlot, slotName, scene->FindTexture(texture));
    // Once inserted, the material is no longer this function's to free; only a failed insert
    // leaves it here to delete.
    if (!scene->InsertMaterial(material, level, name)) delete material;
  }
  footprint = DecalFootprint();
  auto decal = std::make_unique<CDecalShadow>(footprint, name);
  // The decal stays hidden from ordinary drawing because UpdateShadows calls its Render directly.
  decal->SetRenderable(false);
  decal->SetTransform(Matrix4());
  decal->CreateDeviceObjects(device, scene);
  return decal;
}

}  // namespace

// The number returned last is handed out first: after 0, 1 and 2 are taken and 1 comes back, the
// next car gets 1, then 3.
int32_t CCar::TakeDecalNumber() {
  if (g_returnedDecalNumbers.empty()) return g_decalCounter++;
  const int32_t number = g_returnedDecalNumbers.back();
  g_returnedDecalNumbers.pop_back();
  return number;
}

// A negative number means none was taken and is ignored. Each number must come back only once, or
// two cars would share decal names.
void CCar::ReturnDecalNumber(int32_t number) {
  if (number >= 0) g_returnedDecalNumbers.push_back(number);
}

bool CCar::CreateDeviceObjects(IDirect3DDevice8* device, qorScene* scene) {
  m_lightCone.reset();
  m_carShadow.reset();
  // The number is kept when the device objects are made again, so the names stay the same. The
  // footprints are kept too; makeDecal only resets their contents.
  if (m_decalNumber < 0) m_decalNumber = TakeDecalNumber();
  char name[32];
  if (!m_coneFootprint) m_coneFootprint = std::make_unique<DecalFootprint>();
  std::snprintf(name, sizeof name, "lightcone#%d", m_decalNumber);
  m_lightCone = makeDecal(device, scene, *m_coneFootprint, name, "sprite\\lightcone", "lightcone");
  if (ReadSetting(*scene, setting::kMaxDecaledShadows) == 0) {
    if (!m_shadowFootprint) m_shadowFootprint = std::make_unique<DecalFootprint>();
    std::snprintf(name, sizeof name, "carshadow#%d", m_decalNumber);
    m_carShadow = makeDecal(device, scene, *m_shadowFootprint, name, "shadow\\car", "carshadow");
  }
  CCarPart::CreateDeviceObjects(device, scene);
  // CopyStateToParts later hands this id to the parts and registers the car as its caster.
  if (qorShadowManager* shadows = scene->GetShadowManager()) SetId(shadows->AllocateShadow());
  return true;
}

void CCar::UpdateShadows(qorScene* scene) {
  CPMTemplate* model = GetTemplate();
  if (!model) return;
  const Matrix4& world = GetWorldMatrix();
  const Vec3 size = model->GetBoxMax() - model->GetBoxMin();
  const Vec3 centre = ((model->GetBoxMin() + model->GetBoxMax()) * 0.5f).TransformCoord(world);
  const Vec3 forward = -Row(world, 2).Normalized();
  const Vec3 camera = scene->GetCameraPosition();
  auto draw = [&](CDecalShadow& decal, DecalFootprint& footprint, int32_t width, int32_t depth, const Vec3& eye,
                  const Vec3& direction, float reachSquared) {
    footprint.width = width;
    footprint.depth = depth;
    Vec3 towards = direction.Normalized() * 500.0f;
    Vec3 d = eye + towards - camera;
    // The point tested lies 500 along the ray from the eye, not at the car. The limits are
    // squares: 1.6e7 is 4000 units for the shadow, 6.4e7 is 8000 for the headlights.
    if (Vec3Dot(d, d) >= reachSquared) return;
    decal.SetTransform(projecting(eye, towards));
    if (decal.BuildGeometry(towards, scene)) decal.Render(scene->GetDevice(), scene);
  };
  if (m_carShadow)
    draw(*m_carShadow, *m_shadowFootprint, static_cast<int32_t>(1.6f * size.x), static_cast<int32_t>(1.2f * size.z),
         centre + Vec3(0, 100, 0), Vec3(0, -1, 0) + forward * 0.01f, 1.6e7f);
  // The pool scales with the model: a radius of 100 puts the eye 400 ahead of the centre and makes
  // the footprint 600 deep. A wreck throws no light even if the switch is still on.
  if (m_lightCone && m_headlightsOn && GetHealth() > 0.0f)
    draw(*m_lightCone, *m_coneFootprint, static_cast<int32_t>(8.0f * size.x), static_cast<int32_t>(6.0f * model->GetRadius()),
         centre + Vec3(0, 200, 0) + forward * (4.0f * model->GetRadius()), Vec3(0, -1, 0) + forward * 0.1f, 6.4e7f);
}

int32_t CCar::Render(IDirect3DDevice8* device, qorScene* scene) {
  // The water's images leave the car body out, and with it its decals.
  if (scene->IsMirroredPass() || scene->IsRefractionPass()) return 0;
  // The decals are drawn before the body, within the same call.
  UpdateShadows(scene);
  return CCarPart::Render(device, scene);
}
