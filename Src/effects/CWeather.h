#pragma once
// The weather of the current level: sky light cross-fades and rain. Each level load makes a new
// one. Until the weather joins, it stays fine and draws nothing.
#include "core/CSceneObject.h"

class CWeather : public CSceneObject {
 public:
  bool ReleaseDeviceObjects() override { return true; }
  bool CreateDeviceObjects(IDirect3DDevice8*, qorScene*) override { return true; }
  bool Update(qorScene*) override { return true; }
  // Nothing drawn.
  int32_t Render(IDirect3DDevice8*, qorScene*) override { return -1; }
};
