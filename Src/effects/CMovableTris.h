#pragma once
// Loose triangles (the broken glass of cars) that fall and fade through the scene's transparent
// queue. Until the debris joins, it holds none and draws nothing.
#include "core/CSceneObject.h"

class CMovableTris : public CSceneObject {
 public:
  bool ReleaseDeviceObjects() override { return true; }
  bool CreateDeviceObjects(IDirect3DDevice8*, qorScene*) override { return true; }
  bool Update(qorScene*) override { return true; }
  int32_t Render(IDirect3DDevice8*, qorScene*) override { return 0; }
};
