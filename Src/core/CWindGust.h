#pragma once
// A straight push along a direction inside a cylinder that starts at the origin: full strength
// within the inner radius, fading to nothing at the outer radius.
#include "core/CWindAffector.h"

class CWindGust : public CWindAffector {
 public:
  // The direction is given unit length.
  CWindGust(const Vec3& origin, float innerRadius, float outerRadius, const Vec3& direction, float length,
            float strength, float life);
  CWindGust(const CWindGust&) = default;

  void AddForce(CSceneObject* requester, const Vec3& position, CWindForce& force) override;
  float GetRadius() const override { return m_outerRadius; }

 private:
  float m_innerRadius;
  float m_outerRadius;
  float m_length;
  Vec3 m_direction;
  float m_strength;
  float m_originDistance;  // of the origin along the direction
};
