/*
 * Turns a point's place around the axis into a push: AddForce rejects points out of reach and
 * scales the strength by height, Direction mixes the whirl with a throw outward or a pull inward,
 * and the lift is added unscaled.
 */
#include "core/CWindVortex.h"

CWindVortex::CWindVortex(const Vec3& centre, float innerRadius, float outerRadius, float height, float strength,
                         float lift, float life, int32_t turn)
    : CWindAffector(kVortex, centre, life),
      m_innerRadius(innerRadius),
      m_outerRadius(outerRadius),
      m_height(height),
      m_strength(strength),
      m_lift(lift),
      m_turn(turn) {}

void CWindVortex::Update(qorScene* scene) {
  // Held well below a life of -1, so that age never passes it.
  if (m_life == kPermanentLife) m_age = -20.0f;
  CWindAffector::Update(scene);
}

void CWindVortex::AddForce(CSceneObject*, const Vec3& position, CWindForce& force) {
  float h = position.y - m_position.y;
  if (h > m_height || h < 0.0f) return;
  Vec3 offset(position.x - m_position.x, 0.0f, position.z - m_position.z);
  if (offset.Length() > m_innerRadius + kReachBeyondInner) return;
  Vec3 direction = Direction(offset, h);
  // Weakens with height: for a vortex 400 high the factor runs from 500 / 400 = 1.25 at the bottom
  // to 0.25 at the top.
  float strength = (m_height + 100.0f - h) / m_height * m_strength;
  force.Add(strength * direction.x, m_lift, strength * direction.z);
}

Vec3 CWindVortex::Direction(Vec3 offset, float h) const {
  float distance = offset.Length();
  Vec3 tangent = m_turn == 1 ? Vec3(offset.z, 0.0f, -offset.x) : Vec3(-offset.z, 0.0f, offset.x);
  tangent.Normalize();
  // On the axis the radial push points along +z.
  if (offset.x == 0.0f && offset.z == 0.0f) offset.z = 1.0f;
  Vec3 outward = offset.Normalized();
  // Radii 10 and 50 put the edge of the eye at about 30 halfway up.
  float eye = m_innerRadius + h / (m_height + 0.01f) * (m_outerRadius - m_innerRadius);
  // The tangent has length 1, so 6 makes the throw outward dominate, while -2 leaves more of the
  // whirl in the pull inward.
  float radial = eye > distance ? 6.0f : eye < distance ? -2.0f : -0.2f;
  return (tangent + outward * radial).Normalized();
}
