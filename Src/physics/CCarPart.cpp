/*
 * Turns named helper points of a car model into flares and exhaust sources, then animates a part
 * on its hinge. InitialUpdate fills the lists in partState once; later frames only read them. Each
 * Update counts down the brake timer, runs the base object, feeds the exhausts and steps the
 * hinge, while Render draws the model first and adds flares only if something was drawn. The
 * hinge, the flares and the car's own code meet in partState, so a change to its flags shows in
 * motion, light and collision alike.
 */
#include "physics/CCarPart.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "core/CLevel.h"
#include "core/MathHelpers.h"
#include "core/ObjectSound.h"
#include "platform/crt/CrtString.h"
#include "core/qorScene.h"
#include "physics/CRigidBody.h"
#include "render/CPMTemplate.h"
#include "render/CParticleSource.h"

namespace {

// Radians per hinge step; StepHinge adds it without scaling by frame time.
constexpr float kCoverSpeed = 0.08f;
constexpr float kNearFlare = 1000.0f;
constexpr int32_t kFlareNear = 9, kFlareFar = 8;

bool hasPrefix(const char* name, const char* prefix, size_t length) { return crt::strnicmp(name, prefix, length) == 0; }

// The number after the prefix; nothing, or a value of 0 or less, is 1.
float intensityAfter(const char* name, size_t length) {
  float value = static_cast<float>(std::atof(name + length));
  return value > 0.0f ? value : 1.0f;
}

// Rounded down to a multiple of the step (levels are never negative here).
int32_t stepped(int32_t level, int32_t step) { return std::clamp(level, 0, 255) / step * step; }

DWORD grey(int32_t level, int32_t alpha) {
  return static_cast<DWORD>(alpha) << 24 | static_cast<DWORD>(level) << 16 | static_cast<DWORD>(level) << 8 |
         static_cast<DWORD>(level);
}

}  // namespace

// Cars keep their detail five times farther than other models.
CCarPart::CCarPart() { SetLODFactor(5.0f); }

CCarPart::~CCarPart() = default;

bool CCarPart::InitialUpdate(qorScene* scene, CLevel* level) {
  ReadHelpers(scene, level);
  CPhysicsObject::InitialUpdate(scene, level);
  return true;
}

// Without a template the part gets no lights and no exhausts. Prefixes match in any letter case,
// and the text behind them is the intensity: "Headlight0.5" stores 0.5, plain "Headlight" stores
// 1.
void CCarPart::ReadHelpers(qorScene* scene, CLevel* level) {
  scene->LoadTexture(".\\textures\\", "sprite\\flare", -1);
  partState.flareTexture = partState.backlightTexture = scene->FindTexture("sprite\\flare");
  CPMTemplate* model = GetTemplate();
  if (!model) return;
  for (uint32_t i = 0; i < model->GetNumHelpers(); ++i) {
    const PMHelper& helper = model->GetHelpers()[i];
    // One character longer than the helper's field and zeroed, so a name that fills the whole
    // field still ends in a terminator for atof.
    char name[kPMHelperNameSize + 1] = {};
    std::copy(helper.name, helper.name + kPMHelperNameSize, name);
    Vec3 at(helper.position[0], helper.position[1], helper.position[2]);
    if (hasPrefix(name, "Headlight", 9)) partState.headlights.push_back({at, {0, 0}, intensityAfter(name, 9)});
    if (hasPrefix(name, "Backlight", 9)) partState.backlights.push_back({at, {0, 0}, intensityAfter(name, 9)});
    if (hasPrefix(name, "Exhaust", 7)) AddExhaust(scene, level, at);
    if (hasPrefix(name, "Siren", 5)) partState.sirens.push_back({at, {0, 0}, intensityAfter(name, 5)});
  }
}

// Takes the first free slot. Once both are filled, a further Exhaust helper is ignored.
void CCarPart::AddExhaust(qorScene* scene, CLevel* level, const Vec3& position) {
  for (int i = 0; i < kMaxExhausts; ++i) {
    if (m_exhausts[i]) continue;
    m_exhausts[i] = std::make_unique<CParticleSource>();
    CParticleSource& source = *m_exhausts[i];
    source.SetRemoveWhenEmpty(false);
    source.Start(scene, "ParticleSystems\\exhaust.psf");
    source.SetColour(0x32828282);
    source.InitialUpdate(scene, level);
    // The source starts silent; UpdateExhausts sets the real rate from the engine and the
    // distance.
    source.SetParticlesPerSecond(0);
    exhaustPositions[i] = position;
    return;
  }
}

