/*
 * Ages an affector and tells when it is due to go: Update runs down the timer that IsOutOfRange
 * starts and clears, so the two have to alternate once a frame.
 */
#include "core/CWindAffector.h"

#include "core/qorScene.h"

void CWindAffector::Update(qorScene* scene) {
  float frameTime = scene->GetDT();
  if (m_outOfRangeTimer > 0.0f) m_outOfRangeTimer -= frameTime;
  m_age += frameTime;
}

bool CWindAffector::IsOutOfRange(const Vec3& camera) {
  float radius = GetRadius();
  float distance = (m_position - camera).Length();
  if (!m_outOfRange) {
    if (radius < distance) {
      // The first check beyond the radius only starts the wait; at frame times of 25 it lasts 400
      // updates.
      m_outOfRangeTimer = kOutOfRangeTime;
      m_outOfRange = true;
    }
    return false;
  }
  if (radius >= distance) {
    m_outOfRangeTimer = 0.0f;
    m_outOfRange = false;
    return false;
  }
  if (m_outOfRangeTimer > 0.0f) return false;
  m_outOfRange = false;
  return true;
}

bool CWindAffector::HasExpired(const Vec3& camera) {
  if (m_age > m_life) return true;
  // Its owner keeps a pointer to it, so distance must not take it away.
  if (IsPermanent()) return false;
  return IsOutOfRange(camera);
}
