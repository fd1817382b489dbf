/*
 * Pushes a point along the gust's direction when it lies in the cylinder, measured first along the
 * axis and then away from it.
 */
#include "core/CWindGust.h"

CWindGust::CWindGust(const Vec3& origin, float innerRadius, float outerRadius, const Vec3& direction, float length,
                     float strength, float life)
    : CWindAffector(kGust, origin, life),
      m_innerRadius(innerRadius),
      m_outerRadius(outerRadius),
      m_length(length),
      m_direction(direction),
      m_strength(strength),
      m_originDistance(Vec3Dot(origin, direction)) {}

void CWindGust::AddForce(CSceneObject*, const Vec3& position, CWindForce& force) {
  float along = Vec3Dot(m_direction, position) - m_originDistance;
  if (along <= 0.0f || along > m_length) return;
  float distance = (position - (m_position + m_direction * along)).Length();
  if (distance > m_outerRadius) return;
  float strength = m_strength;
  // Linear fade: radii 10 and 30, strength 4 and distance 20 give 4 * 10 / 20 = 2. Equal radii
  // never reach the division, as a point beyond them has already returned.
  if (distance > m_innerRadius)
    strength = m_strength * (m_outerRadius - distance) / (m_outerRadius - m_innerRadius);
  Vec3 push = m_direction * strength;
  force.Add(push.x, push.y, push.z);
}
