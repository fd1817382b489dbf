/*
 * Animates a quad whose foot drops first and whose top follows in the last second of life. Update
 * passes the same four corners through sway, the shift towards the camera, the turn to face it and
 * the fall; texture coordinates come last because they depend on the final heights. SpawnDrop
 * picks points along the foot as the latest Update left it.
 */
#include "effects/CRainEmitter.h"

#include <algorithm>
#include <cmath>

#include "core/MathHelpers.h"
#include "core/Matrix4.h"
#include "core/qorScene.h"
#include "platform/crt/Rand.h"

namespace {

}  // namespace

int RandomByte() { return crt::rand() & 0xFF; }

CRainEmitter::CRainEmitter(const Vec3& top, const Vec3& ground, float width, float scrollSpeed, float life)
    : m_scrollSpeed(scrollSpeed), m_life(life), m_width(width), m_top(top), m_ground(ground) {
  float phi = float(RandomByte()) / 256.0f * kTwoPi;
  Vec3 side = Vec3(std::sin(phi), 0.0f, std::cos(phi)) * (width / 2.0f);
  // The foot starts at the top's height: the strip has no height until Fall moves the foot down.
  m_corners[kTopLeft].position = m_corners[kBottomLeft].position = top - side;
  m_corners[kTopRight].position = m_corners[kBottomRight].position = top + side;
  for (TransparentVertex& corner : m_corners) corner.normal = Vec3(0.0f, 1.0f, 0.0f);
  m_corners[kTopRight].u0 = m_corners[kBottomRight].u0 = 2.0f;
  m_fall = (ground - top).Normalized();
}

void CRainEmitter::Update(qorScene* scene) {
  const float dt = scene->GetDT();
  m_life -= dt;
  Sway();
  m_scroll += dt * m_scrollSpeed;
  StayNear(scene->GetCameraPosition());
  FaceCamera(scene->GetMatrix(qorScene::kMatrixView).GetColumn2());
  Fall(dt);
  for (TransparentVertex& corner : m_corners) corner.v0 = corner.position.y / m_width + m_scroll;
}

// The foot drifts on a small circle that grows with each frame.
void CRainEmitter::Sway() {
  Vec3 sway(4.0f * std::sin(2.0f * m_life), 0.0f, 4.0f * std::cos(2.0f * m_life));
  m_corners[kBottomLeft].position += sway;
  m_corners[kBottomRight].position += sway;
}

// The shift by whole squares that brings an offset from the camera within reach; a jump of the
// camera, however far and in whichever direction, is made up in one step.
float CRainEmitter::ShiftIntoReach(float offset) {
  if (std::fabs(offset) <= kReach) return 0.0f;
  // An offset of 4000 gives round(1.33) = 1 and a shift of -3000, which leaves 1000.
  return -std::round(offset / (2.0f * kReach)) * (2.0f * kReach);
}

void CRainEmitter::StayNear(const Vec3& camera) {
  const Vec3 offset = m_corners[kTopLeft].position - camera;
  const Vec3 shift(ShiftIntoReach(offset.x), 0.0f, ShiftIntoReach(offset.z));
  // All four corners take the same shift, measured at the top left, so the strip keeps its shape.
  for (TransparentVertex& corner : m_corners) corner.position += shift;
}

void CRainEmitter::FaceCamera(const Vec3& forward) {
  Vec3 f = Vec3(forward.x, 0.0f, forward.z).Normalized();
  Vec3 side = Vec3(-f.z, 0.0f, f.x) * (m_width / 2.0f);
  // Each edge turns about its own midpoint and only x and z are replaced, so the heights and the
  // slant from top to foot survive.
  auto midpoint = [&](int a, int b) { return (m_corners[a].position + m_corners[b].position) * 0.5f; };
  const Vec3 top = midpoint(kTopLeft, kTopRight), bottom = midpoint(kBottomLeft, kBottomRight);
  auto place = [](TransparentVertex& corner, const Vec3& p) {
    corner.position.x = p.x;
    corner.position.z = p.z;
  };
  place(m_corners[kTopLeft], top - side);
  place(m_corners[kTopRight], top + side);
  place(m_corners[kBottomLeft], bottom - side);
  place(m_corners[kBottomRight], bottom + side);
}

void CRainEmitter::Fall(float dt) {
  const Vec3 step = m_fall * (kFallSpeed * dt);
  const float ground = m_ground.y;
  // Tested once before the loop, so both foot corners take the same branch and stay level.
  const bool footDown = IsFootDown();
  for (int corner : {kBottomLeft, kBottomRight}) {
    Vec3& p = m_corners[corner].position;
    if (footDown) {
      p.y = ground;
    } else {
      p += step;
      p.y = std::max(p.y, ground);
    }
  }
  if (m_life >= 1.0f) return;
  for (int corner : {kTopLeft, kTopRight}) {
    m_corners[corner].position += step;
    // A top below the ground ends the curtain early by using up its life.
    if (m_corners[corner].position.y < ground) m_life = 0.0f;
  }
}

// Both foot corners share their height.
bool CRainEmitter::IsFootDown() const { return m_corners[kBottomLeft].position.y <= m_ground.y; }

bool CRainEmitter::SpawnDrop(Vec3* position) const {
  if (!IsFootDown()) return false;
  const Vec3& from = m_corners[kBottomRight].position;
  const Vec3& to = m_corners[kBottomLeft].position;
  // t runs from 0 to 255/256, from the right corner towards the left.
  float t = float(RandomByte()) / 256.0f;
  *position = from + (to - from) * t + Vec3(0.0f, kBelowGround, 0.0f);
  return true;
}
