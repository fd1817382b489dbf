#pragma once
// The car of the physics world, made by the scene's model factory. Until the physics objects
// join, it is a model object that does nothing of its own.
#include "core/CTemplateObject.h"

class CCar : public CTemplateObject {
 public:
  CCar() { SetKind(kKindCar); }

  CCar* AsCar() override { return this; }
  bool ReleaseDeviceObjects() override { return true; }
  bool CreateDeviceObjects(IDirect3DDevice8*, qorScene*) override { return true; }
  bool Update(qorScene*) override { return true; }
  int32_t Render(IDirect3DDevice8*, qorScene*) override { return -1; }
};

// The model factory's callback: a new object, or null when memory runs out.
CSceneObject* CreateCar();