bool CCarPart::Update(qorScene* scene) {
  partState.brakeTimer -= scene->GetDT();
  bool result = CPhysicsObject::Update(scene);
  UpdateExhausts(scene);
  UpdateHinge(scene);
  return result;
}

void CCarPart::UpdateExhausts(qorScene* scene) {
  const Matrix4& world = GetWorldMatrix();
  Vec3 offset = world.GetTranslation() - scene->GetCameraPosition();
  // Compares squares to spare a root: 9.0e6 is 3000 units squared.
  bool near = Vec3Dot(offset, offset) < 9.0e6f;
  for (int i = 0; i < kMaxExhausts; ++i) {
    CParticleSource* source = m_exhausts[i].get();
    if (!source) continue;
    if (partState.engineOn) {
      // The faster the car, the thinner the smoke: speed 7.6 truncates to 7 and gives 13 particles
      // a second, speed 20 or more gives none.
      source->SetParticlesPerSecond(near ? std::max(0, 20 - static_cast<int32_t>(carSpeed)) : 0);
    } else {
      // With the engine off the source emits nothing more but is still updated until its last
      // particle is gone.
      if (source->GetParticles().empty()) continue;
      source->SetParticlesPerSecond(0);
    }
    source->SetEmitterPosition(exhaustPositions[i].TransformCoord(world));
    source->Update(scene);
  }
}

void CCarPart::UpdateHinge(qorScene* scene) {
  CTemplateObject* parent = GetParent();
  if (!parent || parent->GetKind() != kKindCar) return;
  // While the part's own body is enabled, physics moves it and the hinge must not overwrite the
  // matrix.
  if (!GetBodies().empty() && GetBodies().front()->body && dBodyIsEnabled(GetBodies().front()->body)) return;
  // Taken before StepHinge, so the matrix set below shows the angle as it was before this frame's
  // step.
  Matrix4 local = HingeMatrix();
  StepHinge(scene);
  DriveHinge();
  CTemplateObject::SetLocalMatrix(local);
}

Matrix4 CCarPart::HingeMatrix() const {
  Matrix4 local;
  if (partState.foldsLikeBusDoor) {
    local.Scaling(1.0f, 1.0f, 1.0f - partState.FoldFraction());
  } else if (partState.turnsAboutY) {
    local.RotationY(partState.angle);
  } else {
    local.RotationX(partState.angle);
  }
  // Only the turn or fold is rebuilt; the part keeps its place on the car.
  local.SetTranslation(GetLocalMatrix().GetTranslation());
  return local;
}

void CCarPart::StepHinge(qorScene* scene) {
  CarPartState& s = partState;
  bool wasLatched = s.latched;
  // The sign stays: a door opening to a negative angle must not wrap round to near 2 pi.
  if (!s.latched) s.angle = std::fmod(s.angle + s.angularSpeed, kTwoPi);
  // The limits may lie either way round. With closed 0 and open -1.2, an angle of -1.3 is pulled
  // back to -1.2, and 0.1 is pulled back to 0, where the part may latch.
  bool opensUp = s.openAngle > s.closedAngle;
  if (opensUp ? s.angle > s.openAngle : s.angle < s.openAngle) {
    s.angle = s.openAngle;
    s.angularSpeed = 0.0f;
  }
  if (opensUp ? s.angle < s.closedAngle : s.angle > s.closedAngle) {
    s.angle = s.closedAngle;
    s.angularSpeed = 0.0f;
    // wasLatched keeps the latch and its sound to the moment of closing.
    if (s.latchOnClose && s.closeSound && !wasLatched) {
      s.latched = true;
      PlayObjectSound(scene, "Sounds\\car\\cardoorclose.wav", "channel", GetWorldMatrix().GetTranslation(), 0, 1, 0);
    }
  }
}

void CCarPart::DriveHinge() {
  CarPartState& s = partState;
  if (s.popUpLights) {
    // The speed is set outright instead of accumulated; StepHinge stops the cover at its limits on
    // the next frame.
    s.angularSpeed = s.lightsOn ? kCoverSpeed : -kCoverSpeed;
    m_collidableNow = false;
    return;
  }
  if (s.latched) {
    m_collidableNow = false;
    return;
  }
  // A loose part lags behind its car, so it is driven against the car's acceleration.
  Vec3 drive = -s.carAcceleration;
  if (s.gravityBias) drive.y += s.turnsAboutY ? -0.03f : 0.03f;
  Matrix4 world = GetWorldMatrix();
  Vec3 axis;
  if (s.turnsAboutY) {
    world.Invert();
    axis = world.GetColumn2();
  } else {
    axis = -world.GetColumn1();
  }
  if (s.mirrored) axis = -axis;
  float delta = Vec3Dot(drive, axis) * 0.0625f * (s.axisSense ? 1.0f : -1.0f);
  // Changes of 0.01 or less are dropped, and the check below zeroes any speed up to 0.02. From
  // rest a part therefore moves only when the drive along the axis exceeds 0.32, as 0.32 * 0.0625
  // is 0.02.
  if (std::fabs(delta) > 0.01f) s.angularSpeed += delta;
  m_collidableNow = true;
  if (std::fabs(s.angularSpeed) <= 0.02f) s.angularSpeed = 0.0f;
}

