#pragma once
// The flower clusters of the current level. The scene makes one with every creation of its
// device objects while a level is current. Until the flowers join, there are none to draw.
#include "core/CSceneObject.h"

class CFlowerManager : public CSceneObject {
 public:
  bool ReleaseDeviceObjects() override { return true; }
  bool CreateDeviceObjects(IDirect3DDevice8*, qorScene*) override { return true; }
  bool Update(qorScene*) override { return true; }
  // Nothing drawn.
  int32_t Render(IDirect3DDevice8*, qorScene*) override { return -1; }
};
