#pragma once
// The constrained particles of one template object, which scripts bind the object's vertices
// to. Until the particle solver joins, a set holds its switch and its collision objects, and no
// vertex is bound to it.
#include <cstdint>
#include <vector>

#include "core/Vec4.h"

class CTemplateObject;
class IDirect3DDevice8;
class qorScene;

class CConstraintParticles {
 public:
  bool IsEnabled() const { return m_enabled; }
  // Enabling starts from empty lists.
  void Enable(bool on) {
    if (on == m_enabled) return;
    if (on) m_collisionObjects.clear();
    m_enabled = on;
  }
  // The model draw calls it for every drawn object whose set is enabled; nothing of its own to draw.
  void OnDraw(IDirect3DDevice8*, qorScene*) {}
  // Writes the vertices bound to bones, relative to the object's draw matrix.
  void DeformVertices(Vec4*, uint32_t, CTemplateObject*) {}
  void AddCollisionObject(double handle) { m_collisionObjects.push_back(handle); }
  const std::vector<double>& GetCollisionObjects() const { return m_collisionObjects; }

 private:
  bool m_enabled = false;
  std::vector<double> m_collisionObjects;
};
