#pragma once
// A whirl about a vertical axis up to a height above its centre. Its eye widens from the inner
// radius at the bottom to the outer radius at the top; points inside the eye are thrown out,
// points outside drawn in, and everything it reaches is lifted.
#include "core/CWindAffector.h"

class CWindVortex : public CWindAffector {
 public:
  // Turn 1 whirls one way, any other value the other; a life of -1 never ends.
  CWindVortex(const Vec3& centre, float innerRadius, float outerRadius, float height, float strength, float lift,
              float life, int32_t turn);
  CWindVortex(const CWindVortex&) = default;

  void Update(qorScene* scene) override;
  void AddForce(CSceneObject* requester, const Vec3& position, CWindForce& force) override;
  float GetRadius() const override { return m_outerRadius; }

  // How far beyond the inner radius the whirl still reaches, at any height.
  static constexpr float kReachBeyondInner = 1000.0f;

 private:
  // The horizontal direction of the push at an offset from the axis, h above the centre.
  Vec3 Direction(Vec3 offset, float h) const;

  float m_innerRadius;
  float m_outerRadius;
  float m_height;
  float m_strength;
  float m_lift;
  int32_t m_turn;
};
