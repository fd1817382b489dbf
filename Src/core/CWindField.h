#pragma once
// The scene's wind: the gusts and vortices that effects add and light objects ask for forces.
// Indices are positions in the list and shift down when an affector before them goes.
#include <cstdint>
#include <memory>
#include <vector>

#include "core/CWindAffector.h"

class CWindField {
 public:
  // Stores a copy of a gust or a vortex, ages and timers included; the caller keeps its own.
  // Any other type (or none) is refused with -1.
  int32_t AddAffector(const CWindAffector* affector);
  // Null outside the list.
  CWindAffector* GetAffector(int32_t index) const;
  // The owner of a permanent affector takes it out when it goes; an affector no longer held
  // is ignored.
  void RemoveAffector(const CWindAffector* affector);
  // Adds the forces at the position of every affector of that type, in list order.
  void GetForce(qorScene* scene, CSceneObject* requester, const Vec3& position, CWindForce& force,
                int32_t type) const;
  // Once a frame: ages every affector and drops the expired ones.
  void Update(qorScene* scene);
  void Clear() { m_affectors.clear(); }

 private:
  std::vector<std::unique_ptr<CWindAffector>> m_affectors;
};
