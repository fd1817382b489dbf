#pragma once
// The car of the physics world, made by the scene's model factory. Until cars join, it is a
// template object that draws its model.
#include "core/CTemplateObject.h"

class CCar : public CTemplateObject {
 public:
  CCar() { SetKind(kKindCar); }

  CCar* AsCar() override { return this; }
};

// The model factory's callback: a new object, or null when memory runs out.
CSceneObject* CreateCar();
