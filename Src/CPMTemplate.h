#pragma once
// A model template: the geometry that every object of one model shares. Only its bounding
// radius exists so far; the model file loader fills it.
#include "CSceneObject.h"

class CPMTemplate : public CSceneObject {
 public:
  // Templates are drawn and updated through their objects, never by the level.
  CPMTemplate() {
    SetRenderable(false);
    SetUpdatable(false);
  }

  // In model space.
  float GetRadius() const { return m_radius; }

 protected:
  float m_radius = 0.0f;
};