int32_t CCarPart::Render(IDirect3DDevice8* device, qorScene* scene) {
  int32_t drawn = CPhysicsObject::Render(device, scene);
  if (GetVisible() && GetFade() > 0.0f) {
    for (auto& source : m_exhausts) {
      if (source) source->Render(device, scene);
    }
  }
  if (drawn > 0) DrawFlares(scene);
  return drawn;
}

void CCarPart::DrawFlares(qorScene* scene) {
  const CarPartState& s = partState;
  const Matrix4& world = GetWorldMatrix();
  const Vec3 camera = scene->GetCameraPosition();
  const float fade = std::min(GetFade(), 1.0f);
  // Normalised because the world matrix may carry a scale, which would distort the dot product in
  // facing.
  const Vec3 forward = Vec3(world.m[2][0], world.m[2][1], world.m[2][2]).Normalized();
  auto kindAt = [&](const Vec3& p) { return (p - camera).Length() < kNearFlare ? kFlareNear : kFlareFar; };
  // How squarely a light faces the camera along its axis; none at or beyond -0.2.
  auto facing = [&](const Vec3& p, const Vec3& axis, float& f) {
    f = Vec3Dot(axis, (p - camera).Normalized());
    if (f <= -0.2f) return false;
    // Lights seen nearly edge-on keep a quarter of their strength: -0.1 becomes 0.25.
    f = std::max(f, 0.25f);
    return true;
  };
  // The intensity acts only as a switch here, and ReadHelpers stores only values above 0, so the
  // engine decides between full and half.
  auto brightness = [&](float intensity) { return s.engineOn && intensity != 0.0f ? 1.0f : 0.5f; };
  if (s.lightsOn) {
    for (const FlarePoint& light : s.headlights) {
      Vec3 p = light.position.TransformCoord(world);
      float f;
      if (!facing(p, forward, f)) continue;
      // Steps of 64 leave only 0, 64, 128 and 192: full strength 255 becomes 192, and with the
      // engine off 127 becomes 64.
      int32_t level = stepped(static_cast<int32_t>(brightness(light.intensity) * fade * f * 255.0f), 64);
      scene->AddFlareQuads(p, 200.0f, s.flareTexture, kindAt(p), light.state[0], light.state[1], grey(level, 255));
    }
    // A part with lights of its own shows them through its glass.
    if (partKind != kBody) SetDrawTransparentBatches(s.headlights.empty());
  }
  if (s.sirenOn) {
    float phase = 0.0f;
    for (const FlarePoint& siren : s.sirens) {
      Vec3 p = siren.position.TransformCoord(world);
      float wave = std::sin(8.0f * scene->GetElapsedTime() + phase);
      // Each siren runs an eighth of a cycle ahead of the one before, so they do not flash in
      // unison.
      phase += 0.785398163f;
      int32_t level = stepped(static_cast<int32_t>(brightness(siren.intensity) * fade * std::fabs(wave) * 255.0f), 16);
      // The sign of the wave picks red or blue and its size the brightness, so each siren fades
      // out before it changes colour.
      DWORD colour = 0xFF000000u | (wave > 0.0f ? static_cast<DWORD>(level) << 16 : static_cast<DWORD>(level));
      scene->AddFlareQuads(p, 150.0f, s.flareTexture, kindAt(p), siren.state[0], siren.state[1], colour);
    }
  }
  if (s.brakeTimer > 0.0f || s.lightsOn) {
    for (const FlarePoint& light : s.backlights) {
      Vec3 p = light.position.TransformCoord(world);
      float f;
      if (!facing(p, -forward, f)) continue;
      int32_t level = stepped(static_cast<int32_t>(f * fade * 255.0f), 64);
      // Lit but not braking, the lights burn at half: 192 becomes 96. Halving after the rounding
      // allows values that are not multiples of 64.
      if (s.brakeTimer <= 0.0f) level /= 2;
      DWORD alpha = s.engineOn ? 255u : 128u;
      scene->AddFlareQuads(p, 90.0f, s.backlightTexture, kindAt(p), light.state[0], light.state[1],
                           alpha << 24 | static_cast<DWORD>(level) << 16);
    }
  }
}
