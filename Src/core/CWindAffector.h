#pragma once
// Base of the wind field's affectors: a gust or a vortex that ages each frame and is dropped
// when its life is over or when it has stayed away from the camera too long.
#include <cstdint>

#include "core/CWindForce.h"
#include "core/Vec3.h"

class CSceneObject;
class qorScene;

class CWindAffector {
 public:
  enum Type : int32_t { kGust = 1, kVortex = 5 };

  virtual ~CWindAffector() = default;
  // Ages the affector by the scene's frame time.
  virtual void Update(qorScene* scene);
  virtual void AddForce(CSceneObject* requester, const Vec3& position, CWindForce& force) = 0;
  virtual void SetPosition(const Vec3& position) { m_position = position; }
  virtual float GetReach() const { return 1000000.0f; }
  // The outer radius.
  virtual float GetRadius() const = 0;

  // True once the camera has stayed beyond the radius for the whole out-of-range time.
  bool IsOutOfRange(const Vec3& camera);
  // What the field asks after each update.
  bool HasExpired(const Vec3& camera);
  // A vortex of life -1, such as the tornado's, whose owner holds on to it.
  bool IsPermanent() const { return m_type == kVortex && m_life == kPermanentLife; }

  int32_t GetType() const { return m_type; }
  float GetAge() const { return m_age; }
  float GetLife() const { return m_life; }
  const Vec3& GetPosition() const { return m_position; }

  static constexpr float kPermanentLife = -1.0f;
  static constexpr float kOutOfRangeTime = 10000.0f;

 protected:
  CWindAffector(int32_t type, const Vec3& position, float life) : m_type(type), m_life(life), m_position(position) {}
  CWindAffector(const CWindAffector&) = default;
  CWindAffector& operator=(const CWindAffector&) = default;

  int32_t m_type;
  float m_age = 0.0f;
  float m_life;
  Vec3 m_position;
  float m_outOfRangeTimer = 0.0f;
  bool m_outOfRange = false;
};
