#pragma once
// The pedestrian of the physics world, made by the scene's model factory. Until characters join,
// it is a template object that draws its model.
#include "core/CTemplateObject.h"

class CCharacter : public CTemplateObject {
 public:
  CCharacter() { SetKind(kKindCharacter); }

  CCharacter* AsCharacter() override { return this; }
};

// The model factory's callback: a new object, or null when memory runs out.
CSceneObject* CreateCharacter();
